#pragma once
#include "interpret/FormatDiskList.h"
#include "interpret/InterpreterViews.h"
#include "interpret/ListingOutcome.h"
#include "tool/ToolResult.h"

#include <QString>
#include <functional>
#include <optional>

namespace interpret {
struct QueryResult;
}

// The views the interpreter writes into. The format tool's list comes and goes with the
// settings window, so it is asked for each time (nullptr while the window is not loaded).
struct InterpreterViews {
    ToolMessageView& messages;
    JobProgressView& progress;
    DiscInfoView& discInfo;
    DriveListView& drives;
    ListingView& listing;
    std::function<FormatDiskList*()> formatDisks;
};

// Reads every chunk of tool output into the views according to the awaiting flags, in the
// fixed order of the branches. Listings ("query", "hdl_toc") are read once, from the whole
// output, when their command has ended: a listing longer than one chunk is then read whole.
class Interpreter {
public:
    explicit Interpreter(InterpreterViews views);

    // One chunk as it arrives: connection lost, job progress, disc info.
    void InterpretToolOutput(const QString& chunk);
    // A command that has ended: the connection-lost message when no single chunk held its text,
    // then drive lists, format list and TOC from the whole output and the exit status.
    void CommandEnded(const ToolResult& result);

    // The drive-list and format-list branches fed with the lists of discovered devices (Linux
    // has no "query"). ApplyDriveQuery is true when it ended the reading with a warning.
    bool ApplyDriveQuery(const interpret::QueryResult& result);
    void ApplyFormatQuery(const interpret::QueryResult& result);
    // Empties the game list and the space figures and disables the five game buttons; the list
    // then shows no disk.
    void ResetListing();

    // What the awaited "hdl_toc" lists; the refresh sets it before it runs the tool.
    interpret::ListingTarget TocTarget;
    // What the game list shows now; empty once the list was reset.
    std::optional<interpret::ListingTarget> ShownListing;
    // How the last awaited "hdl_toc" ended, for the refresh that waits for it.
    interpret::ListingVerdict::Row LastTocRow = interpret::ListingVerdict::Row::Shown;

private:
    // The listing when its tool exited with code 0, else the refresh-failure message and the
    // kept or reset game list.
    void applyToc(const ToolResult& ended);
    // True when the chunk ends with a job's outcome text: the row is written at the tool's end.
    bool applyJobProgress(const QString& chunk);
    void showConnectionLost();

    InterpreterViews views;
    // The connection-lost message was shown for a chunk of the running command.
    bool connectionLostShown = false;
};
