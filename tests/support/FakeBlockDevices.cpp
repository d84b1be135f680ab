#include "support/FakeBlockDevices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <cctype>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace test_support {

// The lengths are passed explicitly because both names contain NUL bytes, at which a plain literal
// would end. Each replacement is as long as what it replaces, so the sector stays 512 bytes.
QByteArray Ps2FirstSector() {
    QByteArray sector(512, '\0');
    sector.replace(4, 4, QByteArray("APA\0", 4));
    sector.replace(8, 8, QByteArray("__mbr\0\0\0", 8));
    return sector;
}

FakeBlockDevices::FakeBlockDevices(const QString& folder) : root(folder) {
    QDir().mkpath(root + QStringLiteral("/sys/block"));
    QDir().mkpath(root + QStringLiteral("/dev"));
}

void FakeBlockDevices::writeFile(const QString& path, const QByteArray& bytes) const {
    // Opening a file for writing does not create its folders, so they are made first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(bytes);
    }
}

void FakeBlockDevices::addBlock(const QString& name, qint64 bytes, bool removable) const {
    const QString dir = root + QStringLiteral("/sys/block/") + name;
    // Whole sectors only: 1048576 bytes become 2048, and a remainder below 512 bytes is dropped.
    writeFile(dir + QStringLiteral("/size"), QByteArray::number(bytes / 512) + '\n');
    writeFile(dir + QStringLiteral("/removable"), removable ? "1\n" : "0\n");
}

void FakeBlockDevices::AddDisk(const QString& name, qint64 bytes, const QString& model,
                               Content content, bool removable) {
    addBlock(name, bytes, removable);
    if (!model.isEmpty()) {
        // /sys pads models with blanks.
        writeFile(root + QStringLiteral("/sys/block/") + name + QStringLiteral("/device/model"),
                  model.toUtf8() + "    \n");
    }
    const QString dev = DevPath(name);
    // The /sys entry is already written here, so the disk has a size but gets no /dev file.
    if (content == Content::Missing) {
        return;
    }
    QByteArray sector(512, '\0');
    if (content == Content::Ps2) {
        sector = Ps2FirstSector();
    } else {
        sector[510] = '\x55';
        sector[511] = '\xaa'; // a PC partition table
    }
    writeFile(dev, sector);
    if (content == Content::NoAccess) {
        // Permissions go last, since the write above needs them. The empty set denies even the
        // owner; root still reads the file unless a NoReadOverride is alive.
        QFile::setPermissions(dev, QFileDevice::Permissions());
    }
}

void FakeBlockDevices::AddLoop(const QString& name, qint64 bytes, const QString& backingFile,
                               Content content) {
    AddDisk(name, bytes, QString(), content);
    writeFile(root + QStringLiteral("/sys/block/") + name + QStringLiteral("/loop/backing_file"),
              backingFile.toUtf8() + '\n');
}

void FakeBlockDevices::AddOptical(const QString& name, qint64 bytes, const QString& model) {
    addBlock(name, bytes, true);
    writeFile(root + QStringLiteral("/sys/block/") + name + QStringLiteral("/device/model"),
              model.toUtf8() + '\n');
    // The /dev file stays empty whatever the disc size; the size is told by /sys alone.
    writeFile(DevPath(name), QByteArray());
}

void FakeBlockDevices::AddPartition(const QString& disk, const QString& partition, qint64 bytes) {
    const QString dir = root + QStringLiteral("/sys/block/") + disk + QLatin1Char('/') + partition;
    writeFile(dir + QStringLiteral("/size"), QByteArray::number(bytes / 512) + '\n');
    writeFile(dir + QStringLiteral("/partition"), "1\n");
}

void FakeBlockDevices::AddOther(const QString& name, qint64 bytes) { addBlock(name, bytes, false); }

void FakeBlockDevices::Remove(const QString& name) {
    // Partitions lie inside the disk's folder, so they go with it.
    QDir(root + QStringLiteral("/sys/block/") + name).removeRecursively();
    QFile::remove(DevPath(name));
}

void FakeBlockDevices::Resize(const QString& name, qint64 bytes) {
    writeFile(root + QStringLiteral("/sys/block/") + name + QStringLiteral("/size"),
              QByteArray::number(bytes / 512) + '\n');
}

QString FakeBlockDevices::DevPath(const QString& name) const {
    return root + QStringLiteral("/dev/") + name;
}

QString FakeBlockDevices::DevRoot() const { return root + QStringLiteral("/dev"); }

// Each line is handled twice: first a disk or optical line makes its device, then the markers in
// the line, whatever its first word, become paths. The device is made from the collapsed words,
// but the output is cut from the original line, so its spacing survives.
QByteArray PlaceSimDevices(const QByteArray& state, FakeBlockDevices& fake, bool replace) {
    if (replace) {
        // Only names placed by a world are removed; devices a test added directly stay.
        for (const QString& name : std::as_const(fake.worldDevices)) {
            fake.Remove(name);
        }
        fake.worldDevices.clear();
    }
    // A folder with blanks (the scenarios use one) needs the state file's quoting.
    const QByteArray root = fake.DevRoot().toUtf8();
    const bool quote = root.contains(' ') || root.contains('"') || root.contains('\\') ||
                       root.contains('=') || root.contains('#');
    // Works on bytes: a world may hold titles that are not UTF-8.
    const auto nameAt = [](const QByteArray& line, qsizetype from) {
        qsizetype end = from;
        // The name ends at the first byte that is not a letter or digit. The cast matters because
        // isalnum is undefined for negative values, which bytes above 127 can be.
        while (end < line.size() && (std::isalnum(static_cast<unsigned char>(line[end])) != 0)) {
            ++end;
        }
        return line.mid(from, end - from);
    };
    const QByteArray marker("{dev}/");
    QByteArray placed;
    for (const QByteArray& line : state.split('\n')) {
        const QList<QByteArray> words = line.simplified().split(' ');
        if (words.size() >= 2 && (words[0] == "disk" || words[0] == "optical") &&
            words[1].startsWith(marker)) {
            const QString name = QString::fromLatin1(nameAt(words[1], marker.size()));
            fake.worldDevices << name;
            QMap<QByteArray, QByteArray> keys;
            for (const QByteArray& word : words.mid(2)) {
                // Words without "=" or with nothing before it are ignored.
                const qsizetype eq = word.indexOf('=');
                if (eq > 0) {
                    keys[word.left(eq)] = word.mid(eq + 1);
                }
            }
            if (words[0] == "disk") {
                // 64-bit arithmetic is needed: the default 476928 MB is 500095254528 bytes.
                const qint64 mb = keys.value("size_mb", "476928").toLongLong();
                fake.AddDisk(name, mb * 1024 * 1024, QString(),
                             keys.value("formatted", "yes") == "yes" ? Content::Ps2
                                                                     : Content::NotPs2);
            } else {
                // Without disc=yes the size is 0, even if size_kb is given. With disc=yes,
                // size_kb=4096 gives 4194304 bytes, or 8192 sectors.
                const qint64 kb = keys.value("disc", "no") == "yes"
                                      ? keys.value("size_kb", "0").toLongLong()
                                      : 0;
                fake.AddOptical(name, kb * 1024, QString());
            }
        }
        QByteArray out;
        qsizetype at = 0;
        for (qsizetype found = line.indexOf(marker); found >= 0;
             found = line.indexOf(marker, at)) {
            const QByteArray name = nameAt(line, found + marker.size());
            QByteArray path = fake.DevPath(QString::fromLatin1(name)).toUtf8();
            if (quote) {
                // Backslashes are doubled before quotes are escaped; the other way round, the
                // backslashes added for the quotes would be doubled too.
                path.replace('\\', "\\\\");
                path.replace('"', "\\\"");
                path = '"' + path + '"';
            }
            out += line.mid(at, found - at) + path;
            // Continues after the marker and name in the original line, so an inserted path is not
            // searched again.
            at = found + marker.size() + name.size();
        }
        out += line.mid(at);
        placed += out + '\n';
    }
    // Splitting gives one piece more than there are line ends, and each piece got one above. For
    // "a\nb" this cuts "a\nb\n" back to "a\nb".
    placed.chop(1);
    return placed;
}

devices::DiscoveryRoots FakeBlockDevices::Roots() const {
    devices::DiscoveryRoots roots;
    roots.sysRoot = root + QStringLiteral("/sys");
    roots.devRoot = root + QStringLiteral("/dev");
    return roots;
}

namespace {
bool setEffective(bool withOverride) {
    // Pid 0 means the calling thread. Version 3 of the interface fills two data blocks of 32
    // capabilities each; both capabilities used here are in the first.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (syscall(SYS_capget, &header, data) != 0) {
        return false;
    }
    const unsigned mask = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
    if (withOverride) {
        // Only permitted capabilities can become effective. Dropping leaves the permitted set
        // alone, which is what makes this way back possible.
        data[0].effective |= (data[0].permitted & mask);
    } else {
        data[0].effective &= ~mask;
    }
    // The raw call changes this thread only; glibc's wrappers would change every thread.
    return syscall(SYS_capset, &header, data) == 0;
}
} // namespace

NoReadOverride::NoReadOverride() {
    // Other users are normally held to file permissions already, so nothing is dropped for them
    // and the destructor has nothing to restore.
    if (geteuid() == 0) {
        dropped = setEffective(false);
    }
}

NoReadOverride::~NoReadOverride() {
    if (dropped) {
        setEffective(true);
    }
}

} // namespace test_support
