/*
 * Wires a result model to a ResultSortProxy and shows it as a flat, read-only list that selects
 * whole rows, mapping view rows back to source rows for activation, copying and CSV export. Column
 * widths follow three flags. m_fitting marks resizes the view makes itself. m_userSizing is set by
 * an event filter while a mouse button is down on the heading strip. A sectionResized seen with
 * m_userSizing set and m_fitting clear sets m_widthsFixed, which stops resize and show events from
 * refitting; autofitColumns sets it too.
 */
#include "shell/base/ResultListView.h"

#include "shell/base/ResultExport.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>

#include <algorithm>

namespace tovix::shell {

ResultListView::ResultListView(QList<ResultColumn> columns, QWidget *parent)
    : ResultListView(new TextRowModel(columns), parent)
{
    // The delegating constructor has already stored the new TextRowModel in m_model, so this cast
    // only keeps a typed pointer for results(); with the other constructor m_textRows stays null.
    m_textRows = static_cast<TextRowModel *>(m_model);
}

ResultListView::ResultListView(ResultModel *model, QWidget *parent) : QTreeView(parent)
{
    m_model = model;
    // As the model's QObject parent, the view deletes it along with itself.
    m_model->setParent(this);
    m_proxy = new ResultSortProxy(this);
    // The proxy keeps its own column list, so it reads kinds and first orders without asking the
    // model.
    m_proxy->setColumns(m_model->columns());
    m_proxy->setSourceModel(m_model);
    setModel(m_proxy);

    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setAlternatingRowColors(false); // the proxy paints the even rows
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);

    QHeaderView *head = header();
    head->setStretchLastSection(true);
    head->setSectionsClickable(true);
    head->setSortIndicatorShown(false);
    // Initial widths are set with m_fitting on, so the sectionResized handler below does not take
    // them for user sizing.
    m_fitting = true;
    for (int c = 0; c < m_model->columnCount(); ++c)
        head->resizeSection(c, m_model->columns().at(c).width);
    m_fitting = false;
    // This filter is what tells a drag on a heading divider apart from resizes the view makes
    // itself; see eventFilter.
    head->viewport()->installEventFilter(this);
    connect(head, &QHeaderView::sectionClicked, this, &ResultListView::onHeaderClicked);
    connect(head, &QHeaderView::sectionResized, this, [this] {
        // Only a resize during a mouse press on the headings, outside our own fitting, freezes the
        // widths: dragging a divider sets m_widthsFixed, a window resize does not.
        if (m_userSizing && !m_fitting)
            m_widthsFixed = true;
    });
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        // index is a proxy index; sourceRow maps it to the model's row, or -1 when it maps
        // nowhere.
        const int row = sourceRow(index.row());
        if (row >= 0)
            emit rowActivated(row);
    });
}

void ResultListView::setSortable(bool on)
{
    m_sortable = on;
}

void ResultListView::onHeaderClicked(int column)
{
    if (!m_sortable)
        return;
    // sortByClick returns nullopt for an Unsorted or out-of-range column, and then the indicator
    // is left as it was.
    if (const std::optional<Qt::SortOrder> order = m_proxy->sortByClick(column)) {
        // The indicator is hidden at construction and appears only once a sort has happened.
        header()->setSortIndicatorShown(true);
        header()->setSortIndicator(column, *order);
    }
}

void ResultListView::autofitColumns()
{
    // Set first, so later resize and show events no longer overwrite the widths fitted here.
    m_widthsFixed = true;
    m_fitting = true;
    for (int c = 0; c < m_model->columnCount(); ++c)
        resizeColumnToContents(c);
    m_fitting = false;
}

void ResultListView::fitColumnsToWidth()
{
    const QList<ResultColumn> &columns = m_model->columns();
    if (columns.isEmpty())
        return;
    const int available = viewport()->width();
    const int preferred = preferredWidth();
    m_fitting = true;
    for (int c = 0; c < columns.size(); ++c) {
        int width = columns.at(c).width;
        // When the preferred total exceeds the viewport, each column scales by available/preferred
        // but not below its heading's size hint: widths 200 and 100 (preferred 300) in a 150-pixel
        // viewport become 100 and 50, or the hint if larger. The qint64 product keeps
        // width*available from overflowing int.
        if (preferred > available && preferred > 0) {
            const int least = header()->sectionSizeHint(c);
            width = std::max(least, int(qint64(width) * available / preferred));
        } else if (c == m_stretchColumn) {
            width += available - preferred;
        }
        header()->resizeSection(c, width);
    }
    m_fitting = false;
}

void ResultListView::setStretchColumn(int column)
{
    m_stretchColumn = column;
    // A negative column hands the spare room back to Qt's last-section stretch; otherwise that
    // stretch is turned off so the chosen column takes the room.
    header()->setStretchLastSection(column < 0);
    if (!m_widthsFixed)
        fitColumnsToWidth();
}

int ResultListView::preferredWidth() const
{
    int preferred = 0;
    for (const ResultColumn &c : m_model->columns())
        preferred += c.width;
    return preferred;
}

int ResultListView::sourceRow(int viewRow) const
{
    // An out-of-range viewRow gives an invalid proxy index, which maps to an invalid source index
    // and so to -1.
    const QModelIndex source = m_proxy->mapToSource(m_proxy->index(viewRow, 0));
    return source.isValid() ? source.row() : -1;
}

QList<int> ResultListView::selectedSourceRows() const
{
    QList<int> viewRows;
    for (const QModelIndex &index : selectionModel()->selectedRows())
        viewRows.append(index.row());
    // selectedRows comes in selection order; sorting by view row puts the source rows in displayed
    // order.
    std::sort(viewRows.begin(), viewRows.end());
    QList<int> rows;
    for (int viewRow : viewRows)
        rows.append(sourceRow(viewRow));
    return rows;
}

QList<QStringList> ResultListView::displayedRows(const QList<int> &columns) const
{
    // An empty list means every column, in model order.
    QList<int> wanted = columns;
    if (wanted.isEmpty()) {
        for (int c = 0; c < m_model->columnCount(); ++c)
            wanted.append(c);
    }
    QList<QStringList> rows;
    for (int r = 0; r < m_proxy->rowCount(); ++r) {
        QStringList cells;
        for (int c : wanted)
            cells.append(m_model->text(sourceRow(r), c));
        rows.append(cells);
    }
    return rows;
}

QString ResultListView::selectedRowsText() const
{
    QString text;
    for (int row : selectedSourceRows()) {
        QStringList cells;
        for (int c = 0; c < m_model->columnCount(); ++c)
            cells.append(m_model->text(row, c));
        // Every row, including the last, ends with a newline, so two selected rows of three cells
        // give two tab-separated lines.
        text += cells.join(u'\t') + u'\n';
    }
    return text;
}

void ResultListView::copySelectedRows()
{
    const QString text = selectedRowsText();
    // With nothing selected the text is empty and the clipboard is left unchanged.
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

bool ResultListView::exportCsv(const QString &path, const QString &headerLine,
                               const QList<int> &columns, QString *error) const
{
    // Rows come from displayedRows, so a sorted list is written in its sorted order.
    return WriteCsvFile(path, headerLine, displayedRows(columns), error);
}

bool ResultListView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == header()->viewport()) {
        // A press or double click on the heading strip starts a possible user resize, and the
        // release ends it. The event is passed on in every case, so the header still handles it.
        if (event->type() == QEvent::MouseButtonPress ||
            event->type() == QEvent::MouseButtonDblClick)
            m_userSizing = true;
        else if (event->type() == QEvent::MouseButtonRelease)
            m_userSizing = false;
    }
    return QTreeView::eventFilter(watched, event);
}

void ResultListView::keyPressEvent(QKeyEvent *event)
{
    // Handled before QTreeView sees the key, so the copy is always the tab-separated selection
    // text.
    if (event->matches(QKeySequence::Copy)) {
        copySelectedRows();
        return;
    }
    // Enter activates the current row as a double click does; the key is consumed even when the
    // row maps to -1.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        currentIndex().isValid()) {
        const int row = sourceRow(currentIndex().row());
        if (row >= 0)
            emit rowActivated(row);
        return;
    }
    QTreeView::keyPressEvent(event);
}

void ResultListView::resizeEvent(QResizeEvent *event)
{
    // The base resize can resize the stretched last section; m_fitting keeps that from counting as
    // user sizing.
    m_fitting = true;
    QTreeView::resizeEvent(event);
    m_fitting = false;
    // While hidden, nothing is fitted; showEvent does the first fit.
    if (!m_widthsFixed && isVisible())
        fitColumnsToWidth();
}

void ResultListView::showEvent(QShowEvent *event)
{
    QTreeView::showEvent(event);
    if (!m_widthsFixed)
        fitColumnsToWidth();
}

} // namespace tovix::shell
