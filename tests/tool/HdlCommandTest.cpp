// HDL_Command's passes and results against the stand-in tool and a busy runner.
#include "tool/QuoteIfSpaced.h"
#include "shell/frmMain.h"
#include "support/AppFixture.h"
#include "tool/ToolSession.h"
#include "tool/cStdIO.h"

#include <QElapsedTimer>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>

namespace {

const QString kToolMissing = QStringLiteral(
    "An unknown error has occurred. Please try restarting the program and make sure that no "
    "other hdl_dump process is still running.");

class HdlCommandTest : public AppFixture {};

TEST_F(HdlCommandTest, CommandWithOutputRunsOnceAndReturnsOne) {
    WriteSimState("disk hdd1:\n");
    frmMain* w = BuildMain();
    w->chkOutput->setChecked(true);
    EXPECT_EQ(PartsOf(*w).tool->HDL_Command(QStringLiteral("query")), 1);
    EXPECT_EQ(ToolRuns(), (QList<QStringList>{{QStringLiteral("query")}}));
    EXPECT_EQ(w->txtCommand()->text(), QStringLiteral("query"));
    // The open pane shows the last chunk read, which ends the output.
    const QString shown = w->txtOutput()->toPlainText();
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_TRUE(PartsOf(*w).tool->LastOutput().endsWith(shown));
    EXPECT_TRUE(dialogs->messages.empty());
}

// A delete that succeeds prints nothing; running it again would delete a second game.
TEST_F(HdlCommandTest, SilentCommandRunsExactlyOnceWithoutAMessage) {
    WriteSimState("disk hdd1:\ngame hdd1: Ico size_kb=1024\ngame hdd1: Ico size_kb=1024\n");
    frmMain* w = BuildMain();
    EXPECT_EQ(PartsOf(*w).tool->HDL_Command(QStringLiteral("delete hdd1: Ico")), -1);
    EXPECT_EQ(ToolRuns().size(), 1);
    EXPECT_TRUE(dialogs->messages.empty());
    EXPECT_EQ(ReadFile(QStringLiteral("hdl_dump_sim.state")).count("game hdd1: Ico"), 1);
}

// Trying again cannot bring a missing file back, so the user learns it at once.
TEST_F(HdlCommandTest, MissingToolIsReportedAtOnceWithoutRetries) {
    RemoveTool();
    frmMain* w = BuildMain();
    const std::shared_ptr<int> starts = CountCommandStarts(w);
    EXPECT_EQ(PartsOf(*w).tool->HDL_Command(QStringLiteral("query")), -1);
    EXPECT_EQ(*starts, 1) << "no retries";
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].icon, MsgIcon::Warning);
    EXPECT_EQ(dialogs->messages[0].text,
              QStringLiteral("hdl_dump was not found. Place it in the same directory as this "
                             "program and try again."));
}

TEST_F(HdlCommandTest, BusyRunnerGivesFourPassesOneWarningAndMinusOne) {
    frmMain* w = BuildMain();
    qint16 nested = 0;
    qint64 waited = 0;
    QTimer::singleShot(50, w, [&] {
        QElapsedTimer clock;
        clock.start();
        nested = PartsOf(*w).tool->HDL_Command(QStringLiteral("query"));
        waited = clock.elapsed();
        PartsOf(*w).tool->Runner()->Cancel();
    });
    // A silent child keeps the runner busy until the four passes are over, however long a busy
    // machine makes them take; then it is ended.
    PartsOf(*w).tool->Runner()->ExecuteCommand(QuoteIfSpaced(QStringLiteral(PS2DECK_CHILD_PATH)) +
                                               QStringLiteral(" sleep 60000"));
    EXPECT_EQ(nested, -1);
    EXPECT_GE(waited, 5900);
    EXPECT_EQ(dialogs->Texts(), std::vector<QString>{kToolMissing});
    EXPECT_TRUE(ToolRuns().isEmpty());
}

TEST_F(HdlCommandTest, OutputFieldShowsOnlyTheLastChunkOfALongOutput) {
    QByteArray state = "disk hdd1: size_mb=999999\n";
    for (int i = 0; i < 200; ++i) {
        state += "game hdd1: \"Game number " + QByteArray::number(i) +
                 "\" startup=SLUS_200.00 size_kb=1024 type=CD\n";
    }
    WriteSimState(state);
    frmMain* w = BuildMain();
    w->chkOutput->setChecked(true);
    EXPECT_EQ(PartsOf(*w).tool->HDL_Command(QStringLiteral("hdl_toc hdd1:")), 1);
    const QString shown = w->txtOutput()->toPlainText();
    EXPECT_LT(shown.size(), PartsOf(*w).tool->LastOutput().size());
    EXPECT_LE(shown.size(), 4096);
    EXPECT_TRUE(PartsOf(*w).tool->LastOutput().endsWith(shown));
}

TEST_F(HdlCommandTest, ExecuteRefusesWhileTheRunnerIsBusy) {
    frmMain* w = BuildMain();
    QTimer::singleShot(50, w, [&] {
        PartsOf(*w).tool->HDL_Execute(QStringLiteral("initialize hdd1:"));
        PartsOf(*w).tool->Runner()->Cancel();
    });
    // Busy until the refused command has been tried, then ended.
    PartsOf(*w).tool->Runner()->ExecuteCommand(QuoteIfSpaced(QStringLiteral(PS2DECK_CHILD_PATH)) +
                                               QStringLiteral(" sleep 60000"));
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].icon, MsgIcon::Critical);
    EXPECT_EQ(dialogs->messages[0].text, QStringLiteral("Unexpected error."));
    EXPECT_TRUE(ToolRuns().isEmpty());
}

TEST_F(HdlCommandTest, WaitWithEventsWaitsAtLeastItsTime) {
    QElapsedTimer clock;
    clock.start();
    WaitWithEvents(0.3);
    EXPECT_GE(clock.elapsed(), 290);
}

} // namespace
