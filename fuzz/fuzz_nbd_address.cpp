// Feeds arbitrary typed addresses and listings to the NBD readers and checks what they promise:
// an accepted address never reaches a helper as an option or with characters a host has not.
#include "FuzzCheck.h"

#include "devices/NbdAddress.h"
#include "devices/NbdExportList.h"

#include <QByteArray>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = FuzzText(data, size);
    const devices::NbdAddress address = devices::ParseNbdAddress(text);
    if (address.ok()) {
        FUZZ_CHECK(!address.host.isEmpty());
        FUZZ_CHECK(!address.host.startsWith(QLatin1Char('-')));
        for (const QChar c : address.host) {
            FUZZ_CHECK(c.isLetterOrNumber() || c == QLatin1Char('.') || c == QLatin1Char('-') ||
                       c == QLatin1Char('_') || c == QLatin1Char(':'));
            FUZZ_CHECK(c.unicode() < 128);
        }
        FUZZ_CHECK(address.port >= 1 && address.port <= 65535);
        FUZZ_CHECK(address.exportNamed || address.exportName.isEmpty());
        // The URI holds nothing of the export that a URI reader would take for its own.
        const QString uri = devices::NbdUri(address, address.exportName);
        const QString path = uri.mid(uri.indexOf(QLatin1Char('/'), 6) + 1);
        FUZZ_CHECK(!path.contains(QLatin1Char('/')) && !path.contains(QLatin1Char('?')) &&
                   !path.contains(QLatin1Char('#')) && !path.contains(QLatin1Char(' ')));
        // Typed again, the same address is read.
        const devices::NbdAddress again = devices::ParseNbdAddress(
            devices::NbdServerText(address) +
            (address.exportNamed ? QStringLiteral("/") + address.exportName : QString()));
        FUZZ_CHECK(again.ok() && again.host == address.host && again.port == address.port &&
                   again.exportName == address.exportName);
    } else {
        FUZZ_CHECK(!address.error.isEmpty());
    }

    const devices::NbdExportList list = devices::ParseNbdExportList(
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    FUZZ_CHECK(list.ok || list.exports.isEmpty());
    for (const devices::NbdExport& entry : list.exports) {
        FUZZ_CHECK(entry.sizeBytes >= -1);
        FUZZ_CHECK(!devices::NbdExportCaption(entry).isEmpty());
    }
    return 0;
}
