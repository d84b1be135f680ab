#pragma once

// Switching the PC off or suspending it after the last job. Tests put a recorder in place of
// the real requests, so a test run never powers anything down.
class HostPower {
public:
    virtual ~HostPower() = default;
    // Asks the system to shut down at once, closing running programs; returns without waiting.
    virtual void ShutdownHost() = 0;
    // Asks the system to suspend; returns without waiting.
    virtual void StandbyHost() = 0;
};

// The power requests in use: the system's own unless a test has put its fake in place.
HostPower& hostPower();
// Replaces the power requests (nullptr restores the system's).
void SetHostPowerForTests(HostPower* replacement);
