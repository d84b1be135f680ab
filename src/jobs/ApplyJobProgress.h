#pragma once
#include "interpret/InterpreterViews.h"

class frmMain;

// Writes the running job's figures into the status window while it is open.
class JobProgressApplier final : public JobProgressView {
public:
    explicit JobProgressApplier(frmMain& main) : f(main) {}
    void ShowJobProgress(const interpret::JobProgress& progress) override;

private:
    frmMain& f;
};
