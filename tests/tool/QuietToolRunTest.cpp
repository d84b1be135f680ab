// The out-of-sight runs (the generation probe, a copy's fresh listing) start, read and end their
// tool as every command does: the bytes of each argument reach it unchanged, what the program
// keeps of its output is bounded, its helpers end with it, and a quitting program leaves none.
#include "shell/frmMain.h"
#include "support/AppFixture.h"
#include "support/Processes.h"
#include "tool/ByteText.h"
#include "tool/QuietToolRun.h"
#include "tool/ToolGeneration.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using test_support::LiveChildren;
using test_support::ProcessAlive;

const QString kChild = QStringLiteral(PS2DECK_CHILD_PATH);

TEST(QuietToolRunTest, BytesThatAreNotUtf8ComeBackUnchanged) {
    QuietToolRun run;
    // "Jos\xE9 Fiesta" in an 8-bit code page, then a UTF-8 title, split over two writes.
    const ToolResult result = run.Run(kChild,
                                      {QStringLiteral("out"), QStringLiteral("Jos\\xe9 Fiesta\\n\\xc3"),
                                       QStringLiteral("out"), QStringLiteral("\\xa9t\\xe9\\n")},
                                      QString(), 10000);
    ASSERT_EQ(result.end, ToolResult::End::Exited);
    EXPECT_EQ(bytetext::Encode(result.output), QByteArray("Jos\xe9 Fiesta\n\xc3\xa9t\xe9\n"));
    EXPECT_TRUE(result.output.startsWith(QStringLiteral("Jos")));
    EXPECT_TRUE(result.output.contains(QString::fromUtf8("\xc3\xa9t")));
}

// A source path or title holds any bytes; each argument reaches the tool as exactly those bytes,
// as one argument, and nothing in it is read by a shell.
TEST(QuietToolRunTest, EachArgumentReachesTheToolAsItsBytes) {
    const QList<QByteArray> arguments = {
        "hdd1:",       QByteArray("caf\xe9 \xff\xfe", 7), "two  blanks", "", "\"quoted\"",
        "$(touch x) `y` ; | & *", "-", QByteArray("\xc3\xa9t\xc3\xa9")};
    QStringList words = {QStringLiteral("argv")};
    for (const QByteArray& argument : arguments) {
        words << bytetext::Decode(argument);
    }
    QuietToolRun run;
    const ToolResult result = run.Run(kChild, words, QString(), 10000);
    ASSERT_TRUE(result.succeeded()) << result.startError.toStdString();
    QByteArray expected = "argv\n";
    for (const QByteArray& argument : arguments) {
        expected += argument + '\n';
    }
    EXPECT_EQ(bytetext::Encode(result.output), expected);
}

// A tool that prints without end: the program holds at most its bound, stops the tool, and the
// run reads as cut short instead of as a listing.
TEST(QuietToolRunTest, OutputPastTheBoundIsNotKeptAndEndsTheRun) {
    constexpr qsizetype kBound = 256 * 1024;
    QuietToolRun run;
    run.SetMaxOutputBytes(kBound);
    const ToolResult result = run.Run(kChild,
                                      {QStringLiteral("bytes"), QStringLiteral("8000000"),
                                       QStringLiteral("sleep"), QStringLiteral("60000")},
                                      QString(), 0);
    EXPECT_TRUE(result.outputTruncated);
    EXPECT_LE(run.PeakBytes(), kBound);
    EXPECT_LE(result.output.size(), kBound);
    EXPECT_FALSE(result.succeeded());
    EXPECT_EQ(LiveChildren(), 0);
}

TEST(QuietToolRunTest, ATimeOutEndsTheToolAndReadsAsInterrupted) {
    QuietToolRun run;
    const ToolResult result =
        run.Run(kChild, {QStringLiteral("sleep"), QStringLiteral("60000")}, QString(), 50);
    EXPECT_TRUE(result.interrupted);
    EXPECT_EQ(result.end, ToolResult::End::Signalled);
    EXPECT_EQ(result.signal, SIGINT);
    EXPECT_EQ(LiveChildren(), 0);
}

TEST(QuietToolRunTest, AToolThatCannotStartIsAFailedStart) {
    QuietToolRun run;
    const ToolResult result =
        run.Run(QStringLiteral("/nonexistent/hdl_dump"), {}, QString(), 10000);
    EXPECT_EQ(result.end, ToolResult::End::FailedToStart);
    EXPECT_EQ(result.startErrno, ENOENT);
    EXPECT_FALSE(run.Running());
}

class QuietToolRunToolTest : public AppFixture {
protected:
    // The quit comes from inside the wait, as a close of the last window would.
    template <typename Wait> qint64 QuitDuring(Wait wait) {
        QElapsedTimer clock;
        clock.start();
        bool returned = false;
        QTimer::singleShot(0, [&] {
            QTimer::singleShot(100, [] { QCoreApplication::quit(); });
            wait();
            returned = true;
        });
        QCoreApplication::exec();
        EXPECT_TRUE(returned);
        return clock.elapsed();
    }
};

// A helper of the tool that holds the pipe after the tool has exited neither keeps the run
// going nor outlives it.
TEST_F(QuietToolRunToolTest, HelperOfTheToolEndsWithTheRun) {
    WriteSimState("disk hdd1:\nfault hdl_toc mode=fork ms=60000\n");
    QuietToolRun run;
    QElapsedTimer clock;
    clock.start();
    const ToolResult result =
        run.Run(Path(QStringLiteral("hdl_dump")),
                {QStringLiteral("hdl_toc"), QStringLiteral("hdd1:")}, QString(), 30000);
    EXPECT_LT(clock.elapsed(), 20000) << "the run waited for the helper";
    const QRegularExpressionMatch holder =
        QRegularExpression(QStringLiteral("holder (\\d+)")).match(result.output);
    ASSERT_TRUE(holder.hasMatch()) << result.output.toStdString();
    const qint64 pid = holder.captured(1).toLongLong();
    EXPECT_TRUE(WaitFor([pid] { return !ProcessAlive(pid); }, 5000)) << "the helper lives on";
    EXPECT_EQ(result.end, ToolResult::End::Exited);
}

// A copy's fresh listing still going when the program quits: the wait ends at once, the tool
// with it, and the listing is not taken for the source's games.
TEST_F(QuietToolRunToolTest, QuitDuringARunEndsItAndItsTool) {
    WriteSimState("disk hdd1:\nfault hdl_toc mode=hang\n");
    QuietToolRun run;
    ToolResult result;
    const qint64 ms = QuitDuring([&] {
        result = run.Run(Path(QStringLiteral("hdl_dump")),
                         {QStringLiteral("hdl_toc"), QStringLiteral("hdd1:")}, QString(), 0);
    });
    EXPECT_LT(ms, 30000);
    EXPECT_TRUE(result.interrupted);
    EXPECT_FALSE(result.succeeded());
    EXPECT_EQ(LiveChildren(), 0);
}

// The probe of a tool that never answers, while a command waits for it: a quit ends the wait,
// the probe's tool, and starts no further step of the probe.
TEST_F(QuietToolRunToolTest, QuitDuringTheCapabilityWaitLeavesNoProbe) {
    RemoveTool();
    WriteFile(QStringLiteral("hdl_dump"),
              "#!/bin/sh\necho \"$*\" >> \"$HOME/probe.log\"\nexec sleep 60\n");
    QFile::setPermissions(Path(QStringLiteral("hdl_dump")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const qint64 ms = QuitDuring([] { toolGeneration().AwaitCapabilities(); });
    EXPECT_LT(ms, 30000);
    EXPECT_FALSE(toolGeneration().Probing());
    EXPECT_EQ(LiveChildren(), 0);
    EXPECT_EQ(ReadFile(QStringLiteral("probe.log")), QByteArray("\n")) << "one probe step only";
}

// A probe started at start-up that nobody waits for ends with the program's event loop.
TEST_F(QuietToolRunToolTest, QuitDuringAProbeNobodyWaitsForLeavesNoProbe) {
    RemoveTool();
    WriteFile(QStringLiteral("hdl_dump"), "#!/bin/sh\nexec sleep 60\n");
    QFile::setPermissions(Path(QStringLiteral("hdl_dump")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    toolGeneration().StartIfChanged();
    ASSERT_TRUE(toolGeneration().Probing());
    QTimer::singleShot(100, [] { QCoreApplication::quit(); });
    QCoreApplication::exec();
    EXPECT_FALSE(toolGeneration().Probing());
    EXPECT_EQ(LiveChildren(), 0);
}

} // namespace
