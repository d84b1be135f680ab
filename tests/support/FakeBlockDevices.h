// A made-up /sys/block and /dev in a test's own folder, so discovery lists exactly the disks a
// test describes and never opens a real one. The layout (the demo can make the same one and point
// PS2DECK_SYS_ROOT and PS2DECK_DEV_ROOT at it):
//   ROOT/sys/block/NAME/size                 size in 512-byte sectors
//   ROOT/sys/block/NAME/removable            0 or 1
//   ROOT/sys/block/NAME/device/model         optional
//   ROOT/sys/block/NAME/loop/backing_file    loop devices: the attached file
//   ROOT/sys/block/NAME/NAMEp1/partition     a partition (never listed)
//   ROOT/dev/NAME                            a small file standing for the device
#pragma once

#include "devices/BlockDevices.h"

#include <QString>

namespace test_support {

enum class Content { Ps2, NotPs2, NoAccess, Missing };

class FakeBlockDevices {
public:
    explicit FakeBlockDevices(const QString& root);

    // A disk of that many bytes; its /dev file holds a first sector with or without "APA\0".
    void AddDisk(const QString& name, qint64 bytes, const QString& model,
                 Content content = Content::Ps2, bool removable = false);
    void AddLoop(const QString& name, qint64 bytes, const QString& backingFile,
                 Content content = Content::Ps2);
    // An optical drive; bytes 0 is a drive without a disc.
    void AddOptical(const QString& name, qint64 bytes, const QString& model);
    // A partition below a disk, as /sys shows it (it must never be listed).
    void AddPartition(const QString& disk, const QString& partition, qint64 bytes);
    // Any other /sys/block entry (ram0, zram0, ...).
    void AddOther(const QString& name, qint64 bytes);
    void Remove(const QString& name);
    void Resize(const QString& name, qint64 bytes);

    QString DevPath(const QString& name) const;
    // The fake /dev folder ("{dev}" in test worlds).
    QString DevRoot() const;
    devices::DiscoveryRoots Roots() const;

private:
    void writeFile(const QString& path, const QByteArray& bytes) const;
    void addBlock(const QString& name, qint64 bytes, bool removable) const;

    QString root;

public:
    // The devices the last world placed; the next world replaces them.
    QStringList worldDevices;
};

// Replaces "{dev}" in a stand-in world with the fake /dev folder and makes a fake device for
// every "disk {dev}/NAME" line (size_mb, formatted=yes|no) and "optical {dev}/NAME" line (disc,
// size_kb): the world's disks are then the ones discovery lists (those of an earlier world go).
// With replace false the lines are added to the world instead.
QByteArray PlaceSimDevices(const QByteArray& state, FakeBlockDevices& fake, bool replace = true);

// A first sector of a PS2 disk: "APA\0" at offset 4 (and a name after it).
QByteArray Ps2FirstSector();

// While it lives, this thread cannot read files that deny it read permission, even as root
// (which otherwise reads everything): it drops CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH from its
// effective set and gives them back at the end. Programs it starts get their rights back.
class NoReadOverride {
public:
    NoReadOverride();
    ~NoReadOverride();
    NoReadOverride(const NoReadOverride&) = delete;
    NoReadOverride& operator=(const NoReadOverride&) = delete;

private:
    bool dropped = false;
};

} // namespace test_support
