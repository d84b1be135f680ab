/*
 * Picks partition rows out of the tool's output by one anchored pattern, then filters games from
 * them; both steps keep the printed order, on which matching games by position depends.
 */
#include "interpret/PartitionTableParser.h"

#include <QRegularExpression>
#include <QStringList>

namespace interpret {

QVector<Partition> ParsePartitionTable(const QString& text) {
    // The id is everything after the size and its one blank: older builds' ids hold a title's
    // first bytes, blanks included.
    static const QRegularExpression row(
        QStringLiteral("^0x([0-9A-Fa-f]{1,8}) +[0-9A-Fa-f]+\\.: *\\d+ *\\d+MB (.+)$"));
    QVector<Partition> partitions;
    for (QString line : text.split(QLatin1Char('\n'))) {
        // A CR left here would stand behind the blank padding and keep it from being trimmed.
        if (line.endsWith(QLatin1Char('\r'))) {
            line.chop(1);
        }
        const QRegularExpressionMatch match = row.match(line);
        if (!match.hasMatch()) {
            continue;
        }
        Partition partition;
        // At most eight hex digits match, so the value fits 32 bits.
        partition.type = match.captured(1).toUInt(nullptr, 16);
        QString id = match.captured(2);
        while (id.endsWith(QLatin1Char(' '))) {
            id.chop(1);
        }
        // The pattern also accepts an id made of blanks alone, which trimming empties.
        if (id.isEmpty()) {
            continue;
        }
        partition.id = id;
        partitions << partition;
    }
    return partitions;
}

QVector<Partition> GamePartitions(const QVector<Partition>& partitions) {
    QVector<Partition> games;
    for (const Partition& partition : partitions) {
        if (partition.isGame()) {
            games << partition;
        }
    }
    return games;
}

} // namespace interpret
