#pragma once
#include "interpret/InterpreterViews.h"

class frmMain;

// Writes a disc or image reading into the install frame: name, startup file, size and type.
class DiscInfoApplier final : public DiscInfoView {
public:
    explicit DiscInfoApplier(frmMain& main) : f(main) {}
    bool ShowDiscInfo(const interpret::DiscInfoResult& result) override;

private:
    frmMain& f;
};
