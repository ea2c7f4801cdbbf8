/*
 * Orders cells by values chosen for each column kind, with the case-insensitive text breaking
 * ties, and keeps a sort direction per column for heading clicks. lessThan reads kSortValueRole
 * from the source and falls back to ValueOfText on the display text when no value comes, then
 * hands both to CompareValues. data adds a grey background to even displayed rows. Dynamic sorting
 * keeps inserted rows in their sorted place.
 */
#include "shell/base/ResultSortProxy.h"

#include <QColor>
#include <QDateTime>

namespace tovix::shell {
namespace {

template <class T> int threeWay(const T &a, const T &b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

int CompareValues(ColumnKind kind, const QVariant &a, const QVariant &b, QStringView textA,
                  QStringView textB)
{
    switch (kind) {
    case ColumnKind::Number:
        return threeWay(a.toLongLong(), b.toLongLong());
    case ColumnKind::DateTime: {
        // Cells that hold no date come first, among themselves by text.
        const QDateTime da = a.toDateTime();
        const QDateTime db = b.toDateTime();
        // A valid date sorts after an invalid one; two invalid dates fall through to the text
        // comparison.
        if (da.isValid() != db.isValid())
            return da.isValid() ? 1 : -1;
        if (da.isValid())
            return threeWay(da, db);
        break;
    }
    case ColumnKind::Position: {
        // QList's operator< compares element by element, so (9,12) comes before (10,3) and (10)
        // before (10,3).
        const int byNumbers = threeWay(a.value<QList<qint64>>(), b.value<QList<qint64>>());
        if (byNumbers != 0)
            return byNumbers;
        break;
    }
    case ColumnKind::Text:
    case ColumnKind::Unsorted:
        break;
    }
    // Collapses compare's magnitude to -1, 0 or 1.
    const int byText = textA.compare(textB, Qt::CaseInsensitive);
    return byText < 0 ? -1 : (byText > 0 ? 1 : 0);
}

int CompareCells(ColumnKind kind, QStringView a, QStringView b)
{
    const QString ta = a.toString();
    const QString tb = b.toString();
    // The views are copied to QString because ValueOfText takes a QString.
    return CompareValues(kind, ValueOfText(kind, ta), ValueOfText(kind, tb), a, b);
}

ResultSortProxy::ResultSortProxy(QObject *parent) : QSortFilterProxyModel(parent)
{
    setDynamicSortFilter(true);
}

void ResultSortProxy::setColumns(QList<ResultColumn> columns)
{
    m_columns = std::move(columns);
}

ColumnKind ResultSortProxy::kind(int column) const
{
    return column >= 0 && column < m_columns.size() ? m_columns.at(column).kind : ColumnKind::Text;
}

std::optional<Qt::SortOrder> ResultSortProxy::sortByClick(int column)
{
    if (kind(column) == ColumnKind::Unsorted || column < 0 || column >= columnCount())
        return std::nullopt;
    const Qt::SortOrder first =
        column < m_columns.size() ? m_columns.at(column).firstOrder : Qt::AscendingOrder;
    // The first click uses the column's firstOrder; later clicks flip the stored direction, so a
    // descending-first column goes descending, ascending, descending.
    const auto last = m_lastOrder.constFind(column);
    const Qt::SortOrder order =
        last == m_lastOrder.constEnd()
            ? first
            : (*last == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder);
    m_lastOrder.insert(column, order);
    sort(column, order);
    return order;
}

QVariant ResultSortProxy::data(const QModelIndex &index, int role) const
{
    // index is a proxy row, so the stripes follow the displayed order after every sort.
    if (role == Qt::BackgroundRole && index.isValid() && index.row() % 2 == 0)
        return evenRowColour();
    return QSortFilterProxyModel::data(index, role);
}

QColor ResultSortProxy::evenRowColour()
{
    return QColor(220, 220, 220);
}

bool ResultSortProxy::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    // The kind comes from left's column; both indexes of a sort comparison lie in the same column.
    const ColumnKind k = kind(left.column());
    QVariant va = left.data(kSortValueRole);
    QVariant vb = right.data(kSortValueRole);
    const QString ta = left.data(Qt::DisplayRole).toString();
    const QString tb = right.data(Qt::DisplayRole).toString();
    // A source model of another kind gives no values: they come from the texts.
    if (!va.isValid())
        va = ValueOfText(k, ta);
    if (!vb.isValid())
        vb = ValueOfText(k, tb);
    return CompareValues(k, va, vb, ta, tb) < 0;
}

} // namespace tovix::shell
