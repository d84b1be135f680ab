// The end record of one run against the stand-in tool's fault knobs: how the tool ended, its
// code or signal, and what it printed.
#include "shell/frmMain.h"
#include "support/AppFixture.h"
#include "tool/ToolSession.h"
#include "tool/cStdIO.h"
#include "support/CaseName.h"

#include <QFile>
#include <cerrno>
#include <csignal>

namespace {

// One fault and the end record it must leave. The name labels the test case, and the other fields
// are either fed to the run or compared with its result.
struct Row {
    const char* name;
    const char* fault; // HDL_DUMP_SIM_FAULT, empty for none
    const char* command;
    ToolResult::End end;
    // Stays 0 when a signal ended the tool, just as signal stays 0 after an ordinary exit, so end
    // must be read first.
    int exitCode;
    int signal;
    const char* printed; // a text the output holds, empty for an empty output
};

const Row kRows[] = {
    {"Success", "", "query", ToolResult::End::Exited, 0, 0, "Hard drives:"},
    {"SilentSuccess", "mode=silent", "query", ToolResult::End::Exited, 0, 0, ""},
    {"SilentFailure", "mode=silent exit=5", "query", ToolResult::End::Exited, 5, 0, ""},
    {"ErrorText", "mode=fail error=connreset", "query", ToolResult::End::Exited, 1, 0,
     "Connection reset by peer"},
    {"TimeoutCode", "mode=fail error=timeout", "query", ToolResult::End::Exited, 127, 0,
     "Network communication timeout."},
    {"Abort", "mode=crash signal=abort", "query", ToolResult::End::Signalled, 0, SIGABRT, ""},
    {"Segv", "mode=crash signal=segv", "query", ToolResult::End::Signalled, 0, SIGSEGV, ""},
    {"UnknownCommand", "", "no_such_command", ToolResult::End::Exited, 100, 0,
     "unrecognized command."},
};

class ToolResultTest : public AppFixture, public testing::WithParamInterface<Row> {};

TEST_P(ToolResultTest, RecordsHowTheToolEnded) {
    const Row& row = GetParam();
    // The tool inherits this process's environment, so the fault has to be set before the command
    // starts it.
    qputenv("HDL_DUMP_SIM_FAULT", row.fault);
    WriteSimState("disk hdd1:\n");
    ToolSession session;
    std::vector<ToolResult> ended;
    // Collects each end report, so that a second one for the same command would show up in the
    // count.
    QObject::connect(&session, &ToolSession::ended,
                     [&](const ToolResult& result) { ended.push_back(result); });
    session.HDL_Command(QString::fromLatin1(row.command));
    // The variable belongs to the whole test process; left set, it would reach the tools of later
    // tests.
    qunsetenv("HDL_DUMP_SIM_FAULT");

    // Stops the test here when nothing was reported, since ended[0] is read below.
    ASSERT_EQ(ended.size(), 1u);
    const ToolResult& result = session.LastResult();
    EXPECT_EQ(result.end, row.end);
    EXPECT_EQ(result.exitCode, row.exitCode);
    EXPECT_EQ(result.signal, row.signal);
    // Both halves matter: Abort has exit code 0 but ended by signal, and SilentFailure exited
    // normally but with 5; neither succeeded.
    EXPECT_EQ(result.succeeded(), row.end == ToolResult::End::Exited && row.exitCode == 0);
    // An empty text demands empty output, because contains() with an empty string would hold for
    // anything printed.
    if (*row.printed) {
        EXPECT_TRUE(result.output.contains(QString::fromLatin1(row.printed))) << result.output.toStdString();
    } else {
        EXPECT_TRUE(result.output.isEmpty()) << result.output.toStdString();
    }
    EXPECT_EQ(ended[0].output, result.output);
    // The tool ran to its end: whatever the outcome, it is never started again.
    EXPECT_EQ(ToolRuns().size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Faults, ToolResultTest, testing::ValuesIn(kRows),
                         CaseName());

class ToolCannotRunTest : public AppFixture {};

TEST_F(ToolCannotRunTest, MissingToolIsAFailedStartWithItsReason) {
    RemoveTool();
    ToolSession session;
    session.HDL_Command(QStringLiteral("query"));
    EXPECT_EQ(session.LastResult().end, ToolResult::End::FailedToStart);
    // The system's error number is kept in the result, so a missing file can be told from other
    // failed starts.
    EXPECT_EQ(session.LastResult().startErrno, ENOENT);
    EXPECT_FALSE(session.LastResult().succeeded());
}

} // namespace
