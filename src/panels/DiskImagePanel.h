#pragma once
#include "devices/LoopAttach.h"
#include "interpret/ListingOutcome.h"

#include <QObject>
#include <QString>

class ConnectionPanel;
class frmMain;

// "Open Disk Image...": a raw PS2 disk image (an emulator's HDD file) attached as a loop device
// and then read and written as a local disk. One image is attached at a time; it is detached when
// another one is opened, when the tool finds it is no PS2 disk, and at exit.
class DiskImagePanel : public QObject {
    Q_OBJECT
public:
    // An opened image is chosen and listed through `connection` as a local disk.
    DiskImagePanel(frmMain& main, ConnectionPanel& connection);
    ~DiskImagePanel() override;

    // Asks for the image, attaches it, switches to local mode, chooses it and lists its games.
    void cmdOpenImage_Click();
    // What a listing of the device reads: the attached image (with its file name) or a disk.
    interpret::ListingTarget TargetOf(const QString& device) const;
    // Detaches the attached image, if any; the drive list is not read again.
    void Detach();
    // The loop device of the attached image ("/dev/loop3"), or empty.
    QString AttachedDevice() const { return attached.device; }

    // "<file name> is not a PlayStation 2 disk image."
    static QString NotPs2ImageText(const QString& fileName);

private:
    frmMain& f;
    ConnectionPanel& connection;
    devices::LoopDevice attached;
    QString attachedFile;
};
