/*
 * Checks how ParseToc turns a game listing into rows, a space summary and the figures of a usage
 * bar. The first line is taken as the header; after it, game lines are cut by column and a "total"
 * line fills the space fields. Row builders lay out lines for both column layouts, and a few cases
 * spell the line out literally so that the builders are checked too. The tables cover single
 * lines, and the later tests cover order, long listings and line ends.
 */
#include "interpret/TocParser.h"

#include "ParserTestSupport.h"

#include <limits>

using namespace interpret;

namespace {

// The headers differ by the dma column alone. With it, startup begins at column 35 and the name at
// 48; without it, both begin four columns earlier, at 31 and 44. A game read with the wrong layout
// would mix DMA mode, startup and title.
const QString kDmaHeader = "type     size flags           dma startup      name";
const QString kOldHeader = "type     size flags           startup      name";

// Game lines laid out by column, as each tool generation prints them.
QString DmaLine(const QString& type, const QString& kilobytes, const QString& flags,
                const QString& dma, const QString& startup, const QString& title) {
    // Counted from 1, the type fills columns 1 to 3, the size 5 to 11, the flags 15 to 29, the DMA
    // mode 31 to 33 and the startup 35 to 46, with the title from 48. The justify calls pad but do
    // not cut, so a value wider than its column pushes the later ones to the right and the row no
    // longer fits the layout.
    return type.leftJustified(3) + ' ' + kilobytes.rightJustified(7) + "KB " +
           flags.rightJustified(15) + ' ' + dma.leftJustified(3) + ' ' + startup.leftJustified(12) +
           ' ' + title;
}

QString OldLine(const QString& type, const QString& kilobytes, const QString& flags,
                const QString& startup, const QString& title) {
    return type.leftJustified(3) + ' ' + kilobytes.rightJustified(7) + "KB " +
           flags.rightJustified(15) + ' ' + startup.leftJustified(12) + ' ' + title;
}

struct GameCase {
    std::string name;
    QString text;
    TocGame game;
};

class ParseTocGameTest : public CLocaleTableTest<GameCase> {};

TEST_P(ParseTocGameTest, ReadsTheGameRow) {
    const TocResult result = ParseToc(GetParam().text);
    // Stops the test unless there is exactly one game, because first() must not be called on an
    // empty list.
    ASSERT_EQ(result.games.size(), 1);
    const TocGame& got = result.games.first();
    const TocGame& want = GetParam().game;
    EXPECT_EQ(got.title, want.title);
    EXPECT_EQ(got.startup, want.startup);
    EXPECT_EQ(got.size, want.size);
    EXPECT_EQ(got.type, want.type);
    EXPECT_EQ(got.flags, want.flags);
    EXPECT_EQ(got.sizeKb, want.sizeKb);
    EXPECT_EQ(got.dma, want.dma);
}

// The expected values follow the member order of TocGame: title, startup, size, type, flags,
// sizeKb, dma. Sizes go from KB to GB by dividing by 1048576, so 716800 gives 0.68GB. Padding
// around a field is removed, but blanks inside a title stay. A line that ends early still makes a
// game: the fields it reaches are kept, even in part, and the rest are empty. The old layout
// leaves dma empty.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseTocGameTest,
    testing::Values(
        GameCase{"DmaLayoutAsPrinted",
                 kDmaHeader + "\nDVD 4194304KB             1+2 *u4 SLUS_203.12  Final Fantasy X\n",
                 {"Final Fantasy X", "SLUS_203.12", "4.00GB", "DVD", "1+2", 4194304, "*u4"}},
        GameCase{"OldLayoutAsPrinted",
                 kOldHeader + "\nDVD 4194304KB             1+2 SLUS_203.12  Final Fantasy X\n",
                 {"Final Fantasy X", "SLUS_203.12", "4.00GB", "DVD", "1+2", 4194304, ""}},
        GameCase{"CrLfLines",
                 kDmaHeader + "\r\n" +
                     DmaLine("DVD", "2097152", "0", "*u4", "SLES_500.01", "Game") + "\r\n",
                 {"Game", "SLES_500.01", "2.00GB", "DVD", "0", 2097152, "*u4"}},
        GameCase{"CdGame",
                 kDmaHeader + "\n" + DmaLine("CD", "716800", "+1+3", "*m2", "SCUS_971.13", "Ico") +
                     "\n",
                 {"Ico", "SCUS_971.13", "0.68GB", "CD", "+1+3", 716800, "*m2"}},
        GameCase{"TitleKeepsInnerBlanks",
                 kDmaHeader + "\n" +
                     DmaLine("DVD", "1048576", "0", "*u4", "SLUS_200.62", "  Grand  Theft Auto  "),
                 {"Grand  Theft Auto", "SLUS_200.62", "1.00GB", "DVD", "0", 1048576, "*u4"}},
        GameCase{"OldLayoutElevenCharacterStartup",
                 kOldHeader + "\n" + OldLine("DVD", "1048576", "8", "SLPM_654.32", "Title") + "\n",
                 {"Title", "SLPM_654.32", "1.00GB", "DVD", "8", 1048576, ""}},
        GameCase{"ShortStartup",
                 kDmaHeader + "\n" + DmaLine("DVD", "1048576", "0", "*u4", "BOOT", "Homebrew"),
                 {"Homebrew", "BOOT", "1.00GB", "DVD", "0", 1048576, "*u4"}},
        GameCase{"LineCutInTitle",
                 kDmaHeader + "\nDVD 4194304KB             1+2 *u4 SLUS_203.12  Final Fan",
                 {"Final Fan", "SLUS_203.12", "4.00GB", "DVD", "1+2", 4194304, "*u4"}},
        GameCase{"LineCutInStartup",
                 kDmaHeader + "\nDVD 4194304KB             1+2 *u4 SLUS_2",
                 {"", "SLUS_2", "4.00GB", "DVD", "1+2", 4194304, "*u4"}},
        GameCase{"HeaderWithoutEnd",
                 kDmaHeader + "\n" + DmaLine("DVD", "0", "0", "*u4", "S", "T"),
                 {"T", "S", "0.00GB", "DVD", "0", 0, "*u4"}}),
    CaseName());

struct SpaceCase {
    std::string name;
    QString spaceLine;
    qint64 totalMb;
    qint64 usedMb;
    int barMaximum;
    int barValue;
    QString label;
};

class ParseTocSpaceTest : public CLocaleTableTest<SpaceCase> {};

TEST_P(ParseTocSpaceTest, ReadsTheSpaceLine) {
    const SpaceCase& c = GetParam();
    // The header goes first because the opening line of a listing is not read as data; without it
    // the space line would be skipped.
    const TocResult result = ParseToc(kDmaHeader + "\n" + c.spaceLine + "\n");
    ASSERT_TRUE(result.hasSpace);
    EXPECT_EQ(result.totalMb, c.totalMb);
    EXPECT_EQ(result.usedMb, c.usedMb);
    EXPECT_EQ(result.barMaximum, c.barMaximum);
    EXPECT_EQ(result.barValue, c.barValue);
    EXPECT_EQ(result.spaceLabel, c.label);
    EXPECT_TRUE(result.games.isEmpty());
}

// Available is worked out as total minus used and not below zero, which is why rows with no
// available figure still show one. Used above total limits barValue but not the label. Figures
// round half to even, so 1024.5 becomes 1024 and 2.5 becomes 2. The bar holds int values, so
// larger totals are scaled: 8589934592 / 4 is 2147483648, one more than an int can hold, so both
// figures are divided by 5, giving 1717986918 and 858993459.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseTocSpaceTest,
    testing::Values(SpaceCase{"Small", "total 512MB, used 256MB, available 256MB", 512, 256, 512,
                              256, "0.50GB Total - 0.25GB Used - 0.25GB Available"},
                    SpaceCase{"AsPrinted", "total 476928MB, used 13824MB, available 463104MB",
                              476928, 13824, 476928, 13824,
                              "465.75GB Total - 13.50GB Used - 452.25GB Available"},
                    SpaceCase{"CrLeftOver", "total 1024MB, used 0MB, available 1024MB\r", 1024, 0,
                              1024, 0, "1.00GB Total - 0.00GB Used - 1.00GB Available"},
                    SpaceCase{"FractionRoundsHalfToEven", "total 1024.5MB, used 2.5MB, available",
                              1024, 2, 1024, 2, "1.00GB Total - 0.00GB Used - 1.00GB Available"},
                    SpaceCase{"UsedAboveTotal", "total 1024MB, used 2048MB, available 0MB", 1024,
                              2048, 1024, 1024, "1.00GB Total - 2.00GB Used - 0.00GB Available"},
                    SpaceCase{"NegativeFiguresAreZero", "total -512MB, used -256MB, available 0MB",
                              0, 0, 0, 0, "0.00GB Total - 0.00GB Used - 0.00GB Available"},
                    SpaceCase{"Beyond32Bits", "total 8589934592MB, used 4294967296MB, available",
                              8589934592, 4294967296, 1717986918, 858993459,
                              "8388608.00GB Total - 4194304.00GB Used - 4194304.00GB Available"},
                    SpaceCase{"NoUnits", "total 2048, used 1024, available 1024", 2048, 1024, 2048,
                              1024, "2.00GB Total - 1.00GB Used - 1.00GB Available"},
                    SpaceCase{"NoUsedFigure", "total 2048MB, used, available", 2048, 0, 2048, 0,
                              "2.00GB Total - 0.00GB Used - 2.00GB Available"}),
    CaseName());

// Figures of 40 and 60 digits do not fit in 64 bits. A careless conversion could turn them
// negative, so the signs are checked along with the order of the bar values.
TEST(ParseTocOverflowTest, HugeFiguresStayFiniteAndPositive) {
    const TocResult result =
        ParseToc(kDmaHeader + "\ntotal " + QString(40, QLatin1Char('9')) + "MB, used " +
                 QString(60, QLatin1Char('9')) + "MB, available\n");
    ASSERT_TRUE(result.hasSpace);
    EXPECT_GT(result.totalMb, 0);
    EXPECT_GT(result.usedMb, 0);
    EXPECT_GT(result.barMaximum, 0);
    EXPECT_LE(result.barValue, result.barMaximum);
    // Looks for a minus sign directly before a zero, as in "-0.00GB". The separators in the label
    // do not match, because a blank follows their dash.
    EXPECT_FALSE(result.spaceLabel.contains(QLatin1Char('-') + QString("0")));
    EXPECT_FALSE(result.spaceLabel.contains("nan") || result.spaceLabel.contains("inf"));
}

class ParseTocListingTest : public CLocaleTest {};

TEST_F(ParseTocListingTest, GamesAndSpaceInOrder) {
    const QString text = kDmaHeader + "\n" +
                         DmaLine("DVD", "4194304", "1+2", "*u4", "SLUS_203.12", "Final Fantasy X") +
                         "\n" + DmaLine("CD", "524288", "0", "*m2", "SCES_500.00", "Second") +
                         "\n" + "total 476928MB, used 13824MB, available 463104MB\n";
    const TocResult result = ParseToc(text);
    ASSERT_EQ(result.games.size(), 2);
    EXPECT_EQ(result.games.at(0).title, "Final Fantasy X");
    EXPECT_EQ(result.games.at(1).title, "Second");
    EXPECT_EQ(result.games.at(1).size, "0.50GB");
    EXPECT_TRUE(result.hasSpace);
    EXPECT_EQ(result.totalMb, 476928);
}

TEST_F(ParseTocListingTest, FirstLineIsNeverAGame) {
    const QString game = DmaLine("DVD", "4194304", "0", "*u4", "SLUS_203.12", "Hidden");
    // The same game line is used twice and just the second is listed, so the first line is skipped
    // whatever it holds. On its own, the line gives no game and no space figures.
    const TocResult result = ParseToc(game + "\n" + game + "\n");
    ASSERT_EQ(result.games.size(), 1);
    EXPECT_FALSE(ParseToc(game).hasSpace);
    EXPECT_TRUE(ParseToc(game).games.isEmpty());
}

TEST_F(ParseTocListingTest, NoSpaceLineLeavesSpaceUnset) {
    const TocResult result =
        ParseToc(kDmaHeader + "\n" + DmaLine("DVD", "1048576", "0", "*u4", "S", "T") + "\n");
    EXPECT_EQ(result.games.size(), 1);
    EXPECT_FALSE(result.hasSpace);
    EXPECT_TRUE(result.spaceLabel.isEmpty());
}

TEST_F(ParseTocListingTest, OtherLinesAreIgnored) {
    // "DVDX" opens with the letters of a game type but is not one, so matching on the first three
    // letters alone would be too loose. The empty line must not count as a row either.
    const TocResult result = ParseToc(kDmaHeader + "\nsomething else\n\nDVDX\n");
    EXPECT_TRUE(result.games.isEmpty());
    EXPECT_FALSE(result.hasSpace);
}

// The router hands over the whole output; a listing past one 4096-character read stays whole.
TEST_F(ParseTocListingTest, FourHundredGamesAllListed) {
    QString text = kDmaHeader + "\n";
    for (int i = 0; i < 400; ++i) {
        // Odd numbers are CDs and even ones DVDs. The startup of game 399 is built from 200 + 399
        // and 399 % 100, giving SLUS_599.99, which is checked at the end. The second number is
        // padded to two digits to keep the startup at eleven characters.
        text += DmaLine(i % 2 ? "CD" : "DVD", QString::number(1048576 + i), "0", "*u4",
                        QStringLiteral("SLUS_%1.%2")
                            .arg(200 + i % 700)
                            .arg(i % 100, 2, 10, QLatin1Char('0')),
                        QStringLiteral("Game number %1").arg(i)) +
                "\n";
    }
    text += "total 476928MB, used 13824MB, available 463104MB\n";
    // A row has at least 61 characters, so 400 rows come to more than 24000, well past four reads
    // of 4096.
    ASSERT_GT(text.size(), 4 * 4096);
    const TocResult result = ParseToc(text);
    ASSERT_EQ(result.games.size(), 400);
    for (int i = 0; i < 400; ++i) {
        // ASSERT ends the loop at the first wrong title, so one lost row does not report every row
        // after it.
        ASSERT_EQ(result.games.at(i).title, QStringLiteral("Game number %1").arg(i)) << i;
    }
    EXPECT_EQ(result.games.at(399).startup, "SLUS_599.99");
    EXPECT_EQ(result.games.at(399).type, "CD");
    EXPECT_TRUE(result.hasSpace);
}

// A game line that straddles the end of the tool's first 4096-character read is listed whole.
TEST_F(ParseTocListingTest, GameAcrossTheFirstReadBoundaryIsWhole) {
    const QString straddling =
        DmaLine("DVD", "4194304", "1+2", "*u4", "SLUS_203.12", "Final Fantasy X International");
    QString text = kDmaHeader + "\r\n";
    // Filler rows are added until less than half of the last game line would fit before character
    // 4096. With a 53-character header line and 55-character fillers this stops at 4068, so the
    // 76-character game line runs from there to 4144, across the boundary.
    while (text.size() + straddling.size() / 2 < 4096) {
        text += DmaLine("CD", "524288", "0", "*m2", "SCES_500.00", "Filler") + "\r\n";
    }
    // A filler row could itself step over the boundary if the text lengths change, and the test
    // would then no longer cover a split game line.
    ASSERT_LT(text.size(), 4096);
    text += straddling + "\r\ntotal 512MB, used 256MB, available 256MB\r\n";
    const TocResult result = ParseToc(text);
    ASSERT_GE(result.games.size(), 2);
    EXPECT_EQ(result.games.last().title, "Final Fantasy X International");
    EXPECT_EQ(result.games.last().startup, "SLUS_203.12");
    EXPECT_EQ(result.spaceLabel, "0.50GB Total - 0.25GB Used - 0.25GB Available");
}

// The failure texts of the tool are judged from its exit status, never from a listing's lines:
// a game may be called anything.
TEST_F(ParseTocListingTest, FailureTextsInTitlesAreGames) {
    const TocResult result = ParseToc(
        kDmaHeader + "\n" + DmaLine("DVD", "1048576", "0", "*u4", "S", "Connection refused") +
        "\n" + DmaLine("CD", "1048576", "0", "*u4", "S", "not a PlayStation 2 HDD.") +
        "\ntotal 512MB, used 256MB, available 256MB\n");
    ASSERT_EQ(result.games.size(), 2);
    EXPECT_EQ(result.games.at(1).title, "not a PlayStation 2 HDD.");
    EXPECT_TRUE(result.hasSpace);
}

TEST_F(ParseTocListingTest, LoneCrLineEndsReadLikeLf) {
    const QString lf = kDmaHeader + "\n" + DmaLine("DVD", "1048576", "0", "*u4", "S", "T") +
                       "\ntotal 512MB, used 256MB, available 256MB\n";
    QString cr = lf;
    // Turns every line end into a bare CR, the header's included, so the parser would see one long
    // line, and no games, if it split at LF alone.
    cr.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    const TocResult result = ParseToc(cr);
    ASSERT_EQ(result.games.size(), 1);
    EXPECT_EQ(result.games.at(0).title, "T");
    EXPECT_EQ(result.spaceLabel, ParseToc(lf).spaceLabel);
}

} // namespace
