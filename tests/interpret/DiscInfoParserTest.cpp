#include "interpret/DiscInfoParser.h"

#include "ParserTestSupport.h"

using namespace interpret;

namespace {

struct DiscInfoCase {
    std::string name;
    QString chunk;
    bool notReady;
    bool isResult;
    QString startup;
    QString gameName;
    QString size;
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
}

INSTANTIATE_TEST_SUITE_P(
    Table, ParseDiscInfoTest,
    testing::Values(
        DiscInfoCase{"AsPrinted", "\"SLUS_203.12\" \"FFX\"  4194304KB\n", false, true,
                     "SLUS_203.12", "FFX", "4.00GB"},
        DiscInfoCase{"OneGigabyte", "\"SLES_500.01\" \"GAME\"  1048576KB", false, true,
                     "SLES_500.01", "GAME", "1.00GB"},
        DiscInfoCase{"DualLayer", "\"SLUS_203.12\" \"FFX\" dual layer 8388608KB\r\n", false, true,
                     "SLUS_203.12", "FFX", "8.00GB"},
        DiscInfoCase{"NameWithBlankKeepsFirstWord",
                     "\"SCES_524.12\" \"Final Fantasy\"  1048576KB\n", false, true, "SCES_524.12",
                     "Final", "1.00GB"},
        DiscInfoCase{"NoKbGivesNoSize", "\"SLUS_203.12\" \"FFX\"  4194304\n", false, true,
                     "SLUS_203.12", "FFX", ""},
        DiscInfoCase{"OnlyTheStartup", "\"S", false, true, "S", "", ""},
        DiscInfoCase{"NoQuoteIsNoResult", "SLUS_203.12 FFX 4194304KB\n", false, false, "", "", ""},
        DiscInfoCase{"LeadingBlankIsNoResult", " \"SLUS_203.12\" \"FFX\"  4194304KB\n", false,
                     false, "", "", ""},
        DiscInfoCase{"OtherLetterIsNoResult", "\"PBPX_955.03\" \"DEMO\"  4194304KB\n", false, false,
                     "", "", ""},
        DiscInfoCase{"WindowsNotReady", "cd0: The device is not ready.\r\n", true, false, "", "",
                     ""},
        DiscInfoCase{"LinuxNotReady", "cd0: No medium found\n", true, false, "", "", ""},
        DiscInfoCase{"UnreadableImage", "game.iso: Input or output is unsupported.\n", false, false,
                     "", "", ""}),
    CaseName());

} // namespace
