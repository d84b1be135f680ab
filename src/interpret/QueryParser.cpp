#include "interpret/QueryParser.h"

#include "interpret/TextRules.h"

#include <algorithm>

namespace interpret {

namespace {

const QLatin1String kPs2Formatted("formatted Playstation 2 HDD");

// "  [" + size in GB + " GB]", the size read between the device's ":" and the last "MB".
QString SizeSuffix(const QString& line, qsizetype colon1, qsizetype lastMb1) {
    const double megabytes =
        std::max(0.0, NumericValue(Field(line, colon1 + 2, lastMb1 - colon1 - 3)));
    return QLatin1String("  [") + FormatHashDot0(megabytes / 1024.0) + QLatin1String(" GB]");
}

} // namespace

// Lines read (LF or CR LF ended), a tab in front of each device:
//   Hard drives:
//   \thdd1: 152625 MB, formatted Playstation 2 HDD
//   \thdd2: 76319 MB
//   Optical drives:
//   \tcd0: 4482 MB
QueryResult ParseQuery(const QString& text) {
    QueryResult result;
    const QStringList lines = SplitLinesLf(text);
    for (const QString& line : lines) {
        const bool ps2Disk = line.contains(kPs2Formatted);
        const bool optical =
            line.contains(QLatin1String("\tcd")) && line.contains(QLatin1String(" MB"));
        const bool localDisk = line.contains(QLatin1String("\thdd"));
        if (!ps2Disk && !optical && !localDisk) {
            continue;
        }
        // 1-based positions, 0 when absent, as the field rules count them.
        const qsizetype colon1 = line.indexOf(QLatin1Char(':')) + 1;
        const qsizetype lastMb1 = line.lastIndexOf(QLatin1String("MB")) + 1;
        const QString suffix = SizeSuffix(line, colon1, lastMb1);
        const QString diskName = TrimBlanks(Field(line, 2, colon1));
        if (ps2Disk) {
            result.ps2Disks.append(diskName + suffix);
        }
        if (optical) {
            result.opticalDrives.append(Field(line, 2, 4) + suffix);
        }
        if (localDisk) {
            result.formatDisks.append(diskName + suffix +
                                      (ps2Disk ? QLatin1String(" - Playstation2 Formatted")
                                               : QLatin1String(" - Unknown Format")));
        }
    }
    return result;
}

} // namespace interpret
