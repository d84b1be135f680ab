// CHD images for the tests, made with chdman from a small PS2 ISO of the stand-in tool, and the
// reason to skip where chdman is not installed.
#pragma once
#include <QDir>
#include <QFile>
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
    // No time-out of its own: on a busy machine making a 64 MB CHD can take long, and the test's
    // own time limit ends a chdman that hangs.
    if (!make.waitForFinished(-1) || make.exitCode() != 0) {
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
    return chdman.waitForFinished(-1) && chdman.exitStatus() == QProcess::NormalExit &&
           chdman.exitCode() == 0;
}

// Puts a chdman first on PATH (in folder, made here) that runs the real one and, for an unpack,
// stays afterwards until it is ended, at most a minute: the unpack is then certainly still
// running when a test cancels it, however quickly the real chdman got through the image on a
// busy machine. Empty when chdman is missing or the folder cannot be written.
inline QString HoldChdmanAfterUnpack(const QString& folder) {
    const QString real = QStandardPaths::findExecutable(QStringLiteral("chdman"));
    if (real.isEmpty() || !QDir().mkpath(folder)) {
        return {};
    }
    QString quoted = real;
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    QFile script(QDir(folder).filePath(QStringLiteral("chdman")));
    if (!script.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return {};
    }
    script.write("#!/bin/sh\n'" + quoted.toUtf8() +
                 "' \"$@\"\n"
                 "status=$?\n"
                 "case \"$1\" in extract*) sleep 60 ;; esac\n"
                 "exit $status\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("PATH", (folder + QLatin1Char(':')).toUtf8() + qgetenv("PATH"));
    return script.fileName();
}

} // namespace test_support
