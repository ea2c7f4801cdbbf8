// Checks the delivered text table resources/ui.csv against the program: it loads without a
// message, has the ten language columns, holds every key the code looks up (literal keys in
// the sources, the keys of the context menus and tool windows) with a text in every
// language, no key twice, and the same placeholders in every translation as in English. The
// command tables' own texts are checked through the tables by the shell's CommandTextsTests.
// A failing check names the keys it misses.
#include "core/LocalizationManager.h"
#include "core/SettingsOptions.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

#include <map>
#include <set>

using namespace tovix::core;

namespace {

// Read from the source tree, so the tests check the delivered file itself.
const QString kTablePath = QStringLiteral(TOVIX_SOURCE_DIR "/resources/ui.csv");
// The key column followed by ten language codes; the file's first line must equal this exactly.
const QString kHeader = QStringLiteral("key;en;de;fr;pt;ja;es;zh_cn;zh_tw;ko;it");
// The key plus one field for each language in kHeader.
constexpr int kColumns = 11;

// Keys the program uses by name. "a_1 to a_7" stands for a_1, a_2, ... a_7.
const char *const kFixedKeys = R"(
aborted, about_caption, about_text, autoresize_columns, backup_directory,
backup_directory_option_1, backup_directory_option_2, backup_directory_text, backup_on_save,
backup_on_save_option_0 to backup_on_save_option_3, backup_on_save_text, button1,
button1_treeofelements, button1_variables, button1_varincludes, button2, button2_varincludes,
button3, button_all, button_all2, button_dosearch, button_includedscripts_selectfile,
button_includedscripts_selectfile2, button_insert, button_listall, button_multisyntax_abort,
button_multisyntax_go, button_multisyntax_selectfile, button_multisyntax_selectfile_activescript,
button_search, button_selectfile_activescript, check1, check10, check1_varincludes, check2,
check2_varincludes, check3, check4, check9, check_case, check_comments, check_dates,
check_insertwithoutcomment, check_position, check_subdirs, check_subdirs2 to check_subdirs7,
check_technicalname, check_wholeword, chooseexistingdir, choosefile, colname, command,
compare_tool_property, compare_tool_property_text, copiedfiles, delete_before_save,
delete_before_save_text, dialogsearching_autoresize_columns, elsewithoutif, entersearchstring,
error_no_tovix, errormessage, exportvar, failed_to_create_dir, failedtocopy, field,
file_encoding, file_encoding_option_1 to file_encoding_option_4, file_encoding_text, filename,
filesdot, filessearched, find_replace_dialog_fallback, find_replace_dialog_fallback_text,
fullpath, gridcolumns, tovix_syntax_check, tovix_syntax_check_open_file,
tovix_syntax_check_open_file_text, tovix_syntax_check_text, iconid, id, idcancel, idok,
ifwithoutendif, includedscripts_copy, includedscripts_copy2, includescopied, inserticon,
internalname, ismissing, keywordnotfound, keywordnotfound_proposal, label, last_activation,
lastmodified, nameofvariable, no, no_options, noelementsfound, noentriesfound, occured,
odata_hash_fail, openfile, option, option_browser_help, option_browser_help_option_1,
option_browser_help_option_2, option_browser_help_text, optionisempty, optionnotfound, position,
preset_presentation, preset_standard, preset_user, pretty_print_mode_option_0 to
pretty_print_mode_option_3, pretty_print_mode_property, pretty_print_mode_property_text,
restart_please, ribbon_about, ribbon_about_tovix, ribbon_activate_script, ribbon_activex,
ribbon_always_on_top, ribbon_caption_bar, ribbon_check_all_scripts, ribbon_check_syntax,
ribbon_choose_colors, ribbon_choose_font, ribbon_clipboard, ribbon_close, ribbon_color_comments,
ribbon_color_ifelseendif, ribbon_color_keyword, ribbon_color_options,
ribbon_color_round_brackets, ribbon_color_screen, ribbon_color_square_brackets,
ribbon_color_string, ribbon_color_text, ribbon_comment, ribbon_compare_files, ribbon_continue,
ribbon_copy, ribbon_cut, ribbon_debug, ribbon_delete_all_breakpoints,
ribbon_delete_breakpoints_script, ribbon_display_line_numbers, ribbon_display_version,
ribbon_edit, ribbon_editor_window, ribbon_exit, ribbon_file, ribbon_find_in_all_scripts,
ribbon_further_options, ribbon_tovix_documentation, ribbon_tovix_overview, ribbon_tovix_trace,
ribbon_home, ribbon_included_scripts, ribbon_inputscript, ribbon_inputscript_trace,
ribbon_insert_command, ribbon_insert_icon, ribbon_interrupt, ribbon_language,
ribbon_list_activex, ribbon_new, ribbon_new_window, ribbon_odata, ribbon_open,
ribbon_open_current_script, ribbon_open_inputscript, ribbon_options, ribbon_other_tools,
ribbon_paste, ribbon_preset, ribbon_preset_presentation, ribbon_preset_standard,
ribbon_preset_user_defined, ribbon_pretty_print, ribbon_print, ribbon_print_label,
ribbon_print_preview, ribbon_print_setup, ribbon_quick_print, ribbon_recent_documents,
ribbon_redo, ribbon_refresh_screen, ribbon_remember_size_position, ribbon_sap_gui, ribbon_save,
ribbon_save_all, ribbon_save_as, ribbon_screen_elements, ribbon_script, ribbon_script_views,
ribbon_select_all, ribbon_set_next_instruction, ribbon_status_bar, ribbon_step,
ribbon_step_into, ribbon_stop, ribbon_style, ribbon_style_aqua, ribbon_style_black,
ribbon_style_blue, ribbon_style_silver, ribbon_style_vs, ribbon_style_windows,
ribbon_syntax_coloring, ribbon_toggle_breakpoint, ribbon_tools, ribbon_tree_of_elements,
ribbon_undo, ribbon_used_variables, ribbon_watch_variable, ribbon_window,
ribbon_window_overview, ribbon_wysiwyg_editor, ribbon_wysiwyg_trace, save_trace_dialog_title,
screenelement, scriptname, scriptsindir, search_in_file, searchingfiles, set_template_dir,
show_last_activated_in_title, show_last_activated_in_title_text, show_syntaxerrors,
static_multisyntaxcheck_1, static_multisyntaxcheck_2, static_sapscreenelements_1,
static_sapscreenelements_2, static_searching_1 to static_searching_7, static_treeofelements_1
to static_treeofelements_10, static_variables_1 to static_variables_7, static_variables_12 to
static_variables_15, static_varincludes_1 to static_varincludes_3, static_varincludes_8 to
static_varincludes_13, static_varincludes_15, statustext_31 to statustext_34,
string_directory_created, string_directory_creation_failed, string_directory_missing,
string_file_not_created, string_opendocu_keyword, supposition, syntaxdialogcol1 to
syntaxdialogcol3, syntaxerror_0 to syntaxerror_6, syntaxerror_10, syntaxerror_11,
syntaxerror_13, syntaxerror_14, syntaxerror_99, syntaxerror_dialog_title, table, tablecolumns,
techname, template_overwrite_text, template_overwrite_title, text, timesin,
title_dlg_editor_options, title_dlg_icon_picker, title_dlg_multi_syntax_check,
title_dlg_sap_screen_elements, title_dlg_searching, title_dlg_syntax_check,
title_dlg_tree_of_elements, title_dlg_ui_log, title_dlg_variables, title_dlg_varincludes,
titlenewscript, toolbarbuttons, toolbarno, trace_wrong_version, treeofelements_actions,
treeofelements_all_elements, treeofelements_field_behaviour, treeofelements_file_handling,
treeofelements_flow_control, treeofelements_layout, treeofelements_screen_elements,
treeofelements_session_settings, treeofelements_table_layout, type, uilog_added,
uilog_alreadyadded, uilog_newfilecreated, uilog_textadded, uilog_textreplaced, usedvarsinpath,
value, vardialog_abort, vardialog_abort2, variables_reload, warning, watch_variable_prefix,
watch_variable_suffix, webview2_denied, webview2_failed_to_init, webview2_no_browser_control,
webview2_not_found_or_restricted, webview2loader_not_found, written, wrongquotationchar,
wysiwyg_activated, wysiwyg_activated_error, wysiwyg_deactivated, wysiwyg_insert_mode_option_0
to wysiwyg_insert_mode_option_2, wysiwyg_insert_mode_property,
wysiwyg_insert_mode_property_text, yes,

endifwithoutif, set_template_dir_text, ansi_code_page, ansi_code_page_text,
warning_invalid_utf8_open, warning_invalid_utf8_save, command_not_available_yet,

title_dlg_compare_files, static_comparefiles_1 to static_comparefiles_3,
button_selectcomparefile1, button_selectcomparefile2, button_setfile1_activescript,
button_docompare, selectfile, file_size, created, backup,

debugstep, debugstep2, debugcontinue, debugbreak, debugstop, static_break, varfile1 to varfile7,
debugevaluate, debugclearexpressions, debugclearfilter, debug2, text_filter, line,
debug_progressinfo,

menu_layout, menu_table_layout, menu_field_behavior, menu_new_screen_element,
menu_screen_elements, menu_sort_by_name, menu_sort_by_row, menu_sort_by_type,
menu_screen_elements_(technical_names), menu_gridview_columns, menu_toolbarcontrol_buttons,
menu_table_column_names, menu_flow_control, menu_actions, menu_call, menu_file_handling,
menu_tables_and_structures, menu_session_settings, menu_system_variables, menu_native_controls,
menu_my_templates, menu_keyword_options,
menu_id_32777, menu_id_35014, menu_id_32778, menu_id_57643, menu_id_57644, menu_id_57635,
menu_id_57634, menu_id_57637, menu_id_57642, menu_id_35425, menu_id_35438, menu_id_33100,
menu_id_40153, menu_id_40150, menu_id_40145, menu_id_40132, menu_id_35405, menu_id_40148,
menu_id_32804, menu_id_57636, menu_id_57641, menu_id_35322, menu_id_35596, menu_id_35597,
menu_id_35595, menu_id_35598, menu_id_35565, menu_id_35564
)";

// Command ids whose prompt ("cmd_<id>") the program shows: the ribbon, the language menu, the
// view's own commands and the context-menu entries.
const int kCommandIds[] = {
    57600, 57601, 57602, 57603, 57604, 57606, 57607, 57608, 57609, 57664, 57665, 32803, 35010,
    35323, 32792, 35710, 35709, 35706, 35800, 35801, 35802, 35803, 35804, 35805, 35806, 35807,
    35808, 35809, 215,   217,   219,   220,   206,   207,   57637, 57635, 57634, 57642, 35388,
    57643, 57644, 131,   57648, 35534, 35375, 35692, 34779, 32780, 32781, 35405, 35377, 35402,
    35535, 35712, 35711, 40123, 40152, 40148, 40153, 40150, 40145, 40132, 40129, 40128, 40130,
    40147, 40131, 35422, 35458, 35439, 35440, 35371, 35301, 35424, 33001, 33100, 59393, 221,
    218,   35629, 35456, 35667, 32782, 35309, 34801, 35631, 32786, 32787, 32788, 35320, 32789,
    32790, 32791, 32793, 32794, 35675, 35315, 35316, 35318, 35700, 32804, 57636, 57641, 35322,
    35596, 35597, 35595, 35598, 35565, 35564, 32777, 32778, 35425, 35438};

// Splits the list at commas, collapses the whitespace in each item, and expands a range such as
// a_1 to a_7 into a_1 through a_7. The backreference makes both ends share the prefix, and the
// lazy prefix leaves the whole trailing number in the digit group, so static_variables_12 to
// static_variables_15 yields four keys. Any other item, including names with parentheses, is kept
// as written.
QStringList expandKeyList(const char *list)
{
    static const QRegularExpression range(QStringLiteral("^(\\S*?)(\\d+)\\s+to\\s+\\1(\\d+)$"));
    QStringList keys;
    for (QString item : QString::fromUtf8(list).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // simplified joins a range that is broken across lines, such as the
        // pretty_print_mode_option one, into a single spaced item. Pieces that are only
        // whitespace, such as the one after the final comma, become empty and are skipped.
        item = item.simplified();
        if (item.isEmpty())
            continue;
        const QRegularExpressionMatch m = range.match(item);
        if (!m.hasMatch()) {
            keys << item;
            continue;
        }
        // Both bounds are inclusive; an end lower than the start adds nothing.
        for (int n = m.captured(2).toInt(); n <= m.captured(3).toInt(); ++n)
            keys << m.captured(1) + QString::number(n);
    }
    return keys;
}

// Returns empty text when the file cannot be opened, and then leaves *valid as the caller set it.
QString readUtf8(const QString &path, bool *valid = nullptr)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Decoding the whole file in one call lets hasError tell the caller, through valid, whether
    // any byte sequence was invalid.
    QStringDecoder decode(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = decode(file.readAll());
    if (valid)
        *valid = !decode.hasError();
    return text;
}

// A quotation mark that is not part of \" switches quoting and is dropped, so the table
// writes one only around a whole field. Describes the first one elsewhere, or an unclosed one.
QString misplacedQuote(const QString &line)
{
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        // A backslash skips the character after it, so an escaped quotation mark never toggles
        // quoting.
        if (line[i] == u'\\') {
            ++i; // an escape; its second character is not a quotation mark of the CSV
            continue;
        }
        if (line[i] != u'"')
            continue;
        // A quotation mark may open a field only at the start of the line or right after a
        // semicolon, and may close one only before a semicolon or the end of the line.
        const bool atFieldStart = i == 0 || line[i - 1] == u';';
        const bool atFieldEnd = i + 1 == line.size() || line[i + 1] == u';';
        // For example, in a;x"y;b the mark follows x while not quoted, so it is reported.
        if (quoted ? !atFieldEnd : !atFieldStart)
            return QStringLiteral("quotation mark inside a field at column %1: %2")
                .arg(i + 1)
                .arg(line.mid(std::max<qsizetype>(0, i - 20), 40));
        quoted = !quoted;
    }
    return quoted ? QStringLiteral("quotation mark not closed") : QString();
}

// Keys written as literals where the code looks a text up.
std::set<QString> keysLookedUpInSources(int *filesScanned)
{
    // Matches a call to UiText, GetText or uiText whose argument starts with a string literal
    // (bare, u-prefixed, in QStringLiteral or in QStringView(u...)) and captures the key. Keys
    // built at run time or passed in variables are not matched.
    static const QRegularExpression lookup(QStringLiteral(
        R"re((?:UiText|GetText|uiText)\(\s*(?:u|QStringLiteral\(|QStringView\(u)?"([A-Za-z0-9_().]+)")re"));
    std::set<QString> keys;
    *filesScanned = 0;
    // Searches both roots recursively, in .cpp and .h files alike.
    for (const char *root : {TOVIX_SOURCE_DIR "/src", TOVIX_SOURCE_DIR "/apps"}) {
        QDirIterator it(QString::fromUtf8(root), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString source = readUtf8(it.next());
            ++*filesScanned;
            for (const QRegularExpressionMatch &m : lookup.globalMatch(source))
                keys.insert(m.captured(1));
        }
    }
    return keys;
}

// Keeps every message the manager would show, ignoring the icon, so that a failed load can print
// them.
struct RecordingSink : LocalizationMessageSink
{
    QStringList messages;
    void showMessage(const QString &text, Icon) override { messages << text; }
};

class UiTableTest : public ::testing::Test
{
protected:
    // The sink is attached before loading so that any complaint from LoadTableFromPath is
    // captured. A fatal failure in SetUp skips the test body.
    void SetUp() override
    {
        manager.setMessageSink(&sink);
        ASSERT_TRUE(manager.LoadTableFromPath(kTablePath))
            << sink.messages.join(u'\n').toStdString();
    }

    // Keys that the table lacks or leaves empty in a language, with those languages. Presence
    // is read from the file itself: a text may rightly equal its key ("aborted").
    QStringList keysWithoutText(const std::set<QString> &keys)
    {
        // Presence comes from the file because GetText returns the key itself when a key is
        // missing, so looking it up cannot prove that the key is there.
        const std::set<QString> present = keysInFile();
        QStringList gaps;
        for (const QString &key : keys) {
            QStringList languages;
            for (const LanguageInfo &language : languageTable()) {
                // SetLanguage switches the one shared manager, so each key is checked in every
                // language of languageTable in turn.
                manager.SetLanguage(language.id);
                // A missing key is listed under every language; a present key only where its text
                // is empty or only spaces.
                if (!present.count(key) || manager.GetText(key).trimmed().isEmpty())
                    languages << QString::fromUtf16(language.code);
            }
            if (!languages.isEmpty())
                gaps << key + QStringLiteral(" (") + languages.join(u' ') + u')';
        }
        return gaps;
    }

    static std::set<QString> keysInFile()
    {
        std::set<QString> keys;
        const QStringList lines = readUtf8(kTablePath).split(QLatin1Char('\n'));
        // Skips the header and any blank line, including the one after a final newline, and takes
        // the first field of each line as its key.
        for (const QString &line : lines.mid(1))
            if (!line.isEmpty())
                keys.insert(splitUiCsvLine(line).front());
        return keys;
    }

    RecordingSink sink;
    LocalizationManager manager;
};

// Every entry on its own line (gtest would cut a long container short).
std::string listed(const QStringList &list)
{
    // Puts the count first and each entry indented on its own line, so a long failure list stays
    // readable.
    return (QString::number(list.size()) + QStringLiteral(":\n  ") +
            list.join(QStringLiteral("\n  ")))
        .toStdString();
}

} // namespace

TEST_F(UiTableTest, LoadsWithoutMessageAndHasOneWholeFieldPerLanguageOnEveryLineAndNoKeyTwice)
{
    // Any message from loading fails here, even though SetUp only requires the load to succeed.
    EXPECT_TRUE(sink.messages.isEmpty()) << listed(sink.messages);

    bool validUtf8 = false;
    const QString text = readUtf8(kTablePath, &validUtf8);
    EXPECT_TRUE(validUtf8) << "ui.csv is not valid UTF-8";
    ASSERT_FALSE(text.isEmpty());
    EXPECT_NE(text.front(), QChar(0xFEFF)) << "ui.csv starts with a byte-order mark";

    QStringList lines = text.split(QLatin1Char('\n'));
    // Drops the empty piece after a final newline so that it is not checked as a line.
    if (lines.back().isEmpty())
        lines.removeLast();
    EXPECT_EQ(lines.front(), kHeader);

    QStringList badLines, duplicates;
    std::map<QString, int> firstLine;
    // i counts lines from 0, with the header at 0, so i + 1 is the line number as shown in an
    // editor.
    for (int i = 1; i < lines.size(); ++i) {
        const QStringList fields = splitUiCsvLine(lines[i]);
        if (fields.size() != kColumns)
            badLines << QStringLiteral("line %1 has %2 fields: %3")
                            .arg(i + 1)
                            .arg(fields.size())
                            .arg(lines[i].left(60));
        if (const QString quote = misplacedQuote(lines[i]); !quote.isEmpty())
            badLines << QStringLiteral("line %1: %2").arg(i + 1).arg(quote);
        // try_emplace keeps the first line each key appeared on, so a later duplicate is reported
        // with both line numbers.
        if (!firstLine.try_emplace(fields.front(), i + 1).second)
            duplicates << QStringLiteral("%1 (lines %2 and %3)")
                              .arg(fields.front())
                              .arg(firstLine[fields.front()])
                              .arg(i + 1);
    }
    EXPECT_TRUE(badLines.isEmpty()) << listed(badLines);
    EXPECT_TRUE(duplicates.isEmpty()) << listed(duplicates);
}

TEST_F(UiTableTest, EveryKeyTheCodeLooksUpHasATextInEveryLanguage)
{
    int filesScanned = 0;
    std::set<QString> keys = keysLookedUpInSources(&filesScanned);
    // Guards against a wrong source path: with no files scanned, the check would pass without
    // testing anything.
    ASSERT_GT(filesScanned, 0);
    ASSERT_FALSE(keys.empty()) << "no UiText(u\"...\") lookup found in src/ and apps/";

    // The command table's and the insert tables' prompts are checked by the shell's tests,
    // through the tables themselves (CommandTextsTests); here the ids the program shows a
    // prompt for outside them.
    std::set<int> ids(std::begin(kCommandIds), std::end(kCommandIds));
    // The options dialog: each row's name and description, each choice's text.
    for (const OptionRow &row : optionRows()) {
        // Each row needs its name and its name with _text appended for the description; a choice
        // adds its textKey only when it has one.
        keys.insert(row.key.toString());
        keys.insert(row.key.toString() + QStringLiteral("_text"));
        for (const OptionChoice &choice : row.choices)
            if (!choice.textKey.isEmpty())
                keys.insert(choice.textKey.toString());
    }
    // Each listed id adds a prompt key; for example, 35801 adds cmd_35801.
    for (int id : ids)
        keys.insert(QStringLiteral("cmd_%1").arg(id));

    const QStringList gaps = keysWithoutText(keys);
    EXPECT_TRUE(gaps.isEmpty()) << listed(gaps);
}

TEST_F(UiTableTest, EveryFixedKeyHasATextInEveryLanguage)
{
    const QStringList fixed = expandKeyList(kFixedKeys);
    // A lower bound on the expanded count catches a list that was cut short or whose ranges failed
    // to expand.
    ASSERT_GT(fixed.size(), 400);
    std::set<QString> keys(fixed.begin(), fixed.end());
    // Each ribbon_ key also needs a key with _tooltip appended.
    for (const QString &key : fixed)
        if (key.startsWith(QStringLiteral("ribbon_")))
            keys.insert(key + QStringLiteral("_tooltip"));

    const QStringList gaps = keysWithoutText(keys);
    EXPECT_TRUE(gaps.isEmpty()) << listed(gaps);
}

// A translation carries the same placeholders as the English text, so that formatting it with
// the English arguments neither drops a value nor reads one that is not there. Printf-style
// placeholders are taken in order (the arguments come in order); numbered ones (%1), named
// ones ({path}) and line breaks may move.
TEST_F(UiTableTest, TranslationsKeepThePlaceholdersOfTheEnglishText)
{
    // Matches printf-style placeholders such as %s, %d, %-5s or %lu, which must keep their order.
    static const QRegularExpression sequential(QStringLiteral(R"re(%[-0-9.]*l?[sdiuxX])re"));
    // Matches %1 to %9, lowercase {name} placeholders and line breaks, all of which may appear in
    // any order.
    static const QRegularExpression movable(QStringLiteral(R"re(%[1-9]|\{[a-z]+\}|\n)re"));
    auto placeholders = [](const QString &text) {
        QStringList inOrder, anyOrder;
        for (const QRegularExpressionMatch &m : sequential.globalMatch(text))
            inOrder << m.captured();
        for (const QRegularExpressionMatch &m : movable.globalMatch(text))
            anyOrder << m.captured();
        anyOrder.sort();
        // The sorted movable placeholders follow a | separator, so that only the printf-style ones
        // are compared by position. For example, English copied %d of %s gives %d %s, and a
        // translation of %s, %d copied gives %s %d, which is a mismatch.
        return inOrder + QStringList{QStringLiteral("|")} + anyOrder;
    };

    const QString text = readUtf8(kTablePath);
    QStringList mismatches;
    for (const QString &line : text.split(QLatin1Char('\n')).mid(1)) {
        if (line.isEmpty())
            continue;
        const QString key = splitUiCsvLine(line).front();
        // Language 1 gives the English reference that each language is compared against, English
        // itself included.
        manager.SetLanguage(1);
        const QStringList english = placeholders(manager.GetText(key));
        for (const LanguageInfo &language : languageTable()) {
            manager.SetLanguage(language.id);
            const QStringList translated = placeholders(manager.GetText(key));
            // Every language that differs is listed with its own placeholders next to the English
            // ones.
            if (translated != english)
                mismatches << QStringLiteral("%1 (%2: %3, en: %4)")
                                  .arg(key, QString::fromUtf16(language.code),
                                       translated.join(u' '), english.join(u' '));
        }
    }
    EXPECT_TRUE(mismatches.isEmpty()) << listed(mismatches);
}
