/*
 * Turns nbdinfo's JSON into export entries, and an entry into its one-line caption; a negative
 * size stands for an unknown one in both.
 */
#include "devices/NbdExportList.h"

#include "devices/DriveEntry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace devices {

NbdExportList ParseNbdExportList(const QByteArray& json) {
    NbdExportList list;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return list;
    }
    const QJsonValue exports = document.object().value(QLatin1String("exports"));
    if (!exports.isArray()) {
        return list;
    }
    // Set before the entries are read, so an empty array, or one whose elements are all skipped,
    // is still a valid listing with no exports.
    list.ok = true;
    for (const QJsonValue& value : exports.toArray()) {
        const QJsonObject object = value.toObject();
        const QJsonValue name = object.value(QLatin1String("export-name"));
        if (!name.isString()) {
            continue;
        }
        NbdExport entry;
        entry.name = name.toString();
        entry.description = object.value(QLatin1String("description")).toString();
        const QJsonValue size = object.value(QLatin1String("export-size"));
        // JSON numbers are doubles; one past 2^63 would not convert.
        if (size.isDouble() && size.toDouble() >= 0 && size.toDouble() < 9.2e18) {
            // A missing, negative or too large size leaves sizeBytes at -1 and the caption then
            // has no brackets; 0 counts as known and is shown.
            entry.sizeBytes = static_cast<qint64>(size.toDouble());
        }
        list.exports << entry;
    }
    return list;
}

QString NbdExportCaption(const NbdExport& entry) {
    QString caption = entry.name.isEmpty() ? QStringLiteral("(default export)") : entry.name;
    if (entry.sizeBytes >= 0) {
        // Sized as the drive lists size disks, so the same disk reads the same everywhere.
        caption += QStringLiteral("  [") + SizeText(entry.sizeBytes) + QLatin1Char(']');
    }
    if (!entry.description.isEmpty()) {
        // simplified() folds line breaks and runs of blanks into single blanks, which keeps a
        // server's description on the caption's one line.
        caption += QStringLiteral("  ") + entry.description.simplified();
    }
    return caption;
}

} // namespace devices
