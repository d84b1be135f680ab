#include "tool/QuietToolRun.h"

#include "tool/ByteText.h"
#include "tool/ChildProcess.h"
#include "tool/Wait.h"

#include <QCoreApplication>
#include <QTimer>

#include <csignal>

namespace {
// After an interrupt, how long the tool gets before SIGTERM and then SIGKILL.
constexpr int kEscalateMs = 3000;
// Reads taken at once before the program gets back to its windows.
constexpr int kBurstReads = 16;
// A run past its bound is stopped this quickly.
constexpr int kOverLimitGraceMs = 1000;
} // namespace

QuietToolRun::QuietToolRun(QObject* parent) : QObject(parent) {
    // Nothing of the program may outlive its event loop, a tool started out of sight included.
    if (QCoreApplication* app = QCoreApplication::instance()) {
        connect(app, &QCoreApplication::aboutToQuit, this, &QuietToolRun::StopNow);
    }
    deadline = new QTimer(this);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, this, [this] {
        if (child) {
            result.interrupted = true;
            child->Interrupt(kEscalateMs, kEscalateMs);
        }
    });
}

QuietToolRun::~QuietToolRun() {
    if (child) {
        child->disconnect(this);
        delete child.data();
    }
}

void QuietToolRun::Start(const QString& program, const QStringList& arguments,
                         const QString& workingDirectory, int timeoutMs) {
    if (child) {
        return;
    }
    result = ToolResult{};
    keptBytes = 0;
    peakBytes = 0;
    auto* process = new ChildProcess(this);
    if (!process->Start(QStringList{program} + arguments, workingDirectory,
                        ChildProcess::Input::Null)) {
        result.end = ToolResult::End::FailedToStart;
        result.startErrno = process->StartErrno();
        result.startError = process->StartErrorText();
        delete process;
        emit Ended(result);
        return;
    }
    child = process;
    decoder = std::make_unique<bytetext::Decoder>();
    connect(process, &ChildProcess::readable, this, [this] {
        const auto taken = [this](QByteArrayView bytes) { return take(bytes); };
        if (child->ReadChunks(kBurstReads, taken) == ChildProcess::ReadEnd::End) {
            child->StopReadNotification();
        }
    });
    connect(process, &ChildProcess::finished, this, &QuietToolRun::finish);
    if (timeoutMs > 0) {
        deadline->start(timeoutMs);
    }
}

ToolResult QuietToolRun::Run(const QString& program, const QStringList& arguments,
                             const QString& workingDirectory, int timeoutMs) {
    EventWait wait;
    const QMetaObject::Connection ended =
        connect(this, &QuietToolRun::Ended, this, [&wait] { wait.Finish(); });
    Start(program, arguments, workingDirectory, timeoutMs);
    if (child && wait.Exec() == WaitEnd::Quitting && child) {
        StopNow();
    }
    disconnect(ended);
    return result;
}

void QuietToolRun::Cancel() {
    if (!child) {
        return;
    }
    result.interrupted = true;
    child->Interrupt(kEscalateMs, kEscalateMs);
}

void QuietToolRun::StopNow() {
    if (!child) {
        return;
    }
    result.interrupted = true;
    // SIGINT first, as Stop sends it: the tool gets its chance to end as after Ctrl+C.
    child->StopNow(SIGINT, kEscalateMs);
    if (!child) {
        // The child was reaped while it was waited for: finish() has reported the run.
        return;
    }
    if (child->Running()) {
        // Outlived SIGKILL (stuck in the kernel): it goes when it ends; the run is over now.
        ChildProcess* stuck = child;
        stuck->disconnect(this);
        connect(stuck, &ChildProcess::finished, stuck, &QObject::deleteLater);
        stuck->setParent(nullptr);
        child = nullptr;
        deadline->stop();
        result.end = ToolResult::End::Signalled;
        result.signal = SIGKILL;
        emit Ended(result);
        return;
    }
    finish();
}

bool QuietToolRun::take(QByteArrayView bytes) {
    if (keptBytes + bytes.size() > maxOutputBytes) {
        // The rest is read and dropped until the tool has ended, so it never blocks on a pipe
        // nobody reads.
        if (!result.outputTruncated) {
            result.outputTruncated = true;
            child->Interrupt(kOverLimitGraceMs, kOverLimitGraceMs);
        }
        return true;
    }
    keptBytes += bytes.size();
    peakBytes = qMax(peakBytes, keptBytes);
    result.output += decoder->Decode(bytes.toByteArray());
    return true;
}

void QuietToolRun::finish() {
    ChildProcess* process = child;
    if (!process || process->Running()) {
        return;
    }
    deadline->stop();
    process->disconnect(this);
    process->StopReadNotification();
    // What the tool wrote just before it ended, and what its helpers left.
    process->ReadRest([this](QByteArrayView bytes) { return take(bytes); });
    result.output += decoder->Finish();
    if (process->Crashed()) {
        result.end = ToolResult::End::Signalled;
        result.signal = process->ExitCode();
    } else {
        result.end = ToolResult::End::Exited;
        result.exitCode = process->ExitCode();
    }
    child = nullptr;
    process->deleteLater();
    emit Ended(result);
}
