#include "shell/check/DialogSyntaxcheck.h"

#include "core/UiText.h"
#include "shell/base/ResultListView.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace tovix::shell {
namespace {

constexpr int kMargin = 4;
constexpr int kListChrome = 2 * kMargin + 40; // the list's frame and vertical scroll bar
constexpr int kWindowFrame = 16;              // room for the window manager's borders
constexpr int kLeastWidth = 540;
constexpr int kFirstHeight = 400;
constexpr int kDetailColumn = 2;

// Preferred widths in pixels; they narrow in proportion while the window is smaller.
QList<ResultColumn> syntaxColumns()
{
    return {{core::UiText(u"syntaxdialogcol1"), ColumnKind::Number, 140},
            {core::UiText(u"syntaxdialogcol2"), ColumnKind::Text, 240},
            {core::UiText(u"syntaxdialogcol3"), ColumnKind::Text, 650},
            {core::UiText(u"filename"), ColumnKind::Text, 300}};
}

// The rows are the error records; the columns show their line, message, detail and script.
RecordModel<SyntaxRow> *syntaxModel()
{
    const QList<ResultColumn> looks = syntaxColumns();
    return new RecordModel<SyntaxRow>(
        {{looks[0], [](const SyntaxRow &r) { return QString::number(r.line); }},
         {looks[1], [](const SyntaxRow &r) { return r.message; }},
         {looks[2], [](const SyntaxRow &r) { return r.detail; }},
         {looks[3], [](const SyntaxRow &r) { return r.filePath; }}});
}

// The first size: wide enough for every column at its preferred width (and the list's frame
// and scroll bar), within the screen's free area.
QSize firstSize()
{
    int width = kListChrome;
    for (const ResultColumn &c : syntaxColumns())
        width += c.width;
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        width = std::min(width, screen->availableGeometry().width() - kWindowFrame);
    return {std::max(width, kLeastWidth), kFirstHeight};
}

} // namespace

DialogSyntaxcheck::DialogSyntaxcheck(ShellSettings &settings, ToolWindows &toolWindows)
    : ToolWindow(settings, toolWindows, {QStringLiteral("SyntaxCheck"), firstSize(), true})
{
    setWindowTitle(core::UiText(u"title_dlg_syntax_check"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    m_rows = syntaxModel();
    m_list = new ResultListView(m_rows, this);
    m_list->setSortable(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setStretchColumn(kDetailColumn); // the detail takes the room the others leave
    layout->addWidget(m_list);
    connect(m_list, &ResultListView::rowActivated, this, &DialogSyntaxcheck::onRowActivated);
}

bool DialogSyntaxcheck::AddErrorRow(const SyntaxRow &row)
{
    RowKey key{row.line, row.detail, row.filePath};
    if (m_keys.contains(key))
        return false;
    m_keys.insert(std::move(key));
    m_rows->append(row);
    return true;
}

void DialogSyntaxcheck::onRowActivated(int row)
{
    if (const SyntaxRow *record = m_rows->record(row))
        emit jumpRequested(record->filePath, std::max(record->line, 0));
}

} // namespace tovix::shell
