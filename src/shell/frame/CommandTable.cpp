/*
 * Holds the static command table, with an id, text key, icon name, kind and shortcut per command.
 * It also holds the layout lists over that table: the application menu, the quick access bar, the
 * buttons right of the tabs, the ribbon categories with their groups, and the items of each
 * drop-down. CommandRegistry builds one action from each entry and takes its status tip from
 * commandPrompt. ViewKeys parses the same shortcut strings, so a shortcut added here is also taken
 * out of the editor control's key map. All lookups are linear scans or switches over constant
 * data.
 */
#include "shell/frame/CommandTable.h"

#include "core/UiText.h"

#include <algorithm>
#include <array>

namespace tovix::shell {
namespace {

using K = CommandKind;

// An empty text key, icon or shortcut means none. The language entries carry no text key because
// the registry captions them with the language's own name. Shortcuts are portable QKeySequence
// text. The ten language check entries cover offsets 0 to 9 from SetLanguageFirst.
const std::array kCommands = std::to_array<CommandEntry>({
    {cmd::FileNew, u"ribbon_new", "new", K::Button, "Ctrl+N"},
    {cmd::FileOpen, u"ribbon_open", "open", K::Button, "Ctrl+O"},
    {cmd::FileSave, u"ribbon_save", "save", K::Button, "Ctrl+S"},
    {cmd::FileSaveAs, u"ribbon_save_as", "saveas", K::Button, ""},
    {cmd::FilePrint, u"ribbon_print", "print", K::Button, ""},
    {cmd::FilePrintDirect, u"ribbon_quick_print", "quickprint", K::Button, ""},
    {cmd::FilePrintPreview, u"ribbon_print_preview", "preview", K::Button, ""},
    {cmd::FilePrintSetup, u"ribbon_print_setup", "printsetup", K::Button, ""},
    {cmd::FileClose, u"ribbon_close", "close", K::Button, "Ctrl+F4"},
    {cmd::AppExit, u"ribbon_exit", "exit", K::Button, ""},
    {cmd::ShowHelp, u"ribbon_tovix_overview", "help", K::Button, "F1"},
    {cmd::HelpDocumentation, u"ribbon_tovix_documentation", "docs", K::Button, ""},
    {cmd::ShowHelpOverview, u"ribbon_tovix_overview", "", K::Button, ""}, // not on the ribbon
    {cmd::EditorManual, u"menu_id_32792", "", K::Button, ""},
    {cmd::AboutMenu, u"ribbon_about", "about", K::Menu, ""},
    {cmd::ShowVersion, u"ribbon_display_version", "version", K::Button, ""},
    {cmd::AppAbout, u"ribbon_about_tovix", "abouttovix", K::Button, ""},
    {cmd::SetLanguageMenu, u"ribbon_language", "language", K::Menu, ""},
    {cmd::SetLanguageFirst + 0, u"", "", K::Check, ""},
    {cmd::SetLanguageFirst + 1, u"", "", K::Check, ""},
    {cmd::SetLanguageFirst + 2, u"", "", K::Check, ""},
    {cmd::SetLanguageFirst + 3, u"", "", K::Check, ""},
    {cmd::SetLanguageFirst + 4, u"", "", K::Check, ""},
    {cmd::SetLanguageFirst + 5, u"", "", K::Check, ""},
    {cmd::SetLanguageFirst + 6, u"", "", K::Check, ""},
    {cmd::SetLanguageFirst + 7, u"", "", K::Check, ""},
    {cmd::SetLanguageFirst + 8, u"", "", K::Check, ""},
    {cmd::SetLanguageFirst + 9, u"", "", K::Check, ""},
    {cmd::StyleMenu, u"ribbon_style", "style", K::Menu, ""},
    {cmd::LookBlue, u"ribbon_style_blue", "", K::Check, ""},
    {cmd::LookBlack, u"ribbon_style_black", "", K::Check, ""},
    {cmd::LookSilver, u"ribbon_style_silver", "", K::Check, ""},
    {cmd::LookAqua, u"ribbon_style_aqua", "", K::Check, ""},
    {cmd::LookVs2008, u"ribbon_style_vs", "", K::Check, ""},
    {cmd::LookWindows7, u"ribbon_style_windows", "", K::Check, ""},
    {cmd::EditPaste, u"ribbon_paste", "paste", K::Button, "Ctrl+V"},
    {cmd::EditCut, u"ribbon_cut", "cut", K::Button, "Ctrl+X"},
    {cmd::EditCopy, u"ribbon_copy", "copy", K::Button, "Ctrl+C"},
    {cmd::EditSelectAll, u"ribbon_select_all", "selectall", K::Button, "Ctrl+A"},
    {cmd::FileSaveAll, u"ribbon_save_all", "saveall", K::Button, "F11"},
    {cmd::EditUndo, u"ribbon_undo", "undo", K::Button, "Ctrl+Z"},
    {cmd::EditRedo, u"ribbon_redo", "redo", K::Button, "Ctrl+Y"},
    {cmd::WindowManager, u"ribbon_window_overview", "windows", K::Button, ""},
    {cmd::WindowNew, u"ribbon_new_window", "newwindow", K::Button, ""},
    {cmd::ReopenLastClosed, u"ribbon_reopen_closed", "reopenclosed", K::Button, "Ctrl+Shift+T"},
    {cmd::PinRecentFile, u"ribbon_pin_recent", "pin", K::Button, ""},
    {cmd::EditCurrentScript, u"ribbon_open_current_script", "currentscript", K::Button, ""},
    {cmd::RefreshRuntime, u"ribbon_refresh_screen", "refresh", K::Button, "F8"},
    {cmd::Wysiwyg, u"ribbon_wysiwyg_editor", "wysiwyg", K::Check, "Ctrl+Shift+W"},
    {cmd::PrettyPrint, u"ribbon_pretty_print", "prettyprint", K::Button, "Ctrl+P"},
    {cmd::Comment, u"ribbon_comment", "comment", K::Button, ""},
    {cmd::InsertCommand, u"ribbon_insert_command", "insertcommand", K::Button, ""},
    {cmd::InsertIcon, u"ribbon_insert_icon", "inserticon", K::Button, "Ctrl+D"},
    {cmd::CheckSyntax, u"ribbon_check_syntax", "check", K::Button, ""},
    {cmd::Activate, u"ribbon_activate_script", "activate", K::Button, "F9"},
    {cmd::EditInputScript, u"ribbon_open_inputscript", "inputscript", K::Button, ""},
    {cmd::RuntimeTrace, u"ribbon_tovix_trace", "trace", K::Check, ""},
    {cmd::ScriptTrace, u"ribbon_inputscript_trace", "scripttrace", K::Check, ""},
    {cmd::Debug, u"ribbon_debug", "debug", K::Check, ""},
    {cmd::WatchVariable, u"ribbon_watch_variable", "watch", K::Button, ""},
    {cmd::RunFromHere, u"ribbon_set_next_instruction", "runfromhere", K::Button, ""},
    {cmd::SetBreakpoint, u"ribbon_toggle_breakpoint", "breakpoint", K::Button, ""},
    {cmd::DeleteBreakpoints, u"ribbon_delete_breakpoints_script", "nobreakpoint", K::Button, ""},
    {cmd::ResetBreakpoints, u"ribbon_delete_all_breakpoints", "nobreakpoints", K::Button, ""},
    {cmd::StepInto, u"ribbon_step_into", "stepinto", K::Button, "F5"},
    {cmd::Step, u"ribbon_step", "step", K::Button, "F6"},
    {cmd::Continue, u"ribbon_continue", "continue", K::Button, "F7"},
    {cmd::Break, u"ribbon_interrupt", "break", K::Button, ""},
    {cmd::Stop, u"ribbon_stop", "stop", K::Button, ""},
    {cmd::CompareFiles, u"ribbon_compare_files", "compare", K::Button, ""},
    {cmd::MultiSyntaxCheck, u"ribbon_check_all_scripts", "checkall", K::Button, ""},
    {cmd::Searching, u"ribbon_find_in_all_scripts", "search", K::Button, ""},
    {cmd::ScreenElements, u"ribbon_screen_elements", "elements", K::Button, "Ctrl+W"},
    {cmd::IncludedScripts, u"ribbon_included_scripts", "includes", K::Button, ""},
    {cmd::UsedVariables, u"ribbon_used_variables", "variables", K::Button, ""},
    {cmd::TreeOfElements, u"ribbon_tree_of_elements", "tree", K::Button, ""},
    {cmd::DisplayActiveX, u"ribbon_list_activex", "activex", K::Button, ""},
    {cmd::OData, u"ribbon_odata", "odata", K::Button, ""},
    {cmd::ViewStatusBar, u"ribbon_status_bar", "", K::Check, ""},
    {cmd::ViewCaptionBar, u"ribbon_caption_bar", "", K::Check, ""},
    {cmd::PinWindow, u"ribbon_always_on_top", "", K::Check, ""},
    {cmd::SaveWindowStates, u"ribbon_remember_size_position", "", K::Check, ""},
    {cmd::WysiwygDebugMode, u"ribbon_wysiwyg_trace", "", K::Check, ""},
    {cmd::ChooseFont, u"ribbon_choose_font", "font", K::Button, ""},
    {cmd::DisplayLineNumbers, u"ribbon_display_line_numbers", "", K::Check, ""},
    {cmd::Coloring, u"ribbon_syntax_coloring", "", K::Check, ""},
    {cmd::ChooseColorsMenu, u"ribbon_choose_colors", "colors", K::Menu, ""},
    {cmd::ColorText, u"ribbon_color_text", "", K::Button, ""},
    {cmd::ColorString, u"ribbon_color_string", "", K::Button, ""},
    {cmd::ColorKeyword, u"ribbon_color_keyword", "", K::Button, ""},
    {cmd::ColorOptions, u"ribbon_color_options", "", K::Button, ""},
    {cmd::ColorComment, u"ribbon_color_comments", "", K::Button, ""},
    {cmd::ColorIfElseEndif, u"ribbon_color_ifelseendif", "", K::Button, ""},
    {cmd::ColorScreen, u"ribbon_color_screen", "", K::Button, ""},
    {cmd::ColorSquareBrackets, u"ribbon_color_square_brackets", "", K::Button, ""},
    {cmd::ColorRoundBrackets, u"ribbon_color_round_brackets", "", K::Button, ""},
    {cmd::PresetsMenu, u"ribbon_preset", "presets", K::Menu, ""},
    {cmd::PresetStandard, u"ribbon_preset_standard", "", K::Check, ""},
    {cmd::PresetPresentation, u"ribbon_preset_presentation", "", K::Check, ""},
    {cmd::PresetUserDefined, u"ribbon_preset_user_defined", "", K::Check, ""},
    {cmd::FurtherOptions, u"ribbon_further_options", "options", K::Button, ""},
    {cmd::ShowSyntaxErrors, u"show_syntaxerrors", "", K::Button, ""},
    {cmd::GotoLine, u"menu_id_32804", "", K::Button, "Ctrl+G"},
    {cmd::EditFind, u"menu_id_57636", "", K::Button, "Ctrl+F"},
    {cmd::EditReplace, u"menu_id_57641", "", K::Button, "Ctrl+H"},
    {cmd::WordWrap, u"ribbon_word_wrap", "", K::Check, ""},
    {cmd::InsertClient, u"menu_id_35596", "", K::Button, ""},
    {cmd::InsertDatabase, u"menu_id_35597", "", K::Button, ""},
    {cmd::InsertUser, u"menu_id_35595", "", K::Button, ""},
    {cmd::InsertWinUser, u"menu_id_35598", "", K::Button, ""},
    {cmd::InsertWindowSizeX, u"menu_id_35565", "", K::Button, ""},
    {cmd::InsertWindowSizeY, u"menu_id_35564", "", K::Button, ""},
});

} // namespace

// The span views a static array, so it stays valid for the whole program.
std::span<const CommandEntry> allCommands()
{
    return kCommands;
}

// This is a linear scan where the first entry with the id wins. The result points into the static
// table and is null for an unknown id, which trigger checks before reading the kind.
const CommandEntry *findCommand(int id)
{
    auto it = std::find_if(kCommands.begin(), kCommands.end(),
                           [id](const CommandEntry &c) { return c.id == id; });
    return it == kCommands.end() ? nullptr : &*it;
}

// Function-local statics are built once, on first call, and the returned references stay valid
// afterwards. The same pattern holds for the other list getters below.
const std::vector<int> &applicationMenuIds()
{
    static const std::vector<int> ids{cmd::FileNew,    cmd::FileOpen,  cmd::FileSave,
                                      cmd::FileSaveAs, cmd::FilePrint, 0,
                                      cmd::FileClose,  cmd::AppExit};
    return ids;
}

const std::vector<int> &quickAccessIds()
{
    // Only these two commands appear on the quick access bar.
    static const std::vector<int> ids{cmd::FileNew, cmd::FilePrintDirect};
    return ids;
}

const std::vector<int> &rightOfTabsIds()
{
    // These five appear right of the ribbon tabs. Three of them are Menu kind and open the lists
    // that menuItemsOf returns.
    static const std::vector<int> ids{cmd::ShowHelp, cmd::HelpDocumentation, cmd::AboutMenu,
                                      cmd::SetLanguageMenu, cmd::StyleMenu};
    return ids;
}

const std::vector<CategorySpec> &ribbonCategories()
{
    // Each category has a text key, its groups, and an optional order list; each group has a title
    // key, its command ids, and an optional number. In the input-script group, 9 is the zero-based
    // position of StepInto, the first of the five stepping commands through Stop. The Home order
    // list names each group position 0 to 6 once, placing the input-script group (6) ahead of
    // groups 4 and 5. Groups with an empty title key, such as OData and FurtherOptions, have no
    // label.
    static const std::vector<CategorySpec> categories{
        {u"ribbon_home",
         {
             {u"ribbon_clipboard",
              {cmd::EditPaste, cmd::EditCut, cmd::EditCopy, cmd::EditSelectAll}},
             {u"ribbon_file", {cmd::FileOpen, cmd::FileSave, cmd::FileSaveAs, cmd::FileSaveAll}},
             {u"ribbon_edit", {cmd::EditUndo, cmd::EditRedo}},
             {u"ribbon_window",
              {cmd::WindowManager, cmd::WindowNew, cmd::ReopenLastClosed, cmd::PinRecentFile}},
             {u"ribbon_sap_gui", {cmd::EditCurrentScript, cmd::RefreshRuntime, cmd::Wysiwyg}},
             {u"ribbon_script",
              {cmd::PrettyPrint, cmd::Comment, cmd::InsertCommand, cmd::InsertIcon,
               cmd::CheckSyntax, cmd::Activate}},
             {u"ribbon_inputscript",
              {cmd::EditInputScript, cmd::RuntimeTrace, cmd::ScriptTrace, cmd::Debug,
               cmd::WatchVariable, cmd::RunFromHere, cmd::SetBreakpoint, cmd::DeleteBreakpoints,
               cmd::ResetBreakpoints, cmd::StepInto, cmd::Step, cmd::Continue, cmd::Break,
               cmd::Stop},
              9}, // the stepping commands are a gallery
         },
         // The general groups give up their labels before the script's own.
         {0, 1, 2, 3, 6, 4, 5}},
        {u"ribbon_tools",
         {
             {u"ribbon_other_tools",
              {cmd::CompareFiles, cmd::MultiSyntaxCheck, cmd::Searching, cmd::ScreenElements,
               cmd::IncludedScripts, cmd::UsedVariables, cmd::TreeOfElements}},
             {u"ribbon_activex", {cmd::DisplayActiveX}},
             {u"", {cmd::OData}},
         }},
        {u"ribbon_options",
         {
             {u"ribbon_editor_window",
              {cmd::ViewStatusBar, cmd::ViewCaptionBar, cmd::PinWindow, cmd::SaveWindowStates,
               cmd::WysiwygDebugMode}},
             {u"ribbon_script_views",
              {cmd::ChooseFont, cmd::DisplayLineNumbers, cmd::WordWrap, cmd::Coloring,
               cmd::ChooseColorsMenu, cmd::PresetsMenu}},
             {u"", {cmd::FurtherOptions}},
         }},
    };
    return categories;
}

std::vector<int> menuItemsOf(int id)
{
    // The result is returned by value, so callers own and may change their copy. Ids without a
    // drop-down give an empty vector.
    switch (id) {
    case cmd::FilePrint:
        // The print button lists itself first. FilePrint is Button kind, so trigger does not skip
        // it as it skips Menu entries.
        return {cmd::FilePrint, cmd::FilePrintDirect, cmd::FilePrintPreview, cmd::FilePrintSetup};
    case cmd::AboutMenu:
        return {cmd::ShowVersion, cmd::AppAbout, cmd::EditorManual};
    case cmd::SetLanguageMenu: {
        std::vector<int> ids;
        // The loop is inclusive at both ends, so the menu holds every id from SetLanguageFirst up
        // to and including SetLanguageLast.
        for (int i = cmd::SetLanguageFirst; i <= cmd::SetLanguageLast; ++i)
            ids.push_back(i);
        return ids;
    }
    case cmd::StyleMenu:
        // The style menu copies kRibbonLooks in its own order, and each of those ids resolves
        // through appLookFor.
        return {std::begin(cmd::kRibbonLooks), std::end(cmd::kRibbonLooks)};
    case cmd::ChooseColorsMenu:
        return {cmd::ColorText,    cmd::ColorString,         cmd::ColorKeyword,
                cmd::ColorOptions, cmd::ColorComment,        cmd::ColorIfElseEndif,
                cmd::ColorScreen,  cmd::ColorSquareBrackets, cmd::ColorRoundBrackets};
    case cmd::PresetsMenu:
        return {cmd::PresetStandard, cmd::PresetPresentation, cmd::PresetUserDefined};
    default:
        return {};
    }
}

QString commandPrompt(int id)
{
    // The key is "cmd_" followed by the decimal id; id 123, for example, gives "cmd_123".
    const QString key = QStringLiteral("cmd_%1").arg(id);
    QString text = core::UiText(key);
    // Text that only echoes the key, or equals the literal "No Text Found", counts as missing. In
    // that case the action gets an empty status tip instead of placeholder text.
    if (text == key || text == u"No Text Found")
        return {};
    return text;
}

} // namespace tovix::shell
