/*
 * Splits a typed NBD address into host, port and export name, and puts the parts together again as
 * server text or as a URI. Parsing cuts at the first slash, then separates the port from the host,
 * and checks both before they are accepted. Any failure fills error with one common message, while
 * parts already read stay set, so callers have to look at error first.
 */
#include "devices/NbdAddress.h"

#include <QRegularExpression>
#include <QUrl>

namespace devices {

namespace {

QString badAddressText(const QString& text) {
    return QStringLiteral("\"") + text +
           QStringLiteral("\" is not the address of an NBD server. Enter it as host, host:port or "
                          "host:port/export, for example 192.168.1.10:10809/hdd0 (the port is "
                          "10809 when none is given).");
}

bool validHost(const QString& host, bool bracketed) {
    if (bracketed) {
        static const QRegularExpression v6(QStringLiteral("\\A[0-9A-Fa-f:.]+\\z"));
        return host.contains(QLatin1Char(':')) && v6.match(host).hasMatch();
    }
    // A leading "-" would reach nbd-client as an option. \z, as "$" would let a last line feed
    // through.
    static const QRegularExpression name(QStringLiteral("\\A[A-Za-z0-9_][A-Za-z0-9_.-]*\\z"));
    return name.match(host).hasMatch();
}

} // namespace

NbdAddress ParseNbdAddress(const QString& typed) {
    NbdAddress address;
    const QString text = typed.trimmed();
    const qsizetype slash = text.indexOf(QLatin1Char('/'));
    QString server = slash < 0 ? text : text.left(slash);
    if (slash >= 0) {
        // Keeps "host" apart from "host/": both leave the name empty, but only the second one
        // names an export. Later slashes belong to the name, so "nas/a/b" gives "a/b".
        address.exportNamed = true;
        address.exportName = text.mid(slash + 1);
    }
    QString port;
    bool bracketed = false;
    if (server.startsWith(QLatin1Char('['))) {
        const qsizetype close = server.indexOf(QLatin1Char(']'));
        if (close < 0) {
            address.error = badAddressText(text);
            return address;
        }
        bracketed = true;
        // For "[::1]:10809" the bracket closes at 4, which gives the host "::1" and leaves
        // ":10809" for the port.
        address.host = server.mid(1, close - 1);
        const QString rest = server.mid(close + 1);
        if (!rest.isEmpty()) {
            if (!rest.startsWith(QLatin1Char(':'))) {
                address.error = badAddressText(text);
                return address;
            }
            port = rest.mid(1);
            if (port.isEmpty()) {
                address.error = badAddressText(text);
                return address;
            }
        }
    } else {
        const qsizetype colon = server.indexOf(QLatin1Char(':'));
        if (colon >= 0) {
            if (server.indexOf(QLatin1Char(':'), colon + 1) >= 0) {
                // An IPv6 address needs its brackets, or its last group would be the port.
                address.error = badAddressText(text);
                return address;
            }
            port = server.mid(colon + 1);
            server = server.left(colon);
            if (port.isEmpty()) {
                address.error = badAddressText(text);
                return address;
            }
        }
        address.host = server;
    }
    // Also refuses an empty host, as in ":10809" or "/hdd0".
    if (!validHost(address.host, bracketed)) {
        address.error = badAddressText(text);
        return address;
    }
    if (!port.isEmpty()) {
        static const QRegularExpression digits(QStringLiteral("\\A[0-9]{1,5}\\z"));
        // At most five digits keep toInt within range. Anything else becomes 0 and fails the range
        // test below, as does "99999", which fits the pattern but is too large.
        const int value = digits.match(port).hasMatch() ? port.toInt() : 0;
        if (value < 1 || value > 65535) {
            address.error = badAddressText(text);
            return address;
        }
        address.port = value;
    }
    return address;
}

QString NbdServerText(const NbdAddress& address) {
    // The brackets were removed in parsing; without them the port could not be told from the last
    // group of an IPv6 address.
    const QString host = address.host.contains(QLatin1Char(':'))
                             ? QStringLiteral("[") + address.host + QStringLiteral("]")
                             : address.host;
    return host + QLatin1Char(':') + QString::number(address.port);
}

QString NbdUri(const NbdAddress& address, const QString& exportName) {
    // Encoding covers slashes and blanks too, so the name stays one piece of the path: "a b/c"
    // becomes "a%20b%2Fc".
    return QStringLiteral("nbd://") + NbdServerText(address) + QLatin1Char('/') +
           QString::fromLatin1(QUrl::toPercentEncoding(exportName));
}

} // namespace devices
