// Tells the three generations of hdl_dump apart by what the tool prints without arguments and
// for "inject_dvd" alone.
#pragma once

#include "tool/ToolCapabilities.h"

#include <QString>

namespace interpret {

// Reads the two probe outputs (stdout and stderr merged, ANSI escapes allowed): the bare usage
// and the help of "inject_dvd" without arguments. Empty usage text means no tool ran.
ToolCapabilities ParseToolGeneration(const QString& usageOutput, const QString& injectDvdHelp);

// The settings window's line for a generation, e.g. "hdl_dump: current build (2021 or later)".
QString ToolGenerationText(ToolBuild generation);

} // namespace interpret
