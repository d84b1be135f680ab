// Changing an installed game in place through the edit window, against the Linux stand-in tool
// in each of its generations.
#include "panels/PanelFixture.h"
#include "panels/frmEditGame.h"
#include "shell/GameListModel.h"
#include "support/CaseName.h"

#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>

using namespace panels_test;

namespace {

// What the edit window shows of a game: the name, one bit per checked mode, the DMA choice
// ("-" where there is none) and the Hidden box (-1 where there is none).
struct Shown {
    QString name;
    int modes = 0;
    QString dma;
    int hidden = -1;
    bool operator==(const Shown&) const = default;
};

void PrintTo(const Shown& s, std::ostream* os) {
    *os << "{" << s.name.toStdString() << ", modes 0x" << std::hex << s.modes << std::dec << ", "
        << s.dma.toStdString() << ", hidden " << s.hidden << "}";
}

QByteArray WithGeneration(const char* generation, const QByteArray& world = kWorld) {
    return QByteArray("set generation=") + generation + "\n" + world;
}

// The first local disk's "Grand Theft Auto" (mode 3) hidden, as the tool's hide leaves it.
QByteArray HiddenGta() {
    QByteArray world = kWorld;
    world.replace("type=DVD flags=+3\n", "type=DVD flags=+3 id=__.SLES-50330..GRAND_THEFT_AUTO\n");
    return world;
}

class EditGameTest : public PanelFixture {
protected:
    void SetUp() override {
        PanelFixture::SetUp();
        qputenv("HDL_DUMP_SIM_WINDOWS", "no");
    }
    // The local disk's games listed, the game of this row highlighted and its edit window open
    // and ready (the partition table read where it is needed).
    frmEditGame* OpenEdit(frmMain* w, int row = 0) {
        GoLocal(w);
        Click(w, "optBrowse");
        EXPECT_FALSE(w->cmdEditGame()->isEnabled());
        ClickRow(w->lstHD(), row);
        return Reopen(w);
    }
    // Opens the edit window of the highlighted game.
    frmEditGame* Reopen(frmMain* w) {
        EXPECT_TRUE(w->cmdEditGame()->isEnabled());
        Click(w, "cmdEditGame");
        auto* dialog = w->findChild<frmEditGame*>(QStringLiteral("frmEditGame"));
        EXPECT_NE(dialog, nullptr);
        if (dialog != nullptr) {
            EXPECT_TRUE(WaitFor([dialog] { return dialog->cmdApply->isEnabled(); }));
        }
        return dialog;
    }
    static Shown State(frmEditGame* dialog) {
        Shown s;
        s.name = dialog->txtNewName->text();
        for (int mode = 1; mode <= 8; ++mode) {
            if (dialog->chkMode[static_cast<std::size_t>(mode - 1)]->isChecked()) {
                s.modes |= 1 << (mode - 1);
            }
        }
        const auto* dma = dialog->findChild<QComboBox*>(QStringLiteral("cmbDMA"));
        s.dma = dma != nullptr ? dma->currentText() : QStringLiteral("-");
        const auto* hidden = dialog->findChild<QCheckBox*>(QStringLiteral("chkHidden"));
        s.hidden = hidden != nullptr ? int(hidden->isChecked()) : -1;
        return s;
    }
    QString Selected(frmMain* w) const {
        const QModelIndexList rows = w->lstHD()->selectionModel()->selectedRows(0);
        return rows.size() == 1 ? rows.first().data().toString() : QString();
    }
    QStringList Modify(const QStringList& values, const QString& game = "Grand Theft Auto") const {
        return QStringList{QStringLiteral("modify"), DevPath("sda"), game} + values;
    }
    QStringList Run(const QString& command) const { return {command, DevPath("sda")}; }
};

TEST_F(EditGameTest, OpensFilledFromTheListAndThePartitionTableWindowModal) {
    frmMain* w = Start();
    frmEditGame* dialog = OpenEdit(w);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Edit Grand Theft Auto"));
    EXPECT_EQ(State(dialog), (Shown{"Grand Theft Auto", 0x04, "UDMA 4", 0}));
    EXPECT_EQ(Find<QCheckBox>(dialog, "chkMode1")->text(), QStringLiteral("1: Slow HDD Access"));
    EXPECT_EQ(Find<QCheckBox>(dialog, "chkHidden")->text(), QStringLiteral("&Hidden"));
    EXPECT_TRUE(Find<QCheckBox>(dialog, "chkHidden")->isEnabled());
    QComboBox* dma = Find<QComboBox>(dialog, "cmbDMA");
    QStringList items;
    for (int i = 0; i < dma->count(); ++i) {
        items << dma->itemText(i);
    }
    EXPECT_EQ(items, (QStringList{"UDMA 0", "UDMA 1", "UDMA 2", "UDMA 3", "UDMA 4", "MDMA 0",
                                  "MDMA 1", "MDMA 2"}));
    Click(dialog, "cmdCancel");
    // hdl_toc shows no hidden mark: one run of the partition table, and nothing else.
    EXPECT_EQ(ToolRuns(), Runs{Run("toc")});
}

TEST_F(EditGameTest, AHiddenGameIsShownHiddenFromThePartitionTable) {
    frmMain* w = Start(HiddenGta());
    frmEditGame* dialog = OpenEdit(w);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Titles(w), (QStringList{"Grand Theft Auto", "Okami"}));
    EXPECT_EQ(State(dialog), (Shown{"Grand Theft Auto", 0x04, "UDMA 4", 1}));
}

// One change made through the window, the modify it sends, and what the window shows of the game
// when opened again on the refreshed list.
struct EditCase {
    const char* name;
    const char* generation;
    bool startsHidden;
    void (*change)(frmEditGame*);
    QStringList values; // after "modify <disk> <game>"
    Shown after;
};

class EditGameChange : public EditGameTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(EditGameChange, SendsTheGenerationsModifyAndTheRefreshedListShowsIt) {
    const EditCase& c = GetParam();
    frmMain* w = Start(WithGeneration(c.generation, c.startsHidden ? HiddenGta() : kWorld));
    frmEditGame* dialog = OpenEdit(w);
    ASSERT_NE(dialog, nullptr);
    const bool current = QByteArray(c.generation) == "current";
    c.change(dialog);
    Click(dialog, "cmdApply");
    EXPECT_TRUE(dialogs->messages.empty()) << dialogs->Texts().front().toStdString();
    Runs expected{Modify(c.values), Run("hdl_toc")};
    if (current) {
        expected.prepend(Run("toc"));
    }
    EXPECT_EQ(ToolRuns(), expected);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(Titles(w), (QStringList{c.after.name, "Okami"}));
    EXPECT_EQ(Selected(w), c.after.name);

    Forget();
    frmEditGame* again = Reopen(w);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(State(again), c.after);
}

void Rename(frmEditGame* d) { d->txtNewName->setText(QStringLiteral("GTA Three")); }
void AddMode1(frmEditGame* d) { Click(d, "chkMode1"); }
void Mdma2(frmEditGame* d) { Find<QComboBox>(d, "cmbDMA")->setCurrentIndex(7); }
void ToggleHidden(frmEditGame* d) { Click(d, "chkHidden"); }
void RenameAndMode1(frmEditGame* d) {
    AddMode1(d);
    Rename(d);
}
void RenameModesDma(frmEditGame* d) {
    Mdma2(d);
    AddMode1(d);
    Rename(d);
}
void Everything(frmEditGame* d) {
    ToggleHidden(d);
    RenameModesDma(d);
}

const QString kGta = QStringLiteral("Grand Theft Auto");
const QString kNew = QStringLiteral("GTA Three");

INSTANTIATE_TEST_SUITE_P(
    Generations, EditGameChange,
    ::testing::Values(
        EditCase{"CurrentRename", "current", false, Rename, {kNew}, {kNew, 0x04, "UDMA 4", 0}},
        EditCase{"CurrentFlags", "current", false, AddMode1, {"+1+3"}, {kGta, 0x05, "UDMA 4", 0}},
        EditCase{"CurrentDma", "current", false, Mdma2, {"*m2"}, {kGta, 0x04, "MDMA 2", 0}},
        EditCase{"CurrentHide", "current", false, ToggleHidden, {"-hide"}, {kGta, 0x04, "UDMA 4", 1}},
        EditCase{"CurrentUnhide", "current", true, ToggleHidden, {"-unhide"},
                 {kGta, 0x04, "UDMA 4", 0}},
        EditCase{"CurrentEverything", "current", false, Everything, {kNew, "+1+3", "*m2", "-hide"},
                 {kNew, 0x05, "MDMA 2", 1}},
        // Positional: one value alone, or name, flags and DMA in that order.
        EditCase{"Build2013NameOnly", "2013-2020", false, Rename, {kNew}, {kNew, 0x04, "UDMA 4", -1}},
        EditCase{"Build2013Flags", "2013-2020", false, AddMode1, {"+1+3"}, {kGta, 0x05, "UDMA 4", -1}},
        EditCase{"Build2013Dma", "2013-2020", false, Mdma2, {"*m2"}, {kGta, 0x04, "MDMA 2", -1}},
        EditCase{"Build2013NameFlagsDma", "2013-2020", false, RenameModesDma, {kNew, "+1+3", "*m2"},
                 {kNew, 0x05, "MDMA 2", -1}},
        // Old builds keep flags where later ones do not look, so the listed mode 3 is not seen.
        EditCase{"OldRename", "old", false, Rename, {kNew}, {kNew, 0, "-", -1}},
        EditCase{"OldFlags", "old", false, AddMode1, {"+1"}, {kGta, 0x01, "-", -1}},
        EditCase{"OldNameThenFlags", "old", false, RenameAndMode1, {kNew, "+1"}, {kNew, 0x01, "-", -1}}),
    CaseName());

TEST_F(EditGameTest, NothingChangedJustCloses) {
    frmMain* w = Start();
    frmEditGame* dialog = OpenEdit(w);
    ASSERT_NE(dialog, nullptr);
    Forget();
    Click(dialog, "cmdApply");
    EXPECT_TRUE(ToolRuns().isEmpty());
    EXPECT_FALSE(dialog->isVisible());
}

struct RefusalCase {
    const char* name;
    QString newName;
    QString message;
};

class EditGameRefusal : public EditGameTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(EditGameRefusal, RunsNothingAndKeepsTheWindow) {
    frmMain* w = Start();
    frmEditGame* dialog = OpenEdit(w);
    ASSERT_NE(dialog, nullptr);
    Forget();
    Click(dialog, "chkMode1"); // a refused name holds back the whole change
    dialog->txtNewName->setText(GetParam().newName);
    Click(dialog, "cmdApply");
    EXPECT_EQ(dialogs->Texts(), std::vector<QString>{GetParam().message});
    EXPECT_TRUE(ToolRuns().isEmpty());
    EXPECT_TRUE(dialog->isVisible());
}

const QString kPrefix = QStringLiteral("A name may not begin with +, *, - or 0x.");

INSTANTIATE_TEST_SUITE_P(
    Names, EditGameRefusal,
    ::testing::Values(
        RefusalCase{"Empty", "", "Please enter a name for the game."},
        RefusalCase{"Plus", "+9", kPrefix}, RefusalCase{"Star", "*u2", kPrefix},
        RefusalCase{"Minus", "-hide", kPrefix}, RefusalCase{"Hex", "0x05", kPrefix},
        RefusalCase{"Ascii65", QString(65, QLatin1Char('a')),
                    "A game name may have at most 64 bytes (this one has 65)."},
        // 32 two-byte letters and one more: 33 characters, 65 bytes.
        RefusalCase{"MultiByte65", QString(32, QChar(0x00e9)) + "a",
                    "A game name may have at most 64 bytes (this one has 65)."},
        RefusalCase{"Duplicate", "okami", "Another game on this disk is already called okami."},
        RefusalCase{"CaseOnly", "GRAND theft auto",
                    "hdl_dump cannot change only the capitals of a name: rename it to something "
                    "else first."}),
    CaseName());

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

// How a modify that failed is told, with the stand-in's own reasons where it has them.
struct OutcomeCase {
    const char* name;
    const char* generation;
    QByteArray world;      // the disk's games when listed
    QByteArray worldLater; // the games once the window is open; empty: unchanged
    const char* fault;     // injected into modify; "" for none
    QString newName;
    QString message; // "{dev}" is the disk's device
    bool refreshed;
    QStringList titlesAfter;
};

class EditGameOutcome : public EditGameTest, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(EditGameOutcome, IsJudgedByTheExitStatus) {
    const OutcomeCase& c = GetParam();
    frmMain* w = Start(WithGeneration(c.generation, c.world));
    frmEditGame* dialog = OpenEdit(w);
    ASSERT_NE(dialog, nullptr);
    if (!c.worldLater.isEmpty()) {
        WriteSimState(WithGeneration(c.generation, c.worldLater));
    }
    Forget();
    qputenv("HDL_DUMP_SIM_FAULT_MODIFY", c.fault);
    dialog->txtNewName->setText(c.newName);
    Click(dialog, "cmdApply");
    qunsetenv("HDL_DUMP_SIM_FAULT_MODIFY");
    QString message = c.message;
    message.replace(QStringLiteral("{dev}"), DevPath("sda"));
    EXPECT_EQ(dialogs->Texts(), std::vector<QString>{message});
    EXPECT_EQ(ToolRuns().size(), c.refreshed ? 2 : 1);
    EXPECT_EQ(dialog->isVisible(), !c.refreshed);
    EXPECT_EQ(Titles(w), c.titlesAfter);
}

const QByteArray kDisk = "disk {dev}/sda size_mb=152625\n";
const QByteArray kGtaLine =
    "game {dev}/sda \"Grand Theft Auto\" startup=SLES_503.30 size_kb=1048576 flags=+3\n";

INSTANTIATE_TEST_SUITE_P(
    Exits, EditGameOutcome,
    ::testing::Values(
        // Removed since it was listed: 103, and the list shows what is left.
        OutcomeCase{"Gone", "current", kDisk + kGtaLine + "game {dev}/sda Okami startup=SLUS_215.15\n",
                    kDisk + "game {dev}/sda Okami startup=SLUS_215.15\n", "", "GTA Three",
                    "The game Grand Theft Auto is no longer on the disk.", true, {"Okami"}},
        // These builds make the id from the title's first 13 bytes, so the new one is taken.
        OutcomeCase{"IdTaken", "2013-2020",
                    kDisk + kGtaLine + "game {dev}/sda \"Okami Collection\" startup=SLUS_215.15\n",
                    {}, "", "Okami Collector",
                    "{dev}: partition with such name already exists: \"Grand Theft Auto\".", false,
                    {"Grand Theft Auto", "Okami Collection"}},
        OutcomeCase{"Other", "current", kDisk + kGtaLine, {},
                    "mode=fail exit=1 message=\"Something broke\"", "GTA Three", "Something broke",
                    false, {"Grand Theft Auto"}}),
    CaseName());

// Two games of one title, told apart by the tool's own partition ids.
const QByteArray kTwoIcos =
    kDisk + "game {dev}/sda Ico startup=SCUS_971.13 id=PP.SCUS-97113..ICO\n"
            "game {dev}/sda Ico startup=SCES_500.00 id=PP.SCES-50000..ICO\n";

TEST_F(EditGameTest, ASharedTitleIsAddressedByThePartitionId) {
    frmMain* w = Start(WithGeneration("2013-2020", kTwoIcos));
    frmEditGame* dialog = OpenEdit(w, 1);
    ASSERT_NE(dialog, nullptr);
    Click(dialog, "chkMode2");
    Click(dialog, "cmdApply");
    EXPECT_TRUE(dialogs->messages.empty());
    EXPECT_EQ(ToolRuns(), (Runs{Run("toc"), Modify({"+2"}, "PP.SCES-50000..ICO"), Run("hdl_toc")}));
    // The edited one is selected again, and only it changed.
    EXPECT_EQ(w->lstHD()->selectionModel()->selectedRows(0).value(0).row(), 1);
    EXPECT_EQ(test_support::ColumnTexts(w->lstHD(), GameListModel::Flags), (QStringList{"", "2"}));
}

// A shared title whose partition id cannot be trusted: the change is refused with the reason,
// nothing runs and the window stays open.
struct RefusedEditCase {
    const char* label;
    const char* tocFault;   // the partition table's read fails so, or null
    QByteArray changedDisk; // the disk's games after the listing, or empty when unchanged
    QString reason;
};

const RefusedEditCase kRefusedCases[] = {
    {"partition_table_unreadable", "mode=fail exit=1 message=\"Something broke\"", {},
     QStringLiteral("Something broke")},
    // A game put first since the listing: the second row's partition is now another game's.
    {"disk_changed_since_listed", nullptr,
     kDisk + "game {dev}/sda Okami startup=SLUS_215.15\n" + kTwoIcos.mid(kDisk.size()),
     QStringLiteral("The games on the disk have changed since they were listed. Refresh the "
                    "list and try again.")},
};

class SharedTitleRefusedTest : public EditGameTest,
                               public ::testing::WithParamInterface<RefusedEditCase> {};

TEST_P(SharedTitleRefusedTest, IsNotChangedAndSaysWhy) {
    const RefusedEditCase& c = GetParam();
    frmMain* w = Start(WithGeneration("current", kTwoIcos));
    GoLocal(w);
    Click(w, "optBrowse");
    ClickRow(w->lstHD(), 1);
    if (!c.changedDisk.isEmpty()) {
        WriteSimState(WithGeneration("current", c.changedDisk));
    }
    if (c.tocFault) {
        qputenv("HDL_DUMP_SIM_FAULT_TOC", c.tocFault);
    }
    frmEditGame* dialog = Reopen(w);
    qunsetenv("HDL_DUMP_SIM_FAULT_TOC");
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(Find<QCheckBox>(dialog, "chkHidden")->isEnabled());
    Forget();
    Click(dialog, "chkMode2");
    Click(dialog, "cmdApply");
    EXPECT_EQ(dialogs->Texts(),
              std::vector<QString>{QStringLiteral("Another game on this disk is also called Ico, "
                                                  "and only the partition table tells them "
                                                  "apart, which could not be used: ") +
                                   c.reason});
    EXPECT_TRUE(ToolRuns().isEmpty());
    EXPECT_TRUE(dialog->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Reasons, SharedTitleRefusedTest, ::testing::ValuesIn(kRefusedCases),
                         CaseName());

} // namespace
