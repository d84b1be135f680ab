#include "interpret/JobProgressParser.h"

#include "interpret/TextRules.h"

#include <QStringView>
#include <algorithm>
#include <array>

namespace interpret {

namespace {

struct OutcomeText {
    QLatin1String found;
    QLatin1String result;
};

// Tested in this order, the first text found decides; each condition is listed in the
// Windows tool's wording and then the C library's wording of the Linux tool.
const std::array<OutcomeText, 9> kOutcomes{{
    {QLatin1String("Interrupted."), QLatin1String("Aborted")},
    {QLatin1String("Input or output is unsupported."),
     QLatin1String("Error (Input or output is unsupported)")},
    {QLatin1String(": The file exists."), QLatin1String("Error (File exists)")},
    {QLatin1String(": File exists"), QLatin1String("Error (File exists)")},
    {QLatin1String("There is not enough space on the disk."),
     QLatin1String("Error (Insufficient disk space)")},
    {QLatin1String("No space left on device"), QLatin1String("Error (Insufficient disk space)")},
    {QLatin1String("not enough free space."), QLatin1String("Error (Insufficient disk space)")},
    {QLatin1String("The parameter is incorrect."),
     QLatin1String("Error (The parameter is incorrect)")},
    {QLatin1String("Invalid argument"), QLatin1String("Error (The parameter is incorrect)")},
}};

const QLatin1String kComplete("100%");

QString OutcomeOf(const QString& text) {
    for (const OutcomeText& outcome : kOutcomes) {
        if (text.contains(outcome.found)) {
            return outcome.result;
        }
    }
    return {};
}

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

// A record the tool rewrites in place: blanks, digits, "%", then anything.
bool IsProgressRecord(QStringView segment) {
    qsizetype i = 0;
    while (i < segment.size() && segment.at(i) == QLatin1Char(' ')) {
        ++i;
    }
    const qsizetype digits = i;
    while (i < segment.size() && segment.at(i) >= QLatin1Char('0') &&
           segment.at(i) <= QLatin1Char('9')) {
        ++i;
    }
    return i > digits && i < segment.size() && segment.at(i) == QLatin1Char('%');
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
    progress.outcome = OutcomeOf(chunk);
    if (!progress.outcome.isEmpty()) {
        return progress;
    }
    const QString record = LastRecordOf(chunk);
    ReadFigures(record.isEmpty() ? chunk : record, progress);
    progress.complete = chunk.contains(kComplete);
    return progress;
}

int OverallProgress(int percent, int jobCount, int currentJob) {
    const qint64 jobs = std::max(jobCount, 1);
    const qint64 current = std::clamp<qint64>(currentJob, 1, jobs);
    const qint64 share = std::clamp(percent, 0, 100);
    return static_cast<int>(((current - 1) * 100 + share) / jobs);
}

QString JobEndOutcome(const QString& wholeOutput, bool stopRequested) {
    const QString outcome = OutcomeOf(wholeOutput);
    if (!outcome.isEmpty()) {
        return outcome;
    }
    if (wholeOutput.contains(kComplete)) {
        return QStringLiteral("Complete");
    }
    if (stopRequested) {
        return QStringLiteral("Aborted");
    }
    // Progress records end in a lone CR and lines in LF, so both end a segment.
    const QStringView whole(wholeOutput);
    QStringView lastLine;
    qsizetype start = 0;
    while (start <= whole.size()) {
        qsizetype end = start;
        while (end < whole.size() && whole.at(end) != QLatin1Char('\r') &&
               whole.at(end) != QLatin1Char('\n')) {
            ++end;
        }
        const QStringView segment = whole.mid(start, end - start).trimmed();
        if (!segment.isEmpty() && !IsProgressRecord(whole.mid(start, end - start))) {
            lastLine = segment;
        }
        start = end + 1;
    }
    if (!lastLine.isEmpty()) {
        return QLatin1String("Error (") + lastLine.left(100).toString() + QLatin1String(")");
    }
    return QStringLiteral("Error (No result from hdl_dump)");
}

} // namespace interpret
