#include "jobs/InstallChecks.h"

#include "tool/ByteText.h"
#include "tool/Paths.h"

#include <QFileInfo>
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

QString ZsoSibling(const QString& imagePath) {
    const QString suffix = QFileInfo(imagePath).suffix();
    static const QStringList shadowed = {QStringLiteral("iso"), QStringLiteral("cue"),
                                         QStringLiteral("bin")};
    if (!shadowed.contains(suffix, Qt::CaseInsensitive)) {
        return {};
    }
    // The tool swaps the suffix as it was typed for a lower-case "zso".
    const QString sibling = imagePath.left(imagePath.size() - suffix.size()) + QStringLiteral("zso");
    return FileExists(sibling) ? sibling : QString();
}

QString ZsoSiblingText(const QString& imagePath, const QString& zsoPath) {
    return QStringLiteral("hdl_dump will install %1 instead of %2, because it lies in the same "
                          "folder. Move or rename one of them.")
        .arg(QFileInfo(zsoPath).fileName(), QFileInfo(imagePath).fileName());
}
