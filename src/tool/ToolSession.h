#pragma once
#include "tool/ToolResult.h"

#include <QObject>
#include <QString>
#include <functional>

class cStdIO;

// Runs hdl_dump one command at a time on the program's one runner and reports each run as it
// goes: the command it started, every chunk of output and the end record. It knows no window;
// a presenter shows what it reports and hands the chunks to the interpreter.
class ToolSession : public QObject {
    Q_OBJECT
public:
    enum class Notice { Warning, Critical };

    explicit ToolSession(QObject* parent = nullptr);
    ~ToolSession() override;

    // Runs the tool with the command once and returns 1 when output arrived, -1 otherwise. Only
    // a start that failed for a reason that may pass (the system lacked resources, or another
    // command held the runner) is tried again, up to four passes 2 seconds apart.
    qint16 HDL_Command(const QString& strCommand);
    // Runs the tool once when the runner is free; "Unexpected error." when it is busy.
    void HDL_Execute(const QString& strRawCommand);
    // Runs the tool once with no readiness test, no retry and no commandStarted (the power-off
    // commands, whose callers write the command field themselves). Returns the output.
    QString RunDirect(const QString& arguments);
    // RunDirect for the exit sequence's power-off, which runs even while closing.
    QString RunAtExit(const QString& arguments);
    // The Linux stand-in for bringing the tool's console to the user: interrupts the running
    // tool as Ctrl+C would (it then prints "Interrupted.").
    void ShowToolConsole();

    // Set false by HDL_Command when it starts, true by every chunk of output.
    bool OutputArrived = false;
    // The end record of the last run (its output, exit code or signal, or why it did not start).
    const ToolResult& LastResult() const { return lastResult; }
    // The whole output of the last run.
    QString LastOutput() const { return lastResult.output; }
    // True when the last run's tool could not be started.
    bool LastRunFailedToStart() const { return lastResult.end == ToolResult::End::FailedToStart; }
    // True while a command of this session runs.
    bool Busy() const;
    // While on, nothing starts the tool: HDL_Command gives -1 and the others run nothing (the
    // program is closing; only its exit sequence's own power-off may still run).
    void SetClosing(bool on);
    bool Closing() const { return closing; }

    // The one runner every command goes through.
    cStdIO* Runner() const { return runner; }

signals:
    // A command from HDL_Command or HDL_Execute is about to start (the text without the path).
    void commandStarted(const QString& text);
    // One read of the running tool's output.
    void chunk(const QString& text);
    // A run has ended (or could not start); listings are read from result.output.
    void ended(const ToolResult& result);
    // A message for the user (a presenter shows it in a box).
    void notice(ToolSession::Notice icon, const QString& text);

private:
    bool runOnce(const QString& arguments);

    cStdIO* runner = nullptr;
    ToolResult lastResult;
    bool closing = false;
};

// The text the runner gets for a command: the tool's path, always as one word, and the arguments.
QString ToolCommandLine(const QString& arguments);
// "hdl_dump could not be started: <reason>. Make sure that <path> is a program ..."
QString ToolCannotRunText(const QString& reason, const QString& path);
// Processes window events until at least that many seconds have passed, without spinning; false
// when it ended early because the application is quitting.
bool WaitWithEvents(double seconds);
// Processes window events until done() is true, the time-out passes or the application quits;
// true when done() held.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs);
