// Turns a context menu built by the language services into a real popup menu.
//
// Every command item becomes an action whose data is its command id; popups become
// submenus, separators stay, grayed or disabled items are disabled. An item with a SAP icon
// index (a toolbar button) shows that icon's image. The chosen action's id is
// what the editing aids dispatch on.
#pragma once

#include "language/ContextMenuModel.h"

class QAction;
class QMenu;
class QWidget;

namespace tovix::shell {

// Fills `menu` with the items; the actions and submenus belong to it.
void FillPopup(QMenu &menu, const language::Menu &items);

// The command id of a chosen action, 0 for none.
int ChosenId(const QAction *action);

// The action with a command id anywhere in the menu, or null.
QAction *FindAction(const QMenu &menu, int id);
// The submenu whose title is `title` (as shown, "&" included) at the top level, or null.
QMenu *FindSubmenu(const QMenu &menu, const QString &title);

} // namespace tovix::shell
