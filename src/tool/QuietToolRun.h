#pragma once
#include "tool/ChildProcess.h"
#include "tool/ToolResult.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

namespace bytetext {
class Decoder;
}
class QTimer;

// Runs hdl_dump once out of sight: nothing reaches the activity pane or the output interpreter.
// For what the program asks the tool for itself (its generation, a fresh listing inside a job).
// The argv goes to the tool as given, without a shell and without splitting, and the child is
// started, read and ended as every run of the tool is (see ChildProcess.h).
class QuietToolRun : public QObject {
    Q_OBJECT
public:
    // What is kept of a quiet run's output; a listing of 30,000 games is about 2 MB. A run that
    // prints more is stopped: what it printed is of no use.
    static constexpr qsizetype kMaxOutputBytes = 64 * 1024 * 1024;

    explicit QuietToolRun(QObject* parent = nullptr);
    // Never leaves a child or a process of its group behind.
    ~QuietToolRun() override;

    // Starts the tool; Ended follows, also when it cannot start (then before Start returns).
    // A run that lasts longer than timeoutMs is ended (SIGINT, then SIGTERM and SIGKILL) and
    // reported as interrupted. Does nothing while a run lasts.
    void Start(const QString& program, const QStringList& arguments,
               const QString& workingDirectory, int timeoutMs);
    // Starts and waits for the end, processing events (no spinning). When the application quits
    // meanwhile, the tool is ended at once and the result reads interrupted.
    ToolResult Run(const QString& program, const QStringList& arguments,
                   const QString& workingDirectory, int timeoutMs);
    // Ends the running tool as Stop does: SIGINT, then SIGTERM and SIGKILL if it lingers.
    void Cancel();
    // Ends the running tool now, without waiting for events (the program is quitting); Ended
    // follows before it returns.
    void StopNow();
    bool Running() const { return child != nullptr; }
    // The running tool's process id, 0 when none runs.
    qint64 ProcessId() const { return child ? child->Pid() : 0; }
    // Lowers the output bound (tests).
    void SetMaxOutputBytes(qsizetype bytes) { maxOutputBytes = bytes; }
    const ToolResult& Result() const { return result; }
    // The most bytes of output the last run held at any moment.
    qsizetype PeakBytes() const { return peakBytes; }

signals:
    void Ended(const ToolResult& result);

private:
    bool take(QByteArrayView bytes);
    void finish();

    QPointer<ChildProcess> child;
    // One decoder for the whole run, so a character split between two reads stays whole, and
    // with the session's rule: a title read here must match the listed one byte for byte.
    std::unique_ptr<bytetext::Decoder> decoder;
    QTimer* deadline = nullptr;
    ToolResult result;
    qsizetype maxOutputBytes = kMaxOutputBytes;
    qsizetype keptBytes = 0;
    qsizetype peakBytes = 0;
};
