/*
 * Checks how ParseDiscInfo turns a disc description into formatted texts, and how it tells a drive
 * without a disc from output it cannot use. Each row goes through Reads, which parses once and
 * compares six fields. The fixture sets the default locale first, because the expected sizes
 * contain a decimal point.
 */
#include "interpret/DiscInfoParser.h"

#include "ParserTestSupport.h"

using namespace interpret;

namespace {

struct DiscInfoCase {
    std::string name;
    QString chunk;
    // No row expects notReady and isResult together. Both are false for output that is neither a
    // disc description nor a not-ready message, such as the old form or an unsupported image.
    bool notReady;
    bool isResult;
    QString startup;
    QString gameName;
    QString size;
    QString type;
};

class ParseDiscInfoTest : public CLocaleTableTest<DiscInfoCase> {};

TEST_P(ParseDiscInfoTest, Reads) {
    const DiscInfoCase& c = GetParam();
    const DiscInfoResult result = ParseDiscInfo(c.chunk);
    EXPECT_EQ(result.notReady, c.notReady);
    EXPECT_EQ(result.isResult, c.isResult);
    EXPECT_EQ(result.startup, c.startup);
    EXPECT_EQ(result.name, c.gameName);
    EXPECT_EQ(result.size, c.size);
    EXPECT_EQ(result.type, c.type);
}

// Sizes are KB divided by 1048576 and shown with two decimals: 4194304KB gives 4.00GB, 41314KB
// gives 0.04GB and 2048KB rounds down to 0.00GB. A "?" as media is still a result but leaves the
// type empty, and an empty label is valid too. Without the KB unit the line does not count.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseDiscInfoTest,
    testing::Values(
        DiscInfoCase{"UnknownMediaKeepsType", "? 4194304KB \"FFX\" \"SLUS_203.12\" \n", false,
                     true, "SLUS_203.12", "FFX", "4.00GB", ""},
        DiscInfoCase{"CdMedia", "CD 1048576KB \"GAME\" \"SLES_500.01\" \n", false, true,
                     "SLES_500.01", "GAME", "1.00GB", "CD-ROM"},
        DiscInfoCase{"DvdMedia", "DVD 41314KB \"RRV\" \"SCES_500.00\" ", false, true,
                     "SCES_500.00", "RRV", "0.04GB", "DVD-ROM"},
        DiscInfoCase{"DualLayer", "dual-layer DVD 8388608KB \"FFX\" \"SLUS_203.12\" \r\n", false,
                     true, "SLUS_203.12", "FFX", "8.00GB", "DVD-ROM"},
        DiscInfoCase{"LabelWithBlanksIsWhole",
                     "? 4194304KB \"FINAL FANTASY X\" \"SLUS_203.12\" \n", false, true,
                     "SLUS_203.12", "FINAL FANTASY X", "4.00GB", ""},
        DiscInfoCase{"LabelWithQuote", "CD 2048KB \"A \"B\" C\" \"SLUS_000.01\" \n", false, true,
                     "SLUS_000.01", "A \"B\" C", "0.00GB", "CD-ROM"},
        DiscInfoCase{"EmptyLabel", "? 2048KB \"\" \"SLUS_000.01\" \n", false, true,
                     "SLUS_000.01", "", "0.00GB", ""},
        DiscInfoCase{"OldFormIsNoResult", "\"SLUS_203.12\" \"FFX\"  4194304KB\n", false, false,
                     "", "", "", ""},
        DiscInfoCase{"NoKbIsNoResult", "? 4194304 \"FFX\" \"SLUS_203.12\" \n", false, false, "",
                     "", "", ""},
        DiscInfoCase{"WindowsNotReady", "cd0: The device is not ready.\r\n", true, false, "", "",
                     "", ""},
        DiscInfoCase{"LinuxNotReady", "/dev/sr0: No medium found\n", true, false, "", "", "", ""},
        DiscInfoCase{"NotAPs2Disc", "game.iso: not a Playstation CD-ROM/DVD-ROM.\n", false, false,
                     "", "", "", ""},
        DiscInfoCase{"UnreadableImage", "Input or output is unsupported.\n", false, false, "", "",
                     "", ""}),
    CaseName());

} // namespace
