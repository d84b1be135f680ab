#pragma once
#include <QByteArray>
#include <QString>

// The program's messages and first-start files that several tests and scenarios expect, written
// once here. Scenario files name them as {Name} or {Name:argument} (see tests/e2e/README.md).
namespace texts {

inline QString ToolMissing() {
    return QStringLiteral(
        "hdl_dump was not found. Place it in the same directory as this program and try again.");
}

// The box of a console that does not answer the reachability check.
inline QString ConsoleNotFound(const QString& address) {
    return QStringLiteral("A PS2 console could not be found at IP address: ") + address +
           QStringLiteral("\r\n\r\nVerify the following:\r\n\r\n"
                          "1. The PS2 console is currently running hdld_svr.elf and it is fully "
                          "initialized.\r\n"
                          "2. The IP address you entered matches the IP address configured in "
                          "mc0:SYS-CONF/IPCONFIG.DAT");
}

// The box of a console that answers but whose server the tool cannot reach.
inline QString ConsoleWithoutServer() {
    return QStringLiteral("The PS2 console could not be found at the IP address entered. Make "
                          "sure that the console has hdld_svr.elf running and the IP address is "
                          "configured properly in IPCONFIG.DAT.");
}

// The warning of the settings load when hdl_dump.conf is not at `path`.
inline QString ConfNotFound(const QString& path) {
    return QStringLiteral("Your hdl_dump settings could not be loaded because your hdl_dump "
                          "configuration file could not be found.\r\n\r\n"
                          "The default path for this file is displayed below. \r\n\r\n") +
           path +
           QStringLiteral("\r\n\r\nTo fix this problem, go to Settings, click the GUI tab and "
                          "locate the hdl_dump config file.\r\n\r\n");
}

} // namespace texts
