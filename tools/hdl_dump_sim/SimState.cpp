/*
 * Keeps the simulated world as a text file in which each line opens with a kind word, followed by
 * names and then key=value words. On loading, loadWorld hands the text to parseWorld, which cuts
 * lines with splitWords and lets parseLine fill one object per line through the setter for its
 * kind. On saving, saveWorld writes what formatWorld builds with quoteWord. The two directions
 * must stay in step: a key that formatWorld writes but its setter does not know makes the next
 * load fail, and a key that only the setter knows is lost at the next save.
 */
#include "SimState.h"

#include "SimIo.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace sim {

// Consoles and disks share one list and so one set of names. The pointer refers to the element
// itself, so changes made through it change the world; it is null when no name matches.
Hdd* World::findHdd(const std::string& name) {
    for (auto& hdd : hdds) {
        if (hdd.name == name) {
            return &hdd;
        }
    }
    return nullptr;
}

const OpticalDrive* World::findDrive(const std::string& name) const {
    for (const auto& drive : drives) {
        if (drive.name == name) {
            return &drive;
        }
    }
    return nullptr;
}

OpticalDrive* World::findDrive(const std::string& name) {
    // The cast to const picks the const overload; without it this function would call itself
    // forever. Casting the const away again is sound because this overload runs only on a
    // non-const World.
    return const_cast<OpticalDrive*>(static_cast<const World*>(this)->findDrive(name));
}

// An absent key gives nullopt, which callers can tell from a key set to an empty value.
std::optional<std::string> World::setting(const std::string& key) const {
    for (const auto& [k, v] : settings) {
        if (k == key) {
            return v;
        }
    }
    return std::nullopt;
}

// Cuts a line into words in one pass. A word is keyed when an = comes before any quote in it, so
// size_kb=700 has the key size_kb, while "a=b" in quotes is a plain value. A blank line gives no
// words and succeeds; on an unterminated quote, words keeps those finished before it.
bool splitWords(const std::string& line, Words& words, std::string& error) {
    words.clear();
    std::size_t i = 0;
    const std::size_t n = line.size();
    while (true) {
        // A carriage return counts as blank, so lines ending in CRLF read the same as lines ending
        // in LF.
        while (i < n && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) {
            ++i;
        }
        if (i >= n) {
            return true;
        }
        Word word;
        std::string current;
        bool quoted = false;
        bool sawQuote = false;
        for (; i < n; ++i) {
            const char c = line[i];
            if (quoted) {
                // Only \", \\, \n and \r are escapes, and only inside quotes. A backslash before
                // another character, or outside quotes, is kept as it stands.
                if (c == '\\' && i + 1 < n && (line[i + 1] == '"' || line[i + 1] == '\\')) {
                    current += line[++i];
                } else if (c == '\\' && i + 1 < n && (line[i + 1] == 'n' || line[i + 1] == 'r')) {
                    // A title may hold line breaks; the state file keeps one thing per line.
                    current += line[++i] == 'n' ? '\n' : '\r';
                } else if (c == '"') {
                    quoted = false;
                } else {
                    current += c;
                }
            } else if (c == ' ' || c == '\t' || c == '\r') {
                break;
            } else if (c == '"') {
                // Quotes may open in the middle of a word and do not end it: name="My Game" is one
                // word with the value My Game.
                quoted = true;
                sawQuote = true;
            } else if (c == '=' && !word.keyed && !sawQuote) {
                // Only the first = splits the word. In a=b=c the key is a and the value is b=c,
                // because keyed is already set when the second = arrives.
                word.keyed = true;
                word.key = current;
                current.clear();
            } else {
                current += c;
            }
        }
        if (quoted) {
            error = "unterminated quote";
            return false;
        }
        word.value = current;
        words.push_back(word);
    }
}

// The inverse of splitWords for a single value. An empty text must become "" or a name would
// vanish from its line, and a text with = must be quoted or a name such as a=b would come back as
// a key.
std::string quoteWord(const std::string& text) {
    const bool plain = !text.empty() && text.find_first_of(" \t\r\n\"\\=#") == std::string::npos;
    if (plain) {
        return text;
    }
    std::string out = "\"";
    for (const char c : text) {
        // Line breaks become two-character escapes because parseWorld splits the file at newlines
        // before quotes are looked at.
        if (c == '\n' || c == '\r') {
            out += c == '\n' ? "\\n" : "\\r";
            continue;
        }
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        out += c;
    }
    return out + "\"";
}

namespace {

bool parseNumber(const std::string& text, std::uint64_t& out) {
    // The digit check comes first because strtoull itself would accept leading blanks and a sign,
    // turning -1 into a huge number.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    // strtoull reports overflow only through errno and never clears it, so a value left by an
    // earlier call would look like a failure here.
    errno = 0;
    out = std::strtoull(text.c_str(), nullptr, 10);
    return errno == 0;
}

// Matching is exact and case-sensitive; with another word, out keeps its former value.
bool parseChoice(const std::string& text, const char* yes, const char* no, bool& out) {
    if (text == yes) {
        out = true;
        return true;
    }
    if (text == no) {
        out = false;
        return true;
    }
    return false;
}

bool parseType(const std::string& text, std::string& out) {
    if (text == "CD" || text == "DVD") {
        out = text;
        return true;
    }
    return false;
}

// Applies the keyed words of a line to one object; each setter answers whether it knew the key
// and the value was good.
template <typename Setter>
bool applyKeys(const Words& words, std::size_t first, Setter set, std::string& error) {
    // Stops at the first bad word, when the keys before it have already taken effect. For that
    // reason parseLine fills a local console, disk, drive or game and adds it only after success.
    for (std::size_t i = first; i < words.size(); ++i) {
        const Word& w = words[i];
        if (!w.keyed) {
            error = "unexpected word \"" + w.value + "\"";
            return false;
        }
        const int result = set(w.key, w.value);
        if (result == 0) {
            error = "unknown key \"" + w.key + "\"";
            return false;
        }
        if (result < 0) {
            error = "bad value for " + w.key + ": \"" + w.value + "\"";
            return false;
        }
    }
    return true;
}

// 1 when known and good, -1 when known with a bad value, 0 when unknown.
int ok(bool good) {
    return good ? 1 : -1;
}

// Which keys are known depends on hdd.console, so the caller must set that before applying keys.
// access on a console, or server and power on a disk, is reported as an unknown key.
int setHdd(Hdd& hdd, const std::string& key, const std::string& value) {
    if (key == "size_mb") {
        return ok(parseNumber(value, hdd.sizeMb));
    }
    if (key == "formatted") {
        return ok(parseChoice(value, "yes", "no", hdd.formatted));
    }
    if (!hdd.console && key == "access") {
        return ok(parseChoice(value, "yes", "no", hdd.access));
    }
    if (hdd.console && key == "server") {
        return ok(parseChoice(value, "up", "down", hdd.serverUp));
    }
    if (hdd.console && key == "power") {
        return ok(parseChoice(value, "on", "off", hdd.powered));
    }
    return 0;
}

int setDrive(OpticalDrive& drive, const std::string& key, const std::string& value) {
    if (key == "disc") {
        return ok(parseChoice(value, "yes", "no", drive.disc));
    }
    if (key == "startup") {
        drive.startup = value;
        return 1;
    }
    if (key == "name") {
        // The key name goes to volume, because drive.name already holds the word by which the
        // drive is looked up.
        drive.volume = value;
        return 1;
    }
    if (key == "size_kb") {
        return ok(parseNumber(value, drive.sizeKb));
    }
    if (key == "type") {
        return ok(parseType(value, drive.type));
    }
    if (key == "dual") {
        return ok(parseChoice(value, "yes", "no", drive.dual));
    }
    if (key == "size_mb") {
        // Parsed into a local first, so that listedMb stays unset when the number is bad.
        std::uint64_t mb = 0;
        if (!parseNumber(value, mb)) {
            return -1;
        }
        drive.listedMb = mb;
        return 1;
    }
    return 0;
}

int setGame(Game& game, const std::string& key, const std::string& value) {
    if (key == "startup") {
        game.startup = value;
        return 1;
    }
    if (key == "size_kb") {
        return ok(parseNumber(value, game.sizeKb));
    }
    if (key == "type") {
        return ok(parseType(value, game.type));
    }
    if (key == "flags") {
        // A flags value of 0 means none and is stored as an empty string. formatWorld then writes
        // it as "", which reads back to the same state.
        game.flags = value == "0" ? std::string() : value;
        return 1;
    }
    if (key == "dma") {
        game.dma = value;
        return 1;
    }
    if (key == "old_flags") {
        game.oldFlags = value == "0" ? std::string() : value;
        return 1;
    }
    if (key == "id") {
        game.id = value;
        return 1;
    }
    return 0;
}

// A game held back until its console or disk is known. The line number is kept so that a missing
// target can still be reported at the line that named it.
struct PendingGame {
    std::string target;
    Game game;
    int line = 0;
};

// Needs at least one word, which parseWorld ensures by skipping blank lines. Games go to the games
// list instead of the world; the other kinds are stored at once.
bool parseLine(const Words& words, World& world, std::vector<PendingGame>& games, int lineNo,
               std::string& error) {
    const std::string& kind = words[0].value;
    // Checks that words 1 to count exist and are not keyed, which makes the later accesses by
    // index valid.
    auto positional = [&](std::size_t count) {
        for (std::size_t i = 1; i <= count; ++i) {
            if (i >= words.size() || words[i].keyed) {
                error = kind + " needs " + std::to_string(count) + " name(s) before its keys";
                return false;
            }
        }
        return true;
    };
    if (words[0].keyed) {
        error = "a line starts with set, fault, console, disk, optical or game";
        return false;
    }
    if (kind == "set") {
        return applyKeys(
            words, 1,
            [&](const std::string& k, const std::string& v) {
                // A repeated key overwrites the value in place, so the last one wins and the order
                // of the settings is kept.
                for (auto& [key, value] : world.settings) {
                    if (key == k) {
                        value = v;
                        return 1;
                    }
                }
                world.settings.emplace_back(k, v);
                return 1;
            },
            error);
    }
    if (kind == "fault") {
        if (!positional(1)) {
            return false;
        }
        // Fault words are only checked for having a key; their names and values are not judged
        // here, so a misspelt one passes this parser.
        FaultLine fault{words[1].value, Words(words.begin() + 2, words.end())};
        for (const Word& w : fault.words) {
            if (!w.keyed) {
                error = "unexpected word \"" + w.value + "\"";
                return false;
            }
        }
        // A second line for the same command replaces the first one whole; the words of the two
        // are not merged.
        for (auto& existing : world.faults) {
            if (existing.command == fault.command) {
                existing = fault;
                return true;
            }
        }
        world.faults.push_back(fault);
        return true;
    }
    if (kind == "console" || kind == "disk") {
        if (!positional(1)) {
            return false;
        }
        Hdd hdd;
        hdd.console = kind == "console";
        hdd.name = words[1].value;
        if (hdd.console && !isIpv4(hdd.name)) {
            error = "a console is named by its IPv4 address";
            return false;
        }
        // A second console or disk with the same name is refused, since a game line gives only the
        // name and could not tell them apart.
        if (world.findHdd(hdd.name)) {
            error = "\"" + hdd.name + "\" is defined twice";
            return false;
        }
        if (!applyKeys(
                words, 2,
                [&](const std::string& k, const std::string& v) { return setHdd(hdd, k, v); },
                error)) {
            return false;
        }
        world.hdds.push_back(hdd);
        return true;
    }
    if (kind == "optical") {
        if (!positional(1)) {
            return false;
        }
        OpticalDrive drive;
        drive.name = words[1].value;
        if (world.findDrive(drive.name)) {
            error = "\"" + drive.name + "\" is defined twice";
            return false;
        }
        if (!applyKeys(
                words, 2,
                [&](const std::string& k, const std::string& v) { return setDrive(drive, k, v); },
                error)) {
            return false;
        }
        world.drives.push_back(drive);
        return true;
    }
    if (kind == "game") {
        if (!positional(2)) {
            return false;
        }
        PendingGame pending;
        pending.target = words[1].value;
        pending.game.title = words[2].value;
        pending.line = lineNo;
        if (!applyKeys(
                words, 3,
                [&](const std::string& k, const std::string& v) {
                    return setGame(pending.game, k, v);
                },
                error)) {
            return false;
        }
        games.push_back(pending);
        return true;
    }
    error = "unknown line kind \"" + kind + "\"";
    return false;
}

std::string yesNo(bool value) {
    return value ? "yes" : "no";
}

} // namespace

// Starts from an empty world and works in two passes: lines first, then the games they left
// pending. On failure, world holds whatever was read up to that point, so callers should not use
// it.
bool parseWorld(const std::string& text, World& world, std::string& error) {
    world = World();
    std::vector<PendingGame> games;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    bool header = true;
    while (std::getline(in, line)) {
        ++lineNo;
        const auto first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos) {
            // The first blank line or content line ends the header. Comments after that are
            // skipped and therefore do not survive a save.
            header = false;
            continue;
        }
        if (line[first] == '#') {
            if (header) {
                world.headerComments.push_back(line);
            }
            continue;
        }
        header = false;
        Words words;
        std::string problem;
        if (!splitWords(line, words, problem) || !parseLine(words, world, games, lineNo, problem)) {
            error = "line " + std::to_string(lineNo) + ": " + problem;
            return false;
        }
    }
    // Games may come before the line of their disk, so they are placed once everything is read.
    for (const auto& pending : games) {
        Hdd* hdd = world.findHdd(pending.target);
        if (!hdd) {
            error = "line " + std::to_string(pending.line) + ": no console or disk \"" +
                    pending.target + "\"";
            return false;
        }
        hdd->games.push_back(pending.game);
    }
    return true;
}

// Names and free text go through quoteWord. Setting and fault keys are written bare, since
// splitWords cannot produce a key that contains a blank, a quote or an =.
std::string formatWorld(const World& world) {
    std::string out;
    for (const auto& comment : world.headerComments) {
        out += comment + "\n";
    }
    if (!world.settings.empty()) {
        out += "set";
        for (const auto& [key, value] : world.settings) {
            out += " " + key + "=" + quoteWord(value);
        }
        out += "\n";
    }
    for (const auto& fault : world.faults) {
        out += "fault " + quoteWord(fault.command);
        for (const auto& w : fault.words) {
            out += " " + w.key + "=" + quoteWord(w.value);
        }
        out += "\n";
    }
    for (const auto& hdd : world.hdds) {
        out += (hdd.console ? "console " : "disk ") + quoteWord(hdd.name) +
               " size_mb=" + std::to_string(hdd.sizeMb) + " formatted=" + yesNo(hdd.formatted);
        // Written only when it differs from yes, and never for a console, where setHdd would
        // reject the key.
        if (!hdd.console && !hdd.access) {
            out += " access=no";
        }
        if (hdd.console) {
            out += std::string(" server=") + (hdd.serverUp ? "up" : "down") +
                   " power=" + (hdd.powered ? "on" : "off");
        }
        out += "\n";
    }
    for (const auto& d : world.drives) {
        out += "optical " + quoteWord(d.name) + " disc=" + yesNo(d.disc) +
               " startup=" + quoteWord(d.startup) + " name=" + quoteWord(d.volume) +
               " size_kb=" + std::to_string(d.sizeKb) + " type=" + d.type +
               " dual=" + yesNo(d.dual);
        if (d.listedMb) {
            out += " size_mb=" + std::to_string(*d.listedMb);
        }
        out += "\n";
    }
    // Games are grouped by their console or disk, so games of different disks that were mixed in
    // the file come out regrouped, while the order within each disk stays.
    for (const auto& hdd : world.hdds) {
        for (const auto& g : hdd.games) {
            out += "game " + quoteWord(hdd.name) + " " + quoteWord(g.title) +
                   " startup=" + quoteWord(g.startup) + " size_kb=" + std::to_string(g.sizeKb) +
                   " type=" + g.type + " flags=" + quoteWord(g.flags) + " dma=" + quoteWord(g.dma);
            if (!g.oldFlags.empty()) {
                out += " old_flags=" + quoteWord(g.oldFlags);
            }
            if (!g.id.empty()) {
                out += " id=" + quoteWord(g.id);
            }
            out += "\n";
        }
    }
    return out;
}

bool loadWorld(const std::string& path, World& world, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (errno == ENOENT) {
            world = World();
            return true;
        }
        error = path + ": " + std::strerror(errno);
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (!parseWorld(text.str(), world, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

// Writes a temporary file beside the target and renames it over the target, so a reader sees
// either the old file or the new one and a failed write leaves the old one in place. The process
// id in the name keeps two processes from writing to the same temporary file.
bool saveWorld(const std::string& path, const World& world, std::string& error) {
    const std::string temp = path + ".tmp." + std::to_string(getpid());
    const std::string text = formatWorld(world);
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = temp + ": " + std::strerror(errno);
        return false;
    }
    if (!writeAll(fd, text)) {
        // The message is built before close and unlink, because either call may change errno.
        error = temp + ": " + std::strerror(errno);
        close(fd);
        unlink(temp.c_str());
        return false;
    }
    // A failed close skips the rename, since it can be the first report of a write error.
    if (close(fd) != 0 || std::rename(temp.c_str(), path.c_str()) != 0) {
        error = path + ": " + std::strerror(errno);
        unlink(temp.c_str());
        return false;
    }
    return true;
}

bool isIpv4(const std::string& text) {
    int parts = 0;
    std::size_t i = 0;
    while (true) {
        std::size_t start = i;
        unsigned value = 0;
        // The limit of three digits also keeps value below 1000, so it cannot overflow. A fourth
        // digit ends the loop and then fails the test for a dot or for the end of the text.
        while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - start < 3) {
            value = value * 10 + static_cast<unsigned>(text[i] - '0');
            ++i;
        }
        if (i == start || value > 255) {
            return false;
        }
        ++parts;
        if (parts == 4) {
            return i == text.size();
        }
        if (i >= text.size() || text[i] != '.') {
            return false;
        }
        ++i;
    }
}

} // namespace sim
