// What an NBD server offers, read from the JSON that `nbdinfo --json --list URI` prints.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace devices {

struct NbdExport {
    QString name;        // "" is the server's default export
    QString description; // empty when the server gives none
    qint64 sizeBytes = -1;
};

struct NbdExportList {
    bool ok = false; // false: the text was not nbdinfo's listing
    QList<NbdExport> exports;
};

// Reads:
//   { "protocol": "newstyle-fixed", ..., "exports": [
//       { "export-name": "hdd0", "description": "...", "export-size": 16777216, ... }, ... ] }
// Exports without a name string are skipped; the order is the server's.
NbdExportList ParseNbdExportList(const QByteArray& json);

// "hdd0  [465.8 GB]  description" as the chooser lists an export; "(default export)" for "".
QString NbdExportCaption(const NbdExport& entry);

} // namespace devices
