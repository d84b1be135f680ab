#include "chd/ChdUnpack.h"

#include "chd/ChdmanOutput.h"
#include "chd/UnpackedImages.h"

#include <QDir>
#include "tool/ChildProcess.h"
#include "tool/Wait.h"

#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTimer>

#include <csignal>

namespace chd {

namespace {
// After SIGTERM, how long chdman gets before SIGKILL.
constexpr int kEscalateMs = 2000;
// What is kept of chdman's output for the failure line; it prints a few lines and a progress
// record every half second.
constexpr qsizetype kMaxOutput = 256 * 1024;
constexpr qsizetype kTail = 256;
// Reads taken at once before the program gets back to its windows.
constexpr int kBurstReads = 16;

std::function<qint64(const QString&)>& freeSpaceReplacement() {
    static std::function<qint64(const QString&)> replacement;
    return replacement;
}

// Unpacks live in the thread of the windows only.
QSet<ChdUnpack*>& living() {
    static QSet<ChdUnpack*> unpacks;
    return unpacks;
}
} // namespace

qint64 FreeBytesIn(const QString& folder) {
    if (freeSpaceReplacement()) {
        return freeSpaceReplacement()(folder);
    }
    const QStorageInfo storage(folder);
    return storage.isValid() ? storage.bytesAvailable() : -1;
}

void SetFreeSpaceForTests(std::function<qint64(const QString& folder)> replacement) {
    freeSpaceReplacement() = std::move(replacement);
}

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
        // Ends chdman and its group and waits for it, so its files can go.
        delete process.data();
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
    EventWait wait;
    bool ended = false;
    const QMetaObject::Connection connection = connect(this, &ChdUnpack::Ended, this, [&] {
        ended = true;
        wait.Finish();
    });
    Start(chdPath, unpackFolder);
    if (wait.Exec() == WaitEnd::Quitting) {
        // No event comes any more: chdman is ended now and what it wrote goes.
        Abort();
        if (!ended) {
            canceled = true;
            finish(UnpackResult::End::Canceled);
        }
    }
    disconnect(connection);
    return result;
}

void ChdUnpack::take(QByteArrayView bytes) {
    const QString text = QString::fromLocal8Bit(bytes);
    if (output.size() < kMaxOutput) {
        output += text;
    }
    tail = QString(tail + text).right(kTail);
    if (step == Step::Extract) {
        if (const std::optional<double> percent = LastPercent(tail)) {
            emit Progress(*percent);
        }
    }
}

void ChdUnpack::runChdman(Step next, const QStringList& arguments) {
    step = next;
    if (step == Step::Extract) {
        emit Progress(-1);
    }
    // Started as every child of the program is: in a group of its own (so Cancel reaches
    // whatever chdman started, and a Ctrl+C in the terminal that started the program does not
    // cut an unpack short on its own), its path's bytes as they are, dying with the program.
    auto* child = new ChildProcess(this);
    if (!child->Start(QStringList{chdman} + arguments, QString(), ChildProcess::Input::Null)) {
        const QString reason = child->StartErrorText();
        delete child;
        // Reported from the event loop, as every end is.
        QTimer::singleShot(0, this, [this, reason] {
            removePartial();
            finish(canceled ? UnpackResult::End::Canceled : UnpackResult::End::Failed,
                   QStringLiteral("chdman could not be started: ") + reason);
        });
        return;
    }
    process = child;
    connect(child, &ChildProcess::readable, this, [this, child] {
        const auto taken = [this](QByteArrayView bytes) {
            take(bytes);
            return true;
        };
        if (child->ReadChunks(kBurstReads, taken) == ChildProcess::ReadEnd::End) {
            child->StopReadNotification();
        }
    });
    connect(child, &ChildProcess::finished, this,
            [this, child] { stepEnded(child->ExitCode(), !child->Crashed()); });
}

void ChdUnpack::stepEnded(int exitCode, bool normalExit) {
    escalate->stop();
    if (process) {
        process->disconnect(this);
        process->ReadRest([this](QByteArrayView bytes) {
            take(bytes);
            return true;
        });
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
    result.neededBytes = info.logicalBytes;
    result.freeBytes = FreeBytesIn(folder);
    if (result.freeBytes >= 0 && result.freeBytes < info.logicalBytes) {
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
    process->WaitForFinished(5000);
    // The finished signal has run stepEnded when the child was reaped; a child that could not
    // be reaped in time is ended again when its object goes.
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
    // Only while the child has not been reaped: once reaped, its id may be someone else's.
    if (process && process->Running()) {
        process->SignalGroup(signal);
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
