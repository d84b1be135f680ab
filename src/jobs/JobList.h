#pragma once
#include "jobs/JobCommands.h"

#include <QObject>
#include <QTimer>
#include <QVector>

class frmMain;
class QTreeWidgetItem;

// The job queue: the rows of lstJob are the jobs; nothing else stores them.
class JobList : public QObject {
    Q_OBJECT
public:
    explicit JobList(frmMain& main);

    // Appends a "Pending" row; touches no button.
    void AddJob(const QString& Task, const QString& Source, const QString& Destination,
                const QString& Name, const QString& Startup, const QString& Type,
                const QString& Flags);
    // The size (KB) an install keeps from when it was queued, for the space check before a run;
    // 0 when unknown. Rows 1..n.
    void SetSizeKb(int index, qint64 sizeKb);
    qint64 SizeKb(int index) const;
    // The cells of every row, in order.
    QVector<JobRow> Rows() const;

    // Reads jobs.cfg from the program's folder and appends its jobs. A file that cannot be
    // read is renamed aside (jobs.cfg.damaged, numbered when that exists) with a warning.
    void LoadSavedQueue();
    // Writes the jobs that still need a run to jobs.cfg now (a change writes it on its own,
    // once the events of the moment are handled).
    void SaveQueue();
    // While held, changes are only noted; the release writes them once (a batch of adds).
    void HoldSaving(bool hold);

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
    // Row 1..n of the list; none while the frame is not built, as the queue is empty then.
    QTreeWidgetItem* rowItem(int index) const;
    void disableJobButtons();
    void queueChanged();

    frmMain& f;
    QTimer saveTimer;
    bool loading = false;
    bool held = false;
    bool changedWhileHeld = false;
    bool savingRefused = false;
};
