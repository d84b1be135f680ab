// The drive query and TOC branches writing into real widgets of the main window.
#include "interpret/Interpreter.h"
#include "shell/frmMain.h"
#include "support/AppFixture.h"
#include "support/ListViews.h"
#include "support/ProgramTexts.h"
#include "tool/modMain.h"
#include "support/CaseName.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

namespace {

using interpret::ListingTarget;

// Each kind has two targets that differ in their address, so a refresh can fail for the target
// already listed or for another one.
const ListingTarget kConsoleA{ListingTarget::Kind::Console, QStringLiteral("127.0.0.1"), {}};
const ListingTarget kConsoleB{ListingTarget::Kind::Console, QStringLiteral("127.0.0.2"), {}};
const ListingTarget kDiskA{ListingTarget::Kind::Disk, QStringLiteral("/dev/sdb"), {}};
const ListingTarget kDiskB{ListingTarget::Kind::Disk, QStringLiteral("/dev/sdc"), {}};

// Builds the result of a finished tool run without starting a process; fields other than the
// output and the exit code keep their defaults.
ToolResult Ended(const QString& output, int code = 0) {
    ToolResult result;
    result.output = output;
    result.exitCode = code;
    return result;
}

// Feeds finished tool runs straight into the interpreter of a real main window. Query() and Toc()
// first raise the matching Awaiting flag, as that flag tells CommandEnded() which listing the
// output holds. A test that needs the optical listing sets its flag itself.
class ApplyListingsTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        w = BuildMain();
    }
    void Query(const QString& text) {
        modMain().AwaitingHddQuery = true;
        PartsOf(*w).interpreter->CommandEnded(Ended(text));
    }
    void Toc(const QString& text, const ListingTarget& target = kConsoleA) {
        Toc(Ended(text), target);
    }
    void Toc(const ToolResult& result, const ListingTarget& target) {
        modMain().AwaitingToc = true;
        // Set before CommandEnded(), which compares it with the target of the listing already
        // shown to decide what a failed refresh may keep.
        PartsOf(*w).interpreter->TocTarget = target;
        PartsOf(*w).interpreter->CommandEnded(result);
    }
    frmMain* w = nullptr;
};

// Prints a query listing with the given number of hard disks and one optical drive. The captions
// divide by 1024: 768 MB is 0.75 and shows as ".8 GB", 4482 MB is 4.38 and shows as "4.4 GB".
QString disks(int count) {
    QString text = QStringLiteral("Hard drives:\n");
    for (int i = 1; i <= count; ++i) {
        text += QStringLiteral("\thdd%1: 768 MB, formatted Playstation 2 HDD\n").arg(i);
    }
    return text + QStringLiteral("\nOptical drives:\n\tcd0: 4482 MB\n");
}

// Two games whose sizes are in KB and show in GB: 2097152 / 1048576 is 2.00 and 614400 / 1048576
// is 0.586, shown as 0.59. The blanks around "Ico" check that titles are trimmed.
const QString kToc =
    QStringLiteral("type     size flags           dma startup      name\n"
                   "DVD 2097152KB             1+2 *u4 SLUS_203.12  Final Fantasy X\n"
                   "CD   614400KB               0 *u4 SCUS_971.13    Ico  \n"
                   "total 512MB, used 256MB, available 256MB\n");

TEST_F(ApplyListingsTest, SixDisksFillTheListAndTheFirstFiveMenuEntries) {
    Query(disks(6));
    EXPECT_FALSE(modMain().AwaitingHddQuery);
    ASSERT_EQ(w->cmbHD->count(), 6);
    EXPECT_EQ(w->cmbHD->itemText(0), QStringLiteral("hdd1:  [.8 GB]"));
    EXPECT_EQ(w->cmbHD->currentIndex(), 0);
    // The menu has fewer entries than there are disks here, so the sixth disk appears in the combo
    // box alone.
    for (int i = 0; i < frmMain::kHddMenuCount; ++i) {
        QAction* entry = w->mnuHDD[static_cast<std::size_t>(i)];
        EXPECT_EQ(entry->text(), QStringLiteral("hdd%1:  [.8 GB]").arg(i + 1));
        EXPECT_TRUE(entry->isVisible());
        EXPECT_TRUE(entry->isEnabled()) << "LAN mode excludes no disk";
    }
}

TEST_F(ApplyListingsTest, EmptyMenuEntriesAreHiddenAndLocalModeExcludesTheFirstDisk) {
    // Blocked signals change the button's state without running the slots connected to it, so the
    // query below is the only thing that fills the widgets.
    w->optLocal->blockSignals(true);
    w->optLocal->setChecked(true);
    w->optLocal->blockSignals(false);
    Query(disks(2));
    EXPECT_FALSE(w->mnuHDD[0]->isEnabled());
    EXPECT_TRUE(w->mnuHDD[1]->isEnabled());
    // Two disks fill entries 0 and 1; the ones from index 2 on have no disk and must not show.
    EXPECT_FALSE(w->mnuHDD[2]->isVisible());
    EXPECT_FALSE(w->mnuHDD[4]->isVisible());
}

TEST_F(ApplyListingsTest, OpticalListingAloneStillEmptiesTheMenuCaptions) {
    Query(disks(2));
    modMain().AwaitingOpticalQuery = true;
    // This output names one hard disk while the combo box holds two, so a count that stays at 2
    // proves that the hard disk section was not applied.
    PartsOf(*w).interpreter->CommandEnded(Ended(disks(1)));
    EXPECT_EQ(w->mnuHDD[0]->text(), QString());
    EXPECT_EQ(w->cmbOptical->count(), 1);
    EXPECT_EQ(w->cmbOptical->itemText(0), QStringLiteral("cd0:  [4.4 GB]"));
    EXPECT_EQ(w->cmbHD->count(), 2) << "the disk list is not the optical query's";
}

TEST_F(ApplyListingsTest, NoOpticalDriveWhileOpticalIsChosenGoesBackToIsoFile) {
    w->optOptical->blockSignals(true);
    w->optOptical->setChecked(true);
    w->optOptical->blockSignals(false);
    modMain().AwaitingOpticalQuery = true;
    // Both headings are present but no drive follows, which is a valid answer with no drives and
    // not a failed query.
    PartsOf(*w).interpreter->CommandEnded(
        Ended(QStringLiteral("Hard drives:\n\nOptical drives:\n")));
    EXPECT_FALSE(modMain().AwaitingOpticalQuery);
    EXPECT_TRUE(w->optISO->isChecked());
    EXPECT_EQ(dialogs->Texts(), std::vector<QString>{QStringLiteral(
                                    "There were no game disks found in any of your optical "
                                    "drives.")});
}

TEST_F(ApplyListingsTest, TocFillsRowsBarLabelAndButtons) {
    Query(disks(1));
    Toc(kToc);
    EXPECT_FALSE(modMain().AwaitingToc);
    ASSERT_EQ(test_support::RowCount(w->lstHD()), 2);
    EXPECT_EQ(test_support::RowTexts(w->lstHD(), 1),
              (QStringList{QStringLiteral("Ico"), QStringLiteral("SCUS_971.13"),
                           QStringLiteral("0.59GB"), QStringLiteral("CD"), QStringLiteral("0")}));
    EXPECT_EQ(test_support::RowTexts(w->lstHD(), 0).value(2), QStringLiteral("2.00GB"));
    // The bar counts in MB while the label shows GB: 512 / 1024 is 0.50 and 256 / 1024 is 0.25.
    EXPECT_EQ(w->prgDiskSpace->maximum(), 512);
    EXPECT_EQ(w->prgDiskSpace->value(), 256);
    EXPECT_EQ(w->lblDiskSpace->text(),
              QStringLiteral("0.50GB Total - 0.25GB Used - 0.25GB Available"));
    for (QPushButton* b :
         {w->cmdAddGame, w->cmdBackupPC(), w->cmdBackupPS2(), w->cmdDelete(), w->cmdBackupHDD()}) {
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    }
}

// A header and a total line without games are a complete listing, so the second one replaces the
// two rows of the first instead of being taken for a failure.
TEST_F(ApplyListingsTest, TocWithoutGamesEmptiesTheListAndKeepsTheSpace) {
    Toc(kToc);
    Toc(QStringLiteral("type     size flags           dma startup      name\n"
                       "total 1024MB, used 0MB, available 1024MB\n"));
    EXPECT_EQ(test_support::RowCount(w->lstHD()), 0);
    EXPECT_EQ(w->lblDiskSpace->text(),
              QStringLiteral("1.00GB Total - 0.00GB Used - 1.00GB Available"));
    EXPECT_TRUE(w->cmdDelete()->isEnabled()) << "no button is disabled by a listing";
}

// One row of the refresh-failure table, tried after a listing of the same target and after one
// of another target.
struct FailureCase {
    const char* name;
    // The target whose refresh fails; in the "same target" round the list shows its games
    // beforehand.
    ListingTarget target;
    ListingTarget other; // what the game list showed in the "other target" round
    QString output;
    int code;
    MsgIcon icon;
    QString message;
    // Whether the earlier rows, space figures and enabled buttons survive when they belong to the
    // failing target. They never survive a failure of another target.
    bool keptForSameTarget;
};

const QString kConsoleNotFound = texts::ConsoleWithoutServer();
const QString kReload =
    QStringLiteral("An error has occurred and you must reload hdld_svr.elf on PS2.");

// Rows with true are failures to reach the server and disks reported as not PlayStation 2 ones;
// rows with false empty the list. The Windows and Linux wordings of one failure must give the same
// message. "OtherCode" has no output, so its message is built from the exit code. The array copies
// the targets and texts defined above it, and must stay below them because objects in one source
// file are initialised in order of definition.
const FailureCase kFailures[] = {
    {"WindowsConnection", kConsoleA, kConsoleB,
     "A connection attempt failed because the connected party did not properly respond.\r\n", 1,
     MsgIcon::Critical, kConsoleNotFound, true},
    {"Refused", kConsoleA, kConsoleB, "0000006f (111): Connection refused\n", 1, MsgIcon::Critical,
     kConsoleNotFound, true},
    {"Timeout", kConsoleA, kConsoleB, "Network communication timeout.\n", 127, MsgIcon::Critical,
     kConsoleNotFound, true},
    {"WindowsNotPs2", kDiskA, kDiskB, "hdd2: not a PlayStation 2 HDD.\r\n", 101, MsgIcon::Warning,
     "This drive is not a PlayStation 2 HDD.", true},
    {"ApaBroken", kDiskA, kDiskB, "/dev/sdb: APA partition is broken; aborting.\n", 107,
     MsgIcon::Warning, "This drive is not a PlayStation 2 HDD.", true},
    {"PermissionDenied", kDiskA, kDiskB, "0000000d (13): Permission denied\n", 1, MsgIcon::Warning,
     "You may not open /dev/sdb. Add your user to the group that owns it (ls -l /dev/sdb shows "
     "it; often disk) and log in again, or start PS2 Deck with the rights to open disks.",
     false},
    {"Unplugged", kDiskA, kDiskB, "Input or output is unsupported.\n", 114, MsgIcon::Warning,
     "/dev/sdb could not be opened as a disk. It may have been unplugged.", false},
    {"WindowsConnectionLost", kConsoleA, kConsoleB,
     "An existing connection was forcibly closed by the remote host.\r\n", 1, MsgIcon::Critical,
     kReload, false},
    {"ConnectionLost", kConsoleA, kConsoleB, "00000068 (104): Connection reset by peer\n", 1,
     MsgIcon::Critical, kReload, false},
    {"ProtocolError", kConsoleA, kConsoleB, "Network communication protocol error.\n", 128,
     MsgIcon::Warning, "The list of games could not be read: Network communication protocol error.",
     false},
    {"OtherCode", kDiskA, kDiskB, "", 3, MsgIcon::Warning,
     "The list of games could not be read: hdl_dump ended with code 3", false},
};

// Runs each row of kFailures through both rounds, using the helpers of the listing fixture.
class ApplyTocFailureTest : public ApplyListingsTest,
                            public ::testing::WithParamInterface<FailureCase> {
protected:
    // Checks rows, bar, label and buttons together, since a failure must keep all of them or clear
    // all of them. The shown state is that of kToc: 2 rows and 256 MB used. The add button is left
    // out of the check.
    void ExpectShown(bool shown) {
        EXPECT_EQ(test_support::RowCount(w->lstHD()), shown ? 2 : 0);
        EXPECT_EQ(w->prgDiskSpace->value(), shown ? 256 : 0);
        EXPECT_EQ(w->lblDiskSpace->text().isEmpty(), !shown);
        for (QPushButton* b :
             {w->cmdBackupPC(), w->cmdBackupPS2(), w->cmdDelete(), w->cmdBackupHDD()}) {
            EXPECT_EQ(b->isEnabled(), shown) << b->objectName().toStdString();
        }
    }
    void ExpectTheMessageOnce() {
        // ASSERT leaves this helper when the count is wrong, so messages[0] is not read from an
        // empty list.
        ASSERT_EQ(dialogs->messages.size(), 1u) << "one message for a failed refresh";
        EXPECT_EQ(dialogs->messages[0].icon, GetParam().icon);
        EXPECT_EQ(dialogs->messages[0].text, GetParam().message);
    }
};

TEST_P(ApplyTocFailureTest, AfterAListingOfTheSameTarget) {
    const FailureCase& c = GetParam();
    Query(disks(1));
    Toc(kToc, c.target);
    // Drops whatever the setup reported, so that the count covers the failing refresh alone.
    dialogs->messages.clear();
    Toc(Ended(c.output, c.code), c.target);
    EXPECT_FALSE(modMain().AwaitingToc);
    ExpectShown(c.keptForSameTarget);
    ExpectTheMessageOnce();
}

TEST_P(ApplyTocFailureTest, AfterAListingOfAnotherTarget) {
    const FailureCase& c = GetParam();
    Query(disks(1));
    Toc(kToc, c.other);
    dialogs->messages.clear();
    Toc(Ended(c.output, c.code), c.target);
    // Expected whatever keptForSameTarget says: the games of one target must not stay on screen as
    // if they were those of another.
    ExpectShown(false);
    ExpectTheMessageOnce();
}

// 11 rows in two rounds give 22 tests.
INSTANTIATE_TEST_SUITE_P(Failures, ApplyTocFailureTest, ::testing::ValuesIn(kFailures),
                         CaseName());

TEST_F(ApplyListingsTest, ConnectionLostSplitBetweenTwoReadsIsStillReported) {
    Toc(kToc);
    dialogs->messages.clear();
    modMain().AwaitingToc = true;
    // The phrase is cut inside "reset", so neither piece contains it; the report has to come from
    // the joined text or from the full output given to CommandEnded().
    PartsOf(*w).interpreter->InterpretToolOutput(QStringLiteral("00000068 (104): Connection re"));
    PartsOf(*w).interpreter->InterpretToolOutput(QStringLiteral("set by peer\n"));
    PartsOf(*w).interpreter->CommandEnded(
        Ended(QStringLiteral("00000068 (104): Connection reset by peer\n"), 1));
    EXPECT_EQ(dialogs->Texts(), std::vector<QString>{kReload});
    EXPECT_EQ(test_support::RowCount(w->lstHD()), 0);
}

TEST_F(ApplyListingsTest, ConnectionLostInOneReadIsReportedOnce) {
    Toc(kToc);
    dialogs->messages.clear();
    modMain().AwaitingToc = true;
    const QString chunk =
        QStringLiteral("Connection reset by peer\ntotal 9MB, used 1MB, available 8MB\n");
    // The same text arrives twice, first as live output and then as the result of the ended
    // command, yet the user may see one message.
    PartsOf(*w).interpreter->InterpretToolOutput(chunk);
    PartsOf(*w).interpreter->CommandEnded(Ended(chunk, 1));
    EXPECT_EQ(dialogs->Texts(), std::vector<QString>{kReload});
    // The chunk also holds a valid total line with 1 MB used; a bar at 0 shows that it did not
    // refill the space figures after the loss.
    EXPECT_EQ(w->prgDiskSpace->value(), 0);
    EXPECT_FALSE(modMain().AwaitingToc);
}

// Output with neither a known error nor a listing, from a run that ended with 0, changes nothing:
// the two rows stay and no message appears.
TEST_F(ApplyListingsTest, ExitZeroWithoutAListingKeepsWhatIsShown) {
    Toc(kToc);
    dialogs->messages.clear();
    Toc(QStringLiteral("\x01\x02\xff garbage without any line end"));
    EXPECT_EQ(test_support::RowCount(w->lstHD()), 2);
    EXPECT_TRUE(dialogs->messages.empty());
}

// Lines that end in a carriage return alone must split like those that end in a line feed;
// otherwise the whole listing would be a single line.
TEST_F(ApplyListingsTest, LoneCrListingIsShown) {
    QString toc = kToc;
    toc.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    Toc(toc);
    EXPECT_EQ(test_support::RowCount(w->lstHD()), 2);
    EXPECT_EQ(w->prgDiskSpace->value(), 256);
    EXPECT_TRUE(dialogs->messages.empty());
}

// Both figures exceed a 64-bit integer, whose largest value has 19 digits.
TEST_F(ApplyListingsTest, HugeFiguresNeverShowNegative) {
    Toc(QStringLiteral("type     size flags           dma startup      name\n"
                       "total 99999999999999999999MB, used 99999999999999999999999MB, "
                       "available 0MB\n"));
    // A QProgressBar whose minimum and maximum are both 0 turns into a busy indicator, hence at
    // least 1.
    EXPECT_GE(w->prgDiskSpace->maximum(), 1);
    EXPECT_GE(w->prgDiskSpace->value(), 0);
    // The label's own separators are " - " with a blank after the dash, so "-0" can match a
    // negative figure only.
    EXPECT_FALSE(w->lblDiskSpace->text().contains(QLatin1Char('-') + QStringLiteral("0")));
    EXPECT_FALSE(w->lblDiskSpace->text().contains(QStringLiteral("nan"), Qt::CaseInsensitive));
}

} // namespace
