#pragma once
#include "interpret/InterpreterViews.h"

class JobList;
class StatusWindowSlot;

// Writes the running job's figures into the status window while it is open.
class JobProgressApplier final : public JobProgressView {
public:
    JobProgressApplier(const StatusWindowSlot& status, const JobList& queue)
        : statusWindow(status), queue(queue) {}
    void ShowJobProgress(const interpret::JobProgress& progress) override;

private:
    const StatusWindowSlot& statusWindow;
    const JobList& queue;
};
