#include "shell/ActivityPane.h"

#include "interpret/AnsiEscapes.h"
#include "interpret/Interpreter.h"
#include "shell/Dialogs.h"
#include "shell/frmMain.h"
#include "tool/modMain.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <algorithm>

ActivityPane::ActivityPane(frmMain& main, ToolSession& session, Interpreter& interpreter)
    : QObject(&main), f(main), interpret(interpreter) {
    connect(&session, &ToolSession::commandStarted, this, &ActivityPane::commandStarted);
    connect(&session, &ToolSession::chunk, this, &ActivityPane::chunk);
    connect(&session, &ToolSession::ended, this, &ActivityPane::ended);
    connect(&session, &ToolSession::notice, this, &ActivityPane::notice);
    connect(f.chkOutput, &QCheckBox::toggled, this, &ActivityPane::Refresh);
    paced.setSingleShot(true);
    paced.setTimerType(Qt::PreciseTimer);
    connect(&paced, &QTimer::timeout, this, &ActivityPane::Refresh);
    // The pane is built when first needed; it comes up with the command of the last run. Its
    // output stays empty until the pane is open, as it does in a built pane that is closed.
    f.WhenOutputBuilt(this, [this] { f.txtCommand()->setText(lastCommand); });
}

bool ActivityPane::paneOpen() const {
    return f.chkOutput->isChecked();
}

void ActivityPane::commandStarted(const QString& text) {
    lastCommand = text;
    lastChunk.clear();
    stale = false;
    if (f.OutputBuilt()) {
        f.txtCommand()->setText(text);
        f.txtOutput()->clear();
    }
}

void ActivityPane::chunk(const QString& text) {
    lastChunk = text;
    stale = true;
    // Laying out the pane costs far more than reading a chunk, so a burst of chunks that arrive
    // together is shown once, when the program gets back to its event loop, and a tool that keeps
    // the pipe full gets one write per pace interval instead of one per read.
    if (paneOpen() && !paced.isActive()) {
        const qint64 since = sinceWrite.isValid() ? sinceWrite.elapsed() : kPaceMs;
        paced.start(static_cast<int>(std::max<qint64>(0, kPaceMs - since)));
    }
    interpret.InterpretToolOutput(text);
}

void ActivityPane::ended(const ToolResult& result) {
    Refresh();
    if (result.end == ToolResult::End::FailedToStart) {
        return;
    }
    ModMain& m = modMain();
    if (result.outputTruncated && !m.JobsRunning) {
        // The runner kept no more than its bound and stopped the tool: what it kept is not
        // the listing, and no list may be shown from it.
        const bool wasToc = m.AwaitingToc;
        m.AwaitingHddQuery = m.AwaitingOpticalQuery = m.AwaitingFormatQuery = m.AwaitingToc =
            false;
        if (wasToc) {
            interpret.ResetListing();
            ShowMessage(&f, MsgIcon::Warning,
                        QStringLiteral("The list of games could not be read: hdl_dump printed "
                                       "more than 64 MB."));
        }
        return;
    }
    interpret.CommandEnded(result);
}

void ActivityPane::notice(ToolSession::Notice icon, const QString& text) {
    ShowMessage(&f, icon == ToolSession::Notice::Critical ? MsgIcon::Critical : MsgIcon::Warning,
                text);
}

void ActivityPane::Refresh() {
    if (!stale || !paneOpen()) {
        return;
    }
    stale = false;
    paced.stop();
    sinceWrite.start();
    // The current tool colours its usage and help texts; the pane shows the words only.
    f.txtOutput()->setPlainText(interpret::StripAnsiEscapes(lastChunk));
}
