/*
 * Finds a helper program, runs it as a child process and collects its output and exit code while a
 * nested event loop keeps the window drawn. RunHelper resolves the name through FindProgram, keeps
 * what arrives on standard output during the wait, and fetches the remainder and the error text
 * after the end. Two process-wide overrides let tests replace the search folders and the root
 * check. Since events are processed during the wait, other code of the program can run before
 * RunHelper returns.
 */
#include "devices/HelperProgram.h"

#include "tool/ChildProcess.h"
#include "tool/Wait.h"

#include <QStandardPaths>
#include <unistd.h>

#include <csignal>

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
        // With folders set, PATH and the sbin folders are not consulted, so a program absent from
        // them counts as not installed.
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
    // The helpers print a line or a short list; more is not read.
    constexpr qsizetype kMaxOutput = 1024 * 1024;
    constexpr int kBurstReads = 16;
    constexpr int kKillWaitMs = 1000;
    HelperResult result;
    const QString path = FindProgram(program);
    if (path.isEmpty()) {
        // started is still false here, which lets callers tell a missing program from one that ran
        // and failed.
        return result;
    }
    // Started, read and ended as every child of the program is (see ChildProcess.h).
    ChildProcess process;
    if (!process.Start(QStringList{path} + arguments, QString(), ChildProcess::Input::Null,
                       ChildProcess::Errors::Separate)) {
        return result;
    }
    result.started = true;
    const auto keep = [&result, kMaxOutput](QByteArrayView bytes) {
        // Output past the limit is dropped and what came before it is kept: with 1,000,000 bytes
        // held, a chunk of 65,536 adds only its first 48,576.
        if (result.out.size() < kMaxOutput) {
            result.out.append(bytes.first(qMin(bytes.size(), kMaxOutput - result.out.size())));
        }
        return true;
    };
    EventWait wait(timeoutMs);
    QObject::connect(&process, &ChildProcess::finished, [&wait] { wait.Finish(); });
    QObject::connect(&process, &ChildProcess::readable, [&process, &keep] {
        if (process.ReadChunks(kBurstReads, keep) == ChildProcess::ReadEnd::End) {
            process.StopReadNotification();
        }
    });
    // Waiting makes sense only for a child that still runs; one that has already ended may have no
    // finished signal left to end the wait.
    if (process.Running()) {
        // The window stays drawn meanwhile; clicks wait until the helper has answered.
        wait.Exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (process.Running()) {
        // Overran, or the program is quitting.
        process.StopNow(SIGKILL, kKillWaitMs);
        // exitCode keeps its initial -1, so ok() is false although started is true. Output
        // received before the kill stays in result.out.
        result.err = QByteArrayLiteral("timed out");
        return result;
    }
    // The child can end while its last output is still unread, so the remainder is fetched here,
    // through the same limit.
    process.StopReadNotification();
    process.ReadRest(keep);
    result.err = process.ReadWaitingErrors(kMaxOutput);
    // A crashed child gets -1, so it can never pass for a success.
    result.exitCode = process.Crashed() ? -1 : process.ExitCode();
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
    // For the other programs the package is taken to have the program's own name.
    return program;
}

// The effective user id counts, not the id of the user who started the program.
bool RunningAsRoot() { return rootForTests() ? *rootForTests() : ::geteuid() == 0; }

void SetHelperFoldersForTests(const std::optional<QStringList>& folders) {
    helperFolders() = folders;
}

void SetRunningAsRootForTests(std::optional<bool> root) { rootForTests() = root; }

} // namespace devices
