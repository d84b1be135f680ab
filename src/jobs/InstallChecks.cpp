#include "jobs/InstallChecks.h"

#include "tool/ByteText.h"

#include <QStringList>

QString GameNameLengthProblem(const QString& name) {
    // The tool stores and compares bytes, so "é" counts twice, and a byte kept from a listed
    // title once.
    const qsizetype bytes = bytetext::Encode(name).size();
    if (bytes <= kMaxGameNameBytes) {
        return {};
    }
    return QStringLiteral("A game name may have at most %1 bytes (this one has %2).")
        .arg(kMaxGameNameBytes)
        .arg(bytes);
}

bool StartupFileIsValid(const QString& startup) {
    for (const QChar c : startup) {
        if (c.isSpace() || c == QLatin1Char('"')) {
            return false;
        }
    }
    // What the tool reads as flags ("+1", "0x05"), a DMA mode ("*u4"), a slice ("@1") or an
    // option ("-hide") instead of a startup file.
    static const QStringList optionStarts = {QStringLiteral("+"), QStringLiteral("*"),
                                             QStringLiteral("@"), QStringLiteral("-"),
                                             QStringLiteral("0x")};
    for (const QString& start : optionStarts) {
        if (startup.startsWith(start)) {
            return false;
        }
    }
    return true;
}

QString InvalidStartupText() {
    return QStringLiteral("The startup file name is not valid. It looks like SLUS_203.12.");
}
