/*
 * Shows one row per file of a UI-log merge. Rows are appended as results arrive, and activating a
 * row emits openRequested with that row's path.
 */
#include "shell/runtime/DialogUIlog.h"

#include "core/UiText.h"
#include "shell/base/ResultListView.h"

#include <QDialogButtonBox>
#include <QProgressBar>
#include <QVBoxLayout>

namespace tovix::shell {

DialogUIlog::DialogUIlog(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(core::UiText(u"title_dlg_ui_log"));
    // Not deleted on close, so the owner can keep the same dialog object after it is closed.
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto *layout = new QVBoxLayout(this);
    m_list = new ResultListView({{core::UiText(u"filename"), ColumnKind::Text, 550},
                                 {core::UiText(u"syntaxdialogcol3"), ColumnKind::Text, 280}},
                                this);
    m_list->setSortable(false);
    m_progress = new QProgressBar(this);
    // Hidden until a caller shows it through progress().
    m_progress->hide();
    auto *ok = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(ok, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_list, &ResultListView::rowActivated, this,
            [this](int row) { emit openRequested(m_list->results().cell(row, 0)); });
    layout->addWidget(m_list, 1);
    layout->addWidget(m_progress);
    layout->addWidget(ok);
    resize(860, 360);
}

void DialogUIlog::AddUiLogRow(const QString &path, const QString &message)
{
    m_list->results().appendRow({path, message});
    m_list->scrollToBottom();
}

} // namespace tovix::shell
