#include "devices/HelperProgram.h"

#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <QStandardPaths>
#include <unistd.h>

namespace devices {

namespace {
std::optional<QStringList>& helperFolders() {
    static std::optional<QStringList> folders;
    return folders;
}
std::optional<bool>& rootForTests() {
    static std::optional<bool> root;
    return root;
}
} // namespace

QString FindProgram(const QString& name) {
    if (helperFolders()) {
        return QStandardPaths::findExecutable(name, *helperFolders());
    }
    QString found = QStandardPaths::findExecutable(name);
    if (found.isEmpty()) {
        // A desktop user's PATH often lacks the sbin folders.
        found = QStandardPaths::findExecutable(
            name, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"), QStringLiteral("/usr/bin")});
    }
    return found;
}

HelperResult RunHelper(const QString& program, const QStringList& arguments, int timeoutMs) {
    HelperResult result;
    const QString path = FindProgram(program);
    if (path.isEmpty()) {
        return result;
    }
    QProcess process;
    process.setProgram(path);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    process.start();
    if (!process.waitForStarted(timeoutMs)) {
        return result;
    }
    result.started = true;
    if (process.state() != QProcess::NotRunning) {
        // The window stays drawn meanwhile; clicks wait until the helper has answered.
        deadline.start(timeoutMs);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(1000);
        result.err = QByteArrayLiteral("timed out");
        return result;
    }
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
}

QString PackageOf(const QString& program) {
    if (program == QLatin1String("losetup")) {
        return QStringLiteral("util-linux");
    }
    if (program == QLatin1String("udisksctl")) {
        return QStringLiteral("udisks2");
    }
    if (program == QLatin1String("nbdinfo") || program == QLatin1String("nbdfuse")) {
        return QStringLiteral("libnbd-bin");
    }
    if (program == QLatin1String("nbd-client")) {
        return QStringLiteral("nbd-client");
    }
    if (program == QLatin1String("fusermount3")) {
        return QStringLiteral("fuse3");
    }
    return program;
}

bool RunningAsRoot() { return rootForTests() ? *rootForTests() : ::geteuid() == 0; }

void SetHelperFoldersForTests(const std::optional<QStringList>& folders) {
    helperFolders() = folders;
}

void SetRunningAsRootForTests(std::optional<bool> root) { rootForTests() = root; }

} // namespace devices
