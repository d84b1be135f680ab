// The program's own message boxes (not the tests' scripted ones): opened window-modal with
// open(), answered by clicks, the button pressed returned.
#include "shell/Dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Checks that the program's own message box returns the answer belonging to the button clicked.
// Message() does not return until the box is answered, so a timer set up beforehand finds the box
// among the top-level windows and clicks it from inside that wait. Each case pairs a button set
// and a button to press with the answer expected.
struct AnswerCase {
    std::string name;
    MsgButtons buttons;
    QMessageBox::StandardButton press;
    MsgAnswer answer;
};

class QtDialogsTest : public testing::TestWithParam<AnswerCase> {};

TEST_P(QtDialogsTest, ReturnsTheButtonClicked) {
    SetDialogs(nullptr);
    QWidget owner;
    owner.show();
    // Starts as a value the test rejects, so a box that was never found cannot pass.
    Qt::WindowModality seen = Qt::NonModal;
    QTimer clicker;
    clicker.setInterval(5);
    QObject::connect(&clicker, &QTimer::timeout, &clicker, [&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(top);
            if (box && box->isVisible()) {
                // Stopped before the click, so no later tick looks for a box again.
                clicker.stop();
                // Read before the click, because the click closes the box.
                seen = box->windowModality();
                QTest::mouseClick(box->button(GetParam().press), Qt::LeftButton);
                return;
            }
        }
    });
    // Has to run before Message() is called, as nothing after that call executes until the box is
    // answered.
    clicker.start();
    const MsgAnswer answer = dialogs().Message(&owner, MsgIcon::Warning, GetParam().buttons,
                                               QStringLiteral("Start anyway?"),
                                               QStringLiteral("PS2 Deck"));
    EXPECT_EQ(answer, GetParam().answer);
    EXPECT_EQ(seen, Qt::WindowModal) << "opened with open(), not a blocking exec()";
}

INSTANTIATE_TEST_SUITE_P(
    Table, QtDialogsTest,
    testing::Values(AnswerCase{"OkOfOkCancel", MsgButtons::OkCancel, QMessageBox::Ok, MsgAnswer::Ok},
                    AnswerCase{"CancelOfOkCancel", MsgButtons::OkCancel, QMessageBox::Cancel,
                               MsgAnswer::Cancel},
                    AnswerCase{"YesOfYesNo", MsgButtons::YesNo, QMessageBox::Yes, MsgAnswer::Yes},
                    AnswerCase{"NoOfYesNo", MsgButtons::YesNo, QMessageBox::No, MsgAnswer::No},
                    AnswerCase{"Ok", MsgButtons::Ok, QMessageBox::Ok, MsgAnswer::Ok}),
    [](const auto& info) { return info.param.name; });

} // namespace
