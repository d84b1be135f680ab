// The saved job queue, jobs.cfg: one line per job, so a queue left for the night survives a
// restart.
#pragma once
#include "jobs/JobCommands.h"

#include <QByteArray>
#include <QVector>
#include <optional>

namespace jobs {

// One saved job: its cells and the size an install kept when it was queued (0 when unknown).
struct SavedJob {
    JobRow row;
    qint64 sizeKb = 0;
};

// Whether a job with this result is kept in the file: everything but what needs no further
// run (completed jobs and installs found already on their disk).
bool KeepInSavedQueue(const QString& result);

// The file's bytes for these jobs (all of them; the caller leaves out what is not kept).
//   # PS2 Deck job list
//   job<TAB>result<TAB>task<TAB>source<TAB>destination<TAB>name<TAB>startup<TAB>type<TAB>flags<TAB>size_kb
// Cells are UTF-8 with "\\", "\t", "\n" and "\r" written as backslash escapes; lines end LF.
QByteArray SerializeJobQueue(const QVector<SavedJob>& jobs);
// The jobs of a file's bytes, or nullopt when any line cannot be read (the file is damaged).
std::optional<QVector<SavedJob>> ParseJobQueue(const QByteArray& bytes);

} // namespace jobs
