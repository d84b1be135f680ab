// Reads the lines of an ended tool's output: progress records, the tool's usage and help texts,
// and the last line that says what went wrong.
#pragma once

#include "tool/ToolResult.h"

#include <QString>
#include <QStringView>

namespace interpret {

// Longest message line taken into a result or a message; a longer one is cut.
inline constexpr qsizetype kMessageLineLimit = 300;

// A record the tool rewrites in place: blanks, digits, "%", then anything ("  7%",
// " 42%, 3 min, 12 sec remaining, 23.46 MB/sec").
bool IsProgressRecord(QStringView segment);

// True when the output holds the tool's usage or a command's help: a line that starts with
// "Usage:" once ANSI escapes are removed, or "<command>: unrecognized command." (any command when
// command is empty).
bool HoldsUsage(const QString& output, const QString& command = {});

// The command's own usage line from its help, without "Usage:" and the blanks around it
// ("inject_dvd target name source [startup] [flags] dma [@slice_index]"); "" when the output holds
// none, or when the tool did not know the command at all.
QString UsageLine(const QString& output, const QString& command = {});

// The last line that is neither a progress record nor part of the usage or help text, trimmed
// and cut to kMessageLineLimit; "" when there is none. Lines end with LF, CR LF or a lone CR.
QString LastMessageLine(const QString& output);

// "hdl_dump ended with code N", "hdl_dump was killed by signal N", or for a tool that never ran
// "hdl_dump could not be started: <the system's text>".
QString EndDescription(const ToolResult& result);

} // namespace interpret
