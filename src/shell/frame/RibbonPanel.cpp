/*
 * Lays out the ribbon's groups and chooses their sizes. Each RibbonPanel builds all four
 * arrangements at construction and keeps one visible, so a size change only swaps which one is
 * shown; widths are measured from the size hints of the hidden arrangements. RibbonButtonFactory
 * makes every button and caches one QMenu per menu command, which the arrangements and the
 * collapsed menu all share. RibbonPage keeps its panels in a row before a trailing stretch and
 * re-runs arrange on resize, on show and on layout requests.
 */
#include "shell/frame/RibbonPanel.h"

#include "shell/frame/CommandRegistry.h"
#include "shell/frame/CommandTable.h"
#include "shell/frame/IconFactory.h"

#include <QAction>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tovix::shell {
namespace {

constexpr int kLargeIcon = 32;
constexpr int kSmallIcon = 16;
constexpr int kRowsPerColumn = 3;
constexpr int kPanelMargin = 6; // left and right of a group's content
constexpr int kTitleSpacing = 2;
constexpr QMargins kPageMargins(4, 4, 4, 2);

// Index into the four-slot arrays; relies on the enumerators running Large, Medium, Small,
// Collapsed as 0 to 3.
std::size_t indexOf(RibbonSize size)
{
    return static_cast<std::size_t>(size);
}

bool hasIcon(int id)
{
    // A command missing from the table counts as having no icon, as does one whose icon name
    // starts with a zero character.
    const CommandEntry *command = findCommand(id);
    return command && command->icon[0] != 0;
}

} // namespace

QToolButton *RibbonButtonFactory::makeButton(int id, bool large, bool iconOnly, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setDefaultAction(m_commands.action(id));
    b->setAutoRaise(true);
    const CommandEntry *command = findCommand(id);
    const bool picture = hasIcon(id);
    // A command without a picture never gets a big button, even when large is asked; it falls
    // through to text only.
    if (large && picture) {
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setIconSize(QSize(kLargeIcon, kLargeIcon));
    } else {
        // Without a picture the label shows even when iconOnly is asked, so the button is never
        // blank.
        b->setToolButtonStyle(!picture   ? Qt::ToolButtonTextOnly
                              : iconOnly ? Qt::ToolButtonIconOnly
                                         : Qt::ToolButtonTextBesideIcon);
        b->setIconSize(QSize(kSmallIcon, kSmallIcon));
    }
    if (command && command->kind == CommandKind::Check && !picture)
        b->setProperty("ribbonCheck", true); // shows its state as a tick
    // Menu commands get their shared drop-down; InstantPopup opens it on a click instead of
    // triggering the action.
    if (QMenu *menu = menuOf(id, parent)) {
        b->setMenu(menu);
        b->setPopupMode(QToolButton::InstantPopup);
    }
    return b;
}

QMenu *RibbonButtonFactory::menuOf(int id, QWidget *owner)
{
    // Cached per id: the first caller's window parents the menu, and later calls return that same
    // menu whatever owner they pass.
    if (QMenu *menu = m_menus.value(id))
        return menu;
    const std::vector<int> items = menuItemsOf(id);
    const CommandEntry *command = findCommand(id);
    // Only commands of kind Menu with at least one item get a menu; every other command gives
    // null, and callers add its plain action instead.
    if (items.empty() || !command || command->kind != CommandKind::Menu)
        return nullptr;
    QAction *action = m_commands.action(id);
    // Parented to the owner's top-level window rather than to a button, so the menu outlives any
    // single arrangement that shows it.
    auto *menu = new QMenu(action->text(), owner->window());
    menu->setIcon(action->icon());
    // Stores the command id in the submenu's action data, the same key buttonFor reads from a
    // button's action.
    menu->menuAction()->setData(id);
    for (int sub : items)
        menu->addAction(m_commands.action(sub));
    // The caption of a menu command can change (the preset button names the preset).
    QObject::connect(action, &QAction::changed, menu,
                     [menu, action] { menu->setTitle(action->text()); });
    m_menus.insert(id, menu);
    return menu;
}

RibbonPanel::RibbonPanel(RibbonButtonFactory &factory, const QString &title,
                         const std::vector<int> &ids, int galleryFrom, QWidget *parent)
    : QWidget(parent), m_factory(factory), m_title(title), m_ids(ids), m_galleryFrom(galleryFrom)
{
    setObjectName(QStringLiteral("RibbonPanel"));
    // A fixed horizontal policy keeps the panel at exactly its size hint width, which changes with
    // setSize, so the page's arrange decides how wide each group is rather than the layout
    // squeezing it.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kPanelMargin, 0, kPanelMargin, 0);
    layout->setSpacing(kTitleSpacing);
    // All four arrangements are built up front. Only Large stays visible, which matches m_size's
    // initial value. The stretch factor 1 gives the arrangement the height above the title.
    for (RibbonSize size :
         {RibbonSize::Large, RibbonSize::Medium, RibbonSize::Small, RibbonSize::Collapsed}) {
        QWidget *arrangement =
            size == RibbonSize::Collapsed ? buildCollapsed() : buildArrangement(size);
        m_arrangements[indexOf(size)] = arrangement;
        layout->addWidget(arrangement, 1);
        if (size != RibbonSize::Large)
            arrangement->hide();
    }
    m_titleLabel = new QLabel(title, this);
    m_titleLabel->setObjectName(QStringLiteral("RibbonPanelTitle"));
    m_titleLabel->setAlignment(Qt::AlignHCenter);
    layout->addWidget(m_titleLabel);
}

QWidget *RibbonPanel::buildArrangement(RibbonSize size)
{
    auto *arrangement = new QWidget(this);
    auto *grid = new QGridLayout(arrangement);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(1);
    grid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Large: with up to two commands both are big; otherwise the first is big and the rest
    // stack three to a column with their labels. Commands without a picture (the option
    // switches) always stack as text.
    const bool allLarge = size == RibbonSize::Large && m_ids.size() <= 2;
    auto &buttons = m_buttons[indexOf(size)];
    int column = 0;
    int row = 0;
    for (std::size_t i = 0; i < m_ids.size(); ++i) {
        const int id = m_ids[i];
        const bool gallery = m_galleryFrom >= 0 && int(i) >= m_galleryFrom;
        // Example: with galleryFrom 4 and row at 1 after the fourth command, the gallery begins at
        // row 0 of the next column.
        if (gallery && int(i) == m_galleryFrom && row != 0) {
            row = 0; // the gallery starts a column of its own
            ++column;
        }
        // A button is big only at Large, only with an icon, and only as the first command or when
        // the group has at most two.
        const bool large = size == RibbonSize::Large && hasIcon(id) && (allLarge || i == 0);
        QToolButton *b =
            m_factory.makeButton(id, large, gallery || size == RibbonSize::Small, arrangement);
        buttons.insert(id, b);
        if (large) {
            // A big button takes a new column and spans all three rows of it.
            grid->addWidget(b, 0, column++, kRowsPerColumn, 1, Qt::AlignTop);
            continue;
        }
        grid->addWidget(b, row, column, Qt::AlignLeft | Qt::AlignVCenter);
        // After three small buttons the next one starts a new column.
        if (++row == kRowsPerColumn) {
            row = 0;
            ++column;
        }
    }
    return arrangement;
}

QWidget *RibbonPanel::buildCollapsed()
{
    auto *arrangement = new QWidget(this);
    auto *column = new QVBoxLayout(arrangement);
    column->setContentsMargins(0, 0, 0, 0);
    m_collapsedButton = new QToolButton(arrangement);
    m_collapsedButton->setObjectName(QStringLiteral("RibbonCollapsedPanel"));
    m_collapsedButton->setAutoRaise(true);
    m_collapsedButton->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_collapsedButton->setIconSize(QSize(kLargeIcon, kLargeIcon));
    m_collapsedButton->setPopupMode(QToolButton::InstantPopup);
    CommandRegistry &commands = m_factory.commands();
    // The collapsed button takes the icon of the first command that has one; with none, it stays
    // without an icon.
    const auto pictured = std::find_if(m_ids.begin(), m_ids.end(), hasIcon);
    if (pictured != m_ids.end())
        m_collapsedButton->setIcon(commands.action(*pictured)->icon());
    // An untitled group shows its first command's caption on the collapsed button.
    m_collapsedButton->setText(
        m_title.isEmpty() && !m_ids.empty() ? commands.action(m_ids.front())->text() : m_title);
    m_collapsedButton->setToolTip(m_title);
    auto *menu = new QMenu(m_collapsedButton);
    for (int id : m_ids) {
        // Menu commands appear as their shared submenu, the same QMenu their buttons open.
        if (QMenu *sub = m_factory.menuOf(id, this))
            menu->addMenu(sub);
        else
            menu->addAction(commands.action(id));
    }
    m_collapsedButton->setMenu(menu);
    column->addWidget(m_collapsedButton, 0, Qt::AlignTop | Qt::AlignHCenter);
    return arrangement;
}

void RibbonPanel::setSize(RibbonSize size)
{
    // A group of one command never collapses; a request for Collapsed becomes Small.
    if (size == RibbonSize::Collapsed && !canCollapse())
        size = RibbonSize::Small;
    // Compared after that mapping, so a one-command group already at Small ignores a request for
    // Collapsed.
    if (size == m_size)
        return;
    m_arrangements[indexOf(m_size)]->hide();
    m_arrangements[indexOf(size)]->show();
    // While collapsed, the button carries the title itself, so the label is hidden.
    m_titleLabel->setVisible(size != RibbonSize::Collapsed);
    m_size = size;
    // Lets the page's layout pick up the new fixed-width size hint.
    updateGeometry();
}

int RibbonPanel::widthFor(RibbonSize size) const
{
    if (size == RibbonSize::Collapsed && !canCollapse())
        size = RibbonSize::Small;
    QWidget *arrangement = m_arrangements[indexOf(size)];
    // Polishing first applies the style's fonts and metrics, which hidden arrangements may not
    // have had yet, so the measured width is the real one.
    arrangement->ensurePolished();
    int width = arrangement->sizeHint().width();
    if (size != RibbonSize::Collapsed) {
        m_titleLabel->ensurePolished();
        // The title can be wider than the buttons: buttons 40 wide and a title 70 wide give 70 + 2
        // × 6 = 82.
        width = std::max(width, m_titleLabel->sizeHint().width());
    }
    return width + 2 * kPanelMargin;
}

int RibbonPanel::naturalHeight() const
{
    int height = 0;
    for (RibbonSize size : {RibbonSize::Large, RibbonSize::Medium, RibbonSize::Small}) {
        m_arrangements[indexOf(size)]->ensurePolished();
        height = std::max(height, m_arrangements[indexOf(size)]->sizeHint().height());
    }
    m_titleLabel->ensurePolished();
    height += kTitleSpacing + m_titleLabel->sizeHint().height();
    // The height does not depend on the current size, so a group keeps its height as it shrinks;
    // the collapsed arrangement counts without a title.
    const int collapsed = m_arrangements[indexOf(RibbonSize::Collapsed)]->sizeHint().height();
    return std::max(height, collapsed);
}

QToolButton *RibbonPanel::buttonFor(int id) const
{
    // Nothing is ever inserted into the Collapsed slot, so this gives null while the group is
    // collapsed.
    return m_buttons[indexOf(m_size)].value(id, nullptr);
}

QSize RibbonPanel::sizeHint() const
{
    return {widthFor(m_size), naturalHeight()};
}

RibbonPage::RibbonPage(QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(kPageMargins);
    row->setSpacing(0);
    row->addStretch(1);
}

void RibbonPage::addPanel(RibbonPanel *panel)
{
    auto *row = static_cast<QHBoxLayout *>(layout());
    // The stretch is the last item, so each panel goes just before it and the groups stay
    // left-aligned.
    row->insertWidget(row->count() - 1, panel); // before the stretch
    m_panels.push_back(panel);
}

int RibbonPage::totalWidth(const std::vector<RibbonSize> &sizes) const
{
    int width = kPageMargins.left() + kPageMargins.right();
    // sizes must hold one entry per panel, in panel order.
    for (std::size_t i = 0; i < m_panels.size(); ++i)
        width += m_panels[i]->widthFor(sizes[i]);
    return width;
}

void RibbonPage::arrange(int width)
{
    // Shrink one step at a time in the tab's order: every group gives up its big buttons
    // before any loses its labels, and every group loses its labels before any collapses.
    std::vector<int> order = m_shrinkOrder;
    // A shrink order whose length differs from the panel count is dropped for right-to-left; with
    // three panels that is 2, 1, 0.
    if (order.size() != m_panels.size()) {
        order.clear();
        for (int i = int(m_panels.size()); i-- > 0;)
            order.push_back(i);
    }
    std::vector<RibbonSize> sizes(m_panels.size(), RibbonSize::Large);
    // Each step passes over the groups in order and stops as soon as the total fits. A group takes
    // the step only if it really gets narrower, so a size that measures wider is skipped.
    for (RibbonSize step : {RibbonSize::Medium, RibbonSize::Small, RibbonSize::Collapsed}) {
        for (int index : order) {
            const auto i = std::size_t(index);
            if (totalWidth(sizes) <= width)
                break;
            if (m_panels[i]->widthFor(step) < m_panels[i]->widthFor(sizes[i]))
                sizes[i] = step;
        }
    }
    // Shrinking a whole step at a time can free more than the window needed: the space left
    // goes back to the groups from the left, each taking the largest size that still fits,
    // so that no group shows icons only while its labels would fit.
    for (std::size_t i = 0; i < m_panels.size(); ++i) {
        for (RibbonSize larger : {RibbonSize::Large, RibbonSize::Medium, RibbonSize::Small}) {
            if (larger >= sizes[i])
                break;
            std::vector<RibbonSize> tried = sizes;
            tried[i] = larger;
            // Example: Large 120, Medium 90 and Small 60 wide, with 40 spare. Large (+60) is tried
            // first and fails; Medium (+30) fits and is taken.
            if (m_panels[i]->widthFor(larger) > m_panels[i]->widthFor(sizes[i]) &&
                totalWidth(tried) <= width) {
                sizes[i] = larger;
                break;
            }
        }
    }
    bool changed = false;
    for (std::size_t i = 0; i < m_panels.size(); ++i) {
        changed |= m_panels[i]->size() != sizes[i];
        m_panels[i]->setSize(sizes[i]);
    }
    // The layout is redone at once, so the new widths apply before the next paint.
    if (changed) {
        layout()->invalidate();
        layout()->activate();
    }
}

int RibbonPage::freeWidth() const
{
    std::vector<RibbonSize> sizes;
    for (RibbonPanel *panel : m_panels)
        sizes.push_back(panel->size());
    // Negative when the page is narrower than its groups in their current sizes.
    return width() - totalWidth(sizes);
}

QSize RibbonPage::sizeHint() const
{
    int height = 0;
    for (RibbonPanel *panel : m_panels)
        height = std::max(height, panel->naturalHeight());
    const std::vector<RibbonSize> large(m_panels.size(), RibbonSize::Large);
    // Preferred width has every group at Large; height is the tallest group plus the page margins.
    return {totalWidth(large), height + kPageMargins.top() + kPageMargins.bottom()};
}

QSize RibbonPage::minimumSizeHint() const
{
    std::vector<RibbonSize> smallest;
    for (RibbonPanel *panel : m_panels)
        smallest.push_back(panel->canCollapse() ? RibbonSize::Collapsed : RibbonSize::Small);
    // A size that is wider than a larger one is never chosen.
    int width = kPageMargins.left() + kPageMargins.right();
    for (std::size_t i = 0; i < m_panels.size(); ++i) {
        // Takes the smallest width over all sizes, because a smaller size can measure wider than a
        // larger one.
        int narrowest = m_panels[i]->widthFor(RibbonSize::Large);
        for (RibbonSize s : {RibbonSize::Medium, RibbonSize::Small, smallest[i]})
            narrowest = std::min(narrowest, m_panels[i]->widthFor(s));
        width += narrowest;
    }
    return {width, sizeHint().height()};
}

void RibbonPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A hidden page skips this; showEvent arranges it when it appears.
    if (isVisible())
        arrange(width());
}

void RibbonPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    arrange(width());
}

bool RibbonPage::event(QEvent *event)
{
    // A caption that changed its width (the preset button) may call for other sizes.
    if (event->type() == QEvent::LayoutRequest && isVisible())
        arrange(width());
    return QWidget::event(event);
}

} // namespace tovix::shell
