// Reads the drive listing that "hdl_dump query" prints.
#pragma once

#include <QString>
#include <QStringList>

namespace interpret {

struct QueryResult {
    // Entries for the main window's local disk list, e.g. "hdd1:  [149.0 GB]", in listing order.
    QStringList ps2Disks;
    // Entries for the install panel's optical drive list, e.g. "cd0:  [4.4 GB]".
    QStringList opticalDrives;
    // Entries for the format tool: every local disk, "... - Playstation2 Formatted" or
    // "... - Unknown Format".
    QStringList formatDisks;
};

// The three entry lists read from the whole output of "query"; lines of no kind are ignored.
QueryResult ParseQuery(const QString& text);

} // namespace interpret
