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
    // A command started from a button (with every step it takes) is under way.
    bool ButtonCommandRunning = false;
};

// The program's one set of flags.
ModMain& modMain();
// Puts every flag back to its start value (tests call it in SetUp).
void resetModMain();

// Marks a command started from a button as under way for its lifetime, so that the buttons and
// keys that start another command do nothing until it has ended: one refresh, one run at a time.
// Nested ones (the refresh at the end of a run) belong to the outer one.
class ButtonCommand {
public:
    ButtonCommand();
    ~ButtonCommand();
    ButtonCommand(const ButtonCommand&) = delete;
    ButtonCommand& operator=(const ButtonCommand&) = delete;

    // True while a button's command is under way.
    static bool Running();
    // Runs the handler of a click or key as the user's command, or does nothing while another
    // one is under way.
    template <typename Handler> static void FromUser(Handler&& handler) {
        if (Running()) {
            return;
        }
        const ButtonCommand hold;
        handler();
    }

private:
    bool outer;
};
