/*
 * Routes tool output to the views in two stages: single chunks give live messages and figures
 * while a command runs, and its whole output is read once it has ended. The awaiting flags in
 * ModMain, shared with the code that starts commands, choose the branches. A listing is judged
 * before it is parsed, and ShownListing records whose games are on display, so that a later
 * failure can decide whether they stay.
 */
#include "interpret/Interpreter.h"

#include "interpret/DiscInfoParser.h"
#include "interpret/JobProgressParser.h"
#include "interpret/QueryParser.h"
#include "interpret/TextRules.h"
#include "interpret/TocParser.h"
#include "tool/modMain.h"

Interpreter::Interpreter(InterpreterViews views) : views(std::move(views)) {}

void Interpreter::showConnectionLost() {
    views.messages.ShowToolMessage(
        ToolMessageView::Icon::Critical,
        QStringLiteral("An error has occurred and you must reload hdld_svr.elf on PS2."));
}

void Interpreter::InterpretToolOutput(const QString& chunk) {
    ModMain& m = modMain();
    if (interpret::ContainsConnectionLost(chunk)) {
        // Several chunks of one command can hold the text: the flag limits it to one message,
        // while each such chunk is still dropped unread.
        if (!connectionLostShown) {
            showConnectionLost();
        }
        connectionLostShown = true;
        return;
    }
    // A listing awaited during a run (its closing refresh) is not the job's progress.
    const bool listing = m.AwaitingToc || m.AwaitingHddQuery || m.AwaitingOpticalQuery;
    if (m.JobsRunning && !listing && applyJobProgress(chunk)) {
        return;
    }
    if (m.AwaitingDiscInfo && views.discInfo.ShowDiscInfo(interpret::ParseDiscInfo(chunk))) {
        return;
    }
}

bool Interpreter::applyJobProgress(const QString& chunk) {
    const interpret::JobProgress progress = interpret::ParseJobProgress(chunk);
    if (!progress.outcome.isEmpty()) {
        // The row is written when the tool has ended, from its exit status.
        return true;
    }
    // Returning false after the figures are shown lets the same chunk go on to the disc-info
    // branch.
    views.progress.ShowJobProgress(progress);
    return false;
}

void Interpreter::CommandEnded(const ToolResult& result) {
    ModMain& m = modMain();
    // The text can be split between two reads, so no chunk held it whole.
    const bool connectionLost = interpret::ContainsConnectionLost(result.output);
    if (connectionLost && !connectionLostShown) {
        showConnectionLost();
    }
    // Cleared before the early returns below, or a connection lost in the next command would be
    // reported by no message.
    connectionLostShown = false;

    if (result.end == ToolResult::End::FailedToStart) {
        // Nothing ran: the waiting caller learns it from HDL_Command's result.
        return;
    }
    if (!result.output.isEmpty()) {
        // AwaitingToc is not cleared with the others, because applyToc still has to judge the
        // failure and clear it.
        if (connectionLost) {
            // The listing it broke is not read.
            m.AwaitingHddQuery = m.AwaitingOpticalQuery = m.AwaitingFormatQuery = false;
        } else {
            // A warning from the drive view ends the reading, so neither the format list nor an
            // awaited table of contents is handled after it.
            if ((m.AwaitingHddQuery || m.AwaitingOpticalQuery) &&
                ApplyDriveQuery(interpret::ParseQuery(result.output))) {
                return;
            }
            if (m.AwaitingFormatQuery) {
                ApplyFormatQuery(interpret::ParseQuery(result.output));
            }
        }
    }
    if (m.AwaitingToc) {
        applyToc(result);
    }
}

bool Interpreter::ApplyDriveQuery(const interpret::QueryResult& result) {
    return views.drives.ShowDriveLists(result);
}

void Interpreter::ApplyFormatQuery(const interpret::QueryResult& result) {
    if (FormatDiskList* disks = views.formatDisks ? views.formatDisks() : nullptr) {
        for (const QString& entry : result.formatDisks) {
            disks->AddFormatDisk(entry);
        }
    }
    // Cleared even when no window was there to take the entries.
    modMain().AwaitingFormatQuery = false;
}

void Interpreter::ResetListing() {
    views.listing.ClearListing();
    ShownListing.reset();
}

void Interpreter::applyToc(const ToolResult& ended) {
    // Cleared first, so that no return path below leaves the listing awaited.
    modMain().AwaitingToc = false;
    const interpret::ListingVerdict verdict = interpret::JudgeListing(ended, TocTarget);
    LastTocRow = verdict.row;
    using Action = interpret::ListingVerdict::Action;
    switch (verdict.action) {
    case Action::Show:
        break;
    case Action::LeaveAlone:
        return;
    case Action::KeepIfSameTarget:
    case Action::Reset:
        // If disk A is shown and reading disk B fails, the games of A must not stay under B. An
        // empty ShownListing differs from every target and resets too.
        if (verdict.action == Action::Reset || ShownListing != TocTarget) {
            ResetListing();
        }
        // The connection-lost message is shown for every command, once.
        if (!verdict.message.isEmpty() &&
            verdict.row != interpret::ListingVerdict::Row::ConnectionLost) {
            views.messages.ShowToolMessage(verdict.icon == interpret::ListingVerdict::Icon::Critical
                                               ? ToolMessageView::Icon::Critical
                                               : ToolMessageView::Icon::Warning,
                                           verdict.message);
        }
        return;
    }
    const interpret::TocResult result = interpret::ParseToc(ended.output);
    // A disk without games still gives its space figures, so an empty game list alone does not
    // stop the update.
    if (result.games.isEmpty() && !result.hasSpace) {
        // Not a table of contents at all: keep what is shown.
        return;
    }
    views.listing.ShowListing(result);
    ShownListing = TocTarget;
}
