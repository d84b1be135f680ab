#include "interpret/JobProgressParser.h"

#include "interpret/JobOutcome.h"
#include "interpret/TextRules.h"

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

} // namespace

// Progress records, each ended by a lone CR; a chunk may hold several or part of one:
//   "  0%"
//   " 42%, 3 min, 12 sec remaining, 23.46 MB/sec         "
//   "100%"
JobProgress ParseJobProgress(const QString& chunk) {
    JobProgress progress;
    progress.outcome = OutcomeText(chunk);
    if (!progress.outcome.isEmpty()) {
        return progress;
    }
    progress.remaining = RemainingOf(chunk);
    if (chunk.contains(QLatin1String("MB/sec"))) {
        // Without a comma the text starts at the second character, as position 0 + 2 gives.
        const qsizetype lastComma1 = chunk.lastIndexOf(QLatin1Char(',')) + 1;
        progress.speed = QLatin1String("Speed: ") + FieldToEnd(chunk, lastComma1 + 2);
    }
    const qsizetype percentSign = chunk.indexOf(QLatin1Char('%'));
    const double percent = percentSign < 0 ? 0.0 : NumericValue(chunk.left(percentSign + 1));
    progress.percent = static_cast<int>(std::clamp<qint64>(RoundHalfEven(percent), 0, 100));
    return progress;
}

int OverallProgress(int percent, int jobCount, int currentJob) {
    const qint64 jobs = std::max(jobCount, 1);
    const qint64 current = std::clamp<qint64>(currentJob, 1, jobs);
    const qint64 share = std::clamp(percent, 0, 100);
    return static_cast<int>(((current - 1) * 100 + share) / jobs);
}

} // namespace interpret
