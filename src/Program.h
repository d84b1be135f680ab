#pragma once

class frmMain;

// The composition root: the main window with the tool session, the interpreter, the activity
// pane, the panels, the job list and its runner, built and wired to each other. Nothing has run
// yet (no start-up sequence); the caller owns the window, which keeps the parts.
frmMain* BuildProgram();

// The start-up sequence: loads the main window, loads the settings window hidden, restores the
// window place, address and activity pane from config.cfg, sizes the list columns and shows the
// main window. The caller owns the window and runs the event loop.
frmMain* Main();
