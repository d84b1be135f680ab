// The smallest ISO 9660 volume a PS2 game disc needs: a primary volume descriptor and a root
// directory holding SYSTEM.CNF, in a sparse file of the game's size.
#pragma once

#include <cstdint>
#include <string>

namespace sim {

struct IsoInfo {
    bool iso = false;         // a primary volume descriptor was found
    std::string volumeId;     // trailing blanks removed
    std::uint64_t sizeKb = 0; // from the volume's sector count
    std::string startup;      // from SYSTEM.CNF's BOOT2 line; empty when none
    bool systemCnf = false;   // the root directory holds SYSTEM.CNF
};

// The startup given to writeIso for a disc whose SYSTEM.CNF has a first-console BOOT line and
// no BOOT2 line: an ISO that is not a PS2 disc.
constexpr const char* kPs1Startup = "-ps1";

// Smallest image writeIso can make: descriptors, root directory and SYSTEM.CNF.
constexpr std::uint64_t kMinIsoKb = 44;

// Writes the volume into an open, empty file and extends the file (sparse) to sizeKb rounded up
// to whole 2 KB sectors. An empty startup writes no SYSTEM.CNF, kPs1Startup one without BOOT2. Returns 0 or an errno value.
int writeIso(int fd, const std::string& startup, const std::string& volumeId, std::uint64_t sizeKb);

// Reads what cdvd_info reports from an image file. Returns 0 or an errno value of the open.
int readIso(const std::string& path, IsoInfo& info);

// The startup file named by the BOOT2 line of a SYSTEM.CNF text, e.g.
// `BOOT2 = cdrom0:\SLUS_203.12;1` gives SLUS_203.12; empty when there is no such line.
std::string startupFromSystemCnf(const std::string& text);

} // namespace sim
