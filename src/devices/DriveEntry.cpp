/*
 * Builds the text of a drive list entry from a BlockDevice and reads facts back out of such a
 * text. The entry is therefore both label and key: the path must come first, followed by two
 * blanks and a bracket, and the no-access note must come last.
 */
#include "devices/DriveEntry.h"

#include <QFileInfo>
#include <QLocale>
#include <cmath>

namespace devices {

namespace {
// EntryText writes this and IsNoAccessEntry looks for it, so both must use the same constant.
const QLatin1String kNoAccess("  (no access)");
const QLatin1String kNotPs2("  (not a PS2 disk)");

QString oneDecimal(double value) {
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'f', 1);
}
} // namespace

QString SizeText(qint64 bytes) {
    // 500107862016 bytes give 465.76 and read "465.8 GB"; 4000787030016 give 3726.02, which is
    // past the limit and reads "3.6 TB".
    const double gb = static_cast<double>(bytes) / (1024.0 * 1024.0 * 1024.0);
    // Decided on the shown value, so 999.96 GB reads "1.0 TB", not "1000.0 GB".
    if (std::round(gb * 10.0) / 10.0 < 1000.0) {
        return oneDecimal(gb) + QLatin1String(" GB");
    }
    return oneDecimal(gb / 1024.0) + QLatin1String(" TB");
}

QString EntryText(const BlockDevice& device) {
    QString entry = device.path + QLatin1String("  [");
    if (device.kind == DeviceKind::Optical && device.sizeBytes <= 0) {
        entry += QLatin1String("no disc");
    } else {
        entry += SizeText(device.sizeBytes);
    }
    entry += QLatin1Char(']');
    QString label = device.model;
    if (!device.backingFile.isEmpty()) {
        QString file = device.backingFile;
        // The kernel marks a file removed while attached.
        if (file.endsWith(QLatin1String(" (deleted)"))) {
            // 10 is the length of " (deleted)" with its leading blank.
            file.chop(10);
        }
        label = QFileInfo(file).fileName();
    }
    if (!label.isEmpty()) {
        entry += QLatin1String("  ") + label;
    }
    // Optical drives are never probed and carry the default UnknownFormat, which would wrongly
    // mark them as not a PS2 disk.
    if (device.kind == DeviceKind::Disk) {
        if (device.format == DiskFormat::NoAccess) {
            entry += kNoAccess;
        } else if (device.format == DiskFormat::UnknownFormat) {
            entry += kNotPs2;
        }
    }
    return entry;
}

QString DevicePathOfEntry(const QString& entry) {
    // The first match is the one after the path, so a model containing the same characters does no
    // harm. Text without a bracket, such as a bare path, is returned trimmed.
    const qsizetype bracket = entry.indexOf(QLatin1String("  ["));
    return bracket < 0 ? entry.trimmed() : entry.left(bracket);
}

bool IsNoAccessEntry(const QString& entry) { return entry.endsWith(kNoAccess); }

} // namespace devices
