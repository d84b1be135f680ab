#include "tool/cStdIO.h"

#include "tool/ByteText.h"
#include "tool/ChildProcess.h"
#include "tool/CommandLine.h"
#include "tool/Wait.h"
#include "tool/cKillProcess.h"

#include <QStringEncoder>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace {

// Reads handed out before the program gets back to its event loop, so a flooding tool cannot
// starve the windows; while they are handled nobody reads the pipe, so the tool blocks on it.
constexpr int kBurstReads = 16;
// How long a cancelled child gets to end on SIGTERM before it is killed, and how long the
// kill itself may take before the process is left to finish on its own.
constexpr int kTerminateGraceMs = 5000;
constexpr int kKillWaitMs = 5000;
// A listing past its bound is stopped this quickly: its output is of no use any more.
constexpr int kOverLimitGraceMs = 1000;

QString systemText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

// The state of the run in progress; it lives on ExecuteCommand's stack.
struct cStdIO::Run {
    QPointer<ChildProcess> process;
    bytetext::Decoder decoder;
    OutputKeeper keeper;
    EventWait* wait = nullptr;
    bool eof = false;
    bool finished = false;
    bool destroyed = false;
    bool overLimitSeen = false;
};

cStdIO::cStdIO(QObject* parent) : QObject(parent) {}

cStdIO::~cStdIO() {
    if (m_run) {
        m_run->destroyed = true;
        if (m_run->wait) {
            m_run->wait->Finish();
        }
    }
    // QObject would delete the processes next, which kill at once; a child gets its grace here.
    const auto processes = findChildren<ChildProcess*>(Qt::FindDirectChildrenOnly);
    for (ChildProcess* process : processes) {
        process->StopNow(SIGTERM, kTerminateGraceMs);
    }
}

void cStdIO::failStart(int error, const QString& text) {
    m_result = ToolResult{};
    m_result.end = ToolResult::End::FailedToStart;
    m_result.startErrno = error;
    m_result.startError = text.isEmpty() ? systemText(error) : text;
}

QString cStdIO::ExecuteCommand(const QString& CommandLine) {
    if (!Ready()) {
        emit Error(400, QStringLiteral("Not ready to process another command."));
        return {};
    }
    m_ready = false;
    m_cancelRequested = false;
    m_interruptPending = false;
    m_keptPeak = 0;
    failStart(0, QString());
    if (!CommandLine.isEmpty()) {
        m_commandLine = CommandLine;
    }
    if (m_commandLine.isEmpty()) {
        m_ready = true;
        emit Error(401, QStringLiteral("Command Line empty."));
        return {};
    }
    const auto refuse = [this](qint16 number, const char* description, int error,
                               const QString& text = QString()) {
        failStart(error, text);
        m_ready = true;
        emit Error(number, QString::fromLatin1(description));
        return QString();
    };

    const QStringList words = SplitCommandLine(m_commandLine);
    if (words.isEmpty() || words.first().isEmpty()) {
        return refuse(406, "CreateProcess failed.", ENOENT);
    }
    const QPointer<cStdIO> self(this);
    auto* process = new ChildProcess(this);
    if (!process->Start(words, m_workingDirectory, ChildProcess::Input::Pipe)) {
        const int error = process->StartErrno();
        const QString text = process->StartErrorText();
        const ChildProcess::StartStep step = process->FailedStep();
        delete process;
        if (step == ChildProcess::StartStep::Pipe) {
            return refuse(404, "CreatePipe failed.", error, text);
        }
        if (step == ChildProcess::StartStep::Nonblocking) {
            return refuse(405, "SetNamedPipeHandleState failed.", error, text);
        }
        return refuse(406, "CreateProcess failed.", error, text);
    }

    Run run;
    run.process = process;
    run.keeper = OutputKeeper(m_outputMode);
    m_process = process;
    m_run = &run;
    EventWait wait;
    run.wait = &wait;
    const QMetaObject::Connection finishedConnection =
        connect(process, &ChildProcess::finished, this, [&run] {
        run.finished = true;
        if (run.wait) {
            run.wait->Finish();
        }
    });
    connect(process, &ChildProcess::readable, this,
            [this, &run] { readChunks(run, kBurstReads, true); });
    if (m_interruptPending) {
        m_interruptPending = false;
        Interrupt(m_pendingTerminateMs, m_pendingKillMs);
    }

    const WaitEnd end = wait.Exec();
    run.wait = nullptr;
    if (!self || run.destroyed) {
        return {};
    }
    // From here on the pipe is read only here, and nothing of this run may outlive it.
    process->StopReadNotification();
    bool cancelled = m_cancelRequested;
    bool killed = false;
    if (cancelled) {
        m_killer = std::make_unique<cKillProcess>();
        // Once the child is gone its id may belong to someone else, so it is signalled only
        // while it has not been reaped.
        if (process->Running()) {
            killed = m_killer->KillProcess(process->Pid());
            process->SignalGroup(SIGTERM);
        }
        if (!endCancelledChild(*process)) {
            return {};
        }
    } else if (end == WaitEnd::Quitting && !run.finished) {
        // Nothing can wait for events any more; the tool is stopped as Stop would stop it.
        process->StopNow(SIGINT, kTerminateGraceMs);
        m_result.interrupted = true;
    }
    if (!cancelled) {
        // What the tool wrote just before it ended, and what its helpers left.
        bool gone = false;
        process->ReadRest(
            [this, &run, &gone](QByteArrayView bytes) { return takeChunk(run, bytes, gone); });
        if (gone) {
            return {};
        }
        const QString rest = run.decoder.Finish();
        if (!rest.isEmpty() && !m_cancelRequested) {
            run.keeper.Add(rest, 0);
            emit GotData(rest);
            if (!self) {
                return {};
            }
        }
    } else {
        process->SignalGroup(SIGKILL);
    }
    // A cancel asked for by a handler of the last chunks comes after the child's end.
    cancelled = m_cancelRequested;
    disconnect(finishedConnection);
    m_run = nullptr;
    m_process = nullptr;

    const bool interruptedBefore = m_result.interrupted;
    m_result = ToolResult{};
    m_result.output = run.keeper.Text();
    m_result.outputTruncated = run.keeper.Truncated();
    m_result.interrupted = interruptedBefore || m_interruptSent || cancelled;
    m_interruptSent = false;
    m_keptPeak = run.keeper.PeakChars();
    if (!process->Running()) {
        if (process->Crashed()) {
            m_result.end = ToolResult::End::Signalled;
            m_result.signal = process->ExitCode();
        } else {
            m_result.end = ToolResult::End::Exited;
            m_result.exitCode = process->ExitCode();
        }
        delete process;
    } else {
        // Outlived SIGKILL (stuck in the kernel): no other child starts until it has gone.
        m_result.end = ToolResult::End::Signalled;
        m_result.signal = SIGKILL;
        m_lingering = process;
        connect(process, &ChildProcess::finished, process, &QObject::deleteLater);
    }
    m_ready = true;
    const QString output = m_result.output;
    if (cancelled) {
        if (killed) {
            emit CancelSuccess();
        } else {
            emit CancelFail();
        }
    } else {
        emit Complete();
    }
    if (self) {
        m_killer.reset();
    }
    return output;
}

// Reads up to maxReads chunks while the pipe has data, one GotData each. False when this object
// was destroyed by a handler.
bool cStdIO::readChunks(Run& run, int maxReads, bool resume) {
    run.process->SetReadNotification(false);
    if (!run.eof && !m_cancelRequested) {
        bool gone = false;
        const ChildProcess::ReadEnd end =
            run.process->ReadChunks(maxReads, [this, &run, &gone](QByteArrayView bytes) {
                return takeChunk(run, bytes, gone);
            });
        if (gone) {
            return false;
        }
        run.eof = end == ChildProcess::ReadEnd::End;
    }
    if (resume && !run.eof && !m_cancelRequested) {
        run.process->SetReadNotification(true);
    }
    return true;
}

// One read of the output: kept, and handed out as GotData. False (with gone set) when a handler
// destroyed this object.
bool cStdIO::takeChunk(Run& run, QByteArrayView bytes, bool& gone) {
    if (m_cancelRequested) {
        // A cancelled run's output reaches nobody.
        return true;
    }
    const QPointer<cStdIO> self(this);
    const QString chunk = run.decoder.Decode(bytes.toByteArray());
    run.keeper.Add(chunk, bytes.size());
    if (run.keeper.OverLimit() && !run.overLimitSeen) {
        run.overLimitSeen = true;
        Interrupt(kOverLimitGraceMs, kOverLimitGraceMs);
        m_interruptSent = false;
    }
    // A read that only began a multi-byte character has no text yet; an empty chunk would read
    // to the interpreter as an answer with nothing in it.
    if (!chunk.isEmpty()) {
        emit GotData(chunk);
        if (!self || run.destroyed) {
            gone = true;
            return false;
        }
    }
    return true;
}

bool cStdIO::endCancelledChild(ChildProcess& process) {
    const QPointer<cStdIO> self(this);
    if (process.Running()) {
        EventWait wait(kTerminateGraceMs);
        connect(&process, &ChildProcess::finished, this, [&wait] { wait.Finish(); });
        const WaitEnd end = wait.Exec();
        if (!self) {
            return false;
        }
        if (end != WaitEnd::Done && process.Running()) {
            process.SignalGroup(SIGKILL);
            process.WaitForFinished(kKillWaitMs);
        }
    }
    return !self.isNull();
}

qint32 cStdIO::WriteData(const QString& strData) {
    if (!m_process) {
        return -1;
    }
    const QByteArray bytes = bytetext::Encode(strData + QStringLiteral("\r\n"));
    const qint64 written = m_process->Write(bytes);
    if (written < 2) {
        return -1;
    }
    return static_cast<qint32>(written - 2);
}

void cStdIO::Cancel() {
    if (m_ready) {
        emit Error(402, QStringLiteral("Not processing a command to cancel."));
        return;
    }
    m_cancelRequested = true;
    if (m_run && m_run->wait) {
        m_run->wait->Finish();
    }
}

bool cStdIO::Ready() const {
    return m_ready && !m_lingering;
}

QString cStdIO::CommandLine() const {
    return m_commandLine;
}

void cStdIO::SetCommandLine(const QString& value) {
    if (!m_ready) {
        emit Error(402, QStringLiteral("Not ready to change settings."));
        return;
    }
    m_commandLine = value;
}

QString cStdIO::Version() const {
    return QStringLiteral("cStdIO 1.0: one child process with redirected standard streams");
}

void cStdIO::SetWorkingDirectory(const QString& folder) {
    m_workingDirectory = folder;
}

void cStdIO::SetOutputMode(OutputKeeper::Mode mode) {
    m_outputMode = mode;
}

bool cStdIO::Interrupt(int terminateAfterMs, int killAfterMs) {
    if (!m_process || !m_process->Running()) {
        if (m_ready) {
            return false;
        }
        // The child is still being started: a Stop pressed now must not be lost.
        m_interruptPending = true;
        m_pendingTerminateMs = terminateAfterMs;
        m_pendingKillMs = killAfterMs;
        return true;
    }
    if (!m_process->Interrupt(terminateAfterMs, killAfterMs)) {
        return false;
    }
    m_interruptSent = true;
    return true;
}

qint64 cStdIO::ProcessId() const {
    if (!m_process || !m_process->Running()) {
        return 0;
    }
    return m_process->Pid();
}
