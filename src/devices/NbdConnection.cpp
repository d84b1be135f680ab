#include "devices/NbdConnection.h"

#include "devices/BlockDevices.h"
#include "devices/HelperProgram.h"
#include "tool/ChildProcess.h"
#include "tool/Wait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <unistd.h>

namespace devices {

namespace {

constexpr int kAttachTimeoutMs = 15000;
// A read that has not come back after this long counts as failed: a console that stopped
// answering may keep a read waiting for minutes.
constexpr int kProbeHangMs = 10000;

QString joinPackages(const QStringList& packages) {
    if (packages.size() == 1) {
        return QStringLiteral("the Debian package ") + packages.front();
    }
    QStringList most = packages;
    const QString last = most.takeLast();
    return QStringLiteral("the Debian packages ") + most.join(QStringLiteral(", ")) +
           QStringLiteral(" and ") + last;
}

void addPackage(QStringList& packages, const QString& package) {
    if (!packages.contains(package)) {
        packages << package;
    }
}

// One aligned read of the first 4 KiB with O_DIRECT, so the page cache cannot answer for a
// server that is gone. Devices that refuse O_DIRECT are read after dropping their cached pages.
bool readFirstSector(const QByteArray& path) {
    int fd = ::open(path.constData(), O_RDONLY | O_DIRECT | O_CLOEXEC);
    bool direct = fd >= 0;
    if (fd < 0 && errno == EINVAL) {
        fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    }
    if (fd < 0) {
        return false;
    }
    if (!direct) {
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    }
    constexpr std::size_t kSize = 4096;
    void* buffer = nullptr;
    if (::posix_memalign(&buffer, kSize, kSize) != 0) {
        ::close(fd);
        return false;
    }
    const ssize_t n = ::pread(fd, buffer, kSize, 0);
    std::free(buffer);
    ::close(fd);
    return n >= 512;
}

// Waits, with window events other than user input processed, until the condition holds, the
// child ends or the time is up. The watcher and the child wake the wait; nothing polls. A quit
// ends the wait at once.
bool waitUntil(const std::function<bool()>& done, QFileSystemWatcher* watcher, ChildProcess* child,
               int timeoutMs) {
    if (done()) {
        return true;
    }
    EventWait wait(timeoutMs);
    QMetaObject::Connection changed;
    QMetaObject::Connection ended;
    if (watcher) {
        changed = QObject::connect(watcher, &QFileSystemWatcher::directoryChanged, [&] {
            if (done()) {
                wait.Finish();
            }
        });
    }
    if (child) {
        ended = QObject::connect(child, &ChildProcess::finished, [&wait] { wait.Finish(); });
        if (!child->Running()) {
            wait.Finish();
        }
    }
    wait.Exec(QEventLoop::ExcludeUserInputEvents);
    QObject::disconnect(changed);
    QObject::disconnect(ended);
    return done();
}

// Waits for the child to end. Once the program is quitting no event wait lasts, so the end is
// then waited for by blocking, never longer than the time given.
bool waitForEnd(ChildProcess* child, int timeoutMs) {
    if (!child->Running()) {
        return true;
    }
    EventWait wait(timeoutMs);
    const QMetaObject::Connection ended =
        QObject::connect(child, &ChildProcess::finished, [&wait] { wait.Finish(); });
    const WaitEnd end = wait.Exec(QEventLoop::ExcludeUserInputEvents);
    QObject::disconnect(ended);
    if (end == WaitEnd::Quitting && child->Running()) {
        return child->WaitForFinished(timeoutMs);
    }
    return !child->Running();
}

// fusermount3 -u, waited for by blocking: it answers at once, and it must also run while the
// program is quitting, when an event wait would end it before it has unmounted anything.
void unmount(const QString& mount, bool lazy) {
    const QString program = FindProgram(QStringLiteral("fusermount3"));
    if (program.isEmpty()) {
        return;
    }
    QStringList words{program, QStringLiteral("-u")};
    if (lazy) {
        words << QStringLiteral("-z");
    }
    words << mount;
    ChildProcess child;
    if (child.Start(words, QString(), ChildProcess::Input::Null, ChildProcess::Errors::Discarded)) {
        constexpr int kUnmountWaitMs = 5000;
        if (!child.WaitForFinished(kUnmountWaitMs)) {
            child.StopNow(SIGKILL, 1000);
        }
    }
}

QString lastLine(const QByteArray& text) {
    const QStringList lines =
        QString::fromUtf8(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return lines.isEmpty() ? QString() : lines.back().trimmed();
}

QString unreachableText(const NbdAddress& address, const QString& detail) {
    QString text = QStringLiteral("The NBD server at ") + NbdServerText(address) +
                   QStringLiteral(" could not be reached. Check that the console runs its NBD "
                                  "server and that the address is right.");
    if (!detail.isEmpty()) {
        text += QStringLiteral("\r\n\r\n") + detail;
    }
    return text;
}

// A private folder for nbdfuse's mount point: under $XDG_RUNTIME_DIR, which only the user may
// enter, else a fresh folder of mode 0700 in the temporary folder (root has no runtime folder).
QString makePrivateFolder() {
    QStringList bases;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir()) {
        bases << runtime;
    }
    bases << QDir::tempPath();
    for (const QString& base : bases) {
        QTemporaryDir dir(base + QStringLiteral("/ps2deck-nbd-XXXXXX"));
        if (dir.isValid()) {
            dir.setAutoRemove(false);
            return dir.path();
        }
    }
    return {};
}

} // namespace

NbdSupport CheckNbdSupport() {
    NbdSupport support;
    support.canList = !FindProgram(QStringLiteral("nbdinfo")).isEmpty();
    QStringList missing;
    if (!support.canList) {
        addPackage(missing, QStringLiteral("libnbd-bin"));
    }
    const DiscoveryRoots roots = CurrentDiscoveryRoots();
    const bool kernelModule = QFileInfo(roots.sysRoot + QStringLiteral("/module/nbd")).isDir();
    const bool nbdClient = !FindProgram(QStringLiteral("nbd-client")).isEmpty();
    const bool canLoop = !FindProgram(QStringLiteral("udisksctl")).isEmpty() ||
                         (!FindProgram(QStringLiteral("losetup")).isEmpty() && RunningAsRoot());
    const bool fuseDevice = QFileInfo::exists(QStringLiteral("/dev/fuse"));
    const bool fuse = !FindProgram(QStringLiteral("nbdfuse")).isEmpty() &&
                      !FindProgram(QStringLiteral("fusermount3")).isEmpty() && fuseDevice &&
                      canLoop;
    if (kernelModule && nbdClient && RunningAsRoot()) {
        support.method = NbdMethod::KernelClient;
    } else if (fuse) {
        support.method = NbdMethod::Fuse;
    } else {
        if (FindProgram(QStringLiteral("nbdfuse")).isEmpty()) {
            addPackage(missing, QStringLiteral("libnbd-bin"));
        }
        if (FindProgram(QStringLiteral("fusermount3")).isEmpty()) {
            addPackage(missing, QStringLiteral("fuse3"));
        }
        if (!canLoop && FindProgram(QStringLiteral("losetup")).isEmpty()) {
            addPackage(missing, QStringLiteral("util-linux"));
        }
        if (kernelModule && !nbdClient) {
            addPackage(missing, QStringLiteral("nbd-client"));
        }
    }
    support.missingPackages = missing;
    if (!missing.isEmpty()) {
        support.message = QStringLiteral("NBD mode needs ") + joinPackages(missing) +
                          QStringLiteral(". Install ") +
                          (missing.size() == 1 ? QStringLiteral("it") : QStringLiteral("them")) +
                          QStringLiteral(" and choose NBD again.");
    } else if (support.method == NbdMethod::None) {
        support.message =
            fuseDevice ? QStringLiteral("NBD mode needs the rights to attach loop devices: "
                                        "udisksctl (Debian package udisks2) with its service "
                                        "running, or PS2 Deck started as root.")
                       : QStringLiteral("NBD mode needs FUSE (/dev/fuse is missing), or "
                                        "nbd-client with the kernel's nbd module and PS2 Deck "
                                        "started as root.");
    }
    return support;
}

NbdListing ListNbdExports(const NbdAddress& address) {
    NbdListing listing;
    const HelperResult r =
        RunHelper(QStringLiteral("nbdinfo"),
                  {QStringLiteral("--json"), QStringLiteral("--list"), NbdUri(address, {})},
                  kAttachTimeoutMs);
    if (!r.started) {
        listing.error = QStringLiteral("NBD mode needs the Debian package libnbd-bin. Install it "
                                       "and choose NBD again.");
        return listing;
    }
    NbdExportList parsed = ParseNbdExportList(r.out);
    if (!r.ok() || !parsed.ok) {
        // A server may refuse to list its exports and still serve its default one; nbdinfo
        // without --list describes that one in the same form.
        const HelperResult single =
            RunHelper(QStringLiteral("nbdinfo"), {QStringLiteral("--json"), NbdUri(address, {})},
                      kAttachTimeoutMs);
        parsed = ParseNbdExportList(single.out);
        if (!single.ok() || !parsed.ok) {
            listing.error = unreachableText(address, lastLine(r.err));
            return listing;
        }
    }
    listing.ok = true;
    listing.exports = parsed.exports;
    return listing;
}

NbdConnection::NbdConnection(QObject* parent) : QObject(parent) {
    checkTimer = new QTimer(this);
    connect(checkTimer, &QTimer::timeout, this, &NbdConnection::probe);
}

NbdConnection::~NbdConnection() {
    Detach();
}

void NbdConnection::SetCheckInterval(int ms) {
    checkIntervalMs = ms;
    if (checkTimer->isActive()) {
        checkTimer->start(checkIntervalMs);
    }
}

bool NbdConnection::Attach(const NbdAddress& address, const QString& exportName,
                           NbdMethod how) {
    Detach();
    error.clear();
    bool ok = false;
    if (how == NbdMethod::KernelClient) {
        ok = attachKernel(address, exportName);
    } else if (how == NbdMethod::Fuse) {
        ok = attachFuse(address, exportName);
    } else {
        error = CheckNbdSupport().message;
    }
    if (!ok) {
        return false;
    }
    method = how;
    attachedTo = NbdServerText(address) + QLatin1Char('/') + exportName;
    startWatching();
    return true;
}

bool NbdConnection::attachKernel(const NbdAddress& address, const QString& exportName) {
    const DiscoveryRoots roots = CurrentDiscoveryRoots();
    // The first nbd device that serves nothing: no size and no client process behind it.
    QString free;
    for (int i = 0; i < 128 && free.isEmpty(); ++i) {
        const QString sys = roots.sysRoot + QStringLiteral("/block/nbd") + QString::number(i);
        if (!QFileInfo(sys).isDir()) {
            break;
        }
        QFile size(sys + QStringLiteral("/size"));
        const bool empty = size.open(QIODevice::ReadOnly) && size.readAll().trimmed() == "0";
        if (empty && !QFileInfo::exists(sys + QStringLiteral("/pid"))) {
            free = roots.devRoot + QStringLiteral("/nbd") + QString::number(i);
        }
    }
    if (free.isEmpty()) {
        error = QStringLiteral("Every nbd device of this PC is in use. Detach one (nbd-client -d) "
                               "and try again.");
        return false;
    }
    const HelperResult r = RunHelper(
        QStringLiteral("nbd-client"),
        {address.host, QString::number(address.port), free, QStringLiteral("-N"), exportName},
        kAttachTimeoutMs);
    if (!r.ok()) {
        error = unreachableText(address, lastLine(r.err));
        // A client that gave up half-way may have left the device configured.
        RunHelper(QStringLiteral("nbd-client"), {QStringLiteral("-d"), free});
        return false;
    }
    device = free;
    probePath = free;
    return true;
}

bool NbdConnection::attachFuse(const NbdAddress& address, const QString& exportName) {
    folder = makePrivateFolder();
    if (folder.isEmpty()) {
        error = QStringLiteral("No private folder could be made for the NBD export in ") +
                QDir::tempPath() + QLatin1Char('.');
        return false;
    }
    const QString mount = folder + QStringLiteral("/mnt");
    const QString pidFile = folder + QStringLiteral("/nbdfuse.pid");
    QDir().mkdir(mount);

    fuse = new ChildProcess(this);
    // Should PS2 Deck itself be killed, nbdfuse ends with it and unmounts.
    fuse->SetParentDeathSignal(SIGTERM);
    // What it says before it serves tells why an attach failed; what it says later (every
    // failed read after the server died) is read and dropped, so a full pipe never stalls it.
    QByteArray said;
    const auto keepTail = [&said](QByteArrayView bytes) {
        constexpr qsizetype kKeep = 16 * 1024;
        said.append(bytes.data(), bytes.size());
        if (said.size() > kKeep) {
            said.remove(0, said.size() - kKeep);
        }
        return true;
    };
    constexpr int kBurstReads = 16;
    const QMetaObject::Connection reading =
        connect(fuse, &ChildProcess::readable, this, [this, &keepTail] {
            if (fuse->ReadChunks(kBurstReads, keepTail) == ChildProcess::ReadEnd::End) {
                fuse->StopReadNotification();
            }
        });
    QFileSystemWatcher watcher({folder});
    // nbdfuse writes its pid file once the mount serves, so the wait below ends on that.
    const bool started = fuse->Start({FindProgram(QStringLiteral("nbdfuse")),
                                      QStringLiteral("-P"), pidFile, mount,
                                      NbdUri(address, exportName)},
                                     QString(), ChildProcess::Input::Null);
    const bool served =
        started &&
        waitUntil([&] { return QFileInfo::exists(pidFile); }, &watcher, fuse, kAttachTimeoutMs) &&
        fuse->Running();
    disconnect(reading);
    if (!served) {
        if (started && !fuse->Running()) {
            fuse->StopReadNotification();
            fuse->ReadRest(keepTail);
        }
        error = unreachableText(address, started ? lastLine(said) : fuse->StartErrorText());
        if (fuse->Running()) {
            // Still connecting, or the wait was ended by a quit: nbdfuse unmounts whatever it
            // has mounted when it is told to end, and nothing here waits for events.
            fuse->StopNow(SIGTERM, 2000);
            unmount(mount, true);
        }
        detachFuse();
        return false;
    }
    connect(fuse, &ChildProcess::readable, this, [this] {
        if (fuse->ReadChunks(kBurstReads, [](QByteArrayView) { return true; }) ==
            ChildProcess::ReadEnd::End) {
            fuse->StopReadNotification();
        }
    });
    loop = AttachImage(mount + QStringLiteral("/nbd"));
    if (loop.device.isEmpty()) {
        error = loop.error;
        detachFuse();
        return false;
    }
    device = loop.device;
    // Read through the loop device, the FUSE file's cached pages would answer for a server that
    // is gone; a fresh open of the file itself drops them and reaches nbdfuse.
    probePath = mount + QStringLiteral("/nbd");
    return true;
}

void NbdConnection::Detach() {
    ++generation;
    checkTimer->stop();
    lostSignalled = false;
    if (method == NbdMethod::KernelClient && !device.isEmpty()) {
        RunHelper(QStringLiteral("nbd-client"), {QStringLiteral("-d"), device});
    }
    detachFuse();
    device.clear();
    probePath.clear();
    attachedTo.clear();
    method = NbdMethod::None;
}

void NbdConnection::detachFuse() {
    if (!loop.device.isEmpty()) {
        DetachImage(loop);
        loop = LoopDevice();
    }
    const QString mount = folder + QStringLiteral("/mnt");
    if (fuse) {
        // The kernel lets go of the loop device's file a moment after losetup -d returns, so an
        // unmount refused as busy is tried again a few times before it is done lazily.
        for (int attempt = 0; attempt < 10 && fuse->Running(); ++attempt) {
            unmount(mount, false);
            waitForEnd(fuse, attempt < 9 ? 300 : 5000);
        }
        if (fuse->Running()) {
            unmount(mount, true);
            fuse->StopNow(SIGTERM, 5000);
        }
        delete fuse;
        fuse = nullptr;
    }
    if (!folder.isEmpty()) {
        // Never removed recursively: were the export still mounted, that would reach into it.
        QDir dir(folder);
        dir.remove(QStringLiteral("nbdfuse.pid"));
        dir.rmdir(QStringLiteral("mnt"));
        QDir().rmdir(folder);
        folder.clear();
    }
}

void NbdConnection::startWatching() {
    probing = false;
    checkTimer->start(checkIntervalMs);
}

void NbdConnection::CheckNow() {
    if (Attached()) {
        probe();
    }
}

void NbdConnection::probe() {
    if (!Attached() || lostSignalled) {
        return;
    }
    if (probing) {
        if (probeStarted.elapsed() > kProbeHangMs) {
            probeEnded(generation, false);
        }
        return;
    }
    probing = true;
    probeStarted.start();
    const int started = generation;
    auto readable = std::make_shared<std::atomic<bool>>(false);
    const QByteArray path = QFile::encodeName(probePath);
    // On a thread of its own: a read of a console that stopped answering can block for long.
    QThread* reader = QThread::create([path, readable] { *readable = readFirstSector(path); });
    connect(reader, &QThread::finished, this, [this, started, readable] {
        if (started == generation) {
            probing = false;
            probeEnded(started, readable->load());
        }
    });
    // Gone once it ended, never while it runs, even when this object goes first.
    connect(reader, &QThread::finished, reader, &QObject::deleteLater);
    reader->start();
}

void NbdConnection::probeEnded(int probed, bool readable) {
    if (probed != generation || readable || lostSignalled) {
        return;
    }
    lostSignalled = true;
    checkTimer->stop();
    emit Lost();
}

} // namespace devices
