// Reading and clicking the rows of a list view through its model, the same way for the game list
// (a view over a model) and the job list (a tree widget).
#pragma once
#include <QAbstractItemModel>
#include <QStringList>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

namespace test_support {

// The rows the view shows, in its order.
inline int RowCount(const QTreeView* view) {
    return view->model()->rowCount();
}

// The texts of every column of one shown row (0-based), empty when there is no such row.
inline QStringList RowTexts(const QTreeView* view, int row) {
    const QAbstractItemModel* model = view->model();
    QStringList cells;
    if (row < 0 || row >= model->rowCount()) {
        return cells;
    }
    for (int c = 0; c < model->columnCount(); ++c) {
        cells << model->index(row, c).data().toString();
    }
    return cells;
}

// One column of every shown row, in the view's order (the titles for column 0).
inline QStringList ColumnTexts(const QTreeView* view, int column = 0) {
    const QAbstractItemModel* model = view->model();
    QStringList texts;
    for (int r = 0; r < model->rowCount(); ++r) {
        texts << model->index(r, column).data().toString();
    }
    return texts;
}

// The header captions of the view's columns.
inline QStringList HeaderTexts(const QTreeView* view) {
    const QAbstractItemModel* model = view->model();
    QStringList texts;
    for (int c = 0; c < model->columnCount(); ++c) {
        texts << model->headerData(c, Qt::Horizontal).toString();
    }
    return texts;
}

// Clicks a shown row (0-based) of a visible view as the user does, with the keys held (Ctrl or
// Shift to add to the selection).
inline void ClickRow(QTreeView* view, int row, Qt::KeyboardModifiers keys = Qt::NoModifier) {
    ASSERT_TRUE(view->isVisible());
    const QModelIndex index = view->model()->index(row, 0);
    ASSERT_TRUE(index.isValid()) << "no row " << row;
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, keys, view->visualRect(index).center());
}

} // namespace test_support
