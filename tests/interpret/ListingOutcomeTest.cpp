/*
 * Checks what is decided after reading the list of games from a console, a disk or a disk image.
 * JudgeListing takes the process result and the target and gives a verdict: which row of the rules
 * applied, what to do with the list on screen, which icon to use and what to say. The helpers
 * build process results, the table covers the rules, and three single tests set fields the helpers
 * leave alone. The same output can lead to different verdicts for different targets.
 */
#include "interpret/ListingOutcome.h"
#include "support/ProgramTexts.h"

#include "ParserTestSupport.h"

using namespace interpret;

namespace {

using Row = ListingVerdict::Row;
using Action = ListingVerdict::Action;
using Icon = ListingVerdict::Icon;

const ListingTarget kConsole{ListingTarget::Kind::Console, QStringLiteral("127.0.0.1"), {}};
const ListingTarget kDisk{ListingTarget::Kind::Disk, QStringLiteral("/dev/sdb"), {}};
// An image is read through a loop device but shown to the user by its file name, so this target
// carries both. The tool's output mentions /dev/loop3, while the wanted message speaks of
// games.img.
const ListingTarget kImage{ListingTarget::Kind::Image, QStringLiteral("/dev/loop3"),
                           QStringLiteral("games.img")};

const QString kHeader = QStringLiteral("type     size flags           dma startup      name\n");
// A normal line of the list. Rows put it before a failure to show that list lines are not mistaken
// for the tool's error message.
const QString kGame =
    QStringLiteral("DVD 4194304KB               0 *u4 SLUS_203.12  Final Fantasy X\n");
// The line that closes a full list; its figures agree, as 20480 - 4736 = 15744. Its presence does
// not prove success, since one row has it together with exit code 1 and expects a failure.
const QString kSpace = QStringLiteral("total 20480MB, used 4736MB, available 15744MB\n");

// Taken from the program's own texts, so a change of wording there does not break these rows. The
// other messages are written out and must be changed along with the code.
const QString kConsoleNotFound = texts::ConsoleWithoutServer();

// The end field keeps its default, so the result counts as a normal exit with this code.
ToolResult Ended(int code, const QString& output) {
    ToolResult result;
    result.output = output;
    result.exitCode = code;
    return result;
}

// The exit code stays 0 here. Code that looked at it before the end field would show a list cut
// off by a signal as if it were whole.
ToolResult Killed(int signal, const QString& output) {
    ToolResult result = Ended(0, output);
    result.end = ToolResult::End::Signalled;
    result.signal = signal;
    return result;
}

// The row field says which rule was applied, so a case fails even if a wrong rule happens to give
// the same action, icon and message.
struct ListingCase {
    std::string name;
    ToolResult result;
    ListingTarget target;
    Row row;
    Action action;
    Icon icon;
    QString message;
};

class JudgeListingTest : public testing::TestWithParam<ListingCase> {};

TEST_P(JudgeListingTest, FollowsTheTable) {
    const ListingCase& c = GetParam();
    const ListingVerdict verdict = JudgeListing(c.result, c.target);
    EXPECT_EQ(verdict.row, c.row);
    EXPECT_EQ(verdict.action, c.action);
    EXPECT_EQ(verdict.icon, c.icon);
    EXPECT_EQ(verdict.message, c.message);
}

// With exit code 0 the words in the output do not matter, as a game may be titled "Connection
// refused". Otherwise the text and the kind of target choose the rule. A console that cannot be
// reached and a disk in another format keep the list if the target is the same, while the other
// failures here reset it. "Input or output is unsupported." means a lost device for a disk but is
// merely quoted for a console. Without a usable message the exit code or the signal is named, and
// help text is not quoted.
INSTANTIATE_TEST_SUITE_P(
    Table, JudgeListingTest,
    testing::Values(
        ListingCase{"ExitZeroIsShown", Ended(0, kHeader + kGame + kSpace), kConsole, Row::Shown,
                    Action::Show, Icon::None, ""},
        ListingCase{"ExitZeroWithAFailureWordInATitle",
                    Ended(0, kHeader +
                                 "DVD 4194304KB               0 *u4 SLUS_203.12  "
                                 "Connection refused\n" +
                                 kSpace),
                    kConsole, Row::Shown, Action::Show, Icon::None, ""},
        ListingCase{"WindowsConnectionFailed",
                    Ended(1, "127.0.0.1: A connection attempt failed because the connected party "
                             "did not properly respond.\r\n"),
                    kConsole, Row::ConsoleNotFound, Action::KeepIfSameTarget, Icon::Critical,
                    kConsoleNotFound},
        ListingCase{"Refused", Ended(1, "0000006f (111): Connection refused\n"), kConsole,
                    Row::ConsoleNotFound, Action::KeepIfSameTarget, Icon::Critical,
                    kConsoleNotFound},
        ListingCase{"Timeout", Ended(127, "Network communication timeout.\n"), kConsole,
                    Row::ConsoleNotFound, Action::KeepIfSameTarget, Icon::Critical,
                    kConsoleNotFound},
        ListingCase{"NoRoute", Ended(1, "00000071 (113): No route to host\n"), kConsole,
                    Row::ConsoleNotFound, Action::KeepIfSameTarget, Icon::Critical,
                    kConsoleNotFound},
        ListingCase{"WindowsNotPs2", Ended(101, "hdd2: not a PlayStation 2 HDD.\r\n"), kDisk,
                    Row::NotPs2Disk, Action::KeepIfSameTarget, Icon::Warning,
                    "This drive is not a PlayStation 2 HDD."},
        ListingCase{"ApaBroken", Ended(107, "/dev/sdb: APA partition is broken; aborting.\n"),
                    kDisk, Row::NotPs2Disk, Action::KeepIfSameTarget, Icon::Warning,
                    "This drive is not a PlayStation 2 HDD."},
        ListingCase{"ImageNotPs2", Ended(107, "/dev/loop3: APA partition is broken; aborting.\n"),
                    kImage, Row::NotPs2Disk, Action::KeepIfSameTarget, Icon::Warning,
                    "games.img is not a PlayStation 2 disk image."},
        ListingCase{"PermissionDenied", Ended(1, "0000000d (13): Permission denied\n"), kDisk,
                    Row::PermissionDenied, Action::Reset, Icon::Warning,
                    "You may not open /dev/sdb. Add your user to the group that owns it (ls -l "
                    "/dev/sdb shows it; often disk) and log in again, or start PS2 Deck with the "
                    "rights to open disks."},
        ListingCase{"Unplugged", Ended(114, "Input or output is unsupported.\n"), kDisk,
                    Row::DeviceUnsupported, Action::Reset, Icon::Warning,
                    "/dev/sdb could not be opened as a disk. It may have been unplugged."},
        ListingCase{"UnsupportedFromAConsole", Ended(114, "Input or output is unsupported.\n"),
                    kConsole, Row::OtherFailure, Action::Reset, Icon::Warning,
                    "The list of games could not be read: Input or output is unsupported."},
        ListingCase{"WindowsConnectionLost",
                    Ended(1, kHeader + "An existing connection was forcibly closed by the remote "
                                       "host.\r\n"),
                    kConsole, Row::ConnectionLost, Action::Reset, Icon::Critical,
                    "An error has occurred and you must reload hdld_svr.elf on PS2."},
        ListingCase{"ConnectionLost",
                    Ended(1, kHeader + kGame +
                                 "00000068 (104): Connection "
                                 "reset by peer\n"),
                    kConsole, Row::ConnectionLost, Action::Reset, Icon::Critical,
                    "An error has occurred and you must reload hdld_svr.elf on PS2."},
        ListingCase{"ProtocolError", Ended(128, "Network communication protocol error.\n"),
                    kConsole, Row::OtherFailure, Action::Reset, Icon::Warning,
                    "The list of games could not be read: Network communication protocol error."},
        ListingCase{"OtherCodeWithoutText", Ended(3, ""), kDisk, Row::OtherFailure, Action::Reset,
                    Icon::Warning,
                    "The list of games could not be read: hdl_dump ended with code 3"},
        ListingCase{"KilledHalfWay", Killed(9, kHeader + kGame + kGame), kConsole,
                    Row::OtherFailure, Action::Reset, Icon::Warning,
                    "The list of games could not be read: hdl_dump was killed by signal 9"},
        ListingCase{"KilledAfterAMessage", Killed(6, kHeader + kGame + "malloc failed\n"), kConsole,
                    Row::OtherFailure, Action::Reset, Icon::Warning,
                    "The list of games could not be read: malloc failed"},
        ListingCase{"CutShortButExitedNonZero", Ended(1, kHeader + kGame + kSpace), kDisk,
                    Row::OtherFailure, Action::Reset, Icon::Warning,
                    "The list of games could not be read: hdl_dump ended with code 1"},
        ListingCase{"UsageIsNoMessageLine", Ended(100, "Usage:\thdl_toc device [--csv]\n"), kDisk,
                    Row::OtherFailure, Action::Reset, Icon::Warning,
                    "The list of games could not be read: hdl_dump ended with code 100"}),
    CaseName());

// Nothing was read, so nothing was learned about the target: the list must stay as it is, whatever
// the target. The empty message means that this verdict does not report the failed start itself.
TEST(JudgeListingEndTest, AToolThatNeverRanChangesNothing) {
    ToolResult result;
    result.end = ToolResult::End::FailedToStart;
    const ListingVerdict verdict = JudgeListing(result, kConsole);
    EXPECT_EQ(verdict.row, Row::NotRun);
    EXPECT_EQ(verdict.action, Action::LeaveAlone);
    EXPECT_TRUE(verdict.message.isEmpty());
}

// The same kind of end without the interrupted flag gives a warning that names the signal. With
// the flag the partial list is still discarded, but the user is told nothing.
TEST(JudgeListingEndTest, StoppedByTheProgramSaysNothing) {
    ToolResult result = Killed(2, kHeader + kGame);
    result.interrupted = true;
    const ListingVerdict verdict = JudgeListing(result, kConsole);
    EXPECT_EQ(verdict.action, Action::Reset);
    EXPECT_TRUE(verdict.message.isEmpty());
}

// Exit code 0 is not enough when the output was cut at the limit, because games could be missing
// from the list without notice. The truncation flag has to overrule the code, and the message
// gives the limit as the reason.
TEST(JudgeListingEndTest, OutputBeyondTheBoundFails) {
    ToolResult result = Ended(0, kHeader + kGame);
    result.outputTruncated = true;
    const ListingVerdict verdict = JudgeListing(result, kConsole);
    EXPECT_EQ(verdict.action, Action::Reset);
    EXPECT_EQ(
        verdict.message,
        QStringLiteral("The list of games could not be read: hdl_dump printed more than 64 MB."));
}

} // namespace
