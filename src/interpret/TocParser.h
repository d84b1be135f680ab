// Reads the table of contents that "hdl_dump hdl_toc" prints.
#pragma once

#include <QString>
#include <QVector>
#include <QtGlobal>

namespace interpret {

// One row of the game list, every cell already trimmed.
struct TocGame {
    QString title;
    QString startup;
    QString size; // e.g. "2.00GB"
    QString type; // "CD" or "DVD" as printed
    QString flags;
    qint64 sizeKb = 0; // the size as listed, for sorting and space sums
    QString dma;       // "*u4"; "" where the tool prints no DMA column
};

struct TocResult {
    QVector<TocGame> games;
    bool hasSpace = false; // a space line was found; the figures below are its own
    qint64 totalMb = 0;    // never negative
    qint64 usedMb = 0;     // never negative; may exceed totalMb when the tool says so
    int barMaximum = 0;    // totalMb scaled down to fit a progress bar
    int barValue = 0;      // usedMb on the same scale, clamped to barMaximum
    QString spaceLabel;    // "0.50GB Total - 0.25GB Used - 0.25GB Available"
};

// True for the lines of a listing itself: the header, a game line or the space line.
bool IsListingLine(const QString& line);

// The listing read from the whole output of an "hdl_toc" that exited with code 0 (a failed one is
// judged by JudgeListing and never read as a listing).
TocResult ParseToc(const QString& text);

} // namespace interpret
