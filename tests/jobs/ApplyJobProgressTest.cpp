// Job output chunks read into the status window, as the interpreter routes them while a run
// lasts. No chunk decides the job's row: that waits for the tool's exit status.
#include "JobsFixture.h"
#include "ProgramParts.h"
#include "interpret/Interpreter.h"
#include "jobs/StatusWindowSlot.h"
#include "support/CaseName.h"
#include "tool/modMain.h"

#include <QLabel>
#include <QProgressBar>

namespace {

// Feeds single output chunks to the interpreter of a started program and compares the status
// window's two bars and two labels with expected figures. The parameterized suite queues four
// jobs, marks job 2 active and puts known values into the window before each case, so that both a
// change and the lack of one show. A second suite walks three jobs from start to end and also
// sends chunks while no status window is set. The run is imitated by setting JobsRunning and
// CurrentJob by hand; no job is started through the window.
struct ChunkCase {
    const char* label;
    QString chunk;
    int current; // prgCurrent afterwards
    int overall; // prgOverall afterwards
    // The record's own wording after the percentage; the speed text below gains the "Speed: "
    // prefix instead.
    QString remaining;
    QString speed;
};

// Before each chunk: the bars at 77 and 11 and the labels as each job starts, so a case that
// must leave the figures alone shows it.
constexpr int kCurrentBefore = 77;
// No record can produce this pair: for job 2 of 4, a current value of 77 would give (100 + 77) /
// 4, so 44 overall.
constexpr int kOverallBefore = 11;
const QString kNa = QStringLiteral("n/a");
const QString kSpeedNa = QStringLiteral("Speed: n/a");
const QString kActive = QStringLiteral("Active");

// For job 2 of 4 the overall figure is (100 + percent) / 4 with the fraction dropped: 42 gives 35
// and 9 gives 27. Percentages are first brought into 0 to 100, so 250 ends as 100 and 50. A chunk
// with an outcome text, such as an interruption or an error, leaves the bars alone even when a
// percentage stands before it.
const ChunkCase kCases[] = {
    {"progress_record", QStringLiteral(" 42%, 3 min, 12 sec remaining, 23.46 MB/sec\r"), 42, 35,
     QStringLiteral("3 min, 12 sec remaining"), QStringLiteral("Speed: 23.46 MB/sec")},
    {"first_record_without_figures", QStringLiteral("  0%\r"), 0, 25, kNa, kSpeedNa},
    {"several_records_last_one_counts",
     QStringLiteral(" 10%, 9 sec remaining, 1.00 MB/sec\r 20%, 8 sec remaining, 2.00 MB/sec\r"), 20,
     30, QStringLiteral("8 sec remaining"), QStringLiteral("Speed: 2.00 MB/sec")},
    {"bare_percentages_leave_labels", QStringLiteral(" 3%\r  6%\r  9%\r"), 9, 27, kNa, kSpeedNa},
    {"complete",
     QStringLiteral(" 99%, 1 sec remaining, 20.00 MB/sec\r100%, 0 sec remaining, "
                    "20.00 MB/sec\r"),
     100, 50, QStringLiteral("0 sec remaining"), QStringLiteral("Speed: 20.00 MB/sec")},
    {"no_percent_leaves_bars", QStringLiteral("Writing...\n"), kCurrentBefore, kOverallBefore,
     kNa, kSpeedNa},
    {"percent_above_range", QStringLiteral("250%\r"), 100, 50, kNa, kSpeedNa},
    {"percent_below_range", QStringLiteral("-5%\r"), 0, 25, kNa, kSpeedNa},
    {"remaining_without_speed_keeps_label", QStringLiteral(" 5%, remaining\r"), 5, 26, kNa,
     kSpeedNa},
    {"interrupted_wins_over_complete", QStringLiteral("100%\rCtrl+C\nInterrupted.\n"),
     kCurrentBefore, kOverallBefore, kNa, kSpeedNa},
    {"file_exists_linux", QStringLiteral("00000011 (17): File exists\n"), kCurrentBefore,
     kOverallBefore, kNa, kSpeedNa},
    {"file_exists_windows", QStringLiteral("00000050 (80): The file exists.\r\n"), kCurrentBefore,
     kOverallBefore, kNa, kSpeedNa},
    {"both_space_texts", QStringLiteral("hdd1: not enough free space.\nNo space left on device\n"),
     kCurrentBefore, kOverallBefore, kNa, kSpeedNa},
    {"unsupported", QStringLiteral(" 3%\rInput or output is unsupported.\n"), kCurrentBefore,
     kOverallBefore, kNa, kSpeedNa},
    {"parameter", QStringLiteral("00000016 (22): Invalid argument\n"), kCurrentBefore,
     kOverallBefore, kNa, kSpeedNa},
};

class ApplyJobProgressTest : public JobsFixture, public ::testing::WithParamInterface<ChunkCase> {
protected:
    void SetUp() override {
        JobsFixture::SetUp();
        w = Start();
        for (int i = 1; i <= 4; ++i) {
            AddInstall(w, QStringLiteral("Game %1").arg(i));
        }
        // Rows count from 1 here, so this is the second entry of Results; it has to agree with
        // CurrentJob below.
        PartsOf(*w).jobs->SetResult(2, kActive);
        status = std::make_unique<frmStatus>(*PartsOf(*w).tool);
        // The slot gets a plain pointer while the unique_ptr keeps the ownership, which is why
        // TearDown empties the slot before it destroys the window.
        PartsOf(*w).status->Set(status.get());
        status->prgCurrent->setValue(kCurrentBefore);
        status->prgOverall->setValue(kOverallBefore);
        status->lblRemaining->setText(kNa);
        status->lblSpeed->setText(kSpeedNa);
        modMain().JobsRunning = true;
        modMain().CurrentJob = 2;
        modMain().JobDone = false;
    }
    void TearDown() override {
        // GoogleTest calls TearDown even after a fatal failure in SetUp, and then w may still be
        // null.
        if (w) {
            PartsOf(*w).status->Set(nullptr);
        }
        status.reset();
        JobsFixture::TearDown();
    }

    frmMain* w = nullptr;
    std::unique_ptr<frmStatus> status;
};

TEST_P(ApplyJobProgressTest, ChunkUpdatesTheStatusWindowOnly) {
    const ChunkCase& c = GetParam();
    PartsOf(*w).interpreter->InterpretToolOutput(c.chunk);
    // Row 2 must still read Active, even for the chunks that report an error or 100%.
    EXPECT_EQ(Results(w), (QStringList{"Pending", kActive, "Pending", "Pending"}));
    EXPECT_FALSE(modMain().JobDone);
    EXPECT_EQ(status->prgCurrent->value(), c.current);
    EXPECT_EQ(status->prgOverall->value(), c.overall);
    EXPECT_EQ(status->lblRemaining->text(), c.remaining);
    EXPECT_EQ(status->lblSpeed->text(), c.speed);
}

INSTANTIATE_TEST_SUITE_P(Chunks, ApplyJobProgressTest, ::testing::ValuesIn(kCases),
                         CaseName());

class ApplyJobProgressRunTest : public JobsFixture {};

TEST_F(ApplyJobProgressRunTest, OverallBarRisesOverTheRunWithinItsRange) {
    frmMain* w = Start();
    for (int i = 1; i <= 3; ++i) {
        AddInstall(w, QStringLiteral("Game %1").arg(i));
    }
    frmStatus status(*PartsOf(*w).tool);
    PartsOf(*w).status->Set(&status);
    modMain().JobsRunning = true;
    int previous = 0;
    for (int job = 1; job <= 3; ++job) {
        modMain().CurrentJob = static_cast<qint16>(job);
        // With three jobs, job 1 gives 0, 16, 33, 33, job 2 gives 33, 50, 66, 66 and job 3 gives
        // 66, 83, 100, 100. The 999% record counts as 100%, so the real 100% after it must not
        // pull the bar back.
        for (const char* chunk : {"  0%\r", " 50%, 1 sec remaining, 2.00 MB/sec\r", "999%\r",
                                  "100%, 0 sec remaining, 2.00 MB/sec\r"}) {
            PartsOf(*w).interpreter->InterpretToolOutput(QLatin1String(chunk));
            const int overall = status.prgOverall->value();
            // Equal values are allowed: job 1 at 100% and job 2 at 0% both stand at 33.
            EXPECT_GE(overall, previous) << "job " << job << " chunk " << chunk;
            EXPECT_LE(overall, 100);
            previous = overall;
        }
    }
    EXPECT_EQ(previous, 100);
    // The status window is a local object, so the slot is emptied before it goes out of scope. The
    // checks above are EXPECTs, which do not return early and skip this.
    PartsOf(*w).status->Set(nullptr);
}

TEST_F(ApplyJobProgressRunTest, WithoutAStatusWindowChunksAreStillRead) {
    frmMain* w = Start();
    AddInstall(w, QStringLiteral("Game"));
    modMain().JobsRunning = true;
    modMain().CurrentJob = 1;
    // The chunks below prove nothing unless the slot is really empty.
    ASSERT_EQ(StatusWindow(w), nullptr);
    PartsOf(*w).interpreter->InterpretToolOutput(
        QStringLiteral(" 50%, 1 sec remaining, 2.00 MB/sec\r"));
    PartsOf(*w).interpreter->InterpretToolOutput(QStringLiteral("100%\r"));
    PartsOf(*w).interpreter->InterpretToolOutput(QStringLiteral("Interrupted.\n"));
    EXPECT_EQ(Results(w), QStringList{"Pending"}) << "the row waits for the tool's end";
}

} // namespace
