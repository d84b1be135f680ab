// The stand-in hdl_dump: answers the program's commands from a virtual PS2 world kept in a state
// file. It never opens a disk device or a network connection.
#include "SimCommands.h"
#include "SimDiskImage.h"
#include "SimIo.h"
#include "SimState.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string defaultStatePath(const char* argv0) {
    // Beside the program as it was called, not where a symlink points, so a test can link the
    // binary into its own folder and keep its own world there.
    const std::string self = argv0 ? argv0 : "";
    const auto slash = self.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : self.substr(0, slash);
    return dir + "/hdl_dump_sim.state";
}

} // namespace

int main(int argc, char** argv) {
    // First of all, so that a Ctrl+C arriving at any moment is reported, never a plain kill.
    sim::catchInterrupt();
    const std::vector<std::string> args(argv + 1, argv + argc);
    const char* stateEnv = std::getenv("HDL_DUMP_SIM_STATE");
    const char* logEnv = std::getenv("HDL_DUMP_SIM_ARGV_LOG");

    sim::Run run;
    run.statePath =
        stateEnv && *stateEnv ? stateEnv : defaultStatePath(argc > 0 ? argv[0] : nullptr);
    std::string error;
    bool ok = sim::loadWorld(run.statePath, run.world, error) &&
              sim::resolveKnobs(run.world, run.knobs, error);
    // A command named without its arguments only prints its help (PS2 Deck asks "inject_dvd"
    // alone to learn the tool's generation), so it uses up no fault meant for a real run.
    const bool helpOnly = args.size() == 1 && args[0] != "query";
    if (ok && !args.empty() && sim::isToolCommand(args[0]) && !helpOnly) {
        ok = sim::resolveFault(run, args[0], error);
        if (ok && run.fault.ignoreSigint) {
            sim::ignoreInterrupt();
        }
    }

    // Logged after the signal set-up, so a test that sees its line knows Ctrl+C is handled.
    const std::string logPath = logEnv && *logEnv ? logEnv : run.knobs.argvLog;
    if (!logPath.empty()) {
        sim::appendLine(logPath, sim::jsonArray(args));
    }
    if (!ok) {
        sim::writeAll(2, "hdl_dump_sim: " + error + "\n");
        return 2;
    }
    if (!args.empty() && args[0] == "--sim-make-iso") {
        return sim::makeIsoCommand(args);
    }
    if (!args.empty() && args[0] == "--sim-make-disk") {
        return sim::makeDiskCommand(args);
    }
    if (!run.knobs.windows) {
        // The Linux tool answers Ctrl+C at once, and stops at its next step.
        sim::echoInterrupt(run.knobs.crlf ? "Ctrl+C\r\n" : "Ctrl+C\n");
    }
    return sim::runCommand(run, args);
}
