/*
 * Gives views the rows of one screen-elements list. setColumns also drops the rows, so columns
 * must be set before rows. setColumns, setRows and sort each reset the whole model, which discards
 * view selections. Images come from an optional callback; without one, no row shows an image.
 */
#include "shell/screen/ScreenListModel.h"

#include "shell/base/ResultModel.h"
#include "shell/base/ResultSortProxy.h"

#include <QBrush>

namespace tovix::shell {

ScreenListModel::ScreenListModel(QObject *parent) : QAbstractTableModel(parent) {}

void ScreenListModel::setColumns(QList<ScreenColumn> columns)
{
    beginResetModel();
    m_columns = std::move(columns);
    // Rows built for the old columns would not line up with the new ones, so they go with them.
    m_rows.clear();
    endResetModel();
}

void ScreenListModel::setRows(std::vector<ScreenRow> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

QStringList ScreenListModel::cells(int row) const
{
    // A row outside the list, such as -1 when nothing is selected, gives an empty list instead of
    // reading past the vector.
    return row >= 0 && std::size_t(row) < m_rows.size() ? m_rows[std::size_t(row)].cells
                                                        : QStringList();
}

void ScreenListModel::sort(ScreenTab tab, int column, bool ascending)
{
    beginResetModel();
    // The rows move inside the vector itself, so the whole model is reset around the reorder.
    SortScreenRows(m_rows, tab, column, ascending);
    endResetModel();
}

int ScreenListModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: only the invisible root has children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ScreenListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant ScreenListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || std::size_t(index.row()) >= m_rows.size())
        return {};
    const ScreenRow &row = m_rows[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: // a cell cut off by a narrow column shows its text as a tip
        // A row may hold fewer cells than there are columns; the missing cells show as empty.
        return index.column() < row.cells.size() ? row.cells.at(index.column()) : QString();
    case Qt::DecorationRole:
        // Only column 0 shows an image, and only when a source is set and the row has an index;
        // for example, a toolbar row with image 38 asks the source for image 38.
        if (index.column() == 0 && row.image >= 0 && m_images)
            return m_images(row.image);
        return {};
    case Qt::BackgroundRole:
        // Rows 0, 2, 4 and so on get the shaded brush. Sorting moves the rows themselves, so the
        // stripes stay fixed on screen.
        if (index.row() % 2 == 0)
            return QBrush(ResultSortProxy::evenRowColour());
        return {};
    default:
        return {};
    }
}

QVariant ScreenListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    return ColumnHeading(m_columns, section, orientation, role);
}

} // namespace tovix::shell
