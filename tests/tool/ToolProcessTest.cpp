// How the session treats the tool's process: a file that cannot run is reported at once, a
// helper the tool left holding the pipe is ended with it, and never two tools run at once.
#include "shell/frmMain.h"
#include "support/AppFixture.h"
#include "support/CaseName.h"
#include "tool/ToolGeneration.h"
#include "tool/ToolSession.h"
#include "tool/cStdIO.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QFile>
#include <QRegularExpression>
#include <csignal>
#include <unistd.h>

#include "support/Processes.h"

namespace {

using test_support::LiveChildren;

bool ProcessExists(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray text = stat.readAll();
    const char state = text.mid(text.lastIndexOf(')') + 2, 1).at(0);
    return state != 'Z' && state != 'X';
}

struct CannotRunCase {
    const char* name;
    QByteArray content;
    bool executable;
    const char* reason; // the system's text for exec's error
};

class ToolFileCannotRunTest : public AppFixture,
                              public ::testing::WithParamInterface<CannotRunCase> {};

// Tried again it would fail the same way; the user learns why and what to do, at once.
TEST_P(ToolFileCannotRunTest, IsReportedAtOnceWithTheSystemsReason) {
    const CannotRunCase& c = GetParam();
    RemoveTool();
    WriteFile(QStringLiteral("hdl_dump"), c.content);
    QFile::setPermissions(Path(QStringLiteral("hdl_dump")),
                          c.executable ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                       : QFile::ReadOwner | QFile::WriteOwner);
    frmMain* w = BuildMain();
    const std::shared_ptr<int> starts = CountCommandStarts(w);
    EXPECT_EQ(PartsOf(*w).tool->HDL_Command(QStringLiteral("query")), -1);
    EXPECT_EQ(*starts, 1) << "no retries";
    EXPECT_EQ(dialogs->Texts(),
              std::vector<QString>{QStringLiteral("hdl_dump could not be started: ") +
                                   QLatin1String(c.reason) +
                                   QStringLiteral(". Make sure that ") + Path(QStringLiteral("hdl_dump")) +
                                   QStringLiteral(" is a program for this system and is "
                                                  "executable (chmod +x).")});
    EXPECT_EQ(PartsOf(*w).tool->LastResult().end, ToolResult::End::FailedToStart);
    EXPECT_TRUE(PartsOf(*w).tool->Runner()->Ready());
    EXPECT_EQ(LiveChildren(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ToolFileCannotRunTest,
    ::testing::Values(
        CannotRunCase{"NotExecutable", "#!/bin/sh\necho hi\n", false, "Permission denied"},
        CannotRunCase{"MissingInterpreter", "#!/nonexistent/interpreter\n", true,
                      "No such file or directory"},
        CannotRunCase{"NotAProgram", QByteArray("\x7f" "ELF\x01\x01\x01", 7) + QByteArray(64, 'x'),
                      true, "Exec format error"}),
    CaseName());

class ToolProcessTest : public AppFixture {};

// A helper of the tool keeps the output pipe open after the tool has exited: the command ends
// with the tool all the same, and the helper is ended with the tool's process group.
TEST_F(ToolProcessTest, HelperHoldingThePipeIsEndedWithTheTool) {
    WriteSimState("disk hdd1:\nfault * mode=fork ms=60000\n");
    frmMain* w = BuildMain();
    QElapsedTimer clock;
    clock.start();
    PartsOf(*w).tool->HDL_Command(QStringLiteral("hdl_toc hdd1:"));
    EXPECT_LT(clock.elapsed(), 10000) << "the command waited for the helper";
    const QRegularExpressionMatch holder =
        QRegularExpression(QStringLiteral("holder (\\d+)")).match(PartsOf(*w).tool->LastOutput());
    ASSERT_TRUE(holder.hasMatch()) << PartsOf(*w).tool->LastOutput().toStdString();
    const qint64 pid = holder.captured(1).toLongLong();
    EXPECT_TRUE(WaitFor([pid] { return !ProcessExists(pid); }, 5000)) << "the helper lives on";
    EXPECT_EQ(PartsOf(*w).tool->LastResult().end, ToolResult::End::Exited);
}

// Whatever asks for the tool while it runs, no second one starts: the runner refuses, and the
// only child of the program is the running tool.
TEST_F(ToolProcessTest, NothingStartsASecondToolWhileOneRuns) {
    WriteSimState("disk hdd1:\n");
    frmMain* w = BuildMain();
    toolGeneration().AwaitCapabilities();
    QFile::remove(Path(QStringLiteral("argv.log")));
    int childrenInside = -1;
    bool asked = false;
    QObject::connect(PartsOf(*w).tool->Runner(), &cStdIO::GotData, w, [&](const QString&) {
        if (asked) {
            return;
        }
        asked = true;
        PartsOf(*w).tool->RunDirect(QStringLiteral("hdl_toc hdd1:"));
        PartsOf(*w).tool->HDL_Execute(QStringLiteral("hdl_toc hdd1:"));
        EXPECT_EQ(PartsOf(*w).tool->Runner()->ExecuteCommand(
                      ToolCommandLine(QStringLiteral("hdl_toc hdd1:"))),
                  QString());
        childrenInside = LiveChildren();
        PartsOf(*w).tool->Runner()->Cancel();
    });
    // A tool that is still printing when its first chunk arrives.
    WriteSimState("disk hdd1:\nfault hdl_toc mode=flood bytes=1000000000\n");
    PartsOf(*w).tool->HDL_Command(QStringLiteral("hdl_toc hdd1:"));
    EXPECT_TRUE(asked);
    EXPECT_EQ(childrenInside, 1);
    EXPECT_EQ(ToolRuns().size(), 1);
    EXPECT_EQ(dialogs->Texts(), std::vector<QString>{QStringLiteral("Unexpected error.")});
    EXPECT_EQ(LiveChildren(), 0);
}

// A program killed outright runs none of its own code to end its children; the tool it was
// running (through the command runner or out of sight) must not live on without it.
class KilledProgramTest : public AppFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(KilledProgramTest, LeavesNoToolRunning) {
    WriteSimState("disk hdd1:\nfault hdl_toc mode=hang\n");
    QProcess program;
    program.start(QStringLiteral(PS2DECK_TOOL_RUNNER_PATH),
                  {QString::fromLatin1(GetParam()), Path(QStringLiteral("hdl_dump")),
                   QStringLiteral("hdl_toc"), QStringLiteral("hdd1:")});
    ASSERT_TRUE(program.waitForStarted(10000));
    QByteArray line;
    while (!line.endsWith('\n') && program.waitForReadyRead(10000)) {
        line += program.readAll();
    }
    const qint64 tool = line.trimmed().toLongLong();
    ASSERT_GT(tool, 0) << line.toStdString();
    ASSERT_TRUE(ProcessExists(tool));
    ::kill(static_cast<pid_t>(program.processId()), SIGKILL);
    ASSERT_TRUE(program.waitForFinished(10000));
    const bool gone = WaitFor([tool] { return !ProcessExists(tool); }, 10000);
    EXPECT_TRUE(gone) << "the tool outlived the killed program";
    if (!gone) {
        ::kill(static_cast<pid_t>(tool), SIGKILL);
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, KilledProgramTest, ::testing::Values("session", "quiet"),
                         [](const auto& info) { return std::string(info.param); });

} // namespace
