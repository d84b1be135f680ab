#pragma once
#include <cstdint>

// The module-wide awaiting flags and job-run variables through which handlers, the job runner
// and the output interpreter coordinate. One instance for the whole program.
struct ModMain {
    bool AwaitingHddQuery = false;
    bool AwaitingOpticalQuery = false;
    bool AwaitingFormatQuery = false;
    bool AwaitingDiscInfo = false;
    bool AwaitingToc = false;
    bool JobsRunning = false;
    std::int16_t CurrentJob = 0;
    bool JobDone = false;
    bool StopRequested = false;
};

// The program's one set of flags.
ModMain& modMain();
// Puts every flag back to its start value (tests call it in SetUp).
void resetModMain();
