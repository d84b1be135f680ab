#pragma once
#include <QString>

// What the panels, the job runner and the format tool need of the connection: the place the
// tool works on, whether the tool is there, and a fresh listing. The connection panel keeps the
// connection; the others reach it through this, never through that panel's controls.
class ConnectionState {
public:
    // What the tool works on now: the console's address (LAN), the chosen disk's device path
    // (local) or the attached NBD export's device (NBD; empty until a refresh attached it).
    virtual QString CurrentTarget() const = 0;
    // "hdl_dump was not found..." when the tool is missing; true when it is there.
    virtual bool CheckTool() = 0;
    // Reads the disk's games and free space again, as "Refresh PS2" does.
    virtual void RefreshListing() = 0;

    // The message for a console that does not answer at an address.
    static QString ConsoleNotFoundText(const QString& address);

protected:
    ~ConnectionState() = default;
};
