// The save dialogs of "Copy to PC" and "Make ISO" never offer to replace a file: the tool cannot
// overwrite one, so an existing file is refused and the dialog comes back.
#include "panels/PanelFixture.h"
#include "support/CaseName.h"

#include <QLineEdit>

using namespace panels_test;

namespace {

enum class Dialog { CopyToPc, MakeIso };

struct ExistingCase {
    const char* label;
    Dialog dialog;
};

class ExistingFileTest : public PanelFixture, public ::testing::WithParamInterface<ExistingCase> {
protected:
    // The dialog's window ready: a game highlighted, or a disc read in the first drive.
    frmMain* Prepare() {
        frmMain* w = Start(kWorld, {QStringLiteral("DefaultISO=") + Path(QStringLiteral("ISO"))});
        if (GetParam().dialog == Dialog::CopyToPc) {
            Refresh(w);
            Click(w, "optBrowse");
            ClickRow(w->lstHD(), 0);
        } else {
            Click(w, "optOptical");
            QTest::keyClick(w->cmbOptical, Qt::Key_Down);
        }
        Forget();
        return w;
    }
    void Open(frmMain* w) {
        Click(w, GetParam().dialog == Dialog::CopyToPc ? "cmdBackupPC" : "cmdMakeISO");
    }
};

TEST_P(ExistingFileTest, IsRefusedAndTheDialogOpensAgain) {
    frmMain* w = Prepare();
    WriteFile(QStringLiteral("ISO/taken.iso"), "old image");
    const QString fresh = Path(QStringLiteral("ISO/fresh.iso"));
    dialogs->QueueSaveFile(Path(QStringLiteral("ISO/taken.iso")));
    dialogs->QueueSaveFile(fresh);
    Open(w);

    EXPECT_EQ(dialogs->Texts(),
              std::vector<QString>{QStringLiteral("taken.iso already exists. hdl_dump does not "
                                                  "overwrite files: choose another name.")});
    EXPECT_EQ(dialogs->messages.at(0).icon, MsgIcon::Warning);
    ASSERT_EQ(dialogs->saveRequests.size(), 2u);
    for (const FileDialogRequest& asked : dialogs->saveRequests) {
        EXPECT_FALSE(asked.offerReplace);
    }
    EXPECT_EQ(dialogs->saveRequests[1].initialDirectory, Path(QStringLiteral("ISO")));
    EXPECT_EQ(dialogs->saveRequests[1].proposedName, dialogs->saveRequests[0].proposedName);
    ASSERT_EQ(w->lstJob()->topLevelItemCount(), 1);
    EXPECT_EQ(JobCells(w, 0).at(3), fresh);
    EXPECT_EQ(ReadFile(QStringLiteral("ISO/taken.iso")), QByteArray("old image"));
}

TEST_P(ExistingFileTest, CancelAfterTheRefusalQueuesNothing) {
    frmMain* w = Prepare();
    WriteFile(QStringLiteral("ISO/taken.iso"), "old image");
    // A link to nowhere is taken too: the tool's exclusive create fails on it.
    ASSERT_TRUE(QFile::link(Path(QStringLiteral("nowhere/x")), Path(QStringLiteral("ISO/link.iso"))));
    dialogs->QueueSaveFile(Path(QStringLiteral("ISO/taken.iso")));
    dialogs->QueueSaveFile(Path(QStringLiteral("ISO/link.iso")));
    dialogs->QueueSaveFile(std::nullopt);
    Open(w);
    EXPECT_EQ(dialogs->messages.size(), 2u);
    EXPECT_EQ(dialogs->saveRequests.size(), 3u);
    EXPECT_EQ(w->lstJob()->topLevelItemCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Dialogs, ExistingFileTest,
                         ::testing::Values(ExistingCase{"CopyToPc", Dialog::CopyToPc},
                                           ExistingCase{"MakeIso", Dialog::MakeIso}),
                         CaseName());

} // namespace
