/*
 * Turns the block folder of a sysfs tree into a list of disks and optical drives. Each name passes
 * the allow-list, then a name pattern, then the checks on its attributes, and only then is a disk
 * opened to look at its first sector. The roots are passed in by the caller; CurrentDiscoveryRoots
 * supplies the ones set last or builds them from the environment on every call. The roots set and
 * the program's own devices are process-wide state without a lock, so both belong to one thread.
 */
#include "devices/BlockDevices.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtGlobal>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace devices {

namespace {

// An empty optional means that nothing was set and the environment decides. Being a function-local
// static, it is built on first use, so the order of static initialisation does not matter.
std::optional<DiscoveryRoots>& setRoots() {
    static std::optional<DiscoveryRoots> roots;
    return roots;
}

QStringList& ownDevices() {
    static QStringList names;
    return names;
}

DiscoveryRoots rootsFromEnvironment() {
    DiscoveryRoots roots;
    const QString sys = qEnvironmentVariable("PS2DECK_SYS_ROOT");
    const QString dev = qEnvironmentVariable("PS2DECK_DEV_ROOT");
    if (!sys.isEmpty()) {
        roots.sysRoot = sys;
    }
    if (!dev.isEmpty()) {
        roots.devRoot = dev;
    }
    // Set but empty differs from unset here: PS2DECK_DEVICES="" gives an empty allow-list, which
    // leaves out everything except the program's own devices. The two root variables above treat
    // empty as unset.
    if (qEnvironmentVariableIsSet("PS2DECK_DEVICES")) {
        roots.allow = qEnvironmentVariable("PS2DECK_DEVICES")
                          .split(QRegularExpression(QStringLiteral("[\\s,]+")), Qt::SkipEmptyParts);
    }
    return roots;
}

// A /sys attribute as text without its trailing line end; empty when absent.
QString readAttribute(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(file.read(4096)).trimmed();
}

enum class Family { None, Disk, Loop, Nbd, Optical };

// The patterns are anchored at both ends, which keeps partitions out: "sda" and "nvme0n1" match,
// while "sda1" and "nvme0n1p2" do not.
Family familyOf(const QString& name) {
    static const QRegularExpression disk(
        QStringLiteral("^(sd[a-z]+|vd[a-z]+|nvme\\d+n\\d+|mmcblk\\d+)$"));
    static const QRegularExpression loop(QStringLiteral("^loop\\d+$"));
    static const QRegularExpression nbd(QStringLiteral("^nbd\\d+$"));
    static const QRegularExpression optical(QStringLiteral("^sr\\d+$"));
    if (disk.match(name).hasMatch()) {
        return Family::Disk;
    }
    if (loop.match(name).hasMatch()) {
        return Family::Loop;
    }
    if (nbd.match(name).hasMatch()) {
        return Family::Nbd;
    }
    if (optical.match(name).hasMatch()) {
        return Family::Optical;
    }
    return Family::None;
}

QString modelOf(const QString& sysDevice) {
    // sd, nvme and virtio keep "model"; SD cards only a "name".
    for (const char* attribute : {"device/model", "device/name", "device/vendor"}) {
        // The first attribute with any text wins; a missing one reads as empty and the next is
        // tried.
        const QString value = readAttribute(sysDevice + QLatin1Char('/') + QLatin1String(attribute));
        if (!value.isEmpty()) {
            return value.simplified();
        }
    }
    return {};
}

} // namespace

DiscoveryRoots CurrentDiscoveryRoots() {
    return setRoots() ? *setRoots() : rootsFromEnvironment();
}

void SetDiscoveryRoots(const DiscoveryRoots& roots) { setRoots() = roots; }

void ResetDiscoveryRoots() { setRoots().reset(); }

void AddOwnDevice(const QString& name) {
    // Adding a name twice keeps one entry, so the device is not listed twice and a single removal
    // is enough.
    if (!ownDevices().contains(name)) {
        ownDevices().append(name);
    }
}

void RemoveOwnDevice(const QString& name) { ownDevices().removeAll(name); }

bool HasApaMark(const QByteArray& firstSector) {
    // The explicit length of 4 keeps the zero byte in the comparison; without it the literal would
    // end after "APA" and never equal the four bytes taken from the sector.
    return firstSector.size() >= 8 && firstSector.mid(4, 4) == QByteArray("APA\0", 4);
}

std::optional<DiskFormat> ProbeDiskFormat(const QString& path) {
    // No O_NONBLOCK or O_EXCL: a plain read-only open is exactly what the tool will do.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // A refused disk stays in the list marked as such, a node with nothing behind it is
        // dropped, and any other failure, such as an I/O error, still lists the disk as unknown.
        if (errno == EACCES || errno == EPERM) {
            return DiskFormat::NoAccess;
        }
        if (errno == ENOENT || errno == ENODEV || errno == ENXIO) {
            return std::nullopt;
        }
        return DiskFormat::UnknownFormat;
    }
    QByteArray sector(512, '\0');
    const ssize_t got = ::pread(fd, sector.data(), static_cast<size_t>(sector.size()), 0);
    ::close(fd);
    // Also catches the -1 of a failed read. The mark ends at byte 8, so fewer bytes cannot hold
    // it.
    if (got < 8) {
        return DiskFormat::UnknownFormat;
    }
    sector.truncate(got);
    return HasApaMark(sector) ? DiskFormat::Ps2 : DiskFormat::UnknownFormat;
}

namespace {

// One entry of /sys/block as discovery lists it, or nullopt when it is left out.
std::optional<BlockDevice> describe(const QDir& block, const QString& devRoot,
                                    const QString& name) {
    const Family family = familyOf(name);
    if (family == Family::None) {
        return std::nullopt;
    }
    const QString sysDevice = block.filePath(name);
    // A partition that shows up here (it never should) carries this file.
    if (QFile::exists(sysDevice + QStringLiteral("/partition"))) {
        return std::nullopt;
    }
    BlockDevice device;
    device.name = name;
    device.path = devRoot + QLatin1Char('/') + name;
    // The kernel gives this size in units of 512 bytes whatever the sector size of the disk:
    // 976773168 becomes 500107862016 bytes. A missing attribute converts to 0.
    device.sizeBytes = readAttribute(sysDevice + QStringLiteral("/size")).toLongLong() * 512;
    device.removable = readAttribute(sysDevice + QStringLiteral("/removable")) ==
                       QLatin1String("1");
    device.model = modelOf(sysDevice);
    // Returns before the size check and the probe, so a drive without a disc stays listed and no
    // disc is opened. Its format keeps the default value and means nothing.
    if (family == Family::Optical) {
        device.kind = DeviceKind::Optical;
        return device;
    }
    if (device.sizeBytes <= 0) {
        return std::nullopt; // an empty card reader, a loop or nbd device with nothing attached
    }
    if (family == Family::Loop) {
        device.backingFile = readAttribute(sysDevice + QStringLiteral("/loop/backing_file"));
        if (device.backingFile.isEmpty()) {
            return std::nullopt;
        }
    }
    const std::optional<DiskFormat> format = ProbeDiskFormat(device.path);
    if (!format) {
        return std::nullopt;
    }
    device.format = *format;
    return device;
}

} // namespace

std::vector<BlockDevice> ListBlockDevices(const DiscoveryRoots& roots) {
    std::vector<BlockDevice> found;
    const QDir block(roots.sysRoot + QStringLiteral("/block"));
    // The order is that of plain text, so "loop10" comes before "loop2".
    const QStringList names = block.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System,
                                              QDir::Name);
    for (const QString& name : names) {
        // Checked before describe(), because describe() opens the disk; a device left out here is
        // never touched.
        if (roots.allow && !roots.allow->contains(name) && !ownDevices().contains(name)) {
            continue;
        }
        if (const std::optional<BlockDevice> device = describe(block, roots.devRoot, name)) {
            found.push_back(*device);
        }
    }
    // The devices the program attached are the machine's own, also where the roots point into a
    // made-up tree (the demo's).
    const DiscoveryRoots machine;
    // Compared as resolved paths, so a link to /sys counts as /sys. Without this test the
    // program's own devices would appear twice, once from the loop above and once from here. They
    // are added after the sorted names, in the order they were attached.
    if (QDir(roots.sysRoot).canonicalPath() != QDir(machine.sysRoot).canonicalPath()) {
        const QDir machineBlock(machine.sysRoot + QStringLiteral("/block"));
        for (const QString& name : ownDevices()) {
            if (const std::optional<BlockDevice> device =
                    describe(machineBlock, machine.devRoot, name)) {
                found.push_back(*device);
            }
        }
    }
    return found;
}

} // namespace devices
