/*
 * Builds the screen-elements tool window by hand: a tab bar, two list views over ScreenListModel,
 * three option boxes, two buttons and two labels, all placed by layOut at each resize. Each fill
 * has the host link fetch the current tab's list and turns the records into rows with the
 * ScreenElementRows builders. The models keep only strings, so showOccurrences fetches the element
 * records again to search the active view's text. The option boxes and options() meet only through
 * the settings. The constructor sets the columns before Refresh, sorts once, then lays out.
 */
#include "shell/screen/DialogSapScreenElements.h"

#include "core/Settings.h"
#include "core/UiText.h"
#include "hostlink/HostLink.h"
#include "shell/base/ShellSettings.h"
#include "shell/editor/EditorView.h"
#include "shell/screen/ScreenListModel.h"
#include "shell/screen/ToolbarIconImage.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <QTreeView>

#include <algorithm>

namespace tovix::shell {
namespace {

// The window as it is made, before a stored placement or the user sizes it (pixels).
constexpr QSize kCreatedClient(900, 500);
// Multiplied by the display scale: 55 at 96 dpi, int(55 * 1.5) = 82 at 144 dpi.
constexpr int kListsTop = 55;       // times the display scale
constexpr int kListsGap = 10;       // between the element list and the occurrences list
constexpr int kRowHeight = 24;      // the controls above the lists
constexpr int kInsertDelayMs = 100; // before the script view takes the keyboard focus

// A flat, read-only list selected by whole rows. The element list takes one row, which alone
// drives the occurrences and the insertion; the occurrences list takes several.
QTreeView *makeList(QWidget *parent, ScreenListModel *model, bool singleSelection)
{
    auto *list = new QTreeView(parent);
    list->setModel(model);
    list->setRootIsDecorated(false);
    list->setItemsExpandable(false);
    list->setUniformRowHeights(true);
    list->setAllColumnsShowFocus(true);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(singleSelection ? QAbstractItemView::SingleSelection
                                           : QAbstractItemView::ExtendedSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setIconSize(QSize(21, 16));
    list->header()->setStretchLastSection(false);
    list->header()->setSectionsMovable(false);
    return list;
}

// A width of 0 hides the column (the elements tab's id column), a positive width sizes it, and a
// negative one leaves it shown at the header's default width.
void applyColumnWidths(QTreeView *list, const QList<ScreenColumn> &columns)
{
    for (int c = 0; c < columns.size(); ++c) {
        list->setColumnHidden(c, columns.at(c).width == 0);
        if (columns.at(c).width > 0)
            list->header()->resizeSection(c, columns.at(c).width);
    }
}

} // namespace

// Each list keeps its created size plus half the width change and all of the height change, never
// below 0. Example: created client 900x500, lists 445x445, client 1100x600, scale 1: dw 200 and dh
// 100 give elements (0,55,545,545), and occurrences at x 0 + 545 + 10 = 555 with the same size. An
// odd dw loses one pixel to dw / 2.
ScreenListsGeometry LayOutScreenLists(QSize createdClient, QSize createdElements,
                                      QSize createdOccurrences, QSize client, double scale)
{
    const int top = int(kListsTop * std::max(scale, 1.0));
    const int dw = client.width() - createdClient.width();
    const int dh = client.height() - createdClient.height();
    ScreenListsGeometry g;
    g.elements = QRect(0, top, std::max(0, createdElements.width() + dw / 2),
                       std::max(0, createdElements.height() + dh));
    g.occurrences = QRect(g.elements.x() + g.elements.width() + kListsGap, top,
                          std::max(0, createdOccurrences.width() + dw / 2),
                          std::max(0, createdOccurrences.height() + dh));
    return g;
}

DialogSapScreenElements::DialogSapScreenElements(ShellSettings &settings, ToolWindows &registry,
                                                 ScreenElementsServices services)
    : ToolWindow(settings, registry, {u"ScreenElements"_qs, kCreatedClient, true, false, true}),
      m_services(std::move(services))
{
    setWindowFlag(Qt::WindowMinMaxButtonsHint, true);
    setWindowTitle(core::UiText(u"title_dlg_sap_screen_elements"));
    m_nextAscending.fill(true);

    m_elements = new ScreenListModel(this);
    m_elements->setImageSource(ToolbarIconImage);
    m_occurrences = new ScreenListModel(this);
    m_elementList = makeList(this, m_elements, true);
    m_occurrenceList = makeList(this, m_occurrences, false);
    m_elementList->header()->setSectionsClickable(true);

    m_elementLabel = new QLabel(core::UiText(u"static_sapscreenelements_1"), this);
    m_occurrenceLabel = new QLabel(core::UiText(u"static_sapscreenelements_2"), this);
    m_refresh = new QPushButton(core::UiText(u"button1"), this);
    m_insert = new QPushButton(core::UiText(u"button_insert"), this);
    m_withPosition = optionBox(u"check_position", core::setting::kInsertWithPosition);
    m_technicalName = optionBox(u"check_technicalname", core::setting::kInsertTechnicalName);
    m_withoutComment =
        optionBox(u"check_insertwithoutcomment", core::setting::kInsertWithoutComment);

    m_tabs = new QTabBar(this);
    m_tabs->setExpanding(false);
    m_tabs->setElideMode(Qt::ElideRight);
    m_tabs->setUsesScrollButtons(true);
    for (int t = 0; t < kScreenTabCount; ++t)
        m_tabs->addTab(core::UiText(ScreenTabKey(ScreenTab(t))));
    // A stored tab out of range is clamped to a real one. This runs before currentChanged is
    // connected, so the handler does not fire and setTabColumns is called directly.
    m_tabs->setCurrentIndex(std::clamp(m_services.tab, 0, kScreenTabCount - 1));
    setTabColumns();

    // The application hears of the change first; both models lose their old columns before the new
    // tab's are set and fetched.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        if (m_services.tabChanged)
            m_services.tabChanged(index);
        m_elements->setColumns({});
        m_occurrences->setColumns({});
        setTabColumns();
        fill();
    });
    connect(m_refresh, &QPushButton::clicked, this, &DialogSapScreenElements::Refresh);
    connect(m_insert, &QPushButton::clicked, this, &DialogSapScreenElements::InsertSelected);
    connect(m_elementList->header(), &QHeaderView::sectionClicked, this,
            &DialogSapScreenElements::SortByColumn);
    connect(m_elementList, &QTreeView::doubleClicked, this,
            &DialogSapScreenElements::InsertSelected);
    connect(m_elementList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &DialogSapScreenElements::onSelectionChanged);
    connect(m_occurrenceList, &QTreeView::doubleClicked, this,
            [this](const QModelIndex &index) { GoToOccurrence(index.row()); });

    // Refresh fills the list, then SortByColumn(0) sorts it ascending and flips column 0's next
    // direction, so the user's first click on that heading sorts descending.
    Refresh();
    SortByColumn(0);
    layOut();
    m_created = true;
}

DialogSapScreenElements::~DialogSapScreenElements() = default;

// A click flips the stored setting rather than reading the box, then makes the box show what was
// written: a stored 1 writes 0 and unchecks the box. The name is copied into a QString for the
// lambda, since a QStringView does not own its characters.
QCheckBox *DialogSapScreenElements::optionBox(QStringView key, QStringView setting)
{
    auto *box = new QCheckBox(core::UiText(key), this);
    box->setChecked(settings().number(setting) != 0);
    const QString name = setting.toString();
    connect(box, &QCheckBox::clicked, this, [this, box, name] {
        const int held = settings().number(name) != 0 ? 0 : 1;
        settings().writeNumber(name, held);
        box->setChecked(held != 0);
    });
    return box;
}

InsertOptions DialogSapScreenElements::options()
{
    ShellSettings &held = settings();
    InsertOptions o;
    o.withPosition = held.number(core::setting::kInsertWithPosition) != 0;
    o.technicalName = held.number(core::setting::kInsertTechnicalName) != 0;
    o.withoutComment = held.number(core::setting::kInsertWithoutComment) != 0;
    return o;
}

int DialogSapScreenElements::currentTab() const
{
    return m_tabs->currentIndex();
}

void DialogSapScreenElements::SelectTab(int index)
{
    m_tabs->setCurrentIndex(index);
}

void DialogSapScreenElements::setTabColumns()
{
    const ScreenTab tab = ScreenTab(currentTab());
    const QList<ScreenColumn> columns = ScreenTabColumns(tab);
    m_elements->setColumns(columns);
    applyColumnWidths(m_elementList, columns);
    // The occurrences list has columns only on the screen elements' tab.
    const QList<ScreenColumn> occurrenceColumns =
        tab == ScreenTab::Elements ? OccurrenceColumns() : QList<ScreenColumn>();
    m_occurrences->setColumns(occurrenceColumns);
    applyColumnWidths(m_occurrenceList, occurrenceColumns);
}

// A maximized window stays maximized; either way it comes to the front and its lists are fetched
// again.
void DialogSapScreenElements::Reshow()
{
    if (windowState() & Qt::WindowMaximized)
        showMaximized();
    else
        showNormal();
    raise();
    activateWindow();
    Refresh();
}

// Both lists are emptied, but only the element list is filled again; the occurrences list waits
// for a selection change.
void DialogSapScreenElements::Refresh()
{
    m_elements->clearRows();
    m_occurrences->clearRows();
    fill();
}

void DialogSapScreenElements::fill()
{
    hostlink::HostLink &link = m_services.link();
    const ScreenTab tab = ScreenTab(currentTab());
    if (!link.FetchList(ListKindOfTab(tab)))
        return; // the list stays empty
    switch (tab) {
    case ScreenTab::Elements:
        m_elements->setRows(ElementRows(link.ScreenElements()));
        break;
    case ScreenTab::GridColumns:
        m_elements->setRows(GridColumnRows(link.GridColumns()));
        break;
    case ScreenTab::TableColumns:
        m_elements->setRows(TableColumnRows(link.TableColumns()));
        break;
    case ScreenTab::Toolbar:
        m_elements->setRows(ToolbarButtonRows(link.ToolbarButtons()));
        break;
    }
}

// Negative columns and those past the eight stored directions are ignored. Each call flips only
// its own column's direction: two clicks on column 2 sort ascending, then descending.
void DialogSapScreenElements::SortByColumn(int column)
{
    if (column < 0 || std::size_t(column) >= m_nextAscending.size())
        return;
    const bool ascending = m_nextAscending[std::size_t(column)];
    m_nextAscending[std::size_t(column)] = !ascending;
    m_elements->sort(ScreenTab(currentTab()), column, ascending);
}

void DialogSapScreenElements::onSelectionChanged(const QItemSelection &selected,
                                                 const QItemSelection &deselected)
{
    if (ScreenTab(currentTab()) != ScreenTab::Elements)
        return;
    // The row whose state changed last: the newly selected one, else the one let go.
    const QItemSelection &changed = selected.isEmpty() ? deselected : selected;
    if (!changed.isEmpty())
        showOccurrences(changed.indexes().first().row());
}

// The occurrences list is emptied first, so every early return leaves it empty. The hidden id is
// the record's index as ElementRows numbered it, so the records are fetched again and the index is
// checked against their count. A non-numeric id or no active script also ends here.
void DialogSapScreenElements::showOccurrences(int row)
{
    m_occurrences->clearRows();
    hostlink::HostLink &link = m_services.link();
    if (!link.FetchList(hostlink::ListKind::ScreenElements))
        return;
    bool ok = false;
    const int id = m_elements->cells(row).value(kElementIdColumn).toInt(&ok);
    const std::vector<hostlink::ScreenElement> records = link.ScreenElements();
    if (!ok || id < 0 || std::size_t(id) >= records.size())
        return;
    EditorView *view = m_services.activeView ? m_services.activeView() : nullptr;
    if (!view)
        return;
    std::vector<ScreenRow> rows;
    for (const Occurrence &o : ElementOccurrences(view->text(), records[std::size_t(id)]))
        rows.push_back({{QString::number(o.line), o.text}});
    m_occurrences->setRows(std::move(rows));
}

// The element list allows one row, so the first selected row is the only one; no selection gives
// an empty text.
QString DialogSapScreenElements::SelectedInsertion()
{
    const QModelIndexList selected = m_elementList->selectionModel()->selectedRows();
    if (selected.isEmpty())
        return {};
    return InsertionText(ScreenTab(currentTab()), m_elements->cells(selected.first().row()),
                         options());
}

void DialogSapScreenElements::InsertSelected()
{
    const QString text = SelectedInsertion();
    EditorView *view = m_services.activeView ? m_services.activeView() : nullptr;
    if (text.isEmpty() || !view || !m_services.insert)
        return;
    m_services.insert(text);
    // The script view takes the keyboard focus back from this window a moment later.
    QTimer::singleShot(kInsertDelayMs, view, [target = QPointer<EditorView>(view)] {
        if (!target)
            return;
        target->window()->activateWindow();
        target->setFocus();
        target->RecolourLine(target->caretLine());
    });
}

// Column 0 holds the line number. A missing row or a non-numeric cell gives 0, which is ignored,
// as is a missing view.
void DialogSapScreenElements::GoToOccurrence(int row)
{
    const int line = m_occurrences->cells(row).value(0).toInt();
    EditorView *view = m_services.activeView ? m_services.activeView() : nullptr;
    if (line >= 1 && view)
        view->GotoLine(line);
}

void DialogSapScreenElements::resizeEvent(QResizeEvent *event)
{
    ToolWindow::resizeEvent(event);
    layOut();
}

// Sizes are worked out again from the created ones at each resize. At 96 dpi the scale is 1, and
// each created list is (900 - 10) / 2 = 445 wide and 500 - 55 = 445 high.
void DialogSapScreenElements::layOut()
{
    const double scale = std::max(1.0, logicalDpiX() / 96.0);
    const int top = int(kListsTop * scale);
    const QSize createdList((kCreatedClient.width() - kListsGap) / 2,
                            kCreatedClient.height() - top);
    const ScreenListsGeometry g =
        LayOutScreenLists(kCreatedClient, createdList, createdList, size(), scale);
    m_elementList->setGeometry(g.elements);
    m_occurrenceList->setGeometry(g.occurrences);

    // Above the lists: the tabs with the options beside them, then the lists' labels with
    // the buttons at the right end of the element list.
    const int rowHeight = int(kRowHeight * scale);
    // At scale 1 the labels and buttons sit at 55 - 24 - 2 = 29.
    const int secondRow = top - rowHeight - 2;
    // The options keep their room at the right; a narrow window shortens the tab titles.
    const QList<QCheckBox *> boxes = {m_withPosition, m_technicalName, m_withoutComment};
    int boxesWidth = 0;
    for (QCheckBox *box : boxes)
        boxesWidth += box->sizeHint().width() + 4;
    // The tab bar takes its preferred width unless the option boxes need the room, but never less
    // than 200. Example: window 900, boxes 400: max(200, 496) = 496, so a hint of 600 gives 496
    // and the titles are elided at the right.
    const int tabsWidth =
        std::min(m_tabs->sizeHint().width(), std::max(200, width() - boxesWidth - 4));
    // The height is capped so the tabs end above the label row: 27 at scale 1.
    m_tabs->setGeometry(0, 2, tabsWidth, std::min(m_tabs->sizeHint().height(), secondRow - 2));
    int x = tabsWidth + 4;
    for (QCheckBox *box : boxes) {
        box->setGeometry(x, 2, box->sizeHint().width(), rowHeight);
        x += box->sizeHint().width() + 4;
    }
    m_elementLabel->setGeometry(4, secondRow, m_elementLabel->sizeHint().width(), rowHeight);
    m_occurrenceLabel->setGeometry(g.occurrences.x(), secondRow,
                                   m_occurrenceLabel->sizeHint().width(), rowHeight);
    // Buttons go right to left from the element list's right edge: Insert at the edge, Refresh 6
    // pixels left of it.
    int right = g.elements.x() + g.elements.width();
    for (QPushButton *button : {m_insert, m_refresh}) {
        const int width = button->sizeHint().width();
        right -= width;
        button->setGeometry(right, secondRow, width, rowHeight);
        right -= 6;
    }
}

} // namespace tovix::shell
