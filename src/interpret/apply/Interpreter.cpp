#include "interpret/apply/Interpreter.h"

#include "interpret/TextRules.h"
#include "shell/Dialogs.h"
#include "shell/frmMain.h"
#include "tool/modMain.h"

Interpreter::Interpreter(frmMain& main) : f(main) {}

void Interpreter::InterpretToolOutput(const QString& chunk) {
    ModMain& m = modMain();
    if (interpret::ContainsConnectionLost(chunk)) {
        ShowMessage(&f, MsgIcon::Critical,
                    QStringLiteral("An error has occurred and you must reload hdld_svr.elf on PS2."));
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

void Interpreter::CommandEnded(const QString& wholeOutput) {
    ModMain& m = modMain();
    if (wholeOutput.isEmpty()) {
        // Nothing arrived: the waiting caller learns it from HDL_Command's result.
        return;
    }
    if (interpret::ContainsConnectionLost(wholeOutput)) {
        // Already reported as it arrived; the listing it broke is not read.
        m.AwaitingHddQuery = m.AwaitingOpticalQuery = m.AwaitingFormatQuery = m.AwaitingToc =
            false;
        return;
    }
    if ((m.AwaitingHddQuery || m.AwaitingOpticalQuery) && ApplyDriveQuery(f, wholeOutput)) {
        return;
    }
    if (m.AwaitingFormatQuery) {
        ApplyFormatQuery(f, wholeOutput);
    }
    if (m.AwaitingToc) {
        ApplyToc(f, wholeOutput);
    }
}
