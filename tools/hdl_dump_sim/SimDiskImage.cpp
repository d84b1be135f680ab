/*
 * Builds, recognises and writes the 512-byte first sector that ties a disk image to a named
 * simulated disk. diskSector and readDiskMark share the offsets and the tag, so a change to one
 * must be matched in the other. makeDiskCommand writes that sector and then stretches the file to
 * its full size.
 */
#include "SimDiskImage.h"

#include "SimIo.h"
#include "SimTexts.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace sim {

namespace {

const std::string kNameTag = "hdl_dump_sim disk: ";

} // namespace

std::string diskSector(const std::string& name) {
    std::string sector(kSectorBytes, '\0');
    // The length is passed explicitly because a plain literal would end before its NUL.
    sector.replace(4, 4, std::string("APA\0", 4));
    sector.replace(16, 5, "__mbr");
    const std::string tag = kNameTag + name;
    // Both lengths are capped at 255 bytes, so the sector keeps its size and its last byte stays
    // NUL. The tag takes 19 of them, which leaves 236 for the name.
    sector.replace(kDiskNameOffset, std::min(tag.size(), kSectorBytes - kDiskNameOffset - 1),
                   tag.substr(0, kSectorBytes - kDiskNameOffset - 1));
    return sector;
}

DiskMark readDiskMark(const std::string& sector) {
    DiskMark mark;
    // Refusing a short sector first keeps the fixed offsets below within the string.
    if (sector.size() < kSectorBytes) {
        return mark;
    }
    mark.apa = sector.compare(4, 4, std::string("APA\0", 4)) == 0;
    if (sector.compare(kDiskNameOffset, kNameTag.size(), kNameTag) == 0) {
        const std::size_t start = kDiskNameOffset + kNameTag.size();
        const std::size_t end = sector.find('\0', start);
        mark.name = sector.substr(start, (end == std::string::npos ? sector.size() : end) - start);
    }
    return mark;
}

int makeDiskCommand(const std::vector<std::string>& args) {
    std::uint64_t sizeMb = 16;
    // args[0] is the option word itself, so three words mean the default size. The digits test
    // comes before strtoull, which would also take a sign or leading blanks.
    const bool sized = args.size() == 4;
    if ((args.size() != 3 && !sized) || args[2].empty() ||
        (sized &&
         (args[3].empty() || args[3].find_first_not_of("0123456789") != std::string::npos ||
          (sizeMb = std::strtoull(args[3].c_str(), nullptr, 10)) == 0))) {
        writeAll(2, "Usage: hdl_dump --sim-make-disk path name [size_mb] (size_mb >= 1)\n");
        return 100;
    }
    const int fd = open(args[1].c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        writeAll(2, args[1] + ": " + errnoText(errno, Wording::Linux) + "\n");
        return 1;
    }
    const std::string sector = diskSector(args[2]);
    // ftruncate extends the file after the sector is written: 16 MB becomes 16 << 20 = 16,777,216
    // bytes, with nothing written past the first 512.
    const bool good =
        pwrite(fd, sector.data(), sector.size(), 0) == static_cast<ssize_t>(sector.size()) &&
        ftruncate(fd, static_cast<off_t>(sizeMb) << 20) == 0;
    // Kept before close, which may change errno.
    const int err = errno;
    close(fd);
    if (!good) {
        writeAll(2, args[1] + ": " + errnoText(err, Wording::Linux) + "\n");
        return 1;
    }
    return 0;
}

} // namespace sim
