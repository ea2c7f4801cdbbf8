// The built-in insert commands: one template per script command, the system variables and
// the calls of the native control interface library.
//
// A template is one to four lines that the editor puts below the caret line as one undo
// step; system variables and control-interface calls go in at the caret. Each entry has a
// fixed command id (used by the menus, the ribbon and the prompt keys "cmd_<id>") and the
// group of the Insert Command menu it belongs to. The tables are constant and ordered as
// the commands are listed in the menus.
#pragma once

#include "core/CommandIds.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <span>

namespace tovix::language {

// Submenus of the Insert Command menu that hold the built-in commands, in menu order.
enum class TemplateGroup {
    Layout,
    TableLayout,
    FieldBehavior,
    FlowControl,
    Actions,
    Call,
    FileHandling,
    TablesAndStructures,
    SessionSettings,
    SystemVariables,
    NativeControls,
};

// The popup caption of a group as the menu resource holds it ("Table Layout", ...).
QString TemplateGroupCaption(TemplateGroup group);

struct CommandTemplate
{
    int commandId = 0;
    QString name;      // the menu text: "AppendFile", "goto / label", "if / else / endif"
    QString keyword;   // the keyword whose documentation page describes it
    QStringList lines; // 1 to 4 lines, without line breaks
    TemplateGroup group = TemplateGroup::Actions;
};

struct InsertText
{
    int commandId = 0;
    QString text;        // inserted at the caret as it stands
    QString description; // English prompt; the localized one is UiText("cmd_<id>")
    TemplateGroup group = TemplateGroup::SystemVariables;
};

// Command id ranges of the built-in insert commands (first id of each table).
inline constexpr int kFirstTemplateCommandId = core::cmd::CommandTemplateFirst;
inline constexpr int kFirstSystemVariableCommandId = core::cmd::SystemVariableFirst;
inline constexpr int kFirstControlCallCommandId = core::cmd::ControlCallFirst;

std::span<const CommandTemplate> CommandTemplates();
std::span<const InsertText> SystemVariables();
std::span<const InsertText> ControlInterfaceCalls();

// Lookups; nullptr when the id or name is not one of the table's.
const CommandTemplate *FindCommandTemplate(int commandId);
const CommandTemplate *FindCommandTemplateByName(QStringView name); // ignores case
const InsertText *FindInsertText(int commandId); // system variables and control calls

} // namespace tovix::language
