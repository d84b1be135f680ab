// What chdman prints: the description of a CHD, the progress of an unpack and the line that says
// why it failed. Pure text in, plain values out.
#pragma once
#include <QString>
#include <QtGlobal>
#include <optional>

namespace chd {

// One CHD as "chdman info" describes it.
struct ChdInfo {
    // False when chdman gave no description (not a CHD, unreadable, missing).
    bool read = false;
    // Made by createcd (track metadata): unpacked with extractcd into a .cue and a .bin. Other
    // CHDs hold the disc's sectors as they are and unpack with extractraw into an .iso.
    bool cdForm = false;
    // The size of the data the CHD holds, the most an unpack can write; 0 when not printed.
    qint64 logicalBytes = 0;
};

// Reads the lines of "chdman info -i x.chd" that matter:
//   Logical size: 5,013,504 bytes
//   Metadata:     Tag='CHT2'  Index=0  Length=87 bytes
// The digits may be grouped by "," or "." (the C locale of the build); CD tracks are tagged
// CHT2, CHTR, CHCD or CHGT (GD-ROM).
ChdInfo ParseChdInfo(const QString& text);

// The last whole progress record in this text, "Extracting, 42.7% complete...", as 0..100;
// nullopt when it holds none.
std::optional<double> LastPercent(const QString& text);

// The line that tells why a run of chdman failed, from its output: the last line that begins
// with "Error", else the last line other than its banner and the closing "Fatal error
// occurred: 1"; empty when it printed nothing else.
QString FailureLine(const QString& output);

} // namespace chd
