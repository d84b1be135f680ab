/*
 * Writes a minimal ISO 9660 image and reads volume name, size and startup file back from one.
 * writeIso fills 2048-byte sectors in memory, writes them to fixed places from sector 16 on and
 * sets the file's length last, so the remainder stays a hole. readIso follows the pointers from
 * the volume descriptor to the root directory to SYSTEM.CNF and passes that text to
 * startupFromSystemCnf. The caller of writeIso keeps its descriptor, while readIso opens and
 * closes its own.
 */
#include "Iso9660.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace sim {

namespace {

constexpr std::size_t kSector = 2048;
constexpr std::uint32_t kPvdSector = 16;
constexpr std::uint32_t kPathTableL = 18;
constexpr std::uint32_t kPathTableM = 19;
constexpr std::uint32_t kRootSector = 20;
constexpr std::uint32_t kCnfSector = 21;
// Sectors 0 to 21, which makes 44 KB; kMinIsoKb has to change along with this.
constexpr std::uint32_t kUsedSectors = 22;

using Sector = std::array<std::uint8_t, kSector>;

void le32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
}
void be32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        p[3 - i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
}
// ISO 9660 stores most numbers twice, little-endian then big-endian.
void both32(std::uint8_t* p, std::uint32_t v) {
    le32(p, v);
    be32(p + 4, v);
}
// 2048 is 0x0800 and becomes the bytes 00 08 08 00.
void both16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = p[1];
    p[3] = p[0];
}
std::uint32_t readLe32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Shorter text is filled up with blanks and longer text is cut; no terminating zero is written.
void padded(std::uint8_t* p, std::size_t width, const std::string& text) {
    std::memset(p, ' ', width);
    std::memcpy(p, text.data(), std::min(width, text.size()));
}

// Writes one directory record at p and returns its length.
std::size_t dirRecord(std::uint8_t* p, std::uint32_t extent, std::uint32_t length, bool directory,
                      const std::string& id) {
    // A record must have an even length, so a name of even length gets a pad byte: "SYSTEM.CNF;1"
    // gives 33 + 12 + 1 = 46, a one-byte name 34.
    const std::size_t size = 33 + id.size() + (id.size() % 2 == 0 ? 1 : 0);
    std::memset(p, 0, size);
    p[0] = static_cast<std::uint8_t>(size);
    both32(p + 2, extent);
    both32(p + 10, length);
    p[18] = 100; // 2000-01-01 00:00:00 UTC
    p[19] = 1;
    p[20] = 1;
    p[25] = directory ? 2 : 0;
    both16(p + 28, 1);
    p[32] = static_cast<std::uint8_t>(id.size());
    std::memcpy(p + 33, id.data(), id.size());
    return size;
}

int writeAt(int fd, const void* data, std::size_t size, off_t offset) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = pwrite(fd, bytes + done, size - done, offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            // A write of zero bytes counts as an I/O error, otherwise the loop would never end.
            return n < 0 ? errno : EIO;
        }
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

bool readSector(int fd, std::uint32_t sector, Sector& out) {
    std::size_t done = 0;
    while (done < kSector) {
        const ssize_t n = pread(fd, out.data() + done, kSector - done,
                                static_cast<off_t>(sector) * kSector + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            // The end of the file counts as failure too: a sector is read whole or not at all.
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::string trimmedField(std::string text) {
    const auto end = text.find_last_not_of(" \t\r\n");
    text.erase(end == std::string::npos ? 0 : end + 1);
    const auto start = text.find_first_not_of(" \t");
    return start == std::string::npos ? std::string() : text.substr(start);
}

std::string upperCase(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

} // namespace

int writeIso(int fd, const std::string& startup, const std::string& volumeId,
             std::uint64_t sizeKb) {
    // Rounds up to whole sectors, so 45 KB gives 23, and never goes below the sectors written
    // here.
    const std::uint64_t sectors64 = std::max<std::uint64_t>((sizeKb + 1) / 2, kUsedSectors);
    // The descriptor's size field has 32 bits.
    const auto sectors =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(sectors64, 0xffffffffu));
    const std::string cnf =
        startup.empty()          ? std::string()
        : startup == kPs1Startup ? std::string("BOOT = cdrom:\\SLUS_000.01;1\r\n")
                                 : "BOOT2 = cdrom0:\\" + startup + ";1\r\nVER = 1.00\r\nVMODE = NTSC\r\n";

    Sector pvd{};
    pvd[0] = 1;
    std::memcpy(pvd.data() + 1, "CD001", 5);
    pvd[6] = 1;
    padded(pvd.data() + 8, 32, "PLAYSTATION");
    padded(pvd.data() + 40, 32, volumeId);
    both32(pvd.data() + 80, sectors);
    both16(pvd.data() + 120, 1);
    both16(pvd.data() + 124, 1);
    both16(pvd.data() + 128, static_cast<std::uint16_t>(kSector));
    // Size of the path table: its one entry takes 8 bytes, a one-byte name and a pad byte.
    both32(pvd.data() + 132, 10);
    le32(pvd.data() + 140, kPathTableL);
    be32(pvd.data() + 148, kPathTableM);
    // The descriptor holds a copy of the root's own record; its 34 bytes end at 190, where the
    // next field starts.
    dirRecord(pvd.data() + 156, kRootSector, kSector, true, std::string(1, '\0'));
    padded(pvd.data() + 190, 623, "");
    // Four dates of 17 bytes each, at 813, 830, 847 and 864. Sixteen '0' digits and a zero byte
    // mean that no date is given.
    for (std::size_t field = 813; field < 881; field += 17) {
        std::memset(pvd.data() + field, '0', 16);
        pvd[field + 16] = 0;
    }
    pvd[881] = 1;

    Sector terminator{};
    // Type 255 ends the list of descriptors.
    terminator[0] = 255;
    std::memcpy(terminator.data() + 1, "CD001", 5);
    terminator[6] = 1;

    Sector pathL{};
    Sector pathM{};
    pathL[0] = pathM[0] = 1;
    le32(pathL.data() + 2, kRootSector);
    be32(pathM.data() + 2, kRootSector);
    // The root is its own parent, number 1. The low byte comes first in the little-endian table
    // and last in the big-endian one.
    pathL[6] = 1;
    pathM[7] = 1;

    Sector root{};
    // The names 0 and 1 stand for the directory itself and its parent, which for the root are the
    // same sector.
    std::size_t at = dirRecord(root.data(), kRootSector, kSector, true, std::string(1, '\0'));
    at += dirRecord(root.data() + at, kRootSector, kSector, true, std::string(1, '\1'));
    if (!cnf.empty()) {
        dirRecord(root.data() + at, kCnfSector, static_cast<std::uint32_t>(cnf.size()), false,
                  "SYSTEM.CNF;1");
    }

    Sector cnfSector{};
    std::memcpy(cnfSector.data(), cnf.data(), cnf.size());

    const std::pair<std::uint32_t, const Sector*> layout[] = {
        {kPvdSector, &pvd},    {kPvdSector + 1, &terminator}, {kPathTableL, &pathL},
        {kPathTableM, &pathM}, {kRootSector, &root},          {kCnfSector, &cnfSector}};
    for (const auto& [sector, data] : layout) {
        if (const int err =
                writeAt(fd, data->data(), kSector, static_cast<off_t>(sector) * kSector)) {
            return err;
        }
    }
    // At least the written sectors are kept, so this only lengthens an empty file and never cuts
    // the data.
    if (ftruncate(fd, static_cast<off_t>(sectors) * static_cast<off_t>(kSector)) != 0) {
        return errno;
    }
    return 0;
}

int readIso(const std::string& path, IsoInfo& info) {
    info = IsoInfo();
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return errno;
    }
    Sector pvd{};
    // A file without a volume descriptor is no error: the result is 0 and info.iso stays false.
    if (!readSector(fd, kPvdSector, pvd) || pvd[0] != 1 ||
        std::memcmp(pvd.data() + 1, "CD001", 5)) {
        close(fd);
        return 0;
    }
    info.iso = true;
    info.volumeId = trimmedField(std::string(reinterpret_cast<const char*>(pvd.data() + 40), 32));
    info.sizeKb = static_cast<std::uint64_t>(readLe32(pvd.data() + 80)) * 2;

    const std::uint32_t rootExtent = readLe32(pvd.data() + 156 + 2);
    // At most 64 sectors are searched, however large a length the record claims.
    const std::uint32_t rootLength =
        std::min<std::uint32_t>(readLe32(pvd.data() + 156 + 10), 64 * kSector);
    for (std::uint32_t s = 0; s * kSector < rootLength; ++s) {
        Sector dir{};
        if (!readSector(fd, rootExtent + s, dir)) {
            break;
        }
        // A zero length byte ends the records of a sector, as they do not cross into the next one;
        // it also keeps the step from being zero.
        for (std::size_t at = 0; at < kSector && dir[at] != 0; at += dir[at]) {
            const std::uint8_t* rec = dir.data() + at;
            const std::size_t nameLength = rec[32];
            if (at + 33 + nameLength > kSector) {
                break;
            }
            const std::string name =
                upperCase(std::string(reinterpret_cast<const char*>(rec + 33), nameLength));
            if (name != "SYSTEM.CNF;1" && name != "SYSTEM.CNF") {
                continue;
            }
            info.systemCnf = true;
            const std::uint32_t extent = readLe32(rec + 2);
            // Only the first sector of the file is looked at.
            const std::uint32_t length = std::min<std::uint32_t>(readLe32(rec + 10), kSector);
            Sector content{};
            if (readSector(fd, extent, content)) {
                info.startup = startupFromSystemCnf(
                    std::string(reinterpret_cast<const char*>(content.data()), length));
            }
            close(fd);
            return 0;
        }
    }
    close(fd);
    return 0;
}

std::string startupFromSystemCnf(const std::string& text) {
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string line = trimmedField(text.substr(start, end - start));
        start = end + 1;
        const auto eq = line.find('=');
        // The whole key is compared, so a first-console BOOT line is passed over.
        if (eq == std::string::npos || upperCase(trimmedField(line.substr(0, eq))) != "BOOT2") {
            continue;
        }
        std::string value = trimmedField(line.substr(eq + 1));
        const std::string device = "CDROM0:";
        // The first BOOT2 line decides: if it names another device the result is empty and later
        // lines are not tried.
        if (upperCase(value.substr(0, device.size())) != device) {
            return std::string();
        }
        value.erase(0, device.size());
        if (!value.empty() && (value[0] == '\\' || value[0] == '/')) {
            value.erase(0, 1);
        }
        return value.substr(0, value.find(';'));
    }
    return std::string();
}

} // namespace sim
