#pragma once
#include "shell/frmMain.h"

#include <memory>

class ActivityPane;
class DiscInfoApplier;
class DriveQueryApplier;
class JobProgressApplier;
class TocApplier;
class ToolMessageBoxes;
class AddManyPanel;
class BrowsePanel;
class ConnectionPanel;
class DiskImagePanel;
class InstallPanel;
class Interpreter;
class JobList;
class JobRunner;
class MakeIsoPanel;
class SettingsWindowKeeper;
class StatusWindowSlot;
class ToolSession;

// The parts of the program that live as long as its main window. Main() builds and wires them;
// the window keeps them and takes them down before its own controls, which a part may still
// reach while it ends. They end in the reverse order of their declaration.
struct ProgramParts final : WindowParts {
    ProgramParts();
    ~ProgramParts() override;

    void StopJobs() override;
    void EndWork() override;
    void HideOtherWindows() override;

    std::unique_ptr<ToolSession> tool;
    // The status window while a job run lasts.
    std::unique_ptr<StatusWindowSlot> status;
    // What the interpreter writes into: the windows' side of each of its branches.
    std::unique_ptr<ToolMessageBoxes> messages;
    std::unique_ptr<JobProgressApplier> progress;
    std::unique_ptr<DiscInfoApplier> discInfo;
    std::unique_ptr<DriveQueryApplier> drives;
    std::unique_ptr<TocApplier> listing;
    std::unique_ptr<Interpreter> interpreter;
    std::unique_ptr<ActivityPane> activity;
    std::unique_ptr<JobList> jobs;
    std::unique_ptr<ConnectionPanel> connection;
    std::unique_ptr<DiskImagePanel> images;
    std::unique_ptr<InstallPanel> install;
    std::unique_ptr<BrowsePanel> browse;
    std::unique_ptr<MakeIsoPanel> makeIso;
    std::unique_ptr<AddManyPanel> addMany;
    std::unique_ptr<JobRunner> runner;
    // Ends first: the settings window still reaches the parts above while it goes.
    std::unique_ptr<SettingsWindowKeeper> settings;
};

// The parts Main() wired around the window (as tests and benchmarks reach them).
ProgramParts& PartsOf(const frmMain& main);
