// Says when block devices come or go (a USB disk plugged in, a disc inserted, a loop device
// attached), so the drive lists can be read again.
#pragma once

#include "devices/BlockDevices.h"

#include <QObject>
#include <QString>

class QSocketNotifier;
class QTimer;

namespace devices {

class DeviceWatch : public QObject {
    Q_OBJECT
public:
    explicit DeviceWatch(QObject* parent = nullptr);
    ~DeviceWatch() override;

    // Watches the kernel's device events (netlink) when the roots are the real /sys; otherwise,
    // or when the socket cannot be had, compares /sys/block every poll interval while active.
    void Start(const DiscoveryRoots& roots);
    void Stop();
    // Polling runs only while active (the window is shown); kernel events cost nothing idle.
    void SetActive(bool active);
    void SetPollIntervalMs(int ms);
    bool UsesKernelEvents() const { return socketFd >= 0; }

signals:
    // Once per burst of changes (an attach sends several events).
    void Changed();

private:
    void readKernelEvents();
    void poll();
    QString snapshot() const;

    DiscoveryRoots roots;
    int socketFd = -1;
    QSocketNotifier* notifier = nullptr;
    QTimer* pollTimer = nullptr;
    QTimer* settleTimer = nullptr;
    QString lastSnapshot;
    bool active = false;
    bool started = false;
};

} // namespace devices
