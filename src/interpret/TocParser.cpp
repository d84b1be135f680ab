#include "interpret/TocParser.h"

#include "interpret/TextRules.h"

#include <QList>
#include <QStringView>
#include <algorithm>
#include <limits>

namespace interpret {

namespace {

// 1-based columns of a game line; tools that print a DMA column move startup and title right.
struct GameColumns {
    bool dma;
    qsizetype startup;
    qsizetype title;
};
constexpr GameColumns kWithoutDma{false, 31, 44};
constexpr GameColumns kWithDma{true, 35, 48};
constexpr qsizetype kStartupWidth = 12;

bool IsGameLine(const QString& line) {
    return line.contains(QLatin1String("DVD ")) || line.contains(QLatin1String("CD "));
}

bool IsSpaceLine(const QString& line) {
    return line.contains(QLatin1String("used")) && line.contains(QLatin1String("total")) &&
           line.contains(QLatin1String("available"));
}

// The 1-based fixed-width field of a line without its blanks; the part inside the line when the
// line is shorter.
QStringView TrimmedField(QStringView line, qsizetype position1, qsizetype length) {
    const qsizetype start = position1 - 1;
    if (length < 1 || start >= line.size()) {
        return {};
    }
    QStringView field = line.mid(start, std::min(length, line.size() - start));
    while (!field.isEmpty() && field.front() == QLatin1Char(' ')) {
        field = field.sliced(1);
    }
    while (!field.isEmpty() && field.back() == QLatin1Char(' ')) {
        field.chop(1);
    }
    return field;
}

// The cells that take only a handful of values (type, flags, DMA) share one copy of each value
// across the list: a listing of tens of thousands of games would otherwise hold as many copies.
class SharedCells {
public:
    QString Cell(QStringView text) {
        for (const QString& known : values) {
            if (known == text) {
                return known;
            }
        }
        QString value = text.toString();
        if (values.size() < kKept) {
            values.append(value);
        }
        return value;
    }

private:
    static constexpr qsizetype kKept = 16;
    QList<QString> values;
};

TocGame ReadGame(const QString& line, GameColumns columns, SharedCells& cells) {
    TocGame game;
    game.type = cells.Cell(TrimmedField(line, 1, 3));
    const double kilobytes = std::max(0.0, NumericValue(Field(line, 5, 7)));
    game.size = Format0_00(kilobytes / 1048576.0) + QLatin1String("GB");
    game.sizeKb = static_cast<qint64>(kilobytes);
    game.flags = cells.Cell(TrimmedField(line, 15, 15));
    if (columns.dma) {
        game.dma = cells.Cell(TrimmedField(line, 31, 3));
    }
    game.startup = TrimmedField(line, columns.startup, kStartupWidth).toString();
    game.title = TrimmedField(line, columns.title, line.size()).toString();
    return game;
}

// Megabytes from 1-based position start1 up to the first "MB" at or after it (or the line's end).
qint64 MegabytesFrom(const QString& line, qsizetype start1) {
    const qsizetype mb = line.indexOf(QLatin1String("MB"), std::max<qsizetype>(start1 - 1, 0));
    const QString digits = mb < 0 ? FieldToEnd(line, start1) : Field(line, start1, mb + 1 - start1);
    return std::max<qint64>(0, RoundHalfEven(NumericValue(digits)));
}

void ReadSpace(const QString& line, TocResult& result) {
    result.hasSpace = true;
    result.totalMb = MegabytesFrom(line, 7);
    const qsizetype used = line.indexOf(QLatin1String("used "));
    result.usedMb = used < 0 ? 0 : MegabytesFrom(line, used + 1 + 5);

    // A progress bar holds an int: larger disks are shown on a coarser scale.
    const qint64 intMax = std::numeric_limits<int>::max();
    const qint64 divisor = result.totalMb / intMax + 1;
    result.barMaximum = static_cast<int>(result.totalMb / divisor);
    result.barValue = static_cast<int>(std::min(result.usedMb, result.totalMb) / divisor);

    const qint64 available = std::max<qint64>(0, result.totalMb - result.usedMb);
    result.spaceLabel =
        Format0_00(static_cast<double>(result.totalMb) / 1024.0) + QLatin1String("GB Total - ") +
        Format0_00(static_cast<double>(result.usedMb) / 1024.0) + QLatin1String("GB Used - ") +
        Format0_00(static_cast<double>(available) / 1024.0) + QLatin1String("GB Available");
}

} // namespace

bool IsListingLine(const QString& line) {
    return line.startsWith(QLatin1String("type ")) || IsGameLine(line) || IsSpaceLine(line);
}

// Lines read (LF, CR LF or lone CR ended); the first line is the header and never a game:
//   type     size flags           dma startup      name
//   DVD 4194304KB             1+2 *u4 SLUS_203.12  Final Fantasy X
//   total 476928MB, used 13824MB, available 463104MB
// Older tools print neither "dma" in the header nor the DMA column:
//   DVD 4194304KB             1+2 SLUS_203.12  Final Fantasy X
TocResult ParseToc(const QString& text) {
    TocResult result;
    // Line by line as SplitLinesLf cuts them, without keeping a copy of every line at once.
    const QStringView whole(text);
    SharedCells cells;
    GameColumns columns = kWithoutDma;
    result.games.reserve(whole.count(QLatin1Char('\n')));
    qsizetype start = 0;
    bool header = true;
    while (start <= whole.size()) {
        qsizetype end = start;
        while (end < whole.size() && whole[end] != QLatin1Char('\n') &&
               whole[end] != QLatin1Char('\r')) {
            ++end;
        }
        const QString line = whole.sliced(start, end - start).toString();
        if (end + 1 < whole.size() && whole[end] == QLatin1Char('\r') &&
            whole[end + 1] == QLatin1Char('\n')) {
            ++end;
        }
        start = end + 1;
        if (header) {
            header = false;
            columns = line.contains(QLatin1String("dma")) ? kWithDma : kWithoutDma;
            continue;
        }
        if (IsGameLine(line)) {
            result.games.append(ReadGame(line, columns, cells));
        }
        if (IsSpaceLine(line)) {
            ReadSpace(line, result);
        }
    }
    return result;
}

} // namespace interpret
