// Transfers end to end: images made by one command are read by the next, Ctrl+C stops a transfer
// without changing anything, and two worlds run side by side without touching each other.
#include "SimHarness.h"
#include "support/CaseName.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <csignal>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <sys/types.h>

namespace simtest {
namespace {

// Compared with the whole of stderr, so one more message from a stopped run fails the test.
const std::string kInterrupted = "Ctrl+C\nInterrupted.\n";

// Starts the tool in the world and reads its output until it holds the text (the progress record
// a test acts on); what was read is in seen.
testing::AssertionResult startUntil(const SimWorld& world, QProcess& process,
                                    const QStringList& args, const Env& env,
                                    const QByteArray& text, QByteArray& seen) {
    // On success the process is still running and belongs to the caller, who must end it. Output
    // moved into seen is no longer in the process, so a caller that wants all of it appends what
    // is read later.
    world.prepare(process, args, env);
    process.start();
    if (!process.waitForStarted(30000)) {
        return testing::AssertionFailure() << "the tool did not start";
    }
    if (!waitForOutput(process, seen, text)) {
        return testing::AssertionFailure() << "never printed " << text.toStdString()
                                           << "; printed " << seen.toStdString();
    }
    return testing::AssertionSuccess();
}

bool endsWith(const std::string& text, const std::string& end) {
    // The sizes are compared first because the subtraction is unsigned and would wrap for a text
    // shorter than the end.
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST(SimTransfer, DumpThenDiscInfoThenInstallThenCopyRoundTrip) {
    SimWorld world;
    // The disk and the console both start without games, so each listing below shows just what its
    // own install added.
    world.writeState(R"(console 127.0.0.1
disk hdd1:
optical cd0: disc=yes startup=SLUS_203.12 name=FFX size_kb=4194304 type=DVD
)");
    ASSERT_TRUE(QDir(world.path({})).mkdir("My Dumps"));
    const QString dumped = world.path("My Dumps/FFX.iso");

    SimResult r = world.run({"dump", "cd0:", dumped});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The last record ends in CR, not LF, and the spaces before the CR belong to it.
    EXPECT_TRUE(endsWith(r.out, "100%, 0 sec remaining, 20.00 MB/sec         \r"));
    // 4194304 * 1024 is 4294967296, which no longer fits in 32 bits, so the product has to be made
    // as long long.
    EXPECT_EQ(QFileInfo(dumped).size(), 4194304LL * 1024);

    r = world.run({"cdvd_info", dumped});
    // Startup and title come from the optical disc's line in the state; the dump carried them into
    // the image.
    EXPECT_EQ(r.out, "\"SLUS_203.12\" \"FFX\"  4194304KB\n");

    // No startup given: the install takes it from the image's SYSTEM.CNF.
    r = world.run({"inject_dvd", "hdd1:", "Final Fantasy X", dumped});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    r = world.run({"hdl_toc", "hdd1:"});
    // The title is now the one given to the install, not the image's "FFX". 4194304 KB are 4096
    // MB, and 476928 - 4096 leaves 472832.
    EXPECT_EQ(r.out, "type     size flags           dma startup      name\n"
                     "DVD 4194304KB               0 *u4 SLUS_203.12  Final Fantasy X\n"
                     "total 476928MB, used 4096MB, available 472832MB\n");

    r = world.run({"extract", "hdd1:", "Final Fantasy X", "back.iso"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The extracted image carries the title under which the game was installed, so this differs
    // from the first cdvd_info.
    r = world.run({"cdvd_info", "back.iso"});
    EXPECT_EQ(r.out, "\"SLUS_203.12\" \"Final Fantasy X\"  4194304KB\n");

    // The empty word holds a place before the flags, and the listing still shows the startup from
    // the image. The type follows the command: the image came from a DVD install, yet inject_cd
    // lists it as CD.
    r = world.run({"inject_cd", "127.0.0.1", "FFX Again", "back.iso", "", "+2"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    r = world.run({"hdl_toc", "127.0.0.1"});
    EXPECT_EQ(r.out, "type     size flags           dma startup      name\n"
                     "CD  4194304KB               2 *u4 SLUS_203.12  FFX Again\n"
                     "total 476928MB, used 4096MB, available 472832MB\n");
}

// Cut in 100 simulated seconds of real time, so Ctrl+C always lands mid-transfer.
const char* const kSlowWorld = R"(set speed=1 time_scale=1
console 127.0.0.1
disk hdd1:
optical cd0: disc=yes startup=SLUS_203.12 name=FFX size_kb=102400
game 127.0.0.1 Game startup=SLUS_203.12 size_kb=102400
)";

// An empty leavesNoFile marks a transfer that goes to a disk, where there is no image to look for.
struct Interrupted {
    const char* name;
    QStringList args;
    const char* leavesNoFile; // an image the run must not leave behind
};

class SimInterrupt : public testing::TestWithParam<Interrupted> {};

TEST_P(SimInterrupt, CtrlCPrintsInterruptedAndChangesNothing) {
    SimWorld world;
    world.writeState(kSlowWorld);
    // The state is compared byte for byte after the run, so a half-made game entry would show as
    // well as a finished one.
    const QByteArray before = world.readState();

    QProcess process;
    QByteArray seen;
    // Waiting for the first record puts Ctrl+C inside the transfer and not in the tool's start.
    ASSERT_TRUE(startUntil(world, process, GetParam().args, {}, "  0%\r", seen));
    interrupt(process);
    ASSERT_TRUE(process.waitForFinished(30000));
    // startUntil already took the first part of the output; with the rest appended, the search for
    // "100%" covers the whole run.
    seen += process.readAllStandardOutput();

    // A normal exit with code 109 means the tool handled the signal and ended by itself. Death by
    // the signal would read as CrashExit.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 109);
    EXPECT_EQ(str(process.readAllStandardError()), kInterrupted);
    EXPECT_FALSE(seen.contains("100%"));
    EXPECT_EQ(world.readState(), before);
    if (*GetParam().leavesNoFile != '\0') {
        EXPECT_FALSE(QFileInfo::exists(world.path(GetParam().leavesNoFile)));
    }
    reap(process);
}

// The four cases share kSlowWorld, which has a disc, a game on the console and an empty disk. Two
// of them write slow.iso, but each test has a world of its own.
INSTANTIATE_TEST_SUITE_P(
    Transfers, SimInterrupt,
    testing::Values(
        Interrupted{"inject", {"inject_dvd", "hdd1:", "Slow", "cd0:"}, ""},
        Interrupted{"dump", {"dump", "cd0:", "slow.iso"}, "slow.iso"},
        Interrupted{"extract_to_image", {"extract", "127.0.0.1", "Game", "slow.iso"}, "slow.iso"},
        Interrupted{"extract_to_disk", {"extract", "127.0.0.1", "Game", "hdd1:Copy"}, ""}),
    CaseName());

TEST(SimTransfer, HangEndsOnlyWithCtrlC) {
    SimWorld world;
    world.writeState("disk hdd1:\n");
    const QString log = world.path("argv.log");
    QProcess process;
    world.prepare(process, {"query"},
                  {{"HDL_DUMP_SIM_FAULT_QUERY", "mode=hang"}, {"HDL_DUMP_SIM_ARGV_LOG", log}});
    process.start();
    ASSERT_TRUE(process.waitForStarted(30000));
    // The log line is written once Ctrl+C is handled, the only sign a silent run gives.
    QDeadlineTimer deadline(30000);
    // A missing file also has size 0, so this waits for both the file and its line. A new
    // QFileInfo each turn avoids a cached size, and waitForFinished serves as a 20 ms pause that
    // also notices the tool's end.
    while (QFileInfo(log).size() == 0 && !deadline.hasExpired()) {
        process.waitForFinished(20);
    }
    // A tool that ended by itself must fail here, before the exit is credited to Ctrl+C.
    ASSERT_EQ(process.state(), QProcess::Running);
    interrupt(process);
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 109);
    EXPECT_EQ(str(process.readAllStandardOutput()), "");
    EXPECT_EQ(str(process.readAllStandardError()), kInterrupted);
    reap(process);
}

TEST(SimTransfer, HangAtPercentHoldsThatRecordUntilCtrlC) {
    SimWorld world;
    world.writeState("disk hdd1:\noptical cd0: disc=yes startup=S size_kb=102400\n");
    const QByteArray before = world.readState();
    QProcess process;
    QByteArray seen;
    // 102400 KB are 100 MB, or 5 simulated seconds at 20 MB/s, so records come at 20% steps. 40%
    // is reached after 2 seconds with 3 remaining, and the next record would be 60%.
    ASSERT_TRUE(startUntil(world, process, {"inject_dvd", "hdd1:", "X", "cd0:"},
                           {{"HDL_DUMP_SIM_FAULT", "mode=hang at=40"}},
                           " 40%, 3 sec remaining, 20.00 MB/sec         \r", seen));
    interrupt(process);
    ASSERT_TRUE(process.waitForFinished(30000));
    seen += process.readAllStandardOutput();
    EXPECT_EQ(process.exitCode(), 109);
    EXPECT_FALSE(seen.contains(" 60%"));
    EXPECT_EQ(str(process.readAllStandardError()), kInterrupted);
    EXPECT_EQ(world.readState(), before);
    reap(process);
}

TEST(SimTransfer, IgnoredCtrlCLeavesOnlyTerminate) {
    SimWorld world;
    world.writeState("disk hdd1:\noptical cd0: disc=yes startup=S size_kb=102400\n");
    QProcess process;
    QByteArray seen;
    ASSERT_TRUE(startUntil(world, process, {"inject_dvd", "hdd1:", "X", "cd0:"},
                           {{"HDL_DUMP_SIM_FAULT", "mode=hang at=0 ignore_sigint=yes"}}, "  0%\r",
                           seen));
    interrupt(process);
    // The hang at 0% cannot finish by itself, so the wait is expected to run out; the half second
    // is the time Ctrl+C gets to show an effect.
    EXPECT_FALSE(process.waitForFinished(500)) << "Ctrl+C ended a run that ignores it";
    process.terminate();
    ASSERT_TRUE(process.waitForFinished(30000));
    // terminate() sends SIGTERM, which the tool does not turn into an exit of its own: Qt reports
    // a crash, and stderr lacks the text of kInterrupted.
    EXPECT_EQ(process.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(str(process.readAllStandardError()), "");
    reap(process);
}

TEST(SimTransfer, IgnoredCtrlCLetsTransferFinish) {
    SimWorld world;
    // A second of transfer: the first record is read and Ctrl+C sent well before it ends.
    world.writeState(
        "set time_scale=0.2\ndisk hdd1:\noptical cd0: disc=yes startup=S size_kb=102400\n");
    QProcess process;
    QByteArray seen;
    // Here the fault mode is normal and just the signal is ignored: 5 simulated seconds at scale
    // 0.2 take one real second.
    ASSERT_TRUE(startUntil(world, process, {"inject_dvd", "hdd1:", "X", "cd0:"},
                           {{"HDL_DUMP_SIM_FAULT", "mode=normal ignore_sigint=yes"}}, "  0%\r",
                           seen));
    interrupt(process);
    ASSERT_TRUE(process.waitForFinished(30000));
    seen += process.readAllStandardOutput();
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_TRUE(endsWith(str(seen), "100%, 0 sec remaining, 20.00 MB/sec         \r"));
    // The space after X ends the title, so a longer title starting with X would not match.
    EXPECT_TRUE(world.readState().contains("game hdd1: X "));
    reap(process);
}

TEST(SimTransfer, TwoWorldsInParallelDoNotInterfere) {
    SimWorld a;
    SimWorld b;
    a.writeState("set time_scale=0.01\ndisk hdd1:\noptical cd0: disc=yes startup=SLUS_111.11 "
                 "size_kb=409600\n");
    b.writeState("set time_scale=0.01\ndisk hdd1:\noptical cd0: disc=yes startup=SLES_222.22 "
                 "size_kb=409600\n");
    QProcess pa;
    QProcess pb;
    a.prepare(pa, {"inject_dvd", "hdd1:", "Game A", "cd0:"},
              {{"HDL_DUMP_SIM_ARGV_LOG", a.path("argv.log")}});
    b.prepare(pb, {"inject_cd", "hdd1:", "Game B", "cd0:"},
              {{"HDL_DUMP_SIM_ARGV_LOG", b.path("argv.log")}});
    // Both are started before either is waited for, so that the runs can overlap. 400 MB at 20
    // MB/s are 20 simulated seconds, about 0.2 real ones at this scale.
    pa.start();
    pb.start();
    ASSERT_TRUE(pa.waitForFinished(30000));
    ASSERT_TRUE(pb.waitForFinished(30000));
    EXPECT_EQ(pa.exitCode(), 0);
    EXPECT_EQ(pb.exitCode(), 0);

    const std::string header = "type     size flags           dma startup      name\n";
    // Disk name and size are the same in both worlds, while startup, title and type differ, so a
    // mix-up of the two states would show in the listing.
    EXPECT_EQ(a.run({"hdl_toc", "hdd1:"}).out,
              header + "DVD  409600KB               0 *u4 SLUS_111.11  Game A\n"
                       "total 476928MB, used 400MB, available 476528MB\n");
    EXPECT_EQ(b.run({"hdl_toc", "hdd1:"}).out,
              header + "CD   409600KB               0 *u4 SLES_222.22  Game B\n"
                       "total 476928MB, used 400MB, available 476528MB\n");
    // One line each, although hdl_toc ran afterwards: the log variable was passed to the install
    // alone.
    EXPECT_EQ(str(a.readFile("argv.log")), "[\"inject_dvd\",\"hdd1:\",\"Game A\",\"cd0:\"]\n");
    EXPECT_EQ(str(b.readFile("argv.log")), "[\"inject_cd\",\"hdd1:\",\"Game B\",\"cd0:\"]\n");
    reap(pa);
    reap(pb);
}

TEST(SimTransfer, RemainingTimeInMinutesAndSeconds) {
    SimWorld world;
    // 122 MB at 1 MB/s: 122 simulated seconds, one record each.
    world.writeState(
        "set speed=1 time_scale=0\ndisk hdd1:\noptical cd0: disc=yes startup=S size_kb=124928\n");
    const SimResult r = world.run({"inject_dvd", "hdd1:", "X", "cd0:"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Progress records are separated by CR alone, so an LF would mean some other text was printed.
    EXPECT_EQ(r.out.find('\n'), std::string::npos);

    std::vector<std::string> records;
    std::size_t start = 0;
    for (auto cr = r.out.find('\r'); cr != std::string::npos; cr = r.out.find('\r', start)) {
        records.push_back(r.out.substr(start, cr - start));
        start = cr + 1;
    }
    EXPECT_EQ(start, r.out.size()) << "a record without its CR";
    // One record at the start and one after each of the 122 seconds.
    ASSERT_EQ(records.size(), 123u);
    // The first record has no estimate, since nothing has been transferred yet.
    EXPECT_EQ(records[0], "  0%");
    // 1 of 122 MB is 0.8%, cut down to 0, and 121 seconds remain. In the next record 120 seconds
    // remain and the zero seconds are left out.
    EXPECT_EQ(records[1], "  0%, 2 min, 1 sec remaining, 1.00 MB/sec         ");
    EXPECT_EQ(records[2], "  1%, 2 min remaining, 1.00 MB/sec         ");
    // 62 of 122 MB is 50.8%, shown as 50, with exactly 60 seconds left. One record later 59
    // seconds remain and the minutes disappear.
    EXPECT_EQ(records[62], " 50%, 1 min remaining, 1.00 MB/sec         ");
    EXPECT_EQ(records[63], " 51%, 59 sec remaining, 1.00 MB/sec         ");
    EXPECT_EQ(records[121], " 99%, 1 sec remaining, 1.00 MB/sec         ");
    EXPECT_EQ(records[122], "100%, 0 sec remaining, 1.00 MB/sec         ");
}

} // namespace
} // namespace simtest
