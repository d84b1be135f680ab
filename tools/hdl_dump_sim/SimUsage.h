// The usage text and the per-command help of each generation of the Linux tool.
#pragma once

#include "SimCommands.h"

#include <string>

namespace sim {

// True when the generation has the command.
bool hasCommand(Generation generation, const std::string& command);

// Whether the command's arguments (without the command) have a count it accepts.
bool acceptsArgumentCount(Generation generation, const std::string& command, std::size_t count);

// The general usage, lines ended by LF; the current build bolds the command names with ANSI
// escapes.
std::string usageText(Generation generation);

// The help of one command: its `Usage:\t...` line and a few lines about it.
std::string commandHelp(Generation generation, const std::string& command);

// The current build writes its usage and help to stderr, the older ones to stdout.
int helpStream(Generation generation);

} // namespace sim
