/*
 * Holds the table of DMA choices and checks arguments against it, so a mode offered to the user
 * and a mode accepted from the tool's configuration cannot differ.
 */
#include "jobs/InstallDma.h"

#include "tool/ToolConf.h"

const std::array<DmaChoice, 9>& DmaChoices() {
    static const std::array<DmaChoice, 9> choices{{{"Tool default", ""},
                                                   {"UDMA 0", "*u0"},
                                                   {"UDMA 1", "*u1"},
                                                   {"UDMA 2", "*u2"},
                                                   {"UDMA 3", "*u3"},
                                                   {"UDMA 4", "*u4"},
                                                   {"MDMA 0", "*m0"},
                                                   {"MDMA 1", "*m1"},
                                                   {"MDMA 2", "*m2"}}};
    return choices;
}

bool IsValidDma(const QString& argument) {
    for (const DmaChoice& choice : DmaChoices()) {
        // The first entry's argument is "", which is skipped so that an empty text is not taken
        // for a mode. The comparison is exact: "*u4" passes, "*U4" does not.
        if (*choice.argument && argument == QLatin1String(choice.argument)) {
            return true;
        }
    }
    return false;
}

QString DefaultDmaFromConf(QByteArrayView confBytes) {
    const std::optional<QByteArray> value = ToolConfValue(confBytes, "default_dma");
    // A missing key and an unknown mode end alike: "*u9" gives "*u4".
    if (value && IsValidDma(QString::fromLatin1(*value))) {
        return QString::fromLatin1(*value);
    }
    return QStringLiteral("*u4");
}
