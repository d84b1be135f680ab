/*
 * Finds a game's title in the user's list and the disc database, parsing either file anew only
 * when its path, time or size differs from the stamp of the last read. Choose refreshes first, so
 * a changed setting or an edited file counts at the next lookup. The parsed tables stay in members
 * and are lent to ChooseTitle by pointer.
 */
#include "panels/TitleLookup.h"

#include "settings/HdlDumpConf.h"
#include "shell/GuiSettings.h"

#include <QFile>
#include <QFileInfo>

namespace {
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return !path.isEmpty() && file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The disc database that hdl_dump.conf names (the tool's own default when it names none).
QString DiscDatabasePath() {
    QString conf = ReadSetting(QStringLiteral("hdl_config"));
    if (conf.isEmpty()) {
        conf = DefaultHdlDumpConfPath();
    }
    QByteArray bytes;
    if (!ReadBytesFile(conf, bytes)) {
        return {};
    }
    HdlDumpConfValues values;
    ApplyHdlDumpConfText(bytes, values);
    return values.discDatabase;
}
} // namespace

TitleLookup::Stamp TitleLookup::StampOf(const QString& path) {
    const QFileInfo info(path);
    return {path, info.exists() ? info.lastModified() : QDateTime(),
            info.exists() ? info.size() : -1};
}

void TitleLookup::refresh() {
    userPath = ReadSetting(QStringLiteral("TitlesFile"));
    const Stamp user = StampOf(userPath);
    // An unset path gives a stamp equal to the default one, so nothing is read and the list stays
    // empty.
    if (!(user == userStamp)) {
        userStamp = user;
        userList = titles::ParseTitleList(ReadAll(userPath));
    }
    const Stamp base = StampOf(DiscDatabasePath());
    if (!(base == databaseStamp)) {
        databaseStamp = base;
        database = titles::ParseDiscDatabase(ReadAll(base.path));
    }
}

titles::ChosenTitle TitleLookup::Choose(const QString& startup, const QString& volumeLabel,
                                        const QString& fileName) {
    refresh();
    const titles::TitleSources sources{&userList, &database};
    return titles::ChooseTitle(sources, startup, volumeLabel, fileName);
}
