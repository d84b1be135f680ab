/*
 * Carries out one hdl_dump command line against simulated disks, with real image files, exit codes
 * and timed progress output. runLinuxCommand creates a LinuxSession, and its dispatch refreshes
 * the settings, checks the command and its argument count, then calls one method. Those methods
 * resolve a disk through openTarget and a source through readSource, and installs, copies and
 * dumps run transfer for the progress. Changes to a disk are made in memory and kept by save() at
 * the end, so an early return before it stores nothing new. Differences between builds are decided
 * by gen() and win() along the way.
 */
#include "SimLinux.h"

#include "Iso9660.h"
#include "SimConf.h"
#include "SimDiskImage.h"
#include "SimIo.h"
#include "SimSession.h"
#include "SimUsage.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace sim {

namespace {

// Partitions are sized in whole multiples of this, and the header partition takes one of them.
constexpr std::uint64_t kChunkMb = 128;
// More sectors than one DVD layer holds.
constexpr std::uint64_t kLayerKb = 2295104ull * 2;
constexpr unsigned kLoopMajor = 7;
constexpr unsigned kNbdMajor = 43;

// Changes only ASCII letters and blanks, so bytes of multi-byte characters pass through: "Ico 2"
// becomes "ICO_2".
std::string upperBlanks(const std::string& text) {
    std::string out = text;
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        } else if (c == ' ') {
            c = '_';
        }
    }
    return out;
}

// Folds only ASCII letters, so accented names that differ in case count as different.
bool sameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

bool startsWith(const std::string& text, const std::string& head) {
    return text.compare(0, head.size(), head) == 0;
}

std::string extension(const std::string& path) {
    const auto slash = path.rfind('/');
    const auto dot = path.rfind('.');
    // A dot before the last slash belongs to a folder: "a.b/c" has no extension, while "x.ISO"
    // gives "iso".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return std::string();
    }
    std::string ext = path.substr(dot + 1);
    for (char& c : ext) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c + 32);
        }
    }
    return ext;
}

// `+1+3`, `+0` (no flags) or `0x05`. Strict (the current build) refuses a mode given twice and
// 0xff; the older builds take what they can read.
std::optional<unsigned> readFlags(const std::string& text, bool strict) {
    // One or two hex digits form the mask directly: 0x05 sets bits 0 and 2, the same as +1+3.
    if (text.size() >= 3 && text.size() <= 4 && text[0] == '0' &&
        (text[1] == 'x' || text[1] == 'X')) {
        unsigned value = 0;
        for (std::size_t i = 2; i < text.size(); ++i) {
            const char c = text[i];
            const int digit = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
            if (digit < 0) {
                return std::nullopt;
            }
            value = value * 16 + static_cast<unsigned>(digit);
        }
        if (strict && value == 0xff) {
            return std::nullopt;
        }
        return value;
    }
    // Taken before the loop, which accepts only the modes 1 to 8 and would refuse it.
    if (text == "+0") {
        return 0u;
    }
    if (text.empty() || text.size() % 2 != 0) {
        return std::nullopt;
    }
    unsigned mask = 0;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        if (text[i] != '+' || text[i + 1] < '1' || text[i + 1] > '8') {
            return std::nullopt;
        }
        // Mode n is bit n - 1, so +1+3 gives 1 | 4 = 5. Without strict, a repeated mode just sets
        // its bit again.
        const unsigned bit = 1u << (text[i + 1] - '1');
        if (strict && (mask & bit) != 0) {
            return std::nullopt;
        }
        mask |= bit;
    }
    return mask;
}

// The reverse of readFlags: 5 gives "+1+3", in rising order of mode, and 0 gives an empty string
// rather than "+0".
std::string flagsText(unsigned mask) {
    std::string out;
    for (unsigned mode = 1; mode <= 8; ++mode) {
        if (mask & (1u << (mode - 1))) {
            out += '+';
            out += std::to_string(mode);
        }
    }
    return out;
}

// Stored text that cannot be read counts as no flags, so a listing never fails on it.
unsigned storedFlags(const std::string& stored) {
    return stored.empty() ? 0 : readFlags(stored, false).value_or(0);
}

// Accepts *u0 to *u4 and *m0 to *m2, in lower case only.
bool supportedDma(const std::string& dma) {
    return dma.size() == 3 && dma[0] == '*' &&
           ((dma[1] == 'u' && dma[2] >= '0' && dma[2] <= '4') ||
            (dma[1] == 'm' && dma[2] >= '0' && dma[2] <= '2'));
}

std::string remainingText(long long seconds) {
    // From a minute on both parts are shown, so 75 gives "1 min, 15 sec" and 60 gives "1 min, 0
    // sec".
    if (seconds >= 60) {
        return std::to_string(seconds / 60) + " min, " + std::to_string(seconds % 60) + " sec";
    }
    return std::to_string(seconds) + " sec";
}

std::uint64_t chunksMb(std::uint64_t sizeKb) {
    // Rounds up twice, to whole MB and then to whole chunks: 4,300,000 KB is 4,200 MB, which takes
    // 33 chunks or 4,224 MB. A size of 0 still takes one chunk.
    const std::uint64_t mb = (sizeKb + 1023) / 1024;
    return std::max<std::uint64_t>(1, (mb + kChunkMb - 1) / kChunkMb) * kChunkMb;
}

// The header partition and every game's allocation chunks.
std::uint64_t allocatedMb(const Hdd& hdd) {
    std::uint64_t used = kChunkMb;
    for (const auto& game : hdd.games) {
        used += chunksMb(game.sizeKb);
    }
    return used;
}

std::uint64_t availableMb(const Hdd& hdd) {
    const std::uint64_t used = allocatedMb(hdd);
    // The sizes are unsigned, so a disk with more allocated than it holds must yield 0 here
    // instead of wrapping round to a huge number.
    return hdd.sizeMb > used ? hdd.sizeMb - used : 0;
}

// What a disc or image holds, as the disc probes and the installs read it.
struct Source {
    std::string startup;
    std::string volume;
    std::uint64_t sizeKb = 0;
    bool dual = false;
    // Only a simulated drive sets its disc type; an image file keeps the question mark.
    std::string media = "?";
};

// Where the problems of reading a source are reported: by the source's own path (the disc
// probes) or by the target device (the installs).
struct SourceReport {
    std::string prefix;
    // When false, a source without a startup file is accepted: dump needs none, and an install may
    // have been given one on its command line.
    bool needStartup = true;
};

// One object serves one command line. Its helpers return 0 to go on or an exit code that the
// caller passes up unchanged. The fault hooks differ: there a negative value means go on, since 0
// is itself an exit code. Methods marked const still change games and disks, which they reach
// through non-const pointers.
class LinuxSession : public SessionBase {
public:
    explicit LinuxSession(Run& run) : SessionBase(run) {}

    int dispatch(const std::vector<std::string>& a);

private:
    // Filled by dispatch except for the Windows build, where it stays empty and inject finds
    // neither a default DMA mode nor a disc database.
    ConfEntries conf;

    Generation gen() const { return k.generation; }
    bool current() const { return gen() == Generation::Current; }

    int usage(const std::string& unknown) const;
    int help(const std::string& command) const;
    bool win() const { return k.windows; }
    // The Windows build puts a blank after a device name ("hdd1: ..."), the Linux one ": ".
    std::string about(const std::string& name) const {
        return win() && !name.empty() && name.back() == ':' ? name + " " : name + ": ";
    }
    int unsupported() const { return fail(114, "Input or output is unsupported."); }

    std::string idOf(const Game& game) const;
    std::string makeId(const std::string& title, const std::string& startup) const;
    static bool hidden(const std::string& id) { return startsWith(id, "__."); }
    // The result points into hdd.games, so adding or erasing a game there makes it invalid.
    Game* findGame(Hdd& hdd, const std::string& nameOrId) const;
    std::string listedFlags(const Game& game) const;
    void setFlags(Game& game, unsigned mask) const;
    void storeName(Game& game, const std::string& title) const;

    int openTarget(const std::string& name, Hdd*& hdd) const;
    int openBlockDevice(const std::string& path, Hdd*& hdd) const;
    int readSource(const std::string& path, Source& source, const SourceReport& report) const;
    int readImage(const std::string& path, Source& source, const SourceReport& report) const;
    int createOutput(const std::string& path, std::uint64_t sizeKb, int& fd) const;
    // zeroShown: the 0 % record was printed before the output file was opened.
    int transfer(std::uint64_t sizeKb, bool zeroShown = false);

    int hdlToc(const std::vector<std::string>& a) const;
    int partitionToc(const std::string& target) const;
    int cdvdInfo(const std::string& path, bool second) const;
    int inject(const std::vector<std::string>& a);
    int extract(const std::string& device, const std::string& game, const std::string& file);
    int dump(const std::string& source, const std::string& file);
    int copyHdd(const std::vector<std::string>& a);
    int modify(const std::vector<std::string>& a) const;
    int removeGame(const std::string& device, const std::string& game) const;
    int initialize(const std::string& device) const;
    int poweroff(const std::string& address) const;
};

// Every LF of the text becomes the build's own line end. An empty `unknown` means no command was
// given, and the extra message is left out.
int LinuxSession::usage(const std::string& unknown) const {
    std::string text = usageText(gen());
    std::string ended;
    for (const char c : text) {
        ended += c == '\n' ? eol() : std::string(1, c);
    }
    writeAll(helpStream(gen()), ended);
    if (!unknown.empty()) {
        writeAll(2, unknown + ": unrecognized command." + eol());
    }
    return 100;
}

int LinuxSession::help(const std::string& command) const {
    std::string ended;
    for (const char c : commandHelp(gen(), command)) {
        ended += c == '\n' ? eol() : std::string(1, c);
    }
    writeAll(helpStream(gen()), ended);
    return 100;
}

// Builds the partition id from title and startup. The current build turns "SLUS_200.02" and "Ico"
// into "PP.SLUS-20002..ICO"; the older ones leave the startup out. Each form begins with the three
// characters "PP.", which callers cut off or replace by "__." to hide a game, so that length must
// stay the same.
std::string LinuxSession::makeId(const std::string& title, const std::string& startup) const {
    switch (gen()) {
    case Generation::Current: {
        std::string part;
        for (const char c : startup) {
            if (c != '.') {
                part += c == '_' ? '-' : c;
            }
        }
        return "PP." + part + ".." + upperBlanks(title).substr(0, 16);
    }
    case Generation::Y2013:
        return "PP.SLUS-00000.HDL." + title.substr(0, 13);
    case Generation::Old:
        return "PP.HDL." + title.substr(0, 24);
    }
    return std::string();
}

// A game without a stored id gets one derived from its present title and startup, in the form of
// the running build.
std::string LinuxSession::idOf(const Game& game) const {
    return game.id.empty() ? makeId(game.title, game.startup) : game.id;
}

// Names of up to 64 bytes are found by name; longer ones run into the startup in the header
// and are found only by the partition id.
Game* LinuxSession::findGame(Hdd& hdd, const std::string& nameOrId) const {
    for (auto& game : hdd.games) {
        if ((game.title.size() <= 64 && game.title == nameOrId) || idOf(game) == nameOrId) {
            return &game;
        }
    }
    return nullptr;
}

// Drops the leading plus, so "+1+3" is listed as "1+3". With no flags the current build shows 0
// and the others leave the column blank.
std::string LinuxSession::listedFlags(const Game& game) const {
    const unsigned mask = storedFlags(gen() == Generation::Old ? game.oldFlags : game.flags);
    const std::string text = flagsText(mask);
    if (text.empty()) {
        return current() ? "0" : "";
    }
    return text.substr(1);
}

// The oldest build keeps its flags in a field of its own, so setting them leaves those of the
// other builds alone, and the other way round.
void LinuxSession::setFlags(Game& game, unsigned mask) const {
    (gen() == Generation::Old ? game.oldFlags : game.flags) = flagsText(mask);
}

// The header holds the name in 160 bytes: what lies beyond overwrites the flags, the DMA mode,
// the startup and the size that follow it.
void LinuxSession::storeName(Game& game, const std::string& title) const {
    game.title = title;
    if (title.size() <= 160) {
        return;
    }
    // Bytes past the end read as 0. A title of 161 bytes therefore sets the flags from byte 160
    // and leaves the DMA mode as a bare "*".
    auto byte = [&](std::size_t i) {
        return i < title.size() ? static_cast<unsigned char>(title[i]) : 0u;
    };
    setFlags(game, byte(160));
    game.dma = "*" + title.substr(161, 2);
    if (title.size() > 163) {
        // The startup occupies bytes 163 to 173 and ends early at a NUL.
        const std::string startup = title.substr(163, 11);
        game.startup = startup.substr(0, startup.find('\0'));
    }
    if (title.size() > 174) {
        // Four bytes, lowest first, form the size in KB: 00 00 10 00 gives 0x100000, or 1,048,576
        // KB.
        game.sizeKb = byte(174) | byte(175) << 8 | byte(176) << 16 |
                      static_cast<std::uint64_t>(byte(177)) << 24;
    }
}

// Resolves a target to a disk by one of three routes: the Windows rules, a console's network
// address, or a device path. A result of 0 guarantees a non-null, formatted disk. After any other
// result the pointer must not be used, as it may be null or name a disk that was refused.
int LinuxSession::openTarget(const std::string& name, Hdd*& hdd) const {
    hdd = w.findHdd(name);
    if (win()) {
        // Here every reason a console cannot answer ends alike, in the full wait and a timeout.
        if (isIpv4(name) && (hdd == nullptr || !hdd->console || !hdd->powered || !hdd->serverUp)) {
            if (!sleepFor(k.timeoutSeconds)) {
                return interruptedExit();
            }
            return fail(127, timeoutText(k.wording));
        }
        // A console can be reached only by its address; under any other name it counts as missing.
        if (hdd == nullptr || (hdd->console && !isIpv4(name))) {
            return osFail(OsError::NoEnt);
        }
        if (!hdd->formatted) {
            return fail(101, about(name) + "not a PlayStation 2 HDD.");
        }
        return 0;
    }
    if (isIpv4(name)) {
        // A console that is on but runs no server refuses at once, while one that is off or
        // unknown costs the whole timeout below.
        if (hdd != nullptr && hdd->console && hdd->powered && !hdd->serverUp) {
            return fail(1, osErrorText(OsError::Refused, k.wording));
        }
        if (hdd == nullptr || !hdd->console || !hdd->powered) {
            if (!sleepFor(k.timeoutSeconds)) {
                return interruptedExit();
            }
            return fail(127, "Network communication timeout.");
        }
        if (!hdd->formatted) {
            return fail(107, about(name) + "APA partition is broken; aborting.");
        }
        return 0;
    }
    // The Linux build knows no hddN: names: a disk is a device path.
    if (hdd == nullptr || hdd->console || name.empty() || name[0] != '/') {
        // The lookup result is dropped here: openBlockDevice starts again from the path and finds
        // the disk by the name in its first sector.
        return openBlockDevice(name, hdd);
    }
    if (!hdd->access) {
        return fail(1, "0000000d (13): Permission denied");
    }
    if (!hdd->formatted) {
        return fail(107, about(name) + "APA partition is broken; aborting.");
    }
    return 0;
}

// A device the state file does not declare: a loop or NBD device whose first sector names one
// of its disks. No other device is ever opened, so a real disk is never read.
int LinuxSession::openBlockDevice(const std::string& path, Hdd*& hdd) const {
    // Cleared so that a failure before the name is looked up cannot leave the caller's earlier
    // match in place.
    hdd = nullptr;
    struct stat info {};
    // The kind of file and then the device's major number are checked from stat alone, so a
    // refused path is never opened.
    if (stat(path.c_str(), &info) != 0 || !S_ISBLK(info.st_mode)) {
        return unsupported();
    }
    const unsigned kind = major(info.st_rdev);
    if (kind != kLoopMajor && kind != kNbdMajor) {
        return unsupported();
    }
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return errnoFail(errno);
    }
    std::string sector(kSectorBytes, '\0');
    // The buffer starts out as zeros, so a short read simply leaves the rest NUL, and an empty
    // device fails the APA test below.
    const ssize_t n = pread(fd, sector.data(), sector.size(), 0);
    const int err = errno;
    close(fd);
    if (n < 0) {
        return errnoFail(err);
    }
    const DiskMark mark = readDiskMark(sector);
    if (!mark.apa) {
        return fail(107, about(path) + "APA partition is broken; aborting.");
    }
    // A sector with the APA mark but no name takes the same way out as an unknown name; the
    // message then shows an empty one.
    hdd = mark.name.empty() ? nullptr : w.findHdd(mark.name);
    if (hdd == nullptr || hdd->console) {
        return fail(2, "hdl_dump_sim: " + path + " holds the disk \"" + mark.name +
                           "\", which the state file does not define");
    }
    if (!hdd->access) {
        return fail(1, "0000000d (13): Permission denied");
    }
    if (!hdd->formatted) {
        return fail(107, about(path) + "APA partition is broken; aborting.");
    }
    return 0;
}

// Fills the source from a simulated drive when the path names one, otherwise from a real image
// file. Both ways honour needStartup, so callers need not test the startup themselves.
int LinuxSession::readSource(const std::string& path, Source& source,
                             const SourceReport& report) const {
    // Optical drives have no cdN: names on Linux; a drive is its device path.
    if (win() && w.findDrive(path) == nullptr && path.size() > 3 && startsWith(path, "cd") &&
        path.back() == ':') {
        return osFail(OsError::NoEnt);
    }
    // Outside Windows only an absolute path can name a drive; a relative one goes straight to the
    // image reader.
    if (!path.empty() && (path[0] == '/' || win())) {
        if (const OpticalDrive* drive = w.findDrive(path)) {
            if (!drive->disc) {
                return osFail(OsError::NoMedium);
            }
            source.startup = drive->startup;
            source.volume = drive->volume;
            source.sizeKb = drive->sizeKb;
            source.dual = drive->dual;
            source.media = drive->type;
            if (report.needStartup && source.startup.empty()) {
                return fail(112, about(report.prefix) + "not a Playstation CD-ROM/DVD-ROM.");
            }
            return 0;
        }
    }
    return readImage(path, source, report);
}

// Narrows the path down step by step: a regular file, a supported extension, for a cue sheet the
// file it names, and last a readable ISO. `info` and `image` must describe the same file at the
// end, because the size comes from the one and the contents from the other.
int LinuxSession::readImage(const std::string& path, Source& source,
                            const SourceReport& report) const {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        return errnoFail(errno);
    }
    if (!S_ISREG(info.st_mode)) {
        return unsupported();
    }
    const std::string ext = extension(path);
    if (ext == "chd") {
        return unsupported();
    }
    std::string image = path;
    if (ext == "cue") {
        // One FILE with one TRACK: the .bin beside it holds the ISO's 2048-byte sectors.
        std::FILE* cue = std::fopen(path.c_str(), "r");
        if (cue == nullptr) {
            return errnoFail(errno);
        }
        std::string text;
        char buffer[4096];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, cue)) > 0) {
            text.append(buffer, n);
        }
        std::fclose(cue);
        std::size_t tracks = 0;
        // Steps 5 characters on, the length of the word, so that each occurrence counts once. Only
        // more than one is refused.
        for (std::size_t at = text.find("TRACK"); at != std::string::npos;
             at = text.find("TRACK", at + 5)) {
            ++tracks;
        }
        if (tracks > 1) {
            return fail(133, "Multitrack images isnt supported. Please convert to 1 cue/bin "
                             "with CDMage before.");
        }
        const auto file = text.find("FILE");
        // Each search hands a failure of the one before it on as npos, so testing the last one
        // covers a missing FILE and either missing quote.
        const auto open = file == std::string::npos ? file : text.find('"', file);
        const auto close = open == std::string::npos ? open : text.find('"', open + 1);
        if (close == std::string::npos) {
            return unsupported();
        }
        // A relative name is taken from the cue sheet's folder: g.bin in /iso/g.cue means
        // /iso/g.bin.
        const std::string bin = text.substr(open + 1, close - open - 1);
        const auto slash = path.rfind('/');
        image = bin[0] == '/' || slash == std::string::npos ? bin : path.substr(0, slash + 1) + bin;
        // Replaces the cue sheet's own data in info, so the size below is that of the bin file.
        if (stat(image.c_str(), &info) != 0) {
            return errnoFail(errno);
        }
    }
    IsoInfo iso;
    if (const int err = readIso(image, iso)) {
        return errnoFail(err);
    }
    if (!iso.iso) {
        return unsupported();
    }
    // A missing SYSTEM.CNF and one that yields no startup are told apart by exit code, 103 against
    // 112.
    if (report.needStartup && !iso.systemCnf) {
        return fail(103, about(report.prefix) + "partition not found: \"unknown partition\".");
    }
    if (report.needStartup && iso.startup.empty()) {
        return fail(112, about(report.prefix) + "not a Playstation CD-ROM/DVD-ROM.");
    }
    source.startup = iso.startup;
    source.volume = iso.volumeId;
    // The size is the file's, whatever the volume says.
    source.sizeKb = (static_cast<std::uint64_t>(info.st_size) + 1023) / 1024;
    // Judged by size alone: anything above 4,590,208 KB counts as dual layer.
    source.dual = source.sizeKb > kLayerKb;
    source.media = "?";
    return 0;
}

// Prints the transfer's progress: a record each time the percentage changes, written in one
// burst per simulated second; bare percentages for the first 10 % and for transfers under a
// second. 0 when it ran to its end, else the exit code of the interrupt or the fault.
int LinuxSession::transfer(std::uint64_t sizeKb, bool zeroShown) {
    // The time is simulated: 1,048,576 KB at 10 MB/sec take 102.4 seconds, and each wait is
    // multiplied by timeScale before it is slept.
    const double totalSeconds = static_cast<double>(sizeKb) / 1024.0 / k.speedMbPerSec;
    const bool brief = totalSeconds < 1.0;
    // Progress moves in blocks of 256 KB. At least one is needed, as the count is a divisor below,
    // so an empty transfer still shows 0 % and 100 %.
    const std::uint64_t blocks = std::max<std::uint64_t>(1, (sizeKb + 255) / 256);
    std::string burst;
    double burstSecond = 0;
    // Starting from 0 suppresses a second 0 % record when the caller has printed one already.
    int lastPercent = zeroShown ? 0 : -1;
    auto wait = [&](double simulated) {
        // Ctrl+C is seen at the next progress step, not in the middle of one.
        sleepThrough(simulated * k.timeScale);
        return !interrupted();
    };
    for (std::uint64_t block = 0; block <= blocks; ++block) {
        // Rounded down. With fewer than 100 blocks it jumps: 10 blocks show 0, 10, 20 and so on.
        const int percent = static_cast<int>(block * 100 / blocks);
        if (percent == lastPercent) {
            continue;
        }
        lastPercent = percent;
        const double at = totalSeconds * static_cast<double>(block) / static_cast<double>(blocks);
        const double second = std::floor(at);
        // A new simulated second begins: the records gathered for the previous one go out first,
        // then the time up to this one is waited. Waiting before writing would show the progress
        // late.
        if (second > burstSecond) {
            writeAll(1, burst);
            burst.clear();
            if (!wait(second - burstSecond)) {
                return interruptedExit();
            }
            burstSecond = second;
        }
        char record[160];
        if (brief || percent < 10) {
            std::snprintf(record, sizeof record, "%3d%%\r", percent);
        } else {
            // Adding 1 to the whole seconds keeps this from reaching 0, so the last record says 1
            // sec.
            const auto remaining = static_cast<long long>(std::floor(totalSeconds - at)) + 1;
            std::snprintf(record, sizeof record, "%3d%%, %s remaining, %.2f MB/sec         \r",
                          percent, remainingText(remaining).c_str(), k.speedMbPerSec);
        }
        burst += record;
        // Uses >= because small transfers can jump over the exact percentage. The burst is written
        // first so that the record for this step is out before the fault may end the run.
        if (r.fault.atPercent && percent >= *r.fault.atPercent) {
            writeAll(1, burst);
            burst.clear();
            if (const int code = faultAt(percent)) {
                return code;
            }
        }
    }
    writeAll(1, burst);
    // Sleeps what is left after the last whole second, such as the 0.4 of 102.4.
    if (!wait(totalSeconds - burstSecond)) {
        return interruptedExit();
    }
    return 0;
}

int LinuxSession::hdlToc(const std::vector<std::string>& a) const {
    // A third word is accepted only as --csv, which is answered as not simulated; any other gets
    // the command's help.
    if (a.size() == 3) {
        if (a[2] != "--csv") {
            return help(a[0]);
        }
        return fail(2, "hdl_dump_sim: hdl_toc --csv is not simulated");
    }
    Hdd* hdd = nullptr;
    if (const int code = openTarget(a[1], hdd)) {
        return code;
    }
    // The oldest build lists no DMA column, so the heading here and the row format below must
    // change together.
    const bool old = gen() == Generation::Old;
    out(old ? "type     size flags           startup      name"
            : "type     size flags           dma startup      name");
    for (const auto& g : hdd->games) {
        char line[160];
        const auto size = static_cast<unsigned long long>(g.sizeKb);
        if (old) {
            std::snprintf(line, sizeof line, "%-3s %7lluKB %15s %-12s ", g.type.c_str(), size,
                          listedFlags(g).c_str(), g.startup.c_str());
        } else {
            std::snprintf(line, sizeof line, "%-3s %7lluKB %15s %-3s %-12s ", g.type.c_str(), size,
                          listedFlags(g).c_str(), g.dma.c_str(), g.startup.c_str());
        }
        // Beyond 64 bytes the name has no end in the header and runs into the startup.
        const std::string name =
            g.title.size() <= 64 ? g.title : g.title.substr(0, 160) + g.startup;
        out(line + name);
    }
    // Used space includes the header partition, so an empty disk already shows 128MB.
    out("total " + std::to_string(hdd->sizeMb) + "MB, used " + std::to_string(allocatedMb(*hdd)) +
        "MB, available " + std::to_string(availableMb(*hdd)) + "MB");
    return 0;
}

// Invents a layout in which the partitions follow each other without gaps, in list order, after
// the 128 MB header. A game needing 4,224 MB starts at 128, and the next one at 4,352.
int LinuxSession::partitionToc(const std::string& target) const {
    Hdd* hdd = nullptr;
    if (const int code = openTarget(target, hdd)) {
        return code;
    }
    const bool padded = !current();
    out("type   start     #parts size name");
    auto row = [&](unsigned type, std::uint64_t startMb, std::uint64_t sizeMb,
                   const std::string& id) {
        char line[96];
        // The start is printed in 512-byte sectors, 2,048 to the MB, in hex: 128 MB gives
        // 00040000.
        std::snprintf(line, sizeof line, "0x%04x %08llx.:%3d%6lluMB ", type,
                      static_cast<unsigned long long>(startMb * 2048), 1,
                      static_cast<unsigned long long>(sizeMb));
        std::string name = id;
        // Builds other than the current one pad the id with blanks to 32 characters.
        if (padded && name.size() < 32) {
            name += std::string(32 - name.size(), ' ');
        }
        out(line + name);
    };
    row(0x0001, 0, kChunkMb, "__mbr");
    std::uint64_t start = kChunkMb;
    for (const auto& g : hdd->games) {
        row(0x1337, start, chunksMb(g.sizeKb), idOf(g));
        start += chunksMb(g.sizeKb);
    }
    out("Total slice size: " + std::to_string(hdd->sizeMb) +
        "MB, used: " + std::to_string(allocatedMb(*hdd)) +
        "MB, available: " + std::to_string(availableMb(*hdd)) + "MB");
    return 0;
}

int LinuxSession::cdvdInfo(const std::string& path, bool second) const {
    Source source;
    if (const int code = readSource(path, source, SourceReport{path, true})) {
        return code;
    }
    const std::string size = std::to_string(source.sizeKb) + "KB";
    // The two commands order their fields differently: cdvd_info2 puts the volume before the
    // startup, cdvd_info the startup first. In the latter a single-layer disc leaves two blanks
    // before the size.
    if (second) {
        out(std::string(source.dual ? "dual-layer " : "") + source.media + " " + size + " \"" +
            source.volume + "\" \"" + source.startup + "\" ");
    } else {
        out("\"" + source.startup + "\" \"" + source.volume + "\" " +
            (source.dual ? "dual layer" : "") + " " + size);
    }
    return 0;
}

// Installs a game in a fixed order: command words, fault, target, source, duplicate id, free
// space, transfer. The game joins the disk's list only after the transfer has run to its end, so
// an interrupt or a failed check leaves the list as it was.
int LinuxSession::inject(const std::vector<std::string>& a) {
    const std::string& target = a[1];
    const std::string& title = a[2];
    std::string sourcePath = a[3];
    std::optional<std::string> startup;
    std::optional<unsigned> flags;
    std::optional<std::string> dma;
    bool hide = false;
    for (std::size_t i = 4; i < a.size(); ++i) {
        const std::string& word = a[i];
        const bool flagLike = startsWith(word, "+") || startsWith(word, "0x");
        // A second flag word fails this test and matches no later branch either, so it ends in the
        // help text. For the oldest build a word with * or @ directly after the source is taken as
        // the startup.
        if (flagLike && !flags) {
            flags = readFlags(word, current());
            if (!flags) {
                return help(a[0]);
            }
        } else if (startsWith(word, "*") && !dma && gen() != Generation::Old) {
            if (!supportedDma(word)) {
                return help(a[0]);
            }
            dma = word;
        } else if (startsWith(word, "@") && gen() != Generation::Old) {
            // A slice of a disk split in two: the stand-in's disks have one.
        } else if (startsWith(word, "-hi") && current()) {
            hide = true;
        } else if (!startup && i == 4) {
            // Taken literally, also when empty: the game then has no startup file.
            startup = word;
        } else {
            return help(a[0]);
        }
    }
    // This build insists on a DMA mode, while the current one may take it from the settings or
    // fall back to *u4.
    if (gen() == Generation::Y2013 && !dma) {
        return help(a[0]);
    }
    if (current() && !dma) {
        const auto fallback = conf.find("default_dma");
        if (fallback != conf.end() && !fallback->second.empty()) {
            // An unusable mode in the settings file is refused like one typed on the command line.
            if (!supportedDma(fallback->second)) {
                return help(a[0]);
            }
            dma = fallback->second;
        }
    }
    if (const int code = applyFaultBeforeTransfer(); code >= 0) {
        return code;
    }

    Hdd* hdd = nullptr;
    if (const int code = openTarget(target, hdd)) {
        return code;
    }
    // The oldest build needs both files in the working folder and reports their absence as a
    // missing partition.
    if (gen() == Generation::Old &&
        (access("icon.bin", R_OK) != 0 || access("PATINFO.ELF", R_OK) != 0)) {
        return fail(103, about(target) + "partition not found: \"" + title + "\".");
    }
    // An image in a compressed form beside the chosen one is installed in its place.
    const std::string ext = extension(sourcePath);
    if (current() && (ext == "iso" || ext == "cue" || ext == "bin")) {
        // Removing just the extension's length keeps the dot, so game.iso becomes game.zso. If
        // that cannot be read as an ISO, the chosen file is used.
        const std::string sibling = sourcePath.substr(0, sourcePath.size() - ext.size()) + "zso";
        IsoInfo iso;
        if (readIso(sibling, iso) == 0 && iso.iso) {
            sourcePath = sibling;
        }
    }
    Source source;
    // A startup given on the command line, even an empty one, lifts the need for one in the
    // source.
    if (const int code =
            readSource(sourcePath, source, SourceReport{target, !startup.has_value()})) {
        return code;
    }
    Game game;
    game.type = a[0] == "inject_cd" ? "CD" : "DVD";
    game.startup = startup.value_or(source.startup);
    game.sizeKb = source.sizeKb;
    game.dma = dma.value_or("*u4");
    setFlags(game, flags.value_or(0));
    // Runs after the other fields are set because a title over 160 bytes overwrites them. The id
    // is built afterwards, from the startup as it then stands.
    storeName(game, title);
    game.id = makeId(title, game.startup);
    if (hide) {
        game.id.replace(0, 3, "__.");
    }
    for (const auto& other : hdd->games) {
        // Leaves out the first three characters, so a hidden game and a visible one with the same
        // remaining id count as duplicates.
        if (idOf(other).substr(3) == game.id.substr(3)) {
            return fail(110, about(target) + "partition with such name already exists: \"" + title +
                                 "\".");
        }
    }
    if (chunksMb(game.sizeKb) > availableMb(*hdd)) {
        return fail(106, about(target) + "not enough free space.");
    }
    if (const int code = transfer(game.sizeKb)) {
        return code;
    }
    hdd->games.push_back(game);
    if (const int fd = open("info.sys", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644); fd >= 0) {
        writeAll(fd, "name=" + title + "\nstartup=" + game.startup + "\nid=" + game.id + "\n");
        close(fd);
    }
    char value[16];
    // Gives ;0x05 for modes 1 and 3 and ;0x00 without flags. It is appended to the title in the
    // database entry kept under the game's startup.
    std::snprintf(value, sizeof value, ";0x%02x", flags.value_or(0));
    const auto database = conf.find("disc_database_file");
    if (database != conf.end()) {
        setDiscDatabaseEntry(database->second, game.startup, title + value);
    }
    return save();
}

// Opens the output file the way the tool does: after its first progress record, exclusively,
// at its full size from the start.
int LinuxSession::createOutput(const std::string& path, std::uint64_t sizeKb, int& fd) const {
    // Since 0 % is printed here, before the file is opened, the callers pass zeroShown to
    // transfer, or the record would appear twice.
    writeAll(1, "  0%\r");
    // O_EXCL makes an existing file an error, so it is neither overwritten nor resized.
    fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        return errnoFail(errno);
    }
    if (ftruncate(fd, static_cast<off_t>(sizeKb * 1024)) != 0) {
        const int err = errno;
        close(fd);
        return errnoFail(err);
    }
    return 0;
}

int LinuxSession::extract(const std::string& device, const std::string& name,
                          const std::string& file) {
    if (const int code = applyFaultBeforeTransfer(); code >= 0) {
        return code;
    }
    Hdd* hdd = nullptr;
    if (const int code = openTarget(device, hdd)) {
        return code;
    }
    const Game* found = findGame(*hdd, name);
    if (found == nullptr) {
        return fail(103, about(device) + "partition not found: \"" + name + "\".");
    }
    const Game game = *found;
    // Any target, "127.0.0.1:Name" included, is a file name in the working folder.
    int fd = -1;
    if (const int code = createOutput(file, game.sizeKb, fd)) {
        return code;
    }
    // An interrupted or failed copy leaves the file at its full size.
    const int code = transfer(game.sizeKb, true);
    // The ISO contents are written only after a complete transfer, with the first 32 bytes of the
    // title as the volume name. Otherwise the file holds nothing but zeros.
    const int err =
        code == 0 ? writeIso(fd, game.startup, game.title.substr(0, 32), game.sizeKb) : 0;
    close(fd);
    // An interrupt or fault takes precedence; a write error is reported only when the transfer
    // itself succeeded.
    return code != 0 ? code : err != 0 ? errnoFail(err) : 0;
}

int LinuxSession::dump(const std::string& sourcePath, const std::string& file) {
    if (const int code = applyFaultBeforeTransfer(); code >= 0) {
        return code;
    }
    Source source;
    // No startup is required, so a disc without one can still be dumped.
    if (const int code = readSource(sourcePath, source, SourceReport{sourcePath, false})) {
        return code;
    }
    int fd = -1;
    if (const int code = createOutput(file, source.sizeKb, fd)) {
        return code;
    }
    const int code = transfer(source.sizeKb, true);
    const int err = code == 0 ? writeIso(fd, source.startup, source.volume, source.sizeKb) : 0;
    close(fd);
    return code != 0 ? code : err != 0 ? errnoFail(err) : 0;
}

// Copies the chosen games one after another, each with its own progress from 0 %. With the letters
// "yn" the first game is copied, the second left out and all later ones copied. Room for all new
// games is checked before the first transfer.
int LinuxSession::copyHdd(const std::vector<std::string>& a) {
    const std::string letters = a.size() > 3 ? a[3] : std::string();
    if (letters.find_first_not_of("ynYN") != std::string::npos) {
        return help(a[0]);
    }
    if (const int code = applyFaultBeforeTransfer(); code >= 0) {
        return code;
    }
    Hdd* from = nullptr;
    if (const int code = openTarget(a[1], from)) {
        return code;
    }
    Hdd* to = nullptr;
    if (const int code = openTarget(a[2], to)) {
        return code;
    }
    // Holds copies of the games, so adding to a list below cannot invalidate them.
    std::vector<Game> chosen;
    for (std::size_t i = 0; i < from->games.size(); ++i) {
        // One letter per game in listing order; a missing letter means yes.
        if (i >= letters.size() || letters[i] == 'y' || letters[i] == 'Y') {
            chosen.push_back(from->games[i]);
        }
    }
    if (chosen.empty()) {
        out("Nothing to do.");
        return 0;
    }
    std::uint64_t totalMb = 0;
    std::uint64_t neededMb = 0;
    for (const auto& game : chosen) {
        totalMb += (game.sizeKb + 1023) / 1024;
        // A game whose title the target already has needs no room, yet it still counts in the
        // announced total.
        if (findGame(*to, game.title) == nullptr) {
            neededMb += chunksMb(game.sizeKb);
        }
    }
    if (neededMb > availableMb(*to)) {
        return fail(106, about(a[2]) + "not enough free space.");
    }
    out(std::to_string(totalMb) + (current() ? "dMB" : "MB") + " in " +
        std::to_string(chosen.size()) + " game(s) remaining...");
    for (const auto& game : chosen) {
        // Looked up anew for every game because the list grows in this loop: of two chosen games
        // with the same short title, the second is skipped.
        if (findGame(*to, game.title) != nullptr) {
            writeAll(2, " ...skipping " + game.title + eol());
            continue;
        }
        if (const int code = transfer(game.sizeKb)) {
            return code;
        }
        to->games.push_back(game);
        out("  " + game.title + " copied.         ");
        // Saved after each game, so an interrupt during a later transfer keeps the copies already
        // finished.
        if (const int code = save()) {
            return code;
        }
    }
    return 0;
}

// Reads all options first, then applies them to a copy of the game and puts that back only when
// nothing was refused. A duplicate name or an unreadable option therefore leaves the game
// untouched.
int LinuxSession::modify(const std::vector<std::string>& a) const {
    const std::string& device = a[1];
    const std::string& name = a[2];
    const std::vector<std::string> options(a.begin() + 3, a.end());
    std::optional<std::string> newName;
    std::optional<unsigned> flags;
    std::optional<std::string> dma;
    // Three states: unset keeps the game's visibility, true hides it and false shows it.
    std::optional<bool> hide;
    if (options.empty()) {
        return help(a[0]);
    }
    if (current()) {
        // Told apart by their first characters, in any order.
        for (const std::string& word : options) {
            if (startsWith(word, "+") || startsWith(word, "0x")) {
                flags = readFlags(word, true);
                if (!flags) {
                    return help(a[0]);
                }
            } else if (startsWith(word, "*")) {
                if (!supportedDma(word)) {
                    return help(a[0]);
                }
                dma = word;
            } else if (startsWith(word, "-hi")) {
                hide = true;
            } else if (startsWith(word, "-un")) {
                hide = false;
            } else {
                // Any word without a known beginning is a name; when several are given, the last
                // one counts.
                newName = word;
            }
        }
    } else {
        // By position: a value that reads as no flags (or DMA) becomes the new name.
        const bool y2013 = gen() == Generation::Y2013;
        auto asFlags = [](const std::string& word) { return readFlags(word, false); };
        auto asDma = [&](const std::string& word) {
            return y2013 && supportedDma(word) ? std::optional<std::string>(word) : std::nullopt;
        };
        if (options.size() == 1) {
            // The assignment is also the test: an unreadable word leaves flags unset and the next
            // reading is tried. So +1 sets a flag, while +Game becomes the new name.
            if ((flags = asFlags(options[0]))) {
            } else if ((dma = asDma(options[0]))) {
            } else {
                newName = options[0];
            }
        } else if (options.size() == 2) {
            // In the 2013 build "+1 *u4" sets both values and keeps the name, but "+1 +2" renames
            // the game to +1 and sets mode 2.
            if (y2013 && asFlags(options[0]) && asDma(options[1])) {
                flags = asFlags(options[0]);
                dma = options[1];
            } else {
                newName = options[0];
                if ((flags = asFlags(options[1]))) {
                } else if ((dma = asDma(options[1]))) {
                } else {
                    return help(a[0]);
                }
            }
        } else {
            // Three options have fixed places and must all be readable. Only the 2013 build gets
            // past this, because asDma accepts nothing for the other one.
            newName = options[0];
            flags = asFlags(options[1]);
            dma = asDma(options[2]);
            if (!flags || !dma) {
                return help(a[0]);
            }
        }
    }
    Hdd* hdd = nullptr;
    if (const int code = openTarget(device, hdd)) {
        return code;
    }
    Game* game = findGame(*hdd, name);
    if (game == nullptr) {
        return fail(103, about(device) + "partition not found: \"" + name + "\".");
    }
    Game changed = *game;
    // A change of letter case alone counts as the same name: the current build answers with its
    // help.
    if (newName && sameIgnoringCase(*newName, game->title)) {
        if (current()) {
            return help(a[0]);
        }
        // The older builds report success and keep the name.
        newName.reset();
    }
    std::string id = idOf(*game);
    if (newName) {
        storeName(changed, *newName);
        // Keeps the first three characters, so a hidden game stays hidden when it is renamed. The
        // startup comes from the changed copy, as a long name may have overwritten it.
        id = id.substr(0, 3) + makeId(*newName, changed.startup).substr(3);
        for (const auto& other : hdd->games) {
            if (&other != game && idOf(other).substr(3) == id.substr(3)) {
                return fail(110, about(device) + "partition with such name already exists: \"" +
                                     game->title + "\".");
            }
        }
    }
    // Applied after the rename so that flags and DMA mode given here win over bytes spilled from a
    // long name.
    if (flags) {
        setFlags(changed, *flags);
    }
    if (dma) {
        changed.dma = *dma;
    }
    if (hide) {
        id.replace(0, 3, *hide ? "__." : "PP.");
    }
    // From now on the id is stored, even when it was derived until now.
    changed.id = id;
    *game = changed;
    return save();
}

int LinuxSession::removeGame(const std::string& device, const std::string& name) const {
    Hdd* hdd = nullptr;
    if (const int code = openTarget(device, hdd)) {
        return code;
    }
    Game* game = findGame(*hdd, name);
    if (game == nullptr) {
        return fail(103, about(device) + "partition not found: \"" + name + "\".");
    }
    // Subtracting the start of the vector's storage from the pointer gives the index to erase.
    hdd->games.erase(hdd->games.begin() + (game - hdd->games.data()));
    return save();
}

int LinuxSession::initialize(const std::string& device) const {
    if (gen() == Generation::Y2013) {
        // This build only writes a boot record from the working folder; it formats nothing.
        if (access("MBR.KELF", R_OK) != 0) {
            return errnoFail(errno);
        }
        Hdd* hdd = nullptr;
        // Only checks the target and returns that result; the list of games is not touched.
        return openTarget(device, hdd);
    }
    // A declared device path is handled here directly, because openTarget refuses an unformatted
    // disk and formatting one would then be impossible.
    Hdd* hdd = w.findHdd(device);
    if (isIpv4(device) || hdd == nullptr || hdd->console || device.empty() || device[0] != '/') {
        // A console, or a device whose first sector names a disk of the state file.
        if (const int code = openTarget(device, hdd)) {
            return code;
        }
    } else if (!hdd->access) {
        return fail(1, "0000000d (13): Permission denied");
    }
    hdd->formatted = true;
    // Formatting drops all games of the disk, whether or not it was formatted before.
    hdd->games.clear();
    return save();
}

int LinuxSession::poweroff(const std::string& address) const {
    // Whether or not anything answers, and for a disk as well.
    Hdd* hdd = w.findHdd(address);
    // Only a running console with its server up changes state. In every other case nothing is
    // saved and the result is still 0.
    if (hdd != nullptr && hdd->console && hdd->powered && hdd->serverUp) {
        hdd->powered = false;
        return save();
    }
    return 0;
}

int LinuxSession::dispatch(const std::vector<std::string>& a) {
    // The Windows build keeps its settings elsewhere.
    if (!win()) {
        // Comes before any check of the arguments, so even a run that ends in the usage text
        // rewrites the settings file.
        conf = refreshHomeConf();
    }
    if (a.empty()) {
        return usage("");
    }
    const std::string& command = a[0];
    if (!hasCommand(gen(), command)) {
        return usage(command);
    }
    // The methods below index their words without testing the count again, so they depend on this
    // check. The command itself is not counted.
    if (!acceptsArgumentCount(gen(), command, a.size() - 1)) {
        return help(command);
    }
    // The configured delay applies to every accepted command, and Ctrl+C can end it.
    if (r.fault.delaySeconds > 0 && !sleepFor(r.fault.delaySeconds)) {
        return interruptedExit();
    }
    // Transfers take the fault at a percentage, so they apply it themselves.
    if (command == "inject_cd" || command == "inject_dvd") {
        return inject(a);
    }
    if (command == "extract") {
        return extract(a[1], a[2], a[3]);
    }
    if (command == "dump") {
        return dump(a[1], a[2]);
    }
    if (command == "copy_hdd") {
        return copyHdd(a);
    }
    // For the commands below, which have no progress, the fault strikes before any work is done.
    if (const int code = applyFaultNow(); code >= 0) {
        return code;
    }
    if (command == "hdl_toc") {
        return hdlToc(a);
    }
    if (command == "toc") {
        return partitionToc(a[1]);
    }
    if (command == "cdvd_info" || command == "cdvd_info2") {
        return cdvdInfo(a[1], command == "cdvd_info2");
    }
    if (command == "modify") {
        return modify(a);
    }
    if (command == "delete") {
        return removeGame(a[1], a[2]);
    }
    if (command == "initialize") {
        return initialize(a[1]);
    }
    if (command == "poweroff") {
        return poweroff(a[1]);
    }
    // Reached by commands that the build lists in its usage but that have no method here.
    return fail(2, "hdl_dump_sim: " + command + " is not simulated");
}

} // namespace

int runLinuxCommand(Run& run, const std::vector<std::string>& args) {
    LinuxSession session(run);
    return session.dispatch(args);
}

} // namespace sim
