#include "shell/check/DialogSyntaxcheck.h"

#include "core/Settings.h"
#include "core/UiText.h"
#include "shell/app/ShellSettings.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tovix::shell {
namespace {

const QString kPlacement = QStringLiteral("WindowState.SyntaxCheck");

} // namespace

DialogSyntaxcheck::DialogSyntaxcheck(ShellSettings &settings, QWidget *parent)
    : QDialog(parent, Qt::Window), m_settings(settings)
{
    setWindowTitle(core::UiText(u"title_dlg_syntax_check"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    m_list = new QTreeWidget(this);
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setAlternatingRowColors(true);
    m_list->setHeaderLabels({core::UiText(u"syntaxdialogcol1"), core::UiText(u"syntaxdialogcol2"),
                             core::UiText(u"syntaxdialogcol3"), core::UiText(u"filename")});
    const int widths[] = {140, 240, 650, 300};
    for (int c = 0; c < 4; ++c)
        m_list->setColumnWidth(c, widths[c]);
    m_list->header()->setSectionsClickable(false);
    layout->addWidget(m_list);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem *item) { onDoubleClicked(item); });

    resize(540, 400);
    const QByteArray stored =
        settings.profile(core::kProfileSection.toString(), kPlacement).toByteArray();
    if (settings.number(core::setting::kSaveWindowStates) && !stored.isEmpty()) {
        move(0, 0);
        restoreGeometry(stored);
        if (width() <= 100 || height() <= 100) {
            move(0, 0);
            resize(540, 400);
        }
    }
}

bool DialogSyntaxcheck::AddErrorRow(const SyntaxRow &row)
{
    for (const SyntaxRow &r : m_rows) {
        if (r.line == row.line && r.detail == row.detail && r.filePath == row.filePath)
            return false;
    }
    m_rows.push_back(row);
    auto *item = new QTreeWidgetItem(
        m_list, {QString::number(row.line), row.message, row.detail, row.filePath});
    item->setToolTip(2, row.detail);
    return true;
}

int DialogSyntaxcheck::rowCount() const
{
    return m_list->topLevelItemCount();
}

void DialogSyntaxcheck::onDoubleClicked(QTreeWidgetItem *item)
{
    bool ok = false;
    int line = item->text(0).toInt(&ok);
    if (!ok)
        line = 0;
    if (jumpTo)
        jumpTo(item->text(3), line);
}

void DialogSyntaxcheck::storePlacement()
{
    m_settings.writeProfile(core::kProfileSection.toString(), kPlacement, saveGeometry());
}

void DialogSyntaxcheck::closeEvent(QCloseEvent *event)
{
    storePlacement();
    hide();
    event->ignore(); // the window stays until it is replaced
}

} // namespace tovix::shell
