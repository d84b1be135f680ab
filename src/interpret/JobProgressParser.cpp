#include "interpret/JobProgressParser.h"

#include "interpret/JobOutcome.h"
#include "interpret/TextRules.h"
#include "interpret/ToolOutputLines.h"

#include <QStringView>
#include <algorithm>

namespace interpret {

namespace {

// The text between the first comma (and the blank after it) and the comma in front of the speed:
//  42%, 3 min, 12 sec remaining, 23.46 MB/sec
std::optional<QString> RemainingOf(const QString& chunk) {
    const qsizetype remaining = chunk.indexOf(QLatin1String("remaining"));
    if (remaining < 0 || chunk.indexOf(QLatin1String("MB/"), remaining) < 0) {
        return std::nullopt;
    }
    const qsizetype speed = chunk.indexOf(QLatin1String("MB/"));
    const qsizetype firstComma1 = chunk.indexOf(QLatin1Char(',')) + 1;
    const qsizetype speedComma1 = chunk.lastIndexOf(QLatin1Char(','), speed) + 1;
    const qsizetype length = speedComma1 - (firstComma1 + 2);
    if (firstComma1 == 0 || speedComma1 == 0 || length < 0) {
        return std::nullopt;
    }
    return Field(chunk, firstComma1 + 2, length);
}

// The last whole progress record of the chunk, without its trailing blanks; empty when the chunk
// holds none. Records arrive in bursts of several per read, and the last one is the news.
QString LastRecordOf(const QString& chunk) {
    const QStringView whole(chunk);
    QStringView last;
    qsizetype start = 0;
    while (start < whole.size()) {
        qsizetype end = start;
        while (end < whole.size() && whole.at(end) != QLatin1Char('\r') &&
               whole.at(end) != QLatin1Char('\n')) {
            ++end;
        }
        const QStringView segment = whole.mid(start, end - start);
        if (IsProgressRecord(segment)) {
            last = segment;
        }
        start = end + 1;
    }
    qsizetype length = last.size();
    while (length > 0 && last.at(length - 1) == QLatin1Char(' ')) {
        --length;
    }
    return last.left(length).toString();
}

// Reads percentage, time and speed from one text by the whole-chunk rules.
void ReadFigures(const QString& text, JobProgress& progress) {
    progress.remaining = RemainingOf(text);
    if (text.contains(QLatin1String("MB/sec"))) {
        // Without a comma the text starts at the second character, as position 0 + 2 gives.
        const qsizetype lastComma1 = text.lastIndexOf(QLatin1Char(',')) + 1;
        progress.speed = QLatin1String("Speed: ") + FieldToEnd(text, lastComma1 + 2);
    }
    const qsizetype percentSign = text.indexOf(QLatin1Char('%'));
    progress.hasPercent = percentSign >= 0;
    const double percent = percentSign < 0 ? 0.0 : NumericValue(text.left(percentSign + 1));
    progress.percent = static_cast<int>(std::clamp<qint64>(RoundHalfEven(percent), 0, 100));
}

} // namespace

// Progress records, each ended by a lone CR; a chunk may hold several or part of one:
//   "  0%"
//   " 42%, 3 min, 12 sec remaining, 23.46 MB/sec         "
//   "100%"
// The last whole record gives the figures; a bare percentage gives only the percentage.
JobProgress ParseJobProgress(const QString& chunk) {
    JobProgress progress;
    progress.outcome = OutcomeText(chunk);
    if (!progress.outcome.isEmpty()) {
        return progress;
    }
    const QString record = LastRecordOf(chunk);
    ReadFigures(record.isEmpty() ? chunk : record, progress);
    return progress;
}

int OverallProgress(int percent, int jobCount, int currentJob) {
    const qint64 jobs = std::max(jobCount, 1);
    const qint64 current = std::clamp<qint64>(currentJob, 1, jobs);
    const qint64 share = std::clamp(percent, 0, 100);
    return static_cast<int>(((current - 1) * 100 + share) / jobs);
}

} // namespace interpret
