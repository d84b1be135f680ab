#pragma once
#include "tool/OutputKeeper.h"
#include "tool/ToolResult.h"

#include <QByteArrayView>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class ChildProcess;
class cKillProcess;

// Runs one command line at a time as a child in a process group of its own, with its standard
// input on one pipe and its standard output and error merged on another, and hands every read of
// the output to its owner as GotData. ExecuteCommand returns only when the child has ended,
// processing events all along.
class cStdIO : public QObject {
    Q_OBJECT
public:
    explicit cStdIO(QObject* parent = nullptr);
    // Never leaves a child running: ends its process group.
    ~cStdIO() override;

    // Runs the command line (the stored one when empty) to its end; returns the output kept of
    // it, or empty text when it could not start. The first word is the program. Each word
    // reaches the child as the bytes it stands for (see ByteText.h).
    QString ExecuteCommand(const QString& CommandLine);
    // Writes the text and CR LF to the child's standard input; the byte count of the text, or
    // -1 when no child runs or the write fails.
    qint32 WriteData(const QString& strData);
    // Ends the running command (SIGTERM, then SIGKILL, to its group); Error 402 when none runs.
    void Cancel();
    // True when no command runs (and no child of an earlier run is still alive).
    bool Ready() const;
    // The command line last run or set.
    QString CommandLine() const;
    // Replaces the command line; Error 402 and no change while a command runs.
    void SetCommandLine(const QString& value);
    // A fixed description of this class.
    QString Version() const;
    // Makes the folder the current directory of every child started from now on.
    void SetWorkingDirectory(const QString& folder);
    // How much of the output later runs keep (a listing whole, a job what its outcome needs).
    void SetOutputMode(OutputKeeper::Mode mode);
    // Sends SIGINT to the running child's group, as Ctrl+C in its console would; SIGTERM follows
    // when it still runs terminateAfterMs later, SIGKILL killAfterMs after that, so the run
    // always ends. False when no child runs.
    bool Interrupt(int terminateAfterMs = 10000, int killAfterMs = 5000);
    // The running child's process id, 0 when none runs.
    qint64 ProcessId() const;
    // How the last ExecuteCommand ended: its output, exit code or signal, or why it could not
    // start.
    const ToolResult& LastResult() const { return m_result; }
    // The most characters of output the last run held at any moment.
    qsizetype LastKeptPeak() const { return m_keptPeak; }

signals:
    void GotData(const QString& Data);
    void CancelSuccess();
    void CancelFail();
    void Complete();
    void Error(qint16 Number, const QString& Description);

private:
    struct Run;

    bool readChunks(Run& run, int maxReads, bool resume);
    bool takeChunk(Run& run, QByteArrayView bytes, bool& gone);
    bool endCancelledChild(ChildProcess& process);
    void failStart(int error, const QString& text);

    QString m_commandLine;
    QString m_workingDirectory;
    OutputKeeper::Mode m_outputMode = OutputKeeper::Mode::Whole;
    bool m_ready = true;
    bool m_cancelRequested = false;
    // An interrupt asked for while the child was still starting, sent once it runs.
    bool m_interruptPending = false;
    int m_pendingTerminateMs = 0;
    int m_pendingKillMs = 0;
    QPointer<ChildProcess> m_process;
    // A child that outlived SIGKILL; nothing else starts while it is there.
    QPointer<ChildProcess> m_lingering;
    Run* m_run = nullptr;
    bool m_interruptSent = false;
    ToolResult m_result;
    qsizetype m_keptPeak = 0;
    std::unique_ptr<cKillProcess> m_killer;
};
