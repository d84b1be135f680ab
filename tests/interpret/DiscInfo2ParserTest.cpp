/*
 * Feeds ParseDiscInfo2 one output text per table row and compares six fields of what it returns.
 * Reads parses the text once and checks the fields separately, so one mismatch does not hide
 * another. Texts that describe no disc expect empty strings, size 0 and false flags.
 */
#include "interpret/DiscInfo2Parser.h"

#include "ParserTestSupport.h"

using namespace interpret;

namespace {

struct Info2Case {
    std::string name;
    QString output;
    bool isResult;
    QString media;
    bool dual;
    qint64 sizeKb;
    QString label;
    QString startup;
};

class ParseDiscInfo2Test : public testing::TestWithParam<Info2Case> {};

TEST_P(ParseDiscInfo2Test, Reads) {
    const Info2Case& c = GetParam();
    const DiscInfo2Result r = ParseDiscInfo2(c.output);
    EXPECT_EQ(r.isResult, c.isResult);
    EXPECT_EQ(r.media, c.media);
    EXPECT_EQ(r.dualLayer, c.dual);
    EXPECT_EQ(r.sizeKb, c.sizeKb);
    EXPECT_EQ(r.label, c.label);
    EXPECT_EQ(r.startup, c.startup);
}

// Quotes inside a label belong to it: "FINAL "X" FANTASY" comes back whole, because the startup is
// the last quoted text on the line. The word dual-layer goes to the flag and leaves DVD as the
// media, and a warning line ahead of the description is passed over.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseDiscInfo2Test,
    testing::Values(
        Info2Case{"ImageFile", "? 4194304KB \"FFX\" \"SLUS_203.12\" \n", true, "?", false, 4194304,
                  "FFX", "SLUS_203.12"},
        Info2Case{"LabelWithBlanksAndQuotes", "DVD 40000KB \"FINAL \"X\" FANTASY\" \"SLUS_203.12\" ",
                  true, "DVD", false, 40000, "FINAL \"X\" FANTASY", "SLUS_203.12"},
        Info2Case{"DualLayer", "dual-layer DVD 8388608KB \"GT4\" \"SCUS_973.28\" \r\n", true, "DVD",
                  true, 8388608, "GT4", "SCUS_973.28"},
        Info2Case{"Cd", "CD 614400KB \"ICO\" \"SCUS_971.13\"", true, "CD", false, 614400, "ICO",
                  "SCUS_971.13"},
        Info2Case{"AfterOtherLines", "warning: something\n? 2048KB \"L\" \"S\" \n", true, "?", false,
                  2048, "L", "S"},
        Info2Case{"NotAPs2Disc", "x.iso: not a Playstation CD-ROM/DVD-ROM.\n", false, "", false, 0,
                  "", ""},
        Info2Case{"Unsupported", "Input or output is unsupported.\n", false, "", false, 0, "", ""},
        Info2Case{"OldFormOfCdvdInfo", "\"SLUS_203.12\" \"FFX\"  4194304KB\n", false, "", false, 0,
                  "", ""},
        Info2Case{"Empty", "", false, "", false, 0, "", ""}),
    [](const auto& info) { return info.param.name; });

} // namespace
