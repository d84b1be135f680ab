// "Make ISO" of the install frame through clicks, against the stand-in tool.
#include "panels/PanelFixture.h"
#include "support/CaseName.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace panels_test;

namespace {

class MakeIsoPanelTest : public PanelFixture {
protected:
    // "Optical Drive" chosen and the disc of cd0: read, which enables "Make ISO".
    frmMain* StartWithDisc() {
        // The setting supplies the folder in which the save dialog is expected to open.
        frmMain* w = Start(kWorld, {QStringLiteral("DefaultISO=") + Path(QStringLiteral("ISO"))});
        Click(w, "optOptical");
        QTest::keyClick(w->cmbOptical, Qt::Key_Down);
        Forget();
        return w;
    }
};

// The proposal is the text of the name field with ".iso" appended, whatever the field holds.
struct ProposalCase {
    const char* name;
    const char* gameName;
    const char* proposal;
};

class MakeIsoProposalTest : public MakeIsoPanelTest,
                            public ::testing::WithParamInterface<ProposalCase> {};

TEST_P(MakeIsoProposalTest, QueuesADumpOfTheChosenDrive) {
    frmMain* w = StartWithDisc();
    // Replaces the label read from the disc, which shows that the proposal follows the name field
    // and not the disc.
    w->txtGameName->setText(QString::fromUtf8(GetParam().gameName));
    const QString target = Path(QStringLiteral("ISO/out.iso"));
    // The answer has to be waiting before the click, because the dialog is asked while the click
    // is handled.
    dialogs->QueueSaveFile(target);
    Click(w, "cmdMakeISO");
    ASSERT_EQ(dialogs->saveRequests.size(), 1u);
    const FileDialogRequest& asked = dialogs->saveRequests[0];
    EXPECT_EQ(asked.proposedName, QString::fromUtf8(GetParam().proposal));
    EXPECT_EQ(asked.defaultExtension, QStringLiteral("*.iso"));
    EXPECT_EQ(asked.initialDirectory, Path(QStringLiteral("ISO")));
    EXPECT_EQ(asked.filter,
              QStringLiteral("ISO Files (*.iso)|*.iso|CUE Files (*.cue)|*.cue|Nero Burning Image "
                             "(*.nrg)|*.nrg|RecordNow! Global Image (*.gi)|*.gi|Sony CD/DVD "
                             "Generator's Intermediate (*.iml)|*.iml|"));
    ASSERT_EQ(w->lstJob()->topLevelItemCount(), 1);
    // A dump uses only the first four cells. Name, startup, type and flags stay empty, although
    // the name field was filled when the job was queued.
    EXPECT_EQ(JobCells(w, 0), (QStringList{QStringLiteral("Pending"), QStringLiteral("Make ISO"),
                                           DevPath("sr0"), target, QString(), QString(),
                                           QString(), QString()}));
    for (const char* name : {"cmdStart", "cmdRemove", "cmdClear"}) {
        EXPECT_TRUE(Find<QPushButton>(w, name)->isEnabled()) << name;
    }
    // Adding to the queue must not start the dump. The read of the disc does not count here, as
    // StartWithDisc() has already forgotten it.
    EXPECT_TRUE(ToolRuns().isEmpty());
}

// Blanks are neither trimmed nor collapsed: " My  Game " gives " My  Game .iso". An empty name
// still opens the dialog, with ".iso" alone.
INSTANTIATE_TEST_SUITE_P(
    Names, MakeIsoProposalTest,
    ::testing::Values(ProposalCase{"WithBlanks", " My  Game ", " My  Game .iso"},
                      ProposalCase{"Empty", "", ".iso"}),
    CaseName());

TEST_F(MakeIsoPanelTest, CancelledDialogAddsNothingAndChangesNoButton) {
    frmMain* w = StartWithDisc();
    dialogs->QueueSaveFile(std::nullopt);
    Click(w, "cmdMakeISO");
    EXPECT_EQ(dialogs->saveRequests.size(), 1u);
    EXPECT_EQ(w->lstJob()->topLevelItemCount(), 0);
    // These are the buttons that queueing a job enables, so they show that the cancelled dialog
    // queued none.
    for (const char* name : {"cmdStart", "cmdRemove", "cmdClear"}) {
        EXPECT_FALSE(Find<QPushButton>(w, name)->isEnabled()) << name;
    }
}

TEST_F(MakeIsoPanelTest, NoDriveChosenIsRefusedBeforeTheDialog) {
    frmMain* w = StartWithDisc();
    // Adding the install forgets the drive but leaves "Make ISO" enabled.
    QTest::keyClick(w->txtGameName, Qt::Key_Return);
    ASSERT_EQ(w->lstJob()->topLevelItemCount(), 1);
    // The state under test: the button is enabled but no drive is chosen. The click itself must
    // therefore check the choice, before it opens a dialog.
    ASSERT_EQ(w->cmbOptical->currentIndex(), -1);
    Click(w, "cmdMakeISO");
    EXPECT_TRUE(dialogs->saveRequests.empty());
    EXPECT_EQ(dialogs->Texts(),
              std::vector<QString>{
                  QStringLiteral("Please select an optical drive with a PS2 game cd\\dvd in it.")});
    EXPECT_EQ(dialogs->messages.at(0).icon, MsgIcon::Warning);
    EXPECT_EQ(w->lstJob()->topLevelItemCount(), 1);
}

TEST_F(MakeIsoPanelTest, IsoFileSourceDisablesItAndKeepsSizeAndType) {
    frmMain* w = StartWithDisc();
    ASSERT_TRUE(w->cmdMakeISO->isEnabled());
    // Moves the type off "DVD-ROM", so a reset on the change of source would show.
    w->cmbType->setCurrentIndex(0);
    Click(w, "optISO");
    EXPECT_FALSE(w->cmdMakeISO->isEnabled());
    EXPECT_FALSE(w->cmdCompat->isEnabled());
    EXPECT_FALSE(w->cmbOptical->isEnabled());
    // The list keeps its three rows; only the choice is dropped, and with it the name and startup
    // read from the disc.
    EXPECT_EQ(w->cmbOptical->currentIndex(), -1);
    EXPECT_EQ(w->cmbOptical->count(), 3);
    EXPECT_TRUE(w->txtGameName->text().isEmpty());
    EXPECT_TRUE(w->txtGameStartup->text().isEmpty());
    // The size and the type are not the source's business.
    EXPECT_EQ(w->txtGameSize->text(), QStringLiteral("4.00GB"));
    EXPECT_EQ(w->cmbType->currentText(), QStringLiteral("CD-ROM"));
    EXPECT_TRUE(ToolRuns().isEmpty());
}

} // namespace
