#pragma once
#include "settings/frmSettings.h"

class FormatDiskList;

// The settings window's life beside the main window: loaded hidden at start, let go by "Save and
// Exit", loaded again when "Settings & Tools" asks for it, taken down with the program.
class SettingsWindowKeeper {
public:
    // `parts` is what every window it loads works with; their `unloaded` is the keeper's own.
    explicit SettingsWindowKeeper(SettingsWindowParts parts);
    ~SettingsWindowKeeper();
    SettingsWindowKeeper(const SettingsWindowKeeper&) = delete;
    SettingsWindowKeeper& operator=(const SettingsWindowKeeper&) = delete;

    // The window with its controls, loaded (hidden) when absent.
    frmSettings* Window();
    // The window if it is loaded now, else nullptr; its controls may not be built yet.
    frmSettings* Loaded() const { return window; }
    // Loads the window hidden (its load step runs now) unless it is loaded.
    void Load();
    // "Settings & Tools": the window shown in the middle of the main window.
    void Show();
    void Hide();
    // The format tool's disk list while the window is loaded, else nullptr.
    FormatDiskList* FormatDisks() const { return window; }

private:
    SettingsWindowParts parts;
    frmSettings* window = nullptr;
};
