// "Refresh PS2" / "Refresh HDD" through clicks when things go wrong: a second refresh while a
// listing arrives, a listing cut short, and the failures of the tool with what stays shown.
#include "shell/frmMain.h"
#include "support/AppFixture.h"
#include "support/CaseName.h"
#include "support/ListViews.h"
#include "support/ProgramTexts.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

namespace {

using Runs = QList<QStringList>;

// Row counts in the tests rest on these entries: the console holds two games and each disk holds
// one, so a good listing gives 2 rows over the network and 1 row locally.
const QByteArray kWorld = "console 127.0.0.1 size_mb=512\n"
                          "disk {dev}/sda size_mb=152625 formatted=yes\n"
                          "disk {dev}/sdb size_mb=76319 formatted=yes\n"
                          "game 127.0.0.1 \"Final Fantasy X\" startup=SLUS_203.12 "
                          "size_kb=131072 type=DVD\n"
                          "game 127.0.0.1 Ico startup=SCUS_971.13 size_kb=131072 type=CD\n"
                          "game {dev}/sda \"Grand Theft Auto\" startup=SLES_503.30 size_kb=1048576 "
                          "type=DVD\n"
                          "game {dev}/sdb Okami startup=SLUS_215.15 size_kb=1048576 type=DVD\n";

// Must stay above kFailures, which copies it: objects of one source file are initialised in the
// order they are defined, so a later definition would leave the copies empty.
const QString kConsoleNotFound = texts::ConsoleWithoutServer();

class RefreshOutcomeTest : public AppFixture {
protected:
    // Configuration and world are written before the main window starts, and Clear comes last, so
    // runs and messages from start-up don't count in a test's totals.
    frmMain* Start(const QByteArray& world = kWorld) {
        WriteConfig({QStringLiteral("IP=127.0.0.1"), QStringLiteral("StayOnTop=0")});
        WriteSimState(world);
        echo->reachable.insert(QStringLiteral("127.0.0.1"));
        frmMain* w = StartMain();
        Clear();
        return w;
    }
    // Call it just before the action under test; ToolRuns and the message list then hold only what
    // that action caused.
    void Clear() {
        QFile::remove(Path(QStringLiteral("argv.log")));
        dialogs->messages.clear();
    }
    // Whether the game list, bar, label and game buttons show a listing.
    static void ExpectShown(frmMain* w, int rows) {
        EXPECT_EQ(test_support::RowCount(w->lstHD()), rows);
        // Both sides are compared as booleans, so this checks two directions: the bar is above
        // zero with rows and not above zero without. No exact fill is expected.
        EXPECT_EQ(w->prgDiskSpace->value() > 0, rows > 0);
        EXPECT_EQ(w->lblDiskSpace->text().isEmpty(), rows == 0);
        for (QPushButton* b : {w->cmdBackupPC(), w->cmdBackupPS2(), w->cmdDelete()}) {
            EXPECT_EQ(b->isEnabled(), rows > 0) << b->objectName().toStdString();
        }
    }
};

TEST_F(RefreshOutcomeTest, SecondRefreshWhileTheListingArrivesDoesNothing) {
    frmMain* w = Start(kWorld);
    bool pressedAgain = false;
    // The callback is registered first because it runs inside the click on cmdAttach below, while
    // the output of hdl_toc is still coming in.
    WhileOutputArrives(w, QStringLiteral("hdl_toc"), [w, &pressedAgain] {
        pressedAgain = true;
        Click(w, "cmdAttach");
        QTest::keyClick(w->txtIP, Qt::Key_Return);
        Click(w, "cmdAttach");
    });
    Click(w, "cmdAttach");
    // Without this check the test would also pass if the callback had never run, since one click
    // alone gives one tool run too.
    EXPECT_TRUE(pressedAgain);
    // Four triggers, namely the outer click, two inner clicks and Enter in the address box, must
    // end in a single run of the tool.
    EXPECT_EQ(ToolRuns(), (Runs{{QStringLiteral("hdl_toc"), QStringLiteral("127.0.0.1")}}));
    EXPECT_TRUE(dialogs->messages.empty());
    EXPECT_EQ(test_support::ColumnTexts(w->lstHD()),
              (QStringList{QStringLiteral("Final Fantasy X"), QStringLiteral("Ico")}));
    EXPECT_TRUE(w->cmdAttach->isEnabled());
    EXPECT_EQ(w->txtIP->text(), QStringLiteral("127.0.0.1")) << "Enter typed nothing";

    // Once it has ended, the next refresh runs as usual.
    Clear();
    Click(w, "cmdAttach");
    EXPECT_EQ(ToolRuns().size(), 1);
}

TEST_F(RefreshOutcomeTest, OptionsThatRunTheToolDoNothingDuringARefresh) {
    frmMain* w = Start(kWorld);
    Click(w, "optInstall");
    bool chosen = false;
    WhileOutputArrives(w, QStringLiteral("hdl_toc"), [w, &chosen] {
        chosen = true;
        Click(w, "optLocal");
        Click(w, "optOptical");
    });
    Click(w, "cmdAttach");
    EXPECT_TRUE(chosen);
    // Neither click may stick: the mode and the source stay as they were before the refresh, and
    // the single tool run below shows that nothing was started for them.
    EXPECT_TRUE(w->optLAN->isChecked());
    EXPECT_TRUE(w->optISO->isChecked());
    EXPECT_EQ(ToolRuns(), (Runs{{QStringLiteral("hdl_toc"), QStringLiteral("127.0.0.1")}}));
    EXPECT_TRUE(dialogs->messages.empty());
    EXPECT_EQ(test_support::RowCount(w->lstHD()), 2);

    // Afterwards they work again: local mode, or the word that there is no PS2 disk.
    Clear();
    Click(w, "optLocal");
    // Either outcome passes. Clear emptied the messages just before, so a message found here comes
    // from this click.
    EXPECT_TRUE(w->optLocal->isChecked() || !dialogs->messages.empty());
}

// A tool that prints half of a listing and is then killed by a signal.
const QByteArray kKilledHalfWay =
    "#!/bin/sh\n"
    "echo 'type     size flags           dma startup      name'\n"
    "i=1\n"
    "while [ $i -le 35 ]; do\n"
    "  echo \"DVD 4194304KB               0 *u4 SLUS_203.12  Game $i\"\n"
    "  i=$((i + 1))\n"
    "done\n"
    "kill -KILL $$\n";

TEST_F(RefreshOutcomeTest, ListingKilledHalfWayIsNotShown) {
    frmMain* w = Start();
    // A good listing comes first, so that the empty list later proves the old rows were removed
    // and not merely never filled.
    Click(w, "cmdAttach");
    ExpectShown(w, 2);
    RemoveTool();
    WriteFile(QStringLiteral("hdl_dump"), kKilledHalfWay);
    // The script needs the execute permission, or it could not be started and the test would meet
    // a different failure from the kill.
    QFile::setPermissions(Path(QStringLiteral("hdl_dump")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    Clear();
    Click(w, "cmdAttach");
    // The script prints 35 complete rows before it dies, yet none of them may appear, and the two
    // games listed earlier must be gone as well.
    ExpectShown(w, 0);
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].icon, MsgIcon::Warning);
    EXPECT_EQ(
        dialogs->messages[0].text,
        QStringLiteral("The list of games could not be read: hdl_dump was killed by signal 9"));
}

// One failure of "hdl_toc", after a listing of the same console or disk, or of another disk.
struct FailureCase {
    const char* name;
    bool local;
    bool anotherDisk; // the failing refresh reads the second disk after the first was listed
    // The rest of a "fault hdl_toc" line, put in front of the world for the second refresh only.
    const char* fault;
    MsgIcon icon;
    // May contain {dev}, which the test replaces with the device root, known only at run time.
    QString message;
    // Either the count of the first listing, meaning the list was kept, or 0, meaning it was
    // reset.
    int rowsAfter;
};

// The list survives only a refused or timed-out connection and a "not PS2" answer for the disk
// already shown. The same exit code 107 keeps the row of sda when sda is read again, but clears it
// when sdb is read, because the row would then belong to another disk.
const FailureCase kFailures[] = {
    {"RefusedKeepsTheSameConsole", false, false, "mode=fail error=refused", MsgIcon::Critical,
     kConsoleNotFound, 2},
    {"TimeoutKeepsTheSameConsole", false, false, "mode=fail error=timeout", MsgIcon::Critical,
     kConsoleNotFound, 2},
    {"ConnectionLostResets", false, false, "mode=fail error=connreset", MsgIcon::Critical,
     "An error has occurred and you must reload hdld_svr.elf on PS2.", 0},
    {"ProtocolErrorResets", false, false,
     "mode=fail message=\"Network communication protocol error.\" exit=128", MsgIcon::Warning,
     "The list of games could not be read: Network communication protocol error.", 0},
    {"SignalResets", false, false, "mode=crash", MsgIcon::Warning,
     "The list of games could not be read: hdl_dump was killed by signal 6", 0},
    {"NotPs2KeepsTheSameDisk", true, false,
     "mode=fail message=\"{dev}/sda: APA partition is broken; aborting.\" exit=107",
     MsgIcon::Warning, "This drive is not a PlayStation 2 HDD.", 1},
    {"NotPs2ResetsAnotherDisk", true, true,
     "mode=fail message=\"{dev}/sdb: APA partition is broken; aborting.\" exit=107",
     MsgIcon::Warning, "This drive is not a PlayStation 2 HDD.", 0},
    {"PermissionDeniedResets", true, false,
     "mode=fail message=\"0000000d (13): Permission denied\" exit=1", MsgIcon::Warning,
     "You may not open {dev}/sda. Add your user to the group that owns it (ls -l {dev}/sda shows "
     "it; "
     "often disk) and log in again, or start PS2 Deck with the rights to open disks.",
     0},
    {"UnpluggedResets", true, false, "mode=fail error=unsupported exit=114", MsgIcon::Warning,
     "{dev}/sda could not be opened as a disk. It may have been unplugged.", 0},
};

// WithParamInterface adds GetParam to a fixture that already derives from the test base class.
class RefreshFailureTest : public RefreshOutcomeTest,
                           public ::testing::WithParamInterface<FailureCase> {};

TEST_P(RefreshFailureTest, ShowsItsMessageAndKeepsOrResetsTheList) {
    const FailureCase& c = GetParam();
    frmMain* w = Start();
    if (c.local) {
        Click(w, "optLocal");
        ASSERT_TRUE(w->optLocal->isChecked());
    }
    Click(w, "cmdAttach");
    // The first refresh must succeed, otherwise a kept list could not be told from a reset one.
    ExpectShown(w, c.local ? 1 : 2);
    // The world after the fault line is unchanged, so an emptied list comes from the failure and
    // not from missing games.
    WriteSimState(QByteArray("fault hdl_toc ") + c.fault + "\n" + kWorld);
    if (c.anotherDisk) {
        // Index 1 is the second disk, sdb, while the list still shows the game of sda.
        w->cmbHD->setCurrentIndex(1);
    }
    Clear();
    Click(w, "cmdAttach");
    ExpectShown(w, c.rowsAfter);
    ASSERT_EQ(dialogs->messages.size(), 1u) << "one message for a failed refresh";
    EXPECT_EQ(dialogs->messages[0].icon, c.icon);
    // replace changes the string in place, so it works on a copy of the constant case. It swaps
    // every {dev}, as the permission message needs, which names the disk twice.
    EXPECT_EQ(dialogs->messages[0].text,
              QString(c.message).replace(QStringLiteral("{dev}"), Devices().DevRoot()));
}

// A new row in kFailures becomes a test of its own; its name must be unique, as GoogleTest rejects
// duplicates.
INSTANTIATE_TEST_SUITE_P(Failures, RefreshFailureTest, ::testing::ValuesIn(kFailures),
                         CaseName());

} // namespace
