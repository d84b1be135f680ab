#pragma once

class QWidget;

// Puts a top-level window above all windows that are not topmost (on), or back into the normal
// order (off). Its place and size stay, and a window that was shown is shown again, since
// changing window flags hides it.
void SetTopmost(QWidget* window, bool on);
// True when the window is asked to stay above the others.
bool IsTopmost(const QWidget* window);
