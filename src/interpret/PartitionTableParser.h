// Reads the partition table that "hdl_dump toc" prints: the one listing that shows each game's
// partition id, which a game can be addressed by, and whether it is hidden.
#pragma once

#include <QString>
#include <QVector>

namespace interpret {

// One partition row:
//   type   start     #parts size name
//   0x1337 00040000.:  1   128MB PP.SLUS-20312..GAME_ONE
// Older builds pad the id with blanks to 32 characters; the padding is not part of it.
struct Partition {
    unsigned type = 0;
    QString id;

    // Games are partitions of type 0x1337, listed by hdl_toc in this table's order.
    bool isGame() const { return type == 0x1337; }
    // A hidden game's id starts with "__." instead of "PP.".
    bool hidden() const { return id.startsWith(QLatin1String("__.")); }
};

// Every partition row of the whole output, in order; the header, the total line and anything
// else are skipped.
QVector<Partition> ParsePartitionTable(const QString& text);

// The game partitions alone, in order: the n-th is the n-th game of hdl_toc on the same disk.
QVector<Partition> GamePartitions(const QVector<Partition>& partitions);

} // namespace interpret
