// The rows of a result list (errors, search hits, variable usages, ...) as a table model:
// each row is the texts of its cells, in the order they were added. Rows come in batches;
// the owner keeps its own records in the same order, so source row i is record i.
//
// The model knows nothing of sorting or colours: ResultSortProxy sorts it by the kind of
// each column and paints the grey rows; ResultListView shows it.
#pragma once

#include <QAbstractTableModel>
#include <QIcon>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace tovix::shell {

// How a column sorts.
enum class ColumnKind {
    Text,     // ignoring case
    Number,   // by the leading integer ("12 abc" is 12; no number is 0)
    Date,     // "%d.%m.%Y"
    Position, // the numbers in it, one after the other: "(10,3)" after "(9,12)"
    Unsorted, // a click on it does not sort
};

struct ResultColumn
{
    QString heading;
    ColumnKind kind = ColumnKind::Text;
    int width = 100; // preferred width in pixels
};

// The headings of a list's columns (anything with a `heading` per column), left-aligned as
// every list of the editor shows them.
template <typename Columns>
QVariant ColumnHeading(const Columns &columns, int section, Qt::Orientation orientation, int role)
{
    if (orientation != Qt::Horizontal || section < 0 || section >= int(columns.size()))
        return {};
    if (role == Qt::DisplayRole)
        return columns.at(section).heading;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

class ResultModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit ResultModel(QList<ResultColumn> columns, QObject *parent = nullptr);

    const QList<ResultColumn> &columns() const { return m_columns; }
    // Appends rows at the end, as one insertion. Missing cells are empty.
    void appendRows(const QList<QStringList> &rows);
    void appendRow(const QStringList &cells) { appendRows({cells}); }
    void clear();
    QString cell(int row, int column) const;
    // The image shown in a row's first cell (a list whose rows carry a kind); none by default.
    void setRowIcon(std::function<QIcon(int row)> icon) { m_rowIcon = std::move(icon); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QList<ResultColumn> m_columns;
    QList<QStringList> m_rows;
    std::function<QIcon(int row)> m_rowIcon;
};

} // namespace tovix::shell
