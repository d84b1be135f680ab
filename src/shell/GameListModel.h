#pragma once
#include "interpret/ListedGames.h"
#include "interpret/TocParser.h"

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <QVector>

// The games of the last table of contents, one row each, in the tool's order. The rows are the
// parsed structs themselves, so a disk of 30,000 games costs no item objects.
class GameListModel : public QAbstractTableModel, public ListedGames {
    Q_OBJECT
public:
    enum Column { Title, Startup, Size, Type, Flags, ColumnCount };

    explicit GameListModel(QObject* parent = nullptr);

    // Replaces every row with these games (an empty list empties it).
    void SetGames(QVector<interpret::TocGame> games);
    // Removes every row and forgets the disk.
    void Clear();
    // The disk the games were listed from (as an install names its destination) and its free
    // space in MB when the listing gave it (-1 when not).
    void SetDisk(const QString& destination, qint64 freeMb);
    const QString& ListedOn() const override { return listedOn; }
    qint64 FreeMb() const override { return freeMb; }
    const QVector<interpret::TocGame>& Games() const override { return games; }
    // The game of a row of this model (not of a view's sorted or filtered order).
    const interpret::TocGame& Game(int row) const { return games.at(row); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // A key that orders texts the way people read them: case ignored, digit runs by their value
    // ("Game 9" before "Game 10").
    static QString NaturalKey(const QString& text);

private:
    QVector<interpret::TocGame> games;
    QString listedOn;
    qint64 freeMb = -1;
};

// What the game list shows of the model: the games whose title or startup holds the search
// text (case ignored), in the order of the column the user sorted by (the tool's order until
// then); titles and other texts in natural order, sizes by their value.
class GameListFilter : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit GameListFilter(GameListModel& games, QObject* parent = nullptr);

    // Shows only the games that match this text; an empty text shows them all.
    void SetSearch(const QString& text);
    const QString& Search() const { return needle; }
    // "312 games", "1 game", or "12 of 312 games" while a search is typed.
    QString CountText() const;
    // The model row behind a row of the view.
    int GameRow(int viewRow) const;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
    void sort(int column, Qt::SortOrder order) override;

private:
    void forgetKeys();

    GameListModel& model;
    QString needle;
    // Natural-order keys of the column being sorted, built once per sort.
    mutable QVector<QString> keys;
    mutable int keysColumn = -1;
};
