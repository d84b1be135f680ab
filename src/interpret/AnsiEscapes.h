// The current hdl_dump colours its usage and help texts with terminal escape sequences.
#pragma once

#include <QString>

namespace interpret {

// The text without ANSI escape sequences: CSI sequences ("ESC [ ... final byte", such as
// "ESC[1m"), two-character escapes ("ESC c") and a lone ESC at the end (the rest of a sequence
// split between two reads is left as it came).
QString StripAnsiEscapes(const QString& text);

} // namespace interpret
