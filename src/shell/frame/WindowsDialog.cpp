/*
 * Lists the tabs of a DocumentTabs, one row per tab in tab order, so a row number is a tab index.
 * Activating makes that tab current and accepts the dialog. Closing emits the tabs' close request
 * and rebuilds the list while the dialog stays open.
 */
#include "shell/frame/WindowsDialog.h"

#include "core/UiText.h"
#include "shell/frame/DocumentTabs.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace tovix::shell {

WindowsDialog::WindowsDialog(DocumentTabs &tabs, QWidget *parent) : QDialog(parent), m_tabs(tabs)
{
    setWindowTitle(core::UiText(u"ribbon_window_overview"));
    auto *row = new QHBoxLayout(this);
    m_list = new QListWidget(this);
    row->addWidget(m_list, 1);
    auto *buttons = new QVBoxLayout;
    auto *activate = new QPushButton(core::UiText(u"idok"), this);
    auto *closeWindow = new QPushButton(core::UiText(u"ribbon_close"), this);
    auto *cancel = new QPushButton(core::UiText(u"idcancel"), this);
    buttons->addWidget(activate);
    buttons->addWidget(closeWindow);
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    row->addLayout(buttons);
    // With no row selected the tab stays as it is, but the dialog still closes.
    connect(activate, &QPushButton::clicked, this, [this] {
        if (m_list->currentRow() >= 0)
            m_tabs.setCurrentIndex(m_list->currentRow());
        accept();
    });
    // A double click goes through the activate button's click, so both paths run the same handler.
    connect(m_list, &QListWidget::itemDoubleClicked, activate, &QPushButton::click);
    connect(closeWindow, &QPushButton::clicked, this, [this] {
        if (m_list->currentRow() >= 0)
            emit m_tabs.tabCloseRequested(m_list->currentRow());
        // Rebuilt after the request so the rows match the tabs that remain and stay index-aligned.
        refill();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    refill();
    resize(520, 300);
}

void WindowsDialog::refill()
{
    m_list->clear();
    for (int i = 0; i < m_tabs.count(); ++i) {
        auto *item = new QListWidgetItem(m_tabs.tabText(i), m_list);
        item->setToolTip(m_tabs.tabToolTip(i));
    }
    // Selects the current tab's row; a negative index leaves no row current.
    m_list->setCurrentRow(m_tabs.currentIndex());
}

} // namespace tovix::shell
