// Disk and drive discovery on made-up /sys trees: what is listed, how each entry reads, and
// which of the three lists it goes to.
#include "devices/BlockDevices.h"
#include "devices/DriveEntry.h"
#include "interpret/DriveListing.h"
#include "support/CaseName.h"
#include "support/FakeBlockDevices.h"
#include "support/QtPrinters.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using test_support::Content;
using test_support::FakeBlockDevices;

namespace {

// Sizes below are given in this binary unit, and entry texts count in it too: 500107862016 bytes /
// 1073741824 = 465.76, shown as "465.8 GB".
constexpr qint64 kGiB = 1024LL * 1024 * 1024;

class DiscoveryTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Declared after dir because members are constructed in order of declaration and this one is
    // built from dir.path().
    FakeBlockDevices fake{dir.path()};

    // The guard stays alive until the returned value is built, so both the discovery and the
    // sorting into the three lists run under it.
    interpret::QueryResult List() {
        test_support::NoReadOverride asUser;
        return interpret::QueryFromDevices(devices::ListBlockDevices(fake.Roots()));
    }
    QString Dev(const char* name) const { return fake.DevPath(QString::fromLatin1(name)); }
};

// The disks are added out of order and expected sorted by path. sdd, loop1 and nbd0 are left out
// for their size of 0, while the drive sr1 stays with "[no disc]"; ram0 and zram0 are left out
// although they have a size. sdc, which cannot be read, stands in both disk lists.
TEST_F(DiscoveryTest, AMixedPcListsWholeDisksAndDrivesWithTheirState) {
    fake.AddDisk(QStringLiteral("sda"), 500107862016LL, QStringLiteral("Samsung SSD 860"),
                 Content::NotPs2);
    fake.AddPartition(QStringLiteral("sda"), QStringLiteral("sda1"), 100 * kGiB);
    fake.AddPartition(QStringLiteral("sda"), QStringLiteral("sda2"), 300 * kGiB);
    fake.AddDisk(QStringLiteral("sdb"), 500107862016LL, QStringLiteral("WDC WD5000AAKX"),
                 Content::Ps2, true);
    // 1100 GiB is past the switch to the larger unit: 1100 / 1024 = 1.07, shown as "1.1 TB".
    fake.AddDisk(QStringLiteral("sdc"), 1100 * kGiB, QStringLiteral("ST1000DM003"),
                 Content::NoAccess);
    fake.AddDisk(QStringLiteral("sdd"), 0, QStringLiteral("Card Reader"), Content::NotPs2, true);
    fake.AddDisk(QStringLiteral("nvme0n1"), 256 * kGiB, QStringLiteral("WD Blue SN570"),
                 Content::NotPs2);
    // A loop device has no model, so its entry ends in the file name of its image, without the
    // folders.
    fake.AddLoop(QStringLiteral("loop0"), 40 * kGiB, QStringLiteral("/home/me/pcsx2/HDD.raw"));
    fake.AddDisk(QStringLiteral("loop1"), 0, QString(), Content::NotPs2); // nothing attached
    fake.AddDisk(QStringLiteral("nbd0"), 0, QString(), Content::NotPs2);
    fake.AddOther(QStringLiteral("ram0"), 64 * 1024 * 1024);
    fake.AddOther(QStringLiteral("zram0"), 4 * kGiB);
    fake.AddOptical(QStringLiteral("sr0"), 4699717632LL, QStringLiteral("DVD-RW DRU-870S"));
    fake.AddOptical(QStringLiteral("sr1"), 0, QStringLiteral("BD-RE BH16NS40"));

    const interpret::QueryResult listed = List();

    const QString sdb = Dev("sdb") + QStringLiteral("  [465.8 GB]  WDC WD5000AAKX");
    const QString sdc = Dev("sdc") + QStringLiteral("  [1.1 TB]  ST1000DM003  (no access)");
    const QString loop0 = Dev("loop0") + QStringLiteral("  [40.0 GB]  HDD.raw");
    EXPECT_EQ(listed.ps2Disks, (QStringList{loop0, sdb, sdc}));
    EXPECT_EQ(listed.formatDisks,
              (QStringList{loop0,
                           Dev("nvme0n1") + QStringLiteral("  [256.0 GB]  WD Blue SN570  (not a PS2 disk)"),
                           Dev("sda") + QStringLiteral("  [465.8 GB]  Samsung SSD 860  (not a PS2 disk)"),
                           sdb, sdc}));
    EXPECT_EQ(listed.opticalDrives,
              (QStringList{Dev("sr0") + QStringLiteral("  [4.4 GB]  DVD-RW DRU-870S"),
                           Dev("sr1") + QStringLiteral("  [no disc]  BD-RE BH16NS40")}));
}

// Both disks carry the PS2 mark, so the allow list is the one thing that can keep sda out. With an
// empty model the entry ends right after the size, with no trailing blanks.
TEST_F(DiscoveryTest, TheAllowListKeepsEveryOtherDeviceUnopened) {
    fake.AddDisk(QStringLiteral("sda"), 20 * kGiB, QString(), Content::Ps2);
    fake.AddDisk(QStringLiteral("sdb"), 20 * kGiB, QString(), Content::Ps2);
    devices::DiscoveryRoots roots = fake.Roots();
    roots.allow = QStringList{QStringLiteral("sdb")};
    const std::vector<devices::BlockDevice> found = devices::ListBlockDevices(roots);
    // Stops the test here on a wrong count, since found[0] below needs an element.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].path, Dev("sdb"));
    EXPECT_EQ(devices::EntryText(found[0]), Dev("sdb") + QStringLiteral("  [20.0 GB]"));
}

TEST_F(DiscoveryTest, ADiskWhoseDeviceFileIsGoneIsNotListed) {
    fake.AddDisk(QStringLiteral("sda"), 20 * kGiB, QString(), Content::Missing);
    EXPECT_TRUE(devices::ListBlockDevices(fake.Roots()).empty());
}

TEST_F(DiscoveryTest, AnEmptyOrMissingSysTreeListsNothing) {
    EXPECT_TRUE(devices::ListBlockDevices(fake.Roots()).empty());
    // Only sysRoot is changed here; a root that does not exist must give an empty list, just as an
    // existing tree without devices does.
    devices::DiscoveryRoots nowhere;
    nowhere.sysRoot = dir.filePath(QStringLiteral("no-such-sys"));
    EXPECT_TRUE(devices::ListBlockDevices(nowhere).empty());
}

TEST_F(DiscoveryTest, TheMarkMustSitAtOffsetFourOfTheFirstSector) {
    EXPECT_TRUE(devices::HasApaMark(test_support::Ps2FirstSector()));
    QByteArray shifted(512, '\0');
    // The length of 4 is given so that the zero byte after the letters belongs to the mark. Placed
    // at 5, it leaves offset 4 holding zero.
    shifted.replace(5, 4, QByteArray("APA\0", 4));
    EXPECT_FALSE(devices::HasApaMark(shifted));
    // Seven bytes end right before the mark's closing zero at offset 7, so a buffer cut short
    // there does not count as marked. The explicit length is needed because the literal starts
    // with zero bytes.
    EXPECT_FALSE(devices::HasApaMark(QByteArray("\0\0\0\0APA", 7)));
    QByteArray lower(512, '\0');
    lower.replace(4, 4, QByteArray("apa\0", 4));
    EXPECT_FALSE(devices::HasApaMark(lower));
}

struct SizeCase {
    const char* name;
    qint64 bytes;
    const char* text;
};

class SizeTextTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(SizeTextTest, ReadsInGbBelowAThousandElseTb) {
    EXPECT_EQ(devices::SizeText(GetParam().bytes), QString::fromLatin1(GetParam().text));
}

// The unit changes by the rounded text, not by the raw number: 1000 GiB less a hundredth is
// 999.99, which would round to "1000.0 GB" and so becomes 999.99 / 1024 = "1.0 TB". 999.5 still
// reads in GB. The divisor remains 1024 although the switch comes at 1000.
INSTANTIATE_TEST_SUITE_P(
    Sizes, SizeTextTest,
    ::testing::Values(SizeCase{"Usb32", 32 * kGiB, "32.0 GB"},
                      SizeCase{"Wd500", 500107862016LL, "465.8 GB"},
                      SizeCase{"Tb1", 1000204886016LL, "931.5 GB"},
                      SizeCase{"JustUnder", 999 * kGiB + kGiB / 2, "999.5 GB"},
                      SizeCase{"RoundsToAThousand", 1000 * kGiB - kGiB / 100, "1.0 TB"},
                      SizeCase{"OneTiB", 1024 * kGiB, "1.0 TB"},
                      SizeCase{"Tb2", 2000398934016LL, "1.8 TB"},
                      SizeCase{"Tiny", 512, "0.0 GB"}),
    CaseName());

// Neither the colon in a model nor the single blank in a folder name such as "/tmp/a b" may cut
// the path; it ends before the two blanks and the bracket of the size.
TEST(DevicePathOfEntry, TakesThePathWholeWhateverFollows) {
    EXPECT_EQ(devices::DevicePathOfEntry(QStringLiteral("/dev/sdb  [465.8 GB]  WDC: 5")),
              QStringLiteral("/dev/sdb"));
    EXPECT_EQ(devices::DevicePathOfEntry(QStringLiteral("/dev/nvme0n1  [1.0 TB]")),
              QStringLiteral("/dev/nvme0n1"));
    EXPECT_EQ(devices::DevicePathOfEntry(QStringLiteral("/tmp/a b/dev/sr0  [no disc]  DVD")),
              QStringLiteral("/tmp/a b/dev/sr0"));
    EXPECT_TRUE(devices::IsNoAccessEntry(QStringLiteral("/dev/sdc  [1.0 TB]  X  (no access)")));
    EXPECT_FALSE(devices::IsNoAccessEntry(QStringLiteral("/dev/sdc  [1.0 TB]  (not a PS2 disk)")));
}

} // namespace
