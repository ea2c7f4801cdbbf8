// The editor's commands as data: every command id with its caption key, icon and kind, and
// the layout of the ribbon (application menu, quick access items, tabs with their panels,
// and the items at the right of the tabs).
//
// The ribbon, the status-bar prompts and the menus are all built from these tables, so a
// command is declared once. Handlers are not part of the table: each feature installs its
// own on the CommandRegistry.
#pragma once

#include "core/CommandIds.h"

#include <QString>
#include <QStringView>

#include <span>
#include <vector>

namespace tovix::shell {

// The command ids live in one header shared with the language services.
namespace cmd = core::cmd;

enum class CommandKind { Button, Check, Menu };

struct CommandEntry
{
    int id = 0;
    const char16_t *key = u""; // caption key; "_tooltip" appended gives the tooltip key
    const char *icon = "";     // IconFactory name
    CommandKind kind = CommandKind::Button;
    const char *shortcut = ""; // QKeySequence text, "" for none
};

struct PanelSpec
{
    const char16_t *key; // empty for a panel without name
    std::vector<int> ids;
    // Index into ids from which on the commands form a gallery: a block of buttons shown
    // as icons at every size; -1 for none.
    int galleryFrom = -1;
};

struct CategorySpec
{
    const char16_t *key;
    std::vector<PanelSpec> panels;
    // The order in which a narrow window shrinks the panels (indexes into panels, first
    // shrinks first); empty: from the right.
    std::vector<int> shrinkOrder;
};

// Every command, in no particular order.
std::span<const CommandEntry> allCommands();
const CommandEntry *findCommand(int id);

// The ribbon layout.
const std::vector<int> &applicationMenuIds(); // 0 is a separator
const std::vector<int> &quickAccessIds();
const std::vector<int> &rightOfTabsIds();
const std::vector<CategorySpec> &ribbonCategories();
// Sub-items of a menu button (empty for others).
std::vector<int> menuItemsOf(int id);

// Status-bar prompt of a command: the text of "cmd_<id>", empty when the table has none.
QString commandPrompt(int id);

} // namespace tovix::shell
