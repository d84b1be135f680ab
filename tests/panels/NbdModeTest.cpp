// NBD mode through clicks: its own stored address, the packages it needs, address checks, and
// on real parts a console's NBD export served by nbdkit on 127.0.0.1, attached through nbdfuse
// and a loop device, listed, installed into, detached, and lost when the server dies.
#include "devices/HelperProgram.h"
#include "devices/NbdConnection.h"
#include "panels/ConnectionPanel.h"
#include "panels/PanelFixture.h"
#include "panels/frmChooseExport.h"
#include "shell/GuiSettings.h"
#include "support/CaseName.h"

#include <QApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace panels_test;

namespace {

// Stand-ins that only need to be found: NBD mode is chosen before any of them runs.
void WriteStandIns(const QString& folder, const QStringList& programs) {
    // Made even for an empty list, so that "no helper installed" is an existing folder with
    // nothing in it.
    QDir().mkpath(folder);
    for (const QString& program : programs) {
        QFile file(folder + QLatin1Char('/') + program);
        // A fatal assert needs a void function and leaves only this helper; the calling test goes
        // on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // If one of these is run after all, it fails at once and does not pretend to have worked.
        file.write("#!/bin/sh\nexit 1\n");
        file.close();
        // The execute permission makes the file count as a program for the search.
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

class NbdModeTest : public PanelFixture {
protected:
    // Both overrides outlive the window and would leak into the next test of this process, so they
    // are withdrawn here whether or not the test set them.
    void TearDown() override {
        devices::SetHelperFoldersForTests(std::nullopt);
        devices::SetRunningAsRootForTests(std::nullopt);
        PanelFixture::TearDown();
    }
    // Helpers found in a folder of stand-ins only, so the answer does not depend on the machine.
    void HelpersAre(const QStringList& programs) {
        const QString folder = Path(QStringLiteral("helpers"));
        WriteStandIns(folder, programs);
        devices::SetHelperFoldersForTests(QStringList{folder});
    }
    // Deletes and types key by key, as a user does, because the tests expect the address to be
    // stored by typing alone, with no button pressed.
    void TypeAddress(frmMain* w, const QString& text) {
        w->txtIP->selectAll();
        QTest::keyClick(w->txtIP, Qt::Key_Delete);
        QTest::keyClicks(w->txtIP, text);
    }
};

TEST_F(NbdModeTest, EachNetworkModeShowsAndStoresItsOwnAddress) {
    if (!QFileInfo::exists(QStringLiteral("/dev/fuse"))) {
        GTEST_SKIP() << "NBD mode cannot be chosen without /dev/fuse";
    }
    HelpersAre({"nbdinfo", "nbdfuse", "fusermount3", "udisksctl"});
    frmMain* w = Start(kWorld, {QStringLiteral("NBDAddress=127.0.0.1:10810/hdd0")});
    Click(w, "optNBD");
    ASSERT_TRUE(w->optNBD->isChecked());
    EXPECT_TRUE(dialogs->messages.empty());
    EXPECT_EQ(w->txtIP->text(), QStringLiteral("127.0.0.1:10810/hdd0"));
    EXPECT_TRUE(w->txtIP->isVisible());
    EXPECT_FALSE(w->cmbHD->isVisible());
    EXPECT_FALSE(w->cmdShutdownPS2->isVisible()) << "an NBD server has no power-off";
    EXPECT_EQ(w->cmdAttach->text(), QStringLiteral("&Refresh PS2"));

    TypeAddress(w, QStringLiteral("127.0.0.2:10811"));
    // Typing in NBD mode must write only the NBD setting. The LAN address is checked as well,
    // because both modes share the one text field.
    EXPECT_EQ(ReadSetting(QStringLiteral("NBDAddress")), QStringLiteral("127.0.0.2:10811"));
    EXPECT_EQ(ReadSetting(QStringLiteral("IP")), QStringLiteral("127.0.0.1"));

    Click(w, "optLAN");
    EXPECT_EQ(w->txtIP->text(), QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(w->cmdShutdownPS2->isVisible());
    TypeAddress(w, QStringLiteral("127.0.0.3"));
    // The same check in the other direction: typing a LAN address leaves the stored NBD address
    // alone.
    EXPECT_EQ(ReadSetting(QStringLiteral("NBDAddress")), QStringLiteral("127.0.0.2:10811"));

    // Through local mode and back: the NBD text is still its own.
    Click(w, "optLocal");
    ASSERT_TRUE(w->optLocal->isChecked());
    Click(w, "optNBD");
    EXPECT_EQ(w->txtIP->text(), QStringLiteral("127.0.0.2:10811"));
    Click(w, "optLAN");
    EXPECT_EQ(w->txtIP->text(), QStringLiteral("127.0.0.3"));
    EXPECT_EQ(ReadSetting(QStringLiteral("IP")), QStringLiteral("127.0.0.3"));
}

struct MissingCase {
    const char* name;
    QStringList present;
    const char* message;
};

class NbdMissingPackages : public NbdModeTest, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(NbdMissingPackages, AreNamedWhenNbdIsChosenNeverAtStart) {
    if (!QFileInfo::exists(QStringLiteral("/dev/fuse"))) {
        GTEST_SKIP() << "without /dev/fuse the message names FUSE instead of packages";
    }
    HelpersAre(GetParam().present);
    frmMain* w = Start();
    // The search belongs to choosing the mode. A user who never chooses NBD must not be bothered
    // about its packages.
    EXPECT_TRUE(dialogs->messages.empty()) << "a message at start";
    Click(w, "optNBD");
    // The refused choice has to undo itself completely: the LAN button, its address and the
    // power-off button are all back.
    EXPECT_TRUE(w->optLAN->isChecked());
    EXPECT_EQ(w->txtIP->text(), QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(w->cmdShutdownPS2->isVisible());
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].icon, MsgIcon::Warning);
    EXPECT_EQ(dialogs->messages[0].text, QString::fromUtf8(GetParam().message));
    EXPECT_EQ(ToolRuns(), Runs{});
}

// The message names packages, not programs, and changes its wording with their number. Without
// fusermount3 it asks for fuse3. Without nbdinfo it asks for libnbd-bin, although nbdfuse from the
// same package was found.
INSTANTIATE_TEST_SUITE_P(
    Rows, NbdMissingPackages,
    ::testing::Values(
        MissingCase{"Nothing",
                    {},
                    "NBD mode needs the Debian packages libnbd-bin, fuse3 and util-linux. Install "
                    "them and choose NBD again."},
        MissingCase{"NoFusermount",
                    {"nbdinfo", "nbdfuse", "udisksctl"},
                    "NBD mode needs the Debian package fuse3. Install it and choose NBD again."},
        MissingCase{"NoNbdinfo",
                    {"nbdfuse", "fusermount3", "udisksctl"},
                    "NBD mode needs the Debian package libnbd-bin. Install it and choose NBD "
                    "again."}),
    CaseName());

TEST_F(NbdModeTest, AddressesThatAreNoNbdAddressRunNothing) {
    if (!QFileInfo::exists(QStringLiteral("/dev/fuse"))) {
        GTEST_SKIP() << "NBD mode cannot be chosen without /dev/fuse";
    }
    HelpersAre({"nbdinfo", "nbdfuse", "fusermount3", "udisksctl"});
    frmMain* w = Start();
    Click(w, "optNBD");
    Forget();
    // No NBDAddress was configured, so the field is empty and the click must ask for an address
    // before anything else.
    Click(w, "cmdAttach");
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].text,
              QStringLiteral("Please enter the IP address of your PlayStation2."));
    // A host that begins with a dash could be read as an option by a helper program, so it has to
    // be refused while it is still text.
    TypeAddress(w, QStringLiteral("-d:10809"));
    Forget();
    Click(w, "cmdAttach");
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_TRUE(dialogs->messages[0].text.startsWith(
        QStringLiteral("\"-d:10809\" is not the address of an NBD server.")))
        << dialogs->messages[0].text.toStdString();
    EXPECT_EQ(ToolRuns(), Runs{});
}

// Where the kernel's nbd module is loaded, nbd-client attaches the export to the first free nbd
// device; the stand-ins here record what they were given, each argument on a line of its own.
TEST_F(NbdModeTest, KernelClientAttachesTheOnlyExportAndDetachesIt) {
    const QString folder = Path(QStringLiteral("helpers"));
    // Creates the folder and limits the search to it; the recording scripts written next are then
    // the only helpers that can be found.
    HelpersAre({});
    const QString log = Path(QStringLiteral("helpers.log"));
    // "$0" and "$@" are written one per line, so the export name "hdd 0" stays on a single line
    // and proves that it was passed as one argument. The script appends, which keeps the order of
    // the calls.
    const QByteArray record = "printf '%s\\n' \"$0\" \"$@\" >> '" + log.toUtf8() + "'\n";
    WriteFile(QStringLiteral("helpers/nbd-client"), "#!/bin/sh\n" + record + "exit 0\n");
    // Besides recording, this script answers with a list of exactly one export, so the attach can
    // go ahead without asking the user.
    WriteFile(QStringLiteral("helpers/nbdinfo"),
              "#!/bin/sh\n" + record +
                  "echo '{\"exports\": [ {\"export-name\": \"hdd 0\", \"export-size\": "
                  "4294967296} ]}'\n");
    // A script without the execute permission would not be found as a helper.
    for (const char* program : {"nbd-client", "nbdinfo"}) {
        QFile(folder + QLatin1Char('/') + QLatin1String(program))
            .setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // Pretends to be root, so the kernel client can be chosen without the test needing that right.
    devices::SetRunningAsRootForTests(true);
    frmMain* w = Start("disk {dev}/nbd0 size_mb=4096 formatted=yes\n"
                       "game {dev}/nbd0 \"Over The Wire\" startup=SLUS_203.12 size_kb=41314 "
                       "type=DVD\n");
    // nbd0 serves nothing yet (size 0, no client pid); the module is loaded.
    Devices().Resize(QStringLiteral("nbd0"), 0);
    QDir().mkpath(Devices().Roots().sysRoot + QStringLiteral("/module/nbd"));
    const QString device = DevPath("nbd0");

    Click(w, "optNBD");
    ASSERT_TRUE(w->optNBD->isChecked()) << dialogs->Texts().front().toStdString();
    TypeAddress(w, QStringLiteral("127.0.0.1"));
    Forget();
    Click(w, "cmdAttach");
    // The streamed text is evaluated only when the check fails, and then there is at least one
    // message for front().
    EXPECT_TRUE(dialogs->messages.empty()) << dialogs->Texts().front().toStdString();
    EXPECT_EQ(PartsOf(*w).connection->NbdDevice(), device);
    // The tool gets the kernel device as if it were a local disk, and the attach itself already
    // lists its games.
    EXPECT_EQ(ToolRuns(), (Runs{{QStringLiteral("hdl_toc"), device}}));
    EXPECT_EQ(Titles(w), QStringList{QStringLiteral("Over The Wire")});

    // Leaving NBD mode is what triggers the detach; the last three arguments in the log come from
    // this click.
    Click(w, "optLAN");
    EXPECT_EQ(PartsOf(*w).connection->NbdDevice(), QString());
    const QStringList lines =
        QString::fromUtf8(ReadFile(QStringLiteral("helpers.log"))).split(QLatin1Char('\n'));
    // Three calls in order: nbdinfo lists the exports, nbd-client attaches the named one,
    // nbd-client -d detaches it. The address was typed without a port, so 10809 is filled in. The
    // empty last entry comes from splitting after the final line break.
    EXPECT_EQ(lines, (QStringList{folder + QStringLiteral("/nbdinfo"), QStringLiteral("--json"),
                                  QStringLiteral("--list"), QStringLiteral("nbd://127.0.0.1:10809/"),
                                  folder + QStringLiteral("/nbd-client"),
                                  QStringLiteral("127.0.0.1"), QStringLiteral("10809"), device,
                                  QStringLiteral("-N"), QStringLiteral("hdd 0"),
                                  folder + QStringLiteral("/nbd-client"), QStringLiteral("-d"),
                                  device, QString()}));
}

// A port of 127.0.0.1 that was free a moment ago; nbdkit may still lose it to another test.
int FreeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    // The port in the address is 0, which makes the kernel pick a free one; getsockname() then
    // reads which it was. If a step fails, the function returns 0.
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    if (fd >= 0) {
        ::close(fd);
    }
    return port;
}

// nbdkit serving every file of a folder as an export, on 127.0.0.1 only.
class NbdServer {
public:
    // Serves every file of the folder, or what the plugin arguments name.
    explicit NbdServer(const QString& folder, QStringList plugin = {})
        : pidFile_(folder + QStringLiteral(".pid")) {
        // Without plugin arguments the file plugin offers each file of the folder as an export
        // named after the file.
        if (plugin.isEmpty()) {
            plugin = {QStringLiteral("file"), QStringLiteral("dir=") + folder};
        }
        // The port can be lost between finding it and listening on it, so a failed start is
        // repeated with a new port. After five failures Port() stays 0, which the tests check
        // before they go on.
        for (int attempt = 0; attempt < 5 && port_ == 0; ++attempt) {
            const int port = FreeLoopbackPort();
            // A pid file left from an earlier attempt would end the wait below before the new
            // server listens.
            QFile::remove(pidFile_);
            // "-f" keeps nbdkit in the foreground. If it went to the background, the started
            // process would exit, and neither its state nor Kill() would concern the real server.
            process_.start(QStringLiteral("nbdkit"),
                           QStringList{"-f", "-i", "127.0.0.1", "-p", QString::number(port), "-P",
                                       pidFile_} +
                               plugin);
            // The pid file is written once it listens; an exit means the port was taken.
            WaitFor([this] {
                return QFileInfo::exists(pidFile_) || process_.state() == QProcess::NotRunning;
            });
            // Both conditions are needed: the wait also ends when the process exits or when the
            // time runs out without a pid file.
            if (process_.state() == QProcess::Running && QFileInfo::exists(pidFile_)) {
                port_ = port;
            } else {
                Stop();
            }
        }
    }
    ~NbdServer() { Stop(); }
    NbdServer(const NbdServer&) = delete;
    NbdServer& operator=(const NbdServer&) = delete;
    int Port() const { return port_; }
    // As a console that is switched off: no goodbye to the client.
    void Kill() {
        process_.kill();
        // Waits for the end, so the process object can be started again and the port is no longer
        // served when a test continues.
        process_.waitForFinished(5000);
    }
    void Stop() {
        // Nothing is killed twice: after Kill(), or when no attempt succeeded, only the pid file
        // is removed. The destructor can therefore always call this.
        if (process_.state() != QProcess::NotRunning) {
            Kill();
        }
        QFile::remove(pidFile_);
    }

private:
    // Lies beside the served folder, not in it, where nbdkit would offer it as one more export.
    QString pidFile_;
    QProcess process_;
    // Set only once the server listens; 0 means that there is no server.
    int port_ = 0;
};

// What an attach may leave behind, looked for everywhere it could be.
QStringList LeftBehind(const QString& folder) {
    // Each search looks for the attach's private folder by its path, so mounts and loop devices of
    // other programs do not count. The texts name what was found, which makes a failed comparison
    // readable.
    QStringList left;
    if (QFileInfo::exists(folder)) {
        left << QStringLiteral("the folder ") + folder;
    }
    QFile mounts(QStringLiteral("/proc/self/mounts"));
    if (mounts.open(QIODevice::ReadOnly) && mounts.readAll().contains(folder.toUtf8())) {
        left << QStringLiteral("a mount");
    }
    QDirIterator loops(QStringLiteral("/sys/block"), {QStringLiteral("loop*")}, QDir::Dirs);
    while (loops.hasNext()) {
        // The kernel offers this file only while the loop device has something attached, so a free
        // device fails to open and is passed over.
        QFile backing(loops.next() + QStringLiteral("/loop/backing_file"));
        if (backing.open(QIODevice::ReadOnly) && backing.readAll().contains(folder.toUtf8())) {
            left << QStringLiteral("the loop device ") + loops.fileName();
        }
    }
    QDirIterator processes(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (processes.hasNext()) {
        // Entries of /proc that are no processes have no cmdline, and a process may end during the
        // walk; both just fail to open.
        QFile cmdline(processes.next() + QStringLiteral("/cmdline"));
        if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(folder.toUtf8())) {
            left << QStringLiteral("the process ") + processes.fileName();
        }
    }
    return left;
}

class NbdExportTest : public NbdModeTest {
protected:
    void SetUp() override {
        // The base class comes first, since the steps below use this test's own folder. A skip
        // returns from here and leaves out the test body, but TearDown() still runs, then with no
        // server and perhaps no window.
        NbdModeTest::SetUp();
        // Asks for the real user and not the test override, because real loop devices are attached
        // here.
        if (geteuid() != 0) {
            GTEST_SKIP() << "a loop device of the NBD export needs root";
        }
        if (!QFileInfo::exists(QStringLiteral("/dev/fuse")) ||
            !QFileInfo::exists(QStringLiteral("/dev/loop-control"))) {
            GTEST_SKIP() << "this system has no /dev/fuse or no loop devices";
        }
        for (const char* program : {"nbdkit", "nbdinfo", "nbdfuse", "fusermount3", "losetup"}) {
            if (devices::FindProgram(QString::fromLatin1(program)).isEmpty()) {
                GTEST_SKIP() << program << " is not installed";
            }
        }
        // The Linux tool, which reads the attached device's first sector to find its disk.
        qputenv("HDL_DUMP_SIM_WINDOWS", "no");
        // nbdfuse's private folder lies in this test's own folder.
        qputenv("XDG_RUNTIME_DIR", dir->path().toUtf8());
        QDir().mkpath(Path(QStringLiteral("exports")));
        // The disk name "image1" has to match the one in the world of StartNbd(), so that the
        // games listed there belong to this image.
        const int made = QProcess::execute(
            QStringLiteral(PS2DECK_SIM_PATH),
            {QStringLiteral("--sim-make-disk"), Path(QStringLiteral("exports/ps2.img")),
             QStringLiteral("image1"), QStringLiteral("8")});
        ASSERT_EQ(made, 0);
        // A second export gives the chooser something to choose between. Its 1 << 20 bytes are 1
        // MiB, which the chooser shows as "0.0 GB".
        WriteFile(QStringLiteral("exports/other.img"), QByteArray(1 << 20, '\0'));
        server = std::make_unique<NbdServer>(Path(QStringLiteral("exports")));
        ASSERT_NE(server->Port(), 0) << "nbdkit did not start on 127.0.0.1";
    }
    void TearDown() override {
        // The window goes before the server, so that an export still attached is let go while its
        // server can answer.
        window.reset();
        server.reset();
        qunsetenv("XDG_RUNTIME_DIR");
        NbdModeTest::TearDown();
    }
    frmMain* StartNbd() {
        frmMain* w = Start(
            "disk image1 size_mb=4096\n"
            "game image1 \"On The Image\" startup=SLUS_203.12 size_kb=41314 type=DVD\n");
        Click(w, "optNBD");
        EXPECT_TRUE(w->optNBD->isChecked());
        // What happened while the window started and the mode changed must not count in the
        // comparisons of the tests.
        Forget();
        return w;
    }
    QString Server() const { return QStringLiteral("127.0.0.1:") + QString::number(server->Port()); }
    static devices::NbdConnection* Nbd(frmMain* w) { return PartsOf(*w).connection->Nbd(); }

    // Answers the export chooser once it is up: the row that starts with the text, or Cancel.
    void AnswerChooser(const QString& row) {
        // The chooser opens while the click on "cmdAttach" is still being handled, so the answer
        // has to come from a timer set up before that click. The window owns the timer, which ends
        // with it if no chooser ever appears.
        auto* timer = new QTimer(window.get());
        QObject::connect(timer, &QTimer::timeout, [timer, row, this] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                auto* chooser = qobject_cast<frmChooseExport*>(top);
                if (!chooser || !chooser->isVisible()) {
                    continue;
                }
                timer->stop();
                timer->deleteLater();
                // The rows are noted before the answer closes the dialog. They add up over several
                // answers, so a test compares them after the first one.
                for (int i = 0; i < chooser->lstExports->count(); ++i) {
                    chooserRows << chooser->lstExports->item(i)->text();
                }
                // The rows also show a size, so "ps2.img" finds "ps2.img  [0.0 GB]" by its
                // beginning.
                const auto found = chooser->lstExports->findItems(row, Qt::MatchStartsWith);
                // An empty text is tested separately because every row starts with it. An unknown
                // row also cancels, so that the dialog does not block the test for good.
                if (row.isEmpty() || found.isEmpty()) {
                    QTest::mouseClick(chooser->cmdCancel, Qt::LeftButton);
                    return;
                }
                QListWidget* list = chooser->lstExports;
                // The item's rectangle is given in viewport coordinates, so the click goes to the
                // viewport and not to the list around it.
                QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                                  list->visualItemRect(found.front()).center());
                QTest::mouseClick(chooser->cmdOK, Qt::LeftButton);
                return;
            }
        });
        timer->start(20);
    }

    std::unique_ptr<NbdServer> server;
    QStringList chooserRows;
};

TEST_F(NbdExportTest, ListsInstallsIntoAndDetachesTheChosenExport) {
    frmMain* w = StartNbd();
    TypeAddress(w, Server());

    // Two exports and none named: the user is asked; Cancel attaches nothing.
    AnswerChooser(QString());
    Click(w, "cmdAttach");
    EXPECT_EQ(chooserRows, (QStringList{QStringLiteral("other.img  [0.0 GB]"),
                                        QStringLiteral("ps2.img  [0.0 GB]")}));
    // A cancelled choice must not fall back to some export, nor let the tool run.
    EXPECT_FALSE(Nbd(w)->Attached());
    EXPECT_EQ(ToolRuns(), Runs{});

    AnswerChooser(QStringLiteral("ps2.img"));
    Click(w, "cmdAttach");
    ASSERT_TRUE(Nbd(w)->Attached()) << Nbd(w)->Error().toStdString();
    // The number of the loop device depends on the machine, so the expected runs and job cells use
    // what the connection reports.
    const QString device = Nbd(w)->Device();
    const QString folder = Nbd(w)->Folder();
    EXPECT_TRUE(device.startsWith(QStringLiteral("/dev/loop"))) << device.toStdString();
    // Follows from XDG_RUNTIME_DIR set in SetUp(). The path is also what LeftBehind() searches for
    // later, so it is saved before the detach.
    EXPECT_TRUE(folder.startsWith(dir->path())) << folder.toStdString();
    EXPECT_EQ(ToolRuns(), (Runs{{QStringLiteral("hdl_toc"), device}}));
    EXPECT_EQ(Titles(w), QStringList{QStringLiteral("On The Image")});
    EXPECT_TRUE(dialogs->messages.empty()) << dialogs->Texts().front().toStdString();

    // An install goes to the attached device, and the closing refresh reads it again.
    const QString image = MakeImage(QStringLiteral("Second.iso"), QStringLiteral("SLES_111.11"),
                                    QStringLiteral("SECOND"), 1024);
    ChooseImage(w, image);
    // Reading the image filled in "SECOND", and typing would only add to it.
    w->txtGameName->clear();
    QTest::keyClicks(w->txtGameName, QStringLiteral("Second"));
    Click(w, "cmdAddGame");
    // The cells from index 1: action, source, target. The target must be the loop device and not
    // the server's address.
    ASSERT_EQ(JobCells(w, 0).mid(1, 3),
              (QStringList{QStringLiteral("Install"), image, device}));
    Forget();
    Click(w, "optJobQueue");
    Click(w, "cmdStart");
    // The queue is done when the status window is gone and the start button is enabled again;
    // either one alone might be seen in between.
    ASSERT_TRUE(WaitFor([w] { return StatusWindow(w) == nullptr && w->cmdStart()->isEnabled(); }));
    EXPECT_EQ(JobCells(w, 0).at(0), QStringLiteral("Complete"));
    EXPECT_EQ(ToolRuns().last(), (QStringList{QStringLiteral("hdl_toc"), device}));
    EXPECT_EQ(Titles(w), (QStringList{QStringLiteral("On The Image"), QStringLiteral("Second")}));

    // Leaving the mode lets go of everything.
    Click(w, "optLAN");
    EXPECT_FALSE(Nbd(w)->Attached());
    EXPECT_EQ(LeftBehind(folder), QStringList{});
    EXPECT_EQ(w->txtIP->text(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(Titles(w), QStringList{});
}

TEST_F(NbdExportTest, AKilledServerGivesTheLostConnectionMessageAndADetach) {
    frmMain* w = StartNbd();
    // The export is named in the address, so no chooser opens and no answer has to be prepared.
    TypeAddress(w, Server() + QStringLiteral("/ps2.img"));
    Click(w, "cmdAttach");
    ASSERT_TRUE(Nbd(w)->Attached()) << Nbd(w)->Error().toStdString();
    ASSERT_EQ(Titles(w), QStringList{QStringLiteral("On The Image")});
    const QString folder = Nbd(w)->Folder();
    // Shortens the time between two checks of the connection, so the loss is noticed soon after
    // the kill.
    Nbd(w)->SetCheckInterval(100);

    server->Kill();
    ASSERT_TRUE(WaitFor([this] { return !dialogs->messages.empty(); }));
    // The whole list is compared: the loss is reported once, not again at each check.
    EXPECT_EQ(dialogs->Texts(),
              std::vector<QString>{QStringLiteral("The connection to the console was lost.")});
    EXPECT_FALSE(Nbd(w)->Attached());
    EXPECT_EQ(LeftBehind(folder), QStringList{});
    EXPECT_EQ(Titles(w), QStringList{});
    EXPECT_TRUE(w->optNBD->isChecked()) << "the user may refresh once the console is back";
}

TEST_F(NbdExportTest, ExitLetsGoOfTheExport) {
    frmMain* w = StartNbd();
    TypeAddress(w, Server() + QStringLiteral("/ps2.img"));
    Click(w, "cmdAttach");
    ASSERT_TRUE(Nbd(w)->Attached()) << Nbd(w)->Error().toStdString();
    const QString folder = Nbd(w)->Folder();
    // Shows that the search does find a live attach; without this the empty result after the exit
    // would prove little.
    ASSERT_TRUE(LeftBehind(folder).contains(QStringLiteral("a mount")));
    Click(w, "cmdExit");
    ASSERT_TRUE(WaitFor([w] { return !w->isVisible(); }));
    EXPECT_EQ(LeftBehind(folder), QStringList{});
}

TEST_F(NbdExportTest, AServerThatListsNothingGivesItsDefaultExport) {
    // Takes the place of the server from SetUp(), which stops once the new one is built. "single"
    // only gives the pid file its name here, since the plugin arguments say what to serve. The
    // filter makes the request for a list fail while the export itself can still be opened.
    server = std::make_unique<NbdServer>(
        Path(QStringLiteral("single")),
        QStringList{QStringLiteral("--filter=exportname"), QStringLiteral("file"),
                    Path(QStringLiteral("exports/ps2.img")),
                    QStringLiteral("exportname-list=error")});
    ASSERT_NE(server->Port(), 0);
    frmMain* w = StartNbd();
    TypeAddress(w, Server());
    Click(w, "cmdAttach");
    EXPECT_TRUE(dialogs->messages.empty()) << dialogs->Texts().front().toStdString();
    ASSERT_TRUE(Nbd(w)->Attached()) << Nbd(w)->Error().toStdString();
    // The games prove that the default export was attached and that its content is readable, even
    // though its name was never learned.
    EXPECT_EQ(Titles(w), QStringList{QStringLiteral("On The Image")});
}

TEST_F(NbdExportTest, AServerThatIsNotThereIsReportedAndNothingIsAttached) {
    frmMain* w = StartNbd();
    // Saved first, because Server() reads the port from the object that the next line destroys.
    const QString address = Server();
    server.reset();
    TypeAddress(w, address);
    Click(w, "cmdAttach");
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_TRUE(dialogs->messages[0].text.startsWith(
        QStringLiteral("The NBD server at ") + address + QStringLiteral(" could not be reached.")))
        << dialogs->messages[0].text.toStdString();
    EXPECT_FALSE(Nbd(w)->Attached());
    EXPECT_EQ(ToolRuns(), Runs{});
}

} // namespace


namespace {

// A quit (the last window closed) while nbdfuse is still connecting ends the attach at once and
// leaves no nbdfuse, mount, loop device or folder behind. The server on 127.0.0.1 takes the
// connection and never says a word, so the attach would otherwise wait its full time.
TEST_F(NbdExportTest, QuitWhileTheAttachWaitsLeavesNothingBehind) {
    const int silent = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(silent, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&address), length), 0);
    // Nothing ever accepts. The kernel completes connections waiting in the queue by itself, so
    // nbdfuse gets its connection and then waits for a greeting that does not come.
    ASSERT_EQ(::listen(silent, 4), 0);
    ASSERT_EQ(::getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length), 0);
    devices::NbdAddress where;
    where.host = QStringLiteral("127.0.0.1");
    where.port = ntohs(address.sin_port);

    devices::NbdConnection connection;
    QString folder;
    // Both flags start as the opposite of what is expected, so a callback that never ran or never
    // finished fails the test.
    bool attached = true;
    bool returned = false;
    QElapsedTimer clock;
    clock.start();
    // The outer timer starts the attach from inside the event loop, because a quit before exec()
    // would be lost. The inner one is set first and fires 300 ms into the attach, which works only
    // if the waiting attach handles events. It saves the folder while the attach is still under
    // way.
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(300, [&] {
            folder = connection.Folder();
            QCoreApplication::quit();
        });
        attached = connection.Attach(where, QStringLiteral("ps2.img"), devices::NbdMethod::Fuse);
        returned = true;
    });
    QCoreApplication::exec();
    ::close(silent);

    // Checks that the attach came back by itself, before exec() returned, and was not simply
    // abandoned.
    EXPECT_TRUE(returned);
    EXPECT_FALSE(attached);
    // Far below the attach's own time-out of 15 s, which a wait blind to the quit would take.
    EXPECT_LT(clock.elapsed(), 12000) << "the attach waited its full time";
    // Without a folder name the search for leftovers at the end would have nothing to look for.
    ASSERT_FALSE(folder.isEmpty()) << "the quit came before nbdfuse was started";
    EXPECT_FALSE(connection.Attached());
    EXPECT_EQ(LeftBehind(folder), QStringList{});
}

} // namespace
