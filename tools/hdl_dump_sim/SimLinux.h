// The commands of the Linux tool in its three generations.
#pragma once

#include "SimCommands.h"

#include <string>
#include <vector>

namespace sim {

// Runs argv[1..] as the Linux build of the knobs' generation and returns the exit code.
int runLinuxCommand(Run& run, const std::vector<std::string>& args);

} // namespace sim
