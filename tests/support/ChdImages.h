// CHD images for the tests, made with chdman from a small PS2 ISO of the stand-in tool, and the
// reason to skip where chdman is not installed.
#pragma once
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace test_support {

// Empty when chdman can be run; else why the CHD tests are skipped.
inline QString ChdmanMissingReason() {
    return QStandardPaths::findExecutable(QStringLiteral("chdman")).isEmpty()
               ? QStringLiteral("chdman is not installed (Debian package mame-tools)")
               : QString();
}

// Makes `iso` (a PS2 disc of sizeKb naming startup in SYSTEM.CNF) and from it `chd`, CD-form
// (createcd) or raw (createraw); true when both were made.
inline bool MakeChd(const QString& chd, const QString& iso, const QString& startup,
                    const QString& volume, int sizeKb, bool cdForm = true) {
    QDir().mkpath(QFileInfo(chd).absolutePath());
    QDir().mkpath(QFileInfo(iso).absolutePath());
    QProcess make;
    make.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    make.start(QStringLiteral(PS2DECK_SIM_PATH),
               {QStringLiteral("--sim-make-iso"), iso, startup, volume, QString::number(sizeKb)});
    if (!make.waitForFinished(30000) || make.exitCode() != 0) {
        return false;
    }
    QProcess chdman;
    chdman.setStandardOutputFile(QProcess::nullDevice());
    chdman.setStandardErrorFile(QProcess::nullDevice());
    const QStringList arguments =
        cdForm ? QStringList{QStringLiteral("createcd"), QStringLiteral("-i"), iso,
                             QStringLiteral("-o"), chd}
               : QStringList{QStringLiteral("createraw"), QStringLiteral("-i"), iso,
                             QStringLiteral("-o"), chd, QStringLiteral("-hs"),
                             QStringLiteral("4096"), QStringLiteral("-us"),
                             QStringLiteral("2048")};
    chdman.start(QStringLiteral("chdman"), arguments);
    return chdman.waitForFinished(60000) && chdman.exitStatus() == QProcess::NormalExit &&
           chdman.exitCode() == 0;
}

} // namespace test_support
