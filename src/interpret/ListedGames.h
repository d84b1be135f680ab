#pragma once
#include "interpret/TocParser.h"

#include <QString>
#include <QVector>

// The games of the last table of contents as the job run checks its queue against them: the
// game list keeps them, the runner reads them without knowing the list.
class ListedGames {
public:
    // The disk the games were listed from, as an install names its destination.
    virtual const QString& ListedOn() const = 0;
    // Its free space in MB when the listing gave it, else -1.
    virtual qint64 FreeMb() const = 0;
    virtual const QVector<interpret::TocGame>& Games() const = 0;

protected:
    ~ListedGames() = default;
};
