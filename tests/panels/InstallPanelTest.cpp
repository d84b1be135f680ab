// The "Install" frame through clicks, against the stand-in tool.
#include "panels/PanelFixture.h"
#include "support/CaseName.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

using namespace panels_test;

namespace {

// The filter is compared with the dialog request as one string, so the order of the pairs and the
// closing bar count. Each pair is a label and its pattern. The CHD pair belongs to opening an
// image; the save dialog of "Make ISO" is expected without it.
const QString kImageFilter = QStringLiteral(
    "ISO Files (*.iso)|*.iso|CUE Files (*.cue)|*.cue|Nero Burning Image (*.nrg)|*.nrg|"
    "RecordNow! Global Image (*.gi)|*.gi|Sony CD/DVD Generator's Intermediate (*.iml)|*.iml|"
    "CHD Images (*.chd)|*.chd|");

// Reads the rows by index, so the selection stays as it is and a test can still check it
// afterwards.
QStringList Entries(const QComboBox* list) {
    QStringList entries;
    for (int i = 0; i < list->count(); ++i) {
        entries << list->itemText(i);
    }
    return entries;
}

// Walks the flags in menu order, not in the order they were clicked, so expected lists must be
// written in menu order too. An empty list means that no flag is checked.
QStringList CheckedFlags(frmMain* w) {
    QStringList checked;
    for (QAction* flag : w->mnuFlags) {
        if (flag->isChecked()) {
            checked << flag->text();
        }
    }
    return checked;
}

class InstallPanelTest : public PanelFixture {
protected:
    // "Optical Drive" clicked and its listing read.
    frmMain* StartOptical(const QByteArray& world = kWorld) {
        frmMain* w = Start(world);
        // Forget() follows this click, so a later comparison of ToolRuns() covers only what the
        // test itself sets off.
        Click(w, "optOptical");
        Forget();
        return w;
    }
    // Chooses the next drive of the list with the keyboard, as a user does.
    static void ChooseNextDrive(frmMain* w) { QTest::keyClick(w->cmbOptical, Qt::Key_Down); }
    // Chooses an image with "Browse".
    void Browse(frmMain* w, const QString& path) {
        ChooseImage(w, path);
    }
};

TEST_F(InstallPanelTest, OpticalDriveListsTheDrivesAndChoosesNone) {
    frmMain* w = Start();
    // Index 0 is "CD-ROM". Type and size are set to values the click must replace, otherwise the
    // checks for "DVD-ROM" and an empty size could pass without any reset.
    w->cmbType->setCurrentIndex(0);
    w->txtGameSize->setText(QStringLiteral("1.00GB"));
    Click(w, "optOptical");
    // Filling the list, sizes included, must not run the tool; a disc is read only once its drive
    // is chosen.
    EXPECT_TRUE(ToolRuns().isEmpty());
    EXPECT_EQ(Entries(w->cmbOptical),
              (QStringList{DevPath("sr0") + QStringLiteral("  [4.0 GB]"),
                           DevPath("sr1") + QStringLiteral("  [no disc]"),
                           DevPath("sr2") + QStringLiteral("  [1.0 GB]")}));
    // A drive without a disc stays in the list, and no row is preselected, so the user has to make
    // the choice that triggers the read.
    EXPECT_EQ(w->cmbOptical->currentIndex(), -1);
    EXPECT_TRUE(w->cmbOptical->isEnabled());
    EXPECT_EQ(w->cmbType->currentText(), QStringLiteral("DVD-ROM"));
    EXPECT_TRUE(w->txtGameSize->text().isEmpty());
    EXPECT_FALSE(w->txtISO->isEnabled());
    EXPECT_FALSE(w->cmdISO->isEnabled());
    EXPECT_FALSE(w->cmdCompat->isEnabled());
    EXPECT_TRUE(dialogs->messages.empty());
}

TEST_F(InstallPanelTest, NoDriveAtAllSaysSoAndGoesBackToIsoFile) {
    // This world has a console but no optical line, so the list of drives comes out empty.
    frmMain* w = Start("console 127.0.0.1\n");
    Click(w, "optOptical");
    EXPECT_EQ(dialogs->Texts(),
              std::vector<QString>{
                  QStringLiteral("There were no game disks found in any of your optical drives.")});
    EXPECT_EQ(dialogs->messages.at(0).icon, MsgIcon::Warning);
    // The source must not stay on a list with nothing to choose from, so the controls for an image
    // file have to be usable again.
    EXPECT_TRUE(w->optISO->isChecked());
    EXPECT_FALSE(w->cmbOptical->isEnabled());
    EXPECT_TRUE(w->cmdISO->isEnabled());
    EXPECT_TRUE(w->txtISO->isEnabled());
}

TEST_F(InstallPanelTest, ChoosingADriveReadsItsDisc) {
    frmMain* w = StartOptical();
    ChooseNextDrive(w);
    EXPECT_EQ(ToolRuns(), (Runs{{QStringLiteral("cdvd_info2"), DevPath("sr0")}}));
    // A path without blanks is shown bare in the command field; the "Browse" test shows the quoted
    // form.
    EXPECT_EQ(w->txtCommand()->text(), QStringLiteral("cdvd_info2 ") + DevPath("sr0"));
    EXPECT_EQ(w->txtGameStartup->text(), QStringLiteral("SLUS_203.12"));
    EXPECT_EQ(w->txtGameName->text(), QStringLiteral("FFX"));
    EXPECT_EQ(w->txtGameSize->text(), QStringLiteral("4.00GB"));
    // Both buttons depend on a disc that was read. With an image as the source, "Make ISO" stays
    // disabled.
    EXPECT_TRUE(w->cmdCompat->isEnabled());
    EXPECT_TRUE(w->cmdMakeISO->isEnabled());
    EXPECT_TRUE(dialogs->messages.empty());
}

TEST_F(InstallPanelTest, DriveWithoutDiscIsReportedAndForgotten) {
    frmMain* w = StartOptical();
    ChooseNextDrive(w);
    // Drops the run for sr0, so the next comparison sees the read of sr1 alone.
    Forget();
    ChooseNextDrive(w);
    EXPECT_EQ(ToolRuns(), (Runs{{QStringLiteral("cdvd_info2"), DevPath("sr1")}}));
    EXPECT_EQ(dialogs->Texts(),
              std::vector<QString>{QStringLiteral("There is either no disc in the drive or a PS2 "
                                                  "game was not found on the disc.")});
    EXPECT_EQ(w->cmbOptical->currentIndex(), -1);
    // Nothing of the previous disc stays with the empty drive.
    EXPECT_TRUE(w->txtGameName->text().isEmpty());
    EXPECT_FALSE(w->cmdMakeISO->isEnabled());
}

TEST_F(InstallPanelTest, ChoosingOpticalAgainRereadsTheDriveAtTheSamePosition) {
    frmMain* w = StartOptical();
    // Setting the index from code reads the disc just as a key press does, which the assert on the
    // name confirms.
    w->cmbOptical->setCurrentIndex(2);
    ASSERT_EQ(w->txtGameName->text(), QStringLiteral("ICO"));
    // Text that the disc does not hold: only a fresh read can bring "ICO" back, so the later check
    // cannot pass on leftovers.
    w->txtGameName->setText(QStringLiteral("typed over"));
    Forget();
    // The button is already checked here. Clicking it again lists the drives anew, keeps position
    // 2 and reads that drive once.
    Click(w, "optOptical");
    EXPECT_EQ(ToolRuns(), (Runs{{QStringLiteral("cdvd_info2"), DevPath("sr2")}}));
    EXPECT_EQ(w->cmbOptical->currentIndex(), 2);
    EXPECT_EQ(w->txtGameName->text(), QStringLiteral("ICO"));

    // With a shorter list the old position names no drive: nothing is chosen or read.
    WriteSimState("console 127.0.0.1\noptical {dev}/sr0 disc=yes startup=SLUS_203.12 name=FFX "
                  "size_kb=4194304\n");
    Forget();
    Click(w, "optOptical");
    EXPECT_TRUE(ToolRuns().isEmpty());
    EXPECT_EQ(w->cmbOptical->count(), 1);
    EXPECT_EQ(w->cmbOptical->currentIndex(), -1);
    EXPECT_TRUE(w->txtGameName->text().isEmpty());
}

TEST_F(InstallPanelTest, BrowseReadsTheImageAndCancelEmptiesTheFieldsButKeepsTheFlags) {
    frmMain* w = Start(kWorld, {QStringLiteral("DefaultISO=") + Path(QStringLiteral("images"))});
    // The last argument is the size in KB: 2097152 / 1048576 gives the "2.00GB" expected below.
    const QString image = MakeImage(QStringLiteral("images/Final Fantasy.iso"),
                                    QStringLiteral("SLUS_203.12"), QStringLiteral("FFX"), 2097152);
    // Starts from "CD-ROM", so that the "DVD-ROM" found after the cancelled dialog is a real reset
    // and not the value from the start.
    w->cmbType->setCurrentIndex(0);
    Browse(w, image);
    ASSERT_EQ(dialogs->openRequests.size(), 1u);
    EXPECT_EQ(dialogs->openRequests[0].filter, kImageFilter);
    EXPECT_EQ(dialogs->openRequests[0].defaultExtension, QStringLiteral("*.iso"));
    EXPECT_EQ(dialogs->openRequests[0].initialDirectory, Path(QStringLiteral("images")));
    EXPECT_EQ(ToolRuns(), (Runs{{QStringLiteral("cdvd_info2"), image}}));
    // The quotes belong to the displayed command only. The run recorded by the tool holds the same
    // path, blank included, without them.
    EXPECT_EQ(w->txtCommand()->text(), QStringLiteral("cdvd_info2 \"") + image + QLatin1Char('"'));
    EXPECT_EQ(w->txtISO->text(), image);
    EXPECT_EQ(w->txtGameStartup->text(), QStringLiteral("SLUS_203.12"));
    EXPECT_EQ(w->txtGameName->text(), QStringLiteral("FFX"));
    EXPECT_EQ(w->txtGameSize->text(), QStringLiteral("2.00GB"));
    EXPECT_TRUE(w->cmdCompat->isEnabled());
    EXPECT_FALSE(w->cmdMakeISO->isEnabled());

    // The array counts from 0 and the labels from 1, so entry 2 is "3: Kill HD Loader".
    w->mnuFlags[2]->trigger();
    Forget();
    // An empty optional stands for the user pressing Cancel. It is queued before the click because
    // the dialog asks for its answer during the click.
    dialogs->QueueOpenFile(std::nullopt);
    Click(w, "cmdISO");
    EXPECT_TRUE(ToolRuns().isEmpty());
    for (QLineEdit* field : {w->txtISO, w->txtGameName, w->txtGameStartup, w->txtGameSize}) {
        EXPECT_TRUE(field->text().isEmpty()) << field->objectName().toStdString();
    }
    EXPECT_EQ(w->cmbType->currentText(), QStringLiteral("DVD-ROM"));
    EXPECT_FALSE(w->cmdCompat->isEnabled());
    // A cancelled choice keeps the flags, unlike a successful add, which clears them.
    EXPECT_EQ(CheckedFlags(w), QStringList{QStringLiteral("3: Kill HD Loader")});
}

// Whatever the file is called, the tool gets its path as exactly one argument.
class ImagePathTest : public InstallPanelTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ImagePathTest, ReachesTheToolAsOneArgument) {
    frmMain* w = Start();
    const QString image = MakeImage(QString::fromUtf8(GetParam()), QStringLiteral("SLUS_203.12"),
                                    QStringLiteral("FFX"), 1048576);
    Browse(w, image);
    // The comparison covers the whole list of runs, so a path split at a blank or a quote would
    // show up as extra arguments.
    EXPECT_EQ(ToolRuns(), (Runs{{QStringLiteral("cdvd_info2"), image}}));
    EXPECT_EQ(w->txtGameName->text(), QStringLiteral("FFX"));
    EXPECT_EQ(w->txtGameSize->text(), QStringLiteral("1.00GB"));
}

// Names that break simple quoting: a blank, quotes inside the name, a final backslash that could
// swallow a closing quote, and backslashes right before a quote. The last literal is the name
// two\\" -x.iso, whose tail would look like an option if the argument ended at the quote.
INSTANTIATE_TEST_SUITE_P(Names, ImagePathTest,
                         ::testing::Values("plain.iso", "My Game.iso", "Say \"Hi\".iso",
                                           "ends in a backslash\\", "two\\\\\" -x.iso"));

TEST_F(InstallPanelTest, FlagsMenuComesBackAfterEachChoiceUntilDone) {
    frmMain* w = Start();
    Browse(w, MakeImage(QStringLiteral("a.iso"), QStringLiteral("SLUS_203.12"),
                        QStringLiteral("FFX"), 1048576));
    Click(w, "cmdCompat");
    ASSERT_TRUE(w->mnuCompat->isVisible());
    // Choosing an entry closes the menu, and it may not be back at once. Each further click
    // therefore waits until the menu is visible, or it would go to a hidden one.
    ClickMenuEntry(w->mnuCompat, w->mnuFlags[1]);
    ASSERT_TRUE(WaitFor([w] { return w->mnuCompat->isVisible(); }));
    ClickMenuEntry(w->mnuCompat, w->mnuFlags[7]);
    ASSERT_TRUE(WaitFor([w] { return w->mnuCompat->isVisible(); }));
    // A second choice of a flag takes its check mark away again.
    ClickMenuEntry(w->mnuCompat, w->mnuFlags[4]);
    ASSERT_TRUE(WaitFor([w] { return w->mnuCompat->isVisible(); }));
    ClickMenuEntry(w->mnuCompat, w->mnuFlags[4]);
    ASSERT_TRUE(WaitFor([w] { return w->mnuCompat->isVisible(); }));
    EXPECT_EQ(CheckedFlags(w), (QStringList{QStringLiteral("2: No DVD9 Support"),
                                            QStringLiteral("8: Soul Calibur 2 / Suikoden V")}));

    ClickMenuEntry(w->mnuCompat, w->mnuDone);
    // "Done" must leave no timer running that could bring the menu up again. The wait after it is
    // expected to run out, so this test always spends those 200 ms.
    EXPECT_FALSE(w->tmrCompat->isActive());
    EXPECT_FALSE(WaitFor([w] { return w->mnuCompat->isVisible(); }, 200));
}

TEST_F(InstallPanelTest, FlagsTwoAndEightGoIntoTheJobAndAreClearedAfterTheAdd) {
    frmMain* w = Start();
    Refresh(w);
    const QString image = MakeImage(QStringLiteral("a.iso"), QStringLiteral("SLUS_203.12"),
                                    QStringLiteral("FFX"), 1048576);
    Browse(w, image);
    // Entries 1 and 7 are the flags numbered 2 and 8, which the job's last column (index 7) joins
    // as "+2+8".
    w->mnuFlags[1]->trigger();
    w->mnuFlags[7]->trigger();
    Click(w, "cmdAddGame");
    ASSERT_EQ(w->lstJob()->topLevelItemCount(), 1);
    EXPECT_EQ(JobCells(w, 0).at(7), QStringLiteral("+2+8"));
    // Flags left checked would carry over into the next game added, so the add clears them along
    // with the fields.
    EXPECT_TRUE(CheckedFlags(w).isEmpty());
    EXPECT_FALSE(w->cmdCompat->isEnabled());
    for (QLineEdit* field : {w->txtISO, w->txtGameName, w->txtGameStartup, w->txtGameSize}) {
        EXPECT_TRUE(field->text().isEmpty()) << field->objectName().toStdString();
    }
    for (const char* name : {"cmdStart", "cmdRemove", "cmdClear"}) {
        EXPECT_TRUE(Find<QPushButton>(w, name)->isEnabled()) << name;
    }
}

// Each case lacks exactly one thing, either the source or the name. The table therefore does not
// settle which message wins when both are missing.
struct RefusedSourceCase {
    const char* name;
    bool optical;      // source "Optical Drive", else "ISO File"
    bool chooseSource; // an image or a drive chosen
    const char* gameName;
    const char* message;
};

// Names the case in test listings instead of dumping its bytes.
class RefusedAddTest : public InstallPanelTest,
                       public ::testing::WithParamInterface<RefusedSourceCase> {};

TEST_P(RefusedAddTest, ShowsItsMessageAndAddsNothing) {
    const RefusedSourceCase& c = GetParam();
    frmMain* w = c.optical ? StartOptical() : Start();
    // Without chooseSource neither branch runs, and the add meets a source button that is checked
    // with nothing behind it.
    if (c.chooseSource && c.optical) {
        ChooseNextDrive(w);
    } else if (c.chooseSource) {
        Browse(w, MakeImage(QStringLiteral("a.iso"), QStringLiteral("SLUS_203.12"),
                            QStringLiteral("FFX"), 1048576));
    }
    // Set after the source was read, because the read fills this field itself and would overwrite
    // an earlier text.
    w->txtGameName->setText(QString::fromUtf8(c.gameName));
    // Only messages from the add may count in the comparison below.
    dialogs->messages.clear();
    // Enter in the name field runs the add even while its button is still disabled.
    ASSERT_FALSE(w->cmdAddGame->isEnabled());
    QTest::keyClick(w->txtGameName, Qt::Key_Return);
    EXPECT_EQ(w->lstJob()->topLevelItemCount(), 0);
    ASSERT_EQ(dialogs->Texts(), std::vector<QString>{QString::fromUtf8(c.message)});
    EXPECT_EQ(dialogs->messages[0].icon, MsgIcon::Warning);
    // A refused add leaves the typed name alone, so the user can correct what is missing and try
    // again.
    EXPECT_EQ(w->txtGameName->text(), QString::fromUtf8(c.gameName));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedAddTest,
    ::testing::Values(RefusedSourceCase{"NoImage", false, false, "Name",
                                  "Please select an ISO to install."},
                      RefusedSourceCase{"NoDrive", true, false, "Name",
                                  "Please select an optical drive with a PS2 game cd\\dvd in it."},
                      RefusedSourceCase{"NoNameForImage", false, true, "",
                                  "Please enter a name for the game to be added."},
                      RefusedSourceCase{"NoNameForDrive", true, true, "",
                                  "Please enter a name for the game to be added."}),
    CaseName());

TEST_F(InstallPanelTest, EnterInTheNameFieldAddsANameOfBlanks) {
    frmMain* w = StartOptical();
    ChooseNextDrive(w);
    // Only an empty name is refused. Three blanks pass, and the job's cell holds them untrimmed.
    w->txtGameName->setText(QStringLiteral("   "));
    ASSERT_FALSE(w->cmdAddGame->isEnabled());
    QTest::keyClick(w->txtGameName, Qt::Key_Return);
    EXPECT_TRUE(dialogs->messages.empty());
    ASSERT_EQ(w->lstJob()->topLevelItemCount(), 1);
    EXPECT_EQ(JobCells(w, 0).at(4), QStringLiteral("   "));
    // The source stays on the drives, with the list kept and no drive chosen.
    EXPECT_TRUE(w->optOptical->isChecked());
    EXPECT_EQ(w->cmbOptical->count(), 3);
    EXPECT_EQ(w->cmbOptical->currentIndex(), -1);
}

// The two switches select the target column (local disk or console address) and the source column
// (drive or image file).
struct RowCase {
    const char* name;
    bool local;
    bool optical;
};

// Names the case in test listings instead of dumping its bytes.
class InstallRowTest : public InstallPanelTest, public ::testing::WithParamInterface<RowCase> {};

TEST_P(InstallRowTest, HoldsTheJobsFieldsInColumnOrder) {
    const RowCase& c = GetParam();
    frmMain* w = Start();
    if (c.local) {
        GoLocal(w);
    } else {
        Refresh(w);
    }
    QString source;
    if (c.optical) {
        Click(w, "optOptical");
        // End jumps to the last row, sr2. Its disc has the same startup and label as the image
        // made in the other branch, so one expected row serves all the cases.
        QTest::keyClick(w->cmbOptical, Qt::Key_End);
        source = DevPath("sr2");
    } else {
        source = MakeImage(QStringLiteral("My Games/Ico.iso"), QStringLiteral("SCUS_971.13"),
                           QStringLiteral("ICO"), 1048576);
        Browse(w, source);
    }
    ASSERT_EQ(w->txtGameStartup->text(), QStringLiteral("SCUS_971.13"));
    // Set after the read, because reading a CD sets the type itself. An image leaves the type
    // alone, so without this line its row would hold "DVD-ROM".
    w->cmbType->setCurrentIndex(0);
    // Typed at the end of the name that was read, so "ICO" becomes "ICO Ico (PAL)"; the row must
    // hold the edited text and not the label.
    QTest::keyClicks(w->txtGameName, QStringLiteral(" Ico (PAL)"));
    Click(w, "cmdAddGame");
    ASSERT_EQ(w->lstJob()->topLevelItemCount(), 1);
    // Cells in order: state, action, source, target, name, startup, type, flags. No flag was
    // checked, so the last one is empty.
    EXPECT_EQ(JobCells(w, 0),
              (QStringList{QStringLiteral("Pending"), QStringLiteral("Install"), source,
                           c.local ? DevPath("sda") : QStringLiteral("127.0.0.1"),
                           QStringLiteral("ICO Ico (PAL)"), QStringLiteral("SCUS_971.13"),
                           QStringLiteral("CD-ROM"), QString()}));
}

INSTANTIATE_TEST_SUITE_P(
    Modes, InstallRowTest,
    ::testing::Values(RowCase{"LanImage", false, false}, RowCase{"LanDrive", false, true},
                      RowCase{"LocalImage", true, false}, RowCase{"LocalDrive", true, true}),
    CaseName());

} // namespace

namespace {

using namespace panels_test;

class DiscInfoFieldsTest : public PanelFixture {};

// cdvd_info2 names the media of a disc: a CD sets the type; an image ("?") keeps the choice.
TEST_F(DiscInfoFieldsTest, CdMediaSetsTheTypeAndTheWholeLabelIsTheName) {
    frmMain* w = Start();
    Click(w, "optOptical");
    // Makes sure the type starts as "DVD-ROM", so the later "CD-ROM" must come from the disc.
    ASSERT_EQ(w->cmbType->currentText(), QStringLiteral("DVD-ROM"));
    QTest::keyClick(w->cmbOptical, Qt::Key_End);
    // Only the newest run is compared, since nothing was forgotten since the start.
    EXPECT_EQ(ToolRuns().last(), (QStringList{QStringLiteral("cdvd_info2"), DevPath("sr2")}));
    EXPECT_EQ(w->cmbType->currentText(), QStringLiteral("CD-ROM"));
    EXPECT_EQ(w->txtGameStartup->text(), QStringLiteral("SCUS_971.13"));

    Click(w, "optISO");
    // Set away from the default, so a read that wrongly reset the type would be noticed.
    w->cmbType->setCurrentIndex(w->cmbType->findText(QStringLiteral("CD-ROM")));
    ChooseImage(w, MakeImage(QStringLiteral("ffx.iso"), QStringLiteral("SLUS_203.12"),
                                     QStringLiteral("FINAL FANTASY X"), 2048));
    EXPECT_EQ(w->txtGameName->text(), QStringLiteral("FINAL FANTASY X"));
    EXPECT_EQ(w->cmbType->currentText(), QStringLiteral("CD-ROM")) << "an image keeps the choice";
}

} // namespace
