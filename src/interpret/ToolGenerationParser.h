// Tells the three generations of hdl_dump apart by what the tool prints without arguments and
// for "inject_dvd" alone.
#pragma once

#include <QString>

namespace interpret {

enum class ToolGeneration {
    NotFound,     // no tool could be run
    Current,      // 2021 and later: no delete, no initialize, DMA optional
    Build2013,    // 2013-2020: no delete, initialize writes only a boot record, DMA required
    Old,          // 0.9.1 and before: delete, initialize formats, no DMA at all
};

struct ToolCapabilities {
    ToolGeneration generation = ToolGeneration::NotFound;
    bool hasDelete = false;
    // "initialize" exists and formats the disk (in 2013-2020 builds it only writes a boot record).
    bool initializeFormats = false;
    // Installs take a "*dma" argument / cannot do without one.
    bool dmaAccepted = false;
    bool dmaRequired = false;
    // Installs need icon.bin and PATINFO.ELF in the working directory.
    bool needsInstallFiles = false;
};

// Reads the two probe outputs (stdout and stderr merged, ANSI escapes allowed): the bare usage
// and the help of "inject_dvd" without arguments. Empty usage text means no tool ran.
ToolCapabilities ParseToolGeneration(const QString& usageOutput, const QString& injectDvdHelp);

// The settings window's line for a generation, e.g. "hdl_dump: current build (2021 or later)".
QString ToolGenerationText(ToolGeneration generation);

} // namespace interpret
