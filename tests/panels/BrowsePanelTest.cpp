// The "Browse, Backup, and Delete" frame through clicks, against the stand-in tool.
#include "panels/BrowsePanel.h"
#include "panels/ConnectionPanel.h"
#include "panels/PanelFixture.h"
#include "support/CaseName.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace panels_test;

namespace {

// Clicks through the copy and delete actions of the Browse view and checks the dialogs asked, the
// jobs queued, the consoles pinged and the commands run. A copy adds a job to the list, while a
// confirmed delete runs the tool at once and reads the disk again. Tests begin in LAN mode through
// StartBrowsing or switch to a local disk with GoLocal, which changes the source that jobs and
// commands name. A dialog's answer must be queued before the click that opens it.
class BrowsePanelTest : public PanelFixture {
protected:
    // The program started, the console's games read and the Browse view shown.
    frmMain* StartBrowsing() {
        // DefaultISO is the folder that the save dialog is later expected to open in.
        frmMain* w = Start(kWorld, {QStringLiteral("DefaultISO=") + Path(QStringLiteral("ISO"))});
        Refresh(w);
        Click(w, "optBrowse");
        return w;
    }
    static void ExpectNoJob(frmMain* w) {
        EXPECT_EQ(w->lstJob()->topLevelItemCount(), 0);
        EXPECT_FALSE(w->cmdStart()->isEnabled());
    }
};

TEST_F(BrowsePanelTest, CopyToPcOfMyGameQueuesTheChosenFile) {
    frmMain* w = StartBrowsing();
    ASSERT_EQ(Titles(w), (QStringList{QStringLiteral("My Game"), QStringLiteral("Ico")}));
    ClickRow(w->lstHD(), 0);
    const QString target = Path(QStringLiteral("ISO/My Game.iso"));
    dialogs->QueueSaveFile(target);
    Click(w, "cmdBackupPC");
    ASSERT_EQ(dialogs->saveRequests.size(), 1u);
    const FileDialogRequest& asked = dialogs->saveRequests[0];
    EXPECT_EQ(asked.filter, QStringLiteral("ISO Files (*.iso)|*.iso|All Files (*.*)|*.*|"));
    EXPECT_EQ(asked.defaultExtension, QStringLiteral("iso"));
    EXPECT_EQ(asked.proposedName, QStringLiteral("My Game.iso"));
    EXPECT_EQ(asked.initialDirectory, Path(QStringLiteral("ISO")));
    ASSERT_EQ(w->lstJob()->topLevelItemCount(), 1);
    // Cells 2 and 3 are source and destination; the last three stay blank for a copy.
    EXPECT_EQ(JobCells(w, 0),
              (QStringList{QStringLiteral("Pending"), QStringLiteral("Copy to PC"),
                           QStringLiteral("127.0.0.1"), target, QStringLiteral("My Game"),
                           QString(), QString(), QString()}));
    for (const char* name : {"cmdStart", "cmdRemove", "cmdClear"}) {
        EXPECT_TRUE(Find<QPushButton>(w, name)->isEnabled()) << name;
    }
    EXPECT_TRUE(ToolRuns().isEmpty());
    EXPECT_TRUE(w->fmBrowse()->isVisible());
}

TEST_F(BrowsePanelTest, CancelledSaveDialogQueuesNothing) {
    frmMain* w = StartBrowsing();
    ClickRow(w->lstHD(), 1);
    dialogs->QueueSaveFile(std::nullopt);
    Click(w, "cmdBackupPC");
    // An empty file name counts as a cancel, just as nullopt does.
    dialogs->QueueSaveFile(QString());
    Click(w, "cmdBackupPC");
    EXPECT_EQ(dialogs->saveRequests.size(), 2u);
    ExpectNoJob(w);
}

struct ProposalCase {
    const char* title;
    const char* proposal;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const ProposalCase& c, std::ostream* out) {
    *out << c.title;
}

// ProposedImageName is static and needs no window, so these cases run without the panel fixture.
class ProposedImageNameTest : public ::testing::TestWithParam<ProposalCase> {};

TEST_P(ProposedImageNameTest, StartsAfterTheLastSeparator) {
    EXPECT_EQ(BrowsePanel::ProposedImageName(QString::fromUtf8(GetParam().title)),
              QString::fromUtf8(GetParam().proposal));
}

// The later separator counts, whichever kind it is: a/b\c and a\b/c both give c.iso. With nothing
// after the separator, or with no title at all, only .iso is left.
INSTANTIATE_TEST_SUITE_P(
    Titles, ProposedImageNameTest,
    ::testing::Values(ProposalCase{"My Game", "My Game.iso"}, ProposalCase{"Disc\\One", "One.iso"},
                      ProposalCase{"Fate/Unlimited Codes", "Unlimited Codes.iso"},
                      ProposalCase{"a/b\\c", "c.iso"}, ProposalCase{"a\\b/c", "c.iso"},
                      ProposalCase{"Trailing/", ".iso"}, ProposalCase{"", ".iso"}));

// Copying goes by the highlighted rows and deleting by the current row; this test holds the two
// apart.
TEST_F(BrowsePanelTest, CopyActionsWithoutAHighlightedRowDoNothingButDeleteStillAsks) {
    frmMain* w = StartBrowsing();
    ClickRow(w->lstHD(), 1);
    // Clears the highlight but leaves Ico as the current row, which the next line makes sure of.
    w->lstHD()->clearSelection();
    ASSERT_TRUE(w->lstHD()->currentIndex().isValid());
    // A dialog or prompt here would fail the test: none is queued.
    Click(w, "cmdBackupPC");
    Click(w, "cmdBackupPS2");
    // Triggered directly, without opening the menu, so the action itself has to notice that no row
    // is highlighted.
    w->mnuHDD[0]->trigger();
    ExpectNoJob(w);

    dialogs->QueueAnswer(MsgAnswer::No);
    Click(w, "cmdDelete");
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].text,
              QStringLiteral("Are you sure you would like to permanently delete this game?\r\n"
                             "\r\nIco"));
    EXPECT_EQ(dialogs->messages[0].icon, MsgIcon::Warning);
    EXPECT_EQ(dialogs->messages[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(dialogs->messages[0].title, QStringLiteral("PS2 Deck"));
    // "No" deletes nothing and reads nothing again.
    EXPECT_TRUE(ToolRuns().isEmpty());
    EXPECT_EQ(Titles(w), (QStringList{QStringLiteral("My Game"), QStringLiteral("Ico")}));
}

// One entry typed at the address prompt, with what must follow. The field pinged lists the
// addresses expected to be looked for, in order. The message "not found" is a marker and not the
// text shown. A case with queued set needs an entry, since the expected destination cell is read
// from it.
struct Ps2Case {
    const char* name;
    std::optional<const char*> entry; // nullopt: the prompt is cancelled
    std::vector<const char*> pinged;
    const char* message; // "" for none
    bool queued;
};

// Names the case in test listings instead of dumping its bytes.
class CopyToPs2Test : public BrowsePanelTest, public ::testing::WithParamInterface<Ps2Case> {};

TEST_P(CopyToPs2Test, ChecksTheDestinationBeforeQueueing) {
    const Ps2Case& c = GetParam();
    frmMain* w = StartBrowsing();
    echo->reachable.insert(QStringLiteral("127.0.0.3"));
    ClickRow(w->lstHD(), 0);
    dialogs->QueueInput(c.entry ? std::optional<QString>(QString::fromUtf8(*c.entry))
                                : std::nullopt);
    Click(w, "cmdBackupPS2");

    ASSERT_EQ(dialogs->inputs.size(), 1u);
    EXPECT_EQ(dialogs->inputs[0].prompt,
              QStringLiteral("Please enter the IP address of the PS2 console to copy the selected "
                             "game to."));
    EXPECT_EQ(dialogs->inputs[0].title, QStringLiteral("Destination IP Address"));
    EXPECT_TRUE(dialogs->inputs[0].initialText.isEmpty());
    QStringList pinged;
    for (const char* address : c.pinged) {
        pinged << QString::fromUtf8(address);
    }
    // Compared even when empty: the source's own address must be turned down before any ping goes
    // out.
    EXPECT_EQ(echo->requests, pinged);
    // Looks at the first character, so "" means that no message is expected.
    if (*c.message) {
        ASSERT_EQ(dialogs->messages.size(), 1u);
        EXPECT_EQ(dialogs->messages[0].icon, MsgIcon::Warning);
        // The marker is replaced by the real text, built from the first pinged address. value(0)
        // gives an empty string instead of failing if a case lists none.
        const QString expected = QString::fromUtf8(c.message) == QStringLiteral("not found")
                                     ? ConnectionPanel::ConsoleNotFoundText(pinged.value(0))
                                     : QString::fromUtf8(c.message);
        EXPECT_EQ(dialogs->messages[0].text, expected);
    } else {
        EXPECT_TRUE(dialogs->messages.empty());
    }
    if (c.queued) {
        ASSERT_EQ(w->lstJob()->topLevelItemCount(), 1);
        EXPECT_EQ(JobCells(w, 0),
                  (QStringList{QStringLiteral("Pending"), QStringLiteral("Copy to PS2"),
                               QStringLiteral("127.0.0.1"), QString::fromUtf8(*c.entry),
                               QStringLiteral("My Game"), QString(), QString(), QString()}));
        EXPECT_TRUE(w->cmdStart()->isEnabled());
    } else {
        ExpectNoJob(w);
    }
}

const char* const kSameAddress =
    "The address you entered matches the source PS2 address. Try again.";

INSTANTIATE_TEST_SUITE_P(
    Entries, CopyToPs2Test,
    ::testing::Values(Ps2Case{"Reachable", "127.0.0.3", {"127.0.0.3"}, "", true},
                      Ps2Case{"Unreachable", "127.0.0.2", {"127.0.0.2"}, "not found", false},
                      Ps2Case{"SameAddress", "127.0.0.1", {}, kSameAddress, false},
                      Ps2Case{"SameAddressWithBlanks", "  127.0.0.1 ", {}, kSameAddress, false},
                      Ps2Case{"OnlyBlanks", "   ", {}, "", false},
                      Ps2Case{"Cancelled", std::nullopt, {}, "", false}),
    CaseName());

TEST_F(BrowsePanelTest, CopyToPs2InLocalModeComparesWithTheHiddenAddress) {
    frmMain* w = Start();
    GoLocal(w);
    Click(w, "optBrowse");
    ClickRow(w->lstHD(), 0);
    dialogs->QueueInput(QStringLiteral("127.0.0.1"));
    Click(w, "cmdBackupPS2");
    EXPECT_EQ(dialogs->Texts(), std::vector<QString>{QString::fromUtf8(kSameAddress)});

    echo->reachable.insert(QStringLiteral("127.0.0.3"));
    // The refusal leaves the game selected, so the second attempt needs no new click on the row.
    dialogs->QueueInput(QStringLiteral("127.0.0.3"));
    Click(w, "cmdBackupPS2");
    ASSERT_EQ(w->lstJob()->topLevelItemCount(), 1);
    EXPECT_EQ(JobCells(w, 0).mid(1, 4),
              (QStringList{QStringLiteral("Copy to PS2"), DevPath("sda"),
                           QStringLiteral("127.0.0.3"), QStringLiteral("Grand Theft Auto")}));
}

TEST_F(BrowsePanelTest, CopyToHddFromHdd1ToHdd2InLocalMode) {
    frmMain* w = Start();
    GoLocal(w);
    Click(w, "optBrowse");
    ASSERT_EQ(Titles(w),
              (QStringList{QStringLiteral("Grand Theft Auto"), QStringLiteral("Okami")}));
    ClickRow(w->lstHD(), 1);
    Click(w, "cmdBackupHDD");
    ASSERT_TRUE(w->mnuBackup->isVisible());
    // The games are read from sda, so its own entry is disabled and only the other disk can be
    // chosen.
    EXPECT_FALSE(w->mnuHDD[0]->isEnabled());
    EXPECT_TRUE(w->mnuHDD[1]->isEnabled());
    EXPECT_EQ(w->mnuHDD[1]->text(), DevPath("sdb") + QStringLiteral("  [74.5 GB]"));
    EXPECT_FALSE(w->mnuHDD[2]->isVisible());
    ClickMenuEntry(w->mnuBackup, w->mnuHDD[1]);
    EXPECT_FALSE(w->mnuBackup->isVisible());
    ASSERT_EQ(w->lstJob()->topLevelItemCount(), 1);
    // The job holds the bare device path, without the size that the menu shows after it.
    EXPECT_EQ(JobCells(w, 0),
              (QStringList{QStringLiteral("Pending"), QStringLiteral("Copy to HDD"),
                           DevPath("sda"), DevPath("sdb"),
                           QStringLiteral("Okami"), QString(), QString(), QString()}));
    for (const char* name : {"cmdStart", "cmdRemove", "cmdClear"}) {
        EXPECT_TRUE(Find<QPushButton>(w, name)->isEnabled()) << name;
    }
    EXPECT_TRUE(ToolRuns().isEmpty());
}

TEST_F(BrowsePanelTest, CopyToHddInLanModeTakesTheConsoleAsSource) {
    frmMain* w = StartBrowsing();
    ClickRow(w->lstHD(), 1);
    Click(w, "cmdBackupHDD");
    // The source is the console here, so sda is a valid target, unlike in local mode.
    ASSERT_TRUE(w->mnuHDD[0]->isEnabled());
    ClickMenuEntry(w->mnuBackup, w->mnuHDD[0]);
    ASSERT_EQ(w->lstJob()->topLevelItemCount(), 1);
    EXPECT_EQ(JobCells(w, 0).mid(1, 4),
              (QStringList{QStringLiteral("Copy to HDD"), QStringLiteral("127.0.0.1"),
                           DevPath("sda"), QStringLiteral("Ico")}));
}

TEST_F(BrowsePanelTest, DeleteInLocalModeSendsTheTitleAsOneWordAndRereadsTheDisk) {
    frmMain* w = Start();
    GoLocal(w);
    Click(w, "optBrowse");
    ClickRow(w->lstHD(), 0);
    dialogs->QueueAnswer(MsgAnswer::Yes);
    Click(w, "cmdDelete");
    EXPECT_EQ(dialogs->Texts(),
              std::vector<QString>{QStringLiteral("Are you sure you would like to permanently "
                                                  "delete this game?\r\n\r\nGrand Theft Auto")});
    // The title has blanks, yet it reaches the tool as a single argument. The order matters as
    // well: the disk is read after the delete, so the list shows it without the game.
    EXPECT_EQ(ToolRuns(), (Runs{{QStringLiteral("delete"), DevPath("sda"),
                                 QStringLiteral("Grand Theft Auto")},
                                {QStringLiteral("hdl_toc"), DevPath("sda")}}));
    EXPECT_EQ(Titles(w), QStringList{QStringLiteral("Okami")});
}

TEST_F(BrowsePanelTest, DeleteInLanModeRefreshesWithTheQueryAndTheCheck) {
    frmMain* w = StartBrowsing();
    ClickRow(w->lstHD(), 0);
    dialogs->QueueAnswer(MsgAnswer::Yes);
    Click(w, "cmdDelete");
    EXPECT_EQ(ToolRuns(), (Runs{{QStringLiteral("delete"), QStringLiteral("127.0.0.1"),
                                 QStringLiteral("My Game")},
                                {QStringLiteral("hdl_toc"), QStringLiteral("127.0.0.1")}}));
    // The refresh after a delete in LAN mode pings the console exactly once.
    EXPECT_EQ(echo->requests, QStringList{QStringLiteral("127.0.0.1")});
    EXPECT_EQ(Titles(w), QStringList{QStringLiteral("Ico")});

    // The last game goes too; then the list is empty and a further Delete has nothing to ask.
    ClickRow(w->lstHD(), 0);
    dialogs->QueueAnswer(MsgAnswer::Yes);
    Click(w, "cmdDelete");
    EXPECT_TRUE(Titles(w).isEmpty());
    // Drops what the deletes recorded, so the two checks at the end see only the further click.
    Forget();
    // Either outcome passes: a disabled button is left alone, and an enabled one must bring no
    // question when clicked, as there is no game left to name.
    if (w->cmdDelete()->isEnabled()) {
        Click(w, "cmdDelete");
    }
    EXPECT_TRUE(dialogs->messages.empty());
    EXPECT_TRUE(ToolRuns().isEmpty());
}

} // namespace
