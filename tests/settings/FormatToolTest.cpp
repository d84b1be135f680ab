// The "Tools" tab against the stand-in tool: listing the local disks, the confirmation, the
// exact initialize command, and the list rebuilt afterwards.
#include "SettingsFixture.h"
#include "support/ProgramTexts.h"

#include "shell/Dialogs.h"
#include "tool/modMain.h"
#include "support/CaseName.h"

#include <QComboBox>
#include <QLocale>
#include <QPushButton>
#include <ostream>

namespace {

// Drives the disk list and the format button through clicks and compares the entries, the message
// boxes and the tool's runs. The simulated disks are written first, a refresh turns them into
// entries, and a format asks for confirmation, runs initialize on Yes and reads the disks again.
// Answers are queued before the click that needs them, because the box is answered during that
// click. Tests that look for new runs note the run count beforehand and compare only what follows.
const QByteArray kTwoDisks = "disk {dev}/sda size_mb=152625 formatted=yes\n"
                             "disk {dev}/sdb size_mb=76319 formatted=no\n";

// "149.0" in the separator the entries are shown with.
QString gb(const char* whole, const char* tenth) {
    // Uses the default locale's separator, so the expected text is "149,0" where a comma is in
    // use.
    return QLatin1String(whole) + QLocale().decimalPoint() + QLatin1String(tenth);
}

QString formatted(const QString& device, const QString& size) {
    return device + QStringLiteral("  [") + size + QStringLiteral(" GB]");
}

QString unknown(const QString& device, const QString& size) {
    return device + QStringLiteral("  [") + size + QStringLiteral(" GB]  (not a PS2 disk)");
}

// Keeps the list's order, so comparing the result also checks the position of each disk.
QStringList entries(const QComboBox* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) {
        texts << list->itemText(i);
    }
    return texts;
}

const QString kToolMissing = texts::ToolMissing();

class FormatToolTest : public SettingsFixture {
protected:
    // Opens the "Tools" tab of a started program.
    frmSettings* OpenTools() {
        WriteQuietSetup();
        frmSettings* s = StartAndOpen();
        // A null window is handed back untouched, so the test can assert on it.
        if (s) {
            SelectTab(s, QStringLiteral("Tools"));
        }
        return s;
    }

    // The tool's runs after the first `from`.
    QList<QStringList> RunsSince(qsizetype from) const { return ToolRuns().mid(from); }
};

TEST_F(FormatToolTest, RefreshListsEveryDiskAndEnablesFormatUntilNoneIsLeft) {
    WriteSimState(kTwoDisks);
    frmSettings* s = OpenTools();
    ASSERT_NE(s, nullptr);
    Click(s, "cmdRefresh");
    // Sizes are megabytes divided by 1024 and shown to one decimal: 152625 gives 149.0 and 76319
    // gives 74.5.
    EXPECT_EQ(entries(s->cmbHD),
              (QStringList{formatted(DevPath("sda"), gb("149", "0")),
                           unknown(DevPath("sdb"), gb("74", "5"))}));
    EXPECT_EQ(s->cmbHD->currentIndex(), 0);
    EXPECT_TRUE(s->cmdFormat->isEnabled());
    // Listing the disks starts no tool command at all.
    EXPECT_EQ(ToolRuns(), (QList<QStringList>{}));
    EXPECT_FALSE(modMain().AwaitingFormatQuery);

    // An optical drive is not offered as a disk, so this state empties the list and switches the
    // format button off without a message.
    WriteSimState("optical {dev}/sr0 disc=no\n");
    Click(s, "cmdRefresh");
    EXPECT_EQ(s->cmbHD->count(), 0);
    EXPECT_FALSE(s->cmdFormat->isEnabled());
    EXPECT_TRUE(dialogs->messages.empty());
}

TEST_F(FormatToolTest, AnswerNoRunsNothing) {
    WriteSimState(kTwoDisks);
    frmSettings* s = OpenTools();
    Click(s, "cmdRefresh");
    // Moves off the preselected first entry, so a format that ignored the selection would name the
    // wrong disk.
    QTest::keyClick(s->cmbHD, Qt::Key_Down);
    ASSERT_EQ(s->cmbHD->currentIndex(), 1);
    const QStringList before = entries(s->cmbHD);
    const qsizetype runs = ToolRuns().size();

    dialogs->QueueAnswer(MsgAnswer::No);
    Click(s, "cmdFormat");
    ASSERT_EQ(dialogs->messages.size(), 1u);
    const auto& box = dialogs->messages[0];
    EXPECT_EQ(box.icon, MsgIcon::Critical);
    EXPECT_EQ(box.buttons, MsgButtons::YesNo);
    EXPECT_EQ(box.title, QStringLiteral("ARE YOU 100% SURE?"));
    // The question repeats the selected entry in full, with its size and the note that it is not a
    // PS2 disk.
    EXPECT_EQ(box.text, QStringLiteral("ARE YOU SURE YOU WANT TO FORMAT THIS HARD DRIVE?\r\n\r\n") +
                            unknown(DevPath("sdb"), gb("74", "5")) +
                            QStringLiteral("\r\n\r\nALL EXISTING DATA ON THIS DRIVE WILL BE LOST"));
    EXPECT_TRUE(RunsSince(runs).isEmpty());
    EXPECT_EQ(entries(s->cmbHD), before);
    EXPECT_EQ(s->cmbHD->currentIndex(), 1);
}

TEST_F(FormatToolTest, AnswerYesInitializesTheSecondDiskAndSelectsItAgain) {
    WriteSimState(kTwoDisks);
    frmSettings* s = OpenTools();
    Click(s, "cmdRefresh");
    QTest::keyClick(s->cmbHD, Qt::Key_Down);
    const qsizetype runs = ToolRuns().size();

    dialogs->QueueAnswer(MsgAnswer::Yes);
    Click(s, "cmdFormat");
    // Comparing the whole list proves a single run, given the bare device path and not the entry's
    // text.
    EXPECT_EQ(RunsSince(runs),
              (QList<QStringList>{{QStringLiteral("initialize"), DevPath("sdb")}}));
    // The list is read again from the disks themselves (the stand-in changes only its world).
    EXPECT_EQ(s->cmbHD->count(), 2);
    // A refresh selects entry 0, as the first test shows, so index 1 here means the earlier choice
    // was restored.
    EXPECT_EQ(s->cmbHD->currentIndex(), 1);
    EXPECT_TRUE(s->cmdFormat->isEnabled());
    // The confirmation is the only box; a successful format adds no message.
    EXPECT_EQ(dialogs->messages.size(), 1u);
}

// One outcome of a format during which disks vanish: the state left behind and the index then
// expected, -1 for no selection.
struct ShrunkList {
    const char* name;
    const char* stateAfter;
    int selected;
};

// Rows print as their names, so test names stay readable and stable.
class FormatReselectTest : public FormatToolTest,
                           public ::testing::WithParamInterface<ShrunkList> {};

TEST_P(FormatReselectTest, IndexBeyondTheNewListSelectsTheLastOrNothing) {
    // The third disk puts the selection at index 2, which is past the end of either later list.
    WriteSimState(kTwoDisks + "disk {dev}/sdc size_mb=1024 formatted=no\n");
    frmSettings* s = OpenTools();
    Click(s, "cmdRefresh");
    ASSERT_EQ(s->cmbHD->count(), 3);
    QTest::keyClick(s->cmbHD, Qt::Key_Down);
    QTest::keyClick(s->cmbHD, Qt::Key_Down);
    ASSERT_EQ(s->cmbHD->currentIndex(), 2);

    // The disks go away while the confirmation is open.
    dialogs->QueueAnswer(MsgAnswer::Yes);
    // Runs before the box is answered, so the click begins with three entries and the list is
    // rebuilt from the new state.
    dialogs->beforeMessage = [&] { WriteSimState(GetParam().stateAfter); };
    Click(s, "cmdFormat");
    // Cleared so that no later message rewrites the disk state.
    dialogs->beforeMessage = nullptr;
    ASSERT_FALSE(ToolRuns().isEmpty());
    // The command still names sdc although it has gone from the state, so the device comes from
    // the entry selected before.
    EXPECT_EQ(ToolRuns().constLast(),
              (QStringList{QStringLiteral("initialize"), DevPath("sdc")}));
    // With two disks left, index 2 falls back to 1; with none it becomes -1 and the format button
    // goes off.
    EXPECT_EQ(s->cmbHD->currentIndex(), GetParam().selected);
    EXPECT_EQ(s->cmdFormat->isEnabled(), GetParam().selected >= 0);
}

INSTANTIATE_TEST_SUITE_P(ToolsTab, FormatReselectTest,
                         ::testing::Values(ShrunkList{"FewerDisks",
                                                      "disk {dev}/sda size_mb=152625 formatted=yes\n"
                                                      "disk {dev}/sdb size_mb=76319 formatted=no\n",
                                                      1},
                                           ShrunkList{"NoDisks", "optical {dev}/sr0 disc=no\n", -1}),
                         CaseName());

TEST_F(FormatToolTest, MissingToolWarnsFromBothButtonsAndChangesNothing) {
    WriteSimState(kTwoDisks);
    frmSettings* s = OpenTools();
    Click(s, "cmdRefresh");
    const QStringList before = entries(s->cmbHD);
    const qsizetype runs = ToolRuns().size();
    // Removed only after a first refresh, so there are entries that the failed clicks could have
    // lost.
    RemoveTool();

    Click(s, "cmdRefresh");
    Click(s, "cmdFormat");
    // One warning per click. Both are plain OK boxes, so the format stops at the missing tool
    // before it asks for confirmation.
    ASSERT_EQ(dialogs->messages.size(), 2u);
    for (const auto& box : dialogs->messages) {
        EXPECT_EQ(box.icon, MsgIcon::Warning);
        EXPECT_EQ(box.buttons, MsgButtons::Ok);
        EXPECT_EQ(box.text, kToolMissing);
    }
    EXPECT_EQ(entries(s->cmbHD), before);
    EXPECT_TRUE(s->cmdFormat->isEnabled());
    EXPECT_TRUE(RunsSince(runs).isEmpty());
}

} // namespace
