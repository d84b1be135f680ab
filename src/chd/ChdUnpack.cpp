#include "chd/ChdUnpack.h"

#include "chd/ChdmanOutput.h"
#include "chd/UnpackedImages.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTimer>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace chd {

namespace {
// After SIGTERM, how long chdman gets before SIGKILL.
constexpr int kEscalateMs = 2000;
// What is kept of chdman's output for the failure line; it prints a few lines and a progress
// record every half second.
constexpr qsizetype kMaxOutput = 256 * 1024;
constexpr qsizetype kTail = 256;

// Unpacks live in the thread of the windows only.
QSet<ChdUnpack*>& living() {
    static QSet<ChdUnpack*> unpacks;
    return unpacks;
}
} // namespace

ChdUnpack::ChdUnpack(QObject* parent) : QObject(parent) {
    living().insert(this);
    escalate = new QTimer(this);
    escalate->setSingleShot(true);
    connect(escalate, &QTimer::timeout, this, [this] { signalGroup(SIGKILL); });
}

ChdUnpack::~ChdUnpack() {
    living().remove(this);
    if (process) {
        process->disconnect(this);
        signalGroup(SIGKILL);
        process->waitForFinished(5000);
        delete process;
        removePartial();
    }
}

QStringList ChdUnpack::ExtractArguments(const QString& chdPath, bool cd, const QString& part) {
    const QDir dir(part);
    if (cd) {
        return {QStringLiteral("extractcd"), QStringLiteral("-i"), chdPath, QStringLiteral("-o"),
                dir.filePath(QStringLiteral("image.cue")), QStringLiteral("-ob"),
                dir.filePath(QStringLiteral("image.bin"))};
    }
    return {QStringLiteral("extractraw"), QStringLiteral("-i"), chdPath, QStringLiteral("-o"),
            dir.filePath(QStringLiteral("image.iso"))};
}

void ChdUnpack::Start(const QString& chdPath, const QString& unpackFolder) {
    if (process) {
        return;
    }
    chd = chdPath;
    folder = unpackFolder;
    canceled = false;
    result = UnpackResult{};
    output.clear();
    tail.clear();
    // Each end is reported from the event loop, so a caller may connect after Start.
    if (const QString ready = UnpackedImage(chd, folder); !ready.isEmpty()) {
        QTimer::singleShot(0, this, [this, ready] {
            result.image = ready;
            finish(UnpackResult::End::Unpacked);
        });
        return;
    }
    chdman = QStandardPaths::findExecutable(QStringLiteral("chdman"));
    if (chdman.isEmpty()) {
        QTimer::singleShot(0, this,
                           [this] { finish(UnpackResult::End::ChdmanMissing, MissingChdmanText()); });
        return;
    }
    runChdman(Step::Info, {QStringLiteral("info"), QStringLiteral("-i"), chd});
}

UnpackResult ChdUnpack::Run(const QString& chdPath, const QString& unpackFolder) {
    QEventLoop loop;
    bool ended = false;
    const QMetaObject::Connection connection = connect(this, &ChdUnpack::Ended, &loop, [&] {
        ended = true;
        loop.quit();
    });
    Start(chdPath, unpackFolder);
    if (!ended) {
        loop.exec();
    }
    disconnect(connection);
    return result;
}

void ChdUnpack::runChdman(Step next, const QStringList& arguments) {
    step = next;
    auto* child = new QProcess(this);
    process = child;
    child->setProgram(chdman);
    child->setArguments(arguments);
    child->setProcessChannelMode(QProcess::MergedChannels);
    child->setStandardInputFile(QProcess::nullDevice());
    // Its own group, so that Cancel reaches whatever chdman started and a Ctrl+C in the
    // terminal that started the program does not cut an unpack short on its own.
    child->setChildProcessModifier([] { ::setpgid(0, 0); });
    connect(child, &QProcess::readyRead, this, [this, child] {
        const QString text = QString::fromLocal8Bit(child->readAll());
        if (output.size() < kMaxOutput) {
            output += text;
        }
        tail = QString(tail + text).right(kTail);
        if (step == Step::Extract) {
            if (const std::optional<double> percent = LastPercent(tail)) {
                emit Progress(*percent);
            }
        }
    });
    connect(child, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
        stepEnded(code, status == QProcess::NormalExit);
    });
    connect(child, &QProcess::errorOccurred, this, [this, child](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            child->disconnect(this);
            child->deleteLater();
            process = nullptr;
            removePartial();
            finish(canceled ? UnpackResult::End::Canceled : UnpackResult::End::Failed,
                   QStringLiteral("chdman could not be started: ") + child->errorString());
        }
    });
    if (step == Step::Extract) {
        emit Progress(-1);
    }
    child->start();
}

void ChdUnpack::stepEnded(int exitCode, bool normalExit) {
    escalate->stop();
    if (process) {
        const QString rest = QString::fromLocal8Bit(process->readAll());
        if (output.size() < kMaxOutput) {
            output += rest;
        }
        process->disconnect(this);
        process->deleteLater();
        process = nullptr;
    }
    if (canceled) {
        removePartial();
        finish(UnpackResult::End::Canceled);
        return;
    }
    const bool succeeded = normalExit && exitCode == 0;
    if (step == Step::Info) {
        if (!succeeded) {
            finish(UnpackResult::End::Failed, FailureLine(output));
            return;
        }
        afterInfo();
        return;
    }
    if (!succeeded) {
        removePartial();
        const QString line = FailureLine(output);
        finish(UnpackResult::End::Failed,
               line.isEmpty() ? QStringLiteral("chdman ended with code %1").arg(exitCode) : line);
        return;
    }
    const QString done = ImageFolderOf(chd, folder);
    // A copy left by another run of the program is replaced by this whole one.
    QDir(done).removeRecursively();
    if (!QDir().rename(done + QLatin1String(kPartSuffix), done)) {
        removePartial();
        finish(UnpackResult::End::FolderFailed, QStringLiteral("Could not write to ") + folder);
        return;
    }
    NoteMadeThisRun(done);
    result.image = QDir(done).filePath(cdForm ? QStringLiteral("image.cue")
                                              : QStringLiteral("image.iso"));
    finish(UnpackResult::End::Unpacked);
}

void ChdUnpack::afterInfo() {
    const ChdInfo info = ParseChdInfo(output);
    if (!info.read) {
        finish(UnpackResult::End::Failed, FailureLine(output));
        return;
    }
    cdForm = info.cdForm;
    if (!QDir().mkpath(folder)) {
        finish(UnpackResult::End::FolderFailed, QStringLiteral("Could not make the folder ") + folder);
        return;
    }
    const QStorageInfo storage(folder);
    result.neededBytes = info.logicalBytes;
    result.freeBytes = storage.bytesAvailable();
    if (storage.isValid() && storage.bytesAvailable() >= 0 &&
        storage.bytesAvailable() < info.logicalBytes) {
        finish(UnpackResult::End::NoSpace);
        return;
    }
    const QString part = ImageFolderOf(chd, folder) + QLatin1String(kPartSuffix);
    QDir(part).removeRecursively();
    if (!QDir().mkpath(part)) {
        finish(UnpackResult::End::FolderFailed, QStringLiteral("Could not make the folder ") + part);
        return;
    }
    // Noted at once, so an exit in the middle of the unpack still removes what it wrote.
    NoteMadeThisRun(part);
    output.clear();
    tail.clear();
    runChdman(Step::Extract, ExtractArguments(chd, cdForm, part));
}

void ChdUnpack::Cancel() {
    if (!process || canceled) {
        return;
    }
    canceled = true;
    signalGroup(SIGTERM);
    escalate->start(kEscalateMs);
}

void ChdUnpack::Abort() {
    if (!process) {
        return;
    }
    canceled = true;
    signalGroup(SIGKILL);
    process->waitForFinished(5000);
    // The finished signal has run stepEnded when the child was reaped; a child that could not
    // be reaped in time is left to QProcess.
    if (process) {
        stepEnded(-1, false);
    }
}

void ChdUnpack::AbortAll() {
    const QSet<ChdUnpack*> unpacks = living();
    for (ChdUnpack* unpack : unpacks) {
        if (living().contains(unpack)) {
            unpack->Abort();
        }
    }
}

void ChdUnpack::signalGroup(int signal) {
    // Only while QProcess still holds the child: once reaped, its id may be someone else's.
    if (!process || process->state() == QProcess::NotRunning) {
        return;
    }
    const qint64 pid = process->processId();
    if (pid > 0 && ::kill(-static_cast<pid_t>(pid), signal) != 0) {
        // Right after the start the child may not have made its group yet.
        ::kill(static_cast<pid_t>(pid), signal);
    }
}

void ChdUnpack::removePartial() {
    if (!chd.isEmpty()) {
        QDir(ImageFolderOf(chd, folder) + QLatin1String(kPartSuffix)).removeRecursively();
    }
}

void ChdUnpack::finish(UnpackResult::End end, const QString& line) {
    result.end = end;
    if (!line.isEmpty()) {
        result.line = line;
    }
    emit Ended(result);
}

} // namespace chd
