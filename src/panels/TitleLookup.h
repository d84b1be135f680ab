#pragma once
#include "settings/GameTitles.h"

#include <QDateTime>
#include <QString>

// The title sources as the settings name them now: the "Game titles file" of config.cfg and
// the disc database that hdl_dump.conf names. Each file is read again only when it changed.
class TitleLookup {
public:
    // The title for a game (fileName only for images added many at once).
    titles::ChosenTitle Choose(const QString& startup, const QString& volumeLabel,
                               const QString& fileName = QString());
    // Lines of the user's title list that could not be read, as of the last lookup.
    int MalformedLines() const { return userList.malformedLines; }
    // The user's title list file as of the last lookup ("" when none is set).
    const QString& TitlesFile() const { return userPath; }

private:
    struct Stamp {
        QString path;
        QDateTime modified;
        qint64 size = -1;
        bool operator==(const Stamp&) const = default;
    };
    static Stamp StampOf(const QString& path);
    void refresh();

    QString userPath;
    Stamp userStamp;
    titles::TitleList userList;
    Stamp databaseStamp;
    QHash<QString, titles::DiscDatabaseEntry> database;
};
