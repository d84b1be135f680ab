#pragma once
#include <QTemporaryDir>
#include <QtGlobal>

// A test program's own HOME, cache folder and (absent) session bus for its whole run: the
// stand-in tool rewrites $HOME/.hdl_dump.conf on each run like the real tool, and the program
// talks to the desktop's bus, so a test that forgot its own would reach the user's.
class PrivateHome {
public:
    PrivateHome() {
        if (dir.isValid()) {
            qputenv("HOME", dir.path().toUtf8());
            qputenv("XDG_CACHE_HOME", (dir.path() + QStringLiteral("/.cache")).toUtf8());
            qputenv("XDG_CONFIG_HOME", (dir.path() + QStringLiteral("/.config")).toUtf8());
        }
        // A bus address that leads nowhere: the desktop notices find no service.
        qputenv("DBUS_SESSION_BUS_ADDRESS",
                (QStringLiteral("unix:path=") + dir.path() + QStringLiteral("/no-bus")).toUtf8());
    }

private:
    QTemporaryDir dir;
};
