/*
 * Sorts the block devices found into three entry lists in one pass, keeping the order of
 * discovery; an optical drive goes to its own list and skips both disk lists.
 */
#include "interpret/DriveListing.h"

#include "devices/DriveEntry.h"

namespace interpret {

QueryResult QueryFromDevices(const std::vector<devices::BlockDevice>& found) {
    QueryResult result;
    for (const devices::BlockDevice& device : found) {
        const QString entry = devices::EntryText(device);
        if (device.kind == devices::DeviceKind::Optical) {
            result.opticalDrives.append(entry);
            continue;
        }
        // A disk of UnknownFormat is kept out here only.
        if (device.format != devices::DiskFormat::UnknownFormat) {
            result.ps2Disks.append(entry);
        }
        result.formatDisks.append(entry);
    }
    return result;
}

QueryResult DiscoverDrives() {
    return QueryFromDevices(devices::ListBlockDevices(devices::CurrentDiscoveryRoots()));
}

} // namespace interpret
