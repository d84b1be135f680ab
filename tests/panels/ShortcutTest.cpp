// The keyboard: F5, Delete on the game list, Ctrl+O, Ctrl+Shift+O and Ctrl+Enter through key
// events on the shown window, against the stand-in tool.
#include "panels/PanelFixture.h"
#include "jobs/JobList.h"
#include "jobs/frmStatus.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

using namespace panels_test;

namespace {

class ShortcutTest : public PanelFixture {
protected:
    frmMain* StartActive() {
        frmMain* w = Start(kWorld, {QStringLiteral("DefaultISO=") + Path(QStringLiteral("ISO"))});
        EXPECT_TRUE(ActivateWindow(w));
        return w;
    }
    int Listings() const {
        int n = 0;
        for (const QStringList& argv : ToolRuns()) {
            n += !argv.isEmpty() && argv.first() == QLatin1String("hdl_toc");
        }
        return n;
    }
};

TEST_F(ShortcutTest, F5RefreshesTheCurrentMode) {
    frmMain* w = StartActive();
    ASSERT_EQ(Listings(), 0);
    QTest::keyClick(w->txtISO, Qt::Key_F5);
    ASSERT_TRUE(WaitFor([&] { return Titles(w).size() == 2; }));
    EXPECT_EQ(Listings(), 1);
}

TEST_F(ShortcutTest, DeleteOnTheGameListAsksToDeleteTheSelectedGame) {
    frmMain* w = StartActive();
    Refresh(w);
    Click(w, "optBrowse");
    ClickRow(w->lstHD(), 1);
    w->lstHD()->setFocus();
    dialogs->QueueAnswer(MsgAnswer::No);
    QTest::keyClick(w->lstHD(), Qt::Key_Delete);
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_TRUE(dialogs->messages[0].text.endsWith(QStringLiteral("Ico")));

    // Elsewhere Delete is a text box's own key.
    w->txtSearch()->setFocus();
    QTest::keyClick(w->txtSearch(), Qt::Key_Delete);
    EXPECT_EQ(dialogs->messages.size(), 1u);
}

TEST_F(ShortcutTest, CtrlOOpensTheImagePickerAndCtrlShiftOAddMany) {
    frmMain* w = StartActive();
    Click(w, "optBrowse");
    dialogs->QueueOpenFile(std::nullopt);
    QTest::keyClick(w, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(dialogs->openRequests.size(), 1u);
    EXPECT_TRUE(w->optInstall->isChecked()) << "the picker fills the install view";

    dialogs->QueueOpenFiles(std::nullopt);
    QTest::keyClick(w, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(dialogs->openManyRequests.size(), 1u);
    EXPECT_EQ(dialogs->openRequests.size(), 1u);
}

TEST_F(ShortcutTest, CtrlEnterStartsTheJobListWithoutTheTextBoxsEnter) {
    frmMain* w = StartActive();
    Click(w, "optJobQueue");
    ASSERT_FALSE(w->cmdStart()->isEnabled());
    // Nothing queued: the key does nothing, and the address box does not refresh.
    w->txtIP->setFocus();
    QTest::keyClick(w->txtIP, Qt::Key_Return, Qt::ControlModifier);
    QTest::qWait(50);
    EXPECT_EQ(Listings(), 0) << "Ctrl+Enter is not the address box's Enter";
    w->txtGameName->setFocus();
    QTest::keyClick(w->txtGameName, Qt::Key_Enter, Qt::ControlModifier);
    EXPECT_EQ(w->lstJob()->topLevelItemCount(), 0) << "nor the name box's Enter";
    EXPECT_TRUE(dialogs->messages.empty());

    // With a job queued it runs the list, once.
    PartsOf(*w).jobs->AddJob(QStringLiteral("Install"), QStringLiteral("cd0:"),
                             QStringLiteral("127.0.0.1"), QStringLiteral("New Game"), QString(),
                             QStringLiteral("DVD-ROM"), QString());
    PartsOf(*w).jobs->EnableJobButtons();
    w->txtIP->setFocus();
    QTest::keyClick(w->txtIP, Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(WaitFor(
        [&] { return !StatusWindow(w) && w->lstJob()->topLevelItem(0)->text(0) != "Pending"; }));
    // (The console of this world is too small for the disc: the run itself is what counts.)
    EXPECT_NE(w->lstJob()->topLevelItem(0)->text(0), QStringLiteral("Active"));
    int installs = 0;
    for (const QStringList& argv : ToolRuns()) {
        installs += !argv.isEmpty() && argv.first() == QLatin1String("inject_dvd");
    }
    EXPECT_EQ(installs, 1);
}

} // namespace
