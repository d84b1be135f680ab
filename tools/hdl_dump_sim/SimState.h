// The virtual PS2 world of the stand-in tool and its line-based state file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sim {

// One word of a state line: `key=value` (keyed) or a bare positional word.
struct Word {
    std::string key;
    std::string value;
    bool keyed = false;
};

using Words = std::vector<Word>;

struct Game {
    std::string title;
    std::string startup;
    std::uint64_t sizeKb = 0;
    std::string type = "DVD";
    std::string flags; // as given to inject, e.g. "+1+2"; empty when none
    std::string dma = "*u4";
    // The flags at the header offset that old builds use; the later builds never see them.
    std::string oldFlags;
    // The partition id (`PP.SLUS-20312..FFX`, `__.` when hidden); empty: the one the running
    // generation makes from the title and startup.
    std::string id;
};

// A PS2 hard disk: inside a networked console (named by its IPv4 address) or attached locally
// (named by its device, e.g. "hdd1:").
struct Hdd {
    bool console = false;
    std::string name;
    std::uint64_t sizeMb = 476928;
    bool formatted = true;
    bool access = true; // a local disk the user may open
    bool serverUp = true;
    bool powered = true;
    std::vector<Game> games;
};

struct OpticalDrive {
    std::string name;
    bool disc = false;
    std::string startup;
    std::string volume;
    std::uint64_t sizeKb = 0;
    std::string type = "DVD";
    bool dual = false;
    std::optional<std::uint64_t> listedMb;
};

struct FaultLine {
    std::string command;
    Words words;
};

struct World {
    std::vector<std::string> headerComments;
    std::vector<std::pair<std::string, std::string>> settings;
    std::vector<FaultLine> faults;
    std::vector<Hdd> hdds;
    std::vector<OpticalDrive> drives;

    // The disk or console with exactly this name, or nullptr.
    Hdd* findHdd(const std::string& name);
    // The optical drive with exactly this name, or nullptr.
    OpticalDrive* findDrive(const std::string& name);
    const OpticalDrive* findDrive(const std::string& name) const;
    // The value of a `set` key, or nullopt when the state file does not set it.
    std::optional<std::string> setting(const std::string& key) const;
};

// Splits one state line into words: blanks separate, "..." groups (\" and \\ escape inside).
// Returns false and sets error on an unterminated quote.
bool splitWords(const std::string& line, Words& words, std::string& error);

// The word as it must be written so that splitWords reads it back unchanged.
std::string quoteWord(const std::string& text);

// Reads a whole state file text; on failure error names the line and the problem.
bool parseWorld(const std::string& text, World& world, std::string& error);

// The canonical text of a world; parseWorld reads it back to the same world.
std::string formatWorld(const World& world);

// Loads the state file; a missing file is an empty world.
bool loadWorld(const std::string& path, World& world, std::string& error);

// Replaces the state file through a temporary file and rename, so no reader sees half a file.
bool saveWorld(const std::string& path, const World& world, std::string& error);

// True for a dotted IPv4 address of four numbers 0..255.
bool isIpv4(const std::string& text);

} // namespace sim
