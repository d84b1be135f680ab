// What every command run of the stand-in shares, in either build: the output conventions, the
// injected faults and the saving of the world.
#pragma once

#include "SimCommands.h"

#include <string>

namespace sim {

class SessionBase {
public:
    explicit SessionBase(Run& run) : r(run), w(run.world), k(run.knobs) {}

protected:
    Run& r;
    World& w;
    const Knobs& k;

    std::string eol() const { return k.crlf ? "\r\n" : "\n"; }
    void out(const std::string& line) const;
    int fail(int code, const std::string& text) const;
    int osFail(OsError error) const;
    int errnoFail(int err) const;
    // What a run prints when Ctrl+C ends it; the Linux build has printed "Ctrl+C" already.
    int interruptedExit() const;
    int save() const;

    // The fault acting before the command does anything; -1 when the command should run.
    int applyFaultNow();
    // As applyFaultNow, except that a failure, hang or crash at a percentage waits for the
    // transfer.
    int applyFaultBeforeTransfer();
    // The fault acting once a transfer has reached the percentage; 0 when it does not act now.
    int faultAt(int percent);
    int hang() const;
    [[noreturn]] void crash() const;
    int forkHolder() const;
    int flood() const;
};

} // namespace sim
