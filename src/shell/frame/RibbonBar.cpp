#include "shell/frame/RibbonBar.h"

#include "core/UiText.h"
#include "shell/frame/CommandRegistry.h"
#include "shell/frame/CommandTable.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace tovix::shell {
namespace {

constexpr int kLargeIcon = 32;
constexpr int kSmallIcon = 16;
constexpr int kRowsPerColumn = 3;

} // namespace

RibbonBar::RibbonBar(CommandRegistry &commands, QWidget *parent)
    : QWidget(parent), m_commands(commands)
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
        if (id == 0) {
            m_appMenu->addSeparator();
            continue;
        }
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
    m_recentMenu = m_appMenu->addMenu(core::UiText(u"ribbon_recent_documents"));
    m_recentMenu->setMinimumWidth(300);
    appButton->setMenu(m_appMenu);
    row->addWidget(appButton);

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
        QToolButton *b = makeButton(id, false);
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        row->addWidget(b);
    }
    outer->addWidget(top);

    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("RibbonPages"));
    for (const CategorySpec &category : ribbonCategories()) {
        m_tabs->addTab(core::UiText(category.key));
        auto *page = new QWidget(m_pages);
        auto *pageRow = new QHBoxLayout(page);
        pageRow->setContentsMargins(4, 4, 4, 2);
        pageRow->setSpacing(0);
        for (const PanelSpec &panel : category.panels) {
            pageRow->addWidget(
                buildPanel(panel.key[0] ? core::UiText(panel.key) : QString(), panel.ids));
        }
        pageRow->addStretch(1);
        m_pages->addWidget(page);
    }
    connect(m_tabs, &QTabBar::currentChanged, m_pages, &QStackedWidget::setCurrentIndex);

    // A window narrower than the ribbon scrolls the ribbon sideways instead of squeezing its
    // buttons until their captions are cut.
    auto *scroller = new QScrollArea(this);
    scroller->setObjectName(QStringLiteral("RibbonScroller"));
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroller->setWidget(m_pages);
    const int barHeight = scroller->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    scroller->setFixedHeight(m_pages->minimumSizeHint().height() + barHeight);
    outer->addWidget(scroller);
}

QWidget *RibbonBar::buildPanel(const QString &title, const std::vector<int> &ids)
{
    auto *panel = new QWidget(m_pages);
    panel->setObjectName(QStringLiteral("RibbonPanel"));
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(6, 0, 6, 0);
    layout->setSpacing(2);
    auto *grid = new QGridLayout;
    grid->setSpacing(1);
    // Office-like panels: with up to two commands both are large; otherwise the first is
    // large and the rest stack three to a column, as icons alone when there are many.
    // Commands without a picture (the option switches) always stack as text.
    auto hasIcon = [](int id) {
        const CommandSpec *command = findCommand(id);
        return command && command->icon[0] != 0;
    };
    const bool allLarge = ids.size() <= 2;
    const bool iconsOnly = ids.size() > 7;
    int column = 0;
    int rowIndex = 0;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const int id = ids[i];
        const bool large = hasIcon(id) && (allLarge || i == 0);
        QToolButton *b = makeButton(id, large);
        if (large) {
            grid->addWidget(b, 0, column++, kRowsPerColumn, 1, Qt::AlignTop);
            continue;
        }
        if (iconsOnly && hasIcon(id))
            b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        grid->addWidget(b, rowIndex, column, Qt::AlignLeft | Qt::AlignVCenter);
        if (++rowIndex == kRowsPerColumn) {
            rowIndex = 0;
            ++column;
        }
    }
    layout->addLayout(grid, 1);
    auto *label = new QLabel(title, panel);
    label->setObjectName(QStringLiteral("RibbonPanelTitle"));
    label->setAlignment(Qt::AlignHCenter);
    layout->addWidget(label);
    return panel;
}

QToolButton *RibbonBar::makeButton(int id, bool large)
{
    auto *b = new QToolButton(this);
    b->setDefaultAction(m_commands.action(id));
    b->setAutoRaise(true);
    const CommandSpec *command = findCommand(id);
    const bool hasIcon = command && command->icon[0] != 0;
    if (large && hasIcon) {
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setIconSize(QSize(kLargeIcon, kLargeIcon));
    } else {
        b->setToolButtonStyle(hasIcon ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonTextOnly);
        b->setIconSize(QSize(kSmallIcon, kSmallIcon));
    }
    if (command && command->kind == CommandKind::Check && !hasIcon) {
        // Check buttons without a picture show their state as a tick.
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setProperty("ribbonCheck", true);
    }
    if (command && command->kind == CommandKind::Menu) {
        b->setMenu(makeMenu(id));
        b->setPopupMode(QToolButton::InstantPopup);
    }
    m_buttons.append(b);
    return b;
}

QMenu *RibbonBar::makeMenu(int id)
{
    auto *menu = new QMenu(this);
    for (int sub : menuItemsOf(id))
        menu->addAction(m_commands.action(sub));
    return menu;
}

void RibbonBar::setRecentFiles(const QStringList &paths)
{
    m_recentMenu->clear();
    int n = 0;
    for (const QString &path : paths) {
        ++n;
        const QString text =
            QStringLiteral("&%1 %2").arg(n % 10).arg(QDir::toNativeSeparators(path));
        QAction *a = m_recentMenu->addAction(text);
        a->setToolTip(path);
        connect(a, &QAction::triggered, this, [this, path] { emit recentFileChosen(path); });
    }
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
    for (QToolButton *b : m_buttons) {
        if (b->defaultAction() && b->defaultAction()->data().toInt() == id)
            return b;
    }
    return nullptr;
}

} // namespace tovix::shell
