// The seams' stand-ins while the program is measured (a benchmark that met a message can say
// so instead of reporting a figure of the wrong path), and the program folder it runs in.
#pragma once

#include "QuietSeams.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace bench {

using QuietDialogs = quiet::QuietDialogs;
using AnsweringEcho = quiet::AnsweringEcho;
using NoHostPower = quiet::NoHostPower;

// Lays out a program folder: the stand-in tool as "hdl_dump", its state, config.cfg with the
// console at 127.0.0.1 (the activity pane open or not), and the tool's settings file. HOME is
// expected to be the folder.
bool PrepareProgramFolder(const QString& folder, const QString& simPath,
                          const QByteArray& simState, bool paneShown = true);

// Qt wants a private runtime folder; one inside the benchmark's temporary root keeps it quiet and
// away from the user's. Sets XDG_RUNTIME_DIR to it.
void UsePrivateRuntimeFolder(const QTemporaryDir& root);

} // namespace bench
