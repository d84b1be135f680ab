// Changing an installed game in place through the edit window, against the Linux stand-in tool.
#include "panels/PanelFixture.h"
#include "panels/frmEditGame.h"
#include "support/CaseName.h"

#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>

using namespace panels_test;

namespace {

class EditGameTest : public PanelFixture {
protected:
    void SetUp() override {
        PanelFixture::SetUp();
        qputenv("HDL_DUMP_SIM_WINDOWS", "no");
    }
    // The local disk's games listed, the first one ("Grand Theft Auto", mode 3) highlighted and
    // its edit window open.
    frmEditGame* OpenEdit(frmMain* w) {
        GoLocal(w);
        Click(w, "optBrowse");
        EXPECT_FALSE(w->cmdEditGame->isEnabled());
        ClickRow(w->lstHD, 0);
        EXPECT_TRUE(w->cmdEditGame->isEnabled());
        Click(w, "cmdEditGame");
        auto* dialog = w->findChild<frmEditGame*>(QStringLiteral("frmEditGame"));
        EXPECT_NE(dialog, nullptr);
        return dialog;
    }
    QString Selected(frmMain* w) const {
        const QModelIndexList rows = w->lstHD->selectionModel()->selectedRows(0);
        return rows.size() == 1 ? rows.first().data().toString() : QString();
    }
};

TEST_F(EditGameTest, OpensFilledFromTheListWindowModal) {
    frmMain* w = Start();
    frmEditGame* dialog = OpenEdit(w);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Edit Grand Theft Auto"));
    EXPECT_EQ(dialog->txtNewName->text(), QStringLiteral("Grand Theft Auto"));
    for (int mode = 1; mode <= 8; ++mode) {
        EXPECT_EQ(Find<QCheckBox>(dialog, QStringLiteral("chkMode%1").arg(mode).toLatin1().constData())
                      ->isChecked(),
                  mode == 3)
            << mode;
    }
    EXPECT_EQ(Find<QCheckBox>(dialog, "chkMode1")->text(), QStringLiteral("1: Slow HDD Access"));
    QComboBox* dma = Find<QComboBox>(dialog, "cmbDMA");
    ASSERT_EQ(dma->count(), 8);
    EXPECT_EQ(dma->itemText(0), QStringLiteral("UDMA 0"));
    EXPECT_EQ(dma->itemText(7), QStringLiteral("MDMA 2"));
    EXPECT_EQ(dma->currentText(), QStringLiteral("UDMA 4"));
    Click(dialog, "cmdCancel");
    EXPECT_TRUE(ToolRuns().isEmpty());
}

TEST_F(EditGameTest, RenameSendsOneModifyAndSelectsTheRenamedGame) {
    frmMain* w = Start();
    frmEditGame* dialog = OpenEdit(w);
    ASSERT_NE(dialog, nullptr);
    dialog->txtNewName->setText(QStringLiteral("GTA Three"));
    Click(dialog, "cmdApply");
    EXPECT_EQ(ToolRuns(), (Runs{{QStringLiteral("modify"), DevPath("sda"),
                                 QStringLiteral("Grand Theft Auto"), QStringLiteral("GTA Three")},
                                {QStringLiteral("hdl_toc"), DevPath("sda")}}));
    EXPECT_TRUE(dialogs->messages.empty());
    EXPECT_EQ(Titles(w), (QStringList{QStringLiteral("GTA Three"), QStringLiteral("Okami")}));
    EXPECT_EQ(Selected(w), QStringLiteral("GTA Three"));
}

TEST_F(EditGameTest, FlagsAndDmaComeFromTheControls) {
    frmMain* w = Start();
    frmEditGame* dialog = OpenEdit(w);
    ASSERT_NE(dialog, nullptr);
    Click(dialog, "chkMode3");
    Click(dialog, "chkMode8");
    Find<QComboBox>(dialog, "cmbDMA")->setCurrentIndex(7);
    Click(dialog, "cmdApply");
    ASSERT_FALSE(ToolRuns().isEmpty());
    EXPECT_EQ(ToolRuns().first(),
              (QStringList{QStringLiteral("modify"), DevPath("sda"),
                           QStringLiteral("Grand Theft Auto"), QStringLiteral("+8"),
                           QStringLiteral("*m2")}));
    EXPECT_TRUE(dialogs->messages.empty());
}

TEST_F(EditGameTest, NothingChangedJustCloses) {
    frmMain* w = Start();
    frmEditGame* dialog = OpenEdit(w);
    ASSERT_NE(dialog, nullptr);
    Click(dialog, "cmdApply");
    EXPECT_TRUE(ToolRuns().isEmpty());
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(EditGameTest, ARefusedNameRunsNothingAndKeepsTheWindow) {
    frmMain* w = Start();
    frmEditGame* dialog = OpenEdit(w);
    ASSERT_NE(dialog, nullptr);
    dialog->txtNewName->setText(QStringLiteral("okami"));
    Click(dialog, "cmdApply");
    EXPECT_EQ(dialogs->Texts(),
              std::vector<QString>{
                  QStringLiteral("Another game on this disk is already called okami.")});
    EXPECT_TRUE(ToolRuns().isEmpty());
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(EditGameTest, OldBuildHasNoDmaChoiceAndRenamesByName) {
    qputenv("HDL_DUMP_SIM_GENERATION", "old");
    frmMain* w = Start();
    frmEditGame* dialog = OpenEdit(w);
    qunsetenv("HDL_DUMP_SIM_GENERATION");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QComboBox*>(QStringLiteral("cmbDMA")), nullptr);
    qputenv("HDL_DUMP_SIM_GENERATION", "old");
    dialog->txtNewName->setText(QStringLiteral("GTA Three"));
    Click(dialog, "cmdApply");
    qunsetenv("HDL_DUMP_SIM_GENERATION");
    ASSERT_FALSE(ToolRuns().isEmpty());
    EXPECT_EQ(ToolRuns().first(),
              (QStringList{QStringLiteral("modify"), DevPath("sda"),
                           QStringLiteral("Grand Theft Auto"), QStringLiteral("GTA Three")}));
    EXPECT_TRUE(dialogs->messages.empty());
    EXPECT_EQ(Titles(w), (QStringList{QStringLiteral("GTA Three"), QStringLiteral("Okami")}));
}

TEST_F(EditGameTest, TheToolsHelpIsShownAsARefusedChange) {
    frmMain* w = Start();
    frmEditGame* dialog = OpenEdit(w);
    ASSERT_NE(dialog, nullptr);
    Click(dialog, "chkMode1");
    // What the current build answers to a value it cannot read.
    qputenv("HDL_DUMP_SIM_FAULT_MODIFY", "mode=usage exit=100");
    Click(dialog, "cmdApply");
    qunsetenv("HDL_DUMP_SIM_FAULT_MODIFY");
    ASSERT_EQ(dialogs->Texts().size(), 1u);
    EXPECT_TRUE(dialogs->Texts().front().startsWith(
        QStringLiteral("hdl_dump did not accept the change")))
        << dialogs->Texts().front().toStdString();
    EXPECT_TRUE(dialog->isVisible());
}

struct OutcomeCase {
    const char* name;
    const char* fault;
    QString message;
    bool refreshed;
};

class EditGameOutcome : public EditGameTest, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(EditGameOutcome, IsJudgedByTheExitStatus) {
    const OutcomeCase& c = GetParam();
    frmMain* w = Start();
    frmEditGame* dialog = OpenEdit(w);
    ASSERT_NE(dialog, nullptr);
    qputenv("HDL_DUMP_SIM_FAULT_MODIFY", c.fault);
    dialog->txtNewName->setText(QStringLiteral("GTA Three"));
    Click(dialog, "cmdApply");
    qunsetenv("HDL_DUMP_SIM_FAULT_MODIFY");
    ASSERT_FALSE(dialogs->Texts().empty());
    EXPECT_EQ(dialogs->Texts().front(), c.message);
    EXPECT_EQ(ToolRuns().size(), c.refreshed ? 2 : 1);
}

INSTANTIATE_TEST_SUITE_P(
    Exits, EditGameOutcome,
    ::testing::Values(
        OutcomeCase{"Gone", "mode=fail exit=103 message=gone",
                    "The game Grand Theft Auto is no longer on the disk.", true},
        OutcomeCase{"NameTaken",
                    "mode=fail exit=110 message=\"partition with such name already exists\"",
                    "partition with such name already exists", false},
        OutcomeCase{"Other", "mode=fail exit=1 message=\"Something broke\"", "Something broke",
                    false}),
    CaseName());

} // namespace
