// A PS2 disk image attached as a real loop device: listed by its path with the image's name,
// read as a PS2 disk, and gone again after the detach. Needs root and loop devices.
#include "devices/BlockDevices.h"
#include "devices/DeviceWatch.h"
#include "devices/DriveEntry.h"
#include "devices/HelperProgram.h"
#include "devices/LoopAttach.h"
#include "support/AppFixture.h"
#include "support/FakeBlockDevices.h"
#include "support/QtPrinters.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// The loop devices that show a file, from losetup's own listing.
bool AttachedAnywhere(const QString& file) {
    QProcess losetup;
    losetup.start(devices::FindProgram(QStringLiteral("losetup")), {QStringLiteral("-a")});
    losetup.waitForFinished(5000);
    return QString::fromUtf8(losetup.readAllStandardOutput()).contains(file);
}

// True once no loop device shows the file, checked every 50 ms up to the deadline.
bool GoneWithin(const QString& file, int deadlineMs) {
    for (int waited = 0; AttachedAnywhere(file); waited += 50) {
        if (waited >= deadlineMs) {
            return false;
        }
        usleep(50 * 1000);
    }
    return true;
}

class LoopAttachTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (geteuid() != 0) {
            GTEST_SKIP() << "attaching loop devices needs root";
        }
        if (!QFile::exists(QStringLiteral("/dev/loop-control"))) {
            GTEST_SKIP() << "this system has no loop devices (/dev/loop-control)";
        }
        if (devices::FindProgram(QStringLiteral("losetup")).isEmpty()) {
            GTEST_SKIP() << "losetup (util-linux) is not installed";
        }
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override {
        if (!loop.device.isEmpty()) {
            devices::DetachImage(loop);
        }
    }
    // A sparse image of that size whose first sector is given.
    QString MakeImage(const char* name, qint64 bytes, const QByteArray& firstSector) {
        const QString path = dir.filePath(QLatin1String(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(firstSector);
        file.resize(bytes);
        return path;
    }
    // Discovery of the real /sys, allowed to see the test's own loop device only.
    std::vector<devices::BlockDevice> ListOwn() const {
        devices::DiscoveryRoots roots;
        roots.allow = QStringList{QFileInfo(loop.device).fileName()};
        return devices::ListBlockDevices(roots);
    }

    QTemporaryDir dir;
    devices::LoopDevice loop;
};

TEST_F(LoopAttachTest, APs2ImageIsListedByItsFileNameAndGoneAfterTheDetach) {
    const QString image =
        MakeImage("HDD.raw", 1024LL * 1024 * 1024, test_support::Ps2FirstSector());
    loop = devices::AttachImage(image);
    ASSERT_FALSE(loop.device.isEmpty()) << loop.error.toStdString();
    EXPECT_TRUE(loop.device.startsWith(QLatin1String("/dev/loop")));
    EXPECT_EQ(devices::ProbeDiskFormat(loop.device), devices::DiskFormat::Ps2);

    const std::vector<devices::BlockDevice> found = ListOwn();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(devices::EntryText(found[0]), loop.device + QStringLiteral("  [1.0 GB]  HDD.raw"));

    EXPECT_TRUE(devices::DetachImage(loop));
    // A device that another process still has open (a discovery of a test beside this one, the
    // system's own probe of a new device) is cleared by the kernel on its last close.
    EXPECT_TRUE(GoneWithin(image, 10000));
    // The freed device may already hold a test's image beside this one: only ours must be gone.
    for (const devices::BlockDevice& device : ListOwn()) {
        EXPECT_NE(device.backingFile, image);
    }
    loop = devices::LoopDevice();
}

TEST_F(LoopAttachTest, AnImageWithoutTheMarkReadsAsNotAPs2Disk) {
    const QString image = MakeImage("blank.img", 64LL * 1024 * 1024, QByteArray(512, '\0'));
    loop = devices::AttachImage(image);
    ASSERT_FALSE(loop.device.isEmpty()) << loop.error.toStdString();
    EXPECT_EQ(devices::ProbeDiskFormat(loop.device), devices::DiskFormat::UnknownFormat);
    const std::vector<devices::BlockDevice> found = ListOwn();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(devices::EntryText(found[0]).endsWith(QLatin1String("blank.img  (not a PS2 disk)")));
}

TEST_F(LoopAttachTest, AMissingFileIsNotAttachedAndSaysWhy) {
    loop = devices::AttachImage(dir.filePath(QStringLiteral("none.raw")));
    EXPECT_TRUE(loop.device.isEmpty());
    EXPECT_FALSE(loop.error.isEmpty());
}

} // namespace

namespace {

TEST_F(LoopAttachTest, AttachingADeviceIsSeenByTheChangeWatch) {
    devices::DeviceWatch watch;
    int changes = 0;
    QObject::connect(&watch, &devices::DeviceWatch::Changed, [&changes] { ++changes; });
    watch.SetPollIntervalMs(100);
    watch.SetActive(true);
    watch.Start(devices::DiscoveryRoots());
    loop = devices::AttachImage(MakeImage("watched.raw", 64LL * 1024 * 1024, QByteArray(512, '\0')));
    ASSERT_FALSE(loop.device.isEmpty()) << loop.error.toStdString();
    EXPECT_TRUE(WaitFor([&changes] { return changes > 0; })) << (watch.UsesKernelEvents() ? "kernel events" : "polling");
}

TEST(DeviceWatchTest, APollOfAFakeTreeSeesADiskComeAndADiscGoIn) {
    QTemporaryDir dir;
    test_support::FakeBlockDevices fake(dir.path());
    fake.AddOptical(QStringLiteral("sr0"), 0, QStringLiteral("DVD"));
    devices::DeviceWatch watch;
    int changes = 0;
    QObject::connect(&watch, &devices::DeviceWatch::Changed, [&changes] { ++changes; });
    watch.SetPollIntervalMs(20);
    watch.Start(fake.Roots());
    EXPECT_FALSE(watch.UsesKernelEvents());
    const auto waitForChange = [&changes](int before) {
        return WaitFor([&changes, before] { return changes > before; }, 5000);
    };
    // Hidden: no polling at all.
    fake.AddDisk(QStringLiteral("sdb"), 1LL << 30, QString());
    QEventLoop idle;
    QTimer::singleShot(100, &idle, &QEventLoop::quit);
    idle.exec();
    EXPECT_EQ(changes, 0);
    watch.SetActive(true);
    EXPECT_TRUE(waitForChange(0)) << "the disk added while hidden";
    fake.Resize(QStringLiteral("sr0"), 4LL << 30);
    EXPECT_TRUE(waitForChange(changes)) << "a disc put in";
}

} // namespace
