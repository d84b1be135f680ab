// The settings window as the user meets it: tabs, the "GUI" tab's instant writes, "on top",
// the two pickers, reopening, and the first start.
#include "ProgramParts.h"
#include "SettingsFixture.h"
#include "jobs/StatusWindowSlot.h"
#include "shell/Controls.h"
#include "support/DefaultFiles.h"
#include "support/ProgramTexts.h"

#include "jobs/frmStatus.h"
#include "settings/HdlDumpConf.h"
#include "shell/Dialogs.h"
#include "shell/GuiSettings.h"
#include "shell/Twips.h"
#include "support/CaseName.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <memory>
#include <optional>
#include <ostream>

namespace {

// Clicks through the settings window and compares the controls, the config.cfg keys and
// hdl_dump.conf after each step. Controls on the "GUI" tab write their key at the click, while
// values on the "HDL_Dump" tab reach the file through cmdExit. Files are written before
// StartAndOpen() so that the load sees them, and a tab is selected before its controls are used
// because the other frames are hidden. A picker's answer is queued before the click that opens it,
// and std::nullopt stands for a cancelled dialog.
bool onTop(const QWidget* window) {
    return window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

// The first-start test walks this list to check that chkStayOnTop alone is ticked. A new checkbox
// on the "GUI" tab belongs here and in the GuiBoxWriteTest rows.
const char* const kGuiBoxes[] = {"chkShutdownPS2", "chkShutdownPC", "chkStandby", "chkClosePS2",
                                 "chkStayOnTop"};

class SettingsWindowTest : public SettingsFixture {};

TEST_F(SettingsWindowTest, FreshWindowShowsEveryControlInItsInitialState) {
    // The empty hdl_dump.conf sets no key, so the values on the first tab are the program's own
    // defaults. StayOnTop=0 keeps the box for it unticked.
    WriteQuietSetup();
    frmSettings* s = StartAndOpen();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->windowTitle(), QStringLiteral(" Settings & Tools"));
    ASSERT_EQ(s->TabStrip2->count(), 3);
    EXPECT_EQ(s->TabStrip2->tabText(0), QStringLiteral("HDL_Dump"));
    EXPECT_EQ(s->TabStrip2->tabText(1), QStringLiteral("GUI"));
    EXPECT_EQ(s->TabStrip2->tabText(2), QStringLiteral("Tools"));
    EXPECT_EQ(s->TabStrip2->currentIndex(), 0);
    // isVisible() is true only when the parents are shown as well, so this also proves that the
    // window itself is open.
    EXPECT_TRUE(s->fmHDL_Dump->isVisible());
    EXPECT_FALSE(s->fmGUI->isVisible());
    EXPECT_FALSE(s->fmTools->isVisible());

    const struct {
        const char* name;
        const char* caption;
    } captions[] = {
        {"chkAutoThrottle", "Auto-Throttle"},
        {"chkEnableASPI", "Enable ASPI"},
        {"cmdDefaults", "Use Defaults"},
        {"chkLimit28bit", "Limit to 28bit  (HDD is <= 128GB)"},
        {"chkUseCompression", "Use Compression"},
        {"chkToxicOS", "Use ToxicOS Partition Naming"},
        {"chkShutdownPS2", "Turn off PS2 after all jobs are complete"},
        {"chkShutdownPC", "Shutdown PC when all jobs are complete"},
        {"chkStandby", "Put PC in Standby when all jobs are complete"},
        {"chkClosePS2", "Turn off PS2 when exiting this GUI"},
        {"chkStayOnTop", "Keep GUI windows on top of other windows"},
        {"cmdDefaultISO", "..."},
        {"cmdHDLDumpConfig", "..."},
        {"cmdRefresh", "Refresh Drives"},
        {"cmdFormat", "Format this Drive"},
        {"cmdExit", "Save and Exit"},
    };
    for (const auto& row : captions) {
        // QAbstractButton is the common base of check boxes and push buttons, so one table can
        // cover both.
        auto* control = Find<QAbstractButton>(s, row.name);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(ShownCaption(control->text()), QLatin1String(row.caption)) << row.name;
    }
    // Labels are collected by text from the whole window, hidden tabs included, because
    // findChildren() searches every level and ignores visibility.
    QStringList labels;
    for (const QLabel* lbl : s->findChildren<QLabel*>()) {
        labels << ShownCaption(lbl->text());
    }
    for (const char* text : {"Target kbps:", "Disc Database File:", "Game ISO directory:",
                             "HDL_Dump config file:", "Format a HDD for HDLoader use:"}) {
        EXPECT_TRUE(labels.contains(QLatin1String(text))) << text;
    }
    EXPECT_TRUE(s->lblFormat->font().bold());

    for (const QCheckBox* box : s->findChildren<QCheckBox*>()) {
        // Auto-throttle, compression and the rest start off; ASPI and the 28-bit limit start on.
        // The loop takes in every checkbox of the window, so a new one that starts ticked has to
        // be added to this condition.
        const bool checkedAtStart = box == s->chkEnableASPI || box == s->chkLimit28bit;
        EXPECT_EQ(box->isChecked(), checkedAtStart) << box->objectName().toStdString();
    }
    EXPECT_FALSE(s->chkToxicOS->isEnabled());
    // Formatting is disabled while the drive list is empty, and refreshing is enabled so that the
    // list can be filled.
    EXPECT_FALSE(s->cmdFormat->isEnabled());
    EXPECT_TRUE(s->cmdRefresh->isEnabled());
    EXPECT_EQ(s->cmbHD->count(), 0);
    EXPECT_TRUE(s->txtTargetkbps->text().isEmpty());
    EXPECT_TRUE(s->txtDiscDatabase->text().isEmpty());
    EXPECT_TRUE(s->txtDefaultISO->text().isEmpty());
    EXPECT_TRUE(s->txtDefaultISO->isReadOnly());
    EXPECT_EQ(s->txtHDLDumpConfig->text(), ConfPath());
    EXPECT_TRUE(s->txtHDLDumpConfig->isReadOnly());

    // The three frames lie in one place, so switching tabs never moves the page.
    for (const QFrame* fm : {s->fmHDL_Dump, s->fmGUI, s->fmTools}) {
        // pos() is relative to the parent widget, so the place of the window on the screen does
        // not matter.
        EXPECT_EQ(fm->pos(), QPoint(TwipsToPixels(240), TwipsToPixels(480)));
    }
    // The window must not block the main window, which stays usable beside it.
    EXPECT_FALSE(s->isModal());
    EXPECT_TRUE(main->isEnabled());
    EXPECT_TRUE(dialogs->messages.empty());
}

TEST_F(SettingsWindowTest, EachTabShowsOnlyItsFrame) {
    WriteQuietSetup();
    frmSettings* s = StartAndOpen();
    // HDL_Dump comes last because it is the tab shown at the start. Clicking it first would change
    // nothing, whereas here it proves the way back.
    const struct {
        const char* tab;
        bool hdlDump, gui, tools;
    } rows[] = {
        {"GUI", false, true, false},
        {"Tools", false, false, true},
        {"HDL_Dump", true, false, false},
    };
    for (const auto& row : rows) {
        SelectTab(s, QLatin1String(row.tab));
        EXPECT_EQ(s->fmHDL_Dump->isVisible(), row.hdlDump) << row.tab;
        EXPECT_EQ(s->fmGUI->isVisible(), row.gui) << row.tab;
        EXPECT_EQ(s->fmTools->isVisible(), row.tools) << row.tab;
    }
}

// Ties a checkbox's object name to the config.cfg key it writes.
struct BoxKey {
    const char* box;
    const char* key;
};

// Rows print as their names, so test names stay readable and stable.
void PrintTo(const BoxKey& row, std::ostream* os) {
    *os << row.key;
}

class GuiBoxWriteTest : public SettingsFixture, public ::testing::WithParamInterface<BoxKey> {};

TEST_P(GuiBoxWriteTest, EveryClickWritesTheKeyAtOnce) {
    WriteQuietSetup();
    frmSettings* s = StartAndOpen();
    SelectTab(s, QStringLiteral("GUI"));
    const QString key = QLatin1String(GetParam().key);
    auto* box = Find<QCheckBox>(s, GetParam().box);
    // The boxes start unticked, since the quiet setup has StayOnTop=0 and none of the other keys.
    // The first click must therefore give "1" and the second "0". cmdExit is not clicked, so the
    // value can come only from the click itself.
    Click(s, GetParam().box);
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(ReadSetting(key), QStringLiteral("1"));
    Click(s, GetParam().box);
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(ReadSetting(key), QStringLiteral("0"));
}

// The key serves as the test name, which must be unique within the suite and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(GuiTab, GuiBoxWriteTest,
                         ::testing::Values(BoxKey{"chkShutdownPS2", "TurnOffPS2"},
                                           BoxKey{"chkShutdownPC", "TurnOffPC"},
                                           BoxKey{"chkStandby", "StandbyPC"},
                                           BoxKey{"chkClosePS2", "ClosePS2"},
                                           BoxKey{"chkStayOnTop", "StayOnTop"}),
                         [](const auto& info) { return std::string(info.param.key); });

// Two boxes that may not be ticked together; first is clicked before second, and second has to
// win.
struct ExclusivePair {
    const char* name;
    BoxKey first;
    BoxKey second;
};

class PcActionExclusionTest : public SettingsFixture,
                              public ::testing::WithParamInterface<ExclusivePair> {};

TEST_P(PcActionExclusionTest, TickingOneUnticksTheOtherAndWritesBothKeys) {
    WriteQuietSetup();
    frmSettings* s = StartAndOpen();
    SelectTab(s, QStringLiteral("GUI"));
    const ExclusivePair& pair = GetParam();
    Click(s, pair.first.box);
    EXPECT_EQ(ReadSetting(QLatin1String(pair.first.key)), QStringLiteral("1"));

    // One click has to write two keys. If the first box were unticked without its key being
    // written, config.cfg would hold "1" for both actions and the next load would have to settle
    // it.
    Click(s, pair.second.box);
    EXPECT_TRUE(Find<QCheckBox>(s, pair.second.box)->isChecked());
    EXPECT_FALSE(Find<QCheckBox>(s, pair.first.box)->isChecked());
    EXPECT_EQ(ReadSetting(QLatin1String(pair.second.key)), QStringLiteral("1"));
    EXPECT_EQ(ReadSetting(QLatin1String(pair.first.key)), QStringLiteral("0"));
}

// Both orders are needed, because unticking the other box in one direction does not prove that it
// happens in the other.
INSTANTIATE_TEST_SUITE_P(GuiTab, PcActionExclusionTest,
                         ::testing::Values(ExclusivePair{"ShutdownOverStandby",
                                                         {"chkStandby", "StandbyPC"},
                                                         {"chkShutdownPC", "TurnOffPC"}},
                                           ExclusivePair{"StandbyOverShutdown",
                                                         {"chkShutdownPC", "TurnOffPC"},
                                                         {"chkStandby", "StandbyPC"}}),
                         CaseName());

TEST_F(SettingsWindowTest, LoadKeepsStandbyOfBothPcActionsAndWritesCheckedKeysBack) {
    // A config.cfg that clicks in the window could not produce: both PC actions are on, and
    // ClosePS2 has the number form "1.0", which still counts as ticked.
    WriteQuietSetup({QStringLiteral("TurnOffPC=1"), QStringLiteral("StandbyPC=1"),
                     QStringLiteral("ClosePS2=1.0"), QStringLiteral("TurnOffPS2=0")});
    frmSettings* s = StartAndOpen();
    EXPECT_TRUE(s->chkStandby->isChecked());
    EXPECT_FALSE(s->chkShutdownPC->isChecked());
    EXPECT_TRUE(s->chkClosePS2->isChecked());
    EXPECT_FALSE(s->chkShutdownPS2->isChecked());
    // No box was clicked, so the load itself wrote this "0" over the stored "1". File and window
    // agree again before the user does anything.
    EXPECT_EQ(ReadSetting(QStringLiteral("TurnOffPC")), QStringLiteral("0"));
    EXPECT_EQ(ReadSetting(QStringLiteral("StandbyPC")), QStringLiteral("1"));
    // A checked box is written back in the program's own form.
    EXPECT_EQ(ReadSetting(QStringLiteral("ClosePS2")), QStringLiteral("1"));
    EXPECT_EQ(ReadSetting(QStringLiteral("TurnOffPS2")), QStringLiteral("0"));
}

// Clicks the box four times: on and off with the status window not yet shown, on while it is
// shown, and off after it was hidden again.
TEST_F(SettingsWindowTest, StayOnTopReachesTheStatusWindowOnlyWhileItIsShown) {
    WriteQuietSetup();
    frmSettings* s = StartAndOpen();
    SelectTab(s, QStringLiteral("GUI"));
    // The test owns this window and hands the program a plain pointer to it. It has not been shown
    // yet, so the first two clicks must leave it alone.
    auto status = std::make_unique<frmStatus>(*PartsOf(*main).tool);
    PartsOf(*main).status->Set(status.get());
    // Moved before the positions are noted, so that a window put back at some default place would
    // be noticed.
    main->move(200, 150);
    const QPoint mainPlace = main->pos();
    const QPoint settingsPlace = s->pos();

    Click(s, "chkStayOnTop");
    EXPECT_TRUE(onTop(main));
    EXPECT_TRUE(onTop(s));
    // The box was ticked while the status window was hidden, so its flag stays off although the
    // other two windows have theirs.
    EXPECT_FALSE(onTop(status.get()));
    EXPECT_EQ(ReadSetting(QStringLiteral("StayOnTop")), QStringLiteral("1"));
    // Changing the flags hides a window; both come back where they were.
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(s->isVisible());
    EXPECT_EQ(main->pos(), mainPlace);
    EXPECT_EQ(s->pos(), settingsPlace);

    Click(s, "chkStayOnTop");
    EXPECT_FALSE(onTop(main));
    EXPECT_FALSE(onTop(s));
    EXPECT_EQ(ReadSetting(QStringLiteral("StayOnTop")), QStringLiteral("0"));
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(s->isVisible());

    status->show();
    // The two clicks before this one left the box off, so this click turns it on, now with the
    // status window visible.
    Click(s, "chkStayOnTop");
    EXPECT_TRUE(onTop(status.get()));
    EXPECT_TRUE(status->isVisible());

    // Hidden now: the next job run decides again, so it is left as it is.
    status->hide();
    Click(s, "chkStayOnTop");
    EXPECT_FALSE(onTop(main));
    EXPECT_FALSE(onTop(s));
    // The flag set while the window was shown is still there, although the other two windows have
    // just lost theirs.
    EXPECT_TRUE(onTop(status.get()));
    EXPECT_FALSE(status->isVisible());
    // The slot must let go of the window before the unique_ptr destroys it at the end of the test,
    // or it would keep a pointer to a dead object.
    PartsOf(*main).status->Set(nullptr);
}

// A folder as the dialog returns it, and the text expected both in the box and under DefaultISO.
struct FolderCase {
    const char* name;
    const char* chosen;
    const char* stored;
};

class FolderPickerTest : public SettingsFixture,
                         public ::testing::WithParamInterface<FolderCase> {};

TEST_P(FolderPickerTest, StoresTheFolderEndingInOneSlash) {
    WriteQuietSetup();
    frmSettings* s = StartAndOpen();
    SelectTab(s, QStringLiteral("GUI"));
    dialogs->QueueFolder(QLatin1String(GetParam().chosen));
    Click(s, "cmdDefaultISO");
    // The title list is checked for its size first, because reading element 0 of an empty list
    // would be undefined.
    ASSERT_EQ(dialogs->folderTitles.size(), 1u);
    EXPECT_EQ(dialogs->folderTitles[0], QStringLiteral("Select PS2 Game ISO directory"));
    EXPECT_EQ(s->txtDefaultISO->text(), QLatin1String(GetParam().stored));
    EXPECT_EQ(ReadSetting(QStringLiteral("DefaultISO")), QLatin1String(GetParam().stored));
}

// "/data/ps2 games" gains a slash and "/data/isos/" keeps the one it has. The root "/" must not
// turn into "//".
INSTANTIATE_TEST_SUITE_P(GuiTab, FolderPickerTest,
                         ::testing::Values(FolderCase{"Folder", "/data/ps2 games",
                                                      "/data/ps2 games/"},
                                           FolderCase{"EndsInSlash", "/data/isos/", "/data/isos/"},
                                           FolderCase{"Root", "/", "/"}),
                         CaseName());

TEST_F(SettingsWindowTest, CancelledFolderPickerChangesNothing) {
    WriteQuietSetup({QStringLiteral("DefaultISO=/old/isos/")});
    frmSettings* s = StartAndOpen();
    SelectTab(s, QStringLiteral("GUI"));
    EXPECT_EQ(s->txtDefaultISO->text(), QStringLiteral("/old/isos/"));
    // The cancelled dialog returns no value at all, which has to be told apart from an empty path;
    // the stored folder stays in both places.
    dialogs->QueueFolder(std::nullopt);
    Click(s, "cmdDefaultISO");
    EXPECT_EQ(s->txtDefaultISO->text(), QStringLiteral("/old/isos/"));
    EXPECT_EQ(ReadSetting(QStringLiteral("DefaultISO")), QStringLiteral("/old/isos/"));
}

TEST_F(SettingsWindowTest, GameTitlesFileIsChosenAndKeptUntilAnotherIsChosen) {
    WriteQuietSetup({QStringLiteral("TitlesFile=/old/titles.txt")});
    frmSettings* s = StartAndOpen();
    SelectTab(s, QStringLiteral("GUI"));
    EXPECT_TRUE(s->txtTitlesFile->isVisible());
    EXPECT_EQ(ShownCaption(s->lblTitlesFile->text()), QStringLiteral("Game titles file:"));
    EXPECT_EQ(s->txtTitlesFile->text(), QStringLiteral("/old/titles.txt"));
    // The first opening is cancelled and must leave the stored path as it was. It must add no
    // message either, since the list compared at the end holds exactly one.
    dialogs->QueueOpenFile(std::nullopt);
    Click(s, "cmdTitlesFile");
    EXPECT_EQ(ReadSetting(QStringLiteral("TitlesFile")), QStringLiteral("/old/titles.txt"));
    // Of these three lines just "X;Y" has the semicolon form. The first uses a comma and the
    // second has no separator, so the warning counts 2.
    WriteFile(QStringLiteral("my titles.csv"), "SLUS_203.12,Final Fantasy X\nbroken\nX;Y\n");
    dialogs->QueueOpenFile(Path(QStringLiteral("my titles.csv")));
    Click(s, "cmdTitlesFile");
    EXPECT_EQ(s->txtTitlesFile->text(), Path(QStringLiteral("my titles.csv")));
    // The file is stored in spite of the warning; unreadable lines are skipped and do not make the
    // choice invalid.
    EXPECT_EQ(ReadSetting(QStringLiteral("TitlesFile")), Path(QStringLiteral("my titles.csv")));
    EXPECT_EQ(dialogs->Texts(),
              std::vector<QString>{QStringLiteral("2 lines of ") +
                                   Path(QStringLiteral("my titles.csv")) +
                                   QStringLiteral(" could not be read as ID;Title and will be "
                                                  "skipped.")});
}

// One answer of the file dialog, and whether the program is expected to take it over.
struct FileCase {
    const char* name;
    bool cancelled;
    const char* chosen; // below the program folder; empty stays empty
    bool accepted;
};

class FilePickerTest : public SettingsFixture, public ::testing::WithParamInterface<FileCase> {};

TEST_P(FilePickerTest, ShowsHiddenFilesAndAcceptsAnyName) {
    WriteQuietSetup();
    frmSettings* s = StartAndOpen();
    SelectTab(s, QStringLiteral("GUI"));
    const FileCase& row = GetParam();
    // An empty name stays an empty QString here and is not passed through Path(), so the dialog's
    // answer is really empty.
    const QString chosen = *row.chosen ? Path(QLatin1String(row.chosen)) : QString();
    // A cancelled dialog and an empty name are different answers, but both must leave the old path
    // in place.
    dialogs->QueueOpenFile(row.cancelled ? std::nullopt : std::optional<QString>(chosen));
    Click(s, "cmdHDLDumpConfig");

    ASSERT_EQ(dialogs->openRequests.size(), 1u);
    EXPECT_EQ(dialogs->openRequests[0].filter,
              QStringLiteral("HDL_Dump Config File|hdl_dump.conf;.hdl_dump.conf|All files|*|"));
    EXPECT_TRUE(dialogs->openRequests[0].showHidden);
    // The request carries the full path of the current config file, not just its folder.
    EXPECT_EQ(dialogs->openRequests[0].initialDirectory, ConfPath());
    const QString expected = row.accepted ? chosen : ConfPath();
    EXPECT_EQ(s->txtHDLDumpConfig->text(), expected);
    EXPECT_EQ(ReadSetting(QStringLiteral("hdl_config")), expected);
    // None of the chosen files exists in this test. Choosing a missing file gives no warning; that
    // comes from the load.
    EXPECT_TRUE(dialogs->messages.empty());
}

// The accepted names include capitals, a leading dot, another name and an extra suffix, so neither
// the dialog's filter nor the usual file name restricts the choice. Just the empty and the
// cancelled answer are refused.
INSTANTIATE_TEST_SUITE_P(
    GuiTab, FilePickerTest,
    ::testing::Values(FileCase{"SameName", false, "other/hdl_dump.conf", true},
                      FileCase{"CapitalLetters", false, "other/HDL_DUMP.CONF", true},
                      FileCase{"HiddenLinuxName", false, "other/.hdl_dump.conf", true},
                      FileCase{"AnotherName", false, "other/settings.conf", true},
                      FileCase{"NameWithSuffix", false, "other/hdl_dump.conf.bak", true},
                      FileCase{"EmptyName", false, "", false},
                      FileCase{"Cancelled", true, "", false}),
    CaseName());

TEST_F(SettingsWindowTest, ChosenConfigFileIsWrittenAtSaveAndReadWhenReopened) {
    WriteQuietSetup();
    const QString other = Path(QStringLiteral("other/hdl_dump.conf"));
    // Both values differ from what the window shows, so a file read at the moment of choosing
    // would be noticed.
    WriteFile(QStringLiteral("other/hdl_dump.conf"),
              "\"use_compression\" = \"yes\"\n\"target_kbps\" = \"900\"\n");
    frmSettings* s = StartAndOpen();
    SelectTab(s, QStringLiteral("GUI"));
    dialogs->QueueOpenFile(other);
    Click(s, "cmdHDLDumpConfig");
    // Choosing only stores the path; the tab keeps its values until the next load.
    EXPECT_FALSE(s->chkUseCompression->isChecked());
    EXPECT_TRUE(s->txtTargetkbps->text().isEmpty());

    // Back to the first tab before typing, because its text box is hidden while "GUI" is shown.
    SelectTab(s, QStringLiteral("HDL_Dump"));
    Type(s->txtTargetkbps, QStringLiteral("1200"));
    SaveAndExit(s);
    // The file named at the start is still empty, so the save went to the newly chosen path alone.
    EXPECT_EQ(ReadFile(QStringLiteral("hdl_dump.conf")), QByteArray());
    // The save writes the window's values over those in the chosen file: 900 becomes 1200, and
    // "yes" becomes "no" because the box was never ticked.
    EXPECT_TRUE(ReadFile(QStringLiteral("other/hdl_dump.conf"))
                    .contains("\"target_kbps\" = \"1200\"\n\"use_compression\" = \"no\"\n"));

    // A third value, neither 900 nor 1200, proves that the reopened window reads the file and does
    // not keep what was typed.
    WriteFile(QStringLiteral("other/hdl_dump.conf"), "\"target_kbps\" = \"640\"\n");
    frmSettings* again = Open();
    EXPECT_EQ(again->txtHDLDumpConfig->text(), other);
    EXPECT_EQ(again->txtTargetkbps->text(), QStringLiteral("640"));
}

TEST_F(SettingsWindowTest, ReopeningAfterSaveAndExitReadsBothFilesAnew) {
    WriteQuietSetup();
    frmSettings* s = StartAndOpen();
    SelectTab(s, QStringLiteral("GUI"));

    // While the window stays loaded, showing it again reloads nothing.
    WriteSetting(QStringLiteral("ClosePS2"), QStringLiteral("1"));
    WriteFile(QStringLiteral("hdl_dump.conf"), "\"use_compression\" = \"yes\"\n");
    // The window is still loaded, so the button brings back the same object with its current tab
    // and old values, although both files have changed by now.
    Click(main, "cmdSettings");
    EXPECT_EQ(LoadedSettings(main), s);
    EXPECT_EQ(s->TabStrip2->currentIndex(), 1);
    EXPECT_FALSE(s->chkClosePS2->isChecked());
    EXPECT_FALSE(s->chkUseCompression->isChecked());

    // A QPointer turns null when its object is deleted. The test accepts a window that is
    // destroyed at once as well as one that is merely hidden, and never touches a dead one.
    const QPointer<frmSettings> old(s);
    SaveAndExit(s);
    if (old) {
        EXPECT_FALSE(old->isVisible());
    }
    WriteSetting(QStringLiteral("TurnOffPS2"), QStringLiteral("1"));
    WriteFile(QStringLiteral("hdl_dump.conf"), "\"enable_aspi\" = \"no\"\n");
    // The main window moves while no settings window is loaded, so the new one has to be centred
    // on its present place and not on the earlier one.
    main->move(300, 220);

    frmSettings* again = Open();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->TabStrip2->currentIndex(), 0);
    EXPECT_TRUE(again->fmHDL_Dump->isVisible());
    // This "1" was put in the file while the old window showed the box unticked. It is still there
    // after "Save and Exit", so the save does not write this key from its box.
    EXPECT_TRUE(again->chkClosePS2->isChecked());
    EXPECT_TRUE(again->chkShutdownPS2->isChecked());
    // ASPI is on by default, so an unticked box can come only from the "no" in the rewritten file.
    EXPECT_FALSE(again->chkEnableASPI->isChecked());
    const QPoint mainCentre = main->frameGeometry().center();
    const QPoint settingsCentre = again->frameGeometry().center();
    // A window never shown has no frame yet when it is placed; its border may shift it a little.
    EXPECT_LE(std::abs(mainCentre.x() - settingsCentre.x()), 3);
    // Both axes allow 3 pixels of difference.
    EXPECT_LE(std::abs(mainCentre.y() - settingsCentre.y()), 3);
}

TEST_F(SettingsWindowTest, UseDefaultsChangesNothing) {
    WriteQuietSetup({QStringLiteral("ClosePS2=1")});
    WriteFile(QStringLiteral("hdl_dump.conf"),
              "\"enable_aspi\" = \"no\"\n\"target_kbps\" = \"700\"\n");
    frmSettings* s = StartAndOpen();
    // An unsaved change is made first, so that a button which reloaded the file or reset the boxes
    // would be caught. The comparison values are taken after this click.
    Click(s, "chkAutoThrottle");
    const HdlDumpConfValues before = s->ConfValues();
    const QByteArray configBefore = ReadFile(QStringLiteral("config.cfg"));
    const QByteArray confBefore = ReadFile(QStringLiteral("hdl_dump.conf"));

    Click(s, "cmdDefaults");
    EXPECT_TRUE(s->ConfValues() == before);
    EXPECT_TRUE(s->chkAutoThrottle->isChecked());
    EXPECT_FALSE(s->chkEnableASPI->isChecked());
    EXPECT_EQ(s->txtTargetkbps->text(), QStringLiteral("700"));
    EXPECT_TRUE(s->chkClosePS2->isChecked());
    // The files are compared as whole byte arrays, so even a rewrite that kept the values but
    // changed their form would fail.
    EXPECT_EQ(ReadFile(QStringLiteral("config.cfg")), configBefore);
    EXPECT_EQ(ReadFile(QStringLiteral("hdl_dump.conf")), confBefore);
    EXPECT_TRUE(dialogs->messages.empty());
}

TEST_F(SettingsWindowTest, FirstStartWritesDefaultsAndPutsBothWindowsOnTop) {
    // No config.cfg is written here, unlike in the tests that call WriteQuietSetup() or
    // WriteConfig().
    main = StartMain();
    frmSettings* s = LoadedSettings(main);
    ASSERT_NE(s, nullptr);
    // The settings window is already loaded at the first start but not shown, because the load
    // step needs it before the user ever opens it.
    EXPECT_FALSE(s->isVisible());
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(onTop(main));
    EXPECT_TRUE(onTop(s));
    const QString defaultConf = Path(QStringLiteral(".hdl_dump.conf"));
    // With no file to read, the defaults are written out: on top is "1", and hdl_config names a
    // hidden file in the program folder.
    EXPECT_EQ(ReadSetting(QStringLiteral("StayOnTop")), QStringLiteral("1"));
    EXPECT_EQ(ReadSetting(QStringLiteral("hdl_config")), defaultConf);
    // The tool has no settings file yet: the start-up says so once.
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].text, texts::ConfNotFound(defaultConf));

    // The controls, built at the first opening, show what the load step read at start.
    Click(main, "cmdSettings");
    // The button shows the window that was loaded at the start and does not make a second one.
    EXPECT_EQ(LoadedSettings(main), s);
    EXPECT_TRUE(s->isVisible());
    EXPECT_TRUE(onTop(s));
    for (const char* name : kGuiBoxes) {
        EXPECT_EQ(Find<QCheckBox>(s, name)->isChecked(), QLatin1String(name) == "chkStayOnTop")
            << name;
    }
    EXPECT_EQ(s->txtHDLDumpConfig->text(), defaultConf);
    EXPECT_EQ(dialogs->messages.size(), 1u) << "the opening reads nothing again";
}

TEST_F(SettingsWindowTest, EmptyConfigPathIsReplacedByTheDefault) {
    // The key is present but has no value, which must count the same as a missing key. The default
    // path is then stored as well as shown.
    WriteConfig({QStringLiteral("StayOnTop=0"), QStringLiteral("hdl_config=")});
    frmSettings* s = StartAndOpen();
    const QString defaultConf = Path(QStringLiteral(".hdl_dump.conf"));
    EXPECT_EQ(ReadSetting(QStringLiteral("hdl_config")), defaultConf);
    EXPECT_EQ(s->txtHDLDumpConfig->text(), defaultConf);
}

TEST_F(SettingsWindowTest, MissingConfigFileWarnsWithItsPathAndSaveCreatesIt) {
    const QString conf = Path(QStringLiteral("tool/hdl_dump.conf"));
    WriteConfig({QStringLiteral("StayOnTop=0"), QStringLiteral("hdl_config=") + conf});
    // Written just to have the folder there; hdl_dump.conf itself stays missing, so the load warns
    // while the save can still create it.
    WriteFile(QStringLiteral("tool/readme.txt"), "the folder exists");
    frmSettings* s = StartAndOpen();
    ASSERT_EQ(dialogs->messages.size(), 1u);
    // This refers to an element of dialogs->messages, so it is for use before the list is cleared
    // or grows.
    const auto& box = dialogs->messages[0];
    EXPECT_EQ(box.icon, MsgIcon::Warning);
    EXPECT_EQ(box.buttons, MsgButtons::Ok);
    EXPECT_EQ(box.title, ProgramTitle());
    EXPECT_EQ(box.text, texts::ConfNotFound(conf));
    // With no file to read, the window holds the values of a default-constructed
    // HdlDumpConfValues.
    EXPECT_TRUE(s->ConfValues() == HdlDumpConfValues{});

    SaveAndExit(s);
    EXPECT_EQ(ReadFile(QStringLiteral("tool/hdl_dump.conf")), FreshHdlDumpConf());
    // The count stays at 1, so the save that created the file gave no second warning.
    EXPECT_EQ(dialogs->messages.size(), 1u);
}

TEST_F(SettingsWindowTest, UnpackFolderShowsTheCacheFolderUntilOneIsChosen) {
    WriteQuietSetup();
    // The variable is changed just around the start and put back straight away, so the rest of the
    // process does not keep the made-up cache folder. The text in the box is set by then and does
    // not change with it.
    const QByteArray cache = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", "/home/someone/.cache");
    frmSettings* s = StartAndOpen();
    qputenv("XDG_CACHE_HOME", cache);
    SelectTab(s, QStringLiteral("Tools"));
    ASSERT_TRUE(s->txtUnpackFolder->isVisible());
    EXPECT_TRUE(s->txtUnpackFolder->isReadOnly());
    EXPECT_EQ(ShownCaption(s->lblUnpackFolder->text()), QStringLiteral("CHD unpack folder:"));
    // The program adds "ps2deck/unpacked" to the cache folder from the environment.
    EXPECT_EQ(s->txtUnpackFolder->text(), QStringLiteral("/home/someone/.cache/ps2deck/unpacked"));

    dialogs->QueueFolder(std::nullopt);
    Click(s, "cmdUnpackFolder");
    // The folder on show is a fallback and not a setting: cancelling must not store it, so the key
    // is still empty.
    EXPECT_TRUE(ReadSetting(QStringLiteral("UnpackFolder")).isEmpty());
    dialogs->QueueFolder(QStringLiteral("/srv/big disk/"));
    Click(s, "cmdUnpackFolder");
    // The cancelled dialog was counted too, which makes two titles and puts the second request at
    // index 1.
    ASSERT_EQ(dialogs->folderTitles.size(), 2u);
    EXPECT_EQ(dialogs->folderTitles[1], QStringLiteral("Select the folder for unpacked CHD images"));
    // The closing slash is dropped here, so "/srv/big disk/" becomes "/srv/big disk". The
    // DefaultISO folder follows the opposite rule and is stored with a slash.
    EXPECT_EQ(s->txtUnpackFolder->text(), QStringLiteral("/srv/big disk"));
    EXPECT_EQ(ReadSetting(QStringLiteral("UnpackFolder")), QStringLiteral("/srv/big disk"));
}

} // namespace
