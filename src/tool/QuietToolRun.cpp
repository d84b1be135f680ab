#include "tool/QuietToolRun.h"
#include "tool/ByteText.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include <cerrno>
#include <csignal>

namespace {
// After an interrupt, how long the tool gets before SIGTERM and then SIGKILL.
constexpr int kEscalateMs = 3000;
// What is kept of a quiet run's output; a listing of 30,000 games is about 2 MB.
constexpr qsizetype kMaxOutput = 64 * 1024 * 1024;
} // namespace

QuietToolRun::QuietToolRun(QObject* parent) : QObject(parent) {
    deadline = new QTimer(this);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, this, [this] {
        result.interrupted = true;
        escalate();
    });
}

QuietToolRun::~QuietToolRun() {
    if (process) {
        process->disconnect(this);
        process->kill();
        process->waitForFinished(2000);
        delete process;
    }
}

void QuietToolRun::Start(const QString& program, const QStringList& arguments,
                         const QString& workingDirectory, int timeoutMs) {
    if (process) {
        return;
    }
    result = ToolResult{};
    escalation = 0;
    auto* child = new QProcess(this);
    process = child;
    child->setProgram(program);
    child->setArguments(arguments);
    child->setProcessChannelMode(QProcess::MergedChannels);
    child->setStandardInputFile(QProcess::nullDevice());
    if (!workingDirectory.isEmpty()) {
        child->setWorkingDirectory(workingDirectory);
    }
    decoder = std::make_unique<bytetext::Decoder>();
    connect(child, &QProcess::readyRead, this, [this, child] {
        const QByteArray bytes = child->readAll();
        if (result.output.size() < kMaxOutput) {
            result.output += decoder->Decode(bytes);
        } else {
            result.outputTruncated = true;
        }
    });
    connect(child, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
        if (status == QProcess::CrashExit) {
            result.end = ToolResult::End::Signalled;
            result.signal = code;
        } else {
            result.end = ToolResult::End::Exited;
            result.exitCode = code;
        }
        finish(false);
    });
    connect(child, &QProcess::errorOccurred, this, [this, child](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            result.end = ToolResult::End::FailedToStart;
            result.startErrno = QFileInfo::exists(child->program()) ? EACCES : ENOENT;
            result.startError = child->errorString();
            finish(true);
        }
    });
    if (timeoutMs > 0) {
        deadline->start(timeoutMs);
    }
    child->start();
}

ToolResult QuietToolRun::Run(const QString& program, const QStringList& arguments,
                             const QString& workingDirectory, int timeoutMs) {
    QEventLoop loop;
    const QMetaObject::Connection ended =
        connect(this, &QuietToolRun::Ended, &loop, &QEventLoop::quit);
    Start(program, arguments, workingDirectory, timeoutMs);
    if (process) {
        loop.exec();
    }
    disconnect(ended);
    return result;
}

void QuietToolRun::Cancel() {
    if (!process) {
        return;
    }
    result.interrupted = true;
    escalate();
}

void QuietToolRun::escalate() {
    if (!process || process->state() == QProcess::NotRunning) {
        return;
    }
    const qint64 pid = process->processId();
    // Once the child is reaped its id may be someone else's, so it is signalled only while
    // QProcess still holds it.
    if (escalation == 0 && pid > 0) {
        ::kill(static_cast<pid_t>(pid), SIGINT);
    } else if (escalation == 1) {
        process->terminate();
    } else {
        process->kill();
    }
    ++escalation;
    deadline->start(kEscalateMs);
}

void QuietToolRun::finish(bool failedToStart) {
    if (!process) {
        return;
    }
    deadline->stop();
    QProcess* child = process;
    process = nullptr;
    if (!failedToStart) {
        // The rest of the pipe, read in when the child ended.
        const QByteArray rest = child->readAll();
        if (result.output.size() < kMaxOutput) {
            result.output += decoder->Decode(rest) + decoder->Finish();
        }
    }
    child->disconnect(this);
    child->deleteLater();
    emit Ended(result);
}
