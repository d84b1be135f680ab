// "Open Disk Image..." and local mode on real loop devices of small sparse images the test made,
// against the Linux stand-in tool. Discovery sees no device of the machine but the ones the
// program attached itself. Needs root and loop devices.
#include "devices/BlockDevices.h"
#include "devices/HelperProgram.h"
#include "panels/PanelFixture.h"
#include "support/Processes.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>

using namespace panels_test;

namespace {

// The stand-in's disk "image1" is reached through any device whose first sector names it.
const QByteArray kImageWorld = "set time_scale=0.001\n"
                               "console 127.0.0.1 size_mb=4096\n"
                               "disk image1 size_mb=1024\n"
                               "disk image2 size_mb=1024\n"
                               "game image1 \"On The Image\" startup=SLUS_203.12 size_kb=41314\n"
                               "game image2 \"Second Image Game\" startup=SLES_503.30 "
                               "size_kb=41314\n";

// The system's losetup, also while a test hides it from the program.
QString Losetup() {
    QString found = QStandardPaths::findExecutable(QStringLiteral("losetup"));
    return found.isEmpty() ? QStandardPaths::findExecutable(
                                 QStringLiteral("losetup"),
                                 {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")})
                           : found;
}

// The loop devices that show the file now, from losetup's own listing.
QStringList LoopsOf(const QString& file) {
    QProcess losetup;
    losetup.start(Losetup(), {QStringLiteral("-j"), file});
    losetup.waitForFinished(5000);
    QStringList loops;
    for (const QString& line :
         QString::fromUtf8(losetup.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        if (!line.isEmpty()) {
            loops << line.section(QLatin1Char(':'), 0, 0);
        }
    }
    return loops;
}

// True once no loop device shows the file; the kernel clears a device still open elsewhere (the
// system's probe of a new device) on its last close.
bool DetachedWithin(const QString& file, int deadlineMs = 10000) {
    return WaitFor([&file] { return LoopsOf(file).isEmpty(); }, deadlineMs);
}

// A stand-in for a system helper program: a script in the folder, the only one searched.
void WriteHelper(const QString& folder, const QString& name, const QByteArray& script) {
    QDir().mkpath(folder);
    QFile file(folder + QLatin1Char('/') + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n" + script);
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    devices::SetHelperFoldersForTests(QStringList{folder});
}

class DiskImageTest : public PanelFixture {
protected:
    void SetUp() override {
        PanelFixture::SetUp();
        if (geteuid() != 0) {
            GTEST_SKIP() << "attaching loop devices needs root (or a udisks service)";
        }
        if (!QFile::exists(QStringLiteral("/dev/loop-control"))) {
            GTEST_SKIP() << "this system has no loop devices (/dev/loop-control)";
        }
        if (Losetup().isEmpty()) {
            GTEST_SKIP() << "losetup (util-linux) is not installed";
        }
        qputenv("HDL_DUMP_SIM_WINDOWS", "no");
        // The machine's /sys, but with an empty allow-list: only what the program attaches.
        devices::DiscoveryRoots roots;
        roots.allow = QStringList();
        devices::SetDiscoveryRoots(roots);
    }
    void TearDown() override {
        // The window's end detaches what it attached; a test that failed half-way still
        // leaves nothing behind.
        window.reset();
        for (const QString& image : images) {
            EXPECT_TRUE(DetachedWithin(image)) << image.toStdString() << " is still attached";
            for (const QString& loop : LoopsOf(image)) {
                QProcess::execute(Losetup(), {QStringLiteral("-d"), loop});
            }
        }
        qputenv("HDL_DUMP_SIM_WINDOWS", "yes");
        devices::SetHelperFoldersForTests(std::nullopt);
        devices::SetRunningAsRootForTests(std::nullopt);
        PanelFixture::TearDown();
    }

    // A sparse 1 GB image whose first sector makes it the stand-in's disk of that name.
    QString MakeDisk(const QString& name, const QString& simDisk) {
        const QString path = Path(name);
        EXPECT_EQ(QProcess::execute(QStringLiteral(PS2DECK_SIM_PATH),
                                    {QStringLiteral("--sim-make-disk"), path, simDisk,
                                     QStringLiteral("1024")}),
                  0);
        QFile::remove(Path(QStringLiteral("argv.log")));
        images << path;
        return path;
    }
    // A sparse image without the PS2 mark (a PC disk's zeros).
    QString MakeBlank(const QString& name) {
        const QString path = Path(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.resize(64LL * 1024 * 1024);
        images << path;
        return path;
    }
    // Chooses the image in the file dialog that "Open Disk Image..." opens.
    void OpenImage(frmMain* w, const QString& image) {
        dialogs->QueueOpenFile(image);
        Click(w, "cmdOpenImage");
    }
    // The one loop device that shows the image (empty when none or several).
    static QString LoopOf(const QString& image) {
        const QStringList loops = LoopsOf(image);
        return loops.size() == 1 ? loops.first() : QString();
    }
    // Installs a small ISO into the chosen disk through the install panel and the job list.
    void InstallGame(frmMain* w, const QString& title) {
        const QString iso = MakeImage(QStringLiteral("iso/") + title + QStringLiteral(".iso"),
                                      QStringLiteral("SCUS_971.13"), QStringLiteral("ICO"), 40960);
        Click(w, "optInstall");
        ChooseImage(w, iso);
        w->txtGameName->setText(title);
        Click(w, "cmdAddGame");
        RunQueue(w);
    }
    // Runs the job list; the tool runs seen so far are forgotten first.
    void RunQueue(frmMain* w) {
        Forget();
        Click(w, "optJobQueue");
        Click(w, "cmdStart");
        ASSERT_TRUE(
            WaitFor([w] { return StatusWindow(w) == nullptr && w->cmdStart()->isEnabled(); }));
    }

    QStringList images;
};

TEST_F(DiskImageTest, OpeningAnImageInLanModeListsItInLocalModeWithItsGames) {
    frmMain* w = Start(kImageWorld);
    const QString image = MakeDisk(QStringLiteral("HDD.raw"), QStringLiteral("image1"));
    ASSERT_TRUE(w->optLAN->isChecked());
    OpenImage(w, image);

    ASSERT_EQ(dialogs->openRequests.size(), 1u);
    EXPECT_EQ(dialogs->openRequests[0].title, QStringLiteral("Open Disk Image"));
    const QString loop = LoopOf(image);
    ASSERT_FALSE(loop.isEmpty()) << "attached once";
    EXPECT_TRUE(w->optLocal->isChecked());
    EXPECT_TRUE(w->cmbHD->isVisible());
    EXPECT_FALSE(w->txtIP->isVisible());
    EXPECT_EQ(w->cmbHD->count(), 1);
    EXPECT_EQ(w->cmbHD->currentText(), loop + QStringLiteral("  [1.0 GB]  HDD.raw"));
    EXPECT_EQ(ToolRuns(), (Runs{{QStringLiteral("hdl_toc"), loop}}));
    EXPECT_EQ(Titles(w), QStringList{QStringLiteral("On The Image")});
    EXPECT_EQ(w->lblDiskSpace->text(),
              QStringLiteral("1.00GB Total - 0.25GB Used - 0.75GB Available"));
    EXPECT_TRUE(dialogs->messages.empty()) << dialogs->messages[0].text.toStdString();

    // Refresh reads the image again, as it does any local disk.
    Forget();
    Click(w, "cmdAttach");
    EXPECT_EQ(ToolRuns(), (Runs{{QStringLiteral("hdl_toc"), loop}}));
    EXPECT_EQ(Titles(w), QStringList{QStringLiteral("On The Image")});

    // Opening it again reads it again through the device it has.
    Forget();
    OpenImage(w, image);
    EXPECT_EQ(LoopsOf(image), QStringList{loop});
    EXPECT_EQ(ToolRuns(), (Runs{{QStringLiteral("hdl_toc"), loop}}));
    EXPECT_EQ(Titles(w), QStringList{QStringLiteral("On The Image")});
}

// The demo's way: its disks are a made-up /sys and /dev, the opened image a real loop device.
TEST_F(DiskImageTest, AnImageIsListedBesideTheDisksOfAMadeUpTree) {
    devices::SetDiscoveryRoots(Devices().Roots());
    frmMain* w = Start(kImageWorld + "disk {dev}/sda size_mb=2048\n");
    const QString image = MakeDisk(QStringLiteral("HDD.raw"), QStringLiteral("image1"));
    OpenImage(w, image);
    const QString loop = LoopOf(image);
    ASSERT_FALSE(loop.isEmpty());
    ASSERT_EQ(w->cmbHD->count(), 2);
    EXPECT_EQ(w->cmbHD->itemText(0), DevPath("sda") + QStringLiteral("  [2.0 GB]"));
    EXPECT_EQ(w->cmbHD->currentText(), loop + QStringLiteral("  [1.0 GB]  HDD.raw"));
    EXPECT_EQ(Titles(w), QStringList{QStringLiteral("On The Image")});
}

TEST_F(DiskImageTest, AnotherImageReplacesTheFirstAndExitDetachesIt) {
    frmMain* w = Start(kImageWorld);
    const QString first = MakeDisk(QStringLiteral("first.raw"), QStringLiteral("image1"));
    const QString second = MakeDisk(QStringLiteral("second.img"), QStringLiteral("image2"));
    const int childrenBefore = test_support::LiveChildren();
    OpenImage(w, first);
    ASSERT_FALSE(LoopOf(first).isEmpty());
    ASSERT_TRUE(w->optLocal->isChecked());

    // The button is there in local mode too.
    OpenImage(w, second);
    const QString loop = LoopOf(second);
    ASSERT_FALSE(loop.isEmpty());
    EXPECT_TRUE(DetachedWithin(first));
    EXPECT_EQ(w->cmbHD->count(), 1);
    EXPECT_EQ(w->cmbHD->currentText(), loop + QStringLiteral("  [1.0 GB]  second.img"));
    EXPECT_EQ(Titles(w), QStringList{QStringLiteral("Second Image Game")});

    w->close();
    ASSERT_TRUE(WaitFor([w] { return !w->isVisible(); }));
    EXPECT_TRUE(DetachedWithin(second));
    EXPECT_TRUE(WaitFor([childrenBefore] {
        return test_support::LiveChildren() <= childrenBefore;
    })) << "a helper or tool process outlived the exit";
}

TEST_F(DiskImageTest, AGameInstalledIntoTheImageIsListedAndCopiesOut) {
    frmMain* w = Start(kImageWorld);
    const QString image = MakeDisk(QStringLiteral("HDD.raw"), QStringLiteral("image1"));
    OpenImage(w, image);
    const QString loop = LoopOf(image);
    ASSERT_FALSE(loop.isEmpty());
    Forget();

    InstallGame(w, QStringLiteral("New Game"));
    EXPECT_EQ(JobCells(w, 0).at(0), QStringLiteral("Complete"));
    const Runs installs = ToolRuns();
    ASSERT_FALSE(installs.isEmpty());
    EXPECT_EQ(installs.first().mid(0, 3),
              (QStringList{QStringLiteral("inject_dvd"), loop, QStringLiteral("New Game")}));
    EXPECT_EQ(installs.last(), (QStringList{QStringLiteral("hdl_toc"), loop}));
    EXPECT_EQ(Titles(w), (QStringList{QStringLiteral("On The Image"), QStringLiteral("New Game")}));

    Click(w, "cmdClear");
    Click(w, "optBrowse");
    ClickRow(w->lstHD(), 0);
    const QString copy = Path(QStringLiteral("out/On The Image.iso"));
    QDir().mkpath(Path(QStringLiteral("out")));
    dialogs->QueueSaveFile(copy);
    Click(w, "cmdBackupPC");
    RunQueue(w);
    EXPECT_EQ(JobCells(w, 0).at(0), QStringLiteral("Complete"));
    const Runs copies = ToolRuns();
    ASSERT_FALSE(copies.isEmpty());
    EXPECT_EQ(copies.first(), (QStringList{QStringLiteral("extract"), loop,
                                           QStringLiteral("On The Image"), copy}));
    EXPECT_EQ(QFileInfo(copy).size(), 41314LL * 1024);
    EXPECT_TRUE(dialogs->messages.empty()) << dialogs->messages[0].text.toStdString();
}

TEST_F(DiskImageTest, AShownImageThatTheToolThenFindsBrokenIsDetachedWithItsGames) {
    frmMain* w = Start(kImageWorld);
    const QString image = MakeDisk(QStringLiteral("HDD.raw"), QStringLiteral("image1"));
    OpenImage(w, image);
    ASSERT_EQ(Titles(w), QStringList{QStringLiteral("On The Image")});
    WriteSimState(kImageWorld + "fault hdl_toc mode=fail message=\"APA partition is broken; "
                                "aborting.\" exit=107\n");
    Click(w, "cmdAttach");
    EXPECT_EQ(dialogs->Texts(),
              std::vector<QString>{QStringLiteral("HDD.raw is not a PlayStation 2 disk image.")});
    EXPECT_TRUE(DetachedWithin(image));
    EXPECT_EQ(w->cmbHD->count(), 0);
    EXPECT_TRUE(Titles(w).isEmpty());
    EXPECT_FALSE(w->cmdBackupPC()->isEnabled());
}

struct RefusedImageCase {
    const char* name;
    bool ps2Image;     // the image holds the PS2 mark
    QByteArray fault;  // a "fault" line of the stand-in's world, or empty
    bool staysAttached;
    // The warning; "{loop}" is the image's loop device.
    QString message;
};

class RefusedImageTest : public DiskImageTest, public testing::WithParamInterface<RefusedImageCase> {};

TEST_P(RefusedImageTest, SaysWhyAndLeavesNoImageItCannotUse) {
    const RefusedImageCase& c = GetParam();
    frmMain* w = Start(kImageWorld + c.fault);
    const QString image = c.ps2Image ? MakeDisk(QStringLiteral("HDD.raw"), QStringLiteral("image1"))
                                     : MakeBlank(QStringLiteral("HDD.raw"));
    OpenImage(w, image);

    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].icon, MsgIcon::Warning);
    QString expected = c.message;
    if (c.staysAttached) {
        const QString loop = LoopOf(image);
        ASSERT_FALSE(loop.isEmpty());
        expected.replace(QStringLiteral("{loop}"), loop);
        EXPECT_EQ(w->cmbHD->currentText(), loop + QStringLiteral("  [1.0 GB]  HDD.raw"));
    } else {
        EXPECT_TRUE(DetachedWithin(image));
        EXPECT_EQ(w->cmbHD->currentIndex(), -1);
    }
    EXPECT_EQ(dialogs->messages[0].text, expected);
    EXPECT_EQ(w->optLAN->isChecked(), !c.ps2Image) << "only an attached image switches the mode";
    EXPECT_TRUE(Titles(w).isEmpty());
    EXPECT_FALSE(w->cmdAddGame->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedImageTest,
    testing::Values(
        // Read before it is attached: nothing is attached at all, the mode stays.
        RefusedImageCase{"NoPs2Mark", false, {}, false,
                    QStringLiteral("HDD.raw is not a PlayStation 2 disk image.")},
        // The mark is there but the tool finds no PS2 partition table behind it.
        RefusedImageCase{"ToolSaysApaIsBroken", true,
                    "fault hdl_toc mode=fail message=\"APA partition is broken; aborting.\" "
                    "exit=107\n",
                    false, QStringLiteral("HDD.raw is not a PlayStation 2 disk image.")},
        // The user may be given the rights; the image stays for another try.
        RefusedImageCase{"ToolMayNotOpenIt", true, "fault hdl_toc mode=fail error=permission\n", true,
                    QStringLiteral("You may not open {loop}. Add your user to the group that owns "
                                   "it (ls -l {loop} shows it; often disk) and log in again, or "
                                   "start PS2 Deck with the rights to open disks.")}),
    [](const auto& info) { return std::string(info.param.name); });

// A desktop user's way: udisks attaches the image without root, and detaches it at exit.
TEST_F(DiskImageTest, WithoutRootUdisksAttachesTheImageAndDetachesItAtExit) {
    const QByteArray losetup = Losetup().toUtf8();
    const QByteArray log = Path(QStringLiteral("udisksctl.log")).toUtf8();
    // Its answers as udisksctl gives them; the loop device itself is a real one.
    WriteHelper(Path(QStringLiteral("helpers")), QStringLiteral("udisksctl"),
                "echo \"$@\" >> '" + log + "'\n"
                "case \"$1\" in\n"
                "loop-setup) dev=$('" + losetup + "' --find --show \"$4\") || exit 1\n"
                "  echo \"Mapped file $4 as $dev.\" ;;\n"
                "loop-delete) exec '" + losetup + "' -d \"$4\" ;;\n"
                "esac\n");
    devices::SetRunningAsRootForTests(false);
    frmMain* w = Start(kImageWorld);
    const QString image = MakeDisk(QStringLiteral("HDD.raw"), QStringLiteral("image1"));
    OpenImage(w, image);
    const QString loop = LoopOf(image);
    ASSERT_FALSE(loop.isEmpty());
    EXPECT_EQ(Titles(w), QStringList{QStringLiteral("On The Image")});
    EXPECT_TRUE(dialogs->messages.empty()) << dialogs->messages[0].text.toStdString();

    w->close();
    ASSERT_TRUE(WaitFor([w] { return !w->isVisible(); }));
    EXPECT_TRUE(DetachedWithin(image));
    EXPECT_EQ(ReadFile(QStringLiteral("udisksctl.log")),
              "loop-setup --no-user-interaction -f " + image.toUtf8() +
                  "\nloop-delete --no-user-interaction -b " + loop.toUtf8() + "\n");
}

TEST_F(DiskImageTest, AFileThatCannotBeReadIsNamedAndNothingChanges) {
    frmMain* w = Start(kImageWorld);
    OpenImage(w, Path(QStringLiteral("gone.raw")));
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_TRUE(dialogs->messages[0].text.startsWith(QLatin1String("gone.raw could not be opened: ")))
        << dialogs->messages[0].text.toStdString();
    EXPECT_TRUE(w->optLAN->isChecked());
    EXPECT_TRUE(ToolRuns().isEmpty());
}

TEST_F(DiskImageTest, ACancelledDialogDoesNothing) {
    frmMain* w = Start(kImageWorld);
    dialogs->QueueOpenFile(std::nullopt);
    Click(w, "cmdOpenImage");
    EXPECT_EQ(dialogs->openRequests.size(), 1u);
    EXPECT_TRUE(dialogs->messages.empty());
    EXPECT_TRUE(w->optLAN->isChecked());
    EXPECT_TRUE(ToolRuns().isEmpty());
}

// Without the programs that attach images: the message names what is needed, and only when the
// user opens an image. Nothing is attached, so these need neither root nor loop devices.
struct MissingHelperCase {
    const char* name;
    bool root;
    QByteArray udisksctl; // the helper's script, or empty where it is not installed
    QString message;
};

const QString kNeedsUdisksOrRoot =
    QStringLiteral("Opening a disk image needs udisksctl (Debian package udisks2) with its "
                   "service running, or PS2 Deck started as root.");

class MissingHelperTest : public PanelFixture,
                          public testing::WithParamInterface<MissingHelperCase> {
protected:
    void TearDown() override {
        devices::SetHelperFoldersForTests(std::nullopt);
        devices::SetRunningAsRootForTests(std::nullopt);
        PanelFixture::TearDown();
    }
};

TEST_P(MissingHelperTest, NamesWhatIsNeededAndStaysAsItWas) {
    const MissingHelperCase& c = GetParam();
    const QString helpers = Path(QStringLiteral("helpers"));
    QDir().mkpath(helpers);
    devices::SetHelperFoldersForTests(QStringList{helpers});
    if (!c.udisksctl.isEmpty()) {
        WriteHelper(helpers, QStringLiteral("udisksctl"), c.udisksctl);
    }
    devices::SetRunningAsRootForTests(c.root);
    frmMain* w = Start(kImageWorld);
    const QString image = Path(QStringLiteral("HDD.raw"));
    ASSERT_EQ(QProcess::execute(QStringLiteral(PS2DECK_SIM_PATH),
                                {QStringLiteral("--sim-make-disk"), image,
                                 QStringLiteral("image1")}),
              0);
    EXPECT_TRUE(dialogs->messages.empty()) << "nothing is said before the user asks";
    Forget();
    dialogs->QueueOpenFile(image);
    Click(w, "cmdOpenImage");
    EXPECT_EQ(dialogs->Texts(), std::vector<QString>{c.message});
    EXPECT_EQ(dialogs->messages.at(0).icon, MsgIcon::Warning);
    EXPECT_TRUE(w->optLAN->isChecked());
    EXPECT_TRUE(ToolRuns().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MissingHelperTest,
    testing::Values(
        MissingHelperCase{"NoUdisksWithoutRoot", false, {}, kNeedsUdisksOrRoot},
        MissingHelperCase{"UdisksWithoutItsService", false,
                          "echo 'Error connecting to the udisks daemon' >&2\nexit 1\n",
                          kNeedsUdisksOrRoot},
        MissingHelperCase{"RootWithoutLosetup", true, {},
                          QStringLiteral("Opening a disk image needs losetup (Debian package "
                                         "util-linux).")}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
