// The browse and job frames are hidden at start and built the first time something needs them:
// what was given to them before (a listing, a saved queue, a grown window) shows once they are.
#include "jobs/JobQueueFile.h"
#include "shell/Twips.h"
#include "shell/frmMain.h"
#include "support/AppFixture.h"
#include "support/CaseName.h"
#include "support/ListViews.h"
#include "tool/ToolGeneration.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>
#include <QVector>
#include <algorithm>

namespace {

const QByteArray kListedWorld = "console 127.0.0.1 size_mb=512\n"
                                "game 127.0.0.1 \"My Game\" startup=SLUS_200.01 size_kb=131072\n"
                                "game 127.0.0.1 Ico startup=SCUS_971.13 size_kb=131072 type=CD\n";

QByteArray SavedQueue(int jobs) {
    QVector<jobs::SavedJob> saved;
    for (int i = 0; i < jobs; ++i) {
        JobRow row;
        row.result = QStringLiteral("Pending");
        row.task = QStringLiteral("Copy to PC");
        row.source = QStringLiteral("127.0.0.1");
        row.destination = QStringLiteral("/tmp/game%1.iso").arg(i);
        row.name = QStringLiteral("Game %1").arg(i);
        saved.append({row, 0});
    }
    return jobs::SerializeJobQueue(saved);
}

// A control of a frame as the tests see it: looked up by name, without building anything.
QWidget* Existing(frmMain* w, const char* name) {
    return w->findChild<QWidget*>(QLatin1String(name));
}

QStringList ShortcutKeys(QWidget* scope) {
    QStringList keys;
    for (const QShortcut* shortcut : scope->findChildren<QShortcut*>()) {
        keys << shortcut->key().toString();
    }
    keys.sort();
    return keys;
}

class FramesOnFirstUseTest : public AppFixture {
protected:
    frmMain* Start(const QStringList& config = {}) {
        WriteConfig(QStringList{QStringLiteral("IP=127.0.0.1")} + config);
        WriteSimState(kListedWorld);
        echo->reachable.insert(QStringLiteral("127.0.0.1"));
        return StartMain();
    }
};

struct StartCase {
    const char* name;
    // jobs.cfg as the last run left it; none when negative.
    int savedJobs;
    bool jobFrameAtStart;
};

class FramesAtStartTest : public FramesOnFirstUseTest,
                          public ::testing::WithParamInterface<StartCase> {};

TEST_P(FramesAtStartTest, OnlyASavedQueueBuildsAFrameAtStart) {
    if (GetParam().savedJobs >= 0) {
        WriteFile(QStringLiteral("jobs.cfg"), SavedQueue(GetParam().savedJobs));
    }
    frmMain* w = Start();
    // What the tool can do is learnt after the first paint; that needs no frame either.
    ASSERT_TRUE(WaitFor([] { return !toolGeneration().Probing(); }));
    EXPECT_EQ(Existing(w, "fmBrowse"), nullptr);
    EXPECT_EQ(Existing(w, "lstHD"), nullptr);
    EXPECT_EQ(Existing(w, "fmJob") != nullptr, GetParam().jobFrameAtStart);
    EXPECT_EQ(Existing(w, "lstJob") != nullptr, GetParam().jobFrameAtStart);
    EXPECT_TRUE(w->fmInstall->isVisible());

    Click(w, "optJobQueue");
    ASSERT_TRUE(w->fmJob()->isVisible());
    const int rows = std::max(0, GetParam().savedJobs);
    EXPECT_EQ(test_support::RowCount(w->lstJob()), rows);
    for (QPushButton* button : {w->cmdStart(), w->cmdRemove(), w->cmdClear()}) {
        EXPECT_EQ(button->isEnabled(), rows > 0) << button->objectName().toStdString();
    }
    EXPECT_TRUE(w->cmdControls()->isEnabled());
    EXPECT_EQ(Existing(w, "fmBrowse"), nullptr) << "the job queue needs no browse frame";
}

INSTANTIATE_TEST_SUITE_P(Table, FramesAtStartTest,
                         ::testing::Values(StartCase{"NoSavedQueue", -1, false},
                                           StartCase{"EmptySavedQueue", 0, false},
                                           StartCase{"SavedQueueOfTwo", 2, true}),
                         CaseName());

TEST_F(FramesOnFirstUseTest, TheBrowseFrameComesUpInItsStartStateWhenFirstShown) {
    frmMain* w = Start();
    ASSERT_EQ(Existing(w, "lstHD"), nullptr);
    Click(w, "optBrowse");
    ASSERT_TRUE(w->fmBrowse()->isVisible());
    EXPECT_FALSE(w->fmInstall->isVisible());
    for (QPushButton* button : {w->cmdBackupHDD(), w->cmdBackupPS2(), w->cmdBackupPC(),
                                w->cmdEditGame(), w->cmdDelete()}) {
        EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
        EXPECT_FALSE(button->toolTip().isEmpty()) << button->objectName().toStdString();
    }
    EXPECT_EQ(w->lblGameCount()->text(), QStringLiteral("0 games"));
    EXPECT_EQ(w->lstHD()->header()->sectionSize(0), TwipsToPixels(1265));
    EXPECT_EQ(ShortcutKeys(w->lstHD()), (QStringList{"Del", "F2"}));
    // Back to Install and to Browse again: the one frame, shown and hidden.
    Click(w, "optInstall");
    EXPECT_FALSE(w->fmBrowse()->isVisible());
    Click(w, "optBrowse");
    EXPECT_TRUE(w->lstHD()->isVisible());
}

TEST_F(FramesOnFirstUseTest, AListingReadWhileInstallIsShownIsThereInBrowse) {
    frmMain* w = Start();
    Click(w, "cmdAttach");
    ASSERT_TRUE(WaitFor([&] { return w->cmdAddGame->isEnabled(); }));
    ASSERT_TRUE(w->fmInstall->isVisible());

    Click(w, "optBrowse");
    EXPECT_EQ(test_support::ColumnTexts(w->lstHD()), (QStringList{"My Game", "Ico"}));
    EXPECT_EQ(w->lblGameCount()->text(), QStringLiteral("2 games"));
    EXPECT_TRUE(w->cmdBackupPC()->isEnabled());
    EXPECT_TRUE(w->cmdBackupPS2()->isEnabled());
    EXPECT_FALSE(w->cmdEditGame()->isEnabled());
    // The panel's connections were made when the frame was built: one highlighted game
    // enables Edit, a search narrows the list and its count.
    test_support::ClickRow(w->lstHD(), 1);
    EXPECT_TRUE(w->cmdEditGame()->isEnabled());
    w->txtSearch()->setText(QStringLiteral("ico"));
    EXPECT_EQ(test_support::ColumnTexts(w->lstHD()), (QStringList{"Ico"}));
    EXPECT_EQ(w->lblGameCount()->text(), QStringLiteral("1 of 2 games"));
}

// The window grows either through the size kept from the last run (before the first show) or
// by the user after the start; the frame built later takes its share all the same.
struct GrownCase {
    const char* name;
    const char* option;
    bool storedSize;
    QWidget* (*list)(frmMain&);
    QWidget* (*button)(frmMain&);
    // The column that takes the extra width, and the button that keeps to the right edge.
    int wideColumn;
    bool buttonFollowsRightEdge;
};

class GrownWindowTest : public FramesOnFirstUseTest,
                        public ::testing::WithParamInterface<GrownCase> {};

TEST_P(GrownWindowTest, AFrameBuiltLaterTakesItsShareOfTheRoom) {
    const GrownCase& row = GetParam();
    const int width = frmMain::kWidth + 3000;
    const int height = frmMain::kHeightCompact + 1500;
    frmMain* w = row.storedSize ? Start({QStringLiteral("width=%1").arg(width),
                                         QStringLiteral("height=%1").arg(height)})
                                : Start();
    if (!row.storedSize) {
        w->ResizeTwips(width, height);
    }
    ASSERT_EQ(w->WidthTwips(), width);
    Click(w, row.option);
    auto* list = qobject_cast<QTreeView*>(row.list(*w));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->isVisible());
    const QRect grownList = list->geometry();
    const QRect grownButton = row.button(*w)->geometry();
    const int grownColumn = list->columnWidth(row.wideColumn);
    const int otherColumn = list->columnWidth(row.wideColumn == 0 ? 1 : 0);

    w->ResizeTwips(frmMain::kWidth, frmMain::kHeightCompact);
    const int dw = TwipsToPixels(width - 90) - TwipsToPixels(frmMain::kWidth - 90);
    const int dh = TwipsToPixels(height - 480) - TwipsToPixels(frmMain::kHeightCompact - 480);
    EXPECT_EQ(grownList.size(), list->geometry().size() + QSize(dw, dh));
    EXPECT_EQ(grownList.topLeft(), list->geometry().topLeft());
    EXPECT_EQ(grownButton,
              row.button(*w)->geometry().translated(row.buttonFollowsRightEdge ? dw : 0, dh));
    EXPECT_EQ(grownColumn, list->columnWidth(row.wideColumn) + dw);
    EXPECT_EQ(otherColumn, list->columnWidth(row.wideColumn == 0 ? 1 : 0));
}

QWidget* GameList(frmMain& w) {
    return w.lstHD();
}
QWidget* JobList(frmMain& w) {
    return w.lstJob();
}
QWidget* DeleteButton(frmMain& w) {
    return w.cmdDelete();
}
QWidget* BackButton(frmMain& w) {
    return w.cmdControls();
}

INSTANTIATE_TEST_SUITE_P(
    Table, GrownWindowTest,
    ::testing::Values(
        GrownCase{"BrowseInAStoredSize", "optBrowse", true, GameList, DeleteButton, 0, false},
        GrownCase{"BrowseAfterAResize", "optBrowse", false, GameList, DeleteButton, 0, false},
        GrownCase{"JobsInAStoredSize", "optJobQueue", true, JobList, BackButton, 4, true},
        GrownCase{"JobsAfterAResize", "optJobQueue", false, JobList, BackButton, 4, true}),
    CaseName());

// The frame of each focusable control that Tab reaches, in Tab's order, each frame once.
QStringList FramesInTabOrder(frmMain* w) {
    const QList<QWidget*> frames{w->fmMain,     w->fmNavigation, w->fmInstall,
                                 w->fmBrowse(), w->fmOutput,     w->fmJob()};
    QStringList order;
    QWidget* first = w->nextInFocusChain();
    QWidget* at = first;
    do {
        if ((at->focusPolicy() & Qt::TabFocus) && !at->objectName().isEmpty()) {
            for (QWidget* frame : frames) {
                if (frame->isAncestorOf(at)) {
                    if (order.isEmpty() || order.last() != frame->objectName()) {
                        order << frame->objectName();
                    }
                    break;
                }
            }
        }
        at = at->nextInFocusChain();
    } while (at && at != first);
    return order;
}

struct TabCase {
    const char* name;
    const char* firstBuilt;
};

class FrameTabOrderTest : public FramesOnFirstUseTest,
                          public ::testing::WithParamInterface<TabCase> {};

TEST_P(FrameTabOrderTest, TabVisitsTheFramesInTheirPlaceWhicheverIsBuiltFirst) {
    frmMain* w = Start();
    Click(w, GetParam().firstBuilt);
    Click(w, "optBrowse");
    Click(w, "optJobQueue");
    EXPECT_EQ(FramesInTabOrder(w), (QStringList{"fmMain", "fmNavigation", "fmInstall", "fmBrowse",
                                                "fmOutput", "fmJob"}));
    // With the pane shown, Tab leaves the game list's last button for the activity pane.
    Click(w, "cmdControls");
    ASSERT_TRUE(w->fmBrowse()->isVisible());
    Click(w, "chkOutput");
    w->cmdBackupPC()->setEnabled(true);
    w->cmdDelete()->setEnabled(true);
    ASSERT_TRUE(ActivateWindow(w));
    w->cmdDelete()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(w->cmdDelete()->hasFocus());
    QTest::keyClick(w->cmdDelete(), Qt::Key_Tab);
    EXPECT_TRUE(w->fmOutput->isAncestorOf(QApplication::focusWidget()))
        << QApplication::focusWidget()->objectName().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Table, FrameTabOrderTest,
                         ::testing::Values(TabCase{"BrowseFirst", "optBrowse"},
                                           TabCase{"JobsFirst", "optJobQueue"}),
                         CaseName());

} // namespace
