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

// Fixed ids of the menus.
namespace MenuId {
inline constexpr int kShowDocu = 32777;
inline constexpr int kOpenFile = 32778;
inline constexpr int kPlaceholder = 35014;
inline constexpr int kOpenTemplateDirectory = 35438;
inline constexpr int kOData = 33100;
inline constexpr int kAddToOwnTemplates = 35425;
inline constexpr int kInsertIcon = 35405;
inline constexpr int kWatchVariable = 40148;
inline constexpr int kSetNextStatement = 40153;
inline constexpr int kToggleBreakpoint = 40150;
inline constexpr int kDeleteBreakpointsInScript = 40145;
inline constexpr int kDeleteAllBreakpoints = 40132;
inline constexpr int kUndo = 57643;
inline constexpr int kRedo = 57644;
inline constexpr int kCut = 57635;
inline constexpr int kCopy = 57634;
inline constexpr int kPaste = 57637;
inline constexpr int kSelectAll = 57642;
inline constexpr int kFirstTemplate = 20001;
inline constexpr int kLastTemplate = 20099;
inline constexpr int kFirstElement = 21001;
inline constexpr int kFirstTechnicalElement = 23001;
inline constexpr int kFirstGridColumn = 24001;
inline constexpr int kFirstToolbarButton = 25001;
inline constexpr int kFirstTableColumn = 26001;
inline constexpr int kRangeSize = 999;
inline constexpr int kFirstOption = 35101;
inline constexpr int kLastOption = 35201;
inline constexpr int kFirstCallParameter = 35250;
inline constexpr int kLastCallParameter = 35270;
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
    QString watchVariable; // debugger menu: the variable of entry 40148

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
