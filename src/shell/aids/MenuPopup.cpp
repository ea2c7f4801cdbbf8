/*
 * Turns language menu models into QMenu trees and reads choices back from them. Each command
 * entry's id is stored in its action's data, which ChosenId and FindAction read. Submenus are
 * built recursively.
 */
#include "shell/aids/MenuPopup.h"

#include "shell/frame/CommandTable.h"
#include "shell/icons/IconImages.h"

#include <QAction>
#include <QMenu>

namespace tovix::shell {

void FillPopup(QMenu &menu, const language::Menu &items)
{
    for (const language::MenuItem &item : items) {
        switch (item.kind) {
        case language::MenuItem::Kind::Separator:
            menu.addSeparator();
            break;
        case language::MenuItem::Kind::Popup: {
            QMenu *sub = menu.addMenu(item.text);
            FillPopup(*sub, item.children);
            // The submenu is disabled after filling; its children keep their own enabled state.
            sub->setEnabled(item.enabled && !item.grayed);
            break;
        }
        case language::MenuItem::Kind::Command: {
            QAction *action = menu.addAction(item.text);
            action->setData(item.id);
            action->setEnabled(item.enabled && !item.grayed);
            if (item.iconIndex >= 0) // a toolbar button's SAP icon, in the flat theme
                action->setIcon(IconImages::icon(item.iconIndex, 0));
            // The status bar shows the command's prompt while the entry is highlighted.
            const QString prompt = commandPrompt(item.id);
            if (!prompt.isEmpty())
                action->setStatusTip(prompt.section(u'\n', 0, 0));
            break;
        }
        }
    }
}

int ChosenId(const QAction *action)
{
    // A null action, from a dismissed menu, gives 0, the same as no choice.
    return action ? action->data().toInt() : 0;
}

QAction *FindAction(const QMenu &menu, int id)
{
    for (QAction *action : menu.actions()) {
        // The search goes depth first, and the first match wins; separators are skipped because
        // their empty data reads as 0 and would match id 0.
        if (action->menu()) {
            if (QAction *found = FindAction(*action->menu(), id))
                return found;
        } else if (!action->isSeparator() && action->data().toInt() == id) {
            return action;
        }
    }
    return nullptr;
}

QMenu *FindSubmenu(const QMenu &menu, const QString &title)
{
    for (QAction *action : menu.actions()) {
        // Only direct submenus are compared, by exact title.
        if (action->menu() && action->menu()->title() == title)
            return action->menu();
    }
    return nullptr;
}

} // namespace tovix::shell
