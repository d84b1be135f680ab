#pragma once
#include <QString>
#include <QtGlobal>

// One echo request to the console: the round-trip time in ms (0 or more) when it answered
// within 500 ms, otherwise -1. Blocks for at most about half a second; shows nothing.
qint32 PingConsole(const QString& address);
