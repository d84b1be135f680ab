#pragma once
#include "interpret/InterpreterViews.h"

#include <QString>
#include <functional>

class frmMain;

// Writes a table of contents into the game list, the space figures and the game buttons.
class TocApplier final : public ListingView {
public:
    // `listedOn` names the disk a listing comes from, as an install names its destination.
    TocApplier(frmMain& main, std::function<QString()> listedOn)
        : f(main), listedOn(std::move(listedOn)) {}
    void ClearListing() override;
    void ShowListing(const interpret::TocResult& result) override;

private:
    frmMain& f;
    std::function<QString()> listedOn;
};
