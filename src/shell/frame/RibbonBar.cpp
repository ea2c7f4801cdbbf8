/*
 * Builds the whole ribbon once, in the constructor, from the command table. The top row holds the
 * application button with its menu, the quick access buttons, the tab bar and the items right of
 * the tabs; below it a stack holds one RibbonPage per category, and the tab bar picks the page
 * shown. Each button takes its default action from the registry. m_buttons keeps the top-row
 * buttons for buttonFor, which reaches the group buttons through the pages. On show, style and
 * layout events the bar raises the window's minimum width to its own minimum size hint.
 */
#include "shell/frame/RibbonBar.h"

#include "core/UiText.h"
#include "shell/frame/CommandRegistry.h"
#include "shell/frame/CommandTable.h"
#include "shell/frame/RibbonPanel.h"

#include <QAction>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenu>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace tovix::shell {
namespace {

constexpr int kSmallIcon = 16;

} // namespace

RibbonBar::RibbonBar(CommandRegistry &commands, QWidget *parent)
    : QWidget(parent), m_commands(commands), m_factory(commands)
{
    setObjectName(QStringLiteral("RibbonBar"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *top = new QWidget(this);
    top->setObjectName(QStringLiteral("RibbonTop"));
    auto *row = new QHBoxLayout(top);
    row->setContentsMargins(4, 2, 4, 0);
    row->setSpacing(2);

    // Application button and its menu.
    auto *appButton = new QToolButton(top);
    appButton->setObjectName(QStringLiteral("RibbonAppButton"));
    appButton->setText(core::UiText(u"ribbon_file"));
    appButton->setPopupMode(QToolButton::InstantPopup);
    appButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_appMenu = new QMenu(appButton);
    for (int id : applicationMenuIds()) {
        // In the application menu list an id of 0 marks a separator, not a command.
        if (id == 0) {
            m_appMenu->addSeparator();
            continue;
        }
        // Print becomes a submenu with the print command's icon, holding that command's menu
        // items, instead of one plain action.
        if (id == cmd::FilePrint) {
            QMenu *print = m_appMenu->addMenu(m_commands.action(id)->icon(),
                                              core::UiText(u"ribbon_print_label"));
            for (int sub : menuItemsOf(id))
                print->addAction(m_commands.action(sub));
            continue;
        }
        m_appMenu->addAction(m_commands.action(id));
    }
    m_appMenu->addSeparator();
    // The recent-documents submenu starts empty and sits last in the menu; setRecentFiles fills it
    // later.
    m_recentMenu = m_appMenu->addMenu(core::UiText(u"ribbon_recent_documents"));
    m_recentMenu->setMinimumWidth(300);
    appButton->setMenu(m_appMenu);
    row->addWidget(appButton);

    // Quick access buttons bypass the factory, so they always show a small icon only and get no
    // drop-down, whatever the command's table entry says.
    for (int id : quickAccessIds()) {
        auto *b = new QToolButton(top);
        b->setDefaultAction(m_commands.action(id));
        b->setAutoRaise(true);
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        b->setIconSize(QSize(kSmallIcon, kSmallIcon));
        m_buttons.append(b);
        row->addWidget(b);
    }
    row->addSpacing(8);

    m_tabs = new QTabBar(top);
    m_tabs->setObjectName(QStringLiteral("RibbonTabs"));
    m_tabs->setDrawBase(false);
    m_tabs->setExpanding(false);
    row->addWidget(m_tabs);
    row->addStretch(1);

    for (int id : rightOfTabsIds()) {
        // Made small by the factory, then forced to icon only; makeButton also stores each one in
        // m_buttons so buttonFor finds it.
        QToolButton *b = makeButton(id, false);
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        row->addWidget(b);
    }
    outer->addWidget(top);

    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("RibbonPages"));
    for (const CategorySpec &category : ribbonCategories()) {
        m_tabs->addTab(core::UiText(category.key));
        auto *page = new RibbonPage(m_pages);
        for (const PanelSpec &panel : category.panels) {
            // A panel key whose first character is zero gives an untitled group, which shows no
            // title text.
            page->addPanel(new RibbonPanel(m_factory,
                                           panel.key[0] ? core::UiText(panel.key) : QString(),
                                           panel.ids, panel.galleryFrom, page));
        }
        page->setShrinkOrder(category.shrinkOrder);
        m_pages->addWidget(page);
        m_categoryPages.append(page);
    }
    // Every tab has the height of the tallest (the stack's size hint); a narrow window makes
    // the groups smaller, never taller, and never hides a command behind a scroll bar.
    m_pages->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Tab index and page index agree because each category adds one tab and one page, in the same
    // order.
    connect(m_tabs, &QTabBar::currentChanged, m_pages, &QStackedWidget::setCurrentIndex);
    outer->addWidget(m_pages);
}

bool RibbonBar::event(QEvent *event)
{
    // The base class handles the event first, and its result is returned unchanged; the width
    // check only runs afterwards.
    const bool handled = QWidget::event(event);
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::StyleChange:
    case QEvent::LayoutRequest:
        keepWindowWideEnough();
        break;
    default:
        break;
    }
    return handled;
}

void RibbonBar::keepWindowWideEnough()
{
    QWidget *frame = window();
    // A ribbon shown as its own top-level window has no outer frame to widen.
    if (frame == this)
        return;
    // The stack's minimum comes from the pages' minimumSizeHint, which measures every group at its
    // narrowest. The width is set only when it differs, so repeated layout requests that give the
    // same width change nothing.
    const int needed = minimumSizeHint().width();
    if (frame->minimumWidth() != needed)
        frame->setMinimumWidth(needed);
}

QToolButton *RibbonBar::makeButton(int id, bool large)
{
    QToolButton *b = m_factory.makeButton(id, large, false, this);
    m_buttons.append(b);
    return b;
}

void RibbonBar::setRecentFiles(const QStringList &paths)
{
    m_recentMenu->clear();
    int n = 0;
    for (const QString &path : paths) {
        ++n;
        // Mnemonics run 1 to 9, then 0 for the tenth entry, then repeat; the 11th entry reads "&1
        // …" again. The text uses native separators, while the tooltip and the signal carry the
        // path as given.
        const QString text =
            QStringLiteral("&%1 %2").arg(n % 10).arg(QDir::toNativeSeparators(path));
        QAction *a = m_recentMenu->addAction(text);
        a->setToolTip(path);
        // The path is captured by value, so each entry emits its own path.
        connect(a, &QAction::triggered, this, [this, path] { emit recentFileChosen(path); });
    }
    // An empty list leaves the submenu disabled.
    m_recentMenu->setEnabled(!paths.isEmpty());
}

int RibbonBar::categoryCount() const
{
    return m_tabs->count();
}

void RibbonBar::setCurrentCategory(int index)
{
    m_tabs->setCurrentIndex(index);
}

QToolButton *RibbonBar::buttonFor(int id) const
{
    // Top-row buttons are searched first, matched by the int in their default action's data; then
    // the groups of each tab, in tab order, in their current sizes.
    for (QToolButton *b : m_buttons) {
        if (b->defaultAction() && b->defaultAction()->data().toInt() == id)
            return b;
    }
    for (RibbonPage *page : m_categoryPages) {
        for (RibbonPanel *panel : page->panels()) {
            if (QToolButton *b = panel->buttonFor(id))
                return b;
        }
    }
    return nullptr;
}

RibbonPage *RibbonBar::currentPage() const
{
    // Gives null when no tab is current (index -1), through QList::value's default.
    return m_categoryPages.value(m_tabs->currentIndex(), nullptr);
}

} // namespace tovix::shell
