// The main window as the user meets it: first start, stored settings, views, exit.
#include "shell/GuiSettings.h"
#include "shell/frmMain.h"
#include "support/AppFixture.h"
#include "support/ListViews.h"
#include "support/CaseName.h"
#include "support/DefaultFiles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTreeWidget>

namespace {

// Starts the real main window through the fixture and checks it from outside. A test may first
// write settings, then StartMain() builds the window, clicks by object name work it, and the
// checks read widgets, the stored settings or the recorded tool runs. Settings have to be written
// before StartMain(), since the checks concern what the start makes of them. A test that starts
// twice resets the fixture's window in between, so the second window can take its state only from
// what was stored.
class MainWindowTest : public AppFixture {};

TEST_F(MainWindowTest, FirstStartWritesTheNineDefaultsAndShowsTheirAddress) {
    frmMain* w = StartMain();
    // The whole file is compared, so an added, missing or reordered setting fails here. The path
    // is filled in because it depends on the folder the test runs in.
    EXPECT_EQ(ReadFile(QStringLiteral("config.cfg")),
              DefaultConfigCfg(Path(QStringLiteral(".hdl_dump.conf")).toUtf8()));
    EXPECT_EQ(w->txtIP->text(), QStringLiteral("192.168.0.10"));
    EXPECT_EQ(w->HeightTwips(), frmMain::kHeightCompact);
    EXPECT_FALSE(w->chkOutput->isChecked());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("PS2 Deck " PS2DECK_VERSION));
}

TEST_F(MainWindowTest, StartsInTheInstallViewInLanModeWithGameAndJobButtonsOff) {
    frmMain* w = StartMain();
    EXPECT_TRUE(w->optLAN->isChecked());
    EXPECT_TRUE(w->optInstall->isChecked());
    EXPECT_TRUE(w->fmInstall->isVisible());
    EXPECT_FALSE(w->fmBrowse()->isVisible());
    EXPECT_FALSE(w->fmJob()->isVisible());
    EXPECT_FALSE(w->cmbHD->isVisible());
    // The buttons are looked up by object name, so renaming one in the window breaks this list.
    // The name goes into the message to tell which pass of the loop failed.
    for (const char* name :
         {"cmdAddGame", "cmdBackupPC", "cmdBackupPS2", "cmdBackupHDD", "cmdDelete", "cmdStart",
          "cmdRemove", "cmdClear", "cmdCompat", "cmdMakeISO"}) {
        EXPECT_FALSE(Find<QWidget>(w, name)->isEnabled()) << name;
    }
    EXPECT_EQ(Find<QComboBox>(w, "cmbType")->currentText(), QStringLiteral("DVD-ROM"));
    EXPECT_EQ(
        test_support::HeaderTexts(w->lstHD()),
        (QStringList{QStringLiteral("Game Title"), QStringLiteral("Startup"),
                     QStringLiteral("Size"), QStringLiteral("Type"), QStringLiteral("Flags")}));
    EXPECT_EQ(w->lstJob()->columnCount(), 8);
}

// What a frame draws: its etched border all round and its caption set into the top edge.
TEST_F(MainWindowTest, FramesDrawTheirBorderAndCaption) {
    frmMain* w = StartMain();
    for (QGroupBox* frame : {w->fmSpace, w->fmDevice}) {
        const QImage shot = frame->grab().toImage();
        // The reference colour is taken at the same height as the two side samples. It has to fall
        // on bare frame: grab() also draws child controls, and one lying there would become the
        // background.
        const QRgb background = shot.pixel(shot.width() / 2, shot.height() * 3 / 4);
        const auto differs = [&](int x, int y) { return shot.pixel(x, y) != background; };
        const int middle = shot.height() * 3 / 4;
        const std::string name = frame->objectName().toStdString();
        EXPECT_TRUE(differs(0, middle)) << name << ": no left border";
        EXPECT_TRUE(differs(shot.width() - 1, middle)) << name << ": no right border";
        EXPECT_TRUE(differs(shot.width() / 2, shot.height() - 1)) << name << ": no bottom border";
        const QFontMetrics metrics(frame->font());
        // A caption pushes the top border down to the middle of its text line: with a font height
        // of 14 the line is looked for at y = 7, without a caption at y = 0.
        const int top = frame->title().isEmpty() ? 0 : metrics.height() / 2;
        // Sampled near the right edge, away from the caption, whose ink would otherwise pass for
        // the border.
        EXPECT_TRUE(differs(shot.width() - 2, top)) << name << ": no top border";
        if (!frame->title().isEmpty()) {
            // Counts the dark pixels, gray below 96 of 255, in a strip as high as the font and 20
            // pixels wider than the text, which leaves room for the caption's indent. More than 20
            // are required, so a few stray dark pixels do not count as a caption.
            int inked = 0;
            for (int x = 0; x < metrics.horizontalAdvance(frame->title()) + 20; ++x) {
                for (int y = 0; y < metrics.height(); ++y) {
                    inked += qGray(shot.pixel(x, y)) < 96 ? 1 : 0;
                }
            }
            EXPECT_GT(inked, 20) << name << ": no caption";
        }
    }
}

TEST_F(MainWindowTest, EmptyAddressFallsBackAndIsStored) {
    // The key is present with no value, which is a different case from having no file at all.
    WriteConfig({QStringLiteral("IP=")});
    frmMain* w = StartMain();
    EXPECT_EQ(w->txtIP->text(), QStringLiteral("192.168.1.10"));
    EXPECT_EQ(ReadSetting(QStringLiteral("IP")), QStringLiteral("192.168.1.10"));
}

TEST_F(MainWindowTest, StoredActivityPaneOpensTheTallWindow) {
    WriteConfig({QStringLiteral("ViewOutput=1")});
    frmMain* w = StartMain();
    EXPECT_TRUE(w->chkOutput->isChecked());
    EXPECT_EQ(w->HeightTwips(), frmMain::kHeightWithOutput);
    EXPECT_TRUE(w->fmOutput()->isVisible());
}

TEST_F(MainWindowTest, ActivityPaneCheckBoxResizesAndWritesEachTime) {
    frmMain* w = StartMain();
    Click(w, "chkOutput");
    EXPECT_EQ(w->HeightTwips(), frmMain::kHeightWithOutput);
    // Read straight after the click, with no exit in between, so the check box itself has to write
    // the setting.
    EXPECT_EQ(ReadSetting(QStringLiteral("ViewOutput")), QStringLiteral("1"));
    Click(w, "chkOutput");
    EXPECT_EQ(w->HeightTwips(), frmMain::kHeightCompact);
    EXPECT_EQ(ReadSetting(QStringLiteral("ViewOutput")), QStringLiteral("0"));
}

TEST_F(MainWindowTest, PositionIsStoredAtExitAndRestoredAtTheNextStart) {
    frmMain* w = StartMain();
    // At 15 twips to the pixel these are exactly 100 and 60 pixels, so no rounding disturbs the
    // exact comparisons below.
    w->MoveToTwips(1500, 900);
    Click(w, "cmdExit");
    EXPECT_EQ(ReadSetting(QStringLiteral("xpos")), QStringLiteral("1500"));
    EXPECT_EQ(ReadSetting(QStringLiteral("ypos")), QStringLiteral("900"));
    window.reset();

    frmMain* again = StartMain();
    EXPECT_EQ(again->LeftTwips(), 1500);
    EXPECT_EQ(again->TopTwips(), 900);
}

// The coordinates are text, not numbers, because they go into the settings unchanged and some
// cases are not numbers at all.
struct PlaceCase {
    const char* name;
    const char* xpos;
    const char* ypos;
};

class StoredPlaceTest : public AppFixture, public ::testing::WithParamInterface<PlaceCase> {};

// Any stored place keeps the window on a screen where the user can reach it.
TEST_P(StoredPlaceTest, WindowStaysOnAScreen) {
    WriteConfig({QStringLiteral("xpos=") + QLatin1String(GetParam().xpos),
                 QStringLiteral("ypos=") + QLatin1String(GetParam().ypos)});
    frmMain* w = StartMain();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Any overlap with the primary screen's usable area is enough; the window need not lie wholly
    // inside it.
    EXPECT_TRUE(screen.intersects(w->frameGeometry())) << "window at " << w->x() << "," << w->y();
}

INSTANTIATE_TEST_SUITE_P(Places, StoredPlaceTest,
                         ::testing::Values(PlaceCase{"NotANumber", "left", "top"},
                                           PlaceCase{"NoTop", "1500", ""},
                                           PlaceCase{"FarOffScreen", "9999999", "9999999"},
                                           PlaceCase{"Negative", "-900000", "-900000"}),
                         CaseName());

TEST_F(MainWindowTest, CloseBoxRunsTheExitSequenceOnceLikeExit) {
    WriteConfig({QStringLiteral("ClosePS2=1"), QStringLiteral("IP=127.0.0.1")});
    WriteSimState("console 127.0.0.1\n");
    echo->reachable.insert(QStringLiteral("127.0.0.1"));
    frmMain* w = StartMain();
    // Three ways out in a row, the last a click on the button of a window already hidden. Only one
    // poweroff may be recorded, so the later ones must find the exit already done.
    w->close();
    w->close();
    w->cmdExit->click();
    EXPECT_EQ(ToolRuns(),
              (QList<QStringList>{{QStringLiteral("poweroff"), QStringLiteral("127.0.0.1")}}));
    EXPECT_FALSE(w->isVisible());
    // The position is stored on this path too, not only when Exit is clicked.
    EXPECT_FALSE(ReadSetting(QStringLiteral("xpos")).isEmpty());
}

TEST_F(MainWindowTest, ViewsShowTheirFrameAndJobQueueGoesBackToThePreviousView) {
    frmMain* w = StartMain();
    Click(w, "optBrowse");
    EXPECT_TRUE(w->fmBrowse()->isVisible());
    EXPECT_FALSE(w->fmInstall->isVisible());
    EXPECT_FALSE(w->fmJob()->isVisible());

    Click(w, "optJobQueue");
    EXPECT_TRUE(w->fmJob()->isVisible());
    // Leaving the queue returns to the view that was open before it. The test does this once from
    // Browse and once from Install, so a fixed target would fail one of the two.
    Click(w, "cmdControls");
    EXPECT_TRUE(w->optBrowse->isChecked());
    EXPECT_TRUE(w->fmBrowse()->isVisible());
    EXPECT_FALSE(w->fmJob()->isVisible());

    Click(w, "optInstall");
    EXPECT_TRUE(w->fmInstall->isVisible());
    EXPECT_FALSE(w->fmBrowse()->isVisible());
    Click(w, "optJobQueue");
    Click(w, "cmdControls");
    EXPECT_TRUE(w->optInstall->isChecked());
    EXPECT_TRUE(w->fmInstall->isVisible());
    EXPECT_FALSE(w->fmJob()->isVisible());
}

TEST_F(MainWindowTest, JobQueueCoversTheDeviceAndNavigationFrames) {
    frmMain* w = StartMain();
    Click(w, "optJobQueue");
    // The casts give the braced list a single element type, without which the loop does not
    // compile.
    for (QWidget* covered :
         {static_cast<QWidget*>(w->fmMain), static_cast<QWidget*>(w->fmNavigation),
          static_cast<QWidget*>(w->fmInstall)}) {
        EXPECT_TRUE(w->fmJob()->geometry().contains(covered->geometry()))
            << covered->objectName().toStdString();
    }
}

TEST_F(MainWindowTest, MinimizeMinimizes) {
    frmMain* w = StartMain();
    Click(w, "cmdMinimize");
    // Tested as a bit, since the window state can hold other flags at the same time.
    EXPECT_TRUE(w->windowState() & Qt::WindowMinimized);
}

} // namespace
