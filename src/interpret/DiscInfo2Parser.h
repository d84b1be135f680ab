// Reads the identity of a game that "hdl_dump cdvd_info2" prints.
#pragma once

#include <QString>
#include <QtGlobal>

namespace interpret {

// One "cdvd_info2" answer:
//   ? 4194304KB "FINAL FANTASY X" "SLUS_203.12" 
//   dual-layer DVD 8388608KB "GT4" "SCUS_973.28" 
// (media CD, DVD or ?, "dual-layer " before it when so, a trailing blank).
struct DiscInfo2Result {
    bool isResult = false; // an answer of this form was found; the fields below are read
    QString media;         // "CD", "DVD" or "?" as printed
    bool dualLayer = false;
    qint64 sizeKb = 0;
    QString label;   // the whole volume label, without its quotes
    QString startup; // without its quotes
};

// The answer in the tool's output (the first line of that form), if any.
DiscInfo2Result ParseDiscInfo2(const QString& output);

} // namespace interpret
