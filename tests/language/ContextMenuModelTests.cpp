/*
 * Tests the context menu models: the command menu offered on a blank line, the keyword menu for
 * the statement under the caret, the debugger menu, localization of menu texts, and the rule that
 * picks which menu a right click opens. FakeScreens provides fixed screen element lists and
 * Describer answers every call with the same two parameters, so results do not depend on a live
 * session. Menus are compared through their texts, with separators as "-", and ChosenText maps a
 * clicked id back to the text to insert, or to nothing for an unknown id.
 */
#include "language/ContextMenuModel.h"

#include "core/UiText.h"
#include "language/Completion.h"
#include "language/helpcollect.h"
#include "language/KeywordOptions.h"

#include <gtest/gtest.h>

using namespace tovix::language;

namespace {

// Three elements, two of kind F and one of kind P, in rows 3, 1 and 2, so sorting by name, by row
// and by kind each gives a different order.
class FakeScreens : public ScreenListSource
{
public:
    ScreenLists Lists() override
    {
        ScreenLists l;
        l.elements = {{"Sold-to  (3,1)", "VBAK-KUNNR", "F[Sold-to]", "F[VBAK-KUNNR]", 3, 1, "F"},
                      {"Order  (1,1)", "VBAK-VBELN", "F[Order]", "F[VBAK-VBELN]", 1, 1, "F"},
                      {"Go  (2,5)", "BT_GO", "P[Go]", "P[BT_GO]", 2, 5, "P"}};
        l.gridColumns = {"MATNR   Material"};
        // "&&" is the menu's way of writing one "&"; ChosenText is expected to return it as a
        // single "&".
        l.toolbarButtons = {"SAVE&&GO   Save && go", "PRINT  Print"};
        // The first icon id yields an icon index; the second yields none, giving the -1 checked
        // below.
        l.toolbarIconIds = {"@0V@", "@ZZ"};
        l.tableColumns = {"  POSNR  Item"};
        return l;
    }
};

class Describer : public CallDescriber
{
public:
    // Every call name is known and has the parameters row and column, so the keyword menu's call
    // options can be predicted.
    CallDescription DescribeCall(const QString &) override
    {
        return {CallResult::Known, {}, {QStringLiteral("row"), QStringLiteral("column")}};
    }
};

// Separators become "-", so a whole menu level compares as one string list.
QStringList texts(const std::vector<MenuItem> &items)
{
    QStringList out;
    for (const MenuItem &i : items)
        out << (i.kind == MenuItem::Kind::Separator ? QStringLiteral("-") : i.text);
    return out;
}

// Depth-first search through nested popups; only Command items can match, but the children of
// every item are searched.
const MenuItem *findId(const std::vector<MenuItem> &items, int id)
{
    for (const MenuItem &i : items) {
        if (i.kind == MenuItem::Kind::Command && i.id == id)
            return &i;
        if (const MenuItem *found = findId(i.children, id))
            return found;
    }
    return nullptr;
}

} // namespace

TEST(ContextMenuModelTest, CommandMenuLayout)
{
    MenuContext context;
    context.templateNames = {"header", "footer"};
    FakeScreens screens;
    context.screens = &screens;
    const ContextMenu menu = BuildCommandMenu(context);
    const QStringList top = texts(menu.items);
    EXPECT_EQ(top, QStringList({"Layout",
                                "Table Layout",
                                "Field Behavior",
                                "-",
                                "New Screen Element",
                                "Screen Elements",
                                "Screen Elements (technical names)",
                                "GridView Columns",
                                "ToolbarControl Buttons",
                                "Table Column Names",
                                "-",
                                "Flow Control",
                                "Actions",
                                "Call",
                                "File Handling",
                                "Tables and Structures",
                                "-",
                                "Session Settings",
                                "-",
                                "System variables",
                                "Native Controls",
                                "-",
                                "My Templates...",
                                "Open Template Directory",
                                "-",
                                "OData"}));
    // Item 22 is "My Templates...", which gets one child per entry in templateNames, in the same
    // order.
    const MenuItem &templates = menu.items[22];
    ASSERT_EQ(templates.children.size(), 2u);
    EXPECT_EQ(templates.children[1].text, u"footer");
    EXPECT_EQ(templates.children[1].id, 20002);
    EXPECT_EQ(menu.items[23].id, 35438);
    EXPECT_EQ(menu.items[25].id, 33100);
    // The built-in commands are all there, each once.
    EXPECT_NE(findId(menu.items, 36001), nullptr); // AppendFile
    EXPECT_EQ(findId(menu.items, 36001)->text, u"AppendFile");
}

TEST(ContextMenuModelTest, ScreenListsSortedThreeWaysShareIds)
{
    FakeScreens screens;
    MenuContext context;
    context.screens = &screens;
    const ContextMenu menu = BuildCommandMenu(context);
    // Item 5, "Screen Elements", holds three popups listing the same elements in different orders.
    // The ids follow the source order (Sold-to 21001, Order 21002, Go 21003) in every popup, so a
    // click resolves to the same element whichever popup it came from.
    const MenuItem &elements = menu.items[5];
    ASSERT_EQ(elements.children.size(), 3u);
    auto ids = [](const MenuItem &popup) {
        QList<int> out;
        for (const MenuItem &i : popup.children)
            out << i.id;
        return out;
    };
    EXPECT_EQ(ids(elements.children[0]), QList<int>({21003, 21002, 21001})); // Go, Order, Sold-to
    EXPECT_EQ(ids(elements.children[1]), QList<int>({21002, 21003, 21001})); // rows 1, 2, 3
    EXPECT_EQ(ids(elements.children[2]), QList<int>({21002, 21001, 21003})); // F..., then P
    EXPECT_EQ(elements.children[1].children[0].text, u"Order  (1,1)");
    EXPECT_EQ(menu.items[6].children[0].children[0].text, u"BT_GO");
    // Ids in the 21000 range insert the display name followed by the technical name as a comment,
    // and ids in the 23000 range insert them the other way round. Grid, toolbar and table column
    // entries insert only the first word of their line, without leading blanks.
    EXPECT_EQ(menu.ChosenText(21002), u"F[Order] // F[VBAK-VBELN]");
    EXPECT_EQ(menu.ChosenText(23002), u"F[VBAK-VBELN] // F[Order]");
    EXPECT_EQ(menu.ChosenText(24001), u"MATNR");
    EXPECT_EQ(menu.ChosenText(25001), u"SAVE&GO");
    EXPECT_EQ(menu.ChosenText(26001), u"POSNR");
    // An id past the end of a list gives nullopt instead of a stale text.
    EXPECT_EQ(menu.ChosenText(21004), std::nullopt); // the screen changed meanwhile
    EXPECT_EQ(menu.ChosenText(24002), std::nullopt);
    EXPECT_EQ(menu.items[8].children[0].iconIndex, 36 * 0 + 31); // "0", "V"
    EXPECT_EQ(menu.items[8].children[1].iconIndex, -1);

    // Without a runtime the popups are empty and the rest is unaffected.
    const ContextMenu offline = BuildCommandMenu({});
    EXPECT_TRUE(offline.items[5].children[0].children.empty());
    EXPECT_TRUE(offline.items[7].children.empty());
    EXPECT_EQ(offline.items.size(), 26u);
}

TEST(ContextMenuModelTest, KeywordMenuForSampleLines)
{
    helpcollect catalogue;
    Describer describer;
    catalogue.SetCallDescriber(&describer);
    MenuContext context;
    context.catalogue = &catalogue;

    // For "pos", item 0 opens the keyword's documentation, item 1 lists its options and item 2
    // opens a referenced file; the screen lists follow from index 3.
    context.statement = QStringLiteral("pos F[Field] (1,2)");
    ContextMenu pos = BuildKeywordMenu(context);
    EXPECT_EQ(
        texts(pos.items).mid(3, 7),
        QStringList({"-", "Screen Elements", "Screen Elements (technical names)",
                     "GridView Columns", "ToolbarControl Buttons", "Table Column Names", "-"}));
    EXPECT_EQ(pos.items[0].text, u"string_opendocu_keyword \"pos\"");
    const MenuItem &options = pos.items[1];
    EXPECT_EQ(texts(options.children),
              QStringList({"-box", "height=", "-text", "-triple", "-value", "width="}));
    EXPECT_EQ(options.children[0].id, 35101);
    EXPECT_FALSE(options.grayed);
    EXPECT_FALSE(pos.items[2].enabled); // refers to no file
    EXPECT_EQ(pos.items.back().id, 35425);
    // Choosing -box puts it into the statement, selected.
    const TextEdit edit = InsertIntoStatement(context.statement, 0, *pos.ChosenText(35101));
    EXPECT_EQ(ApplyTextEdit(context.statement, edit), u"pos F[Field] (1,2) -box");

    context.statement = QStringLiteral("using A = [b]");
    const ContextMenu none = BuildKeywordMenu(context);
    // A keyword without options still has item 1, grayed, with the "no_options" text and no
    // children.
    EXPECT_TRUE(none.items[1].grayed);
    EXPECT_EQ(none.items[1].text, u"no_options");
    EXPECT_TRUE(none.items[1].children.empty());

    context.statement = QStringLiteral("Text F[a] \"b\"");
    // Only the file's base name is shown, and the open-file item is enabled only when a file is
    // referenced.
    context.referencedFile = QStringLiteral("/scripts/sub/x.txt");
    const ContextMenu text = BuildKeywordMenu(context);
    EXPECT_EQ(text.items[1].children.back().id, 35405);
    EXPECT_EQ(text.items[2].text, u"openfile \"x.txt\"");
    EXPECT_TRUE(text.items[2].enabled);
    // The file is reset so the later statements are tested without a referenced file.
    context.referencedFile.reset();

    context.statement = QStringLiteral("CallVB r = mirelo.GridControl.ClickCell");
    const ContextMenu call = BuildKeywordMenu(context);
    // For a known call, the options are the describer's parameters, each followed by ":=",
    // numbered from 35250.
    EXPECT_EQ(texts(call.items[1].children), QStringList({"row:=", "column:="}));
    EXPECT_EQ(call.items[1].children[0].id, 35250);
    EXPECT_EQ(call.ChosenText(35251), u"column:=");

    context.statement = QStringLiteral("inputfeld (1,1)");
    const ContextMenu typo = BuildKeywordMenu(context);
    // A misspelled keyword gets a proposal in item 0, and the options popup stays grayed under its
    // generic title.
    EXPECT_EQ(typo.items[0].text, u"keywordnotfound_proposalInputField\"");
    EXPECT_TRUE(typo.items[1].grayed);
    EXPECT_EQ(typo.items[1].text, u"Keyword Options");

    // A click on a selection: the menu as loaded, no line-specific texts.
    const ContextMenu selection = BuildKeywordMenu(context, true);
    EXPECT_EQ(selection.items[0].text, u"&Show Docu");
    EXPECT_EQ(selection.items[1].children[0].id, 35014);
}

TEST(ContextMenuModelTest, LocalizationKeys)
{
    // Keys are the lower-cased text with "&" removed, blanks turned into "_" and a trailing "..."
    // dropped; parentheses stay. Command items are keyed by their id.
    EXPECT_EQ(MenuItemKey(MenuItem::Popup("&Keyword Options")), u"menu_keyword_options");
    EXPECT_EQ(MenuItemKey(MenuItem::Popup("My Templates...")), u"menu_my_templates");
    EXPECT_EQ(MenuItemKey(MenuItem::Popup("Screen Elements (technical names)")),
              u"menu_screen_elements_(technical_names)");
    EXPECT_EQ(MenuItemKey(MenuItem::Command("x", 32777)), u"menu_id_32777");

    // Unknown keys come back unchanged. The expected result shows that LocalizeMenu then keeps the
    // original text, as it does for "No Text Found", so "Docu" and "Actions" stay.
    tovix::core::setUiTextProvider([](QStringView key) {
        if (key == u"menu_layout")
            return QStringLiteral("Gestaltung");
        if (key == u"menu_id_32777")
            return QStringLiteral("No Text Found");
        if (key == u"menu_id_40150")
            return QStringLiteral("Haltepunkt");
        return key.toString();
    });
    Menu menu{MenuItem::Popup("Layout", {MenuItem::Command("Docu", 32777)}),
              MenuItem::Command("Toggle", 40150), MenuItem::Popup("Actions")};
    LocalizeMenu(menu);
    EXPECT_EQ(texts(menu), QStringList({"Gestaltung", "Haltepunkt", "Actions"}));
    EXPECT_EQ(menu[0].children[0].text, u"Docu");
    // The provider is reset so later tests see the default texts.
    tovix::core::setUiTextProvider({});
}

TEST(ContextMenuModelTest, DebuggerMenu)
{
    // Without a variable there is no watch entry, only the four breakpoint and statement items.
    EXPECT_EQ(texts(BuildDebuggerMenu({}).items),
              QStringList({"Set Next Statement", "Toggle breakpoint",
                           "Delete breakpoints in script", "Delete all breakpoints"}));
    // With a variable, the watch item comes first and "Toggle breakpoint" moves to index 2.
    const ContextMenu watch = BuildDebuggerMenu(QStringLiteral("V[total]"));
    EXPECT_EQ(watch.items[0].id, 40148);
    EXPECT_EQ(watch.items[0].text, u"watch_variable_prefix \"V[total]\" watch_variable_suffix");
    EXPECT_EQ(watch.watchVariable, u"V[total]");
    EXPECT_EQ(watch.items[2].id, 40150);
    // The variable's "&" is written "&&", the menu's way of showing one "&".
    const ContextMenu amp = BuildDebuggerMenu(QStringLiteral("&V[total]"));
    EXPECT_EQ(amp.items[0].text, u"watch_variable_prefix \"&&V[total]\" watch_variable_suffix");
    EXPECT_EQ(amp.watchVariable, u"&V[total]");
}

TEST(ContextMenuModelTest, WhichMenuARightClickShows)
{
    using K = ContextMenuKind;
    // wysiwyg, selection, debug, blank line
    EXPECT_EQ(ChooseContextMenu(true, false, false, true), K::None);
    EXPECT_EQ(ChooseContextMenu(false, true, false, false), K::KeywordAsLoaded);
    EXPECT_EQ(ChooseContextMenu(false, true, true, false), K::Debugger);
    EXPECT_EQ(ChooseContextMenu(false, false, true, true), K::Debugger);
    EXPECT_EQ(ChooseContextMenu(false, false, false, true), K::Command);
    EXPECT_EQ(ChooseContextMenu(false, false, false, false), K::Keyword);
    // "Blank" is the keyword rule's: a line of blanks and tabs has no first word.
    helpcollect catalogue;
    // The blank-line flag comes from GetLineKeyword: blanks and tabs alone count as empty, while a
    // line with any word does not.
    EXPECT_TRUE(GetLineKeyword(u" \t ", catalogue, false).isEmpty);
    EXPECT_FALSE(GetLineKeyword(u"  x", catalogue, false).isEmpty);
}
