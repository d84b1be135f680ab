// jobs.cfg as bytes: what is written reads back the same, and a file that is not whole is
// refused as a whole rather than read in part.
#include "jobs/JobQueueFile.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

using namespace jobs;

namespace {

// The first job packs tab, newline, carriage return, backslash and quotes into one cell, the
// characters most likely to break a line format split at tabs. The second adds a non-ASCII path,
// empty cells and size 0.
TEST(JobQueueFileTest, EveryCellReadsBackAsWritten) {
    const QVector<SavedJob> jobs{
        {{"Pending", "Install", "/isos/a b.iso", "127.0.0.1", "Tab\tNew\nLine\rCR \\ \"q\"",
          "SLUS_203.12", "DVD-ROM", "+1+3"},
         4194304},
        {{"Error (File exists)", "Copy to PC", "/dev/sdb", "/isos/ü.iso", "Ico", "", "", ""}, 0}};
    const QByteArray bytes = SerializeJobQueue(jobs);
    // The name of the first job holds a raw newline. Header plus two jobs gives 3 only if it is
    // written escaped; left raw, the count would be 4.
    EXPECT_EQ(bytes.count('\n'), 3) << "one line per job after the header";
    const std::optional<QVector<SavedJob>> back = ParseJobQueue(bytes);
    ASSERT_TRUE(back.has_value());
    ASSERT_EQ(back->size(), 2);
    for (int i = 0; i < 2; ++i) {
        const JobRow& a = jobs[i].row;
        const JobRow& b = (*back)[i].row;
        EXPECT_EQ((QStringList{a.result, a.task, a.source, a.destination, a.name, a.startup,
                               a.type, a.flags}),
                  (QStringList{b.result, b.task, b.source, b.destination, b.name, b.startup,
                               b.type, b.flags}));
        EXPECT_EQ(jobs[i].sizeKb, (*back)[i].sizeKb);
    }
    // An empty list is a valid file with a header and no jobs, unlike the zero bytes of the
    // "Empty" case below.
    EXPECT_TRUE(ParseJobQueue(SerializeJobQueue({}))->isEmpty());
}

struct DamagedCase {
    std::string name;
    QByteArray bytes;
};

class DamagedJobQueueTest : public testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedJobQueueTest, IsRefusedWhole) {
    EXPECT_FALSE(ParseJobQueue(GetParam().bytes).has_value());
}

const QByteArray kHead = "# PS2 Deck job list\n";
// Ten fields: the word "job", eight cells with empty flags, and the size.
const QByteArray kGood = "job\tPending\tInstall\ts\td\tn\tst\tDVD-ROM\t\t0\n";

// Apart from the first two cases, each starts with the good header, so the refusal must come from
// a later line. "CutShort" puts a whole job before the broken one: a parser that kept what it had
// read so far would return one job and fail.
INSTANTIATE_TEST_SUITE_P(
    Table, DamagedJobQueueTest,
    testing::Values(DamagedCase{"Empty", ""}, DamagedCase{"OtherHeader", "[jobs]\n" + kGood},
                    DamagedCase{"CutShort", kHead + kGood + "job\tPending\tInst"},
                    DamagedCase{"ExtraField", kHead + "job\tP\tT\ts\td\tn\tst\tty\tf\t0\tx\n"},
                    DamagedCase{"UnknownLine", kHead + "task\tP\tT\ts\td\tn\tst\tty\tf\t0\n"},
                    DamagedCase{"BadEscape", kHead + "job\tP\tT\ts\\x\td\tn\tst\tty\tf\t0\n"},
                    DamagedCase{"TrailingBackslash", kHead + "job\tP\tT\ts\\\td\tn\tst\tty\tf\t0\n"},
                    DamagedCase{"NotUtf8", kHead + "job\tP\tT\t\xff\xfe\td\tn\tst\tty\tf\t0\n"},
                    DamagedCase{"SizeNotANumber", kHead + "job\tP\tT\ts\td\tn\tst\tty\tf\tbig\n"},
                    DamagedCase{"NegativeSize", kHead + "job\tP\tT\ts\td\tn\tst\tty\tf\t-5\n"}),
    CaseName());

} // namespace
