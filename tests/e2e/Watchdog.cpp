/*
 * Runs a second thread that ends the process when an armed step passes its deadline, and installs
 * signal handlers that print a failure line on a crash. Arm() stores the limit, deadline and step
 * under the mutex, prepares the crash line and wakes watch(), which sleeps until that deadline. On
 * a hang watch() keeps the mutex while it kills children, removes the folder, prints and exits, so
 * Arm(), Disarm() and the destructor block meanwhile. The crash text is global, so it describes
 * one Watchdog at a time.
 */
#include "Watchdog.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <sys/types.h>
#include <unistd.h>
#include <utility>

namespace {

// What a crash prints: prepared before every step, since a signal handler may only write.
char crashText[2048] = {0};
std::size_t crashLength = 0;

void onCrash(int signal) {
    if (crashLength > 0) {
        [[maybe_unused]] const ssize_t written = ::write(STDOUT_FILENO, crashText, crashLength);
    }
    // With the default action back in place, the raised signal ends the process as a real crash,
    // which a parent sees as an abnormal exit.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void prepareCrashText(const std::string& text) {
    crashLength = std::min(text.size(), sizeof crashText);
    std::memcpy(crashText, text.data(), crashLength);
}

} // namespace

void KillChildProcesses() {
    const pid_t self = ::getpid();
    DIR* proc = ::opendir("/proc");
    if (!proc) {
        return;
    }
    while (const dirent* entry = ::readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        // Skips entries that are not process ids: "self" gives 0, and a name with trailing letters
        // leaves *end set.
        if (pid <= 0 || *end != '\0') {
            continue;
        }
        char path[64];
        std::snprintf(path, sizeof path, "/proc/%ld/stat", pid);
        FILE* stat = std::fopen(path, "r");
        // The process may have ended since readdir() listed it.
        if (!stat) {
            continue;
        }
        char buffer[512] = {0};
        const std::size_t got = std::fread(buffer, 1, sizeof buffer - 1, stat);
        std::fclose(stat);
        buffer[got] = '\0';
        // The command name in brackets may hold blanks; the parent id follows the last ")".
        const char* close = std::strrchr(buffer, ')');
        if (!close) {
            continue;
        }
        char state = 0;
        long parent = 0;
        // For "812 (my tool) S 77 ..." the scan starts at " S 77" and yields state S and parent
        // 77.
        if (std::sscanf(close + 1, " %c %ld", &state, &parent) == 2 && parent == self) {
            ::kill(static_cast<pid_t>(pid), SIGKILL);
        }
    }
    ::closedir(proc);
}

Watchdog::Watchdog(std::string scenarioName, bool printSummary)
    : name(std::move(scenarioName)), summary(printSummary) {
    for (const int signal : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL}) {
        std::signal(signal, onCrash);
    }
    thread = std::thread([this] { watch(); });
}

Watchdog::~Watchdog() {
    {
        const std::lock_guard<std::mutex> lock(mutex);
        // Set under the mutex, so watch() cannot test the flag and then miss the wake-up before it
        // waits.
        stopping = true;
    }
    wake.notify_all();
    thread.join();
    // A length of 0 keeps a later crash from being blamed on the last step.
    prepareCrashText({});
}

void Watchdog::Arm(std::chrono::milliseconds stepLimit, const std::string& stepWhere) {
    {
        const std::lock_guard<std::mutex> lock(mutex);
        armed = true;
        limit = stepLimit;
        deadline = std::chrono::steady_clock::now() + stepLimit;
        where = stepWhere;
    }
    prepareCrashText("FAIL " + name + ": " + stepWhere + ": the runner crashed during this step\n" +
                     (summary ? "0 passed, 1 failed\n" : ""));
    wake.notify_all();
}

void Watchdog::Disarm() {
    const std::lock_guard<std::mutex> lock(mutex);
    // No wake-up is needed: watch() finds armed false at the old deadline and waits again.
    armed = false;
}

void Watchdog::RemoveOnHang(std::string folder) {
    const std::lock_guard<std::mutex> lock(mutex);
    scratch = std::move(folder);
}

void Watchdog::watch() {
    std::unique_lock<std::mutex> lock(mutex);
    while (!stopping) {
        if (!armed) {
            wake.wait(lock);
            continue;
        }
        // The clock is compared again because Arm() may have moved the deadline while this wait
        // was timing out.
        if (wake.wait_until(lock, deadline) == std::cv_status::timeout && armed && !stopping &&
            std::chrono::steady_clock::now() >= deadline) {
            const std::string text = "FAIL " + name + ": " + where +
                                     ": the step did not end within " +
                                     std::to_string(limit.count() / 1000) + " s\n" +
                                     (summary ? "0 passed, 1 failed\n" : "");
            KillChildProcesses();
            // The hung step's event loop still runs and may start a tool that writes into the
            // folder while it is removed: kill and remove again until it is gone.
            std::error_code ignored;
            for (int attempt = 0; attempt < 20 && !scratch.empty() &&
                                  std::filesystem::exists(scratch, ignored);
                 ++attempt) {
                std::filesystem::remove_all(scratch, ignored);
                KillChildProcesses();
            }
            std::fwrite(text.data(), 1, text.size(), stdout);
            // _Exit() does not flush stdio buffers, so the line would be lost without this.
            std::fflush(stdout);
            std::_Exit(1);
        }
    }
}
