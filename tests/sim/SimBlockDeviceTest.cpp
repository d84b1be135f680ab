// The stand-in on real block devices: a disk image it wrote, attached as a loop device, is the
// state file's disk; a plain file is refused as the real tool refuses it.
#include "SimHarness.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <unistd.h>

namespace simtest {
namespace {

const char* const kImageWorld = R"(disk image1 size_mb=4096
disk /dev/sdb size_mb=4096
game image1 "On The Image" startup=SLUS_203.12 size_kb=41314 type=DVD
)";

// True while something is mounted on that folder. A fuse mount whose server died answers no
// stat at all, so only the kernel's own list tells it is still there.
bool MountedOn(const QString& folder) {
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    if (!table.open(QIODevice::ReadOnly)) {
        return false;
    }
    // The list holds resolved paths (the folder itself may not answer a stat), and writes a
    // blank, tab, newline and backslash as octal escapes.
    const QFileInfo info(folder);
    const QString path = QFileInfo(info.absolutePath()).canonicalFilePath() + QLatin1Char('/') +
                         info.fileName();
    QByteArray escaped;
    for (const char c : QFile::encodeName(path)) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\\') {
            escaped += '\\';
            escaped += QByteArray::number(static_cast<unsigned char>(c), 8).rightJustified(3, '0');
        } else {
            escaped += c;
        }
    }
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() > 4 && fields.at(4) == escaped) {
            return true;
        }
    }
    return false;
}

// A loop device of one image, detached again however the test ends.
class LoopDevice {
public:
    explicit LoopDevice(const QString& image) {
        QProcess losetup;
        losetup.start(QStringLiteral("losetup"), {"--find", "--show", image});
        if (losetup.waitForFinished(20000) && losetup.exitCode() == 0) {
            path_ = QString::fromUtf8(losetup.readAllStandardOutput()).trimmed();
        } else {
            error_ = QString::fromUtf8(losetup.readAllStandardError()).trimmed();
        }
    }
    ~LoopDevice() {
        if (path_.isEmpty()) {
            return;
        }
        QProcess::execute(QStringLiteral("losetup"), {"-d", path_});
        // The kernel lets go of the image only once nobody holds the device open any more, a
        // moment after losetup returns; until then the file system under the image is busy.
        const QString backing = QStringLiteral("/sys/block/") + QFileInfo(path_).fileName() +
                                QStringLiteral("/loop/backing_file");
        QDeadlineTimer deadline(10000);
        while (QFileInfo::exists(backing) && !deadline.hasExpired()) {
            QThread::msleep(20);
        }
    }
    LoopDevice(const LoopDevice&) = delete;
    LoopDevice& operator=(const LoopDevice&) = delete;
    const QString& path() const { return path_; }
    const QString& error() const { return error_; }

private:
    QString path_;
    QString error_;
};

class SimBlockDevice : public ::testing::Test {
protected:
    void SetUp() override {
        if (geteuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("losetup")).isEmpty() ||
            !QFileInfo::exists(QStringLiteral("/dev/loop-control"))) {
            GTEST_SKIP() << "loop devices need root, losetup and /dev/loop-control";
        }
        world.writeState(kImageWorld);
    }
    SimResult run(const QStringList& args) const { return world.run(args); }
    QString makeDisk(const QString& name, const QString& disk) const {
        const SimResult r = run({"--sim-make-disk", world.path(name), disk, "8"});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return world.path(name);
    }
    SimWorld world{false};
};

TEST_F(SimBlockDevice, ALoopDeviceOfTheImageReachesItsDisk) {
    LoopDevice loop(makeDisk("ps2.img", "image1"));
    if (loop.path().isEmpty()) {
        GTEST_SKIP() << "no loop device: " << loop.error().toStdString();
    }
    const QByteArray header = world.readFile("ps2.img").left(512);
    EXPECT_EQ(header.mid(4, 4), QByteArray("APA\0", 4));
    EXPECT_TRUE(header.contains("image1"));

    SimResult r = run({"hdl_toc", loop.path()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "type     size flags           dma startup      name\n"
                     "DVD   41314KB               0 *u4 SLUS_203.12  On The Image\n"
                     "total 4096MB, used 256MB, available 3840MB\n");
    ASSERT_EQ(run({"--sim-make-iso", world.path("g.iso"), "SLES_111.11", "G", "2048"}).exitCode, 0);
    r = run({"inject_cd", loop.path(), "Second", world.path("g.iso")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(world.readState().indexOf("game image1 Second"), -1)
        << world.readState().toStdString();

    // The same image as a plain file is refused, as release builds refuse image files.
    r = run({"hdl_toc", world.path("ps2.img")});
    EXPECT_EQ(r.exitCode, 114);
    EXPECT_EQ(r.err, "Input or output is unsupported.\n");
}

TEST_F(SimBlockDevice, ADeclaredDevicePathCanStandBehindAnImageToo) {
    LoopDevice loop(makeDisk("sdb.img", "/dev/sdb"));
    if (loop.path().isEmpty()) {
        GTEST_SKIP() << "no loop device: " << loop.error().toStdString();
    }
    ASSERT_EQ(run({"--sim-make-iso", world.path("g.iso"), "SLES_111.11", "G", "2048"}).exitCode, 0);
    ASSERT_EQ(run({"inject_cd", loop.path(), "Shared", world.path("g.iso")}).exitCode, 0);
    EXPECT_NE(run({"hdl_toc", "/dev/sdb"}).out.find("  Shared\n"), std::string::npos);
}

TEST_F(SimBlockDevice, AnImageWithoutTheMarkIsNotAPs2Disk) {
    world.writeFile("zeros.img", QByteArray(1 << 20, '\0'));
    LoopDevice loop(world.path("zeros.img"));
    if (loop.path().isEmpty()) {
        GTEST_SKIP() << "no loop device: " << loop.error().toStdString();
    }
    const SimResult r = run({"hdl_toc", loop.path()});
    EXPECT_EQ(r.exitCode, 107);
    EXPECT_EQ(r.err, loop.path().toStdString() + ": APA partition is broken; aborting.\n");
}

TEST_F(SimBlockDevice, AnImageOfADiskTheStateLacksFailsLoudly) {
    LoopDevice loop(makeDisk("other.img", "nowhere"));
    if (loop.path().isEmpty()) {
        GTEST_SKIP() << "no loop device: " << loop.error().toStdString();
    }
    const SimResult r = run({"hdl_toc", loop.path()});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("\"nowhere\""), std::string::npos) << r.err;
}

// The image served by nbdkit on a Unix socket of the test's folder (no network), attached by
// nbdfuse and a loop device, as a console's NBD export would be. Torn down in reverse order.
class NbdAttach {
public:
    NbdAttach(const QString& image, const QString& folder)
        : socket_(folder + QStringLiteral("/nbd.sock")), mount_(folder + QStringLiteral("/mnt")) {
        QDir().mkpath(mount_);
        server_.start(QStringLiteral("nbdkit"), {"-f", "--unix", socket_, "file", image});
        if (!waitFor(socket_)) {
            return;
        }
        fuse_.start(QStringLiteral("nbdfuse"), {mount_, "--unix", socket_});
        if (!waitFor(mount_ + QStringLiteral("/nbd"))) {
            return;
        }
        loop_ = std::make_unique<LoopDevice>(mount_ + QStringLiteral("/nbd"));
    }
    ~NbdAttach() {
        loop_.reset();
        if (fuse_.state() != QProcess::NotRunning) {
            // nbdfuse ends by itself once unmounted. An unmount refused as busy is tried again;
            // killing nbdfuse instead would leave its mount behind, dead.
            QDeadlineTimer deadline(10000);
            while (QProcess::execute(QStringLiteral("fusermount3"), {"-u", mount_}) != 0 &&
                   MountedOn(mount_) && !deadline.hasExpired()) {
                QThread::msleep(20);
            }
            if (MountedOn(mount_)) {
                QProcess::execute(QStringLiteral("fusermount3"), {"-u", "-z", mount_});
            }
            if (!fuse_.waitForFinished(10000)) {
                fuse_.kill();
                fuse_.waitForFinished(5000);
            }
        }
        if (server_.state() != QProcess::NotRunning) {
            server_.terminate();
            if (!server_.waitForFinished(10000)) {
                server_.kill();
                server_.waitForFinished(5000);
            }
        }
    }
    NbdAttach(const NbdAttach&) = delete;
    NbdAttach& operator=(const NbdAttach&) = delete;
    QString device() const { return loop_ ? loop_->path() : QString(); }
    QString mount() const { return mount_; }

private:
    static bool waitFor(const QString& path) {
        QDeadlineTimer deadline(10000);
        while (!QFileInfo::exists(path)) {
            if (deadline.hasExpired()) {
                return false;
            }
            QThread::msleep(20);
        }
        return true;
    }
    QString socket_;
    QString mount_;
    QProcess server_;
    QProcess fuse_;
    std::unique_ptr<LoopDevice> loop_;
};

TEST_F(SimBlockDevice, AnNbdAttachOfTheImageReachesTheSameDisk) {
    for (const char* tool : {"nbdkit", "nbdfuse", "fusermount3"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            GTEST_SKIP() << tool << " is not installed";
        }
    }
    if (!QFileInfo::exists(QStringLiteral("/dev/fuse"))) {
        GTEST_SKIP() << "no /dev/fuse";
    }
    QString mount;
    {
        NbdAttach attach(makeDisk("served.img", "image1"), world.path("nbd"));
        mount = attach.mount();
        if (attach.device().isEmpty()) {
            GTEST_SKIP() << "the export could not be attached";
        }
        const SimResult r = run({"hdl_toc", attach.device()});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.out.find("  On The Image\n"), std::string::npos) << r.out;
    }
    EXPECT_FALSE(MountedOn(mount)) << "still mounted";
}

TEST(SimDiskImage, BadArgumentsAreRefused) {
    SimWorld world(false);
    EXPECT_EQ(world.run({"--sim-make-disk", world.path("x.img")}).exitCode, 100);
    EXPECT_EQ(world.run({"--sim-make-disk", world.path("x.img"), "d", "0"}).exitCode, 100);
    EXPECT_EQ(world.run({"--sim-make-disk", world.path("no/x.img"), "d"}).exitCode, 1);
    ASSERT_EQ(world.run({"--sim-make-disk", world.path("x.img"), "d"}).exitCode, 0);
    EXPECT_EQ(QFileInfo(world.path("x.img")).size(), 16LL << 20);
}

} // namespace
} // namespace simtest
