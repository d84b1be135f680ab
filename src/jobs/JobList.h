#pragma once
#include "jobs/JobCommands.h"

#include <QObject>

class frmMain;

// The job queue: the rows of lstJob are the jobs; nothing else stores them.
class JobList : public QObject {
    Q_OBJECT
public:
    explicit JobList(frmMain& main);

    // Appends a "Pending" row; touches no button.
    void AddJob(const QString& Task, const QString& Source, const QString& Destination,
                const QString& Name, const QString& Startup, const QString& Type,
                const QString& Flags);
    // Enables "Start Job List", "Remove Task" and "Clear Tasks" (every adder does so).
    void EnableJobButtons();
    // The cells of row 1..n.
    JobRow Row(int index) const;
    int Count() const;

    // Writes the "Result" cell of row 1..n; a row that does not exist is left alone.
    void SetResult(int index, const QString& result);
    // Makes row 1..n the list's current, highlighted row.
    void SelectRow(int index);
    // The "Task" cell of the highlighted row, or "" when no row is highlighted.
    QString SelectedTask() const;

    // "Remove Task": removes the highlighted row, if any; an emptied list disables the buttons.
    void cmdRemove_Click();
    // "Clear Tasks": removes every row and disables the three buttons.
    void cmdClear_Click();
    // A click on a row only selects it.
    void lstJob_Click();

private:
    void disableJobButtons();

    frmMain& f;
};
