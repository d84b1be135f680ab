// The browse, job and activity frames are hidden at start and built the first time something
// needs them: what was given to them before (a listing, a saved queue, a tool's output, a grown
// window) shows once they are.
#include "jobs/JobQueueFile.h"
#include "shell/Twips.h"
#include "shell/WindowFonts.h"
#include "shell/frmMain.h"
#include "support/AppFixture.h"
#include "support/CaseName.h"
#include "support/ListViews.h"
#include "tool/ToolGeneration.h"
#include "tool/ToolSession.h"
#include "tool/cStdIO.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>
#include <QVector>
#include <algorithm>
#include <vector>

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

const char* const kPaneControls[] = {"fmOutput", "lblCommand", "txtCommand", "txtOutput"};

struct PaneStartCase {
    const char* name;
    const char* viewOutput;
    bool builtAtStart;
};

class PaneAtStartTest : public FramesOnFirstUseTest,
                        public ::testing::WithParamInterface<PaneStartCase> {};

TEST_P(PaneAtStartTest, OnlyAPaneLeftOpenIsBuiltAtStartAndEitherOpensTheSame) {
    frmMain* w = Start({QStringLiteral("ViewOutput=") + QLatin1String(GetParam().viewOutput)});
    ASSERT_TRUE(WaitFor([] { return !toolGeneration().Probing(); }));
    EXPECT_EQ(w->chkOutput->isChecked(), GetParam().builtAtStart);
    for (const char* name : kPaneControls) {
        EXPECT_EQ(Existing(w, name) != nullptr, GetParam().builtAtStart) << name;
    }
    if (!GetParam().builtAtStart) {
        Click(w, "chkOutput");
    }
    EXPECT_EQ(w->HeightTwips(), frmMain::kHeightWithOutput);
    auto* output = Find<QPlainTextEdit>(w, "txtOutput");
    ASSERT_NE(output, nullptr);
    ASSERT_TRUE(output->isVisible());
    EXPECT_EQ(Find<QGroupBox>(w, "fmOutput")->title(), QStringLiteral("HDL_Dump Activity"));
    EXPECT_EQ(Find<QLabel>(w, "lblCommand")->text(), QStringLiteral("Command:"));
    EXPECT_TRUE(Find<QLineEdit>(w, "txtCommand")->isReadOnly());
    EXPECT_TRUE(output->isReadOnly());
    EXPECT_EQ(output->font(), OutputFont());
    EXPECT_EQ(output->palette().color(QPalette::Base), QColor(Qt::black));
    EXPECT_EQ(output->palette().color(QPalette::Text), w->palette().color(QPalette::Window));
    // The pane lies in the window, below the upper frames, as wide as the window.
    EXPECT_TRUE(w->rect().contains(output->mapTo(w, output->rect().bottomRight())));
    EXPECT_EQ(output->mapTo(w, QPoint()).y(), TwipsToPixels(3360) + TwipsToPixels(600));
}

INSTANTIATE_TEST_SUITE_P(Table, PaneAtStartTest,
                         ::testing::Values(PaneStartCase{"LeftClosed", "0", false},
                                           PaneStartCase{"LeftOpen", "1", true}),
                         CaseName());

QString NumberedLines(const QString& tag, int count) {
    QString text;
    for (int i = 1; i <= count; ++i) {
        text += tag + QStringLiteral(" line %1\n").arg(i);
    }
    return text;
}

// The pane not built yet keeps the last run's command and its last chunk, and shows both the
// first time it opens, scrolled to the end.
TEST_F(FramesOnFirstUseTest, OutputReadBeforeThePaneWasBuiltShowsWhenItFirstOpens) {
    frmMain* w = Start();
    ToolSession& tool = *PartsOf(*w).tool;
    emit tool.commandStarted(QStringLiteral("hdl_toc 127.0.0.1"));
    emit tool.Runner()->GotData(NumberedLines(QStringLiteral("first"), 5));
    emit tool.Runner()->GotData(NumberedLines(QStringLiteral("last"), 200));
    QCoreApplication::processEvents();
    for (const char* name : kPaneControls) {
        EXPECT_EQ(Existing(w, name), nullptr) << name << " was built for the output";
    }

    Click(w, "chkOutput");
    auto* output = Find<QPlainTextEdit>(w, "txtOutput");
    ASSERT_NE(output, nullptr);
    ASSERT_TRUE(WaitFor([output] { return output->isVisible(); }));
    EXPECT_EQ(Find<QLineEdit>(w, "txtCommand")->text(), QStringLiteral("hdl_toc 127.0.0.1"));
    EXPECT_EQ(output->toPlainText(), NumberedLines(QStringLiteral("last"), 200));
    QCoreApplication::processEvents();
    QScrollBar* bar = output->verticalScrollBar();
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum()) << "the pane shows the end of the output";
}

// The same with the stand-in tool's own run: the listing's command and the last read it printed.
TEST_F(FramesOnFirstUseTest, ARefreshRunWhileThePaneWasNeverOpenShowsWhenItOpens) {
    frmMain* w = Start();
    Click(w, "cmdAttach");
    ASSERT_TRUE(WaitFor([&] { return w->cmdAddGame->isEnabled(); }));
    EXPECT_EQ(Existing(w, "txtOutput"), nullptr) << "the pane was built for the run";

    Click(w, "chkOutput");
    EXPECT_EQ(Find<QLineEdit>(w, "txtCommand")->text(), QStringLiteral("hdl_toc 127.0.0.1"));
    const QString shown = Find<QPlainTextEdit>(w, "txtOutput")->toPlainText();
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_TRUE(PartsOf(*w).tool->LastOutput().endsWith(shown)) << shown.toStdString();
}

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
                                 w->fmBrowse(), w->fmOutput(),   w->fmJob()};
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
    // The clicks that build the frames, in this order; a frame they leave unbuilt is built by
    // the look at Tab's order, last.
    std::vector<const char*> clicks;
};

class FrameTabOrderTest : public FramesOnFirstUseTest,
                          public ::testing::WithParamInterface<TabCase> {};

TEST_P(FrameTabOrderTest, TabVisitsTheFramesInTheirPlaceWhicheverIsBuiltFirst) {
    frmMain* w = Start();
    for (const char* name : GetParam().clicks) {
        Click(w, name);
    }
    EXPECT_EQ(FramesInTabOrder(w), (QStringList{"fmMain", "fmNavigation", "fmInstall", "fmBrowse",
                                                "fmOutput", "fmJob"}));
    // With the pane shown, Tab leaves the game list's last button for the activity pane.
    Click(w, "cmdControls");
    ASSERT_TRUE(w->fmBrowse()->isVisible());
    if (!w->chkOutput->isChecked()) {
        Click(w, "chkOutput");
    }
    w->cmdBackupPC()->setEnabled(true);
    w->cmdDelete()->setEnabled(true);
    ASSERT_TRUE(ActivateWindow(w));
    w->cmdDelete()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(w->cmdDelete()->hasFocus());
    QTest::keyClick(w->cmdDelete(), Qt::Key_Tab);
    EXPECT_TRUE(w->fmOutput()->isAncestorOf(QApplication::focusWidget()))
        << QApplication::focusWidget()->objectName().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Table, FrameTabOrderTest,
    ::testing::Values(TabCase{"BrowseFirstPaneLast", {"optBrowse", "optBrowse", "optJobQueue"}},
                      TabCase{"JobsFirstPaneLast", {"optJobQueue", "optBrowse", "optJobQueue"}},
                      TabCase{"PaneFirst", {"chkOutput", "optBrowse", "optJobQueue"}},
                      TabCase{"JobsThenPaneThenBrowse",
                              {"optJobQueue", "chkOutput", "optBrowse", "optJobQueue"}}),
    CaseName());

// The pane opened for the first time in a window grown before (through the size kept from the
// last run, or by the user) takes its share of the extra height and the whole extra width, as a
// pane built at start does.
struct PaneGrownCase {
    const char* name;
    bool storedSize;
};

class PaneGrownTest : public FramesOnFirstUseTest,
                      public ::testing::WithParamInterface<PaneGrownCase> {};

TEST_P(PaneGrownTest, APaneBuiltInAGrownWindowTakesItsShareOfTheRoom) {
    const int width = frmMain::kWidth + 3000;
    const int height = frmMain::kHeightCompact + 1500;
    frmMain* w = GetParam().storedSize ? Start({QStringLiteral("width=%1").arg(width),
                                                QStringLiteral("height=%1").arg(height)})
                                       : Start();
    if (!GetParam().storedSize) {
        w->ResizeTwips(width, height);
    }
    ASSERT_EQ(Existing(w, "fmOutput"), nullptr);
    Click(w, "optBrowse");
    Click(w, "chkOutput");
    EXPECT_NEAR(w->HeightTwips(), height + frmMain::kHeightWithOutput - frmMain::kHeightCompact,
                15);
    ASSERT_TRUE(w->txtOutput()->isVisible());
    const QRect grownPane = w->fmOutput()->geometry();
    const QRect grownOutput = w->txtOutput()->geometry();
    const QRect grownCommand = w->txtCommand()->geometry();
    const QRect grownList = w->lstHD()->geometry();
    const int grownHeight = w->height();

    w->ResizeTwips(frmMain::kWidth, frmMain::kHeightWithOutput);
    const int dw = TwipsToPixels(width - 90) - TwipsToPixels(frmMain::kWidth - 90);
    const int dh = grownHeight - w->height();
    // The lists and the pane share the extra height, the pane below the grown lists.
    EXPECT_EQ(grownList.size(), w->lstHD()->geometry().size() + QSize(dw, dh / 2));
    EXPECT_EQ(grownPane, QRect(w->fmOutput()->geometry().topLeft() + QPoint(0, dh / 2),
                               w->fmOutput()->geometry().size() + QSize(dw, dh - dh / 2)));
    EXPECT_EQ(grownOutput.size(), w->txtOutput()->geometry().size() + QSize(dw, dh - dh / 2));
    EXPECT_EQ(grownCommand.size(), w->txtCommand()->geometry().size() + QSize(dw, 0));
    EXPECT_EQ(w->fmOutput()->geometry().topLeft(), QPoint(TwipsToPixels(120), TwipsToPixels(3360)));
}

INSTANTIATE_TEST_SUITE_P(Table, PaneGrownTest,
                         ::testing::Values(PaneGrownCase{"InAStoredSize", true},
                                           PaneGrownCase{"AfterAResize", false}),
                         CaseName());

} // namespace
