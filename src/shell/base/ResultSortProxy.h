// Sorting and row colours of a result list.
//
// A click on a column's heading sorts by that column; each column keeps its own direction:
// its first click sorts in the column's first order (ascending unless the column says
// otherwise, as a "created" column that shows the newest first), every later one reverses
// it. Cells compare by the values the model gives for the column's kind (ResultModel.h);
// equal cells keep their order. Rows added while the list is sorted go to their sorted place.
//
// Every shown row with an even index (0, 2, 4, ... counted as displayed) is painted light
// grey (red, green and blue 220) for each of its cells.
#pragma once

#include "shell/base/ResultModel.h"

#include <QHash>
#include <QSortFilterProxyModel>

#include <optional>

namespace tovix::shell {

// Compares two cells of a column of that kind by their values (ValueOfText's types), the
// texts deciding where the values cannot: negative, zero or positive.
int CompareValues(ColumnKind kind, const QVariant &a, const QVariant &b, QStringView textA,
                  QStringView textB);
// The same for two texts.
int CompareCells(ColumnKind kind, QStringView a, QStringView b);

class ResultSortProxy : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit ResultSortProxy(QObject *parent = nullptr);

    // The columns' kinds and first orders (a missing column is Text, ascending).
    void setColumns(QList<ResultColumn> columns);
    ColumnKind kind(int column) const;
    // A click on the heading of column: sorts it and returns the direction used; nullopt
    // for an unsorted column (nothing changes).
    std::optional<Qt::SortOrder> sortByClick(int column);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    static QColor evenRowColour();

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    QList<ResultColumn> m_columns;
    QHash<int, Qt::SortOrder> m_lastOrder; // per column, once clicked
};

} // namespace tovix::shell
