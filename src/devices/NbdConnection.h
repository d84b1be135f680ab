// A console's NBD export attached as a block device, so the tool works on it as on a local disk:
// nbd-client where the kernel's nbd module is loaded, else nbdfuse into a private folder and a
// loop device of its file. While attached, the device's first sector is read every few seconds;
// a failed read means the console is gone.
#pragma once

#include "devices/LoopAttach.h"
#include "devices/NbdAddress.h"
#include "devices/NbdExportList.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class ChildProcess;
class QTimer;

namespace devices {

enum class NbdMethod { None, KernelClient, Fuse };

// How this machine can reach an NBD server, and what it lacks for it.
struct NbdSupport {
    bool canList = false;                // nbdinfo
    NbdMethod method = NbdMethod::None;  // the way an export is attached here
    QStringList missingPackages;         // Debian packages that would make NBD mode work
    QString message;                     // for the user; empty when NBD mode can work
};

// Looks for nbdinfo, nbd-client with the nbd module (under the discovery roots' /sys), nbdfuse
// with fusermount3 and /dev/fuse, and a way to attach loop devices.
NbdSupport CheckNbdSupport();

struct NbdListing {
    bool ok = false;
    QList<NbdExport> exports;
    QString error; // for the user when the server could not be asked
};

// `nbdinfo --json --list` of the server.
NbdListing ListNbdExports(const NbdAddress& address);

class NbdConnection : public QObject {
    Q_OBJECT
public:
    explicit NbdConnection(QObject* parent = nullptr);
    // Detaches what is still attached.
    ~NbdConnection() override;
    NbdConnection(const NbdConnection&) = delete;
    NbdConnection& operator=(const NbdConnection&) = delete;

    // Attaches the export (detaching anything attached before); false with Error() set.
    bool Attach(const NbdAddress& address, const QString& exportName, NbdMethod method);
    // Releases the device, the mount, the loop device and nbdfuse; nothing is left behind.
    void Detach();
    bool Attached() const { return !device.isEmpty(); }
    // The block device the tool is given ("/dev/loop3", "/dev/nbd0"); empty when detached.
    QString Device() const { return device; }
    // "host:port/export" of what is attached.
    QString AttachedTo() const { return attachedTo; }
    QString Error() const { return error; }
    // The private folder of an nbdfuse attach (its mount point is "mnt" inside); else empty.
    QString Folder() const { return folder; }

    // Reads the first sector now instead of at the next check; Lost follows when it fails.
    void CheckNow();
    // How often the device is read while attached (3 s unless a test asks for less).
    void SetCheckInterval(int ms);

signals:
    // A read of the attached device failed: the server is gone. The device is still attached.
    void Lost();

private:
    bool attachKernel(const NbdAddress& address, const QString& exportName);
    bool attachFuse(const NbdAddress& address, const QString& exportName);
    void detachFuse();
    void startWatching();
    void probe();
    void probeEnded(int generation, bool readable);

    QString device;
    // What the checks read: the nbd device, or nbdfuse's file behind the loop device.
    QString probePath;
    QString attachedTo;
    QString error;
    NbdMethod method = NbdMethod::None;
    // nbdfuse's private folder, the process and the loop device of its file.
    QString folder;
    ChildProcess* fuse = nullptr;
    LoopDevice loop;

    QTimer* checkTimer = nullptr;
    int checkIntervalMs = 3000;
    // Each attach has its own generation, so a read still under way for an old one is ignored.
    int generation = 0;
    bool probing = false;
    QElapsedTimer probeStarted;
    bool lostSignalled = false;
};

} // namespace devices
