// Large work and faults: floods of output, tools that misbehave, long queues and listings,
// settings folders that refuse writes. After each the program still works, has lost nothing,
// and has left no descriptor or child process behind.
#include "jobs/HostPower.h"
#include "jobs/JobList.h"
#include "jobs/frmStatus.h"
#include "settings/frmSettings.h"
#include "shell/GuiSettings.h"
#include "shell/frmMain.h"
#include "support/AppFixture.h"
#include "support/FakeHostPower.h"
#include "support/ListViews.h"
#include "tool/Paths.h"
#include "tool/OutputKeeper.h"
#include "tool/QuoteIfSpaced.h"
#include "tool/ToolGeneration.h"
#include "tool/ToolSession.h"
#include "tool/cStdIO.h"
#include "tool/modMain.h"
#include "support/CaseName.h"
#include "support/Descriptors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Children of this process that still exist (running or not yet reaped).
int LiveChildren() {
    int children = 0;
    const QString me = QString::number(getpid());
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/") + pid + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly)) {
            continue;
        }
        const QByteArray text = stat.readAll();
        const qsizetype close = text.lastIndexOf(')');
        const QList<QByteArray> fields = text.mid(close + 2).split(' ');
        if (fields.size() > 1 && fields.at(1) == me.toLatin1()) {
            ++children;
        }
    }
    return children;
}

class StressTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        descriptorsBefore = OpenDescriptors();
        echo->reachable.insert(QStringLiteral("127.0.0.1"));
    }
    void TearDown() override {
        window.reset();
        // The probe of the tool's generation may still run when a test ends early.
        resetToolGeneration();
        EXPECT_EQ(LiveChildren(), 0) << "a child process was left behind";
        // Qt keeps a descriptor or two of its own for good once windows were shown; a leak per
        // tool run shows as far more than that (500 jobs run here).
        EXPECT_LE(OpenDescriptors(), descriptorsBefore + 4) << "descriptors were left open:\n"
                                                            << DescribeDescriptors();
        AppFixture::TearDown();
    }
    // Replaces the stand-in tool by the test child, which prints what its arguments say.
    void UseChildAsTool() {
        RemoveTool();
        ASSERT_TRUE(
            QFile::link(QStringLiteral(PS2DECK_CHILD_PATH), Path(QStringLiteral("hdl_dump"))));
    }
    frmMain* StartOn(const QByteArray& world) {
        WriteConfig({QStringLiteral("IP=127.0.0.1"), QStringLiteral("StayOnTop=0")});
        WriteSimState(world);
        frmMain* w = StartMain();
        dialogs->messages.clear();
        return w;
    }
    QStringList Results(frmMain* w) const {
        QStringList results;
        for (int i = 0; i < w->lstJob()->topLevelItemCount(); ++i) {
            results << w->lstJob()->topLevelItem(i)->text(0);
        }
        return results;
    }
    void AddCopy(frmMain* w, const QString& name, const QString& file) {
        PartsOf(*w).jobs->AddJob(QStringLiteral("Copy to PC"), QStringLiteral("127.0.0.1"),
                                 Path(file), name, {}, {}, {});
        PartsOf(*w).jobs->EnableJobButtons();
    }
    int descriptorsBefore = 0;
    FakeHostPower power;
};

// A listing is kept whole, but not beyond 64 MB: past that the tool is stopped, nothing more is
// kept, and the refresh says why it shows no games.
TEST_F(StressTest, ListingOverItsBoundIsStoppedAndReportedWithoutAList) {
    frmMain* w = StartOn("console 127.0.0.1\n"
                         "game 127.0.0.1 Ico startup=SCUS_971.13 size_kb=2048 type=CD\n");
    Click(w, "cmdAttach");
    ASSERT_EQ(test_support::RowCount(w->lstHD()), 1);
    WriteSimState("console 127.0.0.1\n"
                  "game 127.0.0.1 Ico startup=SCUS_971.13 size_kb=2048 type=CD\n"
                  "fault hdl_toc mode=flood bytes=1000000000000\n");
    qsizetype peak = 0;
    QObject::connect(PartsOf(*w).tool.get(), &ToolSession::ended, [&](const ToolResult&) {
        peak = qMax(peak, PartsOf(*w).tool->Runner()->LastKeptPeak());
    });
    Click(w, "cmdAttach");
    EXPECT_EQ(dialogs->Texts(),
              std::vector<QString>{QStringLiteral(
                  "The list of games could not be read: hdl_dump printed more than 64 MB.")});
    EXPECT_TRUE(PartsOf(*w).tool->LastResult().outputTruncated);
    EXPECT_LE(peak, OutputKeeper::kWholeLimitBytes);
    EXPECT_EQ(test_support::RowCount(w->lstHD()), 0);
    EXPECT_FALSE(w->cmdDelete()->isEnabled());
}

// The size of the flood: large enough to show that memory does not follow it, small enough
// for the sanitizers' build to stay quick.
#if defined(__SANITIZE_ADDRESS__)
constexpr qint64 kFloodBytes = qint64(20) << 20;
#else
constexpr qint64 kFloodBytes = qint64(200) << 20;
#endif

class FloodTest : public StressTest, public ::testing::WithParamInterface<qint64> {};

// A job keeps what its outcome needs, not its output: the bytes the runner holds stay under a
// fixed bound however much the tool prints, and the windows stay live throughout.
TEST_P(FloodTest, JobFloodIsReadWithBoundedMemory) {
    frmMain* w = StartOn(QByteArray("console 127.0.0.1\n"
                                    "game 127.0.0.1 Ico startup=SCUS_971.13 size_kb=2048 type=CD\n"
                                    "fault extract mode=flood bytes=") +
                         QByteArray::number(GetParam()) + "\n");
    AddCopy(w, QStringLiteral("Ico"), QStringLiteral("Ico.iso"));
    qsizetype peak = 0;
    QObject::connect(PartsOf(*w).tool.get(), &ToolSession::ended, [&](const ToolResult&) {
        peak = qMax(peak, PartsOf(*w).tool->Runner()->LastKeptPeak());
    });
    int ticks = 0;
    QTimer heartbeat;
    QObject::connect(&heartbeat, &QTimer::timeout, [&] { ++ticks; });
    heartbeat.start(100);
    Click(w, "optJobQueue");
    Click(w, "cmdStart");
    EXPECT_LE(peak, 2 * OutputKeeper::kTailChars + OutputKeeper::kLinesChars + 8192);
    EXPECT_GE(ticks, 1) << "window events were processed during the flood";
    EXPECT_FALSE(modMain().JobsRunning);
}

INSTANTIATE_TEST_SUITE_P(Sizes, FloodTest, ::testing::Values(kFloodBytes),
                         [](const auto& info) { return std::to_string(info.param >> 20) + "MB"; });

TEST_F(StressTest, ToolThatClosesItsOutputButKeepsRunningEndsTheCommand) {
    frmMain* w = StartOn("console 127.0.0.1\nfault query mode=closeout ms=700\n");
    EXPECT_EQ(PartsOf(*w).tool->HDL_Command(QStringLiteral("query")), -1);
    EXPECT_TRUE(PartsOf(*w).tool->Runner()->Ready());
}

TEST_F(StressTest, NonExecutableToolFileIsReportedAndNothingBreaks) {
    frmMain* w = StartOn("console 127.0.0.1\n");
    RemoveTool();
    WriteFile(QStringLiteral("hdl_dump"), "this is not a program\n");
    EXPECT_EQ(PartsOf(*w).tool->HDL_Command(QStringLiteral("query")), -1);
    EXPECT_EQ(dialogs->messages.size(), 1u);
    EXPECT_TRUE(PartsOf(*w).tool->Runner()->Ready());
    // A queued job then ends with a readable error and the run finishes.
    dialogs->messages.clear();
    AddCopy(w, QStringLiteral("Ico"), QStringLiteral("Ico.iso"));
    Click(w, "optJobQueue");
    Click(w, "cmdStart");
    EXPECT_EQ(Results(w), QStringList{QStringLiteral(
                              "Error (hdl_dump could not be started: Permission denied)")});
    EXPECT_FALSE(modMain().JobsRunning);
}

TEST_F(StressTest, ToolThatIgnoresTheInterruptIsEndedAndTheJobReadsAborted) {
    frmMain* w = StartOn("set time_scale=0.05\nconsole 127.0.0.1\n"
                         // 20 s of transfer: it is still running when it is terminated.
                         "game 127.0.0.1 Ico startup=SCUS_971.13 size_kb=8388608 type=CD\n"
                         "fault extract mode=normal ignore_sigint=yes\n");
    AddCopy(w, QStringLiteral("Ico"), QStringLiteral("Ico.iso"));
    AddCopy(w, QStringLiteral("Ico"), QStringLiteral("Ico2.iso"));
    // Pressed as the first job's transfer reports, from the run's own loop: a busy machine
    // cannot make it come before the run or after the job.
    WhileOutputArrives(w, QStringLiteral("extract"), [w] {
        QTimer::singleShot(0, w, [w] {
            if (frmStatus* status = StatusWindow(w)) {
                status->cmdStop->click();
            }
        });
    });
    Click(w, "optJobQueue");
    Click(w, "cmdStart");
    EXPECT_EQ(Results(w), (QStringList{QStringLiteral("Aborted"), QStringLiteral("Aborted")}));
    int extracts = 0;
    for (const QStringList& run : ToolRuns()) {
        extracts += run.value(0) == QStringLiteral("extract") ? 1 : 0;
    }
    EXPECT_EQ(extracts, 1) << "the second job never started";
    EXPECT_TRUE(power.requests.empty());
}

struct FaultCase {
    const char* name;
    const char* fault;
    const char* result;
};

class SimFaultTest : public StressTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(SimFaultTest, FaultGivesItsRowTextAndTheNextJobRuns) {
    frmMain* w = StartOn(QByteArray("console 127.0.0.1\n"
                                    "game 127.0.0.1 Ico startup=SCUS_971.13 size_kb=40960 type=CD\n"
                                    "fault extract times=1 ") +
                         GetParam().fault + "\n");
    AddCopy(w, QStringLiteral("Ico"), QStringLiteral("first.iso"));
    AddCopy(w, QStringLiteral("Ico"), QStringLiteral("second.iso"));
    Click(w, "optJobQueue");
    Click(w, "cmdStart");
    EXPECT_EQ(Results(w),
              (QStringList{QLatin1String(GetParam().result), QStringLiteral("Complete")}));
    EXPECT_TRUE(QFile::exists(Path(QStringLiteral("second.iso"))));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SimFaultTest,
    ::testing::Values(
        FaultCase{"ConnectionLostAt40", "mode=fail at=40 error=connreset",
                  "Error (00000068 (104): Connection reset by peer)"},
        FaultCase{"DiskFull", "mode=fail at=40 error=diskfull", "Error (Insufficient disk space)"},
        FaultCase{"FileExists", "mode=fail error=exists", "Error (File exists)"},
        FaultCase{"DeviceNotReady", "mode=fail error=notready",
                  "Error (0000007b (123): No medium found)"},
        FaultCase{"Crash", "mode=crash at=40", "Error (hdl_dump was killed by signal 6)"}),
    CaseName());

TEST_F(StressTest, FiveHundredQueuedJobsAllRun) {
    QByteArray world = "set time_scale=0\nconsole 127.0.0.1 size_mb=9999999\n"
                       "game 127.0.0.1 Ico startup=SCUS_971.13 size_kb=2048 type=CD\n";
    frmMain* w = StartOn(world);
    QDir().mkpath(Path(QStringLiteral("copies")));
    // One run first, so that what Qt opens once for good is open before the count is taken.
    AddCopy(w, QStringLiteral("Ico"), QStringLiteral("first.iso"));
    Click(w, "optJobQueue");
    Click(w, "cmdStart");
    const int afterOneRun = OpenDescriptors();
    w->cmdClear()->click();
    for (int i = 0; i < 500; ++i) {
        AddCopy(w, QStringLiteral("Ico"), QStringLiteral("copies/%1.iso").arg(i));
    }
    Click(w, "cmdStart");
    EXPECT_LE(OpenDescriptors(), afterOneRun + 2) << "descriptors pile up run after run:\n"
                                                  << DescribeDescriptors();
    const QStringList results = Results(w);
    ASSERT_EQ(results.size(), 500);
    EXPECT_EQ(results.count(QStringLiteral("Complete")), 500);
    EXPECT_EQ(QDir(Path(QStringLiteral("copies"))).entryList(QDir::Files).size(), 500);
}

TEST_F(StressTest, TocOfThreeThousandGamesIsListedWhole) {
    QByteArray world = "console 127.0.0.1 size_mb=99999999\n";
    for (int i = 0; i < 3000; ++i) {
        world += "game 127.0.0.1 \"Game " + QByteArray::number(i) +
                 " of the big disk\" startup=SLUS_" + QByteArray::number(100 + i % 900) +
                 ".01 size_kb=1024 type=DVD\n";
    }
    frmMain* w = StartOn(world);
    Click(w, "cmdAttach");
    ASSERT_EQ(test_support::RowCount(w->lstHD()), 3000);
    EXPECT_EQ(test_support::RowTexts(w->lstHD(), 2999).value(0),
              QStringLiteral("Game 2999 of the big disk"));
    EXPECT_TRUE(w->cmdAddGame->isEnabled()) << "the space line after the games was read";
}

// A folder of its own on a tiny filesystem that can be filled, when this process may mount one.
class FullFolderTest : public StressTest {
protected:
    void SetUp() override {
        StressTest::SetUp();
        small = Path(QStringLiteral("small"));
        QDir().mkpath(small);
        if (geteuid() != 0 ||
            mount("tmpfs", small.toLocal8Bit().constData(), "tmpfs", 0, "size=64k") != 0) {
            GTEST_SKIP() << "needs root and mount rights for a small tmpfs";
        }
        mounted = true;
    }
    void TearDown() override {
        window.reset();
        // The tool's probe outlives the window and runs in the program folder, which is the small
        // filesystem here: while it runs the filesystem is busy and stays mounted.
        resetToolGeneration();
        if (mounted) {
            EXPECT_EQ(umount(small.toLocal8Bit().constData()), 0)
                << "the small filesystem stays mounted: " << strerror(errno);
        }
        StressTest::TearDown();
    }
    void Fill() {
        QFile filler(small + QStringLiteral("/filler"));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }
    QString small;
    bool mounted = false;
};

TEST_F(FullFolderTest, SettingsWritesIntoAFullFolderLoseNothing) {
    SetAppDirForTests(small);
    ASSERT_TRUE(QFile::link(QStringLiteral(PS2DECK_SIM_PATH), small + QStringLiteral("/hdl_dump")));
    QFile config(small + QStringLiteral("/config.cfg"));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write("[hdl_dump]\r\nIP=127.0.0.1\r\nStayOnTop=0\r\nhdl_config=" +
                 (small + QStringLiteral("/hdl_dump.conf")).toUtf8() + "\r\n");
    config.close();
    QFile conf(small + QStringLiteral("/hdl_dump.conf"));
    ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
    conf.write("\"use_compression\" = \"yes\"\n# mine\n");
    conf.close();
    const QByteArray configBefore = [&] {
        config.open(QIODevice::ReadOnly);
        return config.readAll();
    }();
    config.close();
    Fill();

    frmMain* w = StartMain();
    w->txtIP->setText(QStringLiteral("127.0.0.2 with a much longer text than there is room for"));
    SettingsWindow(w)->Unload();
    QFile again(small + QStringLiteral("/config.cfg"));
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), configBefore);
    QFile confAgain(small + QStringLiteral("/hdl_dump.conf"));
    ASSERT_TRUE(confAgain.open(QIODevice::ReadOnly));
    EXPECT_EQ(confAgain.readAll(), QByteArray("\"use_compression\" = \"yes\"\n# mine\n"));
    EXPECT_FALSE(dialogs->messages.empty()) << "the failed save of hdl_dump.conf is reported";
    SetAppDirForTests(dir->path());
}

} // namespace
