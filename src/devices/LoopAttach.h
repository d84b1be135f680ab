// Attaches a disk image file as a loop block device, so the tool can read it as a disk, and
// detaches it again.
#pragma once

#include <QString>

namespace devices {

struct LoopDevice {
    QString device;     // "/dev/loop3"; empty when attaching failed
    QString error;      // the message for the user when it failed
    bool viaUdisks = false;
};

// udisksctl loop-setup when udisksctl is there and answers (no root needed on a desktop), else
// losetup --find --show when running as root.
LoopDevice AttachImage(const QString& file);
// udisksctl loop-delete or losetup -d, as it was attached; true when it is gone.
bool DetachImage(const LoopDevice& loop);

} // namespace devices
