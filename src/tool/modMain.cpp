#include "tool/modMain.h"

ModMain& modMain() {
    static ModMain flags;
    return flags;
}

void resetModMain() { modMain() = ModMain{}; }
