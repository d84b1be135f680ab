// The address of a console's NBD server as the user types it: "host", "host:port" or
// "host:port/export".
#pragma once

#include <QString>

namespace devices {

constexpr int kNbdDefaultPort = 10809;

struct NbdAddress {
    QString host;       // a name, a dotted quad, or an IPv6 address without its brackets
    int port = kNbdDefaultPort;
    QString exportName; // the export after "/"; meaningful only when exportNamed
    bool exportNamed = false;
    QString error;      // the message for the user when the text is no such address
    bool ok() const { return error.isEmpty(); }
};

// Reads "host", "host:port", "host:port/export" or "host/export" (an IPv6 host in brackets,
// "[::1]:10809"); blanks around the text are ignored. A host that could be read as an option of
// the helper programs, or holds characters no host name has, is refused.
NbdAddress ParseNbdAddress(const QString& text);

// "nbd://host:port/export" for libnbd's programs, the export percent-encoded.
QString NbdUri(const NbdAddress& address, const QString& exportName);

// "host:port" as messages show it ("[::1]:10809" for IPv6).
QString NbdServerText(const NbdAddress& address);

} // namespace devices
