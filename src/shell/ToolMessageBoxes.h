#pragma once
#include "interpret/InterpreterViews.h"

class QWidget;

// The interpreter's messages as message boxes over the main window.
class ToolMessageBoxes final : public ToolMessageView {
public:
    explicit ToolMessageBoxes(QWidget& parent) : window(parent) {}
    void ShowToolMessage(Icon icon, const QString& text) override;

private:
    QWidget& window;
};
