#pragma once

class frmMain;

// The start-up sequence: loads the main window, loads the settings window hidden, restores the
// window place, address and activity pane from config.cfg, sizes the list columns and shows the
// main window. The caller owns the window and runs the event loop.
frmMain* Main();
