// The end of a run through clicks: Stop once the last job's tool has ended, a Stop between two
// jobs, and "Start Job List" while the closing refresh is still reading the games.
#include "JobsFixture.h"
#include "support/ListViews.h"
#include "tool/ToolSession.h"
#include "tool/modMain.h"

#include <QLabel>
#include <QTest>

namespace {

class RunEndTest : public JobsFixture {
protected:
    // A world whose power-off and listings take a while, so a test can act while they run.
    static QByteArray SlowEnd() {
        return QByteArray("fault poweroff mode=normal delay_ms=300\n"
                          "fault hdl_toc mode=normal delay_ms=300\n") +
               kFastWorld;
    }
};

TEST_F(RunEndTest, StopIsDisabledOnceTheLastJobsToolHasEnded) {
    frmMain* w = Start({"TurnOffPS2=1", "TurnOffPC=1"}, SlowEnd());
    AddInstall(w, QStringLiteral("A"));
    AddInstall(w, QStringLiteral("B"));
    ClearRuns();
    std::vector<bool> stopEnabled;
    // During the power-off and again during the closing refresh the user presses Stop.
    for (const char* command : {"poweroff", "hdl_toc"}) {
        When([this, command] { return ToolStarted(QLatin1String(command)); },
             [w, &stopEnabled] {
                 frmStatus* status = StatusWindow(w);
                 ASSERT_NE(status, nullptr);
                 stopEnabled.push_back(status->cmdStop->isEnabled());
                 QTest::mouseClick(status->cmdStop, Qt::LeftButton);
             });
    }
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
    frmMain* w = Start({}, SlowEnd());
    AddInstall(w, QStringLiteral("A"));
    ClearRuns();
    bool clicked = false;
    When([this, w] { return ToolStarted(QStringLiteral("hdl_toc")) && StatusWindow(w); },
         [w, &clicked] {
             clicked = true;
             QTest::mouseClick(w->cmdStart, Qt::LeftButton);
         });
    RunJobs(w);
    EXPECT_TRUE(clicked);
    EXPECT_EQ(RunsOf(QStringLiteral("inject_dvd")).size(), 1);
    EXPECT_EQ(RunsOf(QStringLiteral("hdl_toc")).size(), 1);
    EXPECT_EQ(Results(w), QStringList{"Complete"});
    EXPECT_TRUE(dialogs->messages.empty());
    EXPECT_TRUE(test_support::ColumnTexts(w->lstHD).contains(QStringLiteral("A")))
        << "the closing refresh's listing is shown";
    EXPECT_FALSE(modMain().JobsRunning);
    EXPECT_TRUE(w->cmdStart->isEnabled()) << "the button works again after the run";
}

} // namespace
