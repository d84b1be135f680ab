#include "SimSession.h"

#include "SimIo.h"

#include <csignal>
#include <cstdlib>
#include <sys/resource.h>
#include <unistd.h>

namespace sim {

void SessionBase::out(const std::string& line) const {
    writeAll(1, line + eol());
}

int SessionBase::fail(int code, const std::string& text) const {
    writeAll(2, text + eol());
    return code;
}

int SessionBase::osFail(OsError error) const {
    return fail(1, osErrorText(error, k.wording));
}

int SessionBase::errnoFail(int err) const {
    return fail(1, errnoText(err, k.wording));
}

int SessionBase::interruptedExit() const {
    if (k.windows) {
        writeAll(2, "Ctrl+C" + eol() + "Interrupted." + eol());
    } else {
        writeAll(2, eol() + "Interrupted." + eol());
    }
    return 109;
}

int SessionBase::save() const {
    std::string error;
    if (!saveWorld(r.statePath, w, error)) {
        return fail(2, "hdl_dump_sim: " + error);
    }
    return 0;
}

int SessionBase::hang() const {
    while (sleepFor(0.05)) {
    }
    return interruptedExit();
}

void SessionBase::crash() const {
    // A test that provokes a crash must not leave core files behind.
    rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    if (r.fault.segv) {
        std::signal(SIGSEGV, SIG_DFL);
        std::raise(SIGSEGV);
    }
    std::abort();
}

int SessionBase::applyFaultNow() {
    const Fault& f = r.fault;
    switch (f.mode) {
    case Fault::Mode::Normal:
        return -1;
    case Fault::Mode::Fail:
        return fail(f.exitCode.value_or(f.failExit), f.text);
    case Fault::Mode::Silent:
        return f.exitCode.value_or(0);
    case Fault::Mode::Hang:
        return hang();
    case Fault::Mode::Crash:
        crash();
    case Fault::Mode::CloseOutput:
        close(1);
        close(2);
        if (!sleepFor(f.closeSeconds)) {
            return 109;
        }
        return f.exitCode.value_or(0);
    }
    return -1;
}

int SessionBase::applyFaultBeforeTransfer() {
    const Fault::Mode mode = r.fault.mode;
    const bool during =
        mode == Fault::Mode::Fail || mode == Fault::Mode::Hang || mode == Fault::Mode::Crash;
    return r.fault.atPercent && during ? -1 : applyFaultNow();
}

int SessionBase::faultAt(int percent) {
    const Fault& f = r.fault;
    if (!f.atPercent || percent < *f.atPercent) {
        return 0;
    }
    switch (f.mode) {
    case Fault::Mode::Fail:
        return fail(f.exitCode.value_or(f.failExit), f.text);
    case Fault::Mode::Hang:
        return hang();
    case Fault::Mode::Crash:
        crash();
    default:
        return 0;
    }
}

} // namespace sim
