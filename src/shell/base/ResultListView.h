// A result list on screen: the model, its sort proxy and a list view wired together. The
// model is either the owner's RecordModel of typed records (handed over at construction) or,
// for a list of plain texts, a TextRowModel the view makes from the columns.
//
// A click on a heading sorts (unless sorting is off for the list); a double click or Enter
// on a row reports the row's source index (the owner's record). Columns start at their
// preferred widths, narrowed in proportion while they would not fit the list's width, so
// that no column opens outside the window; once the user sizes a column by hand, or asks
// for autofit (every column as wide as its heading and its contents), the widths stay as
// they are. Ctrl+C copies the selected rows, their cells separated by tabs.
#pragma once

#include "shell/base/ResultModel.h"
#include "shell/base/ResultSortProxy.h"

#include <QTreeView>

namespace tovix::shell {

class ResultListView : public QTreeView
{
    Q_OBJECT
public:
    // A list of plain texts (results()).
    explicit ResultListView(QList<ResultColumn> columns, QWidget *parent = nullptr);
    // A list of the owner's records; the view takes the model as a child.
    explicit ResultListView(ResultModel *model, QWidget *parent = nullptr);

    // The rows, whatever their type.
    ResultModel &rows() { return *m_model; }
    const ResultModel &rows() const { return *m_model; }
    // The rows of a list of plain texts (made from columns).
    TextRowModel &results() { return *m_textRows; }
    ResultSortProxy &sorter() { return *m_proxy; }
    // Off: heading clicks do nothing.
    void setSortable(bool on);

    // Every column as wide as the larger of its heading and its contents.
    void autofitColumns();
    // The preferred widths, narrowed in proportion so that every column lies inside the
    // list (none below the width of its heading's text, if the list allows); room left over
    // goes to the stretching column.
    void fitColumnsToWidth();
    // The column that takes the room the preferred widths leave (default: none; the last
    // column then fills the list as the view does by itself).
    void setStretchColumn(int column);
    // The sum of the columns' preferred widths.
    int preferredWidth() const;

    // The source row shown at a view row; -1 outside the list.
    int sourceRow(int viewRow) const;
    // The source rows of the selection, in displayed order.
    QList<int> selectedSourceRows() const;
    // The rows as displayed (sorted), each with the cells of columns (all when empty).
    QList<QStringList> displayedRows(const QList<int> &columns = {}) const;
    // The selected rows, cells joined by tabs, one line each.
    QString selectedRowsText() const;
    void copySelectedRows();
    // Writes the displayed rows (see ResultExport.h); false with the system's text in error.
    bool exportCsv(const QString &path, const QString &headerLine, const QList<int> &columns = {},
                   QString *error = nullptr) const;

signals:
    // A row was double-clicked or entered: its index in the model (the owner's record).
    void rowActivated(int sourceRow);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void onHeaderClicked(int column);

    ResultModel *m_model = nullptr;
    TextRowModel *m_textRows = nullptr; // the model, for a list of plain texts
    ResultSortProxy *m_proxy = nullptr;
    bool m_sortable = true;
    int m_stretchColumn = -1;
    bool m_widthsFixed = false; // sized by hand or autofit: no more fitting
    bool m_fitting = false;     // our own resizing, not the user's
    bool m_userSizing = false;  // a mouse button is down on the headings
};

} // namespace tovix::shell
