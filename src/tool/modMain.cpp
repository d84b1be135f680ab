/*
 * Keeps the flags in a function-local static, built on first use; only the outermost ButtonCommand
 * clears the running mark when destroyed.
 */
#include "tool/modMain.h"

ModMain& modMain() {
    static ModMain flags;
    return flags;
}

void resetModMain() {
    modMain() = ModMain{};
}

ButtonCommand::ButtonCommand() : outer(!modMain().ButtonCommandRunning) {
    modMain().ButtonCommandRunning = true;
}

ButtonCommand::~ButtonCommand() {
    if (outer) {
        modMain().ButtonCommandRunning = false;
    }
}

bool ButtonCommand::Running() {
    return modMain().ButtonCommandRunning;
}
