/*
 * Checks the reading of live job output, one chunk at a time, and the sum of several jobs into one
 * percentage. ParseJobProgress either finds a text that ends the job, and then gives no figures,
 * or reports percentage, remaining time and speed; separate tables cover the two cases.
 * OverallProgress is checked first with single values and then over whole runs of jobs, where the
 * bar may not move backwards.
 */
#include "interpret/JobProgressParser.h"

#include "ParserTestSupport.h"

using namespace interpret;

namespace {

using std::nullopt;

struct OutcomeCase {
    std::string name;
    QString chunk;
    QString outcome;
};

class ParseJobOutcomeTest : public testing::TestWithParam<OutcomeCase> {};

// The first row holds a full record with time and speed before "Interrupted.", so the test shows
// that figures already in the chunk are dropped once an outcome is found.
TEST_P(ParseJobOutcomeTest, EndsTheJobWithoutFigures) {
    const JobProgress progress = ParseJobProgress(GetParam().chunk);
    EXPECT_EQ(progress.outcome, GetParam().outcome);
    EXPECT_FALSE(progress.remaining.has_value());
    EXPECT_FALSE(progress.speed.has_value());
}

// Windows and Linux word the same failure differently, and both wordings must lead to one text. An
// outcome wins over a 100% record in the same chunk, whether it is an interruption or an error.
// Two disk space messages together still give a single result.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseJobOutcomeTest,
    testing::Values(
        OutcomeCase{"Interrupted", " 12%, 1 min, 0 sec remaining, 9.00 MB/sec\rInterrupted.\n",
                    "Aborted"},
        OutcomeCase{"InterruptedBeatsComplete", "100%\rInterrupted.\n", "Aborted"},
        OutcomeCase{"Unsupported", "game.iso: Input or output is unsupported.\r\n",
                    "Error (Input or output is unsupported)"},
        OutcomeCase{"WindowsFileExists", "hdd1:: The file exists.\r\n", "Error (File exists)"},
        OutcomeCase{"LinuxFileExists", "hdd1:: File exists\n", "Error (File exists)"},
        OutcomeCase{"WindowsDiskFull", "out.iso: There is not enough space on the disk.\r\n",
                    "Error (Insufficient disk space)"},
        OutcomeCase{"LinuxDiskFull", "out.iso: No space left on device\n",
                    "Error (Insufficient disk space)"},
        OutcomeCase{"PartitionFull", "hdd1: not enough free space.\n",
                    "Error (Insufficient disk space)"},
        OutcomeCase{"BothDiskSpaceTexts",
                    "There is not enough space on the disk.\r\nnot enough free space.\r\n",
                    "Error (Insufficient disk space)"},
        OutcomeCase{"WindowsParameter", "The parameter is incorrect.\r\n",
                    "Error (The parameter is incorrect)"},
        OutcomeCase{"LinuxParameter", "hdd1: Invalid argument\n",
                    "Error (The parameter is incorrect)"},
        OutcomeCase{"ErrorAfterComplete", "100%\rhdd1: No space left on device\n",
                    "Error (Insufficient disk space)"}),
    CaseName());

// For remaining and speed, nullopt means the chunk gave no such figure, which is not the same as
// an empty text. The percentage has no such state here and is 0 when none was found.
struct ProgressCase {
    std::string name;
    QString chunk;
    int percent;
    std::optional<QString> remaining;
    std::optional<QString> speed;
};

class ParseJobFiguresTest : public testing::TestWithParam<ProgressCase> {};

TEST_P(ParseJobFiguresTest, ReadsTheFigures) {
    const ProgressCase& c = GetParam();
    const JobProgress progress = ParseJobProgress(c.chunk);
    // Reaching 100% is not an outcome: the rows with a full bar also expect this to be empty,
    // because the chunk alone does not say how the process ended.
    EXPECT_TRUE(progress.outcome.isEmpty());
    EXPECT_EQ(progress.percent, c.percent);
    EXPECT_EQ(progress.remaining, c.remaining);
    EXPECT_EQ(progress.speed, c.speed);
}

// The last complete percentage decides, and time and speed must come from that same record. After
// "99%, 0 min, 1 sec remaining, 30.00 MB/sec" a bare 100% therefore gives neither figure, and a
// speed printed before the last percentage is not borrowed. A tail such as " 3" has no percent
// sign, so the record at 30% stands. Values are held to 0 to 100: 250% gives 100, -5% gives 0, and
// a number too long for an integer type still gives 100.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseJobFiguresTest,
    testing::Values(
        ProgressCase{"Start", "  0%\r", 0, nullopt, nullopt},
        ProgressCase{"Record", " 42%, 3 min, 12 sec remaining, 23.46 MB/sec         \r", 42,
                     QString("3 min, 12 sec remaining"), QString("Speed: 23.46 MB/sec")},
        ProgressCase{"LeadingBlanks", "   45%", 45, nullopt, nullopt},
        ProgressCase{"NoPercentIsZero", "Installing game...\n", 0, nullopt, nullopt},
        ProgressCase{"Complete", "100%\r", 100, nullopt, nullopt},
        ProgressCase{"SeveralRecords",
                     " 10%, 5 min, 0 sec remaining, 1.00 MB/sec\r 11%, 4 min, 50 sec remaining, "
                     "2.00 MB/sec\r",
                     11, QString("4 min, 50 sec remaining"), QString("Speed: 2.00 MB/sec")},
        // The last burst of a long install: the last record is the news.
        ProgressCase{"LastBurstOfInstall",
                     " 99%, 1 sec remaining, 186.49 MB/sec         \r100%, 1 sec remaining, "
                     "153.66 MB/sec         \r",
                     100, QString("1 sec remaining"), QString("Speed: 153.66 MB/sec")},
        // Bare percentages (the first 10 %, short transfers) move the bar only.
        ProgressCase{"BarePercentagesBurst", "  0%\r  2%\r  5%\r  7%\r", 7, nullopt, nullopt},
        ProgressCase{"ShortTransfer", "  0%\r 40%\r 80%\r100%\r", 100, nullopt, nullopt},
        // A record cut at the end of the read: the last whole one counts.
        ProgressCase{"CutRecordAtEnd", " 30%, 9 sec remaining, 5.00 MB/sec         \r 3", 30,
                     QString("9 sec remaining"), QString("Speed: 5.00 MB/sec")},
        ProgressCase{"RecordThenMessageLine",
                     " 50%, 4 sec remaining, 5.00 MB/sec         \r  FFX copied.\n", 50,
                     QString("4 sec remaining"), QString("Speed: 5.00 MB/sec")},
        ProgressCase{"CompleteAfterLowerFigures",
                     " 98%, 0 min, 2 sec remaining, 30.00 MB/sec\r 99%, 0 min, 1 sec remaining, "
                     "30.00 MB/sec\r100%\r",
                     100, nullopt, nullopt},
        ProgressCase{"RecordCutBeforeSpeed", " 42%, 3 min, 12 sec remaining", 42, nullopt, nullopt},
        ProgressCase{"SpeedOnlyBeforeRemaining", "23.46 MB/sec\r 43%, 3 min remaining", 43, nullopt,
                     nullopt},
        ProgressCase{"CommasGiveNegativeLength", " 5% remaining, 1.00 MB/sec", 5, nullopt,
                     QString("Speed: 1.00 MB/sec")},
        ProgressCase{"SpeedWithoutComma", "9.99 MB/sec", 0, nullopt, QString("Speed: .99 MB/sec")},
        ProgressCase{"AboveHundredShowsHundred", "250%", 100, nullopt, nullopt},
        ProgressCase{"BelowZeroShowsZero", "-5%", 0, nullopt, nullopt},
        ProgressCase{"HugeShowsHundred", "99999999999999999999999%", 100, nullopt, nullopt},
        ProgressCase{"FractionRoundsHalfToEven", " 42.5%", 42, nullopt, nullopt}),
    CaseName());

// A percentage of 0 can mean "just started" or "none in this chunk", and hasPercent is what tells
// them apart. Numbers without a percent sign, as in the line of disk totals, do not count.
TEST(ParseJobProgress, TellsWhetherThereIsAPercentage) {
    EXPECT_FALSE(ParseJobProgress(QStringLiteral("Installing game...\n")).hasPercent);
    EXPECT_FALSE(ParseJobProgress(QStringLiteral("total 20480MB, used 4736MB\n")).hasPercent);
    EXPECT_TRUE(ParseJobProgress(QStringLiteral("  0%\r")).hasPercent);
}

// currentJob counts from 1, and percent is the progress of that job alone. Rows outside these
// ranges are deliberate and show how each argument is limited.
struct OverallCase {
    std::string name;
    int percent;
    int jobCount;
    int currentJob;
    int overall;
};

class OverallProgressTest : public testing::TestWithParam<OverallCase> {};

TEST_P(OverallProgressTest, Computes) {
    const OverallCase& c = GetParam();
    EXPECT_EQ(OverallProgress(c.percent, c.jobCount, c.currentJob), c.overall);
}

// The values fit ((currentJob - 1) * 100 + percent) / jobCount. Halfway through the first of two
// jobs is 50 / 2 = 25. Job 101 of 200 at its start is 10000 / 200 = 50, which would be lost if
// each job's share were first rounded down to whole percents. Arguments are limited beforehand:
// job 5 of 2 counts as job 2, giving 150 / 2 = 75, job 0 counts as job 1, and no jobs count as
// one.
INSTANTIATE_TEST_SUITE_P(Table, OverallProgressTest,
                         testing::Values(OverallCase{"OneJobStart", 0, 1, 1, 0},
                                         OverallCase{"OneJobEnd", 100, 1, 1, 100},
                                         OverallCase{"FirstOfTwoHalfway", 50, 2, 1, 25},
                                         OverallCase{"SecondOfTwoStart", 0, 2, 2, 50},
                                         OverallCase{"LastOfThreeEnd", 100, 3, 3, 100},
                                         OverallCase{"ManyJobsStillRise", 0, 200, 101, 50},
                                         OverallCase{"PercentAboveRange", 150, 2, 2, 100},
                                         OverallCase{"PercentBelowRange", -10, 2, 1, 0},
                                         OverallCase{"NoJobs", 50, 0, 1, 50},
                                         OverallCase{"CurrentBeyondCount", 50, 2, 5, 75},
                                         OverallCase{"CurrentBeforeFirst", 50, 2, 0, 25}),
                         CaseName());

// Walks through complete runs of 1 to 150 jobs in steps of 5 percent and compares each value with
// the one before it.
TEST(OverallProgressRunTest, NeverFallsAndEndsFull) {
    for (int jobs = 1; jobs <= 150; ++jobs) {
        // Starts again for each number of jobs but not for each job, so the step from the end of
        // one job to the start of the next is checked too. With two jobs both of those points are
        // 50, which is why equal values are allowed.
        int previous = 0;
        for (int job = 1; job <= jobs; ++job) {
            for (int percent = 0; percent <= 100; percent += 5) {
                const int overall = OverallProgress(percent, jobs, job);
                // ASSERT ends the test at the first fall; with EXPECT a single rounding error
                // could fill the log with thousands of lines. The message names the run, the job
                // and the percentage.
                ASSERT_GE(overall, previous) << jobs << " jobs, job " << job << ", " << percent;
                ASSERT_LE(overall, 100);
                previous = overall;
            }
        }
        // After the loops this holds the value for the last job at 100 percent, where rounding
        // must not leave the bar short.
        EXPECT_EQ(previous, 100) << jobs;
    }
}

} // namespace
