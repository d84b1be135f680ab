#pragma once
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

class ConnectionState;
class frmMain;
class frmStatus;
class JobList;
class ListedGames;
class StatusWindowSlot;
class ToolSession;
struct JobRow;
class QAction;
class QWidget;

// "Start Job List": runs every job of the list in order with the status window open, then the
// chosen power actions and a refresh of the PS2 view.
class JobRunner : public QObject {
    Q_OBJECT
public:
    // Runs the jobs of `queue` with `tool`, checked against the last listing (`listed`) of the
    // disk `connection` works on; the run puts its status window into `status` while it lasts.
    JobRunner(frmMain& main, ToolSession& tool, JobList& queue, ConnectionState& connection,
              const ListedGames& listed, StatusWindowSlot& status);

    // The run. Returns when the last job has ended (or Stop took effect) and the windows are
    // back to normal.
    void cmdStart_Click();
    // false: saves the enabled state of every main-window control, menu entry and the timer,
    // then disables all but the navigation, the activity pane, the game list and the frames.
    // true: gives every saved control its state back.
    void LockControls(bool Restore);
    // Between the two LockControls calls: the run owns the controls' enabled state, and what
    // would change it (the tool's capabilities read anew) waits for ControlsRestored.
    bool ControlsHeld() const { return held; }

signals:
    // The run has given every control its state back.
    void ControlsRestored();
    // The run is over: its report is shown, its status window gone and its power actions done.
    void RunFinished();

private:
    void prepareStatus(frmStatus& status);
    void runJobs(frmStatus& status);
    // The arguments of the job's command for the tool in use, or nullopt when the job ended
    // before its command with that result (a copy whose game is no longer on its source).
    std::optional<QString> commandFor(const JobRow& row, frmStatus& status, QString& result);
    // Points an install from a CHD at its unpacked image, unpacking it first where it is gone
    // (the result cell says "Unpacking..." meanwhile). False, with the job's result, when there
    // is no image to install.
    bool unpackForJob(JobRow& row, frmStatus& status, QString& result);
    // The result of a copy_hdd job from what the tool said about the job's game.
    QString copyHddResult(const JobRow& row, const QString& judged) const;
    void takePowerActions(const frmStatus& status);
    // The checks against the last listing: installs of games already on their disk (skipped
    // when the user agrees) and a queue larger than the free space. False: start nothing.
    bool checkBeforeRun();
    // Appends the row's outcome to ps2deck-jobs.log in the program's folder.
    void logJob(int index);
    // The report window, and the desktop notification after a long run of runMs.
    void showReport(qint64 runMs);
    static QString sizeText(qint64 kilobytes);
    static QString startupKey(const QString& startup);

    frmMain& f;
    ToolSession& tool;
    JobList& queue;
    ConnectionState& connection;
    const ListedGames& listed;
    StatusWindowSlot& statusWindow;
    std::vector<std::pair<QPointer<QWidget>, bool>> savedWidgets;
    std::vector<std::pair<QPointer<QAction>, bool>> savedActions;
    bool savedTimerActive = false;
    bool held = false;
    QSet<int> skipped;
    int diskFullInARow = 0;
};
