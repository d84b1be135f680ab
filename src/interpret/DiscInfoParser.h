// Reads the identity of a game that "hdl_dump cdvd_info" prints.
#pragma once

#include <QString>

namespace interpret {

struct DiscInfoResult {
    bool notReady = false; // the drive holds no readable disc; whether that matters is the caller's
    bool isResult = false; // the chunk is a result: the fields below are read
    QString startup;       // without double quotes
    QString name;          // without double quotes; only the part before its first blank
    QString size;          // e.g. "1.00GB"; "" when the result names no "KB"
};

// What one chunk of "cdvd_info" output says.
DiscInfoResult ParseDiscInfo(const QString& chunk);

} // namespace interpret
