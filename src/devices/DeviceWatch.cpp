/*
 * Reports changes to the block devices through one signal, Changed, fed from one of two sources.
 * Start tries a kernel event socket when the root is the real /sys; its events pass through a
 * settle timer that merges bursts. Otherwise a poll timer compares a text snapshot of the block
 * folder with the previous one. The value of socketFd tells which source is in use, and Stop
 * returns both to rest so that Start can be called again.
 */
#include "devices/DeviceWatch.h"

#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include <linux/netlink.h>
#include <sys/socket.h>
#include <unistd.h>

namespace devices {

namespace {
constexpr int kDefaultPollMs = 2000;
// Events of one attach or hot-plug arrive within a few milliseconds of each other.
constexpr int kSettleMs = 150;

QString attribute(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.read(4096)) : QString();
}
} // namespace

DeviceWatch::DeviceWatch(QObject* parent) : QObject(parent) {
    pollTimer = new QTimer(this);
    pollTimer->setInterval(kDefaultPollMs);
    connect(pollTimer, &QTimer::timeout, this, &DeviceWatch::poll);
    settleTimer = new QTimer(this);
    settleTimer->setSingleShot(true);
    settleTimer->setInterval(kSettleMs);
    connect(settleTimer, &QTimer::timeout, this, &DeviceWatch::Changed);
}

DeviceWatch::~DeviceWatch() { Stop(); }

void DeviceWatch::Start(const DiscoveryRoots& watched) {
    // Releases the socket and notifier of an earlier Start, which would otherwise be lost when the
    // fields are overwritten. It also clears started, so that is set afterwards.
    Stop();
    roots = watched;
    started = true;
    // Kernel events describe the real machine and would say nothing about a made-up tree, which
    // has to be polled.
    if (QDir(roots.sysRoot).canonicalPath() == QLatin1String("/sys")) {
        socketFd = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK,
                            NETLINK_KOBJECT_UEVENT);
        if (socketFd >= 0) {
            sockaddr_nl address{};
            address.nl_family = AF_NETLINK;
            address.nl_groups = 1; // the kernel's own events, not udev's re-broadcast
            if (::bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
                ::close(socketFd);
                // Back to -1, so that the code below, SetActive and UsesKernelEvents all see
                // polling as the source.
                socketFd = -1;
            }
        }
    }
    if (socketFd >= 0) {
        notifier = new QSocketNotifier(socketFd, QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, &DeviceWatch::readKernelEvents);
        return;
    }
    // The starting point for comparison: devices already present are not reported as a change.
    lastSnapshot = snapshot();
    if (active) {
        pollTimer->start();
    }
}

void DeviceWatch::Stop() {
    started = false;
    pollTimer->stop();
    settleTimer->stop();
    // Goes before the socket is closed, since a notifier must not watch a descriptor that is
    // closed or already reused.
    delete notifier;
    notifier = nullptr;
    if (socketFd >= 0) {
        ::close(socketFd);
        socketFd = -1;
    }
}

void DeviceWatch::SetActive(bool on) {
    active = on;
    // The wish is still recorded above; Start reads it if it comes later and has to poll.
    if (!started || socketFd >= 0) {
        return;
    }
    if (on) {
        // Whatever changed while hidden is reported at the first poll.
        pollTimer->start();
    } else {
        pollTimer->stop();
    }
}

void DeviceWatch::SetPollIntervalMs(int ms) { pollTimer->setInterval(ms); }

void DeviceWatch::readKernelEvents() {
    char buffer[8192];
    bool blockEvent = false;
    // Empties the queue in one go. The socket does not block, so recv returns -1 once nothing is
    // waiting.
    for (;;) {
        const ssize_t got = ::recv(socketFd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got <= 0) {
            break;
        }
        // "ACTION@DEVPATH\0KEY=VALUE\0...": only block devices matter.
        const QByteArray event(buffer, static_cast<qsizetype>(got));
        // The length 17 counts the zero bytes on both sides of the 15 characters, so only the
        // whole field matches and not a longer subsystem name that begins with "block".
        if (event.contains(QByteArray("\0SUBSYSTEM=block\0", 17))) {
            blockEvent = true;
        }
    }
    if (blockEvent) {
        // Starting a running timer restarts it: events at 0, 40 and 90 ms give one Changed at
        // about 240 ms.
        settleTimer->start();
    }
}

void DeviceWatch::poll() {
    const QString now = snapshot();
    if (now != lastSnapshot) {
        // Stored before the signal, so a slot that leads back here compares with the new state.
        lastSnapshot = now;
        emit Changed();
    }
}

QString DeviceWatch::snapshot() const {
    // Names, sizes (a disc inserted changes sr0's) and loop files: what the lists show.
    QString text;
    const QDir block(roots.sysRoot + QStringLiteral("/block"));
    for (const QString& name :
         block.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name)) {
        const QString dir = block.filePath(name);
        text += name + QLatin1Char(' ') + attribute(dir + QStringLiteral("/size")) +
                attribute(dir + QStringLiteral("/loop/backing_file")) + QLatin1Char('\n');
    }
    return text;
}

} // namespace devices
