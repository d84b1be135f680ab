// The "Playstation 2 Device" frame through clicks, against the stand-in tool.
#include "shell/Controls.h"
#include "panels/ConnectionPanel.h"
#include "shell/GuiSettings.h"
#include "shell/frmMain.h"
#include "support/AppFixture.h"
#include "support/ListViews.h"
#include "support/CaseName.h"
#include "support/ProgramTexts.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

namespace {

using Runs = QList<QStringList>;

const QByteArray kWorld = "console 127.0.0.1 size_mb=512\n"
                          "disk {dev}/sda size_mb=152625 formatted=yes\n"
                          "disk {dev}/sdb size_mb=76319 formatted=yes\n"
                          "disk {dev}/sdc size_mb=76319 formatted=no\n"
                          "game 127.0.0.1 \"Final Fantasy X\" startup=SLUS_203.12 "
                          "size_kb=131072 type=DVD flags=+1+2\n"
                          "game 127.0.0.1 Ico startup=SCUS_971.13 size_kb=131072 type=CD\n"
                          "game {dev}/sda \"Grand Theft Auto\" startup=SLES_503.30 size_kb=1048576 "
                          "type=DVD flags=+3\n";

class ConnectionPanelTest : public AppFixture {
protected:
    // Settings and world are written before the window starts, because the program meets them at
    // startup. Messages shown while starting are dropped, so a test sees what its own actions
    // raise. A test that needs another world calls WriteSimState again after this.
    frmMain* Start(const QString& ip = QStringLiteral("127.0.0.1")) {
        WriteConfig({QStringLiteral("IP=") + ip, QStringLiteral("StayOnTop=0")});
        WriteSimState(kWorld);
        frmMain* w = StartMain();
        dialogs->messages.clear();
        return w;
    }
    // Forgets tool runs, messages and pings up to now, so the exact counts that follow cover one
    // action. The addresses in echo->reachable stay, so a console that answered before still
    // answers.
    void Clear() {
        QFile::remove(Path(QStringLiteral("argv.log")));
        dialogs->messages.clear();
        echo->requests.clear();
    }
    static QStringList Titles(frmMain* w) { return test_support::ColumnTexts(w->lstHD()); }
    // Ends with Clear(), so whatever the switch itself caused is not counted against the step
    // under test.
    void SwitchToLocal(frmMain* w) {
        Click(w, "optLocal");
        ASSERT_TRUE(w->optLocal->isChecked());
        Clear();
    }
};

TEST_F(ConnectionPanelTest, LanRefreshQueriesChecksTheConsoleThenReadsItsGames) {
    // The address has to answer before the click: a refresh of a console that does not answer ends
    // in a warning instead of a game list.
    echo->reachable.insert(QStringLiteral("127.0.0.1"));
    frmMain* w = Start();
    Clear();
    Click(w, "cmdAttach");
    EXPECT_EQ(ToolRuns(), (Runs{{QStringLiteral("hdl_toc"), QStringLiteral("127.0.0.1")}}));
    EXPECT_EQ(echo->requests, QStringList{QStringLiteral("127.0.0.1")});
    EXPECT_TRUE(dialogs->messages.empty());
    EXPECT_EQ(Titles(w), (QStringList{QStringLiteral("Final Fantasy X"), QStringLiteral("Ico")}));
    // 131072 KB is 0.125 GB, shown rounded as 0.13GB, and the world's flags "+1+2" lose their
    // leading plus in the list.
    EXPECT_EQ(
        test_support::RowTexts(w->lstHD(), 0),
        (QStringList{QStringLiteral("Final Fantasy X"), QStringLiteral("SLUS_203.12"),
                     QStringLiteral("0.13GB"), QStringLiteral("DVD"), QStringLiteral("1+2")}));
    // The bar counts in MB: 512 is the console's size and 256 the sum of its two games. The label
    // below gives the same figures in GB.
    EXPECT_EQ(w->prgDiskSpace->maximum(), 512);
    EXPECT_EQ(w->prgDiskSpace->value(), 256);
    EXPECT_EQ(w->lblDiskSpace->text(),
              QStringLiteral("0.50GB Total - 0.25GB Used - 0.25GB Available"));
    for (const char* name :
         {"cmdAddGame", "cmdBackupPC", "cmdBackupPS2", "cmdDelete", "cmdBackupHDD"}) {
        EXPECT_TRUE(Find<QPushButton>(w, name)->isEnabled()) << name;
    }
    // The hidden disk list now names the two PS2 disks for "Copy to HDD".
    EXPECT_EQ(w->cmbHD->count(), 2);
    EXPECT_EQ(w->mnuHDD[0]->text(), DevPath("sda") + QStringLiteral("  [149.0 GB]"));
    EXPECT_TRUE(w->mnuHDD[0]->isEnabled());
    EXPECT_TRUE(w->mnuHDD[1]->isEnabled());
    // The third entry stays hidden because sdc has no PS2 format and so fills no place in the
    // menu.
    EXPECT_FALSE(w->mnuHDD[2]->isVisible());
}

TEST_F(ConnectionPanelTest, EnterInTheAddressFieldRefreshesAndTypesNothing) {
    echo->reachable.insert(QStringLiteral("127.0.0.1"));
    frmMain* w = Start();
    Clear();
    // Return has to act as a click on the refresh button does: one tool run and both games listed,
    // with the address text left as it was.
    QTest::keyClick(w->txtIP, Qt::Key_Return);
    EXPECT_EQ(w->txtIP->text(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(ToolRuns().size(), 1);
    EXPECT_EQ(test_support::RowCount(w->lstHD()), 2);
}

// No address was put into echo->reachable, so the console does not answer. The refresh then ends
// with a single warning that names the address, no tool run and an empty list.
TEST_F(ConnectionPanelTest, SwitchedOffConsoleStillQueriesThenReportsTheAddress) {
    frmMain* w = Start();
    Clear();
    Click(w, "cmdAttach");
    EXPECT_EQ(ToolRuns(), (Runs{}));
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].icon, MsgIcon::Warning);
    EXPECT_EQ(dialogs->messages[0].title, QStringLiteral("PS2 Deck"));
    EXPECT_EQ(dialogs->messages[0].text, texts::ConsoleNotFound(QStringLiteral("127.0.0.1")));
    EXPECT_EQ(test_support::RowCount(w->lstHD()), 0);
}

TEST_F(ConnectionPanelTest, ConsoleWithoutServerReportsTheFailedConnection) {
    // The console answers the ping here but its server is down, so the failure comes from the
    // tool's query. That is told apart from an unreachable console by its Critical icon and its
    // own text.
    echo->reachable.insert(QStringLiteral("127.0.0.1"));
    frmMain* w = Start();
    WriteSimState("console 127.0.0.1 server=down\nset timeout_ms=0\n");
    Clear();
    Click(w, "cmdAttach");
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].icon, MsgIcon::Critical);
    EXPECT_EQ(dialogs->messages[0].text, texts::ConsoleWithoutServer());
}

// One refresh that has to stop at a check: the state to set up, and the single message expected.
struct CheckCase {
    const char* name;
    bool removeTool;
    const char* ip;
    QString message;
};

class RefreshCheckTest : public ConnectionPanelTest,
                         public ::testing::WithParamInterface<CheckCase> {};

// Only the first failing check speaks, and nothing is sent or pinged.
TEST_P(RefreshCheckTest, FirstFailingCheckIsReportedAndNothingIsIssued) {
    frmMain* w = Start();
    w->txtIP->setText(QLatin1String(GetParam().ip));
    // The tool is taken away only after the window is up, so it is the click's own check that
    // finds it missing.
    if (GetParam().removeTool) {
        RemoveTool();
    }
    Clear();
    Click(w, "cmdAttach");
    EXPECT_EQ(dialogs->Texts(), std::vector<QString>{GetParam().message});
    EXPECT_TRUE(ToolRuns().isEmpty());
    EXPECT_TRUE(echo->requests.isEmpty());
}

// The first case fails both checks, as the tool is gone and the address is empty. Expecting only
// the tool's message therefore also fixes the order: the tool is checked before the address.
INSTANTIATE_TEST_SUITE_P(
    Checks, RefreshCheckTest,
    ::testing::Values(CheckCase{"ToolMissing", true, "", texts::ToolMissing()},
                      CheckCase{"NoAddress", false, "",
                                QStringLiteral("Please enter the IP address of your PlayStation2.")}),
    CaseName());

TEST_F(ConnectionPanelTest, LocalModeListsPs2DisksAndRefreshesWithOneCommand) {
    frmMain* w = Start();
    Clear();
    Click(w, "optLocal");
    // Switching the mode fills the disk list without running the tool. The games are read by the
    // refresh further down.
    EXPECT_EQ(ToolRuns(), (Runs{}));
    EXPECT_TRUE(w->cmbHD->isVisible());
    EXPECT_FALSE(w->txtIP->isVisible());
    EXPECT_FALSE(w->cmdShutdownPS2->isVisible());
    EXPECT_EQ(ShownCaption(w->cmdAttach->text()), QStringLiteral("Refresh HDD"));
    EXPECT_EQ(w->cmbHD->count(), 2);
    // The first PS2 disk is chosen by itself. Its 152625 MB divided by 1024 give 149.0 GB.
    EXPECT_EQ(w->cmbHD->currentText(), DevPath("sda") + QStringLiteral("  [149.0 GB]"));

    Clear();
    Click(w, "cmdAttach");
    EXPECT_EQ(ToolRuns(), (Runs{{QStringLiteral("hdl_toc"), DevPath("sda")}}));
    // A local disk is read directly, so no console is pinged.
    EXPECT_TRUE(echo->requests.isEmpty());
    EXPECT_EQ(Titles(w), QStringList{QStringLiteral("Grand Theft Auto")});
    // Two local disks: the other one is a destination for "Copy to HDD".
    EXPECT_TRUE(w->cmdBackupHDD()->isEnabled());
}

TEST_F(ConnectionPanelTest, LocalModeWithOneDiskLeavesCopyToHddOff) {
    frmMain* w = Start();
    // The world is replaced before the switch to local mode, so the disk list is built from this
    // single disk. With no second disk there is no destination for a copy to HDD, while a copy to
    // the PC stays possible.
    WriteSimState("disk {dev}/sda size_mb=1000\ngame {dev}/sda Ico startup=SCUS_971.13 size_kb=1024\n");
    SwitchToLocal(w);
    Click(w, "cmdAttach");
    EXPECT_EQ(test_support::RowCount(w->lstHD()), 1);
    EXPECT_TRUE(w->cmdBackupPC()->isEnabled());
    EXPECT_FALSE(w->cmdBackupHDD()->isEnabled());
}

TEST_F(ConnectionPanelTest, ChoosingALocalDiskExcludesItFromTheCopyMenu) {
    frmMain* w = Start();
    SwitchToLocal(w);
    // The chosen disk is the source of a copy, so it may not be its own destination. Disk 0 is
    // chosen after the switch, and choosing disk 1 moves the block from the first entry to the
    // second.
    EXPECT_FALSE(w->mnuHDD[0]->isEnabled());
    EXPECT_TRUE(w->mnuHDD[1]->isEnabled());
    w->cmbHD->setCurrentIndex(1);
    EXPECT_TRUE(w->mnuHDD[0]->isEnabled());
    EXPECT_FALSE(w->mnuHDD[1]->isEnabled());
    EXPECT_EQ(w->mnuHDD[1]->text(), DevPath("sdb") + QStringLiteral("  [74.5 GB]"));
}

TEST_F(ConnectionPanelTest, LocalModeWithoutPs2DisksGoesBackToLan) {
    frmMain* w = Start();
    // The only disk left is unformatted, so local mode would have nothing to list. The click on
    // the local option must end back in LAN mode, with the address field visible and one message
    // giving the reason.
    WriteSimState("disk {dev}/sda formatted=no\n");
    Clear();
    Click(w, "optLocal");
    EXPECT_EQ(ToolRuns(), (Runs{}));
    EXPECT_TRUE(w->optLAN->isChecked());
    EXPECT_TRUE(w->txtIP->isVisible());
    EXPECT_EQ(dialogs->Texts(), std::vector<QString>{QStringLiteral(
                                    "No PS2 formatted HDD's were found on your system.")});
}

TEST_F(ConnectionPanelTest, LocalRefreshWithNoDiskChosenSaysSo) {
    frmMain* w = Start();
    SwitchToLocal(w);
    // Index -1 clears the combo box's choice, which leaves the refresh with no device to pass to
    // the tool.
    w->cmbHD->setCurrentIndex(-1);
    Click(w, "cmdAttach");
    EXPECT_EQ(dialogs->Texts(), std::vector<QString>{QStringLiteral("No hard-drive selected.")});
    EXPECT_TRUE(ToolRuns().isEmpty());
}

TEST_F(ConnectionPanelTest, EveryKeystrokeStoresTheAddressAndResetsTheGames) {
    echo->reachable.insert(QStringLiteral("127.0.0.1"));
    frmMain* w = Start();
    Click(w, "cmdAttach");
    ASSERT_EQ(test_support::RowCount(w->lstHD()), 2);
    w->txtIP->setFocus();
    w->txtIP->end(false);
    QTest::keyClick(w->txtIP, Qt::Key_2);
    EXPECT_EQ(ReadSetting(QStringLiteral("IP")), QStringLiteral("127.0.0.12"));
    // The listed games belong to the old address, so one changed character empties the list and
    // the disk space text and turns off the buttons that would act on them.
    EXPECT_EQ(test_support::RowCount(w->lstHD()), 0);
    EXPECT_EQ(w->lblDiskSpace->text(), QString());
    EXPECT_FALSE(w->cmdAddGame->isEnabled());
    EXPECT_FALSE(w->cmdDelete()->isEnabled());
    QTest::keyClick(w->txtIP, Qt::Key_Backspace);
    EXPECT_EQ(ReadSetting(QStringLiteral("IP")), QStringLiteral("127.0.0.1"));
}

TEST_F(ConnectionPanelTest, AddressWithBlanksReachesTheToolAsOneArgument) {
    // The ping is asked for the whole text, blanks and quotes included, so the same string has to
    // be registered as reachable.
    echo->reachable.insert(QStringLiteral("127.0.0.1 -x \"y\""));
    frmMain* w = Start(QStringLiteral("127.0.0.1 -x \"y\""));
    Clear();
    Click(w, "cmdAttach");
    ASSERT_EQ(ToolRuns().size(), 1);
    // Two elements show that the address was neither split at its blanks nor stripped of its
    // quotes on the way to the tool.
    EXPECT_EQ(ToolRuns()[0],
              (QStringList{QStringLiteral("hdl_toc"), QStringLiteral("127.0.0.1 -x \"y\"")}));
}

TEST_F(ConnectionPanelTest, ShutdownPs2PowersTheReachableConsoleOff) {
    echo->reachable.insert(QStringLiteral("127.0.0.1"));
    frmMain* w = Start();
    // The refresh fills the list first, so the empty list after the shutdown is an effect of
    // powering off and not the starting state.
    Click(w, "cmdAttach");
    Clear();
    Click(w, "cmdShutdownPS2");
    EXPECT_EQ(ToolRuns(), (Runs{{QStringLiteral("poweroff"), QStringLiteral("127.0.0.1")}}));
    EXPECT_EQ(w->txtCommand()->text(), QStringLiteral("poweroff 127.0.0.1"));
    EXPECT_EQ(test_support::RowCount(w->lstHD()), 0);
    EXPECT_TRUE(dialogs->messages.empty());
}

TEST_F(ConnectionPanelTest, ShutdownPs2OfAnUnreachableConsoleOnlyReportsIt) {
    echo->reachable.insert(QStringLiteral("127.0.0.1"));
    frmMain* w = Start();
    Click(w, "cmdAttach");
    // The console answers during the refresh and stops answering before the shutdown. The games
    // are therefore loaded, and they must still be listed after the failed attempt.
    echo->reachable.clear();
    Clear();
    Click(w, "cmdShutdownPS2");
    EXPECT_TRUE(ToolRuns().isEmpty());
    EXPECT_EQ(dialogs->Texts(), std::vector<QString>{ConnectionPanel::ConsoleNotFoundText(
                                    QStringLiteral("127.0.0.1"))});
    EXPECT_EQ(test_support::RowCount(w->lstHD()), 2);
}

// One way of leaving the program, with the number of power-off commands and pings it should cause.
// closePs2 is text because it goes into the settings as it stands, which allows a value that is
// not a number.
struct ExitCase {
    const char* name;
    const char* closePs2;
    bool reachable;
    bool local;
    int poweroffs;
    int pings;
};

class ExitPowerOffTest : public ConnectionPanelTest,
                         public ::testing::WithParamInterface<ExitCase> {};

TEST_P(ExitPowerOffTest, PowersOffOnlyWhenAskedInLanModeAndReachable) {
    const ExitCase& c = GetParam();
    // Start() writes no ClosePS2 setting, so this test writes its own configuration before the
    // window opens.
    WriteConfig(
        {QStringLiteral("IP=127.0.0.1"), QStringLiteral("ClosePS2=") + QLatin1String(c.closePs2)});
    WriteSimState(kWorld);
    if (c.reachable) {
        echo->reachable.insert(QStringLiteral("127.0.0.1"));
    }
    frmMain* w = StartMain();
    if (c.local) {
        SwitchToLocal(w);
    }
    Clear();
    Click(w, "cmdExit");
    int poweroffs = 0;
    for (const QStringList& run : ToolRuns()) {
        // Only power-off commands are counted, so another tool run during the exit would not
        // change the result. value(0) gives an empty string for a run without arguments.
        poweroffs += run.value(0) == QStringLiteral("poweroff") ? 1 : 0;
    }
    EXPECT_EQ(poweroffs, c.poweroffs);
    EXPECT_EQ(echo->requests.size(), c.pings);
    EXPECT_TRUE(dialogs->messages.empty());
}

// The ping comes only when a power-off is asked for in LAN mode, and the command only when that
// ping is answered: the unreachable case counts 0 commands and 1 ping. Local mode does neither
// even with a reachable console, and the value "yes" counts as not asked.
INSTANTIATE_TEST_SUITE_P(Exit, ExitPowerOffTest,
                         ::testing::Values(ExitCase{"AskedAndReachable", "1", true, false, 1, 1},
                                           ExitCase{"AskedUnreachable", "1", false, false, 0, 1},
                                           ExitCase{"AskedLocalMode", "1", true, true, 0, 0},
                                           ExitCase{"NotAsked", "0", true, false, 0, 0},
                                           ExitCase{"Garbage", "yes", true, false, 0, 0}),
                         CaseName());

} // namespace
