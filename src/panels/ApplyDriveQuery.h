#pragma once
#include "interpret/InterpreterViews.h"

class frmMain;

// Writes the drive lists into the local disk list, the "Copy to HDD" menu and the optical drive
// list, as the awaiting flags ask.
class DriveQueryApplier final : public DriveListView {
public:
    explicit DriveQueryApplier(frmMain& main) : f(main) {}
    bool ShowDriveLists(const interpret::QueryResult& result) override;

private:
    frmMain& f;
};
