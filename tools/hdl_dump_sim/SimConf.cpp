/*
 * Reads and rewrites two settings files through one sorted map. parseConf turns text into entries
 * and formatConf turns them back into quoted lines; refreshHomeConf and setDiscDatabaseEntry each
 * read a whole file, change the map and write the whole file again. Whatever parseConf skips, and
 * the order of the lines, is therefore gone after one update. A file that cannot be opened reads
 * as empty text, so an update starts from no entries.
 */
#include "SimConf.h"

#include "SimIo.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace sim {

namespace {

constexpr std::size_t kMaxField = 1023;

// Counting \r as blank lets lines ended by CR LF parse like plain ones: getline removes only the
// LF.
bool blank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

std::string trimmed(const std::string& text) {
    std::size_t a = 0;
    std::size_t b = text.size();
    while (a < b && blank(text[a])) {
        ++a;
    }
    while (b > a && blank(text[b - 1])) {
        --b;
    }
    return text.substr(a, b - a);
}

// Reads a quoted field starting after its opening quote; i ends after the closing one.
std::string quoted(const std::string& line, std::size_t& i) {
    // A field without a closing quote runs to the line end. An unknown escape yields its second
    // character, so \q gives q, and a lone backslash at the end stays a backslash.
    std::string out;
    while (i < line.size() && line[i] != '"') {
        char c = line[i++];
        if (c == '\\' && i < line.size()) {
            const char e = line[i++];
            c = e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e;
        }
        out += c;
    }
    if (i < line.size()) {
        ++i;
    }
    return out;
}

std::string escaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string readAll(const std::string& path, bool& found) {
    std::ifstream in(path, std::ios::binary);
    found = static_cast<bool>(in);
    std::ostringstream text;
    if (found) {
        text << in.rdbuf();
    }
    return text.str();
}

void writeInPlace(const std::string& path, const std::string& text) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return;
    }
    writeAll(fd, text);
    close(fd);
}

} // namespace

ConfEntries parseConf(const std::string& text) {
    ConfEntries entries;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::size_t i = 0;
        while (i < line.size() && blank(line[i])) {
            ++i;
        }
        if (i >= line.size()) {
            continue;
        }
        std::string key;
        if (line[i] == '"') {
            ++i;
            key = quoted(line, i);
            while (i < line.size() && blank(line[i])) {
                ++i;
            }
            // After a quoted key only blanks may stand before the =, so `"a" b = c` is dropped
            // whole.
            if (i >= line.size() || line[i] != '=') {
                continue;
            }
        } else {
            // The first = splits the line: `a = b = c` gives the key a and the value `b = c`.
            const auto eq = line.find('=', i);
            if (eq == std::string::npos) {
                continue;
            }
            key = trimmed(line.substr(i, eq - i));
            i = eq;
        }
        // Both branches leave i on the =, so this steps over it and i is at most line.size(),
        // which substr below accepts; `key =` stores an empty value.
        ++i;
        while (i < line.size() && blank(line[i])) {
            ++i;
        }
        std::string value;
        if (i < line.size() && line[i] == '"') {
            ++i;
            value = quoted(line, i);
        } else {
            value = trimmed(line.substr(i));
        }
        entries[key.substr(0, kMaxField)] = value.substr(0, kMaxField);
    }
    return entries;
}

std::string formatConf(const ConfEntries& entries) {
    std::string text;
    for (const auto& [key, value] : entries) {
        // Appended piece by piece: g++ 12 warns (-Wrestrict) on a literal + temporary string.
        text += '"';
        text += escaped(key);
        text += "\" = \"";
        text += escaped(value);
        text += "\"\n";
    }
    return text;
}

ConfEntries refreshHomeConf() {
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') {
        return ConfEntries();
    }
    const std::string dir = home;
    // The default goes in first, so an entry of the file replaces it, and a file without one gains
    // it when written back.
    ConfEntries entries{{"disc_database_file", dir + "/.hdl_dump.list"}};
    const std::string path = dir + "/.hdl_dump.conf";
    bool found = false;
    const std::string text = readAll(path, found);
    for (const auto& [key, value] : parseConf(text)) {
        entries[key] = value;
    }
    writeInPlace(path, formatConf(entries));
    return entries;
}

void setDiscDatabaseEntry(const std::string& path, const std::string& key,
                          const std::string& value) {
    if (path.empty()) {
        return;
    }
    bool found = false;
    ConfEntries entries = parseConf(readAll(path, found));
    // Cut exactly as parseConf cuts, so an overlong key replaces the entry read from the file
    // instead of adding a second one.
    entries[key.substr(0, kMaxField)] = value.substr(0, kMaxField);
    writeInPlace(path, formatConf(entries));
}

} // namespace sim
