// What a finished run tells the user: the report window's text and the lines of the jobs log.
#pragma once
#include "jobs/JobCommands.h"

#include <QDateTime>
#include <QString>
#include <QVector>

namespace jobs {

// The kind of outcome a "Result" cell holds.
enum class OutcomeKind { Complete, Failed, Aborted, Skipped };
OutcomeKind KindOfResult(const QString& result);

// The result given to the rest of a run that stopped after three disk-full outcomes in a row.
QString SkippedDiskFullText();
// The result of a queued install whose game is already on its destination.
QString SkippedInstalledText();
// Whether a result says the destination ran out of space.
bool IsDiskFullResult(const QString& result);

// The report of a run: "12 complete, 2 failed, 1 aborted, 3 skipped" (zero counts left out),
// then "<title>: <result>" for each job that did not complete, one a line (LF).
QString RunReport(const QVector<JobRow>& rows);
// The name a report or log line gives a job: its "Name", or its destination when it has none
// (a Make ISO job).
QString JobTitle(const JobRow& row);

// One line of ps2deck-jobs.log, without its end: "2026-12-22 03:14:07<TAB>task<TAB>name<TAB>
// result" in the given (local) time. Tabs and line breaks inside a cell become blanks, so each
// job stays one line with four fields.
QString JobLogLine(const QDateTime& when, const JobRow& row);

} // namespace jobs
