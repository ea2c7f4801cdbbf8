/*
 * Creates one QAction per command-table entry, parented to the owner widget. Each action's text,
 * tooltip, status tip, icon, checkability and shortcut are filled from the table. Every action's
 * triggered signal calls trigger(id), which runs an installed handler or otherwise emits
 * unavailable. setChecked blocks signals while it changes state, so setting a check mark from code
 * never re-enters trigger.
 */
#include "shell/frame/CommandRegistry.h"

#include "core/LocalizationManager.h"
#include "core/UiText.h"
#include "shell/frame/CommandTable.h"
#include "shell/frame/IconFactory.h"
#include "shell/frame/RibbonTooltip.h"

#include <QAction>
#include <QWidget>

namespace tovix::shell {

CommandRegistry::CommandRegistry(QWidget *owner) : QObject(owner)
{
    for (const CommandEntry &command : allCommands()) {
        auto *action = new QAction(owner);
        // Language names are shown in their own language, never translated.
        const core::LanguageInfo *language = core::languageByMenuCommand(command.id);
        const QString caption =
            language ? QString::fromUtf16(language->menuText) : core::UiText(command.key);
        action->setText(caption);
        // Language items and entries with an empty text key get no tooltip or What's This text.
        if (!language && command.key[0] != 0) {
            const RibbonTooltip tip = ribbonTooltipFor(command.key);
            // Both parts are HTML-escaped before being wrapped in markup, so characters such as <
            // in a translation show literally.
            action->setToolTip(
                tip.description.isEmpty()
                    ? tip.tooltip
                    : QStringLiteral("<b>%1</b><br>%2")
                          .arg(tip.tooltip.toHtmlEscaped(), tip.description.toHtmlEscaped()));
            action->setWhatsThis(tip.description);
        }
        action->setStatusTip(commandPrompt(command.id));
        action->setIcon(commandIcon(command.icon));
        action->setCheckable(command.kind == CommandKind::Check);
        action->setData(command.id);
        // Only commands with a shortcut are added to the owner, because a QAction's shortcut works
        // only while the action belongs to a widget. WindowShortcut makes the key fire anywhere in
        // that window.
        if (command.shortcut[0] != 0) {
            action->setShortcut(QKeySequence(QString::fromLatin1(command.shortcut)));
            action->setShortcutContext(Qt::WindowShortcut);
            owner->addAction(action);
        }
        const int id = command.id;
        connect(action, &QAction::triggered, this, [this, id] { trigger(id); });
        m_actions.insert(id, action);
    }
}

QAction *CommandRegistry::action(int id) const
{
    return m_actions.value(id, nullptr);
}

void CommandRegistry::setHandler(int id, std::function<void()> handler)
{
    m_handlers.insert(id, std::move(handler));
}

void CommandRegistry::trigger(int id)
{
    // A stored but empty std::function does not count as a handler and falls through to the
    // default path.
    if (auto it = m_handlers.constFind(id); it != m_handlers.constEnd() && *it) {
        (*it)();
        return;
    }
    const CommandEntry *command = findCommand(id);
    if (command && command->kind == CommandKind::Menu)
        return; // menu buttons do nothing themselves
    // Clicking a check action has already toggled it. Toggling it back leaves the visible state
    // unchanged, because no handler ran.
    if (command && command->kind == CommandKind::Check)
        setChecked(id, !action(id)->isChecked()); // the click changed nothing
    // Menu entries returned earlier, so only buttons and check items without a handler report as
    // unavailable.
    emit unavailable(id, core::UiText(u"command_not_available_yet"));
}

void CommandRegistry::setChecked(int id, bool checked)
{
    if (QAction *a = action(id)) {
        const bool blocked = a->blockSignals(true);
        a->setChecked(checked);
        a->blockSignals(blocked);
    }
}

void CommandRegistry::setEnabled(int id, bool enabled)
{
    if (QAction *a = action(id))
        a->setEnabled(enabled);
}

} // namespace tovix::shell
