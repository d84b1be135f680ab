// The first sector of a simulated PS2 disk on a real block device: the APA mark and the name of
// the state file's disk it stands for.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sim {

// Where the name sits in sector 0, as `hdl_dump_sim disk: NAME` and a NUL.
constexpr std::size_t kDiskNameOffset = 256;
constexpr std::size_t kSectorBytes = 512;

// Sector 0 of a disk image: `APA\0` at offset 4, `__mbr` as the first partition's id at 16 and
// the simulated disk's name.
std::string diskSector(const std::string& name);

// What a first sector holds.
struct DiskMark {
    bool apa = false; // `APA\0` at offset 4
    std::string name; // the simulated disk's name; empty when there is none
};
DiskMark readDiskMark(const std::string& sector);

// `--sim-make-disk PATH NAME [SIZE_MB]`: writes a sparse disk image (16 MB by default) whose
// first sector stands for the named disk. Returns the exit code.
int makeDiskCommand(const std::vector<std::string>& args);

} // namespace sim
