// Long unattended runs through clicks, against the stand-in tool: the checks against the last
// listing before a run, the stop after three disk-full outcomes, the report window, the jobs log
// and the queue kept in jobs.cfg across a restart.
#include "JobsFixture.h"
#include "jobs/frmReport.h"
#include "shell/GuiSettings.h"
#include "support/ListViews.h"

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QRegularExpression>

namespace {

using Runs = QList<QStringList>;

// A console with one game on it, two drives (40 MB and 1 MB discs).
const QByteArray kWorld = "set time_scale=0.001\n"
                          "console 127.0.0.1 size_mb=38630\n"
                          "optical {dev}/sr0 disc=yes startup=SLUS_200.02 name=DISC size_kb=40960\n"
                          "optical {dev}/sr1 disc=yes startup=SLUS_200.03 name=SMALL size_kb=1024\n"
                          "game 127.0.0.1 \"Old Game\" startup=SLUS_100.01 size_kb=20480\n";

// Drives whole job runs through button clicks and checks what they leave behind: row results,
// messages, tool calls, power actions, the report window, the log and jobs.cfg. Most tests begin
// with a listing of the console, because the checks for installed games and free space compare the
// queue with it; tests that must not be asked about space begin without one. Answers to message
// boxes are queued before the click that raises them. The restart tests close the window and start
// the program again on the same files, so only what was saved can come back.
class BatchRunTest : public JobsFixture {
protected:
    // The cmdAttach click fetches the listing that the checks before a run rely on. The recorded
    // runs and messages are cleared after it, so a test sees only what its own steps cause.
    frmMain* StartListed(QStringList config = {}, const QByteArray& world = kWorld) {
        frmMain* w = Start(config, world);
        Click(w, "cmdAttach");
        Click(w, "optJobQueue");
        ClearRuns();
        dialogs->messages.clear();
        return w;
    }
    // The size is only what the queue records for the free-space check. It may differ from the
    // disc in the drive, which lets a test queue far more than the tool will really write. The
    // default matches the 40 MB disc.
    void AddInstallOf(frmMain* w, const QString& name, const QString& startup,
                      const QString& drive = QString(), qint64 sizeKb = 40960) {
        Add(w, QStringLiteral("Install"), drive.isEmpty() ? DevPath("sr0") : drive, kConsole, name,
            startup,
            QStringLiteral("DVD-ROM"));
        // Add puts the job at the end and rows count from 1, so Count() is the number of the new
        // row.
        PartsOf(*w).jobs->SetSizeKb(PartsOf(*w).jobs->Count(), sizeKb);
    }
    // Searches the application's top-level windows, since the test holds no pointer to the report.
    // A hidden one does not count; null means that no report is on screen.
    static frmReport* Report() {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* report = qobject_cast<frmReport*>(top); report && report->isVisible()) {
                return report;
            }
        }
        return nullptr;
    }
    // Dropping empty parts keeps the line break at the end of the file from counting as a further
    // line.
    QStringList LogLines() const {
        const QString text = QString::fromUtf8(ReadFile(QStringLiteral("ps2deck-jobs.log")));
        return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // The messages about the saved job list (start-up may also report a missing hdl_dump.conf).
    std::vector<QString> JobListMessages() const {
        std::vector<QString> texts;
        for (const auto& m : dialogs->messages) {
            if (m.text.contains(QLatin1String("job list"))) {
                // The icon is checked here, so callers need to compare only the texts.
                EXPECT_EQ(m.icon, MsgIcon::Warning);
                texts.push_back(m.text);
            }
        }
        return texts;
    }
    // Closes the window as the user does (its exit sequence runs) and starts the program again.
    frmMain* Restart(frmMain* w) {
        w->close();
        // Delivers the events that closing left pending before a new main window is created.
        QApplication::processEvents();
        frmMain* again = StartMain();
        Click(again, "optJobQueue");
        return again;
    }
};

TEST_F(BatchRunTest, GamesAlreadyOnTheDiskAreListedOnceAndSkipped) {
    frmMain* w = StartListed();
    AddInstallOf(w, QStringLiteral("Old Game"), QStringLiteral("SLUS_100.01"));
    AddInstallOf(w, QStringLiteral("New Game"), QStringLiteral("SLUS_200.02"));
    // Startup codes are compared regardless of case and punctuation: slus-10001 counts as
    // SLUS_100.01. The differing titles show that the title does not decide.
    AddInstallOf(w, QStringLiteral("Old Game Again"), QStringLiteral("slus-10001"));
    AddInstallOf(w, QStringLiteral("Third Copy"), QStringLiteral("SLUS_100.01"));
    dialogs->QueueAnswer(MsgAnswer::Ok);
    RunJobs(w);
    ASSERT_FALSE(dialogs->messages.empty());
    EXPECT_EQ(dialogs->messages[0].text,
              QStringLiteral("3 games are already on 127.0.0.1 and will be skipped: Old Game, "
                             "Old Game Again, Third Copy"));
    EXPECT_EQ(dialogs->messages[0].buttons, MsgButtons::OkCancel);
    EXPECT_EQ(Results(w), (QStringList{"Skipped (already installed)", "Complete",
                                       "Skipped (already installed)",
                                       "Skipped (already installed)"}));
    // Only the new game reached the tool; the three skipped rows caused no inject_dvd call.
    EXPECT_EQ(RunsOf(QStringLiteral("inject_dvd")),
              (Runs{{QStringLiteral("inject_dvd"), kConsole, QStringLiteral("New Game"),
                     DevPath("sr0"), QStringLiteral("SLUS_200.02")}}));
}

TEST_F(BatchRunTest, CancelAtTheAlreadyInstalledMessageStartsNothing) {
    frmMain* w = StartListed();
    AddInstallOf(w, QStringLiteral("Old Game"), QStringLiteral("SLUS_100.01"));
    AddInstallOf(w, QStringLiteral("New Game"), QStringLiteral("SLUS_200.02"));
    dialogs->QueueAnswer(MsgAnswer::Cancel);
    // A plain click, since Cancel means that no run follows whose end could be awaited.
    Click(w, "cmdStart");
    EXPECT_EQ(dialogs->Texts(),
              std::vector<QString>{QStringLiteral(
                  "1 game is already on 127.0.0.1 and will be skipped: Old Game")});
    EXPECT_TRUE(ToolRuns().isEmpty());
    EXPECT_EQ(StatusWindow(w), nullptr);
    EXPECT_EQ(Results(w), (QStringList{"Pending", "Pending"}));
    EXPECT_TRUE(w->cmdStart()->isEnabled());
    EXPECT_EQ(Report(), nullptr);
}

TEST_F(BatchRunTest, QueueLargerThanTheFreeSpaceAsksWithItsFigures) {
    frmMain* w = StartListed();
    // 41.2 GB queued; the listing left 38610 MB (37.7 GB) free.
    AddInstallOf(w, QStringLiteral("Big One"), QStringLiteral("SLUS_200.02"),
                 DevPath("sr0"), 20000000);
    // 20000000 + 23200691 = 43200691 KB, which divided by 1048576 is 41.199 and is shown as 41.2
    // GB. The free figure is 38630 MB less the 20 MB of Old Game.
    AddInstallOf(w, QStringLiteral("Big Two"), QStringLiteral("SLUS_200.03"),
                 DevPath("sr1"), 23200691);
    dialogs->QueueAnswer(MsgAnswer::No);
    Click(w, "cmdStart");
    EXPECT_EQ(dialogs->Texts(),
              std::vector<QString>{QStringLiteral("The queue needs 41.2 GB; 37.7 GB is free on "
                                                  "127.0.0.1. Start anyway?")});
    EXPECT_TRUE(ToolRuns().isEmpty());
    EXPECT_EQ(Results(w), (QStringList{"Pending", "Pending"}));

    dialogs->messages.clear();
    dialogs->QueueAnswer(MsgAnswer::Yes);
    RunJobs(w);
    EXPECT_EQ(dialogs->messages.size(), 1u);
    // Both jobs can complete because the discs in the drives are only 40 MB and 1 MB; the huge
    // sizes exist in the queue alone.
    EXPECT_EQ(Results(w), (QStringList{"Complete", "Complete"}));
}

TEST_F(BatchRunTest, QueueThatFitsOrAnUnlistedDiskStartsWithoutAsking) {
    // Start does not click cmdAttach, so there is no listing, and even 900000000 KB, about 858 GB,
    // raises no question.
    frmMain* w = Start();
    // Nothing listed yet: no figures to check against.
    AddInstallOf(w, QStringLiteral("Huge"), QStringLiteral("SLUS_200.02"), DevPath("sr0"),
                 900000000);
    RunJobs(w);
    EXPECT_TRUE(dialogs->messages.empty());
    EXPECT_EQ(Results(w), QStringList{"Complete"});
}

TEST_F(BatchRunTest, ThreeDiskFullOutcomesInARowEndTheRunButNotItsEndSteps) {
    // 30 MB free: the 40 MB disc never fits, the 1 MB one does.
    const QByteArray small = "set time_scale=0.001\n"
                             "console 127.0.0.1 size_mb=30\n"
                             "optical {dev}/sr0 disc=yes startup=SLUS_200.02 name=DISC size_kb=40960\n"
                             "optical {dev}/sr1 disc=yes startup=SLUS_200.03 name=SMALL size_kb=1024\n";
    // No listing is fetched: against one, eight rows recorded at 40 MB each, 320 MB in all, would
    // raise the free-space question for this 30 MB disk.
    frmMain* w = Start({QStringLiteral("TurnOffPC=1")}, small);
    // Two full outcomes, then a small disc that completes and sets the count back to zero. The
    // next three full outcomes are jobs 4 to 6 and end the run, so jobs 7 and 8 are skipped
    // although their discs are small.
    for (const char* drive : {"sr0", "sr0", "sr1", "sr0", "sr0", "sr0", "sr1", "sr1"}) {
        AddInstallOf(w, QStringLiteral("Game %1").arg(PartsOf(*w).jobs->Count() + 1), QString(),
                     DevPath(drive));
    }
    // Needed for the count of hdl_toc below: after this, the one listing can only come from the
    // end of the run.
    ClearRuns();
    RunJobs(w);
    const QString full = QStringLiteral("Error (Insufficient disk space)");
    EXPECT_EQ(Results(w), (QStringList{full, full, "Complete", full, full, full,
                                       "Skipped (disk full)", "Skipped (disk full)"}));
    EXPECT_EQ(RunsOf(QStringLiteral("inject_dvd")).size(), 6);
    EXPECT_EQ(power->Kinds(), QStringList{QStringLiteral("shutdown")})
        << "a disk-full end is no stop by the user";
    EXPECT_EQ(RunsOf(QStringLiteral("hdl_toc")).size(), 1) << "the closing refresh ran";
}

TEST_F(BatchRunTest, ReportCountsTheOutcomesNamesWhatDidNotCompleteAndShowsBeforePower) {
    frmMain* w = StartListed({QStringLiteral("TurnOffPC=1")});
    bool reportAtPower = false;
    // The fake power object calls this function when a power action is requested, so it also
    // serves to note whether the report is on screen at that moment.
    power->runs = [this, &reportAtPower] {
        reportAtPower = Report() != nullptr;
        return ToolRuns();
    };
    AddInstallOf(w, QStringLiteral("New Game"), QStringLiteral("SLUS_200.02"));
    AddInstallOf(w, QStringLiteral("Old Game"), QStringLiteral("SLUS_100.01"));
    // The folder does not exist, so this job fails. Its exact error text is left open, and the
    // expected report below takes it from the row.
    Add(w, QStringLiteral("Copy to PC"), kConsole, Path(QStringLiteral("no/such/folder/x.iso")),
        QStringLiteral("Old Game"));
    AddInstallOf(w, QStringLiteral("Small"), QStringLiteral("SLUS_200.03"),
                 DevPath("sr1"), 1024);
    dialogs->QueueAnswer(MsgAnswer::Ok);
    RunJobs(w);

    frmReport* report = Report();
    ASSERT_NE(report, nullptr);
    EXPECT_TRUE(reportAtPower) << "the report opens before the power actions";
    EXPECT_EQ(report->objectName(), QStringLiteral("frmReport"));
    EXPECT_EQ(report->windowTitle(), w->windowTitle());
    // A modal report would hold an unattended run until somebody closed it.
    EXPECT_FALSE(report->isModal());
    const QStringList results = Results(w);
    ASSERT_EQ(results.size(), 4);
    // The first line counts all four rows; below it only rows that did not complete are named, in
    // queue order. Rows 1 and 4 therefore appear in the count alone.
    EXPECT_EQ(Find<QPlainTextEdit>(report, "txtReport")->toPlainText(),
              QStringLiteral("2 complete, 1 failed, 1 skipped\n"
                             "Old Game: Skipped (already installed)\n"
                             "Old Game: ") +
                  results[2]);
    // Emptied first, so that the text compared below can only come from the button.
    QApplication::clipboard()->clear();
    Click(report, "cmdCopyReport");
    EXPECT_EQ(QApplication::clipboard()->text(),
              Find<QPlainTextEdit>(report, "txtReport")->toPlainText());
    EXPECT_EQ(power->Kinds(), QStringList{QStringLiteral("shutdown")});
}

TEST_F(BatchRunTest, EachJobIsAppendedToTheLogWithItsTaskNameAndResult) {
    frmMain* w = StartListed();
    AddInstallOf(w, QStringLiteral("New Game"), QStringLiteral("SLUS_200.02"));
    AddInstallOf(w, QStringLiteral("Old Game"), QStringLiteral("SLUS_100.01"));
    dialogs->QueueAnswer(MsgAnswer::Ok);
    RunJobs(w);
    QStringList lines = LogLines();
    ASSERT_EQ(lines.size(), 2);
    // Checks the shape of the time stamp, not its value, up to and including the tab that ends it.
    const QRegularExpression stamp(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\t"));
    for (const QString& line : lines) {
        EXPECT_TRUE(stamp.match(line).hasMatch()) << line.toStdString();
    }
    // section from field 1 on drops the stamp and keeps the task, title and result with their
    // tabs.
    EXPECT_EQ(lines[0].section(QLatin1Char('\t'), 1), QStringLiteral("Install\tNew Game\tComplete"));
    EXPECT_EQ(lines[1].section(QLatin1Char('\t'), 1),
              QStringLiteral("Install\tOld Game\tSkipped (already installed)"));

    // A second run appends; it never rewrites what is there.
    Click(w, "cmdClear");
    Add(w, QStringLiteral("Copy to PC"), kConsole, Path(QStringLiteral("Old Game.iso")),
        QStringLiteral("Old Game"));
    RunJobs(w);
    lines = LogLines();
    // Two lines from the first run and one from the second; clearing the queue leaves the log as
    // it is.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[2].section(QLatin1Char('\t'), 1),
              QStringLiteral("Copy to PC\tOld Game\tComplete"));
}

TEST_F(BatchRunTest, PendingAndFailedJobsSurviveARestartCompletedOnesDoNot) {
    frmMain* w = Start();
    Add(w, QStringLiteral("Copy to PC"), kConsole, Path(QStringLiteral("Old Game.iso")),
        QStringLiteral("Old Game"));
    Add(w, QStringLiteral("Copy to PC"), kConsole, Path(QStringLiteral("missing/x.iso")),
        QStringLiteral("Old Game"));
    RunJobs(w);
    // Kept before the restart, because the failed row must come back with exactly this result
    // text.
    const QStringList before = Results(w);
    ASSERT_EQ(before.value(0), QStringLiteral("Complete"));
    ASSERT_NE(before.value(1), QStringLiteral("Complete"));
    // Added after the run, so it stays Pending. Fields in jobs.cfg are separated by tabs, so a
    // title with a tab, quotes and a backslash comes back whole only if saving and loading treat
    // these characters alike.
    AddInstallOf(w, QStringLiteral("Tab\tand \"quotes\" \\ here"), QStringLiteral("SLUS_200.02"),
                 DevPath("sr0"), 40960);

    frmMain* again = Restart(w);
    ASSERT_EQ(test_support::RowCount(again->lstJob()), 2);
    EXPECT_EQ(test_support::RowTexts(again->lstJob(), 0),
              (QStringList{before[1], "Copy to PC", kConsole, Path(QStringLiteral("missing/x.iso")),
                           "Old Game", "", "", ""}));
    EXPECT_EQ(test_support::RowTexts(again->lstJob(), 1),
              (QStringList{"Pending", "Install", DevPath("sr0"), kConsole,
                           "Tab\tand \"quotes\" \\ here", "SLUS_200.02", "DVD-ROM", ""}));
    // The size appears in none of the row's texts, so it has to be saved separately. SizeKb counts
    // from 1, while RowTexts above counts from 0.
    EXPECT_EQ(PartsOf(*again).jobs->SizeKb(2), 40960);
    for (const char* name : {"cmdStart", "cmdRemove", "cmdClear"}) {
        EXPECT_TRUE(Find<QPushButton>(again, name)->isEnabled()) << name;
    }
    EXPECT_EQ(JobListMessages(), std::vector<QString>{});

    // Clearing the list is kept too.
    Click(again, "cmdClear");
    frmMain* third = Restart(again);
    EXPECT_EQ(test_support::RowCount(third->lstJob()), 0);
    EXPECT_FALSE(third->cmdStart()->isEnabled());
}

TEST_F(BatchRunTest, DamagedJobListIsSetAsideWithAWarningAndNothingElseIsLost) {
    // The job record breaks off after three fields, far fewer than the eight texts a row holds.
    const QByteArray damaged = "# PS2 Deck job list\njob\tPending\tInstall\tonly three\n";
    WriteFile(QStringLiteral("jobs.cfg"), damaged);
    // The first name for a set-aside list is already taken, so the program has to move on to
    // jobs.cfg.damaged.2 and leave this file untouched.
    WriteFile(QStringLiteral("jobs.cfg.damaged"), "an older one");
    WriteConfig({QStringLiteral("IP=") + kConsole, QStringLiteral("DefaultISO=/isos")});
    WriteSimState(kWorld);
    frmMain* w = StartMain();
    EXPECT_EQ(JobListMessages(),
              std::vector<QString>{QStringLiteral("The saved job list could not be read and was "
                                                  "set aside as jobs.cfg.damaged.2.")});
    EXPECT_EQ(test_support::RowCount(w->lstJob()), 0);
    EXPECT_EQ(ReadFile(QStringLiteral("jobs.cfg.damaged.2")), damaged);
    EXPECT_EQ(ReadFile(QStringLiteral("jobs.cfg.damaged")), QByteArray("an older one"));
    // The damaged list was moved, not copied, so the next start does not meet it again.
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("jobs.cfg"))));
    EXPECT_EQ(ReadSetting(QStringLiteral("DefaultISO")), QStringLiteral("/isos"));
    EXPECT_EQ(w->txtIP->text(), kConsole);
}

} // namespace
