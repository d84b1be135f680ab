#pragma once
#include <QtGlobal>

// Answers whether a process still runs and asks one to end; used by cStdIO's cancel path.
class cKillProcess {
public:
    // True when the process exists and has not ended (a zombie waiting to be reaped has ended).
    bool PIDInUse(qint64 lProcessID);
    // Sends SIGTERM to the process; true when the signal was delivered.
    bool KillProcess(qint64 lProcessID);
};
