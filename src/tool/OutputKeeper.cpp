#include "tool/OutputKeeper.h"

namespace {
// An unfinished line longer than this is a stream of progress records, kept by its last one.
constexpr qsizetype kLineStartChars = 4096;

// The text after the last lone CR of a line: a run of progress records ends in the line that
// followed them ("100%\rerror text" gives "error text").
QString afterLastRecord(QString line) {
    if (line.endsWith(QLatin1Char('\r'))) {
        line.chop(1);
    }
    const qsizetype cr = line.lastIndexOf(QLatin1Char('\r'));
    return cr < 0 ? line : line.mid(cr + 1);
}
} // namespace

void OutputKeeper::Add(const QString& chunk, qsizetype bytes) {
    bytesSeen += bytes;
    if (mode == Mode::Whole) {
        if (overLimit) {
            return;
        }
        if (bytesSeen > kWholeLimitBytes) {
            overLimit = truncated = true;
            return;
        }
        kept += chunk;
        peak = qMax(peak, kept.size());
        return;
    }
    kept += chunk;
    peak = qMax(peak, kept.size() + lines.size() + lineStart.size());
    if (kept.size() > 2 * kTailChars) {
        dropFromTail(kept.size() - kTailChars);
    }
}

void OutputKeeper::dropFromTail(qsizetype count) {
    truncated = true;
    QString dropped = lineStart + kept.left(count);
    kept.remove(0, count);
    qsizetype from = 0;
    for (qsizetype lf = dropped.indexOf(QLatin1Char('\n')); lf >= 0;
         lf = dropped.indexOf(QLatin1Char('\n'), from)) {
        const QString line = afterLastRecord(dropped.mid(from, lf - from));
        from = lf + 1;
        if (!line.trimmed().isEmpty() && lines.size() + line.size() + 1 <= kLinesChars) {
            lines += line + QLatin1Char('\n');
        }
    }
    lineStart = dropped.mid(from);
    if (lineStart.size() > kLineStartChars) {
        lineStart = afterLastRecord(lineStart).right(kLineStartChars);
    }
}

QString OutputKeeper::Text() const {
    if (mode == Mode::Whole || !truncated) {
        return kept;
    }
    return lines + lineStart + kept;
}
