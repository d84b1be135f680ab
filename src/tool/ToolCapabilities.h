#pragma once

// The three generations of hdl_dump that run on Linux (see the tool's usage text).
enum class ToolBuild {
    NotFound,  // no tool could be run
    Current,   // 2021 and later: no delete, no initialize, DMA optional
    Build2013, // 2013-2020: no delete, initialize writes only a boot record, DMA required
    Old,       // 0.9.1 and before: delete, initialize formats, no DMA at all
};

// What the tool in use can do and asks for.
struct ToolCapabilities {
    ToolBuild generation = ToolBuild::NotFound;
    bool hasDelete = false;
    // "initialize" exists and formats the disk (in 2013-2020 builds it only writes a boot record).
    bool initializeFormats = false;
    // Installs take a "*dma" argument / cannot do without one.
    bool dmaAccepted = false;
    bool dmaRequired = false;
    // Installs need icon.bin and PATINFO.ELF in the working directory.
    bool needsInstallFiles = false;

    // What the program offers: while no tool could be run nothing is known to be missing.
    bool deleteAvailable() const { return generation == ToolBuild::NotFound || hasDelete; }
    bool formatAvailable() const { return generation == ToolBuild::NotFound || initializeFormats; }
};
