// Reads the identity of a game that "hdl_dump cdvd_info2" prints.
#pragma once

#include <QString>

namespace interpret {

struct DiscInfoResult {
    bool notReady = false; // the drive holds no readable disc; whether that matters is the caller's
    bool isResult = false; // the chunk is a result: the fields below are read
    QString startup;       // the startup file, without its quotes
    QString name;          // the whole volume label, blanks included
    QString size;          // e.g. "1.00GB"
    QString type;          // "CD-ROM", "DVD-ROM", or "" when the tool could not tell ("?")
    bool dualLayer = false;
};

// What one chunk of "cdvd_info2" output says.
DiscInfoResult ParseDiscInfo(const QString& chunk);

} // namespace interpret
