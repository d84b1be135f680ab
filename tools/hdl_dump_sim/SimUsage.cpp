/*
 * Answers which commands a generation of the tool has, how many arguments they take and what the
 * usage and help texts say. One constant table describes the commands, with a bit mask for the
 * generations that have each one. Lookups go through find, which hides a command from a generation
 * without it, while usageText walks the table itself with the same mask test. What differs between
 * generations for a single command is decided in small overrides next to the table, so a change to
 * inject_cd, inject_dvd, modify or initialize has to be made there too.
 */
#include "SimUsage.h"

#include <cstddef>

namespace sim {

namespace {

// One bit for each generation, so a row can name several: kCurrent | kY2013 is 3, and 3 & kOld is
// 0, which keeps "map" out of the old build.
enum Builds : unsigned { kCurrent = 1, kY2013 = 2, kOld = 4, kAll = 7 };

// A command has one row for all its generations. Empty arguments or about texts mark the rows
// whose words come from the functions arguments() and about() instead.
struct CommandInfo {
    const char* name;
    unsigned builds;
    bool writes; // marked with `*` in the older builds' list
    std::size_t minArgs;
    // For inject_cd, inject_dvd and modify this is the current build's limit; acceptsArgumentCount
    // puts a smaller one in its place for the older builds.
    std::size_t maxArgs;
    const char* arguments; // the same in every build that has it, unless overridden below
    const char* about;
};

// In the order the usage lists them.
constexpr CommandInfo kCommands[] = {
    {"dump", kAll, false, 2, 2, "device iso_file", "copies a disc or an image into an ISO file"},
    {"compare_iin", kAll, false, 2, 2, "iin1 iin2", "compares two discs or images"},
    {"toc", kAll, false, 1, 1, "device", "lists every partition of a PS2 disk with its id"},
    {"hdl_toc", kAll, false, 1, 2, "device [--csv]", "lists the games of a PS2 disk"},
    {"info", kAll, false, 2, 2, "device game", "shows the header of one game"},
    {"extract", kAll, false, 3, 3, "device game output_file", "copies a game into an ISO file"},
    {"inject_cd", kAll, true, 3, 8, "", "installs a CD game"},
    {"inject_dvd", kAll, true, 3, 8, "", "installs a DVD game"},
    {"install", kAll, true, 2, 2, "device source", "installs a game named from the disc database"},
    {"cdvd_info", kAll, false, 1, 1, "iin", "shows the startup file, label and size of a disc"},
    {"cdvd_info2", kAll, false, 1, 1, "iin", "shows the media, size, label and startup of a disc"},
    {"poweroff", kAll, false, 1, 1, "ip", "switches a console off"},
    {"backup_toc", kAll, false, 2, 2, "device file", "saves the partition table into a file"},
    {"restore_toc", kAll, true, 2, 2, "device file", "writes a saved partition table back"},
    {"diag", kAll, false, 1, 1, "device", "checks the partition table"},
    {"modify", kAll, true, 2, 6, "", "changes the name, flags, DMA mode or visibility of a game"},
    {"copy_hdd", kAll, true, 2, 3, "source target [yn...]", "copies games between two disks"},
    {"map", kCurrent | kY2013, false, 1, 1, "device", "shows the partitions' places"},
    {"zero", kCurrent | kY2013, true, 1, 1, "device", "fills a disk with zeros"},
    {"cutout", kCurrent | kY2013, false, 1, 1, "device", "shows the largest free area"},
    {"inject_mbr", kCurrent, true, 2, 2, "device mbr_file", "writes a boot record"},
    {"dump_mbr", kCurrent, false, 2, 2, "device mbr_file", "saves the boot record"},
    {"initialize", kY2013 | kOld, true, 1, 1, "device", ""},
    {"modify_header", kCurrent | kY2013, true, 2, 2, "device partition",
     "writes a partition's header from files"},
    {"dump_header", kCurrent, false, 2, 2, "device partition", "saves a partition's header"},
    {"delete", kOld, true, 2, 2, "device game", "removes a game"},
};

// Translates the generation into its mask bit for testing against CommandInfo::builds.
unsigned bit(Generation generation) {
    switch (generation) {
    case Generation::Current:
        return kCurrent;
    case Generation::Y2013:
        return kY2013;
    case Generation::Old:
        return kOld;
    }
    return kCurrent;
}

// Names must match exactly, including case. The result points into the constant table, so it stays
// valid for the whole run; nullptr means that this generation lacks the command, even if another
// one has it.
const CommandInfo* find(Generation generation, const std::string& command) {
    for (const auto& entry : kCommands) {
        if (command == entry.name && (entry.builds & bit(generation)) != 0) {
            return &entry;
        }
    }
    return nullptr;
}

// The override texts must agree with the limits in acceptsArgumentCount: the old inject line lists
// five words, the 2013 line seven and the current line eight.
std::string arguments(Generation generation, const CommandInfo& entry) {
    const std::string name = entry.name;
    if (name == "inject_cd" || name == "inject_dvd") {
        switch (generation) {
        case Generation::Current:
            return "target name source [startup] [+flags] [*dma] [@slice_index] [-hide]";
        case Generation::Y2013:
            return "target name source [startup] [flags] dma [@slice_index]";
        case Generation::Old:
            return "target name source [startup] [flags]";
        }
    }
    if (name == "modify") {
        switch (generation) {
        case Generation::Current:
            return "device game [new_name] [new_flags] [dma] [-hide/-unhide]";
        case Generation::Y2013:
            return "device game [new_name] [new_flags] [dma]";
        case Generation::Old:
            return "device game [new_name] [new_flags]";
        }
    }
    return entry.arguments;
}

// Only "initialize" means something different from one generation to the next. The current build
// has no such command and callers pass only rows their generation has, so the second text is the
// 2013 build's.
std::string about(Generation generation, const CommandInfo& entry) {
    if (std::string(entry.name) == "initialize") {
        return generation == Generation::Old ? "formats a disk for the PS2"
                                             : "writes a boot record from ./MBR.KELF";
    }
    return entry.about;
}

} // namespace

bool hasCommand(Generation generation, const std::string& command) {
    return find(generation, command) != nullptr;
}

bool acceptsArgumentCount(Generation generation, const std::string& command, std::size_t count) {
    const CommandInfo* entry = find(generation, command);
    if (entry == nullptr) {
        return false;
    }
    // The lower limit is the same in every generation; only the upper one varies. Five arguments
    // to modify pass in the current and 2013 builds, but the old build stops at four.
    std::size_t most = entry->maxArgs;
    const std::string name = command;
    if (name == "inject_cd" || name == "inject_dvd") {
        most = generation == Generation::Current ? 8 : generation == Generation::Y2013 ? 7 : 5;
    } else if (name == "modify") {
        most = generation == Generation::Current ? 6 : generation == Generation::Y2013 ? 5 : 4;
    }
    return count >= entry->minArgs && count <= most;
}

std::string usageText(Generation generation) {
    const bool current = generation == Generation::Current;
    std::string text = std::string("hdl_dump-") +
                       (generation == Generation::Old ? "0.9.1" : "0.9.2") +
                       " (stand-in tool)\n"
                       "Usage: hdl_dump command arguments\n";
    if (current) {
        text += "Commands:\n";
        for (const auto& entry : kCommands) {
            if ((entry.builds & kCurrent) == 0) {
                continue;
            }
            std::string name = entry.name;
            // The padding is counted from the bare name, since the escapes take no room on the
            // screen: "toc" gets 13 blanks. A name longer than 16 characters would make the
            // unsigned subtraction wrap to a huge count, so the column must be widened before such
            // a command is added.
            text += "  \x1b[1m" + name + "\x1b[0m" + std::string(16 - name.size(), ' ') +
                    about(generation, entry) + "\n";
        }
        text += "Run \"hdl_dump command\" to see its arguments.\n";
        return text;
    }
    text += "Where command is one of:\n";
    // Collects the current output line; it moves into text only when the next item does not fit,
    // or after the loop.
    std::string line;
    bool first = true;
    for (const auto& entry : kCommands) {
        if ((entry.builds & bit(generation)) == 0) {
            continue;
        }
        std::string item = std::string(entry.writes ? "*" : "") + entry.name;
        // The comma is written when the next item is known, so the last command has none and a
        // wrapped line ends in a comma without a trailing blank.
        if (!first) {
            line += ",";
            // The 1 is the blank before the item. A line of 60 characters, comma included, still
            // takes an 11-character item (60 + 11 + 1 = 72), but a 12-character one starts a new
            // line. The item's own comma is not counted.
            if (line.size() + item.size() + 1 > 72) {
                text += line + "\n";
                line.clear();
            } else {
                line += " ";
            }
        }
        line += item;
        first = false;
    }
    // Writes out the last line, which the loop leaves unfinished.
    text += line + "\n";
    text += "(* marks the commands that write to a disk)\n"
            "Run \"hdl_dump command\" to see its arguments.\n";
    return text;
}

std::string commandHelp(Generation generation, const std::string& command) {
    const CommandInfo* entry = find(generation, command);
    if (entry == nullptr) {
        // An unknown command, or one this generation lacks, gets the general usage instead of an
        // error.
        return usageText(generation);
    }
    const bool current = generation == Generation::Current;
    std::string text = "Usage:\t" + command + " " + arguments(generation, *entry) + "\n";
    const std::string name = current ? "\x1b[1m" + command + "\x1b[0m" : command;
    // The full stop is added here, so the about texts in the table must not end with one; the
    // usage list prints them without it.
    text += name + " " + about(generation, *entry) + ".\n";
    if (command == "inject_cd" || command == "inject_dvd") {
        text += "A DMA mode that the console's disk cannot do keeps the game from starting\n"
                "and could cause corruption. Use with care.\n";
    }
    return text;
}

int helpStream(Generation generation) {
    return generation == Generation::Current ? 2 : 1;
}

} // namespace sim
