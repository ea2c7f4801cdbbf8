// The ribbon: an application button with its menu, the quick access items, one tab per
// category with its panels of command buttons, and the items at the right of the tabs.
//
// Everything is built from the command table; the buttons trigger the registry's actions.
// The recent-file list of the application menu is filled by whoever owns that list.
#pragma once

#include <QStringList>
#include <QWidget>

class QMenu;
class QStackedWidget;
class QTabBar;
class QToolButton;

namespace tovix::shell {

class CommandRegistry;

class RibbonBar : public QWidget
{
    Q_OBJECT
public:
    RibbonBar(CommandRegistry &commands, QWidget *parent = nullptr);

    void setRecentFiles(const QStringList &paths);
    int categoryCount() const;
    void setCurrentCategory(int index);
    // The tool button showing a command (the first one when it shows twice), or null.
    QToolButton *buttonFor(int id) const;
    QMenu *applicationMenu() const { return m_appMenu; }

signals:
    void recentFileChosen(const QString &path);

private:
    QWidget *buildPanel(const QString &title, const std::vector<int> &ids);
    QToolButton *makeButton(int id, bool large);
    QMenu *makeMenu(int id);

    CommandRegistry &m_commands;
    QTabBar *m_tabs = nullptr;
    QStackedWidget *m_pages = nullptr;
    QMenu *m_appMenu = nullptr;
    QMenu *m_recentMenu = nullptr;
    QList<QToolButton *> m_buttons;
};

} // namespace tovix::shell
