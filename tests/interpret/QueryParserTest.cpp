/*
 * Feeds device listings to ParseQuery and compares the three string lists it returns: formatted
 * PlayStation 2 disks, optical drives, and hard disks with their format state. The table compares
 * whole lists, so order, spacing and rounding all count. The two tests after it build listings in
 * a loop and check counts and name prefixes instead, so they do not depend on the decimal
 * separator.
 */
#include "interpret/QueryParser.h"

#include "ParserTestSupport.h"

using namespace interpret;

namespace {

struct QueryCase {
    std::string name;
    QString text;
    QStringList ps2Disks;
    QStringList opticalDrives;
    QStringList formatDisks;
};

class ParseQueryTest : public CLocaleTableTest<QueryCase> {};

TEST_P(ParseQueryTest, BuildsEntries) {
    const QueryCase& c = GetParam();
    const QueryResult result = ParseQuery(c.text);
    EXPECT_EQ(result.ps2Disks, c.ps2Disks);
    EXPECT_EQ(result.opticalDrives, c.opticalDrives);
    EXPECT_EQ(result.formatDisks, c.formatDisks);
}

// Sizes are given in MB and shown divided by 1024 with one decimal: 152625 / 1024 = 149.048 gives
// 149.0, and 76319 / 1024 = 74.53 gives 74.5. hdd2 carries no format text, so it is missing from
// ps2Disks but still appears in formatDisks as Unknown Format.
const QString kListing = "Hard drives:\n"
                         "\thdd1: 152625 MB, formatted Playstation 2 HDD\n"
                         "\thdd2: 76319 MB\n"
                         "\n"
                         "Optical drives:\n"
                         "\tcd0: 4482 MB\n";

// Optical names are cut to four characters, so "cd0:" keeps its colon and "cd10:" loses it, while
// "hdd10:" stays whole. A device line must start with a tab, and an optical line without an MB
// figure is dropped. A negative size is shown as .0, not as a negative number.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseQueryTest,
    testing::Values(
        QueryCase{
            "Listing",
            kListing,
            {"hdd1:  [149.0 GB]"},
            {"cd0:  [4.4 GB]"},
            {"hdd1:  [149.0 GB] - Playstation2 Formatted", "hdd2:  [74.5 GB] - Unknown Format"}},
        QueryCase{
            "CrLfLines",
            QString(kListing).replace("\n", "\r\n"),
            {"hdd1:  [149.0 GB]"},
            {"cd0:  [4.4 GB]"},
            {"hdd1:  [149.0 GB] - Playstation2 Formatted", "hdd2:  [74.5 GB] - Unknown Format"}},
        QueryCase{"SizeBelowOneGb",
                  "\thdd1: 768 MB, formatted Playstation 2 HDD\n",
                  {"hdd1:  [.8 GB]"},
                  {},
                  {"hdd1:  [.8 GB] - Playstation2 Formatted"}},
        QueryCase{"TwoDigitDeviceNumber",
                  "\thdd10: 2048 MB, formatted Playstation 2 HDD\n",
                  {"hdd10:  [2.0 GB]"},
                  {},
                  {"hdd10:  [2.0 GB] - Playstation2 Formatted"}},
        QueryCase{"OpticalNameIsFourCharacters", "\tcd10: 700 MB\n", {}, {"cd10  [.7 GB]"}, {}},
        QueryCase{"OpticalNeedsMb", "\tcd0: no media\n", {}, {}, {}},
        QueryCase{"DevicesNeedATab", "hdd1: 100 MB\ncd0: 100 MB\n", {}, {}, {}},
        QueryCase{"LastLineWithoutEnd",
                  "\thdd1: 152625 MB, formatted Playstation 2 HDD",
                  {"hdd1:  [149.0 GB]"},
                  {},
                  {"hdd1:  [149.0 GB] - Playstation2 Formatted"}},
        QueryCase{"NegativeSizeShowsZero",
                  "\thdd1: -768 MB, formatted Playstation 2 HDD\n",
                  {"hdd1:  [.0 GB]"},
                  {},
                  {"hdd1:  [.0 GB] - Playstation2 Formatted"}},
        QueryCase{"NoDrives", "Hard drives:\n\nOptical drives:\n", {}, {}, {}},
        QueryCase{"Empty", "", {}, {}, {}}),
    CaseName());

TEST(ParseQueryWholeTest, SixDisksAllListedInOrder) {
    QString text = "Hard drives:\n";
    for (int i = 1; i <= 6; ++i) {
        text += QStringLiteral("\thdd%1: 1024 MB, formatted Playstation 2 HDD\n").arg(i);
    }
    const QStringList disks = ParseQuery(text).ps2Disks;
    // This has to be an ASSERT: first() and last() below must not be called on an empty list.
    ASSERT_EQ(disks.size(), 6);
    EXPECT_TRUE(disks.first().startsWith("hdd1:"));
    EXPECT_TRUE(disks.last().startsWith("hdd6:"));
}

// The listing is read whole, so devices past the first 4096 characters are not lost.
TEST(ParseQueryWholeTest, ListingLongerThanOneChunk) {
    QString text = "Hard drives:\n";
    for (int i = 0; i < 300; ++i) {
        text += QStringLiteral("\thdd%1: 76319 MB\n").arg(i);
    }
    text += "Optical drives:\n\tcd0: 4482 MB\n";
    // Each disk line has at least 16 characters, so 300 of them give more than 4096. The check
    // keeps the test meaningful if the line text is ever shortened.
    ASSERT_GT(text.size(), 4096);
    const QueryResult result = ParseQuery(text);
    EXPECT_EQ(result.formatDisks.size(), 300);
    EXPECT_TRUE(result.formatDisks.last().startsWith("hdd299:  ["));
    EXPECT_EQ(result.opticalDrives.size(), 1);
}

} // namespace
