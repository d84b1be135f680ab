/*
 * Serves a list of games to a view as table rows, and filters and sorts them without moving them
 * in the model. SetGames swaps the whole list inside a model reset; the filter listens for the
 * start of that reset and drops its sort keys, so keys of old rows are not compared for new ones.
 * A search runs through SetSearch and filterAcceptsRow, a sort through sort, lessThan and
 * NaturalKey, and GameRow leads from a shown row back to the model's.
 */
#include "shell/GameListModel.h"

#include <algorithm>
#include <utility>

GameListModel::GameListModel(QObject* parent) : QAbstractTableModel(parent) {}

void GameListModel::SetGames(QVector<interpret::TocGame> newGames) {
    beginResetModel();
    games = std::move(newGames);
    endResetModel();
}

void GameListModel::Clear() {
    SetGames({});
    SetDisk(QString(), -1);
}

// No cell shows these two values, so no model signal goes out.
void GameListModel::SetDisk(const QString& destination, qint64 free) {
    listedOn = destination;
    freeMb = free;
}

int GameListModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and the cells of a flat table have no children.
    return parent.isValid() ? 0 : static_cast<int>(games.size());
}

int GameListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant GameListModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= games.size()) {
        return {};
    }
    const interpret::TocGame& game = games.at(index.row());
    switch (index.column()) {
    case Title:
        return game.title;
    case Startup:
        return game.startup;
    case Size:
        return game.size;
    case Type:
        return game.type;
    case Flags:
        return game.flags;
    default:
        return {};
    }
}

QVariant GameListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    switch (section) {
    case Title:
        return QStringLiteral("Game Title");
    case Startup:
        return QStringLiteral("Startup");
    case Size:
        return QStringLiteral("Size");
    case Type:
        return QStringLiteral("Type");
    case Flags:
        return QStringLiteral("Flags");
    default:
        return {};
    }
}

QString GameListModel::NaturalKey(const QString& text) {
    // Each digit run becomes its length (as one character below every printable one) and its
    // digits without leading zeros, so a plain comparison of keys compares numbers by value.
    const QString folded = text.toCaseFolded();
    QString key;
    key.reserve(folded.size() + 4);
    qsizetype i = 0;
    while (i < folded.size()) {
        if (!folded.at(i).isDigit()) {
            key += folded.at(i++);
            continue;
        }
        qsizetype end = i;
        while (end < folded.size() && folded.at(end).isDigit()) {
            ++end;
        }
        qsizetype first = i;
        // Stops before the last digit, so "000" keeps one "0" and still has a length.
        while (first + 1 < end && folded.at(first) == QLatin1Char('0')) {
            ++first;
        }
        const qsizetype digits = end - first;
        // One digit gives U+0002 and two give U+0003, so "9" sorts before "10" on this character
        // alone. Runs of 30 digits or more share U+001F and compare as text.
        key += QChar(static_cast<char16_t>(1 + std::min<qsizetype>(digits, 0x1e)));
        key += QStringView(folded).mid(first, digits);
        i = end;
    }
    return key;
}

GameListFilter::GameListFilter(GameListModel& games, QObject* parent)
    : QSortFilterProxyModel(parent), model(games) {
    setSourceModel(&model);
    // A new list of the same length would pass the size check in lessThan, so this signal is what
    // marks the keys as stale.
    connect(&model, &QAbstractItemModel::modelAboutToBeReset, this, &GameListFilter::forgetKeys);
}

void GameListFilter::forgetKeys() {
    keys.clear();
    keysColumn = -1;
}

void GameListFilter::SetSearch(const QString& text) {
    if (text == needle) {
        return;
    }
    needle = text;
    invalidateRowsFilter();
}

QString GameListFilter::CountText() const {
    const int all = model.rowCount();
    const QString noun = all == 1 ? QStringLiteral("game") : QStringLiteral("games");
    if (needle.isEmpty()) {
        return QString::number(all) + QLatin1Char(' ') + noun;
    }
    // The noun follows the total: one match among 312 reads "1 of 312 games".
    return QString::number(rowCount()) + QStringLiteral(" of ") + QString::number(all) +
           QLatin1Char(' ') + noun;
}

int GameListFilter::GameRow(int viewRow) const {
    return mapToSource(index(viewRow, 0)).row();
}

bool GameListFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    if (needle.isEmpty() || sourceParent.isValid()) {
        return true;
    }
    const interpret::TocGame& game = model.Game(sourceRow);
    return game.title.contains(needle, Qt::CaseInsensitive) ||
           game.startup.contains(needle, Qt::CaseInsensitive);
}

void GameListFilter::sort(int column, Qt::SortOrder order) {
    // Sorting the same column again, such as in the other direction, keeps its keys.
    if (column != keysColumn) {
        forgetKeys();
    }
    QSortFilterProxyModel::sort(column, order);
}

bool GameListFilter::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    const int column = left.column();
    const interpret::TocGame& a = model.Game(left.row());
    const interpret::TocGame& b = model.Game(right.row());
    // Size is shown as text, so it is compared by the number in sizeKb and needs no keys.
    if (column == GameListModel::Size) {
        return a.sizeKb < b.sizeKb;
    }
    // Both indexes are the model's own, so the keys cover hidden rows too, and a changed search
    // can reuse them.
    if (keysColumn != column || keys.size() != model.rowCount()) {
        keys.clear();
        keys.reserve(model.rowCount());
        for (int row = 0; row < model.rowCount(); ++row) {
            keys.append(GameListModel::NaturalKey(model.data(model.index(row, column)).toString()));
        }
        keysColumn = column;
    }
    return keys.at(left.row()) < keys.at(right.row());
}
