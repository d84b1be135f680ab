#pragma once
#include <QString>

// The cells of one job list row, in column order.
struct JobRow {
    QString result, task, source, destination, name, startup, type, flags;
};

// Arguments of an install ("inject_dvd"/"inject_cd", destination, name, source, startup, flags),
// without trailing blanks; every cell is one argument, and an empty startup is left out.
QString BuildInstallCommand(const JobRow& row);
// Arguments of "dump", the optical drive and the ISO path, without trailing blanks.
QString BuildDumpCommand(const JobRow& row);
// Arguments of "extract", source, name and target; the target is chosen by selectedTask, the
// "Task" cell of the list's selected row (the row itself during a run).
QString BuildCopyCommand(const JobRow& row, const QString& selectedTask);
