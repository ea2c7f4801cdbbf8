// One group of the ribbon and the page that holds a tab's groups.
//
// A group can show its commands in four sizes, as ribbons do when the window gets narrower:
// Large (the first command as a big button, the rest with their labels three to a column),
// Medium (every command small with its label), Small (icons only, three to a column) and
// Collapsed (one button with the group's name whose drop-down menu holds every command of
// the group). The page picks the largest sizes that fit its width, shrinking groups in the
// order its tab gives (from the right unless told otherwise); no command is ever cut off or
// put behind a scroll bar. A page that is not shown is arranged when it is shown. The page's
// minimum width is that of all its groups collapsed.
#pragma once

#include <QHash>
#include <QWidget>

#include <array>
#include <vector>

class QLabel;
class QMenu;
class QToolButton;

namespace tovix::shell {

class CommandRegistry;

enum class RibbonSize { Large, Medium, Small, Collapsed };

// Builds the buttons of a command (shared by the groups so that a menu command keeps one
// menu, whose title follows the command's caption).
class RibbonButtonFactory
{
public:
    explicit RibbonButtonFactory(CommandRegistry &commands) : m_commands(commands) {}

    // large: a big icon with the label under it; otherwise a small icon with the label
    // beside it, or the icon alone when iconOnly (commands without an icon keep their label).
    QToolButton *makeButton(int id, bool large, bool iconOnly, QWidget *parent);
    // The drop-down of a menu command (its sub-commands), or null for other commands.
    QMenu *menuOf(int id, QWidget *owner);
    CommandRegistry &commands() { return m_commands; }

private:
    CommandRegistry &m_commands;
    QHash<int, QMenu *> m_menus;
};

class RibbonPanel : public QWidget
{
    Q_OBJECT
public:
    // Commands from galleryFrom on (when >= 0) show as icons at every size.
    RibbonPanel(RibbonButtonFactory &factory, const QString &title, const std::vector<int> &ids,
                int galleryFrom, QWidget *parent);

    RibbonSize size() const { return m_size; }
    void setSize(RibbonSize size);
    // Width the group needs in a size; a size the group cannot take gives the width of the
    // next larger one it can.
    int widthFor(RibbonSize size) const;
    // Height of the tallest arrangement, its title included.
    int naturalHeight() const;
    bool canCollapse() const { return m_ids.size() > 1; }
    const std::vector<int> &commandIds() const { return m_ids; }
    // The button of a command in the current size (null while collapsed).
    QToolButton *buttonFor(int id) const;
    // The group's one button while it is collapsed.
    QToolButton *collapsedButton() const { return m_collapsedButton; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

private:
    QWidget *buildArrangement(RibbonSize size);
    QWidget *buildCollapsed();

    RibbonButtonFactory &m_factory;
    QString m_title;
    std::vector<int> m_ids;
    int m_galleryFrom = -1;
    RibbonSize m_size = RibbonSize::Large;
    QLabel *m_titleLabel = nullptr;
    std::array<QWidget *, 4> m_arrangements{};
    std::array<QHash<int, QToolButton *>, 4> m_buttons;
    QToolButton *m_collapsedButton = nullptr;
};

// One tab of the ribbon: its groups side by side, sized to the page's width.
class RibbonPage : public QWidget
{
    Q_OBJECT
public:
    explicit RibbonPage(QWidget *parent = nullptr);

    void addPanel(RibbonPanel *panel);
    // Panel indexes in the order they shrink (first shrinks first); empty: from the right.
    void setShrinkOrder(std::vector<int> order) { m_shrinkOrder = std::move(order); }
    const std::vector<RibbonPanel *> &panels() const { return m_panels; }
    // Chooses each group's size for the width.
    void arrange(int width);
    // The width left free at the right of the groups in their current sizes.
    int freeWidth() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;

private:
    int totalWidth(const std::vector<RibbonSize> &sizes) const;

    std::vector<RibbonPanel *> m_panels;
    std::vector<int> m_shrinkOrder;
};

} // namespace tovix::shell
