// What the install panel accepts from the user and the disc before it queues a job: the startup
// file, the game name's length and the destination, and what the tool then receives.
#include "panels/PanelFixture.h"
#include "support/CaseName.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace panels_test;

namespace {

// Feeds the install panel good and bad input and checks after each try which message came, how
// many jobs are queued and what the fields still hold. The table tests keep one window for all
// their rows, so the job list grows from row to row and a running count tells an accepted row from
// a refused one. The later fixtures turn to the source itself: one the tool rejects, a disc
// swapped in its drive, and the folder where the file dialog starts. Recorded tool runs are
// forgotten before the step under test, so that a comparison sees that step alone.
const QString kBadStartup =
    QStringLiteral("The startup file name is not valid. It looks like SLUS_203.12.");

class InstallInputTest : public PanelFixture {
protected:
    // The console listed, an image chosen, and the fields set as the user types them.
    frmMain* StartWithImage() {
        frmMain* w = Start();
        // The listing comes before the image because it decides whether Add Game is enabled; an
        // accepted image alone does not stand for a listed target.
        Refresh(w);
        image = MakeImage(QStringLiteral("games/a game.iso"), QStringLiteral("SLUS_203.12"),
                          QStringLiteral("FFX"), 1024);
        ChooseImage(w, image);
        Forget();
        return w;
    }
    // Set by StartWithImage and empty before it. The tests choose this same path again and expect
    // it as the install's source argument.
    QString image;
};

struct StartupCase {
    const char* label;
    const char* startup;
    // False means the row must bring up kBadStartup and leave the job list as it was.
    bool queued;
};

// The refused rows hold a blank, a tab or a quote, or begin like something other than a file name:
// +4 has the form of the mode flags. ZeroInside shows that 0x counts only at the start, since
// X0x_1 is accepted.
const StartupCase kStartups[] = {
    {"Normal", "SLUS_203.12", true},
    {"Empty", "", true},
    {"DigitsAndDots", "SCES_500.00", true},
    {"ZeroInside", "X0x_1", true},
    {"Blank", "SLUS 203.12", false},
    {"OnlyBlanks", "   ", false},
    {"Tab", "SLUS\t203.12", false},
    {"DoubleQuote", "A\"B", false},
    {"Plus", "+4", false},
    {"Star", "*u4", false},
    {"At", "@1", false},
    {"Dash", "--help", false},
    {"HexFlags", "0x05", false},
};

// Every startup text either reaches the tool as exactly one argument (none when empty) or is
// refused with the message before anything is queued.
TEST_F(InstallInputTest, StartupFileIsQueuedAsOneArgumentOrRefused) {
    frmMain* w = StartWithImage();
    // Collects the command line of each accepted row in queue order. The queue is run once after
    // the loop, so the four accepted rows must come out as the first four runs.
    QList<QStringList> expected;
    int queued = 0;
    for (const StartupCase& c : kStartups) {
        SCOPED_TRACE(c.label);
        const QString startup = QString::fromUtf8(c.startup);
        const QString name = QStringLiteral("Game ") + QString::fromUtf8(c.label);
        dialogs->messages.clear();
        // The panel empties its fields after an add; the image is chosen again for each case.
        ChooseImage(w, image);
        // A message brought up by choosing the image must not be taken for the verdict on the
        // startup text.
        dialogs->messages.clear();
        w->txtGameStartup->setText(startup);
        w->txtGameName->setText(name);
        // Enter in the name field has to pass the same checks as the Add Game button, which the
        // name test below uses.
        QTest::keyClick(w->txtGameName, Qt::Key_Return);
        if (!c.queued) {
            EXPECT_EQ(dialogs->Texts(), std::vector<QString>{kBadStartup});
            EXPECT_EQ(w->lstJob()->topLevelItemCount(), queued);
            EXPECT_EQ(w->txtGameStartup->text(), startup) << "the field is kept for mending";
            continue;
        }
        EXPECT_TRUE(dialogs->messages.empty());
        // The count goes up only for accepted rows, so a refused row that slipped into the list
        // would also upset the next comparison.
        ASSERT_EQ(w->lstJob()->topLevelItemCount(), ++queued);
        QStringList argv{QStringLiteral("inject_dvd"), QStringLiteral("127.0.0.1"), name, image};
        // An empty startup adds no argument at all. An empty string in its place would be a fifth
        // argument and make the comparison fail.
        if (!startup.isEmpty()) {
            argv << startup;
        }
        expected << argv;
    }
    // Every ChooseImage above made the tool read the image; without this those reads would stand
    // before the installs.
    Forget();
    Click(w, "optJobQueue");
    Click(w, "cmdStart");
    ASSERT_TRUE(WaitFor([w] { return StatusWindow(w) == nullptr && w->cmdStart()->isEnabled(); }));
    const Runs runs = ToolRuns();
    ASSERT_GE(runs.size(), expected.size());
    // Only the leading runs are compared, because the queue also runs the tool for other things
    // than installs, such as listing the games again.
    EXPECT_EQ(runs.mid(0, expected.size()), expected);
}

struct NameCase {
    const char* label;
    QString name;
    // For a refused name this is its length in UTF-8 bytes, the number the message has to quote.
    int bytes; // 0 when the name is accepted
};

// The limit is 64 bytes, not characters. 32 letters of two bytes make 64 and pass, 33 make 66 and
// fail; 21 characters of three bytes make 63 and pass, 22 make 66. A check that counted characters
// would let both of those over-long names through, as neither has more than 33.
const NameCase kNames[] = {
    {"AsciiUnder", QString(63, QLatin1Char('a')), 0},
    {"AsciiAt", QString(64, QLatin1Char('a')), 0},
    {"AsciiOver", QString(65, QLatin1Char('a')), 65},
    {"LongTitle", QStringLiteral("The Lord of the Rings: The Return of the King (Special Edition) PAL"),
     67},
    {"TwoByteAt", QString(32, QChar(0xE9)), 0},
    {"TwoByteOver", QString(33, QChar(0xE9)), 66},
    {"ThreeByteUnder", QString(21, QChar(0x65E5)), 0},
    {"ThreeByteOver", QString(22, QChar(0x65E5)), 66},
};

TEST_F(InstallInputTest, NamesAreCountedInBytesAgainstTheToolsLimit) {
    frmMain* w = StartWithImage();
    int queued = 0;
    for (const NameCase& c : kNames) {
        SCOPED_TRACE(c.label);
        // An accepted row empties the fields, so each row needs its source again. The name is set
        // afterwards because reading the image fills in a name of its own.
        ChooseImage(w, image);
        dialogs->messages.clear();
        w->txtGameName->setText(c.name);
        Click(w, "cmdAddGame");
        if (c.bytes == 0) {
            EXPECT_TRUE(dialogs->messages.empty());
            ASSERT_EQ(w->lstJob()->topLevelItemCount(), ++queued);
            // The newest job is the last row, and cell 4 holds its name: the text must arrive
            // whole, not cut to the limit.
            EXPECT_EQ(JobCells(w, queued - 1).at(4), c.name);
        } else {
            EXPECT_EQ(dialogs->Texts(),
                      std::vector<QString>{QStringLiteral("A game name may have at most 64 bytes "
                                                          "(this one has %1).")
                                               .arg(c.bytes)});
            EXPECT_EQ(dialogs->messages.at(0).icon, MsgIcon::Warning);
            EXPECT_EQ(w->lstJob()->topLevelItemCount(), queued);
            // A refused name stays in the field, so the user can shorten it instead of typing it
            // again.
            EXPECT_EQ(w->txtGameName->text(), c.name);
        }
    }
}

// The target is checked even though name and image are both good, and the refusal must leave both
// of them in place.
TEST_F(InstallInputTest, EnterWithAnEmptyAddressQueuesNothing) {
    frmMain* w = StartWithImage();
    w->txtIP->clear();
    w->txtGameName->setText(QStringLiteral("FFX"));
    dialogs->messages.clear();
    QTest::keyClick(w->txtGameName, Qt::Key_Return);
    EXPECT_EQ(dialogs->Texts(), std::vector<QString>{QStringLiteral(
                                    "Please enter the IP address of your PlayStation2.")});
    EXPECT_EQ(w->lstJob()->topLevelItemCount(), 0);
    EXPECT_EQ(w->txtGameName->text(), QStringLiteral("FFX"));
    EXPECT_EQ(w->txtISO->text(), image);
}

TEST_F(InstallInputTest, LocalModeWithoutAChosenDiskQueuesNothing) {
    frmMain* w = StartWithImage();
    GoLocal(w);
    ChooseImage(w, image);
    // Index -1 is a combo box with nothing chosen. The image is chosen before this, so the missing
    // disk is the only thing left to refuse.
    w->cmbHD->setCurrentIndex(-1);
    dialogs->messages.clear();
    Click(w, "cmdAddGame");
    EXPECT_EQ(dialogs->Texts(), std::vector<QString>{QStringLiteral("No hard-drive selected.")});
    EXPECT_EQ(w->lstJob()->topLevelItemCount(), 0);
}

} // namespace

namespace {

enum class Source { Image, Disc };

struct RejectedCase {
    const char* label;
    Source source;
};

class RejectedSourceTest : public PanelFixture,
                           public ::testing::WithParamInterface<RejectedCase> {};

// A good game first, then a source the tool rejects: nothing of the first game may stay, and
// the user learns why.
TEST_P(RejectedSourceTest, EmptiesTheFieldsAndSaysWhy) {
    const bool disc = GetParam().source == Source::Disc;
    // The added drive is the last in the list, where the End key finds it. Its disc has no startup
    // file, which is what makes the tool reject it.
    frmMain* w = Start(kWorld + "optical {dev}/sr3 disc=yes name=MUSIC size_kb=700000 type=CD\n");
    Refresh(w);
    // Enabled by the listing, so finding the button disabled later can only come from the rejected
    // source.
    ASSERT_TRUE(w->cmdAddGame->isEnabled());
    QString rejected;
    QString line;
    if (disc) {
        Click(w, "optOptical");
        QTest::keyClick(w->cmbOptical, Qt::Key_Down);
        ASSERT_EQ(w->txtGameName->text(), QStringLiteral("FFX"));
        ASSERT_TRUE(w->cmdMakeISO->isEnabled());
        Forget();
        // End jumps straight to the last drive. Stepping there would read the discs in between and
        // break the single run expected below.
        QTest::keyClick(w->cmbOptical, Qt::Key_End);
        rejected = DevPath("sr3");
        line = rejected + QStringLiteral(": not a Playstation CD-ROM/DVD-ROM.");
    } else {
        ChooseImage(w, 
            MakeImage(QStringLiteral("good.iso"), QStringLiteral("SLUS_203.12"),
                      QStringLiteral("FFX"), 1024));
        ASSERT_EQ(w->txtGameName->text(), QStringLiteral("FFX"));
        Forget();
        rejected = MakeImage(QStringLiteral("music.iso"), QString(), QStringLiteral("MUSIC"), 1024);
        ChooseImage(w, rejected);
        // An image without SYSTEM.CNF, in the tool's own words.
        line = rejected + QStringLiteral(": partition not found: \"unknown partition\".");
    }
    EXPECT_EQ(ToolRuns(), (Runs{{QStringLiteral("cdvd_info2"), rejected}}));
    EXPECT_EQ(dialogs->Texts(),
              std::vector<QString>{QStringLiteral("This disc or image is not a PlayStation 2 "
                                                  "game: ") +
                                   line});
    EXPECT_EQ(dialogs->messages.at(0).icon, MsgIcon::Warning);
    // The good source filled these fields a moment ago, so empty ones prove that its values were
    // removed and not merely never set.
    for (QLineEdit* field : {w->txtGameName, w->txtGameStartup, w->txtGameSize}) {
        EXPECT_TRUE(field->text().isEmpty()) << field->objectName().toStdString();
    }
    EXPECT_FALSE(w->cmdMakeISO->isEnabled());
    EXPECT_FALSE(w->cmdAddGame->isEnabled());

    // A good source afterwards gives the button back the state the listing gave it.
    if (disc) {
        QTest::keyClick(w->cmbOptical, Qt::Key_Home);
    } else {
        ChooseImage(w, Path(QStringLiteral("good.iso")));
    }
    EXPECT_EQ(w->txtGameName->text(), QStringLiteral("FFX"));
    EXPECT_TRUE(w->cmdAddGame->isEnabled());
    // Make ISO comes back only for a disc; an image file leaves it disabled even when it is a good
    // game.
    EXPECT_EQ(w->cmdMakeISO->isEnabled(), disc);
}

INSTANTIATE_TEST_SUITE_P(Sources, RejectedSourceTest,
                         ::testing::Values(RejectedCase{"Image", Source::Image},
                                           RejectedCase{"Disc", Source::Disc}),
                         CaseName());

// The reverse order of the test above: the source is rejected before anything is listed. The
// listing must not enable Add Game by itself, yet it has to be remembered, because the good image
// at the end is not followed by another Refresh.
TEST_F(InstallInputTest, AListingWhileASourceIsRejectedIsKeptForTheNextGoodSource) {
    frmMain* w = Start();
    const QString rejected =
        MakeImage(QStringLiteral("music.iso"), QString(), QStringLiteral("MUSIC"), 1024);
    ChooseImage(w, rejected);
    ASSERT_EQ(dialogs->messages.size(), 1u);
    Refresh(w);
    EXPECT_FALSE(w->cmdAddGame->isEnabled()) << "the rejected source still holds it";
    ChooseImage(w, 
        MakeImage(QStringLiteral("good.iso"), QStringLiteral("SLUS_203.12"), QStringLiteral("FFX"),
                  1024));
    EXPECT_TRUE(w->cmdAddGame->isEnabled());
}

} // namespace

namespace {

class SameDriveTest : public PanelFixture {};

// Choosing the chosen drive again, as a user does from the opened list, reads the disc that is
// in it now; a choice of another drive reads once.
TEST_F(SameDriveTest, ChosenAgainAfterASwapReadsTheNewDisc) {
    frmMain* w = Start();
    Click(w, "optOptical");
    QTest::keyClick(w->cmbOptical, Qt::Key_Down);
    ASSERT_EQ(w->txtGameName->text(), QStringLiteral("FFX"));
    QByteArray world = kWorld;
    // The replaced text must match the line in kWorld exactly. Otherwise nothing changes, the
    // drive still holds FFX and the checks for RRV fail.
    world.replace("optical {dev}/sr0 disc=yes startup=SLUS_203.12 name=FFX size_kb=4194304 type=DVD",
                  "optical {dev}/sr0 disc=yes startup=SCES_500.00 name=RRV size_kb=1048576 type=CD");
    // Changes only what the tool will find on its next run; the window is told nothing and still
    // shows the old disc.
    WriteSimState(world);
    Forget();

    w->cmbOptical->showPopup();
    QAbstractItemView* view = w->cmbOptical->view();
    ASSERT_TRUE(WaitFor([view] { return view->isVisible(); }));
    ASSERT_EQ(view->currentIndex().row(), 0);
    // Return picks the row that is already current. QComboBox then emits activated but not
    // currentIndexChanged, so a panel listening only to the latter would go on showing FFX.
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(ToolRuns(), (Runs{{QStringLiteral("cdvd_info2"), DevPath("sr0")}}));
    EXPECT_EQ(w->cmbOptical->currentIndex(), 0);
    EXPECT_EQ(w->txtGameName->text(), QStringLiteral("RRV"));
    EXPECT_EQ(w->txtGameStartup->text(), QStringLiteral("SCES_500.00"));
    EXPECT_EQ(w->txtGameSize->text(), QStringLiteral("1.00GB"));

    Forget();
    QTest::keyClick(w->cmbOptical, Qt::Key_End);
    // A real change of drive emits both signals, so a panel that read the disc on each of them
    // would show two runs here.
    EXPECT_EQ(ToolRuns(), (Runs{{QStringLiteral("cdvd_info2"), DevPath("sr2")}}));
}

} // namespace

namespace {

class LongFolderTest : public PanelFixture {};

// A game folder longer than config.cfg hands back would name another folder once cut: the
// dialogs then start in their own default folder.
TEST_F(LongFolderTest, OverLongGameFolderIsNotWhereDialogsStart) {
    // The path has 6 + 260 + 1 = 267 characters.
    const QString longFolder = QStringLiteral("/isos/") + QString(260, QLatin1Char('d')) +
                               QLatin1Char('/');
    frmMain* w = Start(kWorld, {QStringLiteral("DefaultISO=") + longFolder});
    // Answers the dialog with a cancel: the test needs only the request that was made, and no
    // image is read.
    dialogs->QueueOpenFile(std::nullopt);
    Click(w, "cmdISO");
    ASSERT_EQ(dialogs->openRequests.size(), 1u);
    // An empty directory leaves the choice of folder to the dialog. Any other value here, even the
    // first part of the path, would mean that the cut setting was used.
    EXPECT_TRUE(dialogs->openRequests[0].initialDirectory.isEmpty());
}

} // namespace
