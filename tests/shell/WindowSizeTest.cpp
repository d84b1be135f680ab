// A main window that grows: the lists and the activity pane take the room, the smallest size is
// the form's own, and the size the user gave it comes back at the next start.
#include "shell/Controls.h"
#include "shell/GuiSettings.h"
#include "shell/Twips.h"
#include "shell/frmMain.h"
#include "settings/frmSettings.h"
#include "support/AppFixture.h"
#include "support/FakeDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <algorithm>
#include <string>
#include <vector>
#include <cstdlib>
#include <QTest>
#include <QGroupBox>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeView>
#include <QTreeWidget>

namespace {

// Resizes the main window in twips and compares the geometry of its controls, in pixels, with what
// it was at the smallest size. Further tests cover the stored size, tool tips, keyboard mnemonics
// and the Tab order. Widths and heights pass through whole pixels, so a value is either read back
// from the window before it is compared or allowed a small tolerance. Helpers gather the controls
// of a window or frame as it stands, so a test must first build or open what it wants examined.
class WindowSizeTest : public AppFixture {};

TEST_F(WindowSizeTest, AGrownWindowGivesItsWidthToTheTitlesAndItsHeightToTheLists) {
    WriteConfig({QStringLiteral("IP=127.0.0.1")});
    frmMain* w = StartMain();
    const QRect list = w->lstHD()->geometry();
    const QRect jobs = w->lstJob()->geometry();
    const int title = w->lstHD()->columnWidth(0);
    const int startup = w->lstHD()->columnWidth(1);
    const QRect deleteButton = w->cmdDelete()->geometry();
    const QRect controls = w->cmdControls()->geometry();

    w->ResizeTwips(frmMain::kWidth + 3000, frmMain::kHeightCompact + 1500);
    // The widget is 90 twips narrower than the form's width, as its minimum width also shows. Both
    // widths are converted before subtracting, because each is rounded to pixels by itself and
    // converting just the 3000 could be a pixel off.
    const int dw = TwipsToPixels(frmMain::kWidth + 3000 - 90) - TwipsToPixels(frmMain::kWidth - 90);
    const int dh = w->height() - TwipsToPixels(frmMain::kHeightCompact - 480);
    // Without real growth the comparisons below would hold for a layout that never moves anything.
    ASSERT_GT(dw, 0);
    ASSERT_GT(dh, 0);
    EXPECT_EQ(w->lstHD()->geometry().size(), list.size() + QSize(dw, dh));
    EXPECT_EQ(w->lstJob()->geometry().size(), jobs.size() + QSize(dw, dh));
    EXPECT_EQ(w->lstHD()->columnWidth(0), title + dw) << "the title column takes the width";
    EXPECT_EQ(w->lstHD()->columnWidth(1), startup);
    // Moved down by the added height but neither sideways nor stretched, while cmdControls below
    // moves both ways and so keeps to the bottom right corner.
    EXPECT_EQ(w->cmdDelete()->geometry(), deleteButton.translated(0, dh))
        << "buttons stay under the list";
    EXPECT_EQ(w->cmdControls()->geometry(), controls.translated(dw, dh));

    // Back to the smallest form: every control at its own place again.
    w->ResizeTwips(frmMain::kWidth, frmMain::kHeightCompact);
    EXPECT_EQ(w->lstHD()->geometry(), list);
    EXPECT_EQ(w->lstHD()->columnWidth(0), title);
    EXPECT_EQ(w->cmdDelete()->geometry(), deleteButton);
}

// Both lists are hidden at start. Each lays itself out once it is first shown, with the
// form's column widths, its header above its rows.
struct ShownListCase {
    const char* name;
    const char* option;
    // Picks the list from the window, as the two lists come from different methods. The lambdas in
    // the table capture nothing, which lets them convert to this plain function pointer.
    QTreeView* (*list)(frmMain&);
    // One width per column from the left; the number of entries decides how many columns are
    // checked.
    std::vector<int> columnTwips;
};

class ShownListTest : public AppFixture, public ::testing::WithParamInterface<ShownListCase> {};

TEST_P(ShownListTest, IsLaidOutWithTheFormsColumnsWhenFirstShown) {
    WriteConfig({QStringLiteral("IP=127.0.0.1")});
    frmMain* w = StartMain();
    Click(w, GetParam().option);
    QTreeView* list = GetParam().list(*w);
    ASSERT_TRUE(list->isVisible());
    // Lets pending layout and resize events run, so the geometry read below is the settled one.
    QCoreApplication::processEvents();
    QHeaderView* header = list->header();
    ASSERT_TRUE(header->isVisible());
    EXPECT_GT(header->height(), 0);
    // QRect's bottom() is the last row inside the rectangle, hence the 1: a header 20 pixels high
    // at y = 0 has its bottom at 19 and the rows start at 20.
    EXPECT_EQ(header->geometry().bottom() + 1, list->viewport()->geometry().top())
        << "the rows start under the header";
    EXPECT_EQ(header->width(), list->viewport()->width());
    // Adds up the real section sizes instead of converting a sum of twips. At 15 twips to the
    // pixel, 1265 and 1070 give 84 and 71, so the third column starts at 155, while their sum 2335
    // would round to 156.
    int left = 0;
    for (std::size_t i = 0; i < GetParam().columnTwips.size(); ++i) {
        const int column = static_cast<int>(i);
        EXPECT_EQ(header->sectionSize(column), TwipsToPixels(GetParam().columnTwips[i])) << i;
        EXPECT_EQ(header->sectionViewportPosition(column), left) << i;
        left += header->sectionSize(column);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lists, ShownListTest,
    ::testing::Values(ShownListCase{"Games",
                                    "optBrowse",
                                    [](frmMain& w) -> QTreeView* { return w.lstHD(); },
                                    {1265, 1070, 720, 540, 690}},
                      ShownListCase{"Jobs",
                                    "optJobQueue",
                                    [](frmMain& w) -> QTreeView* { return w.lstJob(); },
                                    {1000, 1125, 1100, 1375, 1700, 1200, 900, 1000}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowSizeTest, TheWindowNeverShrinksBelowTheFormsSizeInEitherPaneState) {
    WriteConfig({QStringLiteral("IP=127.0.0.1")});
    frmMain* w = StartMain();
    // Smaller than the form both ways, so width and height each have to be held at their minimum.
    w->ResizeTwips(1000, 1000);
    EXPECT_EQ(w->WidthTwips(), frmMain::kWidth);
    EXPECT_EQ(w->HeightTwips(), frmMain::kHeightCompact);
    EXPECT_EQ(w->minimumWidth(), TwipsToPixels(frmMain::kWidth - 90));
    // Opening the pane raises the minimum height, so the same request now has to stop at the
    // taller form.
    Click(w, "chkOutput");
    w->ResizeTwips(1000, 1000);
    EXPECT_EQ(w->HeightTwips(), frmMain::kHeightWithOutput) << "the pane's height is the minimum";
}

TEST_F(WindowSizeTest, ThePaneAddsAndTakesItsOwnHeightFromAGrownWindow) {
    WriteConfig({QStringLiteral("IP=127.0.0.1")});
    frmMain* w = StartMain();
    w->ResizeTwips(frmMain::kWidth + 1000, frmMain::kHeightCompact + 900);
    // Read back because the window may have rounded the requested height to whole pixels.
    const int grown = w->HeightTwips();
    Click(w, "chkOutput");
    // 15 twips are one pixel at 96 dots per inch, the most that rounding may cost here.
    EXPECT_NEAR(w->HeightTwips(), grown + frmMain::kHeightWithOutput - frmMain::kHeightCompact, 15);
    EXPECT_TRUE(w->fmOutput()->isVisible());
    const QRect pane = w->txtOutput()->geometry();
    EXPECT_GT(pane.width(), TwipsToPixels(9495)) << "the pane is as wide as the window";
    Click(w, "chkOutput");
    EXPECT_NEAR(w->HeightTwips(), grown, 15);
}

TEST_F(WindowSizeTest, TheSizeIsKeptInTwipsAtExitAndRestoredAtTheNextStart) {
    WriteConfig({QStringLiteral("IP=127.0.0.1")});
    frmMain* w = StartMain();
    w->ResizeTwips(12000, 6000);
    // The size the window really took, not the one requested, is what has to be in the settings
    // after exit.
    const int width = w->WidthTwips();
    const int height = w->HeightTwips();
    Click(w, "cmdExit");
    EXPECT_EQ(ReadSetting(QStringLiteral("width")), QString::number(width));
    EXPECT_EQ(ReadSetting(QStringLiteral("height")), QString::number(height));
    window.reset();

    frmMain* again = StartMain();
    EXPECT_NEAR(again->WidthTwips(), width, 15);
    EXPECT_NEAR(again->HeightTwips(), height, 15);
}

TEST_F(WindowSizeTest, AStoredSizeBelowTheSmallestOrNotANumberGivesTheFormsSize) {
    // Two kinds of bad value at once: a number below the minimum and a text that is no number. The
    // second start below gives the height a number that is too small.
    WriteConfig({QStringLiteral("IP=127.0.0.1"), QStringLiteral("width=200"),
                 QStringLiteral("height=wide")});
    frmMain* w = StartMain();
    EXPECT_EQ(w->WidthTwips(), frmMain::kWidth);
    EXPECT_EQ(w->HeightTwips(), frmMain::kHeightCompact);
    // The first window has to go before the settings are written anew, so that nothing of it
    // affects the second start.
    window.reset();
    WriteConfig({QStringLiteral("IP=127.0.0.1"), QStringLiteral("width=200"),
                 QStringLiteral("height=100")});
    w = StartMain();
    EXPECT_EQ(w->WidthTwips(), frmMain::kWidth);
    EXPECT_EQ(w->HeightTwips(), frmMain::kHeightCompact);
}

} // namespace

namespace {

class ToolTipTest : public AppFixture {};

// The buttons whose captions do not say where or how they act explain it on hover.
TEST_F(ToolTipTest, ButtonsWhoseActionIsNotObviousExplainIt) {
    WriteConfig({QStringLiteral("IP=127.0.0.1")});
    frmMain* w = StartMain();
    for (const char* name : {"cmdAttach", "cmdShutdownPS2", "cmdMakeISO", "cmdCompat", "cmdAddGame",
                             "cmdBackupHDD", "cmdBackupPS2", "cmdBackupPC", "cmdDelete",
                             "cmdControls", "cmdStart"}) {
        EXPECT_FALSE(Find<QPushButton>(w, name)->toolTip().isEmpty()) << name;
    }
    // Both have a text by now; this also demands that the two backup directions are not explained
    // by the same one.
    EXPECT_NE(w->cmdBackupHDD()->toolTip(), w->cmdBackupPS2()->toolTip());
}

} // namespace

namespace {

class MnemonicTest : public AppFixture {};

// The letter after a single "&", or none.
QChar MnemonicOf(const QString& caption) {
    // Stops one short of the end, since an "&" in last place has no letter after it.
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&')) {
            // A doubled "&" stands for a plain ampersand, so both characters are passed over. In
            // "A && &B" the pair at 2 and 3 is skipped and the result is b.
            if (caption[i + 1] == QLatin1Char('&')) {
                ++i;
                continue;
            }
            // Lower case, because Alt+S and Alt+s are the same key and have to count as a clash.
            return caption[i + 1].toLower();
        }
    }
    return {};
}

// Every push button of a window but Stop (Escape serves it) can be reached from the keyboard,
// each with a letter of its own in that window: its caption's, or for a "..." picker the label
// of its row, whose buddy it is.
void ExpectUniqueMnemonics(QWidget* window) {
    // Letter to the object name of the button that has it, so a clash can name both buttons.
    QHash<QChar, QString> taken;
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
        const QString shown = ShownCaption(button->text());
        // A button without a caption has nowhere to show a letter and is left out as well.
        if (button->objectName() == QLatin1String("cmdStop") || shown.isEmpty()) {
            continue;
        }
        QString caption = button->text();
        if (shown == QLatin1String("...")) {
            // Emptied first, so a picker that is no label's buddy is reported as having no
            // mnemonic.
            caption.clear();
            for (QLabel* label : window->findChildren<QLabel*>()) {
                if (label->buddy() == button) {
                    caption = label->text();
                }
            }
        }
        const QChar letter = MnemonicOf(caption);
        EXPECT_FALSE(letter.isNull()) << button->objectName().toStdString() << " has no mnemonic";
        // Already reported above; recording the null letter would make the next button without one
        // look like a clash.
        if (letter.isNull()) {
            continue;
        }
        EXPECT_FALSE(taken.contains(letter))
            << button->objectName().toStdString() << " and " << taken.value(letter).toStdString()
            << " share Alt+" << QString(letter).toStdString();
        taken.insert(letter, button->objectName());
    }
}

TEST_F(MnemonicTest, EveryButtonHasAMnemonicOfItsOwnInItsWindow) {
    WriteConfig({QStringLiteral("IP=127.0.0.1")});
    frmMain* w = StartMain();
    // The search for buttons finds only widgets that exist, so every frame has to be built before
    // it runs.
    BuildAllFrames(w);
    ExpectUniqueMnemonics(w);
    ExpectUniqueMnemonics(SettingsWindow(w));
    // The caption holds a real ampersand, which has to be shown once and not be taken for a
    // mnemonic.
    EXPECT_EQ(ShownCaption(w->cmdSettings->text()), QStringLiteral("Settings & Tools"));
}

TEST_F(MnemonicTest, AltAndTheLetterPressesTheButton) {
    WriteConfig({QStringLiteral("IP=127.0.0.1")});
    frmMain* w = StartMain();
    // Shortcuts reach only the active window, so without this the key press would do nothing.
    ASSERT_TRUE(ActivateWindow(w));
    ASSERT_TRUE(w->optInstall->isChecked());
    // Queued before the key press, so the file request finds its answer ready: no file chosen.
    dialogs->QueueOpenFile(std::nullopt);
    QTest::keyClick(w, Qt::Key_B, Qt::AltModifier); // "&Browse"
    // A mnemonic presses the button as an animated click, which ends a moment later.
    EXPECT_TRUE(WaitFor([&] { return dialogs->openRequests.size() == 1u; }, 5000));
}

} // namespace

namespace {

class TabOrderTest : public AppFixture {};

// The controls of a frame that Tab visits, in the order Tab visits them.
QStringList TabChain(QWidget* window, QWidget* frame) {
    QStringList chain;
    QWidget* first = window->nextInFocusChain();
    QWidget* w = first;
    // The focus chain is a ring, so the walk ends when it is back at the first widget. The test
    // comes last because at the start both pointers are equal.
    do {
        // Only what Tab would stop at now: hidden and disabled controls are passed over, so the
        // result depends on the view that is open. Widgets without a name are left out because
        // names are what is compared.
        if (frame->isAncestorOf(w) && w->isVisible() && w->isEnabled() &&
            (w->focusPolicy() & Qt::TabFocus) && !w->objectName().isEmpty()) {
            chain << w->objectName();
        }
        w = w->nextInFocusChain();
    } while (w && w != first);
    return chain;
}

// The same controls in reading order: by rows (top edges within half a row), then left to right.
QStringList ReadingOrder(QWidget* frame, const QStringList& names) {
    struct Placed {
        QString name;
        QPoint at;
    };
    std::vector<Placed> placed;
    for (const QString& name : names) {
        auto* w = frame->findChild<QWidget*>(name);
        // Positions are taken relative to the window, since controls with different parents have
        // coordinates that cannot be compared directly.
        placed.push_back({name, w->mapTo(frame->window(), QPoint(0, 0))});
    }
    const int row = 12;
    std::stable_sort(placed.begin(), placed.end(), [row](const Placed& a, const Placed& b) {
        // With tops at 100 and 108 two controls share a row and the left one comes first; at 100
        // and 113 the upper one comes first, wherever it stands sideways.
        if (std::abs(a.at.y() - b.at.y()) > row) {
            return a.at.y() < b.at.y();
        }
        return a.at.x() < b.at.x();
    });
    QStringList order;
    for (const Placed& p : placed) {
        order << p.name;
    }
    return order;
}

TEST_F(TabOrderTest, TabFollowsTheReadingOrderOfEachFrame) {
    WriteConfig({QStringLiteral("IP=127.0.0.1")});
    frmMain* w = StartMain();
    // The reading order is made from the names in the chain itself, so both lists hold the same
    // controls and can differ only in order.
    const auto check = [&](QGroupBox* frame) {
        const QStringList chain = TabChain(w, frame);
        EXPECT_EQ(chain, ReadingOrder(frame, chain)) << frame->objectName().toStdString();
    };
    check(w->fmMain);
    // Two columns: the views, read down, then the buttons beside them, read by rows.
    EXPECT_EQ(TabChain(w, w->fmNavigation),
              (QStringList{"optInstall", "optBrowse", "optJobQueue", "cmdSettings", "cmdMinimize",
                           "cmdExit", "chkOutput"}));
    check(w->fmInstall);
    // Each view is opened before its check, because the controls of a hidden frame do not enter
    // the chain.
    Click(w, "optBrowse");
    check(w->fmBrowse());
    Click(w, "optJobQueue");
    check(w->fmJob());
}

} // namespace
