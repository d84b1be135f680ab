#pragma once
#include "interpret/InterpreterViews.h"

class frmMain;

// Writes a table of contents into the game list, the space figures and the game buttons.
class TocApplier final : public ListingView {
public:
    explicit TocApplier(frmMain& main) : f(main) {}
    void ClearListing() override;
    void ShowListing(const interpret::TocResult& result) override;

private:
    frmMain& f;
};
