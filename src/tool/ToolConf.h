#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <optional>

// hdl_dump's own settings file (hdl_dump.conf) and its disc database share one line format. This
// is the program's one reader of that format, so every part of the program finds the same key
// in a line as the tool does.

// One line as the tool reads it.
struct ToolConfLine {
    // False when the tool takes no key from the line (no "=", an unclosed quoted key, or
    // something other than blanks between a quoted key and its "=").
    bool isKey = false;
    // The key with its escapes resolved.
    QByteArray key;
    // The value as the line holds it: inside its quotes, escapes as written; or unquoted and
    // trimmed of blanks. Points into the line.
    QByteArrayView value;
    bool valueQuoted = false;
};

// Reads a line (without its end) the way hdl_dump does:
//   "key" = "value"      key=value      "key"=value      key = "value"
// leading blanks skipped; a quoted key or value ends at the next quote that no backslash
// escapes, an unquoted key at "=", an unquoted value at the line's end, both trimmed.
ToolConfLine ReadToolConfLine(QByteArrayView line);

// Resolves the escapes \\ \" \n \r \t of a quoted word; any other backslash stays as written.
QByteArray UnescapeToolConfText(QByteArrayView text);

// The value of a key in a whole file, as the tool takes it: lines end at LF (a CR before it is
// dropped), keys compare exactly, the last line of a key wins, a quoted value has its escapes
// resolved. Empty when no line holds the key.
std::optional<QByteArray> ToolConfValue(QByteArrayView text, QByteArrayView key);
