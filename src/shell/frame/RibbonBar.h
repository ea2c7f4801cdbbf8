// The ribbon: an application button with its menu, the quick access items, one tab per
// category with its panels of command buttons, and the items at the right of the tabs.
//
// Everything is built from the command table; the buttons trigger the registry's actions.
// The groups of a tab shrink to fit the window (see RibbonPanel).
// The recent-file list of the application menu is filled by whoever owns that list.
#pragma once

#include "shell/frame/RibbonPanel.h"

#include <QList>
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
    // The tool button showing a command (the first one when it shows twice), or null while
    // its group is collapsed into a drop-down.
    QToolButton *buttonFor(int id) const;
    // The groups of the tab shown.
    RibbonPage *currentPage() const;
    QMenu *applicationMenu() const { return m_appMenu; }

signals:
    void recentFileChosen(const QString &path);

protected:
    bool event(QEvent *event) override;

private:
    // The window is never narrower than the ribbon with every group collapsed (the main
    // window's own layout does not count the ribbon's width).
    void keepWindowWideEnough();
    QToolButton *makeButton(int id, bool large);

    CommandRegistry &m_commands;
    RibbonButtonFactory m_factory;
    QList<RibbonPage *> m_categoryPages;
    QTabBar *m_tabs = nullptr;
    QStackedWidget *m_pages = nullptr;
    QMenu *m_appMenu = nullptr;
    QMenu *m_recentMenu = nullptr;
    QList<QToolButton *> m_buttons;
};

} // namespace tovix::shell
