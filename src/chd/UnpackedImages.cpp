/*
 * Names, finds and removes the folders that hold unpacked CHDs. A folder's name is derived from
 * the CHD's path, size and modification time, so finding an image again needs no index. Folders
 * noted during this run are kept in a set guarded by a mutex and removed together at its end,
 * while older leftovers are recognised by name and age. Each recursive removal first checks the
 * name pattern and passes over links.
 */
#include "chd/UnpackedImages.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>

namespace chd {

namespace {

constexpr qint64 kLeftoverAgeSeconds = 24 * 60 * 60;

QMutex& madeLock() {
    static QMutex lock;
    return lock;
}

// Hold madeLock() for every access to this set.
QSet<QString>& madeThisRun() {
    static QSet<QString> made;
    return made;
}

void removeFolder(const QString& path) {
    const QFileInfo info(path);
    // A link of that name is not a folder this program made: what it leads to stays.
    if (IsImageFolderName(info.fileName()) && !info.isSymLink()) {
        QDir(path).removeRecursively();
    }
}

} // namespace

QString UnpackFolder(const QString& chosen) {
    // Trimming only decides whether a folder was chosen; the path used keeps its spaces.
    if (!chosen.trimmed().isEmpty()) {
        return QDir::cleanPath(chosen);
    }
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    // A relative XDG_CACHE_HOME is ignored like an empty one, so the result does not depend on the
    // working directory.
    if (cache.isEmpty() || !QDir::isAbsolutePath(cache)) {
        cache = QDir::homePath() + QStringLiteral("/.cache");
    }
    return QDir::cleanPath(cache + QStringLiteral("/ps2deck/unpacked"));
}

bool IsImageFolderName(const QString& name) {
    // Must stay in step with ImageFolderOf and kPartSuffix: a folder whose name does not match is
    // never removed.
    static const QRegularExpression form(QStringLiteral("^chd-[0-9a-f]{20}(\\.part)?$"));
    return form.match(name).hasMatch();
}

QString ImageFolderOf(const QString& chdPath, const QString& folder) {
    const QFileInfo info(chdPath);
    // The same CHD always lands in the same folder, so a queued job finds what was unpacked
    // for it; a CHD replaced by another file of that name does not.
    const QByteArray identity = info.absoluteFilePath().toUtf8() + '\0' +
                                QByteArray::number(info.size()) + '\0' +
                                QByteArray::number(info.lastModified().toMSecsSinceEpoch());
    // Changing the CHD's size or time changes this name, so a folder made for the earlier file is
    // no longer found through its path.
    const QByteArray hash =
        QCryptographicHash::hash(identity, QCryptographicHash::Sha1).toHex().left(20);
    return QDir(folder).filePath(QStringLiteral("chd-") + QString::fromLatin1(hash));
}

QString UnpackedImage(const QString& chdPath, const QString& folder) {
    const QDir dir(ImageFolderOf(chdPath, folder));
    // Looks only in the finally named folder, so a partial unpack is not taken for a whole image.
    for (const char* name : {"image.cue", "image.iso"}) {
        const QString path = dir.filePath(QLatin1String(name));
        if (QFileInfo(path).isFile()) {
            return path;
        }
    }
    return {};
}

void RemoveUnpacked(const QString& chdPath, const QString& folder) {
    const QString path = ImageFolderOf(chdPath, folder);
    removeFolder(path);
    removeFolder(path + QLatin1String(kPartSuffix));
    const QMutexLocker lock(&madeLock());
    madeThisRun().remove(path);
}

void NoteMadeThisRun(const QString& imageFolder) {
    const QMutexLocker lock(&madeLock());
    madeThisRun().insert(imageFolder);
}

void RemoveUnpackedOfThisRun() {
    QSet<QString> made;
    {
        const QMutexLocker lock(&madeLock());
        // The swap empties the set under the lock and leaves the slow removal outside it; a second
        // call finds nothing to do.
        made.swap(madeThisRun());
    }
    for (const QString& path : made) {
        removeFolder(path);
    }
}

void RemoveOldUnpacked(const QString& folder) {
    const QDateTime limit = QDateTime::currentDateTimeUtc().addSecs(-kLeftoverAgeSeconds);
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo& entry : entries) {
        // A folder modified within the last 24 hours stays, since another running copy of the
        // program may still be using it.
        if (IsImageFolderName(entry.fileName()) && !entry.isSymLink() &&
            entry.lastModified().toUTC() < limit) {
            QDir(entry.filePath()).removeRecursively();
        }
    }
}

QString MissingChdmanText() {
    return QStringLiteral("Install the Debian package mame-tools to install CHD images.");
}

} // namespace chd
