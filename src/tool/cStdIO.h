#pragma once
#include <QObject>
#include <QPointer>
#include <QString>

#include "tool/ToolResult.h"

#include <memory>

class QProcess;
class QStringDecoder;
class cKillProcess;

// Runs one command line at a time as a child with its standard input on one pipe and its
// standard output and error merged on another, and hands every read of the output to its owner
// as GotData. ExecuteCommand returns only when the child has ended, processing events all along.
class cStdIO : public QObject {
    Q_OBJECT
public:
    explicit cStdIO(QObject* parent = nullptr);
    // Never leaves a child running: terminates it, then kills it.
    ~cStdIO() override;

    // Runs the command line (the stored one when empty) to its end; returns all its output, or
    // empty text when it could not start. The first word is the program.
    QString ExecuteCommand(const QString& CommandLine);
    // Writes the text and CR LF to the child's standard input; the byte count of the text, or
    // -1 when no child runs or the write fails.
    qint32 WriteData(const QString& strData);
    // Ends the running command (SIGTERM, then SIGKILL); Error 402 when none runs.
    void Cancel();
    // True when no command runs.
    bool Ready() const;
    // The command line last run or set.
    QString CommandLine() const;
    // Replaces the command line; Error 402 and no change while a command runs.
    void SetCommandLine(const QString& value);
    // A fixed description of this class.
    QString Version() const;
    // Makes the folder the current directory of every child started from now on.
    void SetWorkingDirectory(const QString& folder);
    // Sends SIGINT to the running child, as Ctrl+C in its console would; SIGTERM follows when it
    // still runs terminateAfterMs later, SIGKILL killAfterMs after that, so the run always ends.
    // False when no child runs.
    bool Interrupt(int terminateAfterMs = 10000, int killAfterMs = 5000);
    // The running child's process id, 0 when none runs.
    qint64 ProcessId() const;
    // How the last ExecuteCommand ended: its output, exit code or signal, or why it could not
    // start.
    const ToolResult& LastResult() const { return m_result; }

signals:
    void GotData(const QString& Data);
    void CancelSuccess();
    void CancelFail();
    void Complete();
    void Error(qint16 Number, const QString& Description);

private:
    bool startChild(QProcess& process);
    bool deliverBuffered(QProcess& process, QStringDecoder& decoder, QString& output);
    bool pollWait();
    bool endCancelledChild(QProcess& process);
    void releaseProcess(QProcess* process);

    QString m_commandLine;
    QString m_workingDirectory;
    bool m_ready = true;
    bool m_cancelRequested = false;
    // An interrupt asked for while the child was still starting, sent once it runs.
    bool m_interruptPending = false;
    int m_pendingTerminateMs = 0;
    int m_pendingKillMs = 0;
    QPointer<QProcess> m_process;
    ToolResult m_result;
    std::unique_ptr<cKillProcess> m_killer;
};
