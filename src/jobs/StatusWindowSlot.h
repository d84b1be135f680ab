#pragma once

class frmStatus;

// The status window while a job run lasts, else nullptr. The runner puts it here; the progress
// the tool prints, the settings window's "on top" and the main window's close find it here.
class StatusWindowSlot {
public:
    frmStatus* Window() const { return window; }
    void Set(frmStatus* shown) { window = shown; }

private:
    frmStatus* window = nullptr;
};
