/*
 * Checks how the partition table printed by the tool is read and how the game partitions are
 * picked from it. Each layout goes through ParsePartitionTable and is reduced to type and id, so
 * the rows can be compared as plain lists. A last test passes a parsed table on to GamePartitions
 * and looks at order and hidden state.
 */
#include "interpret/PartitionTableParser.h"

#include "support/CaseName.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace interpret;

namespace {

struct PartitionRow {
    unsigned type;
    QString id;
    // Comparing two vectors of rows with EXPECT_EQ needs this operator.
    bool operator==(const PartitionRow&) const = default;
};

// Copies just the two fields under test and keeps the order, so a row that is missing, added or
// moved makes the comparison fail.
std::vector<PartitionRow> PartitionRows(const QVector<Partition>& partitions) {
    std::vector<PartitionRow> rows;
    for (const Partition& p : partitions) {
        rows.push_back({p.type, p.id});
    }
    return rows;
}

// GoogleTest finds this function through the namespace of PartitionRow, so the two must stay
// together. The type is printed in hex to match the table text, for example 1337 and not 4919.
void PrintTo(const PartitionRow& row, std::ostream* os) {
    *os << std::hex << row.type << " \"" << row.id.toStdString() << "\"";
}

struct TableCase {
    const char* name;
    QString text;
    std::vector<PartitionRow> rows;
};

class ParsePartitionTableTest : public ::testing::TestWithParam<TableCase> {};

TEST_P(ParsePartitionTableTest, ReadsEachPartitionsTypeAndId) {
    EXPECT_EQ(PartitionRows(ParsePartitionTable(GetParam().text)), GetParam().rows);
}

const QString kPartitionHeader = "type   start     #parts size name\n";
const QString kTotal = "Total slice size: 4096MB, used: 512MB, available: 3584MB\n";

// The header and the total line must not become rows. Blanks after an id are padding and are
// removed, but those inside it stay, as in "HDL.Final Fantas". A last line without a line end
// still counts.
INSTANTIATE_TEST_SUITE_P(
    Layouts, ParsePartitionTableTest,
    ::testing::Values(
        TableCase{"Current",
                  kPartitionHeader + "0x0001 00000000.:  1   128MB __mbr\n"
                            "0x1337 00040000.:  1   128MB PP.SLUS-20312..GAME_ONE\n"
                            "0x1337 00080000.:  1   128MB __.SCES-50000..GAME_TWO\n" +
                      kTotal,
                  {{0x0001, "__mbr"},
                   {0x1337, "PP.SLUS-20312..GAME_ONE"},
                   {0x1337, "__.SCES-50000..GAME_TWO"}}},
        // Older builds pad the id to 32 characters; their ids hold the title's first bytes.
        TableCase{"PaddedIdWithBlanks",
                  kPartitionHeader + "0x0001 00000000.:  1   128MB __mbr                           \n"
                            "0x1337 00040000.:  1  4096MB PP.SLUS-00000.HDL.Final Fantas \n"
                            "0x1337 00240000.:  1   128MB PP.HDL.Ico                     \n" +
                      kTotal,
                  {{0x0001, "__mbr"},
                   {0x1337, "PP.SLUS-00000.HDL.Final Fantas"},
                   {0x1337, "PP.HDL.Ico"}}},
        TableCase{"CrLfAndALastLineWithoutEnd",
                  kPartitionHeader + "0x1337 00040000.:  1   128MB PP.A..B\r\n"
                            "0x1337 00080000.:  1 1048576MB PP.C..D",
                  {{0x1337, "PP.A..B"}, {0x1337, "PP.C..D"}}},
        TableCase{"ErrorsAndUsageHoldNoRows",
                  "/dev/sdb: APA partition is broken; aborting.\nUsage:\ttoc device\n", {}},
        TableCase{"Empty", "", {}}),
    CaseName());

// The type alone decides what a game is: 0x1337 stays, while 0x0001 and 0x0100 go. The prefix
// "__." marks a game as hidden but does not remove it.
TEST(GamePartitions, KeepsOnlyGamesInOrderAndTellsHiddenOnes) {
    const QVector<Partition> games = GamePartitions(ParsePartitionTable(
        kPartitionHeader + "0x0001 00000000.:  1   128MB __mbr\n"
                  "0x0100 00040000.:  1   128MB __system\n"
                  "0x1337 00080000.:  1   128MB __.SCES-50000..GAME_TWO\n"
                  "0x1337 000c0000.:  1   128MB PP.SLUS-20312..GAME_ONE\n" +
        kTotal));
    // Must be an ASSERT, since the lines below index both elements and would read past the end of
    // a shorter list.
    ASSERT_EQ(games.size(), 2);
    EXPECT_EQ(games[0].id, QStringLiteral("__.SCES-50000..GAME_TWO"));
    EXPECT_TRUE(games[0].hidden());
    EXPECT_EQ(games[1].id, QStringLiteral("PP.SLUS-20312..GAME_ONE"));
    EXPECT_FALSE(games[1].hidden());
}

} // namespace
