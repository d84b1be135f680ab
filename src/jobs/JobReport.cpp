/*
 * Sorts result texts into kinds of outcome and builds the run report and the log lines from the
 * rows. The kind is read from the text itself, so the texts given out here and the tests on them
 * must stay in step. Cells pass through OneLine before they join a line, which keeps each job on
 * one line.
 */
#include "jobs/JobReport.h"

#include <QStringList>

namespace jobs {

namespace {
// Each character is replaced on its own, so CR LF becomes two blanks.
QString OneLine(QString cell) {
    for (QChar& c : cell) {
        if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            c = QLatin1Char(' ');
        }
    }
    return cell;
}
} // namespace

QString SkippedDiskFullText() {
    return QStringLiteral("Skipped (disk full)");
}

// KeepInSavedQueue compares with this text, and KindOfResult needs it to begin with "Skipped".
QString SkippedInstalledText() {
    return QStringLiteral("Skipped (already installed)");
}

bool IsDiskFullResult(const QString& result) {
    return result == QLatin1String("Error (Insufficient disk space)");
}

OutcomeKind KindOfResult(const QString& result) {
    if (result == QLatin1String("Complete")) {
        return OutcomeKind::Complete;
    }
    if (result == QLatin1String("Aborted")) {
        return OutcomeKind::Aborted;
    }
    if (result.startsWith(QLatin1String("Skipped"))) {
        return OutcomeKind::Skipped;
    }
    // Whatever is not matched above counts as failed, "Pending" or an empty cell included.
    return OutcomeKind::Failed;
}

QString JobTitle(const JobRow& row) {
    return row.name.isEmpty() ? row.destination : row.name;
}

QString RunReport(const QVector<JobRow>& rows) {
    int complete = 0;
    int failed = 0;
    int aborted = 0;
    int skipped = 0;
    QStringList details;
    for (const JobRow& row : rows) {
        switch (KindOfResult(row.result)) {
        case OutcomeKind::Complete:
            ++complete;
            // Goes straight to the next row, past the details below.
            continue;
        case OutcomeKind::Failed:
            ++failed;
            break;
        case OutcomeKind::Aborted:
            ++aborted;
            break;
        case OutcomeKind::Skipped:
            ++skipped;
            break;
        }
        details << OneLine(JobTitle(row)) + QStringLiteral(": ") + OneLine(row.result);
    }
    QStringList counts;
    const auto count = [&counts](int n, const char* what) {
        if (n > 0) {
            counts << QString::number(n) + QLatin1Char(' ') + QLatin1String(what);
        }
    };
    count(complete, "complete");
    count(failed, "failed");
    count(aborted, "aborted");
    count(skipped, "skipped");
    // Each row raises one count, so "No jobs" means there were no rows. The desktop notice shows
    // this first line alone.
    QStringList lines{counts.isEmpty() ? QStringLiteral("No jobs") : counts.join(QStringLiteral(", "))};
    lines << details;
    return lines.join(QLatin1Char('\n'));
}

QString JobLogLine(const QDateTime& when, const JobRow& row) {
    return when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QLatin1Char('\t') +
           OneLine(row.task) + QLatin1Char('\t') + OneLine(row.name) + QLatin1Char('\t') +
           OneLine(row.result);
}

} // namespace jobs
