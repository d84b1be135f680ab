// LockControls on the main window: what stays usable during a run, and the exact states that
// come back afterwards.
#include "JobsFixture.h"
#include "jobs/JobRunner.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QMenu>
#include <QProgressBar>
#include <QScrollBar>
#include <map>

namespace {

// The two flags differ when a control is enabled itself but sits in a disabled frame: own is true,
// effective false. Comparing only the effective one would miss a restore that changed the
// control's own setting.
struct ControlState {
    bool own;       // the control's own setting
    bool effective; // what the user gets, its frames included
    bool operator==(const ControlState&) const = default;
};

using Snapshot = std::map<QString, ControlState>;

// Lets a failed comparison print readable states. An enabled bar in a disabled frame shows as
// "prgDiskSpace=10".
void PrintTo(const Snapshot& snapshot, std::ostream* os) {
    for (const auto& [name, state] : snapshot) {
        *os << name.toStdString() << "=" << state.own << state.effective << " ";
    }
}

Snapshot Take(frmMain* w) {
    // Builds each frame first, so two snapshots cover the same controls; a frame built between
    // them would look like a change.
    BuildAllFrames(w);
    Snapshot snapshot;
    for (QWidget* control : w->findChildren<QWidget*>()) {
        const QString name = control->objectName();
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")) || control->isWindow()) {
            continue;
        }
        // Qt sets WA_ForceDisabled when setEnabled(false) is called on the widget itself, but not
        // when it is disabled through its parent. That separates the control's own setting from
        // isEnabled().
        snapshot[name] = {!control->testAttribute(Qt::WA_ForceDisabled), control->isEnabled()};
    }
    // Actions are not widgets, so the search above does not find them. The prefix keeps their keys
    // apart from control names.
    for (QMenu* menu : {w->mnuCompat, w->mnuBackup}) {
        for (QAction* action : menu->actions()) {
            snapshot[QStringLiteral("action ") + action->objectName()] = {action->isEnabled(),
                                                                          action->isEnabled()};
        }
    }
    snapshot[QStringLiteral("tmrCompat")] = {w->tmrCompat->isActive(), w->tmrCompat->isActive()};
    return snapshot;
}

QStringList EffectivelyEnabled(const Snapshot& snapshot) {
    QStringList names;
    for (const auto& [name, state] : snapshot) {
        if (state.effective) {
            names << name;
        }
    }
    return names;
}

// Must stay in alphabetical order: EffectivelyEnabled returns the names in the key order of the
// map, and the lists are compared position by position.
const QStringList kLeftEnabled{"chkOutput",  "cmdControls", "cmdMinimize", "fmBrowse",
                               "fmInstall",  "fmJob",       "fmMain",      "fmNavigation",
                               "fmOutput",   "lblCommand",  "lstHD",       "optBrowse",
                               "optInstall", "optJobQueue", "txtCommand",  "txtOutput"};

class LockControlsTest : public JobsFixture {};

TEST_F(LockControlsTest, OnlyTheViewsStayUsableAndTheStartStatesComeBack) {
    frmMain* w = Start();
    AddInstall(w, QStringLiteral("A"));
    // Taken after the job is added, as that also changes the job buttons.
    const Snapshot before = Take(w);
    PartsOf(*w).runner->LockControls(false);
    const Snapshot locked = Take(w);
    EXPECT_EQ(EffectivelyEnabled(locked), kLeftEnabled);
    // Snapshots skip unnamed and "qt_" widgets, so these inner parts of the list are checked by
    // hand.
    EXPECT_TRUE(w->lstHD()->viewport()->isEnabled()) << "the game list still scrolls";
    EXPECT_TRUE(w->lstHD()->verticalScrollBar()->isEnabled());
    PartsOf(*w).runner->LockControls(true);
    EXPECT_EQ(Take(w), before);
}

TEST_F(LockControlsTest, StatesSetBeforeTheRunComeBackExactly) {
    frmMain* w = Start();
    // A disabled frame holding a control that is itself enabled, a disabled control inside an
    // enabled frame, a listed control that was disabled, menu entries and a running timer.
    w->fmSpace->setEnabled(false);
    // Its own setting is on while fmSpace keeps it unusable. A restore based on isEnabled() alone
    // would wrongly bring it back as disabled itself.
    w->prgDiskSpace->setEnabled(true);
    w->cmdExit->setEnabled(false);
    w->chkOutput->setEnabled(false);
    w->cmdDelete()->setEnabled(true);
    w->mnuFlags[3]->setEnabled(false);
    w->mnuHDD[1]->setEnabled(false);
    // A minute is long enough that the timer is still active when LockControls has to stop it.
    w->tmrCompat->start(60000);
    const Snapshot before = Take(w);

    PartsOf(*w).runner->LockControls(false);
    QStringList expected = kLeftEnabled;
    expected.removeAll(QStringLiteral("chkOutput"));
    EXPECT_EQ(EffectivelyEnabled(Take(w)), expected) << "a listed control is not enabled by it";
    EXPECT_FALSE(w->tmrCompat->isActive());
    for (QMenu* menu : {w->mnuCompat, w->mnuBackup}) {
        for (QAction* action : menu->actions()) {
            EXPECT_FALSE(action->isEnabled()) << action->objectName().toStdString();
        }
    }

    PartsOf(*w).runner->LockControls(true);
    // Covers the menu entries and the timer too, so tmrCompat has to be running again.
    EXPECT_EQ(Take(w), before);
    EXPECT_FALSE(w->prgDiskSpace->isEnabled()) << "its frame is still disabled";
    w->fmSpace->setEnabled(true);
    EXPECT_TRUE(w->prgDiskSpace->isEnabled()) << "its own setting came back as enabled";
}

} // namespace
