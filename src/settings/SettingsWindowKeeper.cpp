/*
 * Keeps at most one settings window, made on demand and forgotten once it unloads, so the next
 * request loads a fresh one.
 */
#include "settings/SettingsWindowKeeper.h"

#include <QWidget>

SettingsWindowKeeper::SettingsWindowKeeper(SettingsWindowParts given) : parts(std::move(given)) {
    parts.unloaded = [this] {
        if (window) {
            // Called from within the window's own Unload, so deletion must wait for the event
            // loop.
            window->deleteLater();
            window = nullptr;
        }
    };
}

SettingsWindowKeeper::~SettingsWindowKeeper() {
    // Bypasses Unload, so hdl_dump.conf is not saved here.
    delete window;
}

frmSettings* SettingsWindowKeeper::Window() {
    Load();
    window->BuildControls();
    return window;
}

void SettingsWindowKeeper::Load() {
    if (!window) {
        window = new frmSettings(parts);
        window->Load();
    }
}

void SettingsWindowKeeper::Show() {
    frmSettings* settings = Window();
    // Shown first, so that its frame (and with it its outer size) is known when it is placed.
    settings->show();
    const QRect mine = parts.mainWindow.frameGeometry();
    const QSize theirs = settings->frameGeometry().size();
    // With main left 100 and width 800, a 300 wide window lands at 100 + 400 - 150 = 350.
    settings->move(mine.left() + mine.width() / 2 - theirs.width() / 2,
                   mine.top() + mine.height() / 2 - theirs.height() / 2);
    settings->raise();
}

void SettingsWindowKeeper::Hide() {
    if (window) {
        window->hide();
    }
}
