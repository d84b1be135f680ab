#pragma once
#include "tool/ToolResult.h"

#include <QObject>
#include <QProcess>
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
// The argv goes to the tool as given, without a shell and without splitting.
class QuietToolRun : public QObject {
    Q_OBJECT
public:
    explicit QuietToolRun(QObject* parent = nullptr);
    // Never leaves a child behind.
    ~QuietToolRun() override;

    // Starts the tool; Ended follows, also when it cannot start. A run that lasts longer than
    // timeoutMs is ended (SIGTERM, then SIGKILL) and reported as interrupted. Does nothing while
    // a run lasts.
    void Start(const QString& program, const QStringList& arguments,
               const QString& workingDirectory, int timeoutMs);
    // Starts and waits for the end, processing events (no spinning).
    ToolResult Run(const QString& program, const QStringList& arguments,
                   const QString& workingDirectory, int timeoutMs);
    // Ends the running tool as Stop does: SIGINT, then SIGTERM and SIGKILL if it lingers.
    void Cancel();
    bool Running() const { return process != nullptr; }
    const ToolResult& Result() const { return result; }

signals:
    void Ended(const ToolResult& result);

private:
    void finish(bool failedToStart);
    void escalate();

    QPointer<QProcess> process;
    // One decoder for the whole run, so a character split between two reads stays whole, and
    // with the session's rule: a title read here must match the listed one byte for byte.
    std::unique_ptr<bytetext::Decoder> decoder;
    QTimer* deadline = nullptr;
    ToolResult result;
    int escalation = 0;
};
