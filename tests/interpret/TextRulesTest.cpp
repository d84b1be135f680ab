/*
 * Pins the small text and number rules that tool output is read and shown with: reading a leading
 * number, rounding, formatting, cutting fields by column, trimming, splitting lines and spotting
 * failure messages. Each rule has its own table of cases, with separate tests where an exact
 * expected value would be awkward. Two different rounding rules are in play: RoundHalfEven sends
 * ties to the even neighbour, while the formatters send them away from zero. The formatters also
 * follow the default QLocale, so their tests use the locale fixtures.
 */
#include "interpret/TextRules.h"

#include "ParserTestSupport.h"

#include <QLocale>
#include <cmath>
#include <limits>

using namespace interpret;

namespace {

struct NumericCase {
    std::string name;
    QString text;
    double value;
};

class NumericValueTest : public testing::TestWithParam<NumericCase> {};

TEST_P(NumericValueTest, ReadsTheLeadingNumber) {
    EXPECT_DOUBLE_EQ(NumericValue(GetParam().text), GetParam().value);
}

// Blanks, tabs and line feeds are removed before reading, even between digits, so " 1 024 " is
// 1024 and "\t12\n3" is 123. A carriage return is not removed and ends the number, so "12\r34" is
// 12. One sign may come first; a second sign, a second point, a comma or a digit outside ASCII
// ends the reading, and text with no number before that point gives 0. The long zero fraction is
// too small for a double and has to come out as 0.
INSTANTIATE_TEST_SUITE_P(
    Table, NumericValueTest,
    testing::Values(NumericCase{"Empty", "", 0}, NumericCase{"Word", "yes", 0},
                    NumericCase{"NumberThenUnit", "152625 MB", 152625},
                    NumericCase{"UnitGlued", "4194304KB", 4194304},
                    NumericCase{"BlanksInsideDigits", " 1 024 ", 1024},
                    NumericCase{"TabsAndLineFeedsRemoved", "\t12\n3", 123},
                    NumericCase{"CarriageReturnStops", "12\r34", 12},
                    NumericCase{"Negative", "-5", -5}, NumericCase{"BlankAfterSign", "- 4", -4},
                    NumericCase{"Plus", "+7", 7}, NumericCase{"DoubleSign", "--5", 0},
                    NumericCase{"Decimal", "23.46 MB/sec", 23.46},
                    NumericCase{"SecondPointStops", "3.5.2", 3.5},
                    NumericCase{"CommaStops", "1,5", 1}, NumericCase{"PointFirst", ".5", 0.5},
                    NumericCase{"PercentStops", "  45%, 3 min", 45},
                    NumericCase{"SignAfterDigitsStops", "12-3", 12},
                    NumericCase{"LongZeroFraction", "0." + QString(400, QLatin1Char('0')) + "1", 0},
                    NumericCase{"NonAsciiDigitStops", QString::fromUtf8("7\u0663"), 7}),
    CaseName());

// 400 nines exceed the largest double, about 1.8e308, so a plain conversion would give infinity.
// The result must stay finite in both directions, because later arithmetic on infinities can
// produce NaN.
TEST(NumericValueTest, TooManyDigitsStayFinite) {
    const double huge = NumericValue(QString(400, QLatin1Char('9')));
    EXPECT_TRUE(std::isfinite(huge));
    EXPECT_GT(huge, 1e300);
    const double negative = NumericValue("-" + QString(400, QLatin1Char('9')));
    EXPECT_TRUE(std::isfinite(negative));
    EXPECT_LT(negative, -1e300);
}

struct RoundCase {
    std::string name;
    double value;
    qint64 rounded;
};

class RoundHalfEvenTest : public testing::TestWithParam<RoundCase> {};

TEST_P(RoundHalfEvenTest, Rounds) {
    EXPECT_EQ(RoundHalfEven(GetParam().value), GetParam().rounded);
}

// Ties go to the even neighbour: 0.5 gives 0, 1.5 gives 2 and 2.5 gives 2, with -1.5 giving -2 on
// the negative side. Converting NaN or an out-of-range double to an integer is undefined in C++,
// so NaN must give 0 and values too large must stop at kLargestWhole or its negative.
INSTANTIATE_TEST_SUITE_P(
    Table, RoundHalfEvenTest,
    testing::Values(RoundCase{"HalfToEvenZero", 0.5, 0}, RoundCase{"HalfUpToEven", 1.5, 2},
                    RoundCase{"HalfDownToEven", 2.5, 2}, RoundCase{"NegativeHalf", -0.5, 0},
                    RoundCase{"NegativeOddHalf", -1.5, -2}, RoundCase{"BelowHalf", 2.4999, 2},
                    RoundCase{"AboveHalf", 2.6, 3}, RoundCase{"Whole", 476928, 476928},
                    RoundCase{"NaN", std::numeric_limits<double>::quiet_NaN(), 0},
                    RoundCase{"Huge", 1e300, kLargestWhole},
                    RoundCase{"MinusInfinity", -std::numeric_limits<double>::infinity(),
                              -kLargestWhole}),
    CaseName());

// Both expected texts come from the same value, so a row shows how one figure looks with one
// decimal and with two.
struct FormatCase {
    std::string name;
    double value;
    QString hashDot0;
    QString zeroDot00;
};

class NumberFormatTest : public CLocaleTableTest<FormatCase> {};

TEST_P(NumberFormatTest, HashDot0) {
    EXPECT_EQ(FormatHashDot0(GetParam().value), GetParam().hashDot0);
}

TEST_P(NumberFormatTest, ZeroDot00) {
    EXPECT_EQ(Format0_00(GetParam().value), GetParam().zeroDot00);
}

// FormatHashDot0 drops a zero before the point, so 0.75 gives ".8", while Format0_00 keeps it. The
// tie cases use 0.25 and 0.125 because binary holds them exactly, which makes them true ties: they
// give ".3" and "0.13". A value that rounds to zero loses its minus sign, as -0.001 does. 1e20 is
// larger than a 64-bit integer can hold, so the whole part must not pass through one.
INSTANTIATE_TEST_SUITE_P(Table, NumberFormatTest,
                         testing::Values(FormatCase{"Zero", 0, ".0", "0.00"},
                                         FormatCase{"ThreeQuarters", 768.0 / 1024, ".8", "0.75"},
                                         FormatCase{"QuarterHalfAwayFromZero", 0.25, ".3", "0.25"},
                                         FormatCase{"EighthHalfAwayFromZero", 0.125, ".1", "0.13"},
                                         FormatCase{"SmallRoundsToZero", 0.04, ".0", "0.04"},
                                         FormatCase{"Disk", 152625.0 / 1024, "149.0", "149.05"},
                                         FormatCase{"CarryIntoWhole", 1023.96, "1024.0", "1023.96"},
                                         FormatCase{"Two", 2, "2.0", "2.00"},
                                         FormatCase{"NegativeThreeQuarters", -0.75, "-.8", "-0.75"},
                                         FormatCase{"NegativeRoundsToZero", -0.001, ".0", "0.00"},
                                         FormatCase{"Large", 1e20, "100000000000000000000.0",
                                                    "100000000000000000000.00"},
                                         FormatCase{"NaN", std::numeric_limits<double>::quiet_NaN(),
                                                    ".0", "0.00"}),
                         CaseName());

class NumberFormatLocaleTest : public CLocaleTest {};

TEST_F(NumberFormatLocaleTest, HugeAndInfiniteStayDigits) {
    for (const double value : {1e300, std::numeric_limits<double>::infinity()}) {
        const QString text = Format0_00(value);
        EXPECT_TRUE(text.endsWith(".00")) << text.toStdString();
        // 1e300 has 301 digits before the point, so a length above 300 proves they are written out
        // instead of shortened to an exponent. Infinity has to meet the same conditions, which
        // rules out the text "inf".
        EXPECT_GT(text.size(), 300);
        EXPECT_FALSE(text.contains(QLatin1Char('e')) || text.contains(QLatin1String("inf")));
    }
}

TEST_F(NumberFormatLocaleTest, UsesTheLocalesDecimalSeparator) {
    // setDefault acts on the whole process, and the tables above expect a decimal point, so a
    // German default left in place would break them. The formatters must pick up the new default
    // at the time of the call.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(FormatHashDot0(0.75), ",8");
    EXPECT_EQ(Format0_00(1234.5), "1234,50"); // no group separator
}

struct FieldCase {
    std::string name;
    QString text;
    qsizetype position1;
    qsizetype length;
    QString field;
};

class FieldTest : public testing::TestWithParam<FieldCase> {};

TEST_P(FieldTest, Cuts) {
    const FieldCase& c = GetParam();
    EXPECT_EQ(Field(c.text, c.position1, c.length), c.field);
}

// Positions count from 1, and the window is laid over the text before it is cut. Position 0 with
// length 3 covers places 0, 1 and 2, of which two exist, giving "ab" and not "abc". A window
// wholly outside the text, or a length of zero or less, gives an empty string. In HugeLength,
// adding position and length would overflow qsizetype, so the end must be limited without that
// sum.
INSTANTIATE_TEST_SUITE_P(Table, FieldTest,
                         testing::Values(FieldCase{"Inside", "abcdef", 2, 3, "bcd"},
                                         FieldCase{"CutAtEnd", "abcdef", 5, 10, "ef"},
                                         FieldCase{"StartAtLast", "abcdef", 6, 1, "f"},
                                         FieldCase{"StartBeyondEnd", "abcdef", 7, 1, ""},
                                         FieldCase{"ZeroLength", "abcdef", 2, 0, ""},
                                         FieldCase{"NegativeLength", "abcdef", 2, -3, ""},
                                         FieldCase{"StartBeforeText", "abcdef", 0, 3, "ab"},
                                         FieldCase{"WindowBeforeText", "abcdef", -5, 3, ""},
                                         FieldCase{"HugeLength", "abcdef", 3,
                                                   std::numeric_limits<qsizetype>::max(), "cdef"},
                                         FieldCase{"EmptyText", "", 1, 1, ""}),
                         CaseName());

// The "t" of "title" is the fifth character, counted from 1. A start past the end gives empty
// text, which lets a row that was cut short be read without a length check first.
TEST(FieldTest, ToEnd) {
    EXPECT_EQ(FieldToEnd("DVD title", 5), "title");
    EXPECT_EQ(FieldToEnd("DVD", 44), "");
}

TEST(TrimBlanksTest, RemovesBlanksOnly) {
    EXPECT_EQ(TrimBlanks("  Final Fantasy X  "), "Final Fantasy X");
    // The tab and the carriage return are not blanks here, and they also shield the inner space,
    // so the text comes back unchanged.
    EXPECT_EQ(TrimBlanks("\tname \r"), "\tname \r");
    EXPECT_EQ(TrimBlanks("    "), "");
}

struct SplitCase {
    std::string name;
    QString text;
    QStringList lines;
};

class SplitLinesLfTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitLinesLfTest, Splits) {
    EXPECT_EQ(SplitLinesLf(GetParam().text), GetParam().lines);
}

// CR LF counts as one break, while a CR or LF alone is a break of its own, so "a\r\r\nb" has an
// empty line in the middle. A break at the end leaves a last empty line. Empty text gives one
// empty line and not an empty list, so the first line can be read without a check.
INSTANTIATE_TEST_SUITE_P(
    Table, SplitLinesLfTest,
    testing::Values(SplitCase{"CrLf", "a\r\nb\r\nc", {"a", "b", "c"}},
                    SplitCase{"BareLf", "a\nb\nc", {"a", "b", "c"}},
                    SplitCase{"Mixed", "a\r\nb\nc\r\n", {"a", "b", "c", ""}},
                    SplitCase{"CrThenCrLf", "a\r\r\nb", {"a", "", "b"}},
                    SplitCase{"LoneCr", "head\rDVD line\rtotal", {"head", "DVD line", "total"}},
                    SplitCase{"LastLineWithoutEnd", "head\npart of a li", {"head", "part of a li"}},
                    SplitCase{"EmptyLines", "\n\r\n", {"", "", ""}}, SplitCase{"Empty", "", {""}}),
    CaseName());

struct ToolTextCase {
    std::string name;
    QString text;
    bool connectionLost;
    bool connectionFailed;
    bool deviceNotReady;
};

class ToolTextTest : public testing::TestWithParam<ToolTextCase> {};

// The three checks run on the same text, so a message that one of them recognises must also be
// turned down by the other two.
TEST_P(ToolTextTest, Matches) {
    const ToolTextCase& c = GetParam();
    EXPECT_EQ(ContainsConnectionLost(c.text), c.connectionLost);
    EXPECT_EQ(ContainsConnectionFailed(c.text), c.connectionFailed);
    EXPECT_EQ(ContainsDeviceNotReady(c.text), c.deviceNotReady);
}

// Windows and Linux wordings of the same event must give the same answer, and a timeout, a refusal
// and a missing route all count as a failed connection. The match is case-sensitive and needs the
// phrase in one piece, but the phrase may stand anywhere in the text.
INSTANTIATE_TEST_SUITE_P(
    Table, ToolTextTest,
    testing::Values(
        ToolTextCase{"WindowsLost",
                     "127.0.0.1: An existing connection was forcibly closed by the remote host.",
                     true, false, false},
        ToolTextCase{"LinuxLost", "127.0.0.1: Connection reset by peer\n", true, false, false},
        ToolTextCase{"WindowsFailed", "A connection attempt failed because ...", false, true,
                     false},
        ToolTextCase{"LinuxTimeout", "127.0.0.1: Network communication timeout.\n", false, true,
                     false},
        ToolTextCase{"LinuxRefused", "127.0.0.1: Connection refused\n", false, true, false},
        ToolTextCase{"LinuxNoRoute", "127.0.0.2: No route to host\n", false, true, false},
        ToolTextCase{"WindowsNotReady", "cd0: The device is not ready.\r\n", false, false, true},
        ToolTextCase{"LinuxNotReady", "cd0: No medium found\n", false, false, true},
        // Found behind progress records and a title outside ASCII, as a read of a copy has it.
        ToolTextCase{"LostAfterProgress",
                     QStringLiteral(" 42%, 3 min, 12 sec remaining, 23.46 MB/sec\rPok\u00e9mon: "
                                    "Connection reset by peer\n"),
                     true, false, false},
        // Every letter of the text is there, but not the text.
        ToolTextCase{"LettersWithoutTheText", "peer by reset Connection", false, false, false},
        ToolTextCase{"CaseMatters", "connection refused, no medium found", false, false, false},
        ToolTextCase{"Unrelated", "total 476928MB, used 13824MB", false, false, false}),
    CaseName());

} // namespace
