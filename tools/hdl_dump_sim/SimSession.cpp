#include "SimSession.h"

#include "SimIo.h"
#include "SimUsage.h"

#include <algorithm>
#include <cerrno>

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
    case Fault::Mode::Usage:
        writeAll(helpStream(k.generation), usageText(k.generation));
        return f.exitCode.value_or(100);
    case Fault::Mode::Fork:
        return forkHolder();
    case Fault::Mode::Flood:
        return flood();
    }
    return -1;
}

// A helper process of the tool that outlives it with the output pipe open: it prints its pid
// and sleeps for ms= (until killed), while the tool itself exits at once.
int SessionBase::forkHolder() const {
    const pid_t child = fork();
    if (child < 0) {
        return errnoFail(errno);
    }
    if (child == 0) {
        writeAll(1, "holder " + std::to_string(getpid()) + eol());
        sleepFor(r.fault.closeSeconds);
        _exit(0);
    }
    // The holder's line comes first, so a reader that has the tool's end has the pid too.
    sleepFor(0.05);
    return r.fault.exitCode.value_or(0);
}

// bytes= of text lines on stdout as fast as the pipe takes them.
int SessionBase::flood() const {
    std::string block;
    while (block.size() < 65536) {
        block += "abcdefghijklmnopqrstuvwxyz0123456789\n";
    }
    unsigned long long left = r.fault.floodBytes;
    while (left > 0) {
        const auto n = static_cast<std::size_t>(std::min<unsigned long long>(left, block.size()));
        if (!writeAll(1, block.substr(0, n))) {
            return 1;
        }
        left -= n;
    }
    return r.fault.exitCode.value_or(0);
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
