#pragma once
#include <QObject>
#include <QString>
#include <functional>

class frmMain;

// Runs hdl_dump one command at a time through the main window's runner, shows the command and
// each output chunk in the activity pane, and hands every chunk to the output interpreter.
class ToolInvocation : public QObject {
    Q_OBJECT
public:
    explicit ToolInvocation(frmMain& main);

    // Runs the tool with the command and returns 1 when output arrived. A pass is repeated (up to
    // four, 2 seconds apart) only when no tool could run in it; a tool that ran to its end
    // without output gives -1 at once, since running it again would repeat its effect.
    qint16 HDL_Command(const QString& strCommand);
    // Runs the tool once when the runner is free; "Unexpected error." when it is busy.
    void HDL_Execute(const QString& strRawCommand);
    // Runs the tool directly on the runner (the power-off commands): no readiness test, no
    // retry, no change of the command field. Returns the output.
    QString RunDirect(const QString& arguments);
    // The Linux stand-in for bringing the tool's console to the user: interrupts the running
    // tool as Ctrl+C would (it then prints "Interrupted.").
    void ShowToolConsole();

    // Set by HDL_Command when it starts, by every chunk of output.
    bool OutputArrived = false;
    // The whole output of the last run.
    QString LastOutput() const { return runOutput; }
    // True when the last run's tool could not be started (runner error 401 to 406).
    bool LastRunFailedToStart() const { return startFailed; }

    // The handler of the runner's GotData.
    void StdIO_GotData(const QString& Data);

private:
    bool runOnce(const QString& arguments);

    frmMain& f;
    QString runOutput;
    bool startFailed = false;
    bool running = false;
};

// The text the runner gets for a command: the tool's path, always as one word, and the arguments.
QString ToolCommandLine(const QString& arguments);
// Processes window events until at least that many seconds have passed, without spinning.
void WaitWithEvents(double seconds);
// Processes window events until done() is true or the time-out passes; true when done() held.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs);
