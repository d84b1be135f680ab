#pragma once
#include <QWidget>

class ToolSession;
class QCheckBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;

// The progress window of a job run: the current job's and the whole run's progress, speed and
// time remaining, the actions after the last job, and Stop.
class frmStatus : public QWidget {
    Q_OBJECT
public:
    // Builds every control in its initial state; the window is not shown. Stop interrupts the
    // tool that `tool` runs.
    explicit frmStatus(ToolSession& tool);

    // Sizes of the window, in twips.
    static constexpr int kWidth = 6375;
    static constexpr int kHeight = 1815;

    // Closes the window at the end of the run (every other close is refused while it runs).
    void CloseAtRunEnd();

    // "Shutdown PC": never leaves it and "Standby PC" both checked.
    void chkShutdown_Click();
    // "Standby PC": never leaves it and "Shutdown PC" both checked.
    void chkStandby_Click();
    // "Stop": asks the run to stop and interrupts the running tool; a second press does nothing.
    void cmdStop_Click();

signals:
    // Stop was pressed (by click, Escape or the program's exit): work the tool does not do
    // itself, such as an unpack, ends on it.
    void StopAsked();

public:

    QGroupBox* fmCurrent = nullptr;
    QProgressBar* prgCurrent = nullptr;
    QLabel* lblRemaining = nullptr;
    QGroupBox* fmOverall = nullptr;
    QProgressBar* prgOverall = nullptr;
    QLabel* lblTask = nullptr;
    QLabel* lblComplete = nullptr;
    QCheckBox* chkShutdownPS2 = nullptr;
    QCheckBox* chkShutdown = nullptr;
    QCheckBox* chkStandby = nullptr;
    QPushButton* cmdStop = nullptr;
    QLabel* lblSpeed = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // " Status (42%)" from the overall bar, and the same progress on the task-bar entry.
    void showOverallProgress();

    ToolSession& tool;
    bool closeAllowed = false;
};
