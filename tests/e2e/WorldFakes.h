#pragma once
#include <QString>

// Whether the simulated world has a console at `address` that is switched on: it answers echo
// requests while the stand-in tool's state file holds it, so a console that the tool powered off
// stops answering.
bool ConsoleSwitchedOn(const QString& statePath, const QString& address);
