#include "tool/cStdIO.h"

#include "tool/CommandLine.h"
#include "tool/cKillProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/types.h>

namespace {

constexpr int kPollMs = 30;
constexpr qint64 kReadSize = 4096;
// How long a cancelled child gets to end on SIGTERM before it is killed, and how long the
// kill itself may take before the process is left to finish on its own.
constexpr int kTerminateGraceMs = 5000;
constexpr int kKillWaitMs = 5000;

// Waits, processing events, until the process leaves `from` or the wait times out (-1: none).
void waitWhileInState(QProcess& process, QProcess::ProcessState from, int timeoutMs) {
    if (process.state() != from) {
        return;
    }
    QEventLoop loop;
    QObject::connect(&process, &QProcess::stateChanged, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QObject::destroyed, &loop, &QEventLoop::quit);
    if (timeoutMs >= 0) {
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    }
    loop.exec();
}

// Qt 6.4 keeps one descriptor open for every exec that fails, so a program that cannot be run,
// or a current directory that does not exist, is turned away before QProcess tries. A path with a
// "/" is resolved the way exec will see it, from the child's current directory; a bare name is
// looked up on PATH.
// Returns 0 when it may be started, else the errno that exec would give.
int startableError(const QString& program, const QString& workingDirectory) {
    if (program.isEmpty()) {
        return ENOENT;
    }
    if (!workingDirectory.isEmpty() && !QFileInfo(workingDirectory).isDir()) {
        return ENOENT;
    }
    if (!program.contains(QLatin1Char('/'))) {
        return QStandardPaths::findExecutable(program).isEmpty() ? ENOENT : 0;
    }
    const QFileInfo info(workingDirectory.isEmpty() ? QDir::current() : QDir(workingDirectory),
                         program);
    if (!info.exists()) {
        return ENOENT;
    }
    return info.isFile() && info.isExecutable() ? 0 : EACCES;
}

void stopNow(QProcess& process) {
    if (process.state() == QProcess::NotRunning) {
        return;
    }
    process.terminate();
    if (!process.waitForFinished(kTerminateGraceMs)) {
        process.kill();
        process.waitForFinished(kKillWaitMs);
    }
}

} // namespace

cStdIO::cStdIO(QObject* parent) : QObject(parent) {}

cStdIO::~cStdIO() {
    // QObject would delete the processes next, and a QProcess must not die while its child runs.
    const auto processes = findChildren<QProcess*>(Qt::FindDirectChildrenOnly);
    for (QProcess* process : processes) {
        stopNow(*process);
    }
}

QString cStdIO::ExecuteCommand(const QString& CommandLine) {
    if (!m_ready) {
        emit Error(400, QStringLiteral("Not ready to process another command."));
        return {};
    }
    m_ready = false;
    m_cancelRequested = false;
    m_interruptPending = false;
    m_result = ToolResult{};
    m_result.end = ToolResult::End::FailedToStart;
    if (!CommandLine.isEmpty()) {
        m_commandLine = CommandLine;
    }
    if (m_commandLine.isEmpty()) {
        m_ready = true;
        emit Error(401, QStringLiteral("Command Line empty."));
        return {};
    }

    const QPointer<cStdIO> self(this);
    auto* process = new QProcess(this);
    const QStringList argv = SplitCommandLine(m_commandLine);
    process->setProgram(argv.value(0));
    process->setArguments(argv.mid(1));
    process->setProcessChannelMode(QProcess::MergedChannels);
    if (!m_workingDirectory.isEmpty()) {
        process->setWorkingDirectory(m_workingDirectory);
    }
    const int cannotStart = startableError(process->program(), m_workingDirectory);
    if (cannotStart != 0 || !startChild(*process)) {
        if (!self) {
            return {};
        }
        m_result.startErrno = cannotStart != 0 ? cannotStart : ENOEXEC;
        m_result.startError = QString::fromLocal8Bit(std::strerror(m_result.startErrno));
        releaseProcess(process);
        m_ready = true;
        emit Error(406, QStringLiteral("CreateProcess failed."));
        return {};
    }
    m_process = process;
    if (m_interruptPending) {
        m_interruptPending = false;
        Interrupt(m_pendingTerminateMs, m_pendingKillMs);
    }

    QString output;
    // One decoder for the whole run, so a character split between two reads stays whole.
    QStringDecoder decoder(QStringDecoder::System);
    for (;;) {
        QCoreApplication::processEvents();
        if (!self) {
            return {};
        }
        if (m_cancelRequested) {
            break;
        }
        if (!pollWait() || !deliverBuffered(*process, decoder, output)) {
            return {};
        }
        if (process->state() == QProcess::NotRunning) {
            break;
        }
    }
    // What the child wrote just before it ended can still wait in QProcess's buffer, which took
    // in the rest of the pipe when the child died; it belongs to the run, before Complete.
    if (!m_cancelRequested && !deliverBuffered(*process, decoder, output)) {
        return {};
    }

    m_result.output = output;
    m_result.interrupted = m_cancelRequested;
    const bool cancelled = m_cancelRequested;
    bool killed = false;
    if (cancelled) {
        m_killer = std::make_unique<cKillProcess>();
        // Once the child is gone its id may belong to someone else, so it is signalled only
        // while QProcess still holds it.
        if (process->state() != QProcess::NotRunning) {
            killed = m_killer->KillProcess(process->processId());
        }
        if (!endCancelledChild(*process)) {
            return {};
        }
    }
    m_process = nullptr;
    if (process->state() == QProcess::NotRunning) {
        if (process->exitStatus() == QProcess::CrashExit) {
            m_result.end = ToolResult::End::Signalled;
            m_result.signal = process->exitCode();
        } else {
            m_result.end = ToolResult::End::Exited;
            m_result.exitCode = process->exitCode();
        }
    } else {
        // Outlived SIGKILL: it counts as ended by the kill.
        m_result.end = ToolResult::End::Signalled;
        m_result.signal = SIGKILL;
    }
    releaseProcess(process);
    m_ready = true;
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

bool cStdIO::startChild(QProcess& process) {
    const QPointer<cStdIO> self(this);
    process.start();
    waitWhileInState(process, QProcess::Starting, -1);
    return self && process.state() == QProcess::Running;
}

// Reads what is buffered in reads of at most kReadSize bytes, one GotData each. Socket
// notifiers stay off in between so QProcess cannot refill the buffer while it is being
// emptied: a child that floods its output then blocks on the full pipe instead of filling
// memory. False when this object was destroyed by a handler.
bool cStdIO::deliverBuffered(QProcess& process, QStringDecoder& decoder, QString& output) {
    const QPointer<cStdIO> self(this);
    const QPointer<QProcess> guard(&process);
    while (!m_cancelRequested && process.bytesAvailable() > 0) {
        const QByteArray bytes = process.read(kReadSize);
        if (bytes.isEmpty()) {
            break;
        }
        const QString chunk = decoder.decode(bytes);
        // A read that only began a multi-byte character has no text yet; an empty chunk
        // would read to the interpreter as an answer with nothing in it.
        if (!chunk.isEmpty()) {
            output += chunk;
            emit GotData(chunk);
            if (!self) {
                return false;
            }
        }
        QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers);
        if (!self || !guard) {
            return false;
        }
    }
    return true;
}

bool cStdIO::pollWait() {
    const QPointer<cStdIO> self(this);
    QEventLoop loop;
    QTimer::singleShot(kPollMs, &loop, &QEventLoop::quit);
    loop.exec();
    return !self.isNull();
}

bool cStdIO::endCancelledChild(QProcess& process) {
    const QPointer<cStdIO> self(this);
    waitWhileInState(process, QProcess::Running, kTerminateGraceMs);
    if (!self) {
        return false;
    }
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        waitWhileInState(process, QProcess::Running, kKillWaitMs);
    }
    return !self.isNull();
}

void cStdIO::releaseProcess(QProcess* process) {
    if (process->state() == QProcess::NotRunning) {
        delete process;
        return;
    }
    // A child that outlived SIGKILL (stuck in the kernel) keeps its QProcess until it ends.
    connect(process, &QProcess::finished, process, &QObject::deleteLater);
}

qint32 cStdIO::WriteData(const QString& strData) {
    if (!m_process || m_process->state() != QProcess::Running) {
        return -1;
    }
    QStringEncoder encoder(QStringEncoder::System);
    const QByteArray bytes = encoder.encode(strData + QStringLiteral("\r\n"));
    const qint64 written = m_process->write(bytes);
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
}

bool cStdIO::Ready() const {
    return m_ready;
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

bool cStdIO::Interrupt(int terminateAfterMs, int killAfterMs) {
    if (!m_process || m_process->state() != QProcess::Running) {
        if (m_ready) {
            return false;
        }
        // The child is still being started: a Stop pressed now must not be lost.
        m_interruptPending = true;
        m_pendingTerminateMs = terminateAfterMs;
        m_pendingKillMs = killAfterMs;
        return true;
    }
    const qint64 pid = m_process->processId();
    if (pid <= 0 || ::kill(static_cast<pid_t>(pid), SIGINT) != 0) {
        return false;
    }
    // The timers belong to this run's QProcess, so they die with it and never touch a later run.
    QProcess* process = m_process;
    QTimer::singleShot(terminateAfterMs, process, [process, killAfterMs] {
        if (process->state() == QProcess::NotRunning) {
            return;
        }
        process->terminate();
        QTimer::singleShot(killAfterMs, process, [process] {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
            }
        });
    });
    return true;
}

qint64 cStdIO::ProcessId() const {
    if (!m_process || m_process->state() == QProcess::NotRunning) {
        return 0;
    }
    return m_process->processId();
}
