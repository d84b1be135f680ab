// Closing the main window while the tool works: a job run asks first, a plain command is
// interrupted; the tool is stopped as Stop stops it, nothing further starts, and the program's
// event loop ends. Each case runs the program's own event loop, as the real program does.
#include "jobs/JobsFixture.h"
#include "support/CaseName.h"
#include "tool/ToolGeneration.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <unistd.h>

#include "support/Processes.h"

namespace {

using test_support::LiveChildren;

const QString kQuestion = QStringLiteral("Jobs are still running. Stop them and exit PS2 Deck?");

class CloseDuringWorkTest : public JobsFixture {
protected:
    // Runs the program's event loop: `begin` starts the work from inside it, and once the tool
    // of `command` runs the window is closed as its close box closes it. True when the loop
    // ended by itself (the program quit) within the limit.
    bool RunAndCloseDuring(frmMain* w, const QString& command, std::function<void()> begin) {
        When(
            [this, w, command] {
                return !RunsOf(command).isEmpty() && PartsOf(*w).tool->Runner()->ProcessId();
            },
            [w] { w->close(); });
        QTimer::singleShot(0, w, std::move(begin));
        return QuitsWithinLimit();
    }
    // Runs the event loop until the program quits; false when it had not quit after 30 s, or
    // quit with a failure code.
    static bool QuitsWithinLimit() {
        QTimer limit;
        bool timedOut = false;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, [&] {
            timedOut = true;
            QCoreApplication::exit(1);
        });
        limit.start(30000);
        const int code = QApplication::exec();
        return !timedOut && code == 0;
    }
    static QStringList Words(const QList<QStringList>& runs) {
        QStringList words;
        for (const QStringList& run : runs) {
            words << run.value(0);
        }
        return words;
    }
};

TEST_F(CloseDuringWorkTest, JobRunStopsAsksFirstAndSkipsTheRunsEndSteps) {
    frmMain* w = Start({"TurnOffPS2=1", "TurnOffPC=1", "ClosePS2=1"},
                       kFastWorld + "fault inject_dvd mode=hang\n");
    for (const char* name : {"A", "B", "C"}) {
        AddInstall(w, QLatin1String(name));
    }
    ClearRuns();
    // The first close is answered No and changes nothing; the second is answered Yes.
    int closes = 0;
    When(
        [this, w] {
            return !RunsOf(QStringLiteral("inject_dvd")).isEmpty() &&
                   PartsOf(*w).tool->Runner()->ProcessId();
        },
        [w, &closes] {
            w->close();
            ++closes;
            EXPECT_TRUE(w->isVisible());
            EXPECT_TRUE(PartsOf(*w).tool->Runner()->ProcessId() > 0) << "No keeps the job running";
        });
    dialogs->QueueAnswer(MsgAnswer::No);
    dialogs->QueueAnswer(MsgAnswer::Yes);
    const bool ended =
        RunAndCloseDuring(w, QStringLiteral("inject_dvd"), [w] { Click(w, "cmdStart"); });
    EXPECT_TRUE(ended) << "the program did not quit";
    EXPECT_EQ(closes, 1);
    // The job's tool ran once; no further job, no power action, no closing refresh; then the
    // exit sequence's own console power-off.
    EXPECT_EQ(Words(ToolRuns()), (QStringList{"inject_dvd", "poweroff"}));
    EXPECT_TRUE(power->requests.empty());
    EXPECT_EQ(Results(w), (QStringList{"Aborted", "Aborted", "Aborted"}));
    ASSERT_GE(dialogs->messages.size(), 2u);
    EXPECT_EQ(dialogs->messages[0].icon, MsgIcon::Question);
    EXPECT_EQ(dialogs->messages[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(dialogs->messages[0].text, kQuestion);
    EXPECT_EQ(dialogs->messages[1].text, kQuestion);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(LiveChildren(), 0);
}

struct PlainCommandCase {
    const char* name;
    const char* fault;   // the state file's fault line that keeps the command running
    const char* command; // the command word that is closed during
    const char* runs;    // the command words the tool received, in order
};

class CloseDuringCommandTest : public CloseDuringWorkTest,
                               public ::testing::WithParamInterface<PlainCommandCase> {};

TEST_P(CloseDuringCommandTest, CommandIsInterruptedAndTheProgramQuits) {
    const PlainCommandCase& c = GetParam();
    frmMain* w = Start({}, kFastWorld + c.fault + "\n");
    Click(w, "optInstall");
    const QString image = Path(QStringLiteral("game.iso"));
    WriteFile(QStringLiteral("game.iso"), "not much");
    ClearRuns();
    const QString command = QLatin1String(c.command);
    const bool ended = RunAndCloseDuring(w, command, [this, w, command, image] {
        if (command == QLatin1String("hdl_toc")) {
            Click(w, "cmdAttach");
        } else if (command == QLatin1String("cdvd_info2")) {
            dialogs->QueueOpenFile(image);
            Click(w, "cmdISO");
        } else {
            Click(w, "cmdShutdownPS2");
        }
    });
    EXPECT_TRUE(ended) << "the program did not quit";
    EXPECT_EQ(Words(ToolRuns()).join(QLatin1Char(' ')), QLatin1String(c.runs));
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(LiveChildren(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, CloseDuringCommandTest,
    ::testing::Values(
        PlainCommandCase{"Refresh", "fault hdl_toc mode=hang", "hdl_toc", "hdl_toc"},
        PlainCommandCase{"DiscInfo", "fault cdvd_info2 mode=hang", "cdvd_info2", "cdvd_info2"},
        PlainCommandCase{"PowerOff", "fault poweroff mode=hang", "poweroff", "poweroff"}),
    CaseName());

// A command waits for the probe of a tool that never answers when the window is closed: the
// program quits at once and the probe's tool goes with it.
TEST_F(CloseDuringWorkTest, CloseWhileACommandWaitsForTheProbeLeavesNoProbe) {
    frmMain* w = Start({}, kFastWorld);
    toolGeneration().AwaitCapabilities();
    // Another tool file: the next command probes it first.
    RemoveTool();
    WriteFile(QStringLiteral("hdl_dump"),
              "#!/bin/sh\necho \"$*\" >> \"$HOME/probe.log\"\nexec sleep 60\n");
    QFile::setPermissions(Path(QStringLiteral("hdl_dump")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    When([this] { return QFile::exists(Path(QStringLiteral("probe.log"))); }, [w] { w->close(); });
    QTimer::singleShot(0, w, [w] { Click(w, "cmdAttach"); });
    EXPECT_TRUE(QuitsWithinLimit()) << "the program did not quit";
    EXPECT_FALSE(toolGeneration().Probing());
    EXPECT_EQ(LiveChildren(), 0);
    EXPECT_EQ(ReadFile(QStringLiteral("probe.log")), QByteArray("\n")) << "one probe step only";
}

// Once the application quits, every nested wait returns at once; a command started then is
// stopped as at a close (it may be ended before it logs its start), is never taken for one that
// could not start and is never tried again.
TEST_F(CloseDuringWorkTest, CommandWhileQuittingRunsOnceAndIsNotAFailedStart) {
    frmMain* w = Start();
    // The tool's generation is known first, so the only tool started below is the command's.
    toolGeneration().AwaitCapabilities();
    ClearRuns();
    qint16 result = 0;
    QTimer::singleShot(0, w, [&] {
        QCoreApplication::quit();
        result = PartsOf(*w).tool->HDL_Command(QStringLiteral("query"));
    });
    QApplication::exec();
    EXPECT_LE(ToolRuns().size(), 1);
    EXPECT_NE(PartsOf(*w).tool->LastResult().end, ToolResult::End::FailedToStart);
    EXPECT_TRUE(dialogs->messages.empty()) << dialogs->messages[0].text.toStdString();
    EXPECT_NE(result, 0);
    EXPECT_EQ(LiveChildren(), 0);
}

} // namespace
