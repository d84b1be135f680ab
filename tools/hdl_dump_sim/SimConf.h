// $HOME/.hdl_dump.conf and the disc database, both in the tool's `"key" = "value"` format.
#pragma once

#include <map>
#include <string>

namespace sim {

using ConfEntries = std::map<std::string, std::string>;

// Reads the format as the tool does:
//   "key" = "value"        quoted: ends at the next unescaped quote; \\ \" \n \r \t escapes
//   key = value            unquoted: the key ends at =, the value at the line end; trimmed
// A later line of the same key wins; keys and values keep at most 1,023 bytes; a line without
// = is skipped.
ConfEntries parseConf(const std::string& text);

// `"key" = "value"` lines sorted by key, ended by LF, with the escapes above.
std::string formatConf(const ConfEntries& entries);

// Reads $HOME/.hdl_dump.conf over the defaults and writes it back whole, in place (truncated,
// not through a temporary file), as every run of the Linux tool does. Without HOME nothing is
// read or written and the defaults are returned.
ConfEntries refreshHomeConf();

// Sets one entry of the disc database file (creating it); nothing when the path is empty or
// cannot be written.
void setDiscDatabaseEntry(const std::string& path, const std::string& key,
                          const std::string& value);

} // namespace sim
