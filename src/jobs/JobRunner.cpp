#include "jobs/JobRunner.h"

#include <QElapsedTimer>

#include "chd/UnpackedImages.h"
#include "interpret/JobOutcome.h"
#include "interpret/ListedGames.h"
#include "interpret/TocParser.h"
#include "jobs/ChdImages.h"
#include "jobs/DesktopNotice.h"
#include "jobs/HostPower.h"
#include "jobs/InstallDma.h"
#include "jobs/JobCommands.h"
#include "jobs/JobList.h"
#include "jobs/JobReport.h"
#include "jobs/StatusWindowSlot.h"
#include "jobs/frmReport.h"
#include "jobs/frmStatus.h"
#include "settings/GameTitles.h"
#include "settings/HdlDumpConf.h"
#include "shell/Dialogs.h"
#include "shell/GuiSettings.h"
#include "shell/frmMain.h"
#include "tool/ConnectionState.h"
#include "tool/Paths.h"
#include "tool/QuietToolRun.h"
#include "tool/QuoteIfSpaced.h"
#include "tool/ToolGeneration.h"
#include "tool/ToolSession.h"
#include "tool/modMain.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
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

// A listing from a console that does not answer ends with the tool's own 10 s timeout.
constexpr int kSourceTocTimeoutMs = 30000;

bool IsCopyHddTask(const QString& task) {
    return task == QLatin1String("Copy to PS2") || task == QLatin1String("Copy to HDD");
}

// Disk-full outcomes in a row after which a run gives up on the rest.
constexpr int kDiskFullStop = 3;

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

JobRunner::JobRunner(frmMain& main, ToolSession& tool, JobList& queue, ConnectionState& connection,
                     const ListedGames& listed, StatusWindowSlot& status)
    : f(main), tool(tool), queue(queue), connection(connection), listed(listed),
      statusWindow(status) {
    // The whole run, its closing refresh included, is one command: "Start Job List" and the
    // other command buttons do nothing until it has ended.
    f.WhenJobBuilt(this, [this] {
        connect(f.cmdStart(), &QPushButton::clicked, this,
                [this] { ButtonCommand::FromUser([this] { cmdStart_Click(); }); });
    });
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
        held = false;
        emit ControlsRestored();
        return;
    }

    // A frame built during the run would come up usable and be left out of the restore.
    f.fmBrowse();
    f.fmJob();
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
    held = true;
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
        const int rows = queue.Count();
        if (rows < m.CurrentJob + 1 || m.CurrentJob == std::numeric_limits<qint16>::max()) {
            break;
        }
        // Looked at right before each job, so a Stop that lands between two jobs starts no
        // further one. The jobs that ran keep the result their tool gave.
        if (m.StopRequested) {
            for (int job = m.CurrentJob + 1; job <= rows; ++job) {
                queue.SetResult(job, QStringLiteral("Aborted"));
                logJob(job);
            }
            break;
        }
        if (diskFullInARow >= kDiskFullStop) {
            // The disk is full: the rest would fail the same way, one after another all night.
            for (int job = m.CurrentJob + 1; job <= rows; ++job) {
                queue.SetResult(job, jobs::SkippedDiskFullText());
                logJob(job);
            }
            break;
        }
        ++m.CurrentJob;
        if (skipped.contains(m.CurrentJob)) {
            // Already on its disk: the row keeps its "Skipped" and nothing runs.
            logJob(m.CurrentJob);
            continue;
        }
        queue.SelectRow(m.CurrentJob);
        status.lblTask->setText(
            QStringLiteral("Currently on Job %1 of %2").arg(m.CurrentJob).arg(rows));
        status.lblSpeed->setText(QStringLiteral("Speed: n/a"));
        status.lblRemaining->setText(QStringLiteral("n/a"));
        queue.SetResult(m.CurrentJob, QStringLiteral("Active"));
        m.JobDone = false;

        const JobRow row = queue.Row(m.CurrentJob);
        QString result;
        // An install from a CHD installs its unpacked image; the row keeps showing the CHD.
        const bool fromChd = row.task == QLatin1String("Install") && IsChdPath(row.source);
        JobRow toRun = row;
        const bool ready = !fromChd || unpackForJob(toRun, status, result);
        if (const std::optional<QString> arguments =
                ready ? commandFor(toRun, status, result) : std::nullopt) {
            tool.HDL_Command(*arguments);
            // The tool has ended: how it ended decides the row, never a "100%" on the way.
            const QString command = arguments->section(QLatin1Char(' '), 0, 0);
            result = interpret::JudgeJobEnd(tool.LastResult(), command, m.StopRequested).result;
            if (IsCopyHddTask(row.task)) {
                result = copyHddResult(row, result);
            }
        }
        if (fromChd) {
            // However the job ended, its unpacked image is not kept.
            chd::RemoveUnpacked(row.source, ChdUnpackFolder());
        }
        const interpret::JobOutcome outcome{result, result == QLatin1String("Complete")};
        queue.SetResult(m.CurrentJob, outcome.result);
        m.JobDone = true;
        logJob(m.CurrentJob);
        diskFullInARow = jobs::IsDiskFullResult(outcome.result) ? diskFullInARow + 1 : 0;
        if (m.CurrentJob >= rows) {
            // The last job's tool has ended: a Stop now could only spoil its row and the power
            // actions the user chose.
            status.cmdStop->setEnabled(false);
        }
    }
}

std::optional<QString> JobRunner::commandFor(const JobRow& row, frmStatus& status,
                                             QString& result) {
    if (row.task == QLatin1String("Install")) {
        const ToolCapabilities& caps = toolGeneration().AwaitCapabilities();
        InstallOptions options;
        if (caps.generation != ToolBuild::NotFound) {
            options.dmaAccepted = caps.dmaAccepted;
            options.dmaRequired = caps.dmaRequired;
        }
        if (options.dmaRequired) {
            QByteArray conf;
            QFile file(DefaultHdlDumpConfPath());
            if (file.open(QIODevice::ReadOnly)) {
                conf = file.readAll();
            }
            options.defaultDma = DefaultDmaFromConf(conf);
        }
        return BuildInstallCommand(row, options);
    }
    if (row.task == QLatin1String("Make ISO")) {
        return BuildDumpCommand(row);
    }
    if (!IsCopyHddTask(row.task)) {
        return BuildCopyCommand(row);
    }
    // The game's letter depends on its place among the source's games, so that place is read
    // now from the source itself: the list on screen may be of another disk, or older than
    // the queue. The listing is part of the job, not a refresh: it changes no list or flag.
    toolGeneration().AwaitCapabilities();
    // A stop asked while the generation was still being learnt must not wait out the listing.
    if (modMain().StopRequested) {
        result = QStringLiteral("Aborted");
        return std::nullopt;
    }
    QuietToolRun toc;
    // StopAsked, not the button: Escape and closing the program stop without a click.
    const QMetaObject::Connection stop =
        connect(&status, &frmStatus::StopAsked, &toc, &QuietToolRun::Cancel);
    const ToolResult listing = toc.Run(ToolPath(), {QStringLiteral("hdl_toc"), row.source},
                                       AppDir(), kSourceTocTimeoutMs);
    disconnect(stop);
    if (modMain().StopRequested) {
        result = QStringLiteral("Aborted");
        return std::nullopt;
    }
    if (!listing.succeeded()) {
        result = interpret::JudgeJobEnd(listing, QStringLiteral("hdl_toc"), false).result;
        return std::nullopt;
    }
    const interpret::TocResult parsed = interpret::ParseToc(listing.output);
    QStringList titles;
    for (const interpret::TocGame& game : parsed.games) {
        titles << game.title;
    }
    const std::optional<QString> selection = CopySelection(titles, row.name);
    if (!selection) {
        result = QStringLiteral("Error (game not found on the source)");
        return std::nullopt;
    }
    return BuildCopyHddCommand(row, *selection);
}

bool JobRunner::unpackForJob(JobRow& row, frmStatus& status, QString& result) {
    const QString folder = ChdUnpackFolder();
    const int job = modMain().CurrentJob;
    if (const QString image = chd::UnpackedImage(row.source, folder); !image.isEmpty()) {
        row.source = image;
        return true;
    }
    queue.SetResult(job, QStringLiteral("Unpacking..."));
    chd::ChdUnpack unpack;
    connect(&status, &frmStatus::StopAsked, &unpack, &chd::ChdUnpack::Cancel);
    // The main window is minimised during a run: the status window tells of the unpack.
    status.lblRemaining->setText(QStringLiteral("Unpacking..."));
    connect(&unpack, &chd::ChdUnpack::Progress, &status, [&status](double percent) {
        if (percent >= 0) {
            status.prgCurrent->setValue(static_cast<int>(percent));
            status.lblRemaining->setText(
                QStringLiteral("Unpacking... %1%").arg(static_cast<int>(percent)));
        }
    });
    const chd::UnpackResult unpacked = unpack.Run(row.source, folder);
    status.prgCurrent->setValue(0);
    status.lblRemaining->setText(QStringLiteral("n/a"));
    if (modMain().StopRequested || unpacked.end == chd::UnpackResult::End::Canceled) {
        result = QStringLiteral("Aborted");
        return false;
    }
    if (!unpacked.ok()) {
        result = QStringLiteral("Error (") + ChdUnpackProblem(unpacked, row.source) +
                 QLatin1Char(')');
        return false;
    }
    queue.SetResult(job, QStringLiteral("Active"));
    row.source = unpacked.image;
    return true;
}

QString JobRunner::copyHddResult(const JobRow& row, const QString& judged) const {
    if (judged == QLatin1String("Aborted")) {
        return judged;
    }
    // copy_hdd exits 0 also when it copied nothing; only its own words tell what it did.
    if (const std::optional<QString> said = CopyHddOutcome(tool.LastOutput(), row.name)) {
        return *said;
    }
    return judged == QLatin1String("Complete") ? QStringLiteral("Error (the game was not copied)")
                                               : judged;
}

void JobRunner::takePowerActions(const frmStatus& status) {
    if (f.optLAN->isChecked() && status.chkShutdownPS2->isChecked()) {
        const QString address = f.txtIP->text();
        f.txtCommand()->setText(QStringLiteral("poweroff ") + address);
        f.txtOutput()->clear();
        // Returns when the tool has ended, so the console is off before the PC goes down.
        tool.RunDirect(QStringLiteral("poweroff ") + QuoteIfSpaced(address));
    }
    if (status.chkShutdown->isChecked()) {
        hostPower().ShutdownHost();
    } else if (status.chkStandby->isChecked()) {
        hostPower().StandbyHost();
    }
}

void JobRunner::logJob(int index) {
    QFile log(AppDir() + QStringLiteral("ps2deck-jobs.log"));
    // One write per line in append mode, so lines of a run cut short stay whole.
    if (log.open(QIODevice::WriteOnly | QIODevice::Append)) {
        log.write(
            (jobs::JobLogLine(QDateTime::currentDateTime(), queue.Row(index)) + QLatin1Char('\n'))
                .toUtf8());
    }
}

QString JobRunner::sizeText(qint64 kilobytes) {
    return QString::number(static_cast<double>(kilobytes) / 1048576.0, 'f', 1) +
           QStringLiteral(" GB");
}

// One form of a startup for comparing: "SLUS_203.12" and "slus-20312" name the same game.
QString JobRunner::startupKey(const QString& startup) {
    const QString id = titles::NormalizeGameId(startup);
    return id.isEmpty() ? startup.trimmed().toUpper() : id;
}

bool JobRunner::checkBeforeRun() {
    skipped.clear();
    const QString disk = listed.ListedOn();
    if (disk.isEmpty()) {
        return true;
    }
    QSet<QString> startups;
    for (const interpret::TocGame& game : listed.Games()) {
        if (!game.startup.isEmpty()) {
            startups.insert(startupKey(game.startup));
        }
    }
    QStringList already;
    qint64 neededKb = 0;
    for (int index = 1; index <= queue.Count(); ++index) {
        const JobRow row = queue.Row(index);
        if (row.task != QLatin1String("Install") || row.destination != disk) {
            continue;
        }
        if (!row.startup.isEmpty() && startups.contains(startupKey(row.startup))) {
            skipped.insert(index);
            already << row.name;
            continue;
        }
        neededKb += queue.SizeKb(index);
    }
    if (!already.isEmpty()) {
        const QString games = already.size() == 1
                                  ? QStringLiteral("1 game is")
                                  : QString::number(already.size()) + QStringLiteral(" games are");
        const QString text = games + QStringLiteral(" already on ") + disk +
                             QStringLiteral(" and will be skipped: ") +
                             already.join(QStringLiteral(", "));
        if (ShowMessage(&f, MsgIcon::Warning, text, MsgButtons::OkCancel) != MsgAnswer::Ok) {
            skipped.clear();
            return false;
        }
    }
    const qint64 freeMb = listed.FreeMb();
    if (freeMb >= 0 && neededKb > freeMb * 1024) {
        const QString text = QStringLiteral("The queue needs %1; %2 is free on %3. Start anyway?")
                                 .arg(sizeText(neededKb), sizeText(freeMb * 1024), disk);
        if (ShowMessage(&f, MsgIcon::Warning, text, MsgButtons::YesNo) != MsgAnswer::Yes) {
            skipped.clear();
            return false;
        }
    }
    return true;
}

void JobRunner::showReport(qint64 runMs) {
    const QString text = jobs::RunReport(queue.Rows());
    auto* report = new frmReport(f.windowTitle(), text, &f);
    report->show();
    // An overnight queue ends behind other windows: the desktop says how it went.
    if (runMs > DesktopNotice::LongRunMs) {
        DesktopNotice::RunEnded(text.section(QLatin1Char('\n'), 0, 0));
    }
}

void JobRunner::cmdStart_Click() {
    if (!connection.CheckTool()) {
        return;
    }
    if (!checkBeforeRun()) {
        return;
    }
    LockControls(false);

    // A fresh window per run: bars at 0, Stop unpressed.
    auto* status = new frmStatus(tool);
    prepareStatus(*status);
    statusWindow.Set(status);
    status->show();
    f.setWindowState(f.windowState() | Qt::WindowMinimized);

    for (int job = 1; job <= queue.Count(); ++job) {
        queue.SetResult(job, skipped.contains(job) ? jobs::SkippedInstalledText()
                                                   : QStringLiteral("Pending"));
    }
    diskFullInARow = 0;
    ModMain& m = modMain();
    m.CurrentJob = 0;
    m.JobsRunning = true;
    m.JobDone = true;
    m.StopRequested = false;

    QElapsedTimer runTime;
    runTime.start();
    DesktopNotice::RunProgress(0.0, true);
    runJobs(*status);
    DesktopNotice::RunProgress(0.0, false);
    // However the loop ended (the last job, skipped rows, a Stop), no job tool runs any more.
    status->cmdStop->setEnabled(false);

    LockControls(true);
    showReport(runTime.elapsed());
    // A close asked for during the run skips the run's own end steps: the program exits.
    const bool closing = tool.Closing();
    if (!m.StopRequested && !closing) {
        takePowerActions(*status);
    }
    if (!closing) {
        connection.RefreshListing();
    }

    status->CloseAtRunEnd();
    statusWindow.Set(nullptr);
    status->deleteLater();
    f.setWindowState(f.windowState() & ~Qt::WindowMinimized);
    m.JobsRunning = false;
    emit RunFinished();
}
