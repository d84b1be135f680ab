#pragma once
#include "interpret/ListingOutcome.h"
#include "tool/ToolResult.h"

#include <QString>
#include <optional>

class frmMain;
namespace interpret {
struct QueryResult;
}

// Reads every chunk of tool output into the windows according to the awaiting flags, in the
// fixed order of the branches. Listings ("query", "hdl_toc") are read once, from the whole
// output, when their command has ended: a listing longer than one chunk is then read whole.
class Interpreter {
public:
    explicit Interpreter(frmMain& main);

    // One chunk as it arrives: connection lost, job progress, disc info.
    void InterpretToolOutput(const QString& chunk);
    // A command that has ended: the connection-lost message when no single chunk held its text,
    // then drive lists, format list and TOC from the whole output and the exit status.
    void CommandEnded(const ToolResult& result);

    // What the awaited "hdl_toc" lists; the refresh sets it before it runs the tool.
    interpret::ListingTarget TocTarget;
    // What the game list shows now; empty once the list was reset.
    std::optional<interpret::ListingTarget> ShownListing;
    // How the last awaited "hdl_toc" ended, for the refresh that waits for it.
    interpret::ListingVerdict::Row LastTocRow = interpret::ListingVerdict::Row::Shown;

private:
    frmMain& f;
    // The connection-lost message was shown for a chunk of the running command.
    bool connectionLostShown = false;
};

// The branches, each a pure parse (interpret/) followed by writing the result into widgets.
// Each returns true when it ends the interpretation of its text.
bool ApplyDriveQuery(frmMain& f, const QString& wholeOutput);
void ApplyFormatQuery(frmMain& f, const QString& wholeOutput);
// The same two branches fed with the lists of discovered devices (Linux has no "query").
bool ApplyDriveQuery(frmMain& f, const interpret::QueryResult& result);
void ApplyFormatQuery(frmMain& f, const interpret::QueryResult& result);
// The listing when its tool exited with code 0, else the refresh-failure message and the kept
// or reset game list.
void ApplyToc(frmMain& f, const ToolResult& result);
bool ApplyJobProgress(frmMain& f, const QString& chunk);
bool ApplyDiscInfo(frmMain& f, const QString& chunk);

// Empties the game list and the space figures and disables the five game buttons; the list then
// shows no disk.
void ResetListing(frmMain& f);
