// The end of a run through clicks: Stop once the last job's tool has ended, a Stop between two
// jobs, and "Start Job List" while the closing refresh is still reading the games.
#include "JobsFixture.h"
#include "support/ListViews.h"
#include "tool/ToolSession.h"
#include "tool/modMain.h"

#include <QLabel>
#include <QTest>

namespace {

class RunEndTest : public JobsFixture {};

TEST_F(RunEndTest, StopIsDisabledOnceTheLastJobsToolHasEnded) {
    // The power-off runs on its own, unannounced: it takes a while here, so the press below is
    // made while it runs.
    frmMain* w = Start({"TurnOffPS2=1", "TurnOffPC=1"},
                       "fault poweroff mode=normal delay_ms=300\n" + kFastWorld);
    AddInstall(w, QStringLiteral("A"));
    AddInstall(w, QStringLiteral("B"));
    ClearRuns();
    std::vector<bool> stopEnabled;
    const auto pressStop = [w, &stopEnabled] {
        frmStatus* status = StatusWindow(w);
        ASSERT_NE(status, nullptr);
        stopEnabled.push_back(status->cmdStop->isEnabled());
        QTest::mouseClick(status->cmdStop, Qt::LeftButton);
    };
    // During the power-off, and again as the closing refresh's listing arrives, the user presses
    // Stop.
    When([this] { return ToolStarted(QStringLiteral("poweroff")); }, pressStop);
    WhileOutputArrives(w, QStringLiteral("hdl_toc"), pressStop);
    RunJobs(w);
    EXPECT_EQ(stopEnabled, (std::vector<bool>{false, false}));
    EXPECT_EQ(Results(w), (QStringList{"Complete", "Complete"}));
    EXPECT_EQ(power->Kinds(), QStringList{"shutdown"}) << "the chosen power action still runs";
    EXPECT_EQ(RunsOf(QStringLiteral("poweroff")).size(), 1);
    EXPECT_EQ(RunsOf(QStringLiteral("hdl_toc")).size(), 1);
    EXPECT_FALSE(modMain().StopRequested);
}

TEST_F(RunEndTest, StopBetweenTwoJobsStartsNoFurtherJob) {
    frmMain* w = Start({"TurnOffPC=1"});
    for (const char* name : {"A", "B", "C"}) {
        AddInstall(w, QLatin1String(name));
    }
    ClearRuns();
    // Stop lands right after the first job's tool has ended, before the runner looks again.
    bool pressed = false;
    QObject::connect(PartsOf(*w).tool.get(), &ToolSession::ended, w, [w, &pressed] {
        if (pressed || !StatusWindow(w)) {
            return;
        }
        pressed = true;
        QTimer::singleShot(0, w, [w] {
            if (frmStatus* status = StatusWindow(w)) {
                QTest::mouseClick(status->cmdStop, Qt::LeftButton);
            }
        });
    });
    RunJobs(w);
    EXPECT_TRUE(pressed);
    EXPECT_EQ(RunsOf(QStringLiteral("inject_dvd")).size(), 1);
    EXPECT_EQ(Results(w), (QStringList{"Complete", "Aborted", "Aborted"}))
        << "the job that ran keeps its result";
    EXPECT_TRUE(power->requests.empty());
    EXPECT_EQ(RunsOf(QStringLiteral("hdl_toc")).size(), 1) << "the closing refresh still runs";
}

TEST_F(RunEndTest, StartJobListDuringTheClosingRefreshDoesNothing) {
    frmMain* w = Start();
    AddInstall(w, QStringLiteral("A"));
    ClearRuns();
    bool clicked = false;
    WhileOutputArrives(w, QStringLiteral("hdl_toc"), [w, &clicked] {
        ASSERT_NE(StatusWindow(w), nullptr) << "the listing is the run's closing refresh";
        clicked = true;
        QTest::mouseClick(w->cmdStart(), Qt::LeftButton);
    });
    RunJobs(w);
    EXPECT_TRUE(clicked);
    EXPECT_EQ(RunsOf(QStringLiteral("inject_dvd")).size(), 1);
    EXPECT_EQ(RunsOf(QStringLiteral("hdl_toc")).size(), 1);
    EXPECT_EQ(Results(w), QStringList{"Complete"});
    EXPECT_TRUE(dialogs->messages.empty());
    EXPECT_TRUE(test_support::ColumnTexts(w->lstHD()).contains(QStringLiteral("A")))
        << "the closing refresh's listing is shown";
    EXPECT_FALSE(modMain().JobsRunning);
    EXPECT_TRUE(w->cmdStart()->isEnabled()) << "the button works again after the run";
}

} // namespace
