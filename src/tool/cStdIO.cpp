#include "tool/cStdIO.h"

#include "tool/ByteText.h"
#include "tool/CommandLine.h"
#include "tool/Wait.h"
#include "tool/cKillProcess.h"

#include <QFileInfo>
#include <QProcess>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QStringEncoder>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr qint64 kReadSize = 4096;
// Reads handed out before the program gets back to its event loop, so a flooding tool cannot
// starve the windows; while they are handled nobody reads the pipe, so the tool blocks on it.
constexpr int kBurstReads = 16;
// What is read of the pipe once the tool has ended, before and after its group is stopped: a
// helper of the tool that keeps flooding the pipe must not keep the run going.
constexpr int kLeftoverReads = 256;
constexpr int kStartWaitMs = 10000;
// How long a cancelled child gets to end on SIGTERM before it is killed, and how long the
// kill itself may take before the process is left to finish on its own.
constexpr int kTerminateGraceMs = 5000;
constexpr int kKillWaitMs = 5000;
// A listing past its bound is stopped this quickly: its output is of no use any more.
constexpr int kOverLimitGraceMs = 1000;

// What the child sets up before exec, prepared here (see the child process modifier).
struct sigaction gDefaultAction;
sigset_t gNoSignals;
int gExecError = 0;

void prepareChildSignals() {
    std::memset(&gDefaultAction, 0, sizeof gDefaultAction);
    gDefaultAction.sa_handler = SIG_DFL;
    sigemptyset(&gDefaultAction.sa_mask);
    sigemptyset(&gNoSignals);
}

void signalGroup(qint64 pid, int sig) {
    if (pid > 0) {
        ::killpg(static_cast<pid_t>(pid), sig);
    }
}

QString systemText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// A stop that cannot wait for events: the object goes, or the program is quitting.
void stopGroupNow(QProcess& process, int firstSignal, int firstGraceMs) {
    const qint64 pid = process.processId();
    if (process.state() != QProcess::NotRunning) {
        signalGroup(pid, firstSignal);
        if (!process.waitForFinished(firstGraceMs)) {
            signalGroup(pid, SIGTERM);
            if (!process.waitForFinished(kTerminateGraceMs)) {
                signalGroup(pid, SIGKILL);
                process.waitForFinished(kKillWaitMs);
            }
        }
    }
    signalGroup(pid, SIGKILL);
}

} // namespace

// The state of the run in progress; it lives on ExecuteCommand's stack.
struct cStdIO::Run {
    QPointer<QProcess> process;
    QPointer<QSocketNotifier> notifier;
    qint64 pid = 0;
    int outFd = -1;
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
    // QObject would delete the processes next, and a QProcess must not die while its child runs.
    const auto processes = findChildren<QProcess*>(Qt::FindDirectChildrenOnly);
    for (QProcess* process : processes) {
        stopGroupNow(*process, SIGTERM, kTerminateGraceMs);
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
    // Qt 6.4 keeps one descriptor for every start that fails in its own steps, so what they
    // would fail on is looked at first; everything else fails in exec and is reported below.
    if (!m_workingDirectory.isEmpty() && !QFileInfo(m_workingDirectory).isDir()) {
        return refuse(406, "CreateProcess failed.", ENOENT);
    }
    QString programPath = words.first();
    if (!programPath.contains(QLatin1Char('/'))) {
        programPath = QStandardPaths::findExecutable(programPath);
        if (programPath.isEmpty()) {
            return refuse(406, "CreateProcess failed.", ENOENT);
        }
    }

    // QProcess hands its arguments over as UTF-8, which cannot carry a byte such as E9 on its
    // own, so the child runs exec itself with the bytes each word stands for.
    const QByteArray execPath = bytetext::Encode(programPath);
    std::vector<QByteArray> argBytes;
    argBytes.reserve(static_cast<std::size_t>(words.size()));
    for (const QString& word : words) {
        argBytes.push_back(bytetext::Encode(word));
    }
    std::vector<char*> argv;
    for (QByteArray& bytes : argBytes) {
        argv.push_back(bytes.data());
    }
    argv.push_back(nullptr);

    int out[2] = {-1, -1};
    int status[2] = {-1, -1};
    if (::pipe2(out, O_CLOEXEC) != 0) {
        return refuse(404, "CreatePipe failed.", errno);
    }
    if (::pipe2(status, O_CLOEXEC) != 0) {
        const int error = errno;
        ::close(out[0]);
        ::close(out[1]);
        return refuse(404, "CreatePipe failed.", error);
    }
    if (::fcntl(out[0], F_SETFL, O_NONBLOCK) != 0) {
        const int error = errno;
        for (int fd : {out[0], out[1], status[0], status[1]}) {
            ::close(fd);
        }
        return refuse(405, "SetNamedPipeHandleState failed.", error);
    }

    const QPointer<cStdIO> self(this);
    auto* process = new QProcess(this);
    process->setProgram(programPath);
    process->setArguments(words.mid(1));
    // The output goes to the program's own pipe, read as it arrives; QProcess would buffer
    // whatever the child writes without a bound.
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    if (!m_workingDirectory.isEmpty()) {
        process->setWorkingDirectory(m_workingDirectory);
    }
    char* const* childArgv = argv.data();
    const char* childPath = execPath.constData();
    const int outWrite = out[1];
    const int statusWrite = status[1];
    // Runs in the child between fork and exec: only async-signal-safe calls, and no variables
    // of its own on the stack, which Qt may share with this process until exec (vfork).
    prepareChildSignals();
    process->setChildProcessModifier([childArgv, childPath, outWrite, statusWrite] {
        // A group of its own, so that an interrupt, a stop or the end of the run reaches every
        // process the tool started.
        ::setpgid(0, 0);
        ::sigaction(SIGPIPE, &gDefaultAction, nullptr);
        ::sigaction(SIGINT, &gDefaultAction, nullptr);
        ::sigaction(SIGTERM, &gDefaultAction, nullptr);
        ::sigaction(SIGQUIT, &gDefaultAction, nullptr);
        ::sigaction(SIGHUP, &gDefaultAction, nullptr);
        ::sigprocmask(SIG_SETMASK, &gNoSignals, nullptr);
        ::dup2(outWrite, STDOUT_FILENO);
        ::dup2(outWrite, STDERR_FILENO);
        ::execv(childPath, childArgv);
        gExecError = errno;
        if (::write(statusWrite, &gExecError, sizeof gExecError) < 0) {
            ::_exit(126);
        }
        ::_exit(127);
    });
    process->start();
    ::close(outWrite);
    ::close(statusWrite);
    const bool started = process->waitForStarted(kStartWaitMs);
    int execError = 0;
    if (started) {
        // The write end closed on exec, or carries exec's errno when it failed.
        int error = 0;
        ssize_t n = 0;
        do {
            n = ::read(status[0], &error, sizeof error);
        } while (n < 0 && errno == EINTR);
        if (n == static_cast<ssize_t>(sizeof error)) {
            execError = error;
        }
    }
    ::close(status[0]);
    if (!started || execError != 0) {
        ::close(out[0]);
        QString reason;
        int error = execError;
        if (!started) {
            // Qt could not make the process (fork failed: no memory or too many processes).
            reason = process->errorString();
            error = EAGAIN;
        }
        stopGroupNow(*process, SIGKILL, kKillWaitMs);
        delete process;
        return refuse(406, "CreateProcess failed.", error,
                      reason.isEmpty() ? systemText(error) : reason);
    }

    Run run;
    run.process = process;
    run.pid = process->processId();
    run.outFd = out[0];
    run.keeper = OutputKeeper(m_outputMode);
    m_process = process;
    m_run = &run;
    EventWait wait;
    run.wait = &wait;
    const QMetaObject::Connection finishedConnection =
        connect(process, &QProcess::finished, this, [&run] {
        run.finished = true;
        if (run.wait) {
            run.wait->Finish();
        }
    });
    auto* notifier = new QSocketNotifier(static_cast<qintptr>(out[0]), QSocketNotifier::Read,
                                         process);
    run.notifier = notifier;
    connect(notifier, &QSocketNotifier::activated, this,
            [this, &run] { readChunks(run, kBurstReads, true); });
    if (m_interruptPending) {
        m_interruptPending = false;
        Interrupt(m_pendingTerminateMs, m_pendingKillMs);
    }

    const WaitEnd end = wait.Exec();
    run.wait = nullptr;
    if (!self || run.destroyed) {
        ::close(run.outFd);
        return {};
    }
    // From here on the pipe is read only here, and nothing of this run may outlive it.
    delete run.notifier;
    bool cancelled = m_cancelRequested;
    bool killed = false;
    if (cancelled) {
        m_killer = std::make_unique<cKillProcess>();
        // Once the child is gone its id may belong to someone else, so it is signalled only
        // while QProcess still holds it.
        if (process->state() != QProcess::NotRunning) {
            killed = m_killer->KillProcess(run.pid);
            signalGroup(run.pid, SIGTERM);
        }
        if (!endCancelledChild(*process)) {
            ::close(run.outFd);
            return {};
        }
    } else if (end == WaitEnd::Quitting && !run.finished) {
        // Nothing can wait for events any more; the tool is stopped as Stop would stop it.
        stopOnQuit(*process);
        m_result.interrupted = true;
    }
    if (!cancelled) {
        // What the tool wrote just before it ended; then its helpers, which may still hold
        // the pipe, are ended, and what they left is read too.
        if (!readChunks(run, kLeftoverReads, false)) {
            ::close(run.outFd);
            return {};
        }
        signalGroup(run.pid, SIGKILL);
        if (!readChunks(run, kLeftoverReads, false)) {
            ::close(run.outFd);
            return {};
        }
        const QString rest = run.decoder.Finish();
        if (!rest.isEmpty() && !m_cancelRequested) {
            run.keeper.Add(rest, 0);
            emit GotData(rest);
            if (!self) {
                ::close(run.outFd);
                return {};
            }
        }
    } else {
        signalGroup(run.pid, SIGKILL);
    }
    // A cancel asked for by a handler of the last chunks comes after the child's end.
    cancelled = m_cancelRequested;
    ::close(run.outFd);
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
    if (process->state() == QProcess::NotRunning) {
        if (process->exitStatus() == QProcess::CrashExit) {
            m_result.end = ToolResult::End::Signalled;
            m_result.signal = process->exitCode();
        } else {
            m_result.end = ToolResult::End::Exited;
            m_result.exitCode = process->exitCode();
        }
        delete process;
    } else {
        // Outlived SIGKILL (stuck in the kernel): no other child starts until it has gone.
        m_result.end = ToolResult::End::Signalled;
        m_result.signal = SIGKILL;
        m_lingering = process;
        connect(process, &QProcess::finished, process, &QObject::deleteLater);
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
    const QPointer<cStdIO> self(this);
    if (run.notifier) {
        run.notifier->setEnabled(false);
    }
    char buffer[kReadSize];
    for (int i = 0; i < maxReads && !run.eof; ++i) {
        if (m_cancelRequested) {
            break;
        }
        const ssize_t n = ::read(run.outFd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        if (n == 0) {
            run.eof = true;
            break;
        }
        const QString chunk = run.decoder.Decode(QByteArray(buffer, n));
        run.keeper.Add(chunk, n);
        if (run.keeper.OverLimit() && !run.overLimitSeen) {
            run.overLimitSeen = true;
            Interrupt(kOverLimitGraceMs, kOverLimitGraceMs);
            m_interruptSent = false;
        }
        // A read that only began a multi-byte character has no text yet; an empty chunk
        // would read to the interpreter as an answer with nothing in it.
        if (!chunk.isEmpty()) {
            emit GotData(chunk);
            if (!self || run.destroyed) {
                return false;
            }
        }
    }
    if (resume && !run.eof && run.notifier && !m_cancelRequested) {
        run.notifier->setEnabled(true);
    }
    return true;
}

void cStdIO::stopOnQuit(QProcess& process) {
    stopGroupNow(process, SIGINT, kTerminateGraceMs);
}

bool cStdIO::endCancelledChild(QProcess& process) {
    const QPointer<cStdIO> self(this);
    if (process.state() != QProcess::NotRunning) {
        EventWait wait(kTerminateGraceMs);
        connect(&process, &QProcess::finished, this, [&wait] { wait.Finish(); });
        const WaitEnd end = wait.Exec();
        if (!self) {
            return false;
        }
        if (end != WaitEnd::Done && process.state() != QProcess::NotRunning) {
            signalGroup(process.processId(), SIGKILL);
            process.waitForFinished(kKillWaitMs);
        }
    }
    return !self.isNull();
}

qint32 cStdIO::WriteData(const QString& strData) {
    if (!m_process || m_process->state() != QProcess::Running) {
        return -1;
    }
    const QByteArray bytes = bytetext::Encode(strData + QStringLiteral("\r\n"));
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
    if (pid <= 0 || ::killpg(static_cast<pid_t>(pid), SIGINT) != 0) {
        return false;
    }
    m_interruptSent = true;
    // The timers belong to this run's QProcess, so they die with it and never touch a later run.
    QProcess* process = m_process;
    QTimer::singleShot(terminateAfterMs, process, [process, pid, killAfterMs] {
        if (process->state() == QProcess::NotRunning) {
            return;
        }
        signalGroup(pid, SIGTERM);
        QTimer::singleShot(killAfterMs, process, [process, pid] {
            if (process->state() != QProcess::NotRunning) {
                signalGroup(pid, SIGKILL);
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
