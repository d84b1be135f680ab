// Several games chosen at once in the game list: one prompt, one job each, one confirmation.
#include "panels/PanelFixture.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>

using namespace panels_test;

namespace {

// The tests count on this order: rows 0 to 3 are My Game, Ico, Rez and Okami. The second console
// holds no games and serves as a copy destination, and the disk is the one expected as
// DevPath("sda").
const QByteArray kFourGames =
    "console 127.0.0.1 size_mb=4096\n"
    "console 127.0.0.2 size_mb=4096\n"
    "disk {dev}/sda size_mb=76319 formatted=yes\n"
    "game 127.0.0.1 \"My Game\" startup=SLUS_200.01 size_kb=1024 type=DVD\n"
    "game 127.0.0.1 Ico startup=SCUS_971.13 size_kb=1024 type=CD\n"
    "game 127.0.0.1 Rez startup=SLUS_203.58 size_kb=1024 type=CD\n"
    "game 127.0.0.1 Okami startup=SLUS_215.15 size_kb=1024 type=DVD\n";

// Chooses several rows, queues the one answer that the action may ask for and clicks, then
// compares the jobs or the tool's runs. Answers must be in place before the click, since the
// dialogs open inside it. ToolRuns() starts out empty after StartBrowsing, although the game list
// has been read by then.
class BrowseManyTest : public PanelFixture {
protected:
    frmMain* StartBrowsing() {
        frmMain* w = Start(kFourGames);
        Refresh(w);
        Click(w, "optBrowse");
        return w;
    }
    // Clicks the first row, then Ctrl+clicks the others.
    static void Choose(frmMain* w, std::initializer_list<int> rows) {
        bool first = true;
        for (int row : rows) {
            // The plain first click drops any earlier selection; the Ctrl clicks then add to it.
            ClickRow(w->lstHD(), row, first ? Qt::NoModifier : Qt::ControlModifier);
            first = false;
        }
    }
    static QStringList JobNames(frmMain* w) { return test_support::ColumnTexts(w->lstJob(), 4); }
};

TEST_F(BrowseManyTest, CopyToPcAsksForOneFolderAndNamesFilesThatAreThere) {
    frmMain* w = StartBrowsing();
    const QString folder = Path(QStringLiteral("isos"));
    QDir().mkpath(folder);
    WriteFile(QStringLiteral("isos/Ico.iso"), "already here");
    Choose(w, {0, 1, 2});
    dialogs->QueueFolder(folder);
    Click(w, "cmdBackupPC");
    EXPECT_EQ(dialogs->folderTitles.size(), 1u);
    EXPECT_TRUE(dialogs->saveRequests.empty()) << "no save dialog per game";
    ASSERT_EQ(test_support::RowCount(w->lstJob()), 2);
    EXPECT_EQ(JobCells(w, 0),
              (QStringList{"Pending", "Copy to PC", "127.0.0.1", folder + "/My Game.iso",
                           "My Game", "", "", ""}));
    // Ico.iso is on the disk already, so Rez moves up to be the second job.
    EXPECT_EQ(JobCells(w, 1).value(3), folder + QStringLiteral("/Rez.iso"));
    EXPECT_EQ(dialogs->Texts(),
              std::vector<QString>{QStringLiteral("1 file already exists in ") + folder +
                                   QStringLiteral(" and will not be queued:\r\n\r\nIco.iso")});
    EXPECT_TRUE(w->cmdStart()->isEnabled());

    // The same games again: the two files are now taken by the queued jobs.
    dialogs->messages.clear();
    // Only Ico.iso is on the disk; the other two paths are held by queued jobs. The trailing slash
    // shows that those paths are still recognised as the same, while the message repeats the
    // folder as it was given.
    dialogs->QueueFolder(folder + QLatin1Char('/'));
    Click(w, "cmdBackupPC");
    EXPECT_EQ(test_support::RowCount(w->lstJob()), 2);
    EXPECT_EQ(dialogs->Texts(),
              std::vector<QString>{QStringLiteral("3 files already exist in ") + folder +
                                   QStringLiteral("/ and will not be queued:\r\n\r\n"
                                                  "My Game.iso\r\nIco.iso\r\nRez.iso")});
    EXPECT_TRUE(ToolRuns().isEmpty());
}

TEST_F(BrowseManyTest, CancelledFolderQueuesNothing) {
    frmMain* w = StartBrowsing();
    Choose(w, {1, 3});
    dialogs->QueueFolder(std::nullopt);
    Click(w, "cmdBackupPC");
    EXPECT_EQ(test_support::RowCount(w->lstJob()), 0);
    EXPECT_FALSE(w->cmdStart()->isEnabled());
    EXPECT_TRUE(dialogs->messages.empty());
}

TEST_F(BrowseManyTest, CopyToPs2AndToHddQueueOneJobEachForTheOneDestination) {
    frmMain* w = StartBrowsing();
    echo->reachable.insert(QStringLiteral("127.0.0.2"));
    // Clicked from the bottom up, yet the jobs must come in list order.
    Choose(w, {3, 1});
    dialogs->QueueInput(QStringLiteral("127.0.0.2"));
    Click(w, "cmdBackupPS2");
    EXPECT_EQ(dialogs->inputs.size(), 1u);
    EXPECT_EQ(JobNames(w), (QStringList{"Ico", "Okami"})) << "in the list's order";
    EXPECT_EQ(test_support::ColumnTexts(w->lstJob(), 3), (QStringList{"127.0.0.2", "127.0.0.2"}));

    // Queueing leaves the rows selected, so the same two games go again, now as rows 2 and 3 of
    // the job list.
    w->mnuHDD[0]->trigger();
    EXPECT_EQ(JobNames(w), (QStringList{"Ico", "Okami", "Ico", "Okami"}));
    EXPECT_EQ(test_support::ColumnTexts(w->lstJob(), 1),
              (QStringList{"Copy to PS2", "Copy to PS2", "Copy to HDD", "Copy to HDD"}));
    EXPECT_EQ(test_support::ColumnTexts(w->lstJob(), 3).mid(2),
              (QStringList{DevPath("sda"), DevPath("sda")}));
}

TEST_F(BrowseManyTest, DeleteAsksOnceForAllAndReadsTheDiskOnce) {
    frmMain* w = StartBrowsing();
    Choose(w, {0, 2});
    // "No" has to stop the action before the tool is run even once.
    dialogs->QueueAnswer(MsgAnswer::No);
    Click(w, "cmdDelete");
    EXPECT_EQ(dialogs->Texts(),
              std::vector<QString>{QStringLiteral("Are you sure you would like to permanently "
                                                  "delete these 2 games?\r\n\r\nMy Game\r\nRez")});
    EXPECT_EQ(dialogs->messages[0].icon, MsgIcon::Warning);
    EXPECT_TRUE(ToolRuns().isEmpty());

    dialogs->QueueAnswer(MsgAnswer::Yes);
    Click(w, "cmdDelete");
    // The deletes run one after another and the console is read once at the end, not after each
    // game.
    EXPECT_EQ(ToolRuns(), (Runs{{QStringLiteral("delete"), QStringLiteral("127.0.0.1"),
                                 QStringLiteral("My Game")},
                                {QStringLiteral("delete"), QStringLiteral("127.0.0.1"),
                                 QStringLiteral("Rez")},
                                {QStringLiteral("hdl_toc"), QStringLiteral("127.0.0.1")}}));
    EXPECT_EQ(Titles(w), (QStringList{"Ico", "Okami"}));
}

TEST_F(BrowseManyTest, ChoiceFollowsTheSearchAndTheSortedOrder) {
    frmMain* w = StartBrowsing();
    // Only Ico and Okami contain an "o" in either case. Okami is then shown in row 1, which in the
    // full list is Ico, so a mix-up of shown and stored rows would queue the wrong game.
    QTest::keyClicks(w->txtSearch(), QStringLiteral("o"));
    ASSERT_EQ(Titles(w), (QStringList{"Ico", "Okami"}));
    Choose(w, {1});
    w->mnuHDD[0]->trigger();
    EXPECT_EQ(JobNames(w), QStringList{"Okami"}) << "the row shown, not the row underneath";
}

} // namespace
