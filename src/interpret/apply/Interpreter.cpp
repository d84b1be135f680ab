#include "interpret/apply/Interpreter.h"

#include "interpret/TextRules.h"
#include "shell/Dialogs.h"
#include "shell/frmMain.h"
#include "tool/modMain.h"

namespace {
void ShowConnectionLost(frmMain& f) {
    ShowMessage(&f, MsgIcon::Critical,
                QStringLiteral("An error has occurred and you must reload hdld_svr.elf on PS2."));
}
} // namespace

Interpreter::Interpreter(frmMain& main) : f(main) {}

void Interpreter::InterpretToolOutput(const QString& chunk) {
    ModMain& m = modMain();
    if (interpret::ContainsConnectionLost(chunk)) {
        if (!connectionLostShown) {
            ShowConnectionLost(f);
        }
        connectionLostShown = true;
        return;
    }
    // A listing awaited during a run (its closing refresh) is not the job's progress.
    const bool listing = m.AwaitingToc || m.AwaitingHddQuery || m.AwaitingOpticalQuery;
    if (m.JobsRunning && !listing && ApplyJobProgress(f, chunk)) {
        return;
    }
    if (m.AwaitingDiscInfo && ApplyDiscInfo(f, chunk)) {
        return;
    }
}

void Interpreter::CommandEnded(const ToolResult& result) {
    ModMain& m = modMain();
    // The text can be split between two reads, so no chunk held it whole.
    const bool connectionLost = interpret::ContainsConnectionLost(result.output);
    if (connectionLost && !connectionLostShown) {
        ShowConnectionLost(f);
    }
    connectionLostShown = false;

    if (result.end == ToolResult::End::FailedToStart) {
        // Nothing ran: the waiting caller learns it from HDL_Command's result.
        return;
    }
    if (!result.output.isEmpty()) {
        if (connectionLost) {
            // The listing it broke is not read.
            m.AwaitingHddQuery = m.AwaitingOpticalQuery = m.AwaitingFormatQuery = false;
        } else {
            if ((m.AwaitingHddQuery || m.AwaitingOpticalQuery) &&
                ApplyDriveQuery(f, result.output)) {
                return;
            }
            if (m.AwaitingFormatQuery) {
                ApplyFormatQuery(f, result.output);
            }
        }
    }
    if (m.AwaitingToc) {
        ApplyToc(f, result);
    }
}
