#include "settings/Topmost.h"

#include <QWidget>

void SetTopmost(QWidget* window, bool on) {
    if (!window || IsTopmost(window) == on) {
        return;
    }
    const bool wasVisible = window->isVisible();
    // A window the platform has not placed yet keeps getting the platform's place; moving it
    // back to its unplaced (0, 0) would pin it to the corner.
    const bool placed = wasVisible || window->testAttribute(Qt::WA_Moved);
    const QPoint where = window->pos();
    window->setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (placed) {
        window->move(where);
    }
    if (wasVisible) {
        window->show();
    }
}

bool IsTopmost(const QWidget* window) {
    return window && window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}
