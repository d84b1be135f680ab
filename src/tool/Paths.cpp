/*
 * Derives the paths of the tool and its settings file from one folder, the override when set and
 * otherwise the executable's. Each call works the folder out again, so a changed override shows in
 * the next path.
 */
#include "tool/Paths.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {
QString& appDirOverride() {
    static QString folder;
    return folder;
}

QString withSlash(QString folder) {
    if (!folder.endsWith(QLatin1Char('/'))) {
        folder += QLatin1Char('/');
    }
    return folder;
}
} // namespace

QString AppDir() {
    if (!appDirOverride().isEmpty()) {
        return withSlash(appDirOverride());
    }
    // Qt needs the application object to exist before this call.
    return withSlash(QCoreApplication::applicationDirPath());
}

QString ToolPath() { return AppDir() + QStringLiteral("hdl_dump"); }

QString ConfigPath() { return AppDir() + QStringLiteral("config.cfg"); }

bool FileExists(const QString& path) {
    if (path.isEmpty()) {
        return false;
    }
    const QFileInfo info(path);
    return info.exists() && info.isFile();
}

void SetAppDirForTests(const QString& folder) { appDirOverride() = folder; }
