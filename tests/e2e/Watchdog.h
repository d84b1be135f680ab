#pragma once
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

// Ends a scenario that hangs or crashes with a line that says where, instead of leaving it to
// ctest's time-out. The program's waits all run nested inside the step that started them, so a
// hung step cannot be unwound; the watchdog thread prints the failure, kills the runner's child
// processes (a hung hdl_dump would outlive us), removes the scenario's folder (no destructor runs
// after it) and ends the process.
class Watchdog {
public:
    // failLine is printed as "FAIL <failLine>: <reason>"; summary adds the final count line.
    Watchdog(std::string scenarioName, bool printSummary);
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    // Starts the clock for one step; where names the step ("file:line: text").
    void Arm(std::chrono::milliseconds limit, const std::string& where);
    void Disarm();
    // The folder a hang removes before the process ends; empty keeps everything.
    void RemoveOnHang(std::string folder);

private:
    void watch();

    std::string name;
    bool summary;
    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    bool armed = false;
    std::chrono::steady_clock::time_point deadline;
    std::chrono::milliseconds limit{0};
    std::string where;
    std::string scratch;
    std::thread thread;
};

// Kills every child process of this process (SIGKILL), found through /proc.
void KillChildProcesses();
