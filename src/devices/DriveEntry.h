// The texts of the drive lists: one entry per disk or drive, led by its device path.
#pragma once

#include "devices/BlockDevices.h"

#include <QString>

namespace devices {

// "465.8 GB" below 1,000 GB (of 2^30 bytes), else "1.0 TB"; one decimal.
QString SizeText(qint64 bytes);

// "/dev/sdb  [465.8 GB]  <model>" for a PS2 disk, with "  (no access)" or "  (not a PS2 disk)"
// after the others; a loop device shows its file's name in place of the model; an optical
// drive "/dev/sr0  [4.4 GB]  <model>" or "/dev/sr0  [no disc]  <model>".
QString EntryText(const BlockDevice& device);

// The device path an entry starts with ("/dev/sdb" of "/dev/sdb  [465.8 GB]  WDC").
QString DevicePathOfEntry(const QString& entry);

// True for an entry of a disk that could not be opened for reading.
bool IsNoAccessEntry(const QString& entry);

} // namespace devices
