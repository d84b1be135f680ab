/*
 * Checks the final verdict on a finished job, which JudgeJobEnd forms from the way the process
 * ended, its output and whether a stop was asked for. Exited and Killed build the process results,
 * the table runs them through GivesTheResult, and two single tests cover ends that need further
 * fields set. The wanted text is "Complete", "Aborted" or "Error (reason)", and the complete flag
 * must agree with it.
 */
#include "interpret/JobOutcome.h"
#include "interpret/ToolOutputLines.h"

#include "ParserTestSupport.h"

using namespace interpret;

namespace {

// Leaves the end field at its default, which stands for a process that ran and exited by itself;
// only the code and the output vary.
ToolResult Exited(int code, const QString& output) {
    ToolResult result;
    result.output = output;
    result.exitCode = code;
    return result;
}

// The exit code is left at its default, so a verdict on such a result has to come from the end
// field and the signal.
ToolResult Killed(int signal, const QString& output) {
    ToolResult result;
    result.output = output;
    result.end = ToolResult::End::Signalled;
    result.signal = signal;
    return result;
}

// Progress records are parted by carriage returns, not line feeds. The text stops at 50% and ends
// with a return, so whatever a row appends starts a record of its own, and none of it may be
// quoted as an error message.
const QString kRecords = QStringLiteral("  0%\r  5%\r 50%, 1 min, 0 sec remaining, 9.00 MB/sec\r");
const QString kEsc(QChar(0x1b));

// In the rows whose output is command help, command is the same word that the help or the
// complaint mentions. stopRequested is true only in rows about a stop, including one where the job
// finished anyway.
struct JudgeCase {
    std::string name;
    ToolResult result;
    QString command;
    bool stopRequested;
    QString expected;
};

class JudgeJobEndTest : public testing::TestWithParam<JudgeCase> {};

TEST_P(JudgeJobEndTest, GivesTheResult) {
    const JudgeCase& c = GetParam();
    const JobOutcome outcome = JudgeJobEnd(c.result, c.command, c.stopRequested);
    EXPECT_EQ(outcome.result, c.expected);
    // The flag has no column of its own: it must be true exactly when the wanted text is
    // "Complete", so an error after 100% also has to clear it.
    EXPECT_EQ(outcome.complete, c.expected == QLatin1String("Complete"));
}

// Exit code 0 completes a job even without a 100% record, but a known failure text still makes it
// an error. A non-zero code fails it even after 100%. The reason is a fixed wording for known
// texts, otherwise the last line that is not progress, trimmed and without escapes; if there is
// none, the code or signal is named. Help text is recognised before known words, since "Invalid
// argument" may occur inside the help. A requested stop gives "Aborted" for a killed process, yet
// "Complete" if it exited with 0.
INSTANTIATE_TEST_SUITE_P(
    Table, JudgeJobEndTest,
    testing::Values(
        JudgeCase{"ExitZeroWithHundred", Exited(0, kRecords + "100%, 0 sec remaining\r"),
                  "inject_dvd", false, "Complete"},
        JudgeCase{"ExitZeroWithoutHundred", Exited(0, "  0%\r  2%\r 40%\r"), "inject_cd", false,
                  "Complete"},
        JudgeCase{"ExitZeroSilent", Exited(0, ""), "extract", false, "Complete"},
        JudgeCase{"HundredThenExitOne", Exited(1, " 50%\r100%\r00000005 (5): Input/output error\n"),
                  "inject_dvd", false, "Error (00000005 (5): Input/output error)"},
        JudgeCase{"ElevenHundredIsNotHundred", Exited(5, " 50%\r1100%\r"), "inject_dvd", false,
                  "Error (hdl_dump ended with code 5)"},
        JudgeCase{"OnlyProgressThenCode", Exited(1, kRecords), "dump", false,
                  "Error (hdl_dump ended with code 1)"},
        JudgeCase{"Signal", Killed(9, kRecords), "inject_dvd", false,
                  "Error (hdl_dump was killed by signal 9)"},
        JudgeCase{"SignalAfterAMessage", Killed(6, kRecords + "write failed: Broken pipe\n 51%\r"),
                  "inject_dvd", false, "Error (write failed: Broken pipe)"},
        JudgeCase{"LastOfSeveralLinesTrimmed", Exited(103, "first\r\n   second problem  \r\n\r\n"),
                  "extract", false, "Error (second problem)"},
        JudgeCase{"EscapesLeaveTheLine",
                  Exited(113, kEsc + "[1m/dev/sdb: SYSTEM.CNF is not in the expected format." +
                                  kEsc + "[0m\n"),
                  "inject_dvd", false,
                  "Error (/dev/sdb: SYSTEM.CNF is not in the expected format.)"},
        // The help of a 2013-2020 build when the DMA argument is missing (stdout, exit 100).
        JudgeCase{"CommandHelp",
                  Exited(100, "Usage:\tinject_dvd target name source [startup] [flags] dma "
                              "[@slice_index]\n\tInstalls a DVD game\n"
                              "and could cause corruption. Use with care.\n"),
                  "inject_dvd", false,
                  "Error (hdl_dump did not accept the command: inject_dvd target name source "
                  "[startup] [flags] dma [@slice_index])"},
        // The current build colours its help and writes it to stderr.
        JudgeCase{"ColouredHelp",
                  Exited(100, kEsc + "[1mUsage:" + kEsc + "[0m\tcopy_hdd source target [yn...]\n" +
                                  "and could cause corruption. Use with care.\n"),
                  "copy_hdd", false,
                  "Error (hdl_dump did not accept the command: copy_hdd source target [yn...])"},
        JudgeCase{"UnknownCommand",
                  Exited(100, "hdl_dump-0.9.2 by The Bob\nWhere command is one of:\ndump, toc, "
                              "hdl_toc\ncopy_hdd: unrecognized command.\n"),
                  "copy_hdd", false, "Error (hdl_dump did not accept the command)"},
        JudgeCase{"UsageWinsOverItsWords",
                  Exited(100, "Usage:\tinject_dvd target name\nInvalid argument gives an error\n"),
                  "inject_dvd", false,
                  "Error (hdl_dump did not accept the command: inject_dvd target name)"},
        JudgeCase{"Interrupted", Exited(109, kRecords + "Ctrl+C\n\nInterrupted.\n"), "inject_dvd",
                  true, "Aborted"},
        JudgeCase{"InterruptedEvenWithoutStop", Exited(109, "Interrupted.\n"), "inject_dvd", false,
                  "Aborted"},
        JudgeCase{"Unsupported", Exited(114, "Input or output is unsupported.\n"), "inject_dvd",
                  false, "Error (Input or output is unsupported)"},
        JudgeCase{"LinuxFileExists", Exited(1, "  0%\r00000011 (17): File exists\n"), "extract",
                  false, "Error (File exists)"},
        JudgeCase{"WindowsFileExists", Exited(1, "out.iso: The file exists.\r\n"), "dump", false,
                  "Error (File exists)"},
        JudgeCase{"PartitionFull", Exited(106, "/dev/sdb: not enough free space.\n"), "inject_dvd",
                  false, "Error (Insufficient disk space)"},
        JudgeCase{"DiskFull", Exited(1, "0000001c (28): No space left on device\n"), "dump", false,
                  "Error (Insufficient disk space)"},
        JudgeCase{"WindowsDiskFull", Exited(1, "There is not enough space on the disk.\r\n"),
                  "dump", false, "Error (Insufficient disk space)"},
        JudgeCase{"InvalidArgument", Exited(1, "00000016 (22): Invalid argument\n"), "inject_dvd",
                  false, "Error (The parameter is incorrect)"},
        JudgeCase{"WindowsParameter", Exited(1, "The parameter is incorrect.\r\n"), "inject_dvd",
                  false, "Error (The parameter is incorrect)"},
        JudgeCase{"TableTextWithExitZero", Exited(0, "100%\rhdd1: not enough free space.\n"),
                  "inject_dvd", false, "Error (Insufficient disk space)"},
        JudgeCase{"StoppedAndKilled", Killed(15, kRecords), "inject_dvd", true, "Aborted"},
        JudgeCase{"StoppedButItFinished", Exited(0, kRecords + "100%\r"), "inject_dvd", true,
                  "Complete"},
        JudgeCase{"LongLineIsCut", Exited(1, QString(1000, QLatin1Char('x')) + "\n"), "dump", false,
                  "Error (" + QString(kMessageLineLimit, QLatin1Char('x')) + ")"}),
    CaseName());

// A process that did not start has no output to quote, so the reason comes from startError. The
// number in startErrno does not appear in the wanted text.
TEST(JudgeJobEndStartTest, AToolThatNeverRanSaysWhy) {
    ToolResult result;
    result.end = ToolResult::End::FailedToStart;
    result.startErrno = 13;
    result.startError = QStringLiteral("Permission denied");
    const JobOutcome outcome = JudgeJobEnd(result, QStringLiteral("inject_dvd"), false);
    EXPECT_EQ(outcome.result,
              QStringLiteral("Error (hdl_dump could not be started: Permission denied)"));
    EXPECT_FALSE(outcome.complete);
}

// The interrupted flag is enough for "Aborted" even though the stop argument is false. The signal
// alone would not be: the table expects an error for signal 9 when neither is set.
TEST(JudgeJobEndStopTest, ProgramStopWithoutTheButtonIsAborted) {
    ToolResult result = Killed(15, kRecords);
    result.interrupted = true;
    EXPECT_EQ(JudgeJobEnd(result, QStringLiteral("dump"), false).result, QStringLiteral("Aborted"));
}

} // namespace
