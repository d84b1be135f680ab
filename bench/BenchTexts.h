// Tool output of realistic shape and any size, for the benchmarks.
#pragma once

#include <QByteArray>
#include <QString>

namespace bench {

// "hdl_toc" output of a console holding `games` games (current layout with the DMA column).
QString MakeToc(int games);
// "query" output of `lines` lines: disks, formatted or not, and optical drives.
QString MakeQuery(int lines);
// At least `bytes` bytes of transfer progress records, each ended by a lone CR, rising from 0%
// towards 99% (the 100% record is left out so the job never ends halfway).
QByteArray MakeProgress(qsizetype bytes);
// A stand-in tool state with a console at 127.0.0.1 holding `games` games.
QByteArray MakeSimState(int games);

} // namespace bench
