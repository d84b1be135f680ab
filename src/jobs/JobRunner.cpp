#include "jobs/JobRunner.h"

#include "interpret/JobOutcome.h"
#include "jobs/HostPower.h"
#include "jobs/JobCommands.h"
#include "jobs/JobList.h"
#include "tool/QuoteIfSpaced.h"
#include "jobs/frmStatus.h"
#include "panels/ConnectionPanel.h"
#include "shell/GuiSettings.h"
#include "shell/frmMain.h"
#include "tool/ToolSession.h"
#include "tool/modMain.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTimer>
#include <limits>

namespace {

// The controls a run leaves usable: the view switches, the activity pane, the game list (to
// scroll it), leaving the job queue view, minimizing, and the frames that hold them.
const QSet<QString>& namesLeftEnabled() {
    static const QSet<QString> names{
        QStringLiteral("chkOutput"),   QStringLiteral("optInstall"),   QStringLiteral("optBrowse"),
        QStringLiteral("optJobQueue"), QStringLiteral("cmdMinimize"),  QStringLiteral("fmMain"),
        QStringLiteral("fmInstall"),   QStringLiteral("fmBrowse"),     QStringLiteral("fmJob"),
        QStringLiteral("fmOutput"),    QStringLiteral("txtOutput"),    QStringLiteral("txtCommand"),
        QStringLiteral("lblCommand"),  QStringLiteral("fmNavigation"), QStringLiteral("lstHD"),
        QStringLiteral("cmdControls")};
    return names;
}

// The window's own controls: every named widget, looking inside frames only. The parts Qt
// builds inside a control (a list's viewport and scroll bars, say) belong to that control and
// must keep working when the control itself stays enabled; other windows are not controls.
void collectControls(QWidget* parent, std::vector<QWidget*>& controls) {
    for (QObject* child : parent->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (!widget || widget->isWindow()) {
            continue;
        }
        const QString name = widget->objectName();
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_"))) {
            continue;
        }
        controls.push_back(widget);
        if (qobject_cast<QGroupBox*>(widget)) {
            collectControls(widget, controls);
        }
    }
}

// The check box from a config.cfg value written by the settings window ("0" or "1").
void setFromSetting(QCheckBox* box, const char* key) {
    box->setChecked(SettingIsOne(QLatin1String(key)));
}

} // namespace

JobRunner::JobRunner(frmMain& main) : f(main) {
    // The whole run, its closing refresh included, is one command: "Start Job List" and the
    // other command buttons do nothing until it has ended.
    connect(f.cmdStart, &QPushButton::clicked, this,
            [this] { ButtonCommand::FromUser([this] { cmdStart_Click(); }); });
}

void JobRunner::LockControls(bool Restore) {
    if (Restore) {
        for (const auto& [widget, enabled] : savedWidgets) {
            if (widget) {
                widget->setEnabled(enabled);
            }
        }
        for (const auto& [action, enabled] : savedActions) {
            if (action) {
                action->setEnabled(enabled);
            }
        }
        if (savedTimerActive && f.tmrCompat) {
            f.tmrCompat->start();
        }
        return;
    }

    std::vector<QWidget*> controls;
    collectControls(&f, controls);
    savedWidgets.clear();
    for (QWidget* widget : controls) {
        // The widget's own setting, not the one it inherits from a disabled frame, so that a
        // control inside a disabled frame comes back as it was set.
        savedWidgets.emplace_back(widget, !widget->testAttribute(Qt::WA_ForceDisabled));
    }
    savedActions.clear();
    for (QMenu* menu : {f.mnuCompat, f.mnuBackup}) {
        if (!menu) {
            continue;
        }
        for (QAction* action : menu->actions()) {
            savedActions.emplace_back(action, action->isEnabled());
        }
    }
    savedTimerActive = f.tmrCompat && f.tmrCompat->isActive();

    for (QWidget* widget : controls) {
        if (!namesLeftEnabled().contains(widget->objectName())) {
            widget->setEnabled(false);
        }
    }
    for (const auto& entry : savedActions) {
        entry.first->setEnabled(false);
    }
    if (f.tmrCompat) {
        f.tmrCompat->stop();
    }
}

void JobRunner::prepareStatus(frmStatus& status) {
    if (f.optLAN->isChecked()) {
        status.chkShutdownPS2->setEnabled(true);
        setFromSetting(status.chkShutdownPS2, "TurnOffPS2");
    } else {
        status.chkShutdownPS2->setChecked(false);
        status.chkShutdownPS2->setEnabled(false);
    }
    // In this order: the boxes' own rules leave "Standby PC" when both are asked for.
    setFromSetting(status.chkShutdown, "TurnOffPC");
    setFromSetting(status.chkStandby, "StandbyPC");
    status.cmdStop->setText(QStringLiteral("Stop"));
    status.cmdStop->setEnabled(true);

    if (ReadSetting(QStringLiteral("StayOnTop")) == QLatin1String("1")) {
        // Set before the window is first shown: changing the flags of a shown window hides it.
        status.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    }
    // The native window first, so the frame is known and the centring counts it.
    status.winId();
    const QRect mine = f.frameGeometry();
    const QSize theirs = status.frameGeometry().size();
    status.move(mine.left() + mine.width() / 2 - theirs.width() / 2,
                mine.top() + mine.height() / 2 - theirs.height() / 2);
}

void JobRunner::runJobs(frmStatus& status) {
    ModMain& m = modMain();
    for (;;) {
        QCoreApplication::processEvents();
        const int rows = f.Jobs->Count();
        if (rows < m.CurrentJob + 1 || m.CurrentJob == std::numeric_limits<qint16>::max()) {
            break;
        }
        // Looked at right before each job, so a Stop that lands between two jobs starts no
        // further one. The jobs that ran keep the result their tool gave.
        if (m.StopRequested) {
            for (int job = m.CurrentJob + 1; job <= rows; ++job) {
                f.Jobs->SetResult(job, QStringLiteral("Aborted"));
            }
            break;
        }
        ++m.CurrentJob;
        f.Jobs->SelectRow(m.CurrentJob);
        status.lblTask->setText(
            QStringLiteral("Currently on Job %1 of %2").arg(m.CurrentJob).arg(rows));
        status.lblSpeed->setText(QStringLiteral("Speed: n/a"));
        status.lblRemaining->setText(QStringLiteral("n/a"));
        f.Jobs->SetResult(m.CurrentJob, QStringLiteral("Active"));
        m.JobDone = false;

        const JobRow row = f.Jobs->Row(m.CurrentJob);
        QString arguments;
        if (row.task == QLatin1String("Install")) {
            arguments = BuildInstallCommand(row);
        } else if (row.task == QLatin1String("Make ISO")) {
            arguments = BuildDumpCommand(row);
        } else {
            arguments = BuildCopyCommand(row, f.Jobs->SelectedTask());
        }
        f.Tool->HDL_Command(arguments);

        // The tool has ended: how it ended decides the row, never a "100%" on the way.
        const QString command = arguments.section(QLatin1Char(' '), 0, 0);
        f.Jobs->SetResult(
            m.CurrentJob,
            interpret::JudgeJobEnd(f.Tool->LastResult(), command, m.StopRequested).result);
        m.JobDone = true;
        if (m.CurrentJob >= rows) {
            // The last job's tool has ended: a Stop now could only spoil its row and the power
            // actions the user chose.
            status.cmdStop->setEnabled(false);
        }
    }
}

void JobRunner::takePowerActions(const frmStatus& status) {
    if (f.optLAN->isChecked() && status.chkShutdownPS2->isChecked()) {
        const QString address = f.txtIP->text();
        f.txtCommand->setText(QStringLiteral("poweroff ") + address);
        f.txtOutput->clear();
        // Returns when the tool has ended, so the console is off before the PC goes down.
        f.Tool->RunDirect(QStringLiteral("poweroff ") + QuoteIfSpaced(address));
    }
    if (status.chkShutdown->isChecked()) {
        hostPower().ShutdownHost();
    } else if (status.chkStandby->isChecked()) {
        hostPower().StandbyHost();
    }
}

void JobRunner::cmdStart_Click() {
    if (!ConnectionPanel::CheckToolPresent(f)) {
        return;
    }
    LockControls(false);

    // A fresh window per run: bars at 0, Stop unpressed.
    auto* status = new frmStatus(f);
    prepareStatus(*status);
    f.SetStatus(status);
    status->show();
    f.setWindowState(f.windowState() | Qt::WindowMinimized);

    for (int job = 1; job <= f.Jobs->Count(); ++job) {
        f.Jobs->SetResult(job, QStringLiteral("Pending"));
    }
    ModMain& m = modMain();
    m.CurrentJob = 0;
    m.JobsRunning = true;
    m.JobDone = true;
    m.StopRequested = false;

    runJobs(*status);

    LockControls(true);
    if (!m.StopRequested) {
        takePowerActions(*status);
    }
    f.Connection->cmdAttach_Click();

    status->CloseAtRunEnd();
    f.SetStatus(nullptr);
    status->deleteLater();
    f.setWindowState(f.windowState() & ~Qt::WindowMinimized);
    m.JobsRunning = false;
}
