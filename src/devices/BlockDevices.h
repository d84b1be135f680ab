// Lists the PC's disks and optical drives from /sys/block, the Linux stand-in for the tool's
// "query", and says of each disk whether it holds a PS2 (APA) partition table.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace devices {

// Where discovery looks. Tests and the demo point both roots into a folder they made, or give an
// allow-list, so that no disk they did not make is ever opened.
struct DiscoveryRoots {
    QString sysRoot = QStringLiteral("/sys");
    QString devRoot = QStringLiteral("/dev");
    // Device names ("sdb", "loop3") that may be listed; unset lists every device.
    std::optional<QStringList> allow;
};

// The roots discovery uses now: the ones set last, else PS2DECK_SYS_ROOT, PS2DECK_DEV_ROOT and
// PS2DECK_DEVICES (names separated by blanks or commas) from the environment, else /sys and /dev.
DiscoveryRoots CurrentDiscoveryRoots();
void SetDiscoveryRoots(const DiscoveryRoots& roots);
// Forgets the roots set, so the environment and the defaults count again.
void ResetDiscoveryRoots();

// A device the program attached itself ("loop3" for an opened disk image) is listed even where
// an allow-list leaves other devices out: it reads only the file the user chose.
void AddOwnDevice(const QString& name);
void RemoveOwnDevice(const QString& name);

enum class DeviceKind { Disk, Optical };
enum class DiskFormat { Ps2, NoAccess, UnknownFormat };

struct BlockDevice {
    QString name; // "sdb"
    QString path; // devRoot + "/sdb"
    DeviceKind kind = DeviceKind::Disk;
    qint64 sizeBytes = 0; // 0 for a drive without a disc
    QString model;        // model or vendor, trimmed; empty when /sys has neither
    QString backingFile;  // loop devices: the attached file
    bool removable = false;
    DiskFormat format = DiskFormat::UnknownFormat; // disks only
};

// Whole disks (sd*, nvme*n*, vd*, mmcblk*, loop* with a file attached, nbd* with a size) and
// optical drives (sr*), sorted by name; partitions, ram disks and empty readers are left out.
std::vector<BlockDevice> ListBlockDevices(const DiscoveryRoots& roots);

// The 512-byte first sector holds "APA\0" at offset 4.
bool HasApaMark(const QByteArray& firstSector);
// Opens the device for reading: PS2, no access (refused), or unknown format (anything else that
// opens). nullopt when the device is not there at all.
std::optional<DiskFormat> ProbeDiskFormat(const QString& path);

} // namespace devices
