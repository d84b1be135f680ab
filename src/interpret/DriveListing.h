// Turns the devices found on this PC into the three entry lists the drive-list branch fills,
// the Linux form of reading the tool's "query" listing.
#pragma once

#include "devices/BlockDevices.h"
#include "interpret/QueryParser.h"

#include <vector>

namespace interpret {

// Main window list: PS2 disks and disks that could not be opened (they may be PS2 disks);
// optical list: every drive, with or without a disc; format tool: every disk.
QueryResult QueryFromDevices(const std::vector<devices::BlockDevice>& found);
// The disks and drives of this PC now, as those three lists.
QueryResult DiscoverDrives();

} // namespace interpret
