// The editor's context menus as data: the command menu (empty caret line, Insert Command),
// the keyword menu (a line with text) and the debugger menu, built afresh for each showing.
//
// Builders fill the changing submenus (the user's templates, the options and call
// parameters of the line's keyword, the screen lists the runtime reports) with ids from
// fixed ranges; ContextMenu::ChosenText tells what an id inserts. Item texts are localized
// by key: "menu_" + the popup caption for popups, "menu_id_" + the id for commands. The
// editor view turns a Menu into a real popup and applies the chosen insertion. Screen lists
// come through ScreenListSource, which gives empty lists until the runtime link provides
// them.
#pragma once

#include "core/CommandIds.h"
#include "language/ReferencedFile.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tovix::language {

class helpcollect;

struct MenuItem
{
    enum class Kind { Command, Popup, Separator };
    Kind kind = Kind::Command;
    QString text;
    int id = 0; // commands only
    bool enabled = true;
    bool grayed = false;
    int iconIndex = -1; // index into the editor's SAP icon image list, -1 for none
    std::vector<MenuItem> children;

    static MenuItem Command(QString text, int id) { return {Kind::Command, std::move(text), id}; }
    static MenuItem Popup(QString text, std::vector<MenuItem> children = {});
    static MenuItem Separator() { return {Kind::Separator}; }
};
using Menu = std::vector<MenuItem>;

// Fixed ids of the menus, by the names the menu code uses (the numbers are in CommandIds.h).
namespace MenuId {
inline constexpr int kShowDocu = core::cmd::ShowDocu;
inline constexpr int kOpenFile = core::cmd::OpenFile;
inline constexpr int kPlaceholder = core::cmd::KeywordOptionsPlaceholder;
inline constexpr int kOpenTemplateDirectory = core::cmd::OpenTemplateDirectory;
inline constexpr int kOData = core::cmd::OData;
inline constexpr int kAddToOwnTemplates = core::cmd::AddToOwnTemplates;
inline constexpr int kInsertIcon = core::cmd::InsertIcon;
inline constexpr int kWatchVariable = core::cmd::WatchVariableEntry;
inline constexpr int kSetNextStatement = core::cmd::RunFromHere;
inline constexpr int kToggleBreakpoint = core::cmd::SetBreakpoint;
inline constexpr int kDeleteBreakpointsInScript = core::cmd::DeleteBreakpoints;
inline constexpr int kDeleteAllBreakpoints = core::cmd::ResetBreakpoints;
inline constexpr int kUndo = core::cmd::EditUndo;
inline constexpr int kRedo = core::cmd::EditRedo;
inline constexpr int kCut = core::cmd::EditCut;
inline constexpr int kCopy = core::cmd::EditCopy;
inline constexpr int kPaste = core::cmd::EditPaste;
inline constexpr int kSelectAll = core::cmd::EditSelectAll;
inline constexpr int kFirstTemplate = core::cmd::OwnTemplateFirst;
inline constexpr int kLastTemplate = core::cmd::OwnTemplateLast;
inline constexpr int kFirstElement = core::cmd::ElementFirst;
inline constexpr int kFirstTechnicalElement = core::cmd::TechnicalElementFirst;
inline constexpr int kFirstGridColumn = core::cmd::GridColumnFirst;
inline constexpr int kFirstToolbarButton = core::cmd::ToolbarButtonFirst;
inline constexpr int kFirstTableColumn = core::cmd::TableColumnFirst;
inline constexpr int kRangeSize = core::cmd::ScreenListRangeSize;
inline constexpr int kFirstOption = core::cmd::KeywordOptionFirst;
inline constexpr int kLastOption = core::cmd::KeywordOptionLast;
inline constexpr int kFirstCallParameter = core::cmd::CallParameterFirst;
inline constexpr int kLastCallParameter = core::cmd::CallParameterLast;
} // namespace MenuId

// One element of the current SAP screen as the runtime lists it.
struct ScreenElementEntry
{
    QString menuText;           // the padded line for "Screen Elements"
    QString technicalMenuText;  // the padded line for "... (technical names)"
    QString reference;          // text form without positions: F[Order]
    QString technicalReference; // F[VBAK-AUART]
    int row = 0;
    int column = 0;
    QString type;
};

struct ScreenLists
{
    std::vector<ScreenElementEntry> elements;
    QStringList gridColumns;
    QStringList toolbarButtons;
    QStringList toolbarIconIds; // one per toolbar button ("@0V@"), may be empty
    QStringList tableColumns;
};

class ScreenListSource
{
public:
    virtual ~ScreenListSource() = default;
    virtual ScreenLists Lists() = 0;
};

class NullScreenListSource final : public ScreenListSource
{
public:
    ScreenLists Lists() override { return {}; }
};

// The localization key of an item: "menu_" + caption (lower case, "&" and "." removed,
// blanks as "_", trimmed) for a popup, "menu_id_<id>" for a command.
QString MenuItemKey(const MenuItem &item);
// Gives every item its localized text where the table has one.
void LocalizeMenu(Menu &menu);

// Index of a toolbar icon id ("@0V@") in the editor's icon image list, or -1.
int ToolbarIconIndex(QStringView iconId);

// A built menu with what its changing entries insert.
struct ContextMenu
{
    Menu items;
    QStringList options;        // ids kFirstOption + i
    QStringList callParameters; // ids kFirstCallParameter + i, each ending in ":="
    ScreenLists lists;
    QString watchVariable; // debugger menu: the variable of the watch entry

    // The text that choosing `id` inserts at the selection start (screen entries) or into
    // the statement (options, call parameters); nullopt for an id outside the current lists.
    std::optional<QString> ChosenText(int id) const;
};

// What the builders need from the editor and the runtime.
struct MenuContext
{
    helpcollect *catalogue = nullptr;    // also asked for call descriptions
    QStringList templateNames;           // the user's templates in list order
    ScreenListSource *screens = nullptr; // nullptr: empty lists
    // Keyword menu: the caret line's statement and the file it refers to, if any.
    QString statement;
    std::optional<QString> referencedFile;
};

// Which menu a right click shows.
enum class ContextMenuKind {
    None,            // WYSIWYG edit mode: report status 13 and show nothing
    KeywordAsLoaded, // a selection (debugging off): the keyword menu, nothing filled in
    Debugger,
    Command, // the caret line holds only blanks
    Keyword,
};
ContextMenuKind ChooseContextMenu(bool wysiwygMode, bool hasSelection, bool debugMode,
                                  bool lineIsBlank);

ContextMenu BuildCommandMenu(const MenuContext &context);
// `withSelection`: the menu for a click on a selection: loaded and localized only.
ContextMenu BuildKeywordMenu(const MenuContext &context, bool withSelection = false);
// `variable`: the variable under the click, empty for none.
ContextMenu BuildDebuggerMenu(const QString &variable);

} // namespace tovix::language
