// Whatever the tool prints, every reader returns sane figures: nothing negative, NaN or
// infinite, percentages inside 0..100.
#include "interpret/DiscInfoParser.h"
#include "interpret/JobOutcome.h"
#include "interpret/JobProgressParser.h"
#include "interpret/QueryParser.h"
#include "interpret/TocParser.h"
#include "interpret/ToolOutputLines.h"

#include "ParserTestSupport.h"

#include <algorithm>
#include <functional>

using namespace interpret;

namespace {

// Counted in characters: a QString of this length takes two bytes for each, about 2 MB.
constexpr qsizetype kMegabyte = 1 << 20;

// 64 rounds of 257 characters. The codes include NUL, line feed and carriage return, so the
// readers also get many short broken lines.
QString Binary() {
    QString text;
    for (int round = 0; round < 64; ++round) {
        for (int code = 0; code < 256; ++code) {
            text += QChar(static_cast<char16_t>(code));
        }
        text += QChar(static_cast<char16_t>(0xD800)); // a lone surrogate half
    }
    return text;
}

const QString kDmaHeader = "type     size flags           dma startup      name\n";

QString ManyLines() {
    QString text = kDmaHeader;
    for (int i = 0; i < 100000; ++i) {
        text += "DVD 4194304KB             1+2 *u4 SLUS_203.12  Game\n";
    }
    return text;
}

QString OneHugeLine() {
    return kDmaHeader + "DVD 4194304KB             1+2 *u4 SLUS_203.12  " +
           QString(kMegabyte, QLatin1Char('T')) + "\n";
}

// Opens a quoted field that is never closed, followed by a megabyte of separators and no line end.
QString NoLineEnds() {
    return "\"S" + QString(kMegabyte, QLatin1Char(','));
}

// Puts 131072 digits into every figure of the line shapes that the readers know. Such a number
// overflows any integer type and becomes infinity as a double.
QString DigitsEverywhere() {
    const QString digits(kMegabyte / 8, QLatin1Char('9'));
    return "\"S" + digits + " \"" + digits + "\" " + digits + "KB\n\thdd1: " + digits +
           " MB, formatted Playstation 2 HDD\n\tcd0: " + digits + " MB\nDVD " + digits +
           "\ntotal " + digits + "MB, used " + digits + "MB, available\n" + digits + "%, " +
           digits + " remaining, " + digits + " MB/sec\r";
}

// The large figures are 2^32 * 1000, whose low 32 bits are zero, so a cut to 32 bits would turn
// them into 0. 4294967396 is 2^32 + 100.
QString Beyond32Bits() {
    return kDmaHeader + "\thdd1: 4294967296000 MB, formatted Playstation 2 HDD\n"
                        "\tcd0: -4294967296000 MB\n"
                        "DVD 99999999KB             1+2 *u4 SLUS_203.12  Big\n"
                        "total 4294967296000MB, used -4294967296000MB, available 0MB\n"
                        "\"SLUS_203.12\" \"BIG\"  -4294967296000KB\n"
                        "4294967396%\r-4294967396%\r";
}

QString Negative() {
    return kDmaHeader + "\thdd1: -768 MB, formatted Playstation 2 HDD\n"
                        "DVD -4194304KB             1+2 *u4 SLUS_203.12  Neg\n"
                        "total -512MB, used 256MB, available 0MB\n";
}

struct BadInput {
    std::string name;
    // A function instead of a text, so the large inputs are built when a test runs and not when
    // the table is set up.
    std::function<QString()> make;
};

class ParserBadInputTest : public CLocaleTableTest<BadInput> {
protected:
    // Rejects any dash, so it must be given one figure at a time and not text that may hold a dash
    // of its own.
    static bool SaneNumberText(const QString& text) {
        return !text.contains(QLatin1Char('-')) && !text.contains(QLatin1String("nan")) &&
               !text.contains(QLatin1String("inf"));
    }
    // "0.50GB Total - 0.25GB Used - 0.25GB Available": the separators hold the only blanks.
    static bool SaneSpaceLabel(const QString& label) {
        // After the split a remaining dash can only be a minus sign: " - -0.25GB Used" leaves the
        // part "-0.25GB Used", which fails. An empty label is accepted for input without space
        // figures.
        const QStringList parts = label.split(QLatin1String(" - "));
        return label.isEmpty() ||
               (parts.size() == 3 && std::all_of(parts.begin(), parts.end(), SaneNumberText));
    }
};

TEST_P(ParserBadInputTest, QueryEntriesStaySane) {
    const QueryResult result = ParseQuery(GetParam().make());
    for (const QStringList* list : {&result.ps2Disks, &result.opticalDrives, &result.formatDisks}) {
        for (const QString& entry : *list) {
            const qsizetype open = entry.indexOf(QLatin1String("  ["));
            ASSERT_GE(open, 0) << entry.left(80).toStdString();
            // Checks just the part from the bracket on, as in "hdd1:  [.8 GB]". Failure texts are
            // cut to 80 characters because an entry may be huge.
            EXPECT_TRUE(SaneNumberText(entry.mid(open, entry.indexOf(QLatin1Char(']')) - open)))
                << entry.left(80).toStdString();
        }
    }
}

TEST_P(ParserBadInputTest, TocFiguresStaySane) {
    const TocResult result = ParseToc(GetParam().make());
    EXPECT_GE(result.totalMb, 0);
    EXPECT_GE(result.usedMb, 0);
    EXPECT_GE(result.barMaximum, 0);
    EXPECT_GE(result.barValue, 0);
    // Used space may exceed the total in the input, but the bar's value must still fit its range.
    EXPECT_LE(result.barValue, result.barMaximum);
    EXPECT_TRUE(SaneSpaceLabel(result.spaceLabel)) << result.spaceLabel.left(80).toStdString();
    for (const TocGame& game : result.games) {
        // ASSERT stops at the first bad game, where EXPECT could report 100000 of them.
        ASSERT_TRUE(SaneNumberText(game.size)) << game.size.left(80).toStdString();
        ASSERT_TRUE(game.size.endsWith(QLatin1String("GB")));
    }
}

TEST_P(ParserBadInputTest, DiscInfoSizeStaysSane) {
    const DiscInfoResult result = ParseDiscInfo(GetParam().make());
    EXPECT_TRUE(SaneNumberText(result.size)) << result.size.left(80).toStdString();
}

TEST_P(ParserBadInputTest, JobFiguresStayInRange) {
    const QString text = GetParam().make();
    const JobProgress progress = ParseJobProgress(text);
    EXPECT_GE(progress.percent, 0);
    EXPECT_LE(progress.percent, 100);
    const int overall = OverallProgress(progress.percent, 3, 2);
    EXPECT_GE(overall, 0);
    EXPECT_LE(overall, 100);
    ToolResult ended;
    ended.output = text;
    ended.exitCode = 1;
    const QString outcome = JudgeJobEnd(ended, QStringLiteral("inject_dvd"), false).result;
    EXPECT_FALSE(outcome.isEmpty());
    // Leaves 60 characters for the wording around a quoted tool line, so a line of a megabyte has
    // to be cut.
    EXPECT_LE(outcome.size(), kMessageLineLimit + 60);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ParserBadInputTest,
    testing::Values(BadInput{"Binary", Binary}, BadInput{"HundredThousandLines", ManyLines},
                    BadInput{"OneMegabyteLine", OneHugeLine}, BadInput{"NoLineEnds", NoLineEnds},
                    BadInput{"DigitsEverywhere", DigitsEverywhere},
                    BadInput{"Beyond32Bits", Beyond32Bits}, BadInput{"Negative", Negative}),
    CaseName());

// Not driven by the table: these tests name their input and expect exact results, where the table
// tests check ranges.
class ParserLargeInputTest : public CLocaleTest {};

TEST_F(ParserLargeInputTest, EveryLineOfAHugeTocIsRead) {
    const TocResult result = ParseToc(ManyLines());
    // Also guards last(), which must not be called on an empty list.
    ASSERT_EQ(result.games.size(), 100000);
    EXPECT_EQ(result.games.last().title, "Game");
}

TEST_F(ParserLargeInputTest, MegabyteTitleStaysWhole) {
    const TocResult result = ParseToc(OneHugeLine());
    ASSERT_EQ(result.games.size(), 1);
    EXPECT_EQ(result.games.first().title.size(), kMegabyte);
}

TEST_F(ParserLargeInputTest, FiguresBeyond32BitsStayLargeAndPositive) {
    const QString text = Beyond32Bits();
    const TocResult toc = ParseToc(text);
    // The total passes through uncut, while the negative used figure becomes 0 and takes the bar's
    // value with it.
    EXPECT_EQ(toc.totalMb, 4294967296000);
    EXPECT_EQ(toc.usedMb, 0);
    EXPECT_EQ(toc.barValue, 0);
    ASSERT_EQ(toc.games.size(), 1);
    // The size column is 7 wide, so an eighth digit is not part of the size.
    EXPECT_EQ(toc.games.first().size, "9.54GB");
    // 4294967296000 / 1024 is 4194304000.0; the negative size of cd0 becomes ".0".
    EXPECT_EQ(ParseQuery(text).ps2Disks, QStringList{"hdd1:  [4194304000.0 GB]"});
    EXPECT_EQ(ParseQuery(text).opticalDrives, QStringList{"cd0:  [.0 GB]"});
    EXPECT_EQ(ParseJobProgress("4294967396%").percent, 100);
}

} // namespace
