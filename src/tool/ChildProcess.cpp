#include "tool/ChildProcess.h"

#include "tool/ByteText.h"

#include <QFileInfo>
#include <QProcess>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kStartWaitMs = 10000;
constexpr int kTerminateGraceMs = 5000;
constexpr int kKillWaitMs = 5000;

// What the child sets up before exec, prepared here (see the child process modifier).
struct sigaction gDefaultAction;
sigset_t gNoSignals;
pid_t gParent = 0;
int gExecError = 0;

void prepareChild() {
    std::memset(&gDefaultAction, 0, sizeof gDefaultAction);
    gDefaultAction.sa_handler = SIG_DFL;
    sigemptyset(&gDefaultAction.sa_mask);
    sigemptyset(&gNoSignals);
    gParent = ::getpid();
}

QString systemText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

void closeAll(std::initializer_list<int> fds) {
    for (const int fd : fds) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

} // namespace

ChildProcess::ChildProcess(QObject* parent) : QObject(parent) {}

ChildProcess::~ChildProcess() {
    if (process) {
        process->disconnect(this);
        // A reaped child's id may already be someone else's: only a live one is signalled.
        if (Running()) {
            SignalGroup(SIGKILL);
            process->waitForFinished(kKillWaitMs);
            SignalGroup(SIGKILL);
        }
    }
    delete notifier.data();
    closeAll({outFd, errFd});
}

bool ChildProcess::fail(StartStep step, int error, const QString& text) {
    failedStep = step;
    startErrno = error;
    startError = text.isEmpty() ? systemText(error) : text;
    return false;
}

bool ChildProcess::Start(const QStringList& words, const QString& workingDirectory, Input input,
                         Errors errors) {
    if (process || failedStep != StartStep::None) {
        return fail(StartStep::Exec, EBUSY);
    }
    if (words.isEmpty() || words.first().isEmpty()) {
        return fail(StartStep::Exec, ENOENT);
    }
    // Qt 6.4 keeps one descriptor for every start that fails in its own steps, so what they
    // would fail on is looked at first; everything else fails in exec and is reported below.
    if (!workingDirectory.isEmpty() && !QFileInfo(workingDirectory).isDir()) {
        return fail(StartStep::Exec, ENOENT);
    }
    QString programPath = words.first();
    if (!programPath.contains(QLatin1Char('/'))) {
        programPath = QStandardPaths::findExecutable(programPath);
        if (programPath.isEmpty()) {
            return fail(StartStep::Exec, ENOENT);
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
        return fail(StartStep::Pipe, errno);
    }
    if (::pipe2(status, O_CLOEXEC) != 0) {
        const int error = errno;
        closeAll({out[0], out[1]});
        return fail(StartStep::Pipe, error);
    }
    if (::fcntl(out[0], F_SETFL, O_NONBLOCK) != 0) {
        const int error = errno;
        closeAll({out[0], out[1], status[0], status[1]});
        return fail(StartStep::Nonblocking, error);
    }
    int err[2] = {-1, -1};
    if (errors == Errors::Separate) {
        if (::pipe2(err, O_CLOEXEC | O_NONBLOCK) != 0) {
            const int error = errno;
            closeAll({out[0], out[1], status[0], status[1]});
            return fail(StartStep::Pipe, error);
        }
        // Only the read end may stay unblocking; the child's writes block as usual.
        ::fcntl(err[1], F_SETFL, 0);
    }

    auto* child = new QProcess(this);
    child->setProgram(programPath);
    child->setArguments(words.mid(1));
    // The output goes to the program's own pipe; QProcess would buffer whatever the child
    // writes without a bound.
    child->setStandardOutputFile(QProcess::nullDevice());
    child->setStandardErrorFile(QProcess::nullDevice());
    if (input == Input::Null) {
        child->setStandardInputFile(QProcess::nullDevice());
    }
    if (!workingDirectory.isEmpty()) {
        child->setWorkingDirectory(workingDirectory);
    }
    char* const* childArgv = argv.data();
    const char* childPath = execPath.constData();
    const int outWrite = out[1];
    const int statusWrite = status[1];
    const int errWrite = errors == Errors::Merged ? outWrite : err[1];
    const int deathSignal = parentDeathSignal;
    // Runs in the child between fork and exec: only async-signal-safe calls, and no variables
    // of its own on the stack, which Qt may share with this process until exec (vfork).
    prepareChild();
    child->setChildProcessModifier([childArgv, childPath, outWrite, errWrite, statusWrite,
                                    deathSignal] {
        // A group of its own, so that an interrupt, a stop or the end of the run reaches every
        // process the tool started.
        ::setpgid(0, 0);
        // A program that is killed runs no code to end its children: the kernel does it. A
        // parent that died before this line is seen by the parent id changing.
        ::prctl(PR_SET_PDEATHSIG, deathSignal);
        if (::getppid() != gParent) {
            ::_exit(127);
        }
        ::sigaction(SIGPIPE, &gDefaultAction, nullptr);
        ::sigaction(SIGINT, &gDefaultAction, nullptr);
        ::sigaction(SIGTERM, &gDefaultAction, nullptr);
        ::sigaction(SIGQUIT, &gDefaultAction, nullptr);
        ::sigaction(SIGHUP, &gDefaultAction, nullptr);
        ::sigprocmask(SIG_SETMASK, &gNoSignals, nullptr);
        ::dup2(outWrite, STDOUT_FILENO);
        if (errWrite >= 0) {
            ::dup2(errWrite, STDERR_FILENO);
        }
        ::execv(childPath, childArgv);
        gExecError = errno;
        if (::write(statusWrite, &gExecError, sizeof gExecError) < 0) {
            ::_exit(126);
        }
        ::_exit(127);
    });
    child->start();
    closeAll({outWrite, statusWrite, err[1]});
    const bool started = child->waitForStarted(kStartWaitMs);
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
    closeAll({status[0]});
    process = child;
    pid = child->processId();
    if (!started || execError != 0) {
        closeAll({out[0], err[0]});
        QString reason;
        int error = execError;
        if (!started) {
            // Qt could not make the process (fork failed: no memory or too many processes).
            reason = child->errorString();
            error = EAGAIN;
        }
        StopNow(SIGKILL, kKillWaitMs);
        delete child;
        process = nullptr;
        pid = 0;
        return fail(StartStep::Exec, error, reason);
    }

    outFd = out[0];
    errFd = err[0];
    connect(child, &QProcess::finished, this, &ChildProcess::finished);
    notifier = new QSocketNotifier(static_cast<qintptr>(outFd), QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &ChildProcess::readable);
    return true;
}

qint64 ChildProcess::Read(char* buffer, qint64 size) {
    if (outFd < 0) {
        return 0;
    }
    for (;;) {
        const ssize_t n = ::read(outFd, buffer, static_cast<std::size_t>(size));
        if (n >= 0) {
            return n;
        }
        if (errno != EINTR) {
            // EAGAIN: nothing waits; any other error ends what can be read.
            return errno == EAGAIN ? -1 : 0;
        }
    }
}

ChildProcess::ReadEnd ChildProcess::ReadChunks(int maxReads, const Take& take) {
    char buffer[kReadSize];
    for (int i = 0; i < maxReads; ++i) {
        const qint64 n = Read(buffer, sizeof buffer);
        if (n < 0) {
            return ReadEnd::Waiting;
        }
        if (n == 0) {
            return ReadEnd::End;
        }
        if (!take(QByteArrayView(buffer, static_cast<qsizetype>(n)))) {
            return ReadEnd::Stopped;
        }
    }
    return ReadEnd::Waiting;
}

bool ChildProcess::ReadRest(const Take& take) {
    if (ReadChunks(kLeftoverReads, take) == ReadEnd::Stopped) {
        return false;
    }
    SignalGroup(SIGKILL);
    return ReadChunks(kLeftoverReads, take) != ReadEnd::Stopped;
}

QByteArray ChildProcess::ReadWaiting(qsizetype maxBytes) {
    QByteArray bytes;
    char buffer[kReadSize];
    while (bytes.size() < maxBytes) {
        const qint64 n = Read(buffer, qMin<qint64>(sizeof buffer, maxBytes - bytes.size()));
        if (n <= 0) {
            break;
        }
        bytes.append(buffer, static_cast<qsizetype>(n));
    }
    return bytes;
}

QByteArray ChildProcess::ReadWaitingErrors(qsizetype maxBytes) {
    QByteArray bytes;
    char buffer[kReadSize];
    while (errFd >= 0 && bytes.size() < maxBytes) {
        const ssize_t n =
            ::read(errFd, buffer, static_cast<std::size_t>(qMin<qsizetype>(sizeof buffer,
                                                                           maxBytes - bytes.size())));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        bytes.append(buffer, static_cast<qsizetype>(n));
    }
    return bytes;
}

void ChildProcess::SetReadNotification(bool on) {
    if (notifier) {
        notifier->setEnabled(on);
    }
}

void ChildProcess::StopReadNotification() { delete notifier.data(); }

qint64 ChildProcess::Write(const QByteArray& bytes) {
    if (!process || process->state() != QProcess::Running) {
        return -1;
    }
    return process->write(bytes);
}

bool ChildProcess::Running() const { return process && process->state() != QProcess::NotRunning; }

bool ChildProcess::Crashed() const {
    return process && process->exitStatus() == QProcess::CrashExit;
}

int ChildProcess::ExitCode() const { return process ? process->exitCode() : 0; }

void ChildProcess::SignalGroup(int signal) const {
    if (pid > 0) {
        ::killpg(static_cast<pid_t>(pid), signal);
    }
}

bool ChildProcess::Interrupt(int terminateAfterMs, int killAfterMs) {
    if (!process || process->state() != QProcess::Running || pid <= 0) {
        return false;
    }
    if (::killpg(static_cast<pid_t>(pid), SIGINT) != 0) {
        return false;
    }
    // The timers belong to this child's QProcess, so they die with it and never touch a later
    // run. Once the child is reaped its id may be someone else's: it is signalled only while
    // QProcess still holds it.
    QProcess* child = process;
    const qint64 group = pid;
    QTimer::singleShot(terminateAfterMs, child, [child, group, killAfterMs] {
        if (child->state() == QProcess::NotRunning) {
            return;
        }
        ::killpg(static_cast<pid_t>(group), SIGTERM);
        QTimer::singleShot(killAfterMs, child, [child, group] {
            if (child->state() != QProcess::NotRunning) {
                ::killpg(static_cast<pid_t>(group), SIGKILL);
            }
        });
    });
    return true;
}

void ChildProcess::StopNow(int firstSignal, int firstGraceMs) {
    if (!process) {
        return;
    }
    if (Running()) {
        SignalGroup(firstSignal);
        if (!process->waitForFinished(firstGraceMs)) {
            SignalGroup(SIGTERM);
            if (!process->waitForFinished(kTerminateGraceMs)) {
                SignalGroup(SIGKILL);
                process->waitForFinished(kKillWaitMs);
            }
        }
    }
    SignalGroup(SIGKILL);
}

bool ChildProcess::WaitForFinished(int ms) {
    if (!Running()) {
        return true;
    }
    return process->waitForFinished(ms);
}
