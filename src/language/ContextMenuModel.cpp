/*
 * Builds the editor's three context menus as plain MenuItem trees and maps a chosen id back to the
 * text it inserts. Each builder lays out its fixed items, localizes them through MenuItemKey and
 * UiText, and only then fills the changing entries (user templates, keyword options, call
 * parameters, screen lists), so those keep their own text. Fixed positions tie the layout to the
 * fill steps: the screen popups start at index 5 in the command menu and at 4 in the keyword menu.
 * ChosenText must be asked on the same ContextMenu that was shown, because it reads the lists
 * stored there.
 */
#include "language/ContextMenuModel.h"

#include "core/UiText.h"
#include "language/CommandTemplates.h"
#include "language/Completion.h"
#include "language/helpcollect.h"
#include "language/KeywordOptions.h"
#include "language/TextScan.h"

#include <QFileInfo>

#include <algorithm>
#include <numeric>

namespace tovix::language {

MenuItem MenuItem::Popup(QString text, std::vector<MenuItem> children)
{
    MenuItem item{Kind::Popup, std::move(text)};
    item.children = std::move(children);
    return item;
}

// Worked: the popup "&Keyword Options" gives "menu_keyword_options", and "My Templates..." gives
// "menu_my_templates".
QString MenuItemKey(const MenuItem &item)
{
    if (item.kind == MenuItem::Kind::Command)
        return QStringLiteral("menu_id_%1").arg(item.id);
    QString caption = item.text.toLower();
    caption.remove(u'&');
    caption.remove(u'.');
    caption.replace(u' ', u'_');
    return QStringLiteral("menu_") + caption.trimmed();
}

void LocalizeMenu(Menu &menu)
{
    for (MenuItem &item : menu) {
        if (item.kind == MenuItem::Kind::Separator)
            continue;
        const QString key = MenuItemKey(item);
        const QString text = core::UiText(key);
        // A key the table lacks comes back as itself; "No Text Found" counts as missing too.
        if (!text.isEmpty() && text != key && text != u"No Text Found")
            item.text = text;
        // Recurses into every popup; items added after this call, such as screen entries, keep
        // their text unlocalized.
        LocalizeMenu(item.children);
    }
}

// Characters 1 and 2 of the id are read as base-36 digits, uppercase only: "@0V@" gives 36 * 0 +
// 31 = 31, while a lowercase letter or any length other than 4 gives -1.
int ToolbarIconIndex(QStringView iconId)
{
    if (iconId.size() != 4)
        return -1;
    static const QString digits = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    const qsizetype p1 = digits.indexOf(iconId[1]);
    const qsizetype p2 = digits.indexOf(iconId[2]);
    return (p1 < 0 || p2 < 0) ? -1 : int(36 * p1 + p2);
}

namespace {

using Kind = MenuItem::Kind;

std::vector<MenuItem> templateItems(TemplateGroup group)
{
    std::vector<MenuItem> items;
    // Keeps the template table's order, which is the menu order.
    for (const CommandTemplate &t : CommandTemplates()) {
        if (t.group == group)
            items.push_back(MenuItem::Command(t.name, t.commandId));
    }
    return items;
}

std::vector<MenuItem> insertTextItems(std::span<const InsertText> texts)
{
    std::vector<MenuItem> items;
    // The menu text is the inserted text itself.
    for (const InsertText &t : texts)
        items.push_back(MenuItem::Command(t.text, t.commandId));
    return items;
}

// The templates that put a new element on the screen.
std::vector<MenuItem> newElementItems()
{
    std::vector<MenuItem> items;
    for (QStringView name :
         {u"Box", u"CheckBox", u"Comment", u"DropDownList", u"Image", u"InputField", u"PushButton",
          u"RadioButton", u"Table", u"Text", u"TextBox", u"View", u"WebView"}) {
        // Names are looked up ignoring case; a name the table lacks is skipped, and the menu
        // follows this list's order, not the table's.
        if (const CommandTemplate *t = FindCommandTemplateByName(name))
            items.push_back(MenuItem::Command(t->name, t->commandId));
    }
    return items;
}

// The order here is the contract with fillScreenPopups: first + 0 and + 1 are the two element
// popups, each holding the sort submenus in the order byName, byRow, byType, followed by grid
// columns, toolbar buttons and table columns.
std::vector<MenuItem> screenPopups()
{
    auto sorted = [] {
        return std::vector<MenuItem>{MenuItem::Popup(QStringLiteral("Sort by Name")),
                                     MenuItem::Popup(QStringLiteral("Sort by Row")),
                                     MenuItem::Popup(QStringLiteral("Sort by Type"))};
    };
    return {MenuItem::Popup(QStringLiteral("Screen Elements"), sorted()),
            MenuItem::Popup(QStringLiteral("Screen Elements (technical names)"), sorted()),
            MenuItem::Popup(QStringLiteral("GridView Columns")),
            MenuItem::Popup(QStringLiteral("ToolbarControl Buttons")),
            MenuItem::Popup(QStringLiteral("Table Column Names"))};
}

// Fills the five screen popups that start at menu[first].
void fillScreenPopups(Menu &menu, size_t first, const ScreenLists &lists)
{
    const auto &elements = lists.elements;
    for (int technical = 0; technical < 2; ++technical) {
        // By name is by the text shown: the label, or the technical name.
        auto shown = [&](size_t i) -> const QString & {
            return technical ? elements[i].technicalMenuText : elements[i].menuText;
        };
        auto nameLess = [&](size_t a, size_t b) {
            return shown(a).compare(shown(b), Qt::CaseInsensitive) < 0;
        };
        // The three orders are index permutations over the same elements; stable sorting keeps the
        // runtime's order among ties, and ties by type fall back to the shown name.
        std::vector<size_t> byName(elements.size());
        std::iota(byName.begin(), byName.end(), size_t(0));
        std::vector<size_t> byRow = byName, byType = byName;
        std::stable_sort(byName.begin(), byName.end(), nameLess);
        std::stable_sort(byRow.begin(), byRow.end(), [&](size_t a, size_t b) {
            return std::pair(elements[a].row, elements[a].column) <
                   std::pair(elements[b].row, elements[b].column);
        });
        std::stable_sort(byType.begin(), byType.end(), [&](size_t a, size_t b) {
            const int c = elements[a].type.compare(elements[b].type, Qt::CaseInsensitive);
            return c != 0 ? c < 0 : nameLess(a, b);
        });
        const std::vector<size_t> *orders[] = {&byName, &byRow, &byType};
        MenuItem &popup = menu[first + size_t(technical)];
        const int firstId = technical ? MenuId::kFirstTechnicalElement : MenuId::kFirstElement;
        for (int s = 0; s < 3; ++s) {
            // The id is firstId plus the element's index in lists.elements, not its position in
            // the sort, so an element has the same id under all three sorts and ChosenText finds
            // it directly; an element at index kRangeSize or beyond gets no entry.
            for (size_t index : *orders[s]) {
                if (int(index) >= MenuId::kRangeSize)
                    continue;
                popup.children[size_t(s)].children.push_back(
                    MenuItem::Command(shown(index), firstId + int(index)));
            }
        }
    }
    auto fillLines = [](MenuItem &popup, const QStringList &lines, int firstId) {
        for (int i = 0; i < lines.size() && i < MenuId::kRangeSize; ++i)
            popup.children.push_back(MenuItem::Command(lines[i], firstId + i));
    };
    fillLines(menu[first + 2], lists.gridColumns, MenuId::kFirstGridColumn);
    fillLines(menu[first + 3], lists.toolbarButtons, MenuId::kFirstToolbarButton);
    // QStringList::value gives an empty string past the end, so buttons without an icon id get -1.
    for (size_t i = 0; i < menu[first + 3].children.size(); ++i)
        menu[first + 3].children[i].iconIndex =
            ToolbarIconIndex(lists.toolbarIconIds.value(int(i)));
    fillLines(menu[first + 4], lists.tableColumns, MenuId::kFirstTableColumn);
}

ScreenLists listsOf(const MenuContext &context)
{
    return context.screens ? context.screens->Lists() : ScreenLists{};
}

// The line up to its first blank, trimmed.
QString firstToken(const QString &line)
{
    // For example, "  COL1  Order type" gives "COL1", and a blank line gives an empty string.
    const QString t = line.trimmed();
    qsizetype i = 0;
    while (i < t.size() && !IsBlankChar(t[i]))
        ++i;
    return t.left(i);
}

} // namespace

std::optional<QString> ContextMenu::ChosenText(int id) const
{
    auto inRange = [id](int first, qsizetype count) {
        // The ranges are checked in this fixed order against the counts stored in this menu; the
        // first range that holds the id wins, and its offset indexes the matching list.
        return id >= first && id < first + count ? std::optional<int>(id - first) : std::nullopt;
    };
    const qsizetype elementCount = qsizetype(lists.elements.size());
    if (auto i = inRange(MenuId::kFirstElement, elementCount)) {
        const ScreenElementEntry &e = lists.elements[size_t(*i)];
        // An element inserts its reference with the other form as a comment, e.g. "F[Order] //
        // F[VBAK-AUART]"; the technical popup swaps the two.
        return e.reference + QStringLiteral(" // ") + e.technicalReference;
    }
    if (auto i = inRange(MenuId::kFirstTechnicalElement, elementCount)) {
        const ScreenElementEntry &e = lists.elements[size_t(*i)];
        return e.technicalReference + QStringLiteral(" // ") + e.reference;
    }
    if (auto i = inRange(MenuId::kFirstGridColumn, lists.gridColumns.size()))
        return firstToken(lists.gridColumns[*i]);
    if (auto i = inRange(MenuId::kFirstToolbarButton, lists.toolbarButtons.size())) {
        QString line = lists.toolbarButtons[*i];
        // The toolbar line has "&&" turned back into "&" before the first token is taken.
        line.replace(QStringLiteral("&&"), QStringLiteral("&"));
        return firstToken(line);
    }
    if (auto i = inRange(MenuId::kFirstTableColumn, lists.tableColumns.size()))
        return firstToken(lists.tableColumns[*i]);
    if (auto i = inRange(MenuId::kFirstOption, options.size()))
        return options[*i];
    if (auto i = inRange(MenuId::kFirstCallParameter, callParameters.size()))
        return callParameters[*i];
    return std::nullopt;
}

ContextMenuKind ChooseContextMenu(bool wysiwygMode, bool hasSelection, bool debugMode,
                                  bool lineIsBlank)
{
    // WYSIWYG mode hides every menu. A selection gives the unfilled keyword menu only while not
    // debugging, and debugging wins over everything else, so a selection during debugging still
    // gets the debugger menu.
    if (wysiwygMode)
        return ContextMenuKind::None;
    if (hasSelection && !debugMode)
        return ContextMenuKind::KeywordAsLoaded;
    if (debugMode)
        return ContextMenuKind::Debugger;
    return lineIsBlank ? ContextMenuKind::Command : ContextMenuKind::Keyword;
}

ContextMenu BuildCommandMenu(const MenuContext &context)
{
    using G = TemplateGroup;
    auto group = [](G g) { return MenuItem::Popup(TemplateGroupCaption(g), templateItems(g)); };
    ContextMenu menu;
    Menu &m = menu.items;
    // Index layout: 0 to 2 groups, 3 separator, 4 New Screen Element, 5 to 9 screen popups, 10
    // separator, 11 to 15 groups, 16 separator, 17 Session Settings, 18 separator, 19 system
    // variables, 20 control calls, 21 separator, 22 My Templates. Adding an item before 22 shifts
    // both fixed indices used below.
    m = {group(G::Layout), group(G::TableLayout), group(G::FieldBehavior), MenuItem::Separator(),
         MenuItem::Popup(QStringLiteral("New Screen Element"), newElementItems())};
    for (MenuItem &popup : screenPopups())
        m.push_back(std::move(popup));
    m.push_back(MenuItem::Separator());
    for (G g : {G::FlowControl, G::Actions, G::Call, G::FileHandling, G::TablesAndStructures})
        m.push_back(group(g));
    m.push_back(MenuItem::Separator());
    m.push_back(group(G::SessionSettings));
    m.push_back(MenuItem::Separator());
    m.push_back(MenuItem::Popup(TemplateGroupCaption(G::SystemVariables),
                                insertTextItems(SystemVariables())));
    m.push_back(MenuItem::Popup(TemplateGroupCaption(G::NativeControls),
                                insertTextItems(ControlInterfaceCalls())));
    m.push_back(MenuItem::Separator());
    m.push_back(MenuItem::Popup(QStringLiteral("My Templates...")));
    m.push_back(MenuItem::Command(QStringLiteral("Open Template Directory"),
                                  MenuId::kOpenTemplateDirectory));
    m.push_back(MenuItem::Separator());
    m.push_back(MenuItem::Command(QStringLiteral("OData"), MenuId::kOData));
    // This runs before the templates and screen lists go in, so user template names and screen
    // texts are not looked up as keys.
    LocalizeMenu(m);

    MenuItem &templates = m[22];
    // Templates beyond the id range are left out rather than given ids past kLastTemplate.
    const int maxTemplates = MenuId::kLastTemplate - MenuId::kFirstTemplate + 1;
    for (int i = 0; i < context.templateNames.size() && i < maxTemplates; ++i)
        templates.children.push_back(
            MenuItem::Command(context.templateNames[i], MenuId::kFirstTemplate + i));
    menu.lists = listsOf(context);
    fillScreenPopups(m, 5, menu.lists);
    return menu;
}

ContextMenu BuildKeywordMenu(const MenuContext &context, bool withSelection)
{
    ContextMenu menu;
    Menu &m = menu.items;
    m = {MenuItem::Command(QStringLiteral("&Show Docu"), MenuId::kShowDocu),
         MenuItem::Popup(QStringLiteral("&Keyword Options"),
                         {MenuItem::Command(QStringLiteral("Placeholder"), MenuId::kPlaceholder)}),
         MenuItem::Command(QStringLiteral("Open File"), MenuId::kOpenFile), MenuItem::Separator()};
    for (MenuItem &popup : screenPopups())
        m.push_back(std::move(popup));
    m.push_back(MenuItem::Separator());
    m.push_back(MenuItem::Popup(TemplateGroupCaption(TemplateGroup::SystemVariables),
                                insertTextItems(SystemVariables())));
    m.push_back(MenuItem::Separator());
    m.push_back(MenuItem::Command(QStringLiteral("&Undo\tCtrl+Z"), MenuId::kUndo));
    m.push_back(MenuItem::Command(QStringLiteral("&Redo\tCtrl+Y"), MenuId::kRedo));
    m.push_back(MenuItem::Separator());
    m.push_back(MenuItem::Command(QStringLiteral("Cu&t\tCtrl+X"), MenuId::kCut));
    m.push_back(MenuItem::Command(QStringLiteral("&Copy\tCtrl+C"), MenuId::kCopy));
    m.push_back(MenuItem::Command(QStringLiteral("&Paste\tCtrl+V"), MenuId::kPaste));
    m.push_back(MenuItem::Command(QStringLiteral("Select A&ll\tCtrl+A"), MenuId::kSelectAll));
    m.push_back(MenuItem::Separator());
    m.push_back(
        MenuItem::Command(QStringLiteral("Add to own templates"), MenuId::kAddToOwnTemplates));
    LocalizeMenu(m);
    // A click on a selection, or a missing catalogue, returns the menu as loaded: Keyword Options
    // keeps its placeholder, and the screen popups, lists, options and call parameters stay empty.
    if (withSelection || !context.catalogue)
        return menu;

    helpcollect &catalogue = *context.catalogue;
    MenuItem &docu = m[0];
    MenuItem &options = m[1];
    // An empty keyword sends the menu to the else branch, which offers the nearest keyword to
    // line.word.
    const LineKeyword line = GetLineKeyword(context.statement, catalogue, true);
    std::vector<MenuItem> entries;
    if (!line.keyword.isEmpty()) {
        docu.text =
            core::UiText(u"string_opendocu_keyword") + QStringLiteral(" \"") + line.keyword + u'"';
        if (line.keyword == u"callvb" || line.keyword == u"callvbasync") {
            // A call key found for the line comes first; otherwise the target is read from the
            // statement's own words.
            const QString call =
                line.callKey.isEmpty() ? CallTargetOfStatement(context.statement) : line.callKey;
            // CallParameters is read right after DescribeCall returns a positive result for this
            // call, and only then; each name gets ":=" so ChosenText returns it ready to insert.
            if (!call.isEmpty() && catalogue.DescribeCall(call) > 0) {
                const QStringList names = catalogue.CallParameters();
                const int max = MenuId::kLastCallParameter - MenuId::kFirstCallParameter + 1;
                for (int i = 0; i < names.size() && i < max; ++i) {
                    menu.callParameters << names[i] + QStringLiteral(":=");
                    entries.push_back(MenuItem::Command(menu.callParameters.last(),
                                                        MenuId::kFirstCallParameter + i));
                }
            }
        }
        // One popup holds the call parameters, then the keyword options, then the insert-icon
        // entry for pushbutton, text and comment lines; each list is capped at its id range.
        const QStringList keywordOptions =
            catalogue.Options(catalogue.FindKeywordIndex(line.keyword));
        const int max = MenuId::kLastOption - MenuId::kFirstOption + 1;
        for (int i = 0; i < keywordOptions.size() && i < max; ++i) {
            menu.options << keywordOptions[i];
            entries.push_back(MenuItem::Command(keywordOptions[i], MenuId::kFirstOption + i));
        }
        if (line.keyword == u"pushbutton" || line.keyword == u"text" || line.keyword == u"comment")
            entries.push_back(MenuItem::Command(core::UiText(u"inserticon"), MenuId::kInsertIcon));
        if (entries.empty()) {
            options.grayed = true;
            options.text = core::UiText(u"no_options");
        }
    } else {
        // A suggestion is shown only for an index above 0, and the closing quote is appended in
        // either case.
        const int nearest = catalogue.SuggestKeyword(line.word);
        docu.text = core::UiText(u"keywordnotfound_proposal") +
                    (nearest > 0 ? catalogue.Keyword(nearest) : QString()) + u'"';
        options.grayed = true;
        options.text = QStringLiteral("Keyword Options");
    }
    // In the else branch the entries list is empty, so the grayed popup ends up with no children.
    options.children = std::move(entries); // the placeholder goes

    MenuItem &openFile = m[2];
    if (context.referencedFile) {
        // Only the file name is shown, not the path; without a referenced file the entry stays in
        // the menu but is disabled.
        openFile.text = core::UiText(u"openfile") + QStringLiteral(" \"") +
                        QFileInfo(*context.referencedFile).fileName() + u'"';
    } else {
        openFile.enabled = false;
    }
    menu.lists = listsOf(context);
    fillScreenPopups(m, 4, menu.lists);
    return menu;
}

ContextMenu BuildDebuggerMenu(const QString &variable)
{
    ContextMenu menu;
    menu.items = {
        MenuItem::Command(QStringLiteral("Set Next Statement"), MenuId::kSetNextStatement),
        MenuItem::Command(QStringLiteral("Toggle breakpoint"), MenuId::kToggleBreakpoint),
        MenuItem::Command(QStringLiteral("Delete breakpoints in script"),
                          MenuId::kDeleteBreakpointsInScript),
        MenuItem::Command(QStringLiteral("Delete all breakpoints"), MenuId::kDeleteAllBreakpoints),
    };
    // The four fixed entries are localized first, and the watch entry is then built from the
    // localized prefix and suffix and put at the top, so it is never looked up as a key.
    LocalizeMenu(menu.items);
    if (!variable.isEmpty()) {
        menu.watchVariable = variable;
        // A menu text takes "&" as the mark of a shortcut letter: "&&" shows the variable's
        // own "&" (as in "&V[count]").
        QString shown = variable;
        // For example, "&V[count]" is shown as "&&V[count]", while watchVariable keeps the raw
        // name.
        shown.replace(u'&', QStringLiteral("&&"));
        menu.items.insert(menu.items.begin(),
                          MenuItem::Command(core::UiText(u"watch_variable_prefix") +
                                                QStringLiteral(" \"") + shown +
                                                QStringLiteral("\" ") +
                                                core::UiText(u"watch_variable_suffix"),
                                            MenuId::kWatchVariable));
    }
    return menu;
}

} // namespace tovix::language
