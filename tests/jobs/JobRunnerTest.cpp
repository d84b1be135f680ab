// "Start Job List" through clicks, against the stand-in tool: the order of the run, its
// outcomes, Stop, the power actions and the state of the windows around it.
#include "JobsFixture.h"
#include "panels/ConnectionPanel.h"
#include "shell/GuiSettings.h"
#include "support/ListViews.h"
#include "support/ProgramTexts.h"
#include "tool/modMain.h"
#include "support/CaseName.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>

namespace {

using Runs = QList<QStringList>;

// Job 1 of the stop tests takes seconds (a 4 GB disc in cd0:); cd1: finishes at once.
const QByteArray kSlowWorld = "set speed=20 time_scale=0.05\n"
                              "console 127.0.0.1 size_mb=1000000\n"
                              "disk {dev}/sda size_mb=100000 formatted=yes\n"
                              "optical {dev}/sr0 disc=yes startup=SLUS_200.02 name=BIG "
                              "size_kb=4194304\n"
                              "optical {dev}/sr1 disc=yes startup=SLUS_200.03 name=SMALL size_kb=2048\n";

// The words the tool is expected to log for a DVD install onto the console. The log is compared
// word for word, so an extra argument would fail the tests too.
QStringList InjectFrom(const QString& name, const QString& source) {
    return {QStringLiteral("inject_dvd"), kConsole, name, source};
}

// What the status window showed when a job began, taken as lblTask changed.
struct JobStart {
    QString task, speed, remaining;
    // The whole Result column at that moment, not just the row of the job that began.
    QStringList results;
};

// Base of the parameterized suites below as well. The callbacks fill starts and stopCaption while
// RunJobs is going on, and the tests read them after it has returned, so the recorders have to be
// set up before RunJobs.
class JobRunnerTest : public JobsFixture {
protected:
    QStringList Inject(const QString& name) const { return InjectFrom(name, DevPath("sr0")); }
    QStringList Inject(const QString& name, const QString& source) const {
        return InjectFrom(name, source);
    }
    // Records the labels and rows each time a new job line appears.
    void RecordJobStarts(frmMain* w) {
        // WhileRunning calls the probe several times per job, as a command starts, prints and
        // ends. Only the first call for each job line is kept, so the labels are caught before
        // later progress changes them.
        WhileRunning(w, [this, w](frmStatus& s) {
            const QString task = s.lblTask->text();
            // A label that still ends in "X of X" names no job yet; recording it would add a start
            // that never happened.
            if (task.endsWith(QLatin1String("X of X"))) {
                return;
            }
            // The job number is part of the text, so comparing with the last entry is enough to
            // tell jobs apart: "Job 1 of 3" repeats on each chunk, then "Job 2 of 3" adds the
            // second entry.
            if (starts.empty() || starts.back().task != task) {
                starts.push_back(
                    {s.lblTask->text(), s.lblSpeed->text(), s.lblRemaining->text(), Results(w)});
            }
        });
    }
    // Presses Stop as soon as job `job` has begun to transfer (its tool handles Ctrl+C then).
    void StopDuringJob(frmMain* w, int job, int jobs) {
        const QString line = QStringLiteral("Currently on Job %1 of %2").arg(job).arg(jobs);
        When(
            [w, line] {
                // The timer of When also ticks while no status window is open, so the pointer is
                // tested before the labels are read.
                frmStatus* s = StatusWindow(w);
                // Each job start sets the speed back to "Speed: n/a". Any other text under this
                // job's line therefore means that progress of this very job has arrived, not a
                // leftover of the one before.
                return s && s->lblTask->text() == line &&
                       s->lblSpeed->text() != QLatin1String("Speed: n/a");
            },
            [this, w] {
                Click(StatusWindow(w), "cmdStop");
                // Read at once after the click, because the status window is gone by the time
                // RunJobs returns.
                stopCaption = StatusWindow(w)->cmdStop->text();
            });
    }
    // The window's state once the run has ended.
    void ExpectRunEnded(frmMain* w) {
        EXPECT_EQ(StatusWindow(w), nullptr);
        EXPECT_FALSE(modMain().JobsRunning);
        EXPECT_FALSE(w->isMinimized());
        // Goes through all top-level widgets of the application, so a visible status window is
        // found even if StatusWindow(w) no longer reports it.
        for (QWidget* top : QApplication::topLevelWidgets()) {
            EXPECT_FALSE(qobject_cast<frmStatus*>(top) && top->isVisible())
                << "a status window is still shown";
        }
    }

    std::vector<JobStart> starts;
    QString stopCaption;
};

TEST_F(JobRunnerTest, OneJobRunsToCompleteAndTheGameListIsRefreshed) {
    frmMain* w = Start();
    AddInstall(w, QStringLiteral("New Game"));
    // Empties the log just before the run, so the exact comparison below sees only the commands
    // that "Start Job List" causes.
    ClearRuns();
    bool minimizedDuringRun = false;
    // The main window need not be minimized at every probe; one sighting is enough. ExpectRunEnded
    // checks that it is restored afterwards.
    WhileRunning(w,
                 [&](frmStatus&) { minimizedDuringRun = minimizedDuringRun || w->isMinimized(); });
    RunJobs(w);
    EXPECT_EQ(Results(w), QStringList{"Complete"});
    // Compares the full log, not just the installs: one install, then one hdl_toc for the refresh,
    // and nothing before, between or after.
    EXPECT_EQ(ToolRuns(), (Runs{Inject(QStringLiteral("New Game")),
                                {QStringLiteral("hdl_toc"), kConsole}}));
    EXPECT_TRUE(minimizedDuringRun);
    ExpectRunEnded(w);
    const QStringList titles = test_support::ColumnTexts(w->lstHD());
    EXPECT_TRUE(titles.contains(QStringLiteral("New Game"))) << "the refresh read the new game";
    EXPECT_TRUE(power->requests.empty());
    EXPECT_TRUE(dialogs->messages.empty());
}

TEST_F(JobRunnerTest, ThreeJobsRunInOrderAndEachStartResetsTheLabels) {
    frmMain* w = Start();
    for (const char* name : {"A", "B", "C"}) {
        AddInstall(w, QLatin1String(name));
    }
    RecordJobStarts(w);
    std::vector<int> overall;
    // A second probe beside the one from RecordJobStarts; both run on each tool event. This one
    // samples the overall bar throughout the run, so the samples cross the borders between jobs.
    WhileRunning(w, [&](frmStatus& s) { overall.push_back(s.prgOverall->value()); });
    ClearRuns();
    RunJobs(w);

    EXPECT_EQ(Results(w), (QStringList{"Complete", "Complete", "Complete"}));
    EXPECT_EQ(RunsOf(QStringLiteral("inject_dvd")),
              (Runs{Inject(QStringLiteral("A")), Inject(QStringLiteral("B")),
                    Inject(QStringLiteral("C"))}));
    // Stops the test here if a start is missing or doubled, since the loop below reads starts[0]
    // to starts[2].
    ASSERT_EQ(starts.size(), 3u);
    // One row per job start: the jobs before it are Complete, its own is Active and the later ones
    // are Pending. It also shows that an outcome is written before the next job begins.
    const QStringList rowsAtStart[] = {{"Active", "Pending", "Pending"},
                                       {"Complete", "Active", "Pending"},
                                       {"Complete", "Complete", "Active"}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(starts[i].task, QStringLiteral("Currently on Job %1 of 3").arg(i + 1));
        EXPECT_EQ(starts[i].speed, QStringLiteral("Speed: n/a"));
        EXPECT_EQ(starts[i].remaining, QStringLiteral("n/a"));
        EXPECT_EQ(starts[i].results, rowsAtStart[i]);
    }
    ASSERT_FALSE(overall.empty());
    // Compares each sample with the one before. Equal values are fine, as several events can come
    // without progress, but a bar that fell back to 0 at the start of job 2 would fail.
    for (std::size_t i = 1; i < overall.size(); ++i) {
        EXPECT_LE(overall[i - 1], overall[i]) << "the overall bar only rises" << testing::PrintToString(overall);
        EXPECT_LE(overall[i], 100);
    }
    ExpectRunEnded(w);
}

class FileExistsTest : public JobRunnerTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(FileExistsTest, AnErrorIsWrittenAndTheNextJobFollows) {
    frmMain* w = Start({}, "set wording=" + QByteArray(GetParam()) + "\n" + kFastWorld);
    const QString existing = Path(QStringLiteral("Old Game.iso"));
    // The destination has to exist before the run, as that is what makes the copy fail.
    WriteFile(QStringLiteral("Old Game.iso"), "already here");
    Add(w, QStringLiteral("Copy to PC"), kConsole, existing, QStringLiteral("Old Game"));
    AddInstall(w, QStringLiteral("Next"));
    ClearRuns();
    RunJobs(w);
    EXPECT_EQ(Results(w), (QStringList{"Error (File exists)", "Complete"}));
    // The failed copy must not hold up the list: the install behind it still runs, and just once.
    EXPECT_EQ(RunsOf(QStringLiteral("inject_dvd")), Runs{Inject(QStringLiteral("Next"))});
    // The file keeps its old content, so the refused copy has neither emptied nor replaced it.
    EXPECT_EQ(ReadFile(QStringLiteral("Old Game.iso")), QByteArray("already here"));
}

INSTANTIATE_TEST_SUITE_P(Wordings, FileExistsTest, ::testing::Values("linux", "windows"));

// Jobs whose tool ends without an outcome in any single chunk: how it ended decides.
struct EndCase {
    const char* label;
    // A script line placed ahead of the world. With times=1 it hits only the first inject_dvd run,
    // which is why the second job of each case can complete.
    QByteArray fault;
    QString result;
};

// The outcome text straddles the 4096-byte reads of the runner: no single chunk holds it.
QByteArray SplitMessageFault() {
    // 4090 filler bytes and ": " make 4092, so "File" fills bytes 4093 to 4096 and " exists" falls
    // into the next read when the message opens the output. A search for "File exists" within
    // single chunks would miss it.
    return "fault inject_dvd mode=fail times=1 message=\"" + QByteArray(4090, 'x') +
           ": File exists\"\n";
}

// The cases fix which sign decides. Silence with exit code 0 counts as Complete, while silence
// with code 3 is an error that names the code. A non-zero code outweighs a transfer that reached
// 100 percent. Text the tool printed, such as its usage line or a timeout, is quoted instead of
// the code.
const EndCase kEndCases[] = {
    {"outcome_split_across_chunks", SplitMessageFault(), QStringLiteral("Error (File exists)")},
    {"tool_exits_silently", "fault inject_dvd mode=silent times=1\n", QStringLiteral("Complete")},
    {"tool_exits_silently_with_a_code", "fault inject_dvd mode=silent exit=3 times=1\n",
     QStringLiteral("Error (hdl_dump ended with code 3)")},
    {"tool_crashes_mid_job", "fault inject_dvd mode=crash at=50 times=1\n",
     QStringLiteral("Error (hdl_dump was killed by signal 6)")},
    {"hundred_percent_then_exit_1", "fault inject_dvd mode=normal exit=1 times=1\n",
     QStringLiteral("Error (hdl_dump ended with code 1)")},
    {"tool_prints_its_help",
     "fault inject_dvd mode=fail exit=100 times=1 message=\"Usage: inject_dvd target name "
     "source [startup] [flags] dma [@slice_index]\"\n",
     QStringLiteral("Error (hdl_dump did not accept the command: inject_dvd target name source "
                    "[startup] [flags] dma [@slice_index])")},
    {"console_times_out_mid_job", "fault inject_dvd mode=fail at=50 error=timeout times=1\n",
     QStringLiteral("Error (Network communication timeout.)")},
};

class JobEndTest : public JobRunnerTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(JobEndTest, TheOutcomeComesFromTheWholeOutputAndTheNextJobRuns) {
    frmMain* w = Start({}, GetParam().fault + kFastWorld);
    AddInstall(w, QStringLiteral("First"));
    AddInstall(w, QStringLiteral("Second"));
    ClearRuns();
    RunJobs(w, 30000);
    // The first result comes from the fault and the second must be Complete, so nothing of the
    // failed job's output or exit code may carry over into the next.
    EXPECT_EQ(Results(w), (QStringList{GetParam().result, "Complete"}));
    EXPECT_EQ(RunsOf(QStringLiteral("inject_dvd")),
              (Runs{Inject(QStringLiteral("First")), Inject(QStringLiteral("Second"))}))
        << "the failed job is not run again";
    ExpectRunEnded(w);
}

INSTANTIATE_TEST_SUITE_P(Ends, JobEndTest, ::testing::ValuesIn(kEndCases),
                         CaseName());

// One job of a Stop case: "{dev}" is the fake /dev folder, "{dir}" the program folder and
// "{console}" the loopback console.
struct StopJob {
    const char* task;
    const char* source;
    const char* destination;
    const char* name;
    const char* type;
};

struct StopCase {
    const char* label;
    QStringList config;
    std::vector<StopJob> jobs;
    // Counted from 1, as in the job line of the status window that StopDuringJob waits for.
    int stopAt; // the job during whose transfer Stop is pressed
    QStringList results;
    std::vector<QStringList> runs; // every tool run of the whole run, in order
    const char* neverWritten;      // a job's output file that must not exist afterwards, or null
};

// Reads the 4 GB disc in sr0, the one slow transfer of kSlowWorld, so there is time to press Stop
// while it runs. It is the job at stopAt in both cases.
const StopJob kBig{"Install", "{dev}/sr0", "{console}", "Big", "DVD-ROM"};

// Both cases switch power actions on, so their absence after Stop says something. In the first,
// Stop hits job 1 and the two waiting jobs become Aborted without a tool run. In the second, jobs
// 1 and 2 have finished and keep Complete; only job 3 is Aborted.
const StopCase kStopCases[] = {
    {"during_the_first_of_three",
     {"TurnOffPS2=1", "TurnOffPC=1"},
     {kBig,
      {"Install", "{dev}/sr1", "{console}", "Small", "DVD-ROM"},
      {"Make ISO", "{dev}/sr1", "{dir}/s.iso", "", ""}},
     1,
     {"Aborted", "Aborted", "Aborted"},
     // Jobs 2 and 3 never start, and the view is still refreshed.
     {{"inject_dvd", "{console}", "Big", "{dev}/sr0"}, {"hdl_toc", "{console}"}},
     "s.iso"},
    {"during_the_last_of_three",
     {"TurnOffPS2=1", "StandbyPC=1"},
     {{"Install", "{dev}/sr1", "{console}", "S1", "DVD-ROM"},
      {"Install", "{dev}/sr1", "{console}", "S2", "DVD-ROM"},
      kBig},
     3,
     {"Complete", "Complete", "Aborted"},
     {{"inject_dvd", "{console}", "S1", "{dev}/sr1"},
      {"inject_dvd", "{console}", "S2", "{dev}/sr1"},
      {"inject_dvd", "{console}", "Big", "{dev}/sr0"},
      {"hdl_toc", "{console}"}},
     nullptr},
};

class StopTest : public JobRunnerTest, public ::testing::WithParamInterface<StopCase> {
protected:
    // The folders are known only at run time, so the static table holds placeholders that are
    // filled in here, for the jobs and for the expected tool runs alike.
    QString Fill(const QString& text) const {
        QString filled = text;
        // Takes the folder part of a known path: the parent of sr0 becomes {dev}. The same is done
        // below with a file name "x", which need not exist, to get {dir}.
        filled.replace(QLatin1String("{dev}"), QFileInfo(DevPath("sr0")).absolutePath());
        filled.replace(QLatin1String("{dir}"), QFileInfo(Path(QStringLiteral("x"))).absolutePath());
        filled.replace(QLatin1String("{console}"), kConsole);
        return filled;
    }
};

TEST_P(StopTest, AbortsTheStoppedAndLaterJobsTakesNoPowerActionAndRefreshes) {
    const StopCase& c = GetParam();
    frmMain* w = Start(c.config, kSlowWorld);
    for (const StopJob& job : c.jobs) {
        Add(w, QLatin1String(job.task), Fill(QLatin1String(job.source)),
            Fill(QLatin1String(job.destination)), QLatin1String(job.name), QString(),
            QLatin1String(job.type));
    }
    const int jobs = static_cast<int>(c.jobs.size());
    // Must be armed before RunJobs, which returns only when the run is over; the click on Stop
    // then comes from the event loop of the run itself.
    StopDuringJob(w, c.stopAt, jobs);
    ClearRuns();
    RunJobs(w, 30000);

    EXPECT_EQ(stopCaption, QStringLiteral("Interrupting hdl_dump..."));
    EXPECT_EQ(Results(w), c.results);
    Runs expected;
    // Builds the expected log with real paths. A "{dev}/sr0" in the table becomes the full path
    // that the tool was given.
    for (const QStringList& run : c.runs) {
        QStringList argv;
        for (const QString& word : run) {
            argv << Fill(word);
        }
        expected << argv;
    }
    // The whole log has to match in order, so a later job that was started and then cancelled
    // would show up as an extra line.
    EXPECT_EQ(ToolRuns(), expected);
    // TurnOffPS2=1 is set in both cases, yet a stopped run must not switch the console off.
    EXPECT_TRUE(RunsOf(QStringLiteral("poweroff")).isEmpty());
    EXPECT_EQ(RunsOf(QStringLiteral("hdl_toc")).size(), 1);
    EXPECT_TRUE(power->requests.empty());
    // Null marks a case without such a file. In the first case s.iso would exist if the third job
    // had been started.
    if (c.neverWritten) {
        EXPECT_FALSE(QFile::exists(Path(QLatin1String(c.neverWritten))));
    }
    ExpectRunEnded(w);
}

INSTANTIATE_TEST_SUITE_P(Stops, StopTest, ::testing::ValuesIn(kStopCases), CaseName());

TEST_F(JobRunnerTest, StopEndsEvenAToolThatIgnoresTheInterrupt) {
    // The first inject_dvd hangs and ignores the interrupt, so Ctrl+C alone cannot end it. The run
    // can finish only if Stop has a stronger way to end the tool.
    frmMain* w = Start({}, "fault inject_dvd mode=hang ignore_sigint=yes times=1\n" + kFastWorld);
    AddInstall(w, QStringLiteral("Stuck"));
    AddInstall(w, QStringLiteral("Never"));
    // Only once the runner holds the running child can Stop reach it.
    When(
        [this, w] {
            // The log entry shows that the tool is up with its Ctrl+C handler set, so this tests
            // an ignored interrupt and not a process that dies before it can handle one.
            return ToolStarted(QStringLiteral("inject_dvd")) &&
                   PartsOf(*w).tool->Runner()->ProcessId();
        },
        [w] { Click(StatusWindow(w), "cmdStop"); });
    ClearRuns();
    RunJobs(w, 60000);
    EXPECT_EQ(Results(w), (QStringList{"Aborted", "Aborted"}));
    // The second job appears in the Result column as Aborted but never reaches the tool.
    EXPECT_EQ(RunsOf(QStringLiteral("inject_dvd")), Runs{Inject(QStringLiteral("Stuck"))});
    ExpectRunEnded(w);
}

TEST_F(JobRunnerTest, RunningTheListAgainRunsEveryJobAgain) {
    frmMain* w = Start();
    AddInstall(w, QStringLiteral("A"));
    AddInstall(w, QStringLiteral("B"));
    RunJobs(w);
    // The second run proves something only if both rows hold an old "Complete" when it starts.
    ASSERT_EQ(Results(w), (QStringList{"Complete", "Complete"}));

    // A fresh world, so the games can be installed again.
    WriteSimState(kFastWorld);
    ClearRuns();
    // Attached after the first run, so starts holds the second run alone and its front entry is
    // the start of the repeated job A.
    RecordJobStarts(w);
    RunJobs(w);
    EXPECT_EQ(Results(w), (QStringList{"Complete", "Complete"}));
    EXPECT_EQ(RunsOf(QStringLiteral("inject_dvd")),
              (Runs{Inject(QStringLiteral("A")), Inject(QStringLiteral("B"))}));
    ASSERT_FALSE(starts.empty());
    // With the old results left in place this would read Active, Complete. Pending in row 2 shows
    // that the reset covers all rows before job 1 starts, not each row as its turn comes.
    EXPECT_EQ(starts.front().results, (QStringList{"Active", "Pending"}))
        << "a run first sets every row back to Pending";
}

TEST_F(JobRunnerTest, LocalModeDisablesShutdownPs2AndSendsNoPowerOff) {
    // The console shutdown is switched on in the settings, so it is local mode that has to keep it
    // from happening.
    frmMain* w = Start({"TurnOffPS2=1"});
    Click(w, "optLocal");
    ASSERT_TRUE(w->optLocal->isChecked());
    // The refresh at the end reads the disk chosen here, which the hdl_toc check below relies on.
    ASSERT_EQ(ConnectionPanel::DeviceName(w->cmbHD->currentText()), DevPath("sda"));
    Click(w, "optJobQueue");
    Add(w, QStringLiteral("Install"), DevPath("sr0"), DevPath("sda"),
        QStringLiteral("Local Game"), QString(), QStringLiteral("CD-ROM"));
    bool seen = false, ps2Checked = true, ps2Enabled = true;
    // The status window exists only during the run, so its check box is read from a probe; seen
    // shows that the probe ran at all.
    WhileRunning(w, [&](frmStatus& s) {
        seen = true;
        ps2Checked = ps2Checked && s.chkShutdownPS2->isChecked();
        ps2Enabled = ps2Enabled && s.chkShutdownPS2->isEnabled();
    });
    ClearRuns();
    RunJobs(w);
    ASSERT_TRUE(seen);
    EXPECT_FALSE(ps2Checked);
    EXPECT_FALSE(ps2Enabled);
    EXPECT_EQ(Results(w), QStringList{"Complete"});
    // The job type selects the command word: "CD-ROM" gives inject_cd where the other tests get
    // inject_dvd. The local disk path stands where the console address would be.
    EXPECT_EQ(RunsOf(QStringLiteral("inject_cd")),
              (Runs{{QStringLiteral("inject_cd"), DevPath("sda"),
                     QStringLiteral("Local Game"), DevPath("sr0")}}));
    EXPECT_TRUE(RunsOf(QStringLiteral("poweroff")).isEmpty());
    EXPECT_EQ(RunsOf(QStringLiteral("hdl_toc")),
              (Runs{{QStringLiteral("hdl_toc"), DevPath("sda")}}));
}

TEST_F(JobRunnerTest, ShutdownAndStandbyBothSetLeaveOnlyStandby) {
    frmMain* w = Start({"TurnOffPC=1", "StandbyPC=1"});
    AddInstall(w, QStringLiteral("A"));
    // One flag collects with "or" and the other with "and": a single probe that finds shutdown
    // checked, or standby unchecked, fails the test.
    bool shutdownSeen = false, standbyAlways = true;
    WhileRunning(w, [&](frmStatus& s) {
        shutdownSeen = shutdownSeen || s.chkShutdown->isChecked();
        standbyAlways = standbyAlways && s.chkStandby->isChecked();
    });
    RunJobs(w);
    EXPECT_FALSE(shutdownSeen);
    EXPECT_TRUE(standbyAlways);
    // Exactly one request is made, so standby is not followed by a shutdown.
    EXPECT_EQ(power->Kinds(), QStringList{"standby"});
}

TEST_F(JobRunnerTest, PowerOffRunsToItsEndBeforeTheShutdownRequest) {
    frmMain* w = Start({"TurnOffPS2=1", "TurnOffPC=1"});
    AddInstall(w, QStringLiteral("A"));
    ClearRuns();
    RunJobs(w);
    EXPECT_EQ(Results(w), QStringList{"Complete"});
    // Ensures that there is one request, which front() below needs.
    ASSERT_EQ(power->Kinds(), QStringList{"shutdown"});
    // The fake records the state at the moment of the request, through the two callbacks set by
    // the fixture. The order can thus be checked after the run, when the log already holds later
    // commands.
    const FakeHostPower::Request& request = power->requests.front();
    EXPECT_TRUE(request.toolIdle) << "the power-off tool had ended";
    // The refresh is missing from this earlier log but present in the final one, and that is how
    // its place after the request is proved.
    EXPECT_EQ(request.runsSoFar,
              (Runs{Inject(QStringLiteral("A")), {QStringLiteral("poweroff"), kConsole}}))
        << "the power-off follows the last job, the refresh follows the shutdown request";
    // The tool's state file shows that the power-off took effect and was not merely started.
    EXPECT_TRUE(ReadFile(QStringLiteral("hdl_dump_sim.state")).contains("power=off"));
    EXPECT_EQ(RunsOf(QStringLiteral("hdl_toc")).size(), 1);
    ExpectRunEnded(w);
}

TEST_F(JobRunnerTest, NoPowerSettingsTakeNoPowerAction) {
    // "0" and an empty value both have to count as off.
    frmMain* w = Start({"TurnOffPS2=0", "TurnOffPC=0", "StandbyPC="});
    AddInstall(w, QStringLiteral("A"));
    ClearRuns();
    RunJobs(w);
    EXPECT_TRUE(RunsOf(QStringLiteral("poweroff")).isEmpty());
    EXPECT_TRUE(power->requests.empty());
}

struct TopmostCase {
    const char* label;
    // The raw text of the setting, since the cases differ in spelling and not only in value.
    const char* setting;
    bool topmost;
};

class StayOnTopTest : public JobRunnerTest, public ::testing::WithParamInterface<TopmostCase> {};

TEST_P(StayOnTopTest, StatusWindowIsTopmostOnlyForExactlyOneAndCentredOverTheMainWindow) {
    frmMain* w = Start();
    // Written after the start-up, which writes a value it reads as 1 back as "1".
    WriteSetting(QStringLiteral("StayOnTop"), QLatin1String(GetParam().setting));
    AddInstall(w, QStringLiteral("A"));
    // Taken before the run, because the main window is minimized while the jobs are going on.
    const QPoint mainCentre = w->frameGeometry().center();
    bool seen = false, topmost = false, shown = false;
    QPoint statusCentre;
    WhileRunning(w, [&](frmStatus& s) {
        seen = true;
        // These values are overwritten at each probe, so the checks below judge the status window
        // as last seen.
        topmost = s.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        shown = s.isVisible();
        statusCentre = s.frameGeometry().center();
    });
    RunJobs(w);
    ASSERT_TRUE(seen);
    EXPECT_TRUE(shown);
    EXPECT_EQ(topmost, GetParam().topmost);
    // Adds the distances along both axes, so it allows for rounding, such as one pixel off in x
    // and one in y.
    EXPECT_LE((statusCentre - mainCentre).manhattanLength(), 2);
}

// "1.0" and "01" equal one as numbers but must not make the window topmost: only the exact text
// "1" does.
INSTANTIATE_TEST_SUITE_P(Settings, StayOnTopTest,
                         ::testing::Values(TopmostCase{"one", "1", true},
                                           TopmostCase{"empty", "", false},
                                           TopmostCase{"zero", "0", false},
                                           TopmostCase{"one_point_zero", "1.0", false},
                                           TopmostCase{"zero_one", "01", false}),
                         CaseName());

TEST_F(JobRunnerTest, DuringTheRunOnlyTheViewsWorkAndAfterItEveryStateIsBack) {
    frmMain* w = Start();
    AddInstall(w, QStringLiteral("A"));
    w->cmdSettings->setEnabled(false); // disabled before the run: must stay so
    w->optBrowse->setEnabled(false);   // a name that is left alone: stays disabled too
    const bool settingsBefore = w->cmdSettings->isEnabled();
    bool seen = false;
    QStringList enabledDuring;
    // Looked at as the job's install starts, not on a timer: a tick that comes late on a busy
    // machine would land in the closing refresh, after the controls are given back.
    QObject::connect(
        PartsOf(*w).tool.get(), &ToolSession::commandStarted, w, [&](const QString& text) {
            // Only the first install is looked at. The hdl_toc of the closing refresh starts
            // through the same signal, at a time when the controls are enabled again.
            if (seen || !text.startsWith(QLatin1String("inject_dvd")) || !StatusWindow(w)) {
                return;
            }
            seen = true;
            // A frame first built during the run comes up in the run's state too.
            BuildAllFrames(w);
            for (QWidget* control : w->findChildren<QWidget*>()) {
                const QString name = control->objectName();
                // Leaves out unnamed widgets, Qt's own "qt_" helpers and separate windows such as
                // the status window. isEnabled() is false under a disabled frame, so the list
                // holds what the user can really use.
                if (!name.isEmpty() && !name.startsWith(QLatin1String("qt_")) &&
                    !control->isWindow() && control->isEnabled()) {
                    enabledDuring << name;
                }
            }
        });
    RunJobs(w);
    ASSERT_TRUE(seen);
    enabledDuring.sort();
    // optBrowse normally stays usable during a run but is missing here, because it was disabled
    // beforehand and locking must not enable it. Both lists are sorted, so the order written here
    // has no meaning.
    QStringList expected{"chkOutput",  "optInstall", "optJobQueue",  "cmdMinimize", "fmMain",
                         "fmInstall",  "fmBrowse",   "fmJob",        "fmOutput",    "txtOutput",
                         "txtCommand", "lblCommand", "fmNavigation", "lstHD",       "cmdControls"};
    expected.sort();
    EXPECT_EQ(enabledDuring, expected);

    // Unlocking has to bring back the earlier state; enabling everything would wrongly switch on
    // cmdSettings and optBrowse.
    EXPECT_EQ(w->cmdSettings->isEnabled(), settingsBefore);
    EXPECT_FALSE(w->optBrowse->isEnabled());
    for (QWidget* control : std::initializer_list<QWidget*>{
             w->cmdStart(), w->cmdRemove(), w->cmdClear(), w->lstJob(), w->cmdExit, w->optLAN,
             w->optLocal, w->txtIP, w->cmdAttach, w->cmdShutdownPS2, w->optInstall, w->optJobQueue,
             w->cmdControls(), w->chkOutput, w->cmbInstallDMA}) {
        EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();
    }
}

TEST_F(JobRunnerTest, WithoutTheToolNothingStarts) {
    frmMain* w = Start();
    AddInstall(w, QStringLiteral("A"));
    // Gives the row an old result, so that a reset to Pending would be noticed. The tool check has
    // to come before the reset.
    PartsOf(*w).jobs->SetResult(1, QStringLiteral("Complete"));
    RemoveTool();
    ClearRuns();
    // Clicked directly: no run may begin here, so the watchdog of RunJobs has nothing to guard.
    Click(w, "cmdStart");
    EXPECT_EQ(dialogs->Texts(), std::vector<QString>{texts::ToolMissing()});
    EXPECT_EQ(Results(w), QStringList{"Complete"});
    EXPECT_TRUE(w->cmdStart()->isEnabled());
    EXPECT_TRUE(w->lstJob()->isEnabled());
    EXPECT_EQ(StatusWindow(w), nullptr);
    // Not even the refresh that normally closes a run is attempted.
    EXPECT_TRUE(ToolRuns().isEmpty());
    EXPECT_FALSE(modMain().JobsRunning);
}

} // namespace
