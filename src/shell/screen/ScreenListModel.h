// The rows of one list of the screen-elements window as a table model whose columns change
// with the tab: cell texts, the image of rows that have one (in column 0), and the light
// grey of every row with an even index. Sorting reorders the rows themselves
// (SortScreenRows), so a row's index is where it stands.
#pragma once

#include "shell/screen/ScreenElementRows.h"

#include <QAbstractTableModel>
#include <QPixmap>

#include <functional>

namespace tovix::shell {

class ScreenListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // The image of an index in the icon strip.
    using ImageSource = std::function<QPixmap(int index)>;

    explicit ScreenListModel(QObject *parent = nullptr);

    void setImageSource(ImageSource images) { m_images = std::move(images); }
    // New columns (and no rows).
    void setColumns(QList<ScreenColumn> columns);
    const QList<ScreenColumn> &columns() const { return m_columns; }
    void setRows(std::vector<ScreenRow> rows);
    void clearRows() { setRows({}); }
    const std::vector<ScreenRow> &rows() const { return m_rows; }
    QStringList cells(int row) const;
    void sort(ScreenTab tab, int column, bool ascending);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QList<ScreenColumn> m_columns;
    std::vector<ScreenRow> m_rows;
    ImageSource m_images;
};

} // namespace tovix::shell
