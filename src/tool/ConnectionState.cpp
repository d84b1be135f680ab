/*
 * Builds the fixed message for a console that gave no answer, placing the address unchanged after
 * the first colon and breaking lines with CR LF throughout.
 */
#include "tool/ConnectionState.h"

QString ConnectionState::ConsoleNotFoundText(const QString& address) {
    return QStringLiteral("A PS2 console could not be found at IP address: ") + address +
           QStringLiteral("\r\n\r\nVerify the following:\r\n\r\n"
                          "1. The PS2 console is currently running hdld_svr.elf and it is fully "
                          "initialized.\r\n"
                          "2. The IP address you entered matches the IP address configured in "
                          "mc0:SYS-CONF/IPCONFIG.DAT");
}
