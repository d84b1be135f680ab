// The commands of the stand-in tool, its knobs and its injected faults.
#pragma once

#include "SimState.h"
#include "SimTexts.h"

#include <optional>
#include <string>
#include <vector>

namespace sim {

// The three generations of the Linux tool, told apart by their usage text.
enum class Generation { Current, Y2013, Old };

struct Knobs {
    Generation generation = Generation::Current;
    // The Windows build: `query`, `hddN:`/`cdN:` names, `delete` and `initialize`, copies to
    // `ADDR:NAME`, no $HOME/.hdl_dump.conf.
    bool windows = false;
    double speedMbPerSec = 20.0;
    double timeScale = 0.001; // real seconds per simulated second
    bool crlf = false;
    Wording wording = Wording::Linux;
    bool oldToc = false;
    double timeoutSeconds = 0.2;
    std::string argvLog;
};

struct Fault {
    enum class Mode { Normal, Fail, Silent, Hang, Crash, CloseOutput, Usage, Fork, Flood };
    Mode mode = Mode::Normal;
    std::optional<int> atPercent;
    std::string text;
    int failExit = 1;
    std::optional<int> exitCode;
    bool segv = false;
    bool ignoreSigint = false;
    double closeSeconds = 1.0;
    double delaySeconds = 0.0;
    unsigned long long floodBytes = 100ull << 20;
};

struct Run {
    World world;
    std::string statePath;
    Knobs knobs;
    Fault fault;
};

// Reads the knobs from HDL_DUMP_SIM_<KEY> or else the state file's `set` line.
bool resolveKnobs(const World& world, Knobs& knobs, std::string& error);

// Picks the fault for a command (env before state file, the command's own before `*`) and uses
// up one run of a counted state-file fault, saving the state.
bool resolveFault(Run& run, const std::string& command, std::string& error);

// True for the commands the stand-in answers (not the --sim- helpers).
bool isToolCommand(const std::string& command);

// Runs argv[1..] and returns the exit code.
int runCommand(Run& run, const std::vector<std::string>& args);

// `--sim-make-iso PATH STARTUP VOLUME_ID SIZE_KB`: writes a small PS2 image for tests and the
// demo; an empty STARTUP makes an image without SYSTEM.CNF.
int makeIsoCommand(const std::vector<std::string>& args);

} // namespace sim
