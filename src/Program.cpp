#include "Program.h"

#include "ProgramParts.h"
#include "chd/ChdUnpack.h"
#include "chd/UnpackedImages.h"
#include "interpret/Interpreter.h"
#include "interpret/TextRules.h"
#include "interpret/ToolGenerationParser.h"
#include "jobs/ApplyJobProgress.h"
#include "jobs/ChdImages.h"
#include "jobs/JobList.h"
#include "jobs/JobRunner.h"
#include "jobs/StatusWindowSlot.h"
#include "jobs/frmStatus.h"
#include "panels/AddManyPanel.h"
#include "panels/ApplyDiscInfo.h"
#include "panels/ApplyDriveQuery.h"
#include "panels/ApplyToc.h"
#include "panels/BrowsePanel.h"
#include "panels/ConnectionPanel.h"
#include "panels/DiskImagePanel.h"
#include "panels/InstallPanel.h"
#include "panels/MakeIsoPanel.h"
#include "settings/SettingsWindowKeeper.h"
#include "shell/ActivityPane.h"
#include "shell/Controls.h"
#include "shell/GameListModel.h"
#include "shell/GuiSettings.h"
#include "shell/ToolMessageBoxes.h"
#include "shell/WindowFonts.h"
#include "shell/frmMain.h"
#include "tool/Paths.h"
#include "tool/ToolGeneration.h"
#include "tool/ToolSession.h"
#include "tool/cStdIO.h"
#include "tool/modMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {
// How long the start-up waits for the window's first paint before it probes the tool anyway.
constexpr int kProbeWithoutPaintMs = 1000;

// A stored coordinate that is not a plain number leaves the platform's place.
bool readCoordinate(const QString& text, int& twips) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (ok) {
        twips = value;
    }
    return ok;
}
} // namespace

ProgramParts::ProgramParts() = default;
ProgramParts::~ProgramParts() = default;

void ProgramParts::StopJobs() {
    frmStatus* shown = status->Window();
    if (shown && shown->cmdStop->isEnabled()) {
        shown->cmdStop_Click();
    } else {
        modMain().StopRequested = true;
        tool->ShowToolConsole();
    }
}

void ProgramParts::EndWork() {
    jobs->SaveQueue();
    // Queued CHD jobs unpack again when they run; nothing unpacked outlives the program.
    chd::ChdUnpack::AbortAll();
    chd::RemoveUnpackedOfThisRun();
    connection->PowerOffAtExit();
    // After the power-off, which may still read the console's address; no command follows.
    // An attached NBD export or disk image leaves no mount, loop device or process behind.
    connection->DetachNbd();
    images->Detach();
}

void ProgramParts::HideOtherWindows() {
    settings->Hide();
    if (frmStatus* shown = status->Window()) {
        shown->hide();
    }
}

ProgramParts& PartsOf(const frmMain& main) {
    return static_cast<ProgramParts&>(*main.AdoptedParts());
}

frmMain* BuildProgram() {
    // The windows' font is the program's. Pop-up menus and message boxes are windows of their
    // own that would otherwise take the platform's font, and a line edit lays its text out once
    // in the program's font before it takes its window's: no other family is loaded at start.
    QApplication::setFont(WindowFont());
    auto* main = new frmMain();
    auto owned = std::make_unique<ProgramParts>();
    ProgramParts* parts = owned.get();
    frmMain& f = *main;

    // The one tool session for the window's life; the tool runs in the program's folder.
    SetToolGenerationReader(&interpret::ParseToolGeneration);
    parts->tool = std::make_unique<ToolSession>(main);
    ToolSession& tool = *parts->tool;
    tool.Runner()->SetWorkingDirectory(AppDir());
    parts->status = std::make_unique<StatusWindowSlot>();
    parts->jobs = std::make_unique<JobList>(f);
    parts->messages = std::make_unique<ToolMessageBoxes>(f);
    parts->progress = std::make_unique<JobProgressApplier>(*parts->status, *parts->jobs);
    parts->discInfo = std::make_unique<DiscInfoApplier>(f);
    parts->drives = std::make_unique<DriveQueryApplier>(f);
    // The connection panel is built after the interpreter that reads its listings.
    parts->listing = std::make_unique<TocApplier>(
        f, [parts] { return parts->connection ? parts->connection->CurrentTarget() : QString(); });
    parts->interpreter = std::make_unique<Interpreter>(
        InterpreterViews{*parts->messages, *parts->progress, *parts->discInfo, *parts->drives,
                         *parts->listing, [parts]() -> FormatDiskList* {
                             return parts->settings ? parts->settings->FormatDisks() : nullptr;
                         }});
    Interpreter& interpreter = *parts->interpreter;
    parts->activity = std::make_unique<ActivityPane>(f, tool, interpreter);
    // A close asked for while the tool ran completes once it has ended.
    QObject::connect(&tool, &ToolSession::ended, main, [main] {
        if (main->ClosePending()) {
            QTimer::singleShot(0, main, [main] { main->RunEnded(); });
        }
    });

    JobList& jobs = *parts->jobs;
    parts->connection = std::make_unique<ConnectionPanel>(f, tool, interpreter);
    ConnectionPanel& connection = *parts->connection;
    parts->images = std::make_unique<DiskImagePanel>(f, connection);
    connection.UseImages(*parts->images);
    parts->install =
        std::make_unique<InstallPanel>(f, tool, interpreter, jobs, connection, [parts] {
            return parts->runner && parts->runner->ControlsHeld();
        });
    parts->browse = std::make_unique<BrowsePanel>(f, tool, jobs, connection);
    parts->makeIso = std::make_unique<MakeIsoPanel>(f, jobs, connection);
    parts->addMany = std::make_unique<AddManyPanel>(f, tool, jobs, connection, *parts->install);
    parts->runner =
        std::make_unique<JobRunner>(f, tool, jobs, connection, *f.Games, *parts->status);
    // A close asked for during a run completes once the run is over.
    QObject::connect(parts->runner.get(), &JobRunner::RunFinished, main,
                     [main] { main->RunEnded(); });
    // The run gives the controls back as they were before it; what a probe during it found about
    // the tool applies on top.
    QObject::connect(parts->runner.get(), &JobRunner::ControlsRestored, main, [parts] {
        parts->install->ShowToolCapabilities(toolGeneration().Capabilities());
        parts->browse->ShowToolCapabilities(toolGeneration().Capabilities());
    });
    parts->settings = std::make_unique<SettingsWindowKeeper>(SettingsWindowParts{
        f,
        tool,
        interpreter,
        connection,
        [status = parts->status.get()]() -> QWidget* { return status->Window(); },
        {}});
    QObject::connect(f.cmdSettings, &QPushButton::clicked, main,
                     [keeper = parts->settings.get()] { keeper->Show(); });
    main->AdoptParts(std::move(owned), tool);
    return main;
}

frmMain* Main() {
    frmMain* main = BuildProgram();
    PartsOf(*main).settings->Load();
    main->SetHeightTwips(frmMain::kHeightCompact);

    const QString xpos = ReadSetting(QStringLiteral("xpos"));
    if (!xpos.isEmpty()) {
        int left = 0;
        int top = 0;
        if (readCoordinate(xpos, left) &&
            readCoordinate(ReadSetting(QStringLiteral("ypos")), top)) {
            main->MoveToTwips(left, top);
        }
    }

    const QString ip = ReadSetting(QStringLiteral("IP"));
    main->txtIP->setText(ip.isEmpty() ? QStringLiteral("192.168.1.10") : ip);

    const qint64 viewOutput = interpret::RoundHalfEven(
        interpret::NumericValue(ReadSetting(QStringLiteral("ViewOutput"))));
    main->chkOutput->setChecked(viewOutput == 1);

    // The size the user gave the window; the smallest form where none was kept.
    int width = 0;
    int height = 0;
    if (readCoordinate(ReadSetting(QStringLiteral("width")), width) &&
        readCoordinate(ReadSetting(QStringLiteral("height")), height)) {
        main->ResizeTwips(width, height);
    }

    main->show();
    PartsOf(*main).jobs->LoadSavedQueue();
    // What a run that did not end normally left of its unpacked CHDs.
    chd::RemoveOldUnpacked(ChdUnpackFolder());
    // Once the window is painted, so neither the start nor its first paint waits for the tool's
    // fork and exec; a command that needs the tool before then starts the probe itself.
    toolGeneration().StartSoon();
    AfterFirstPaint(main, [] { toolGeneration().StartIfPending(); });
    // A window started on another desktop, or hidden at once, is not painted until it is seen;
    // what the tool can do is learnt all the same.
    QTimer::singleShot(kProbeWithoutPaintMs, main, [] { toolGeneration().StartIfPending(); });
    return main;
}
