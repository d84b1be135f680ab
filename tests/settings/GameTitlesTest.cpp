// Game titles from the user's list, the tool's disc database, a file name or the volume label.
#include "settings/GameTitles.h"

#include <gtest/gtest.h>

using namespace titles;

namespace {

struct IdCase {
    std::string name;
    QString text;
    QString id;
};
class GameIdTest : public testing::TestWithParam<IdCase> {};
// A text that fits comes back as four capital letters and five digits, with separators and outer
// blanks dropped. Anything else gives an empty string, so one digit too few is a refusal and not a
// shorter id.
TEST_P(GameIdTest, Normalizes) {
    EXPECT_EQ(NormalizeGameId(GetParam().text), GetParam().id);
}
INSTANTIATE_TEST_SUITE_P(
    Table, GameIdTest,
    testing::Values(IdCase{"StartupFile", "SLUS_203.12", "SLUS20312"},
                    IdCase{"Dashed", "SLUS-20312", "SLUS20312"},
                    IdCase{"LowerCase", "sces_500.00", "SCES50000"},
                    IdCase{"Bare", "SLPM65432", "SLPM65432"},
                    IdCase{"SurroundingBlanks", "  SLUS_203.12 ", "SLUS20312"},
                    IdCase{"TooFewDigits", "SLUS_203.1", ""},
                    IdCase{"ThreeLetters", "SLU_203.12", ""}, IdCase{"Empty", "", ""},
                    IdCase{"Title", "Final Fantasy", ""}),
    [](const auto& info) { return info.param.name; });

TEST(TitleListTest, ReadsBothSeparatorsCountsAndSkipsWhatItCannotRead) {
    // The three leading bytes are a UTF-8 byte order mark. If the parser kept them, the first line
    // would not start with # and would count as a fourth malformed line.
    const TitleList list = ParseTitleList("\xEF\xBB\xBF# my games\r\n"
                                          "SLUS_203.12;Final Fantasy X\r\n"
                                          "SCES-50000,Ridge Racer V\n"
                                          "SLUS_209.46;Ratchet, Clank; and more\n"
                                          "\n"
                                          "no separator here\n"
                                          "NOTANID;Title\n"
                                          "SLUS_200.01;\n"
                                          "slus_203.12;Final Fantasy X International\n");
    // The three are the line without a separator, the one whose id does not normalize and the one
    // with an empty title. The comment and the blank line are not counted.
    EXPECT_EQ(list.malformedLines, 3);
    // Four lines are good, but SLUS_203.12 and slus_203.12 normalize to the same key, so three
    // entries remain and the later title wins.
    EXPECT_EQ(list.titles.size(), 3);
    EXPECT_EQ(list.titles.value("SLUS20312"), QStringLiteral("Final Fantasy X International"));
    EXPECT_EQ(list.titles.value("SCES50000"), QStringLiteral("Ridge Racer V"));
    // Only the first separator splits the line; later commas and semicolons belong to the title.
    EXPECT_EQ(list.titles.value("SLUS20946"), QStringLiteral("Ratchet, Clank; and more"));
}

TEST(DiscDatabaseTest, ReadsNamesAndFlagsAsTheToolWritesThem) {
    // Five lines carry a game id, two of them the same one, which leaves four entries. The
    // disc_database_file line has the same form, but its key is no game id, so it adds none.
    const auto db = ParseDiscDatabase("\"SLUS_203.12\" = \"Final Fantasy X;0x05\"\n"
                                      "  \"SCES_500.00\" = \"Ridge \\\"R\\\" V;0x00\"\n"
                                      "SLUS_209.46 = Ratchet;0x80\n"
                                      "\"SLUS_200.01\" = \"No flags at all\"\n"
                                      "\"disc_database_file\" = \"/x\"\n"
                                      "\"SLUS_203.12\" = \"Final Fantasy X (2);0x01\"\n");
    EXPECT_EQ(db.size(), 4);
    EXPECT_EQ(db.value("SLUS20312").name, QStringLiteral("Final Fantasy X (2)"));
    // The repeated line replaces the whole entry: the flags come from 0x01 and are not merged with
    // the earlier 0x05.
    EXPECT_EQ(db.value("SLUS20312").flags, QStringLiteral("+1"));
    EXPECT_EQ(db.value("SCES50000").name, QStringLiteral("Ridge \"R\" V"));
    EXPECT_EQ(db.value("SCES50000").flags, QString());
    // Flags are numbered from one, so bit 7 of 0x80 reads as +8.
    EXPECT_EQ(db.value("SLUS20946").flags, QStringLiteral("+8"));
    EXPECT_EQ(db.value("SLUS20001").name, QStringLiteral("No flags at all"));
    // 0x05 is 1 + 4, bits 0 and 2, hence +1 and +3.
    EXPECT_EQ(FlagsFromMask(0x05), QStringLiteral("+1+3"));
}

struct CutCase {
    std::string name;
    QString text;
    QString cut;
};
class CutToBytesTest : public testing::TestWithParam<CutCase> {};
TEST_P(CutToBytesTest, StaysWithinTheToolsLimit) {
    // The limit counts UTF-8 bytes, while QString counts UTF-16 units, so the length is checked
    // again after conversion.
    const QString got = CutToBytes(GetParam().text);
    EXPECT_EQ(got, GetParam().cut);
    EXPECT_LE(got.toUtf8().size(), kTitleLimitBytes);
}
// The long title has 69 bytes and byte 64 falls inside "Edition", so the cut goes back to the
// blank before it and leaves 61. A single long word has no such blank and is cut at 64.
INSTANTIATE_TEST_SUITE_P(
    Table, CutToBytesTest,
    testing::Values(
        CutCase{"Short", "Ico", "Ico"},
        CutCase{"ExactlySixtyFour", QString(64, 'a'), QString(64, 'a')},
        CutCase{"AtAWordBoundary",
                "The Lord of the Rings The Return of the King Special Extended Edition",
                "The Lord of the Rings The Return of the King Special Extended"},
        CutCase{"OneLongWord", QString(70, 'x'), QString(64, 'x')},
        // 21 three-byte characters are 63 bytes; the 22nd would pass the limit.
        CutCase{"MultiByteCharactersWhole", QString(30, QChar(0x30B2)), QString(21, QChar(0x30B2))}),
    [](const auto& info) { return info.param.name; });

TEST(ChooseTitleTest, AsksTheSourcesInOrder) {
    TitleList user;
    user.titles.insert("SLUS20312", "Final Fantasy X (mine)");
    QHash<QString, DiscDatabaseEntry> db;
    db.insert("SLUS20312", {"Final Fantasy X", "+1"});
    db.insert("SCES50000", {"Ridge Racer V", "+1+3"});
    db.insert("SLUS20946", {"RATCHET", "+2"}); // what the tool's own probe wrote: the label
    // TitleSources holds pointers, so both lists must outlive it. A null pointer stands for a
    // source that is not there.
    const TitleSources both{&user, &db};
    const TitleSources toolOnly{nullptr, &db};

    EXPECT_EQ(ChooseTitle(both, "SLUS_203.12", "FFX", "ffx-disc").title,
              QStringLiteral("Final Fantasy X (mine)"));
    // A title from the user's list comes without flags, even though the database has +1 for the
    // same id.
    EXPECT_EQ(ChooseTitle(both, "SLUS_203.12", "FFX").flags, QString());
    const ChosenTitle tool = ChooseTitle(toolOnly, "SLUS_203.12", "FFX", "ffx-disc");
    EXPECT_EQ(tool.title, QStringLiteral("Final Fantasy X"));
    EXPECT_EQ(tool.flags, QStringLiteral("+1"));
    // A database name equal to the label is passed over, which lets the file name win.
    EXPECT_EQ(ChooseTitle(both, "SLUS_209.46", "RATCHET", "Ratchet and Clank").title,
              QStringLiteral("Ratchet and Clank"));
    EXPECT_EQ(ChooseTitle(both, "SLUS_209.46", "RATCHET").title, QStringLiteral("RATCHET"));
    // The title alone could have come from either source; the missing +2 shows that the database
    // entry was skipped.
    EXPECT_EQ(ChooseTitle(both, "SLUS_209.46", "RATCHET").flags, QString());
    EXPECT_EQ(ChooseTitle({}, "SLUS_999.99", "WHOLE LABEL").title, QStringLiteral("WHOLE LABEL"));
    // The file name is the last resort here, and it too is cut to 64 bytes.
    EXPECT_EQ(ChooseTitle({}, "", "", QString(80, 'n')).title, QString(64, 'n'));
}

} // namespace
