// The flags pop-up comes back after each chosen flag, but never over a modal dialog.
#include "panels/PanelFixture.h"

#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

using namespace panels_test;

namespace {

class CompatTimerTest : public PanelFixture {};

TEST_F(CompatTimerTest, PopupWaitsWhileAModalDialogIsOpenAndReturnsAfterIt) {
    frmMain* w = Start();
    w->txtISO->setText(QStringLiteral("game.iso"));
    Click(w, "cmdCompat");
    ASSERT_TRUE(w->mnuCompat->isVisible());
    w->mnuCompat->hide();

    QDialog box(w);
    box.setModal(true);
    box.show();
    ASSERT_TRUE(WaitFor([&box] { return QApplication::activeModalWidget() == &box; }));
    // Several ticks of the pop-up's timer pass while the dialog is open.
    WaitFor([] { return false; }, 600);
    EXPECT_FALSE(w->mnuCompat->isVisible()) << "the pop-up came over the dialog";

    box.hide();
    EXPECT_TRUE(WaitFor([w] { return w->mnuCompat->isVisible(); }, 5000));
    Click(w, "cmdCompat");
    w->mnuCompat->hide();
}

} // namespace
