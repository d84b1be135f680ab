/*
 * Plays a disk tool's commands on a simulated world of disks, optical drives and games.
 * resolveKnobs fills a Run's settings first, then resolveFault, which needs them, and runCommand
 * comes last. It hands the run to Session::dispatch, which checks arguments, applies delay and
 * fault and calls the command's method, or to runLinuxCommand. The methods return an exit code, 0
 * for success; those that alter a disk do it in memory after their checks and any transfer, and
 * save at the end, so a failure before that leaves the state as it was.
 */
#include "SimCommands.h"

#include "Iso9660.h"
#include "SimIo.h"
#include "SimLinux.h"
#include "SimSession.h"

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sim {

namespace {

// Only ASCII letters are changed, whatever the locale.
std::string upper(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return text;
}

std::optional<std::string> envValue(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    // A variable that is set but empty counts as not set, so the state file's value applies.
    if (value == nullptr || *value == '\0') {
        return std::nullopt;
    }
    return std::string(value);
}

bool parseDouble(const std::string& text, double& out) {
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    out = std::strtod(text.c_str(), &end);
    // The whole text has to be a finite number: "1.5x", "inf" and values out of range are refused.
    // out may already have been overwritten when the result is false.
    return errno == 0 && end && *end == '\0' && std::isfinite(out);
}

bool parseInt(const std::string& text, int& out) {
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    // The limits keep the value well inside an int, so the narrowing below loses nothing.
    if (errno != 0 || !end || *end != '\0' || value < -1000000 || value > 1000000) {
        return false;
    }
    out = static_cast<int>(value);
    return true;
}

// These names serve as settings of the state file and, in upper case behind HDL_DUMP_SIM_, as
// environment variables. A new one also needs its branch in resolveKnobs, or its value would be
// accepted and ignored.
constexpr const char* kKnobKeys[] = {"generation", "windows", "speed",      "time_scale", "eol",
                                     "wording",    "toc",     "timeout_ms", "argv_log"};

// Turns the key=value words of one fault into a Fault. The words may come in any order, so the
// error name and the message are only collected in the loop and become text and exit code after
// it. On false, error says why and fault may be half filled.
bool parseFault(const Words& words, Wording wording, bool linuxBuild, bool fromState,
                Fault& fault, std::string& error) {
    fault = Fault();
    std::string errorName;
    std::optional<std::string> message;
    for (const Word& w : words) {
        // Always returns false, so that a branch can set the message and leave in one statement.
        const auto bad = [&] {
            error = "fault: bad value for " + w.key + ": \"" + w.value + "\"";
            return false;
        };
        int number = 0;
        double real = 0;
        if (!w.keyed) {
            error = "fault: unexpected word \"" + w.value + "\"";
            return false;
        }
        if (w.key == "mode") {
            static const std::pair<const char*, Fault::Mode> kModes[] = {
                {"normal", Fault::Mode::Normal}, {"fail", Fault::Mode::Fail},
                {"silent", Fault::Mode::Silent}, {"hang", Fault::Mode::Hang},
                {"crash", Fault::Mode::Crash},   {"closeout", Fault::Mode::CloseOutput},
                {"usage", Fault::Mode::Usage},   {"fork", Fault::Mode::Fork},
                {"flood", Fault::Mode::Flood}};
            bool known = false;
            for (const auto& [name, mode] : kModes) {
                if (w.value == name) {
                    fault.mode = mode;
                    known = true;
                }
            }
            if (!known) {
                return bad();
            }
        } else if (w.key == "at") {
            if (!parseInt(w.value, number) || number < 0 || number > 100) {
                return bad();
            }
            fault.atPercent = number;
        } else if (w.key == "error") {
            // The name is checked here even if the mode turns out not to be "fail", so a misspelt
            // one is noticed in every mode.
            if (!namedError(w.value, wording)) {
                return bad();
            }
            errorName = w.value;
        } else if (w.key == "message") {
            message = w.value;
        } else if (w.key == "exit") {
            if (!parseInt(w.value, number) || number < 0 || number > 255) {
                return bad();
            }
            fault.exitCode = number;
        } else if (w.key == "signal") {
            if (w.value != "abort" && w.value != "segv") {
                return bad();
            }
            // Anything but "segv" has been ruled out to be "abort", so one flag is enough for both
            // signals.
            fault.segv = w.value == "segv";
        } else if (w.key == "ignore_sigint") {
            if (w.value != "yes" && w.value != "no") {
                return bad();
            }
            fault.ignoreSigint = w.value == "yes";
        } else if (w.key == "ms") {
            if (!parseDouble(w.value, real) || real < 0) {
                return bad();
            }
            // The words give milliseconds, the fields hold seconds: 1500 becomes 1.5.
            fault.closeSeconds = real / 1000.0;
        } else if (w.key == "bytes") {
            char* end = nullptr;
            errno = 0;
            const unsigned long long bytes = std::strtoull(w.value.c_str(), &end, 10);
            if (w.value.empty() || *end != '\0' || errno != 0) {
                return bad();
            }
            fault.floodBytes = bytes;
        } else if (w.key == "delay_ms") {
            if (!parseDouble(w.value, real) || real < 0) {
                return bad();
            }
            fault.delaySeconds = real / 1000.0;
        } else if (w.key == "times") {
            // The count has to be lowered after each use, and only the state file can be written
            // back. The number is merely checked here; resolveFault does the counting.
            if (!fromState) {
                error = "fault: times= is only read from the state file";
                return false;
            }
            if (!parseInt(w.value, number) || number < 1) {
                return bad();
            }
        } else {
            error = "fault: unknown key \"" + w.key + "\"";
            return false;
        }
    }
    if (fault.mode == Fault::Mode::Fail) {
        // A message wins over error=, and then the exit code of the named error is not taken
        // either.
        if (message) {
            fault.text = *message;
        } else if (!errorName.empty()) {
            const auto named = namedError(errorName, wording);
            fault.text = named->text;
            fault.failExit = named->exitCode;
            // The Linux build ends an unsupported device or image with 114.
            if (linuxBuild && errorName == "unsupported") {
                fault.failExit = 114;
            }
        } else {
            error = "fault: mode=fail needs error= or message=";
            return false;
        }
    }
    return true;
}

// One command run of the Windows build.
class Session : public SessionBase {
public:
    explicit Session(Run& run) : SessionBase(run) {}

    int dispatch(const std::vector<std::string>& a);

private:
    int usage(const std::string& command) const;
    int transfer(std::uint64_t sizeKb);

    int openTarget(const std::string& name, Hdd*& hdd) const;
    int openFormatted(const std::string& name, Hdd*& hdd) const;
    int checkRoom(const std::string& name, const Hdd& hdd, const std::string& title,
                  std::uint64_t sizeKb) const;
    // Returns 0 and the open descriptor, which the caller must close, or the exit code of the
    // failure.
    int createImage(const std::string& path, int& fd) const;

    int query() const;
    int toc(const std::string& target) const;
    // What a source holds, an optical drive's disc or an image file, as cdvd_info and the
    // installs read it; 0, or the exit code of the failure it has reported.
    struct Disc {
        std::string startup;
        std::string volume;
        std::uint64_t sizeKb = 0;
        bool dual = false;
        bool image = false;     // the source is a file
        bool isoVolume = false; // the file holds an ISO 9660 volume
    };
    int readDisc(const std::string& source, Disc& disc) const;
    int cdvdInfo(const std::string& source) const;
    int inject(const std::vector<std::string>& a);
    int dump(const std::string& drive, const std::string& path);
    int extract(const std::string& source, const std::string& title, const std::string& dest);
    int removeGame(const std::string& target, const std::string& title) const;
    int poweroff(const std::string& address) const;
    int initialize(const std::string& target) const;
};

bool isDriveName(const World& world, const std::string& text) {
    if (world.findDrive(text) != nullptr) {
        return true;
    }
    // cdN: names a drive even when this PC has no such drive.
    if (text.size() < 4 || text.compare(0, 2, "cd") != 0 || text.back() != ':') {
        return false;
    }
    // The first character that is no digit must be the closing colon: in "cd12:" it is at 4, the
    // last place, while in "cdx:" it is at 2 and the name is refused.
    return text.find_first_not_of("0123456789", 2) == text.size() - 1;
}

bool isDiskName(const std::string& text) {
    // The shortest name is five characters long, as in "hdd1:".
    if (text.size() < 5 || text.compare(0, 3, "hdd") != 0 || text.back() != ':') {
        return false;
    }
    return text.find_first_not_of("0123456789", 3) == text.size() - 1;
}

// The tool puts a device name ("hdd1:") before its message with a blank, anything else with ": ".
std::string about(const std::string& name) {
    return name + (!name.empty() && name.back() == ':' ? " " : ": ");
}

std::uint64_t megabytes(std::uint64_t sizeKb) {
    // Rounds up, so a game of 1025 KB takes 2 MB.
    return (sizeKb + 1023) / 1024;
}

std::uint64_t usedMb(const Hdd& hdd) {
    std::uint64_t used = 0;
    for (const auto& game : hdd.games) {
        // Each game is rounded by itself: two games of 1 KB use 2 MB, not 1.
        used += megabytes(game.sizeKb);
    }
    return used;
}

// The title must match exactly. The pointer leads into hdd.games and is no longer valid once that
// list changes.
const Game* findGame(const Hdd& hdd, const std::string& title) {
    for (const auto& game : hdd.games) {
        if (game.title == title) {
            return &game;
        }
    }
    return nullptr;
}

// Leaves out a part that is zero, except when nothing else is left: 125 gives "2 min, 5 sec", 120
// gives "2 min", 0 gives "0 sec".
std::string timeText(long long seconds) {
    const long long minutes = seconds / 60;
    const long long rest = seconds % 60;
    if (minutes > 0 && rest > 0) {
        return std::to_string(minutes) + " min, " + std::to_string(rest) + " sec";
    }
    if (minutes > 0) {
        return std::to_string(minutes) + " min";
    }
    return std::to_string(rest) + " sec";
}

std::string progressRecord(int percent, long long remaining, double speed) {
    // The record ends with a carriage return and no line feed, so the next one overwrites it on a
    // console; a reader has to split at the carriage return.
    char text[160];
    // The trailing blanks wipe what a longer previous record left on a console line.
    std::snprintf(text, sizeof text, "%3d%%, %s remaining, %.2f MB/sec         \r", percent,
                  timeText(remaining).c_str(), speed);
    return text;
}

bool validFlags(const std::string& flags) {
    if (flags.empty() || flags.size() % 2 != 0) {
        return false;
    }
    // Flags are pairs of a plus and a digit from 1 to 8: "+1+3" passes, "+13" has an odd length
    // and "+9" is out of range.
    for (std::size_t i = 0; i < flags.size(); i += 2) {
        if (flags[i] != '+' || flags[i + 1] < '1' || flags[i + 1] > '8') {
            return false;
        }
    }
    return true;
}

bool validDma(const std::string& dma) {
    // For example "*u4" or "*m2".
    return dma.size() == 3 && dma[0] == '*' && (dma[1] == 'u' || dma[1] == 'm') && dma[2] >= '0' &&
           dma[2] <= '9';
}

std::string tocFlags(const std::string& flags) {
    if (flags.empty()) {
        return "0";
    }
    // Only the first plus is dropped, so "+1+3" is shown as "1+3".
    return flags[0] == '+' ? flags.substr(1) : flags;
}

int Session::usage(const std::string& command) const {
    writeAll(2, "Usage: hdl_dump command arguments" + eol() + "Commands:" + eol() + "  query" +
                    eol() + "  hdl_toc target" + eol() + "  cdvd_info drive|iso_file" + eol() +
                    "  cdvd_info2 drive|iso_file" + eol() + "  copy_hdd source target [yn...]" +
                    eol() + "  inject_cd|inject_dvd target name source [startup] [+flags] [*dma]" + eol() +
                    "  dump drive iso_file" + eol() + "  extract target name iso_file|target:name" +
                    eol() + "  delete target name" + eol() + "  poweroff ip" + eol() +
                    "  initialize target" + eol());
    // The last line is also printed for a known command with the wrong number of arguments, since
    // dispatch sends both cases here.
    if (!command.empty()) {
        writeAll(2, command + ": unrecognized command." + eol());
    }
    return 100;
}

// Prints the progress records of a transfer of the size at the simulated speed; 0 when it ran to
// its end, else the exit code of the interrupt or the fault.
int Session::transfer(std::uint64_t sizeKb) {
    // 25600 KB at 10 MB/sec are 25 MB in 2.5 seconds: second 1 prints 40% with 2 sec remaining,
    // second 2 prints 80% with 1 sec, then half a second passes and 100% follows. A size of zero
    // skips the loop and so never divides by totalMb.
    const double totalMb = static_cast<double>(sizeKb) / 1024.0;
    const double totalSeconds = totalMb / k.speedMbPerSec;
    writeAll(1, "  0%\r");
    if (const int code = faultAt(0)) {
        return code;
    }
    long long tick = 1;
    for (; static_cast<double>(tick) < totalSeconds; ++tick) {
        // One pass is one simulated second. The time scale shortens or stretches the real wait
        // only; the printed numbers stay those of the simulated speed.
        if (!sleepFor(k.timeScale)) {
            return interruptedExit();
        }
        const double done = static_cast<double>(tick) * k.speedMbPerSec;
        // Held at 99, so that 100% appears only in the final record.
        const int percent = std::min(99, static_cast<int>(std::floor(done * 100.0 / totalMb)));
        // The tiny amount taken off keeps a rounding error from adding a second: 3.0000000001 left
        // counts as 3, not 4.
        const auto remaining =
            static_cast<long long>(std::ceil(totalSeconds - static_cast<double>(tick) - 1e-9));
        writeAll(1, progressRecord(percent, remaining, k.speedMbPerSec));
        if (const int code = faultAt(percent)) {
            return code;
        }
    }
    // After the loop tick is one past the last printed second, so this waits for the fraction that
    // is still left.
    if (!sleepFor((totalSeconds - static_cast<double>(tick - 1)) * k.timeScale)) {
        return interruptedExit();
    }
    writeAll(1, progressRecord(100, 0, k.speedMbPerSec));
    return faultAt(100);
}

// Finds the disk a command names. hdd may be null or unusable after a failure, so a caller may use
// it only when the result is 0.
int Session::openTarget(const std::string& name, Hdd*& hdd) const {
    hdd = w.findHdd(name);
    if (isIpv4(name)) {
        // A console that is unknown, switched off or without its server cannot be told apart from
        // outside: each case waits for the timeout and then reports it. This wait does not follow
        // the time scale.
        if (hdd == nullptr || !hdd->console || !hdd->powered || !hdd->serverUp) {
            if (!sleepFor(k.timeoutSeconds)) {
                return interruptedExit();
            }
            return fail(127, timeoutText(k.wording));
        }
        return 0;
    }
    // A console's disk is reached by its address alone; under another name it does not exist.
    if (hdd == nullptr || hdd->console) {
        return osFail(OsError::NoEnt);
    }
    return 0;
}

int Session::openFormatted(const std::string& name, Hdd*& hdd) const {
    if (const int code = openTarget(name, hdd)) {
        return code;
    }
    // Comes after openTarget has returned 0, which guarantees that hdd is not null.
    if (!hdd->formatted) {
        return fail(101, about(name) + "not a PlayStation 2 HDD.");
    }
    return 0;
}

int Session::checkRoom(const std::string& name, const Hdd& hdd, const std::string& title,
                       std::uint64_t sizeKb) const {
    // The name is checked before the space, so a title that exists already is reported as such
    // even on a full disk.
    if (findGame(hdd, title) != nullptr) {
        return fail(110,
                    about(name) + "partition with such name already exists: \"" + title + "\".");
    }
    const std::uint64_t used = usedMb(hdd);
    // The sizes are unsigned; without the comparison a disk holding more than its size would seem
    // to have an enormous amount free.
    const std::uint64_t available = hdd.sizeMb > used ? hdd.sizeMb - used : 0;
    // Compared in whole megabytes with the same rounding as the used space, so a game of 1025 KB
    // needs 2 MB free.
    if (megabytes(sizeKb) > available) {
        return fail(106, about(name) + "not enough free space.");
    }
    return 0;
}

int Session::createImage(const std::string& path, int& fd) const {
    // O_EXCL makes an existing file an error. The callers remove the path when a transfer fails,
    // and thanks to this flag they can only ever remove a file they have created.
    fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    return fd < 0 ? errnoFail(errno) : 0;
}

int Session::query() const {
    out("Hard drives:");
    for (const auto& hdd : w.hdds) {
        // Disks of consoles are left out here, as they are reached by address.
        if (!hdd.console) {
            out("\t" + hdd.name + " " + std::to_string(hdd.sizeMb) + " MB" +
                (hdd.formatted ? ", formatted Playstation 2 HDD" : ""));
        }
    }
    out("");
    out("Optical drives:");
    for (const auto& d : w.drives) {
        // A listed size is shown first, even for a drive that has no disc or one of another size.
        if (d.listedMb) {
            out("\t" + d.name + " " + std::to_string(*d.listedMb) + " MB");
        } else if (d.disc) {
            out("\t" + d.name + " " + std::to_string(d.sizeKb / 1024) + " MB");
        } else {
            out("\t" + d.name + " no disc");
        }
    }
    return 0;
}

int Session::toc(const std::string& target) const {
    Hdd* hdd = nullptr;
    if (const int code = openFormatted(target, hdd)) {
        return code;
    }
    // Older tools have no DMA column; the program finds the layout by "dma" in the header.
    out(k.oldToc ? "type     size flags           startup      name"
                 : "type     size flags           dma startup      name");
    for (const auto& g : hdd->games) {
        char line[128];
        if (k.oldToc) {
            // The title is added after formatting, so its length does not count against the fixed
            // buffer.
            std::snprintf(line, sizeof line, "%-3s %7lluKB %15s %-12s ", g.type.c_str(),
                          static_cast<unsigned long long>(g.sizeKb), tocFlags(g.flags).c_str(),
                          g.startup.c_str());
        } else {
            std::snprintf(line, sizeof line, "%-3s %7lluKB %15s %-3s %-12s ", g.type.c_str(),
                          static_cast<unsigned long long>(g.sizeKb), tocFlags(g.flags).c_str(),
                          g.dma.c_str(), g.startup.c_str());
        }
        out(line + g.title);
    }
    const std::uint64_t used = usedMb(*hdd);
    const std::uint64_t available = hdd->sizeMb > used ? hdd->sizeMb - used : 0;
    out("total " + std::to_string(hdd->sizeMb) + "MB, used " + std::to_string(used) +
        "MB, available " + std::to_string(available) + "MB");
    return 0;
}

int Session::readDisc(const std::string& source, Disc& disc) const {
    // Names of drives are tried first; anything else is taken as the path of an image file.
    if (isDriveName(w, source)) {
        const OpticalDrive* drive = w.findDrive(source);
        // Reached by a name such as cd7: that has the form of a drive but no drive behind it.
        if (drive == nullptr) {
            return osFail(OsError::NoEnt);
        }
        if (!drive->disc) {
            return osFail(OsError::NoMedium);
        }
        disc.startup = drive->startup;
        disc.volume = drive->volume;
        disc.sizeKb = drive->sizeKb;
        disc.dual = drive->dual;
        return 0;
    }
    IsoInfo iso;
    if (const int err = readIso(source, iso)) {
        return errnoFail(err);
    }
    disc.startup = iso.startup;
    disc.volume = iso.volumeId;
    disc.sizeKb = iso.sizeKb;
    // More sectors than one DVD layer holds.
    disc.dual = iso.sizeKb > 2295104ull * 2;
    disc.image = true;
    disc.isoVolume = iso.iso;
    return 0;
}

int Session::cdvdInfo(const std::string& source) const {
    Disc disc;
    if (const int code = readDisc(source, disc)) {
        return code;
    }
    // Covers a file that is no volume at all as well as a volume whose SYSTEM.CNF has no BOOT2
    // line.
    if (disc.startup.empty()) {
        return fail(112, about(source) + "not a Playstation CD-ROM/DVD-ROM.");
    }
    // For a single layer the middle part is empty, which leaves two blanks in a row before the
    // size.
    out("\"" + disc.startup + "\" \"" + disc.volume + "\" " + (disc.dual ? "dual layer" : "") +
        " " + std::to_string(disc.sizeKb) + "KB");
    return 0;
}

int Session::inject(const std::vector<std::string>& a) {
    const std::string& target = a[1];
    const std::string& title = a[2];
    const std::string& source = a[3];
    std::string startup;
    std::string flags;
    std::string dma = "*u4";
    bool haveFlags = false;
    bool haveDma = false;
    // The words after the source are told apart by their first character and must come in the
    // order startup, flags, DMA. "SLUS_203.12 +1 *u4" is accepted, while "*u4 +1" gives the usage
    // text, because flags are no longer taken once a DMA word was seen.
    for (std::size_t i = 4; i < a.size(); ++i) {
        const std::string& word = a[i];
        if (!word.empty() && word[0] == '+' && !haveFlags && !haveDma) {
            flags = word;
            haveFlags = true;
        } else if (!word.empty() && word[0] == '*' && !haveDma) {
            dma = word;
            haveDma = true;
        } else if (i == 4) {
            startup = word;
        } else {
            return usage(a[0]);
        }
    }
    // A negative result means that no fault ends the command here; anything else is its exit code.
    // It is asked before the arguments are judged, so a fault wins over a bad title.
    if (const int code = applyFaultBeforeTransfer(); code >= 0) {
        return code;
    }
    if (title.empty() || (haveFlags && !validFlags(flags)) || (haveDma && !validDma(dma))) {
        return osFail(OsError::Invalid);
    }

    Disc disc;
    if (const int code = readDisc(source, disc)) {
        return code;
    }
    std::uint64_t sizeKb = disc.sizeKb;
    if (disc.image && !disc.isoVolume) {
        // A file without a volume is installed at its own size (and refused for want of a
        // startup file unless one was given).
        struct stat info {};
        stat(source.c_str(), &info);
        sizeKb = (static_cast<std::uint64_t>(info.st_size) + 1023) / 1024;
    }
    // A startup given on the command line wins over the one found on the disc, and lets a source
    // without one be installed.
    if (startup.empty()) {
        startup = disc.startup;
    }
    if (startup.empty()) {
        return fail(112, about(source) + "not a Playstation CD-ROM/DVD-ROM.");
    }

    // The target is opened after the source has been read, so with both at fault the source is the
    // one reported.
    Hdd* hdd = nullptr;
    if (const int code = openFormatted(target, hdd)) {
        return code;
    }
    if (const int code = checkRoom(target, *hdd, title, sizeKb)) {
        return code;
    }
    // The game is added only after the transfer has run to its end, so an interrupted install
    // leaves no entry in the list.
    if (const int code = transfer(sizeKb)) {
        return code;
    }
    // hdd points into the world, which is why save() is enough to keep the new entry.
    hdd->games.push_back(
        Game{title, startup, sizeKb, a[0] == "inject_cd" ? "CD" : "DVD", flags, dma, "", ""});
    return save();
}

int Session::dump(const std::string& driveName, const std::string& path) {
    if (const int code = applyFaultBeforeTransfer(); code >= 0) {
        return code;
    }
    const OpticalDrive* drive = w.findDrive(driveName);
    if (drive == nullptr) {
        return osFail(OsError::NoEnt);
    }
    // Tested before the file is created, so that a missing disc leaves nothing on the PC's disk.
    if (!drive->disc) {
        return osFail(OsError::NoMedium);
    }
    int fd = -1;
    if (const int code = createImage(path, fd)) {
        return code;
    }
    const int code = transfer(drive->sizeKb);
    // The image gets its contents only after the simulated transfer has finished; until then the
    // file is empty.
    const int err = code == 0 ? writeIso(fd, drive->startup, drive->volume, drive->sizeKb) : 0;
    close(fd);
    if (code != 0 || err != 0) {
        // An interrupted or failed image is not left behind half made.
        unlink(path.c_str());
        // An interrupt or fault of the transfer comes before a write error, and the two cannot
        // both occur, as nothing is written after a failed transfer.
        return code != 0 ? code : errnoFail(err);
    }
    return 0;
}

int Session::extract(const std::string& source, const std::string& title, const std::string& dest) {
    if (const int code = applyFaultBeforeTransfer(); code >= 0) {
        return code;
    }
    Hdd* from = nullptr;
    if (const int code = openFormatted(source, from)) {
        return code;
    }
    const Game* found = findGame(*from, title);
    if (found == nullptr) {
        return fail(103, about(source) + "partition not found: \"" + title + "\".");
    }
    // A copy, because source and destination may be the same disk: adding to its list can move the
    // entries and leave found pointing nowhere.
    const Game game = *found;

    // The destination is another PS2 disk when it starts with an address or a disk device.
    const auto colon = dest.find(':');
    std::string destHdd;
    // "hdd2:New name" gives the disk "hdd2:" with its colon and the title "New name"; an address
    // is taken without the colon. A path whose text before the colon is neither stays the name of
    // a file.
    if (colon != std::string::npos && isIpv4(dest.substr(0, colon))) {
        destHdd = dest.substr(0, colon);
    } else if (colon != std::string::npos && isDiskName(dest.substr(0, colon + 1))) {
        destHdd = dest.substr(0, colon + 1);
    }
    if (!destHdd.empty()) {
        const std::string newTitle = dest.substr(colon + 1);
        Hdd* to = nullptr;
        if (const int code = openFormatted(destHdd, to)) {
            return code;
        }
        // The title is looked at after the disk has been opened, so an unreachable disk is
        // reported first.
        if (newTitle.empty()) {
            return osFail(OsError::Invalid);
        }
        if (const int code = checkRoom(destHdd, *to, newTitle, game.sizeKb)) {
            return code;
        }
        if (const int code = transfer(game.sizeKb)) {
            return code;
        }
        Game copy = game;
        // Startup file, size, type, flags and DMA mode are carried over; only the title is new.
        copy.title = newTitle;
        to->games.push_back(copy);
        return save();
    }

    int fd = -1;
    if (const int code = createImage(dest, fd)) {
        return code;
    }
    const int code = transfer(game.sizeKb);
    // The volume name has 32 places, so a longer title is cut to fit.
    const int err =
        code == 0 ? writeIso(fd, game.startup, game.title.substr(0, 32), game.sizeKb) : 0;
    close(fd);
    if (code != 0 || err != 0) {
        unlink(dest.c_str());
        return code != 0 ? code : errnoFail(err);
    }
    return 0;
}

int Session::removeGame(const std::string& target, const std::string& title) const {
    Hdd* hdd = nullptr;
    if (const int code = openFormatted(target, hdd)) {
        return code;
    }
    for (auto it = hdd->games.begin(); it != hdd->games.end(); ++it) {
        if (it->title == title) {
            // Erasing makes the iterator invalid, so the loop must be left at once. Only the first
            // game with the title is removed.
            hdd->games.erase(it);
            return save();
        }
    }
    return fail(103, about(target) + "partition not found: \"" + title + "\".");
}

int Session::poweroff(const std::string& address) const {
    Hdd* hdd = nullptr;
    if (const int code = openTarget(address, hdd)) {
        return code;
    }
    // From now on openTarget treats this console as unreachable, so a second poweroff ends in the
    // timeout.
    hdd->powered = false;
    return save();
}

int Session::initialize(const std::string& target) const {
    Hdd* hdd = nullptr;
    // Uses openTarget rather than openFormatted, since a disk that is not yet formatted is a
    // proper target here.
    if (const int code = openTarget(target, hdd)) {
        return code;
    }
    hdd->formatted = true;
    hdd->games.clear();
    return save();
}

int Session::dispatch(const std::vector<std::string>& a) {
    if (a.empty()) {
        return usage("");
    }
    const std::string& command = a[0];
    const std::size_t extra = a.size() - 1;
    // Keeps one order for the commands without a transfer: the number of arguments, then the
    // fault, then the work. A wrong count therefore gives the usage text even when a fault is set.
    auto run = [&](std::size_t count, auto&& body) -> int {
        if (extra != count) {
            return usage(command);
        }
        if (const int code = applyFaultNow(); code >= 0) {
            return code;
        }
        return body();
    };
    // The delay comes before the command is looked at, so it also holds back the usage text for an
    // unknown command.
    if (r.fault.delaySeconds > 0 && !sleepFor(r.fault.delaySeconds)) {
        return interruptedExit();
    }
    if (command == "query") {
        return run(0, [&] { return query(); });
    }
    if (command == "hdl_toc") {
        return run(1, [&] { return toc(a[1]); });
    }
    if (command == "cdvd_info") {
        return run(1, [&] { return cdvdInfo(a[1]); });
    }
    if (command == "delete") {
        return run(2, [&] { return removeGame(a[1], a[2]); });
    }
    if (command == "poweroff") {
        // Text that is no address is a mistake in the call, not a console that fails to answer, so
        // it gets the usage text without any timeout. A wrong number of arguments is left to
        // run().
        if (extra == 1 && !isIpv4(a[1])) {
            return usage(command);
        }
        return run(1, [&] { return poweroff(a[1]); });
    }
    if (command == "initialize") {
        return run(1, [&] { return initialize(a[1]); });
    }
    // Transfers take the fault at a percentage, so they apply it themselves.
    if (command == "inject_cd" || command == "inject_dvd") {
        // Target, title and source are required; startup, flags and DMA mode may follow.
        return extra >= 3 && extra <= 6 ? inject(a) : usage(command);
    }
    if (command == "dump") {
        return extra == 2 ? dump(a[1], a[2]) : usage(command);
    }
    if (command == "extract") {
        return extra == 3 ? extract(a[1], a[2], a[3]) : usage(command);
    }
    return usage(command);
}

} // namespace

bool resolveKnobs(const World& world, Knobs& knobs, std::string& error) {
    // An unknown key is refused rather than skipped, so that a misspelt setting cannot pass
    // unnoticed.
    for (const auto& [key, value] : world.settings) {
        bool known = false;
        for (const char* name : kKnobKeys) {
            known = known || key == name;
        }
        if (!known) {
            error = "unknown setting \"" + key + "\"";
            return false;
        }
    }
    knobs = Knobs();
    for (const char* key : kKnobKeys) {
        // The environment wins over the state file. An empty value from both leaves the default in
        // place.
        const auto value =
            envValue("HDL_DUMP_SIM_" + upper(key)).value_or(world.setting(key).value_or(""));
        if (value.empty()) {
            continue;
        }
        const std::string k = key;
        double number = 0;
        bool good = true;
        if (k == "speed") {
            // Zero is refused because transfer() divides by the speed. A time scale of zero is
            // allowed and means no waiting.
            good = parseDouble(value, number) && number > 0;
            knobs.speedMbPerSec = number;
        } else if (k == "time_scale") {
            good = parseDouble(value, number) && number >= 0;
            knobs.timeScale = number;
        } else if (k == "timeout_ms") {
            good = parseDouble(value, number) && number >= 0;
            knobs.timeoutSeconds = number / 1000.0;
        } else if (k == "eol") {
            good = value == "lf" || value == "crlf";
            knobs.crlf = value == "crlf";
        } else if (k == "wording") {
            good = value == "linux" || value == "windows";
            knobs.wording = value == "windows" ? Wording::Windows : Wording::Linux;
        } else if (k == "toc") {
            good = value == "dma" || value == "old";
            knobs.oldToc = value == "old";
        } else if (k == "generation") {
            good = value == "current" || value == "2013-2020" || value == "old";
            knobs.generation = value == "old"         ? Generation::Old
                               : value == "2013-2020" ? Generation::Y2013
                                                      : Generation::Current;
        } else if (k == "windows") {
            good = value == "yes" || value == "no";
            knobs.windows = value == "yes";
        } else if (k == "argv_log") {
            knobs.argvLog = value;
        }
        if (!good) {
            error = "bad value for " + k + ": \"" + value + "\"";
            return false;
        }
    }
    return true;
}

// Leaves the default Fault when no source names one. The settings must have been resolved before,
// since the wording and the kind of build decide texts and exit codes.
bool resolveFault(Run& run, const std::string& command, std::string& error) {
    run.fault = Fault();
    const Wording wording = run.knobs.wording;
    // Each source answers 1 when it holds a fault for the name, 0 when not, -1 on a bad fault.
    auto fromEnv = [&](const std::string& name) {
        const auto value = envValue(name);
        if (!value) {
            return 0;
        }
        Words words;
        // The text from the environment has to be split first; the state file's faults are already
        // words.
        if (!splitWords(*value, words, error) ||
            !parseFault(words, wording, !run.knobs.windows, false, run.fault, error)) {
            error = name + ": " + error;
            return -1;
        }
        return 1;
    };
    // Only the first entry for the name is used. If it has a times= word, it is counted down and
    // the world is saved before the command runs, so the use counts even when the fault then
    // crashes the program.
    auto fromState = [&](const std::string& name) {
        auto& faults = run.world.faults;
        for (auto it = faults.begin(); it != faults.end(); ++it) {
            if (it->command != name) {
                continue;
            }
            if (!parseFault(it->words, wording, !run.knobs.windows, true, run.fault, error)) {
                error = "fault " + name + ": " + error;
                return -1;
            }
            for (auto& word : it->words) {
                if (word.key != "times") {
                    continue;
                }
                // With times=2 this run stores 1 and the next one removes the entry.
                const int left = std::atoi(word.value.c_str()) - 1;
                if (left > 0) {
                    word.value = std::to_string(left);
                } else {
                    // This makes both it and word invalid, so the return below has to follow
                    // without another pass of either loop.
                    faults.erase(it);
                }
                return saveWorld(run.statePath, run.world, error) ? 1 : -1;
            }
            return 1;
        }
        return 0;
    };
    // The more specific source comes first: the command's own variable, its entry in the state
    // file, the general variable, the "*" entry. The first that holds a fault ends the search, so
    // mode=normal for one command shields it from a general fault. A bad fault ends it too, and
    // the result is false.
    int found = fromEnv("HDL_DUMP_SIM_FAULT_" + upper(command));
    if (found == 0) {
        found = fromState(command);
    }
    if (found == 0) {
        found = fromEnv("HDL_DUMP_SIM_FAULT");
    }
    if (found == 0) {
        found = fromState("*");
    }
    return found >= 0;
}

// Knows more names than Session::dispatch carries out: "restore_toc" is a command here, yet the
// Windows form answers it with the usage text.
bool isToolCommand(const std::string& command) {
    static const char* const kCommands[] = {
        "query",      "hdl_toc",     "cdvd_info",   "inject_cd",  "inject_dvd", "dump",
        "extract",    "delete",      "poweroff",    "initialize", "toc",        "cdvd_info2",
        "copy_hdd",   "modify",      "compare_iin", "info",       "install",    "backup_toc",
        "restore_toc", "diag",       "map",         "zero",       "cutout",     "inject_mbr",
        "dump_mbr",   "modify_header", "dump_header"};
    for (const char* name : kCommands) {
        if (command == name) {
            return true;
        }
    }
    return false;
}

int runCommand(Run& run, const std::vector<std::string>& args) {
    int code = 0;
    // The commands every build has that the Windows forms add nothing to.
    const bool common = !args.empty() && (args[0] == "cdvd_info2" || args[0] == "copy_hdd" ||
                                          args[0] == "modify" || args[0] == "toc");
    // The Windows setting alone does not decide: the commands counted as common go to the Linux
    // code in either case.
    if (run.knobs.windows && !common) {
        Session session(run);
        code = session.dispatch(args);
    } else {
        code = runLinuxCommand(run, args);
    }
    // An exit= without another mode replaces the code only after the command has done its work and
    // saved it, so exit=5 returns 5 although the disk was changed. In other modes the command's
    // own code stands.
    if (run.fault.mode == Fault::Mode::Normal && run.fault.exitCode) {
        return *run.fault.exitCode;
    }
    return code;
}

int makeIsoCommand(const std::vector<std::string>& args) {
    std::uint64_t sizeKb = 0;
    // args[0] is the option itself, followed by path, startup, volume name and size. The digits
    // are checked before the conversion, since strtoull would also accept a sign or stop at a
    // letter; the size is thus assigned only when the earlier tests have passed.
    if (args.size() != 5 || args[4].empty() ||
        args[4].find_first_not_of("0123456789") != std::string::npos ||
        (sizeKb = std::strtoull(args[4].c_str(), nullptr, 10)) < kMinIsoKb) {
        writeAll(2, "Usage: hdl_dump --sim-make-iso path startup volume_id size_kb (size_kb >= " +
                        std::to_string(kMinIsoKb) + ")\n");
        return 100;
    }
    // Unlike createImage this replaces an existing file. It is emptied because writeIso leaves
    // unwritten sectors as they are, and old contents would otherwise remain in them.
    const int fd = open(args[1].c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        writeAll(2, args[1] + ": " + errnoText(errno, Wording::Linux) + "\n");
        return 1;
    }
    const int err = writeIso(fd, args[2], args[3], sizeKb);
    close(fd);
    if (err != 0) {
        writeAll(2, args[1] + ": " + errnoText(err, Wording::Linux) + "\n");
        return 1;
    }
    return 0;
}

} // namespace sim
