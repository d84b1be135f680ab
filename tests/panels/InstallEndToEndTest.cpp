// From an image file to a game on the console: the install panel queues the job, the job list
// runs it with the stand-in tool, and the refreshed game list shows the installed game.
#include "panels/PanelFixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace panels_test;

namespace {

// Carries one install through the whole main window and checks each stage against the one before.
// The console is listed first, then an image is chosen, renamed and given two compatibility modes,
// and the resulting job row is compared before the queue runs. The recorded tool runs are then
// compared with that row, and the game list with both.
class InstallEndToEndTest : public PanelFixture {};

TEST_F(InstallEndToEndTest, QueuedInstallOfARealImageEndsUpInTheGameList) {
    frmMain* w = Start("console 127.0.0.1 size_mb=476928\n"
                       "game 127.0.0.1 Ico startup=SCUS_971.13 size_kb=614400 type=CD\n");
    Refresh(w);
    ASSERT_EQ(Titles(w), QStringList{QStringLiteral("Ico")});
    const QString image = MakeImage(QStringLiteral("My Games/Final Fantasy X.iso"),
                                    QStringLiteral("SLUS_203.12"), QStringLiteral("FFX"), 4194304);

    // Reading the image fills in startup file and size: 4194304 KB / 1024 / 1024 gives the 4.00GB
    // expected below.
    ChooseImage(w, image);
    ASSERT_EQ(w->txtGameStartup->text(), QStringLiteral("SLUS_203.12"));
    ASSERT_EQ(w->txtGameSize->text(), QStringLiteral("4.00GB"));
    w->txtGameName->clear();
    QTest::keyClicks(w->txtGameName, QStringLiteral("Final Fantasy X"));
    Click(w, "cmdCompat");
    // The flag entries count from zero, so 0 and 2 are modes 1 and 3. The menu has to be showing
    // again after each tick, or the next entry could not be clicked; only the last entry ends the
    // choice.
    ClickMenuEntry(w->mnuCompat, w->mnuFlags[0]);
    ASSERT_TRUE(WaitFor([w] { return w->mnuCompat->isVisible(); }));
    ClickMenuEntry(w->mnuCompat, w->mnuFlags[2]);
    ASSERT_TRUE(WaitFor([w] { return w->mnuCompat->isVisible(); }));
    ClickMenuEntry(w->mnuCompat, w->mnuDone);
    Click(w, "cmdAddGame");
    ASSERT_EQ(JobCells(w, 0),
              (QStringList{QStringLiteral("Pending"), QStringLiteral("Install"), image,
                           QStringLiteral("127.0.0.1"), QStringLiteral("Final Fantasy X"),
                           QStringLiteral("SLUS_203.12"), QStringLiteral("DVD-ROM"),
                           QStringLiteral("+1+3")}));
    // Drops the runs made by listing and by reading the image, so that the first run recorded from
    // here on is the install itself.
    Forget();

    Click(w, "optJobQueue");
    Click(w, "cmdStart");
    ASSERT_TRUE(WaitFor([w] { return StatusWindow(w) == nullptr && w->cmdStart()->isEnabled(); }));

    EXPECT_EQ(JobCells(w, 0).at(0), QStringLiteral("Complete"));
    const Runs runs = ToolRuns();
    ASSERT_FALSE(runs.isEmpty());
    EXPECT_EQ(runs.first(), (QStringList{QStringLiteral("inject_dvd"), QStringLiteral("127.0.0.1"),
                                         QStringLiteral("Final Fantasy X"), image,
                                         QStringLiteral("SLUS_203.12"), QStringLiteral("+1+3")}));
    EXPECT_EQ(runs.last(), (QStringList{QStringLiteral("hdl_toc"), QStringLiteral("127.0.0.1")}));
    EXPECT_TRUE(dialogs->messages.empty());
    // The new title appears without another Refresh here, because the queue ends with the hdl_toc
    // run checked above.
    ASSERT_EQ(Titles(w), (QStringList{QStringLiteral("Ico"), QStringLiteral("Final Fantasy X")}));
    EXPECT_EQ(
        test_support::RowTexts(w->lstHD(), 1),
        (QStringList{QStringLiteral("Final Fantasy X"), QStringLiteral("SLUS_203.12"),
                     QStringLiteral("4.00GB"), QStringLiteral("DVD"), QStringLiteral("1+3")}));
}

} // namespace
