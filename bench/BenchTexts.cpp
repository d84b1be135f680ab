/*
 * Generates the benchmarks' input texts from counters alone, so equal arguments give equal bytes
 * and runs stay comparable. The listing and the simulator state take titles and startup codes from
 * the same two helpers, so game i has the same name in both. The query and progress texts are
 * sized by lines and bytes instead.
 */
#include "BenchTexts.h"

#include <algorithm>
#include <cstdio>

namespace bench {

namespace {

const char* const kTitles[] = {
    "Final Fantasy X",        "Ico",           "Grand Theft Auto: San Andreas",
    "Shadow of the Colossus", "Okami",         "Metal Gear Solid 3",
    "Katamari Damacy",        "Gran Turismo 4"};

// The eight titles repeat, and the number keeps each one distinct: index 9 gives "Ico #10". The
// index must not be negative.
QString Title(int index) {
    return QString::fromLatin1(kTitles[index % 8]) + QStringLiteral(" #%1").arg(index + 1);
}

// Index 1234 gives SLUS_212.34: 200 + 12 before the dot, 34 after it.
QString Startup(int index) {
    return QStringLiteral("SLUS_%1.%2")
        .arg(200 + index / 100, 3, 10, QLatin1Char('0'))
        .arg(index % 100, 2, 10, QLatin1Char('0'));
}

} // namespace

QString MakeToc(int games) {
    QString text = QStringLiteral("type     size flags           dma startup      name\n");
    qint64 usedMb = 0;
    for (int i = 0; i < games; ++i) {
        const bool dvd = i % 3 != 0;
        // Sizes move in 2048 KB steps, so the division to MB below is exact. Game 4 is a DVD of
        // 4194304 - 8192 = 4186112 KB, or 4088 MB.
        const qint64 kb = dvd ? 4194304 - (i % 97) * 2048 : 614400 + (i % 31) * 2048;
        usedMb += kb / 1024;
        const QString flags = i % 4 == 0 ? QStringLiteral("0") : QStringLiteral("1+3");
        text += QString::asprintf(
            "%-3s %7lldKB %15s %-3s %-12s %s\n", dvd ? "DVD" : "CD", static_cast<long long>(kb),
            qPrintable(flags), i % 2 ? "*u4" : "*m2", qPrintable(Startup(i)), qPrintable(Title(i)));
    }
    const qint64 totalMb = 16000000;
    text += QStringLiteral("total %1MB, used %2MB, available %3MB\n")
                .arg(totalMb)
                .arg(usedMb)
                .arg(totalMb - usedMb);
    return text;
}

QString MakeQuery(int lines) {
    QString text = QStringLiteral("Hard drives:\n");
    // Counts the heading as a line. For 20 lines, disks is 16, so 15 disks follow; the blank line
    // and second heading make 18, leaving 2 optical drives. The headings are written even when
    // lines is smaller than they need.
    int written = 1;
    const int disks = lines * 4 / 5;
    for (int i = 0; written < disks; ++i, ++written) {
        text += i % 2 ? QStringLiteral("\thdd%1: %2 MB\n").arg(i).arg(76319 + i)
                      : QStringLiteral("\thdd%1: %2 MB, formatted Playstation 2 HDD\n")
                            .arg(i)
                            .arg(152625 + i);
    }
    text += QStringLiteral("\nOptical drives:\n");
    written += 2;
    for (int i = 0; written < lines; ++i, ++written) {
        text += i % 3 ? QStringLiteral("\tcd%1: %2 MB\n").arg(i).arg(4482 - i)
                      : QStringLiteral("\tcd%1: no disc\n").arg(i);
    }
    return text;
}

QByteArray MakeProgress(qsizetype bytes) {
    // Records as the tool writes them, once per simulated second.
    const qsizetype recordSize = 52;
    // 52 bytes is the shortest record, with one-digit minutes and seconds. The loop therefore ends
    // by size before i reaches records, and left stays at least 1.
    const qsizetype records = bytes / recordSize + 1;
    QByteArray text;
    text.reserve(bytes + 2 * recordSize);
    text += "  0%\r";
    for (qsizetype i = 0; text.size() < bytes; ++i) {
        const int percent = static_cast<int>(std::min<qsizetype>(99, i * 100 / records));
        const qsizetype left = records - i;
        char record[96];
        const int length = std::snprintf(
            record, sizeof record, " %2d%%, %lld min, %lld sec remaining, 20.00 MB/sec         \r",
            percent, static_cast<long long>(left / 60), static_cast<long long>(left % 60));
        text.append(record, length);
    }
    return text;
}

QByteArray MakeSimState(int games) {
    QByteArray state = "set windows=yes\n"
                       "console 127.0.0.1 size_mb=16000000 formatted=yes server=up power=on\n"
                       "disk hdd1: size_mb=152625 formatted=yes\n";
    for (int i = 0; i < games; ++i) {
        // The two-argument arg() fills %1 and %2 in one pass, so text inside a title is never
        // taken for a place marker.
        state += QStringLiteral("game 127.0.0.1 \"%1\" startup=%2 size_kb=%3 type=%4 flags=+1+3\n")
                     .arg(Title(i), Startup(i))
                     .arg(i % 3 ? 4194304 - (i % 97) * 2048 : 614400)
                     .arg(i % 3 ? QStringLiteral("DVD") : QStringLiteral("CD"))
                     .toUtf8();
    }
    return state;
}

} // namespace bench
