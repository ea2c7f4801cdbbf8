#include "shell/check/DialogSyntaxcheck.h"

#include "core/UiText.h"
#include "shell/base/ResultListView.h"

#include <QVBoxLayout>

namespace tovix::shell {
namespace {

// Preferred widths in pixels; they narrow in proportion while the window is smaller.
QList<ResultColumn> syntaxColumns()
{
    return {{core::UiText(u"syntaxdialogcol1"), ColumnKind::Number, 140},
            {core::UiText(u"syntaxdialogcol2"), ColumnKind::Text, 240},
            {core::UiText(u"syntaxdialogcol3"), ColumnKind::Text, 650},
            {core::UiText(u"filename"), ColumnKind::Text, 300}};
}

} // namespace

DialogSyntaxcheck::DialogSyntaxcheck(ShellSettings &settings, ToolWindows &toolWindows)
    : ToolWindow(settings, toolWindows, {QStringLiteral("SyntaxCheck"), QSize(540, 400), true})
{
    setWindowTitle(core::UiText(u"title_dlg_syntax_check"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    m_list = new ResultListView(syntaxColumns(), this);
    m_list->setSortable(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(m_list);
    connect(m_list, &ResultListView::rowActivated, this, &DialogSyntaxcheck::onRowActivated);
}

bool DialogSyntaxcheck::AddErrorRow(const SyntaxRow &row)
{
    RowKey key{row.line, row.detail, row.filePath};
    if (m_keys.contains(key))
        return false;
    m_keys.insert(std::move(key));
    m_rows.push_back(row);
    m_list->results().appendRow({QString::number(row.line), row.message, row.detail, row.filePath});
    return true;
}

void DialogSyntaxcheck::onRowActivated(int row)
{
    // The line as the list shows it: text that is no number gives 0.
    bool ok = false;
    int line = m_list->results().cell(row, 0).toInt(&ok);
    if (!ok)
        line = 0;
    emit jumpRequested(m_list->results().cell(row, 3), line);
}

} // namespace tovix::shell
