// The rows of a result list (errors, search hits, variable usages, backups, ...) as a table
// model. ResultModel is what every list shares: the columns (heading, kind, width) and the
// text and sort value of each cell. RecordModel<Row> holds the rows themselves as the
// tool's own records (a SearchRow, a BackupRow ...) and reads each cell through its
// column's accessor, so source row i is simply record i: no cells copied beside the
// records, no index kept in step by hand.
//
// A column's kind says how it sorts and what its value is (ResultSortProxy.h): a number
// column's accessor gives a qint64, a date/time column's a QDateTime; a column without a
// value accessor derives its value from its text. Export and copying use the texts.
//
// The model knows nothing of sorting or colours: ResultSortProxy sorts it by the values and
// paints the grey rows; ResultListView shows it.
#pragma once

#include <QAbstractTableModel>
#include <QIcon>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <vector>

namespace tovix::shell {

// How a column sorts.
enum class ColumnKind {
    Text,     // ignoring case
    Number,   // by the number (a text column: its leading integer, "12 abc" is 12; none is 0)
    DateTime, // by date and time (a text column: "%d.%m.%Y", optionally " %H:%M[:%S]")
    Position, // the numbers in it, one after the other: "(10,3)" after "(9,12)"
    Unsorted, // a click on it does not sort
};

struct ResultColumn
{
    QString heading;
    ColumnKind kind = ColumnKind::Text;
    int width = 100; // preferred width in pixels
    // The direction of the first click on the heading (later clicks reverse it).
    Qt::SortOrder firstOrder = Qt::AscendingOrder;
};

// The role the sort proxy reads a cell's value with.
inline constexpr int kSortValueRole = Qt::UserRole + 40;

// The value of a text cell for its column's kind: qint64, QDateTime, QList<qint64> or the
// text itself.
QVariant ValueOfText(ColumnKind kind, const QString &text);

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
    // The text of a cell as shown, copied and exported; empty outside the list.
    virtual QString text(int row, int column) const = 0;
    QString cell(int row, int column) const { return text(row, column); }
    // What the cell sorts by (see ValueOfText for the types).
    virtual QVariant sortValue(int row, int column) const;
    virtual void clear() = 0;

    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

protected:
    // The image shown in a row's first cell; none by default.
    virtual QIcon rowIcon(int) const { return {}; }
    bool validCell(int row, int column) const
    {
        return row >= 0 && row < rowCount() && column >= 0 && column < m_columns.size();
    }

private:
    QList<ResultColumn> m_columns;
};

// One column of a list of records: how it looks, its text and (optionally) its value.
template <class Row> struct RecordColumn
{
    ResultColumn look;
    std::function<QString(const Row &)> text;
    std::function<QVariant(const Row &)> value; // empty: ValueOfText(kind, text)
};

template <class Row> class RecordModel : public ResultModel
{
public:
    explicit RecordModel(QList<RecordColumn<Row>> columns, QObject *parent = nullptr)
        : ResultModel(looksOf(columns), parent), m_accessors(std::move(columns))
    {}

    // Appends records at the end, as one insertion.
    void append(std::vector<Row> rows)
    {
        if (rows.empty())
            return;
        const int first = int(m_rows.size());
        beginInsertRows({}, first, first + int(rows.size()) - 1);
        for (Row &row : rows)
            m_rows.push_back(std::move(row));
        endInsertRows();
    }
    void append(Row row)
    {
        std::vector<Row> one;
        one.push_back(std::move(row));
        append(std::move(one));
    }
    void clear() override
    {
        beginResetModel();
        m_rows.clear();
        endResetModel();
    }
    const std::vector<Row> &records() const { return m_rows; }
    // The record of a source row; null outside the list.
    const Row *record(int row) const
    {
        return row >= 0 && size_t(row) < m_rows.size() ? &m_rows[size_t(row)] : nullptr;
    }
    void setRowIcon(std::function<QIcon(const Row &)> icon) { m_icon = std::move(icon); }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    QString text(int row, int column) const override
    {
        if (!validCell(row, column) || !m_accessors.at(column).text)
            return {};
        return m_accessors.at(column).text(m_rows[size_t(row)]);
    }
    QVariant sortValue(int row, int column) const override
    {
        if (validCell(row, column) && m_accessors.at(column).value)
            return m_accessors.at(column).value(m_rows[size_t(row)]);
        return ResultModel::sortValue(row, column);
    }

protected:
    QIcon rowIcon(int row) const override
    {
        return m_icon && size_t(row) < m_rows.size() ? m_icon(m_rows[size_t(row)]) : QIcon();
    }

private:
    static QList<ResultColumn> looksOf(const QList<RecordColumn<Row>> &columns)
    {
        QList<ResultColumn> looks;
        for (const RecordColumn<Row> &c : columns)
            looks.append(c.look);
        return looks;
    }

    QList<RecordColumn<Row>> m_accessors;
    std::vector<Row> m_rows;
    std::function<QIcon(const Row &)> m_icon;
};

// A list whose rows are plain texts, one per column (lists that keep no record of their own).
class TextRowModel : public RecordModel<QStringList>
{
public:
    explicit TextRowModel(const QList<ResultColumn> &columns, QObject *parent = nullptr);

    // Missing cells are empty.
    void appendRows(const QList<QStringList> &rows);
    void appendRow(const QStringList &cells) { appendRows({cells}); }
};

} // namespace tovix::shell
