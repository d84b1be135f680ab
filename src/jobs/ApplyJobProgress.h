#pragma once
#include "interpret/InterpreterViews.h"

class frmMain;
class StatusWindowSlot;

// Writes the running job's figures into the status window while it is open.
class JobProgressApplier final : public JobProgressView {
public:
    JobProgressApplier(frmMain& main, const StatusWindowSlot& status) : f(main), statusWindow(status) {}
    void ShowJobProgress(const interpret::JobProgress& progress) override;

private:
    frmMain& f;
    const StatusWindowSlot& statusWindow;
};
