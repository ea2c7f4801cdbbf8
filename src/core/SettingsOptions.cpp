/*
 * Describes the options dialog as a table of rows and converts between held setting numbers and
 * the texts the dialog shows. buildRows creates the table, and optionRows keeps it in a
 * function-local static so every caller shares the same rows in the same order. currentValueText
 * turns a held value into "<number> <text>" through choiceText. parseChoice reads such a text back
 * only when it names one of the row's choices. applyOptionRows writes every row back, pairing each
 * value text with a row by its index.
 */
#include "core/SettingsOptions.h"

#include "core/UiText.h"

namespace tovix::core {
namespace {

// The choices of every yes/no row: 1 is yes and 0 is no, both shown through text keys and neither
// with a fixed text.
std::vector<OptionChoice> yesNo()
{
    return {{1, u"yes", {}}, {0, u"no", {}}};
}

// applyOptionRows pairs value texts with rows by position, so inserting or moving a row changes
// which text lands in which setting. The code page row is the only one that sets
// wholeLeadingNumber. Its choices carry fixed names and no text key.
std::vector<OptionRow> buildRows()
{
    using namespace setting;
    using Kind = OptionRow::Kind;
    return {
        {u"delete_before_save", kDeleteBeforeUpdate, Kind::Choice, yesNo()},
        {u"backup_on_save",
         kBackupfiles,
         Kind::Choice,
         {{0, u"backup_on_save_option_0", {}},
          {1, u"backup_on_save_option_1", {}},
          {2, u"backup_on_save_option_2", {}},
          {3, u"backup_on_save_option_3", {}}}},
        {u"backup_directory",
         kBackupDirectory,
         Kind::Choice,
         {{1, u"backup_directory_option_1", {}}, {2, u"backup_directory_option_2", {}}}},
        {u"file_encoding",
         kFilesaveEncoding,
         Kind::Choice,
         {{1, u"file_encoding_option_1", {}},
          {2, u"file_encoding_option_2", {}},
          {3, u"file_encoding_option_3", {}},
          {4, u"file_encoding_option_4", {}}}},
        {u"show_last_activated_in_title", kShowLastActivatedTitle, Kind::Choice, yesNo()},
        {u"set_template_dir", kTemplateDirectory, Kind::Folder, {}},
        {u"tovix_syntax_check", kTovixSyntaxCheck, Kind::Choice, yesNo()},
        {u"tovix_syntax_check_open_file", kTovixSyntaxCheckOpenfile, Kind::Choice, yesNo()},
        {u"find_replace_dialog_fallback", kTovixFindReplaceFallback, Kind::Choice, yesNo()},
        {u"compare_tool_property", kCompareToolParameters, Kind::Text, {}},
        {u"option_browser_help",
         kOptionShowBrowserHelp,
         Kind::Choice,
         {{1, u"option_browser_help_option_1", {}}, {2, u"option_browser_help_option_2", {}}}},
        {u"wysiwyg_insert_mode_property",
         kWysiwygInsertMode,
         Kind::Choice,
         {{0, u"wysiwyg_insert_mode_option_0", {}},
          {1, u"wysiwyg_insert_mode_option_1", {}},
          {2, u"wysiwyg_insert_mode_option_2", {}}}},
        {u"pretty_print_mode_property",
         kPrettyPrintMode,
         Kind::Choice,
         {{0, u"pretty_print_mode_option_0", {}},
          {1, u"pretty_print_mode_option_1", {}},
          {2, u"pretty_print_mode_option_2", {}},
          {3, u"pretty_print_mode_option_3", {}}}},
        {u"ansi_code_page",
         kAnsiCodePage,
         Kind::Choice,
         {{1250, {}, u"windows-1250"},
          {1251, {}, u"windows-1251"},
          {1252, {}, u"windows-1252"},
          {1253, {}, u"windows-1253"},
          {1254, {}, u"windows-1254"},
          {1255, {}, u"windows-1255"},
          {1256, {}, u"windows-1256"},
          {1257, {}, u"windows-1257"},
          {1258, {}, u"windows-1258"},
          {932, {}, u"Shift_JIS"},
          {936, {}, u"GBK"},
          {949, {}, u"UHC"},
          {950, {}, u"Big5"}},
         true},
    };
}

} // namespace

// Built on the first call, with C++ guaranteeing a single initialization; the returned reference
// stays valid for the rest of the program.
const std::vector<OptionRow> &optionRows()
{
    static const std::vector<OptionRow> rows = buildRows();
    return rows;
}

QString choiceText(const OptionChoice &choice)
{
    // An empty textKey selects fixedText shown as it is, and anything else goes through UiText.
    // For example, {1252, {}, "windows-1252"} gives "1252 windows-1252".
    const QString text =
        choice.textKey.isEmpty() ? choice.fixedText.toString() : UiText(choice.textKey);
    return QString::number(choice.number) + QLatin1Char(' ') + text;
}

QString currentValueText(const OptionRow &row, const Settings &settings)
{
    // Folder and Text rows hold their value as text and show it unchanged.
    if (row.kind != OptionRow::Kind::Choice)
        return settings.text(row.valueName);
    // A held number that matches no choice falls through to "?". Because "?" has no leading digit,
    // parseChoice rejects it, so confirming the dialog keeps the held number.
    const quint32 held = settings.number(row.valueName);
    for (const OptionChoice &choice : row.choices) {
        if (choice.number == held)
            return choiceText(choice);
    }
    return QStringLiteral("?");
}

std::optional<quint32> parseChoice(const OptionRow &row, QStringView valueText)
{
    // Only Choice rows can select a choice; an empty text selects nothing.
    if (row.kind != OptionRow::Kind::Choice || valueText.isEmpty())
        return std::nullopt;
    qsizetype digits = 0;
    // The unicode() < 128 test limits the run to ASCII digits, because isDigit also accepts digits
    // of other scripts.
    while (digits < valueText.size() && valueText[digits].isDigit() &&
           valueText[digits].unicode() < 128)
        ++digits;
    if (digits == 0)
        return std::nullopt;
    bool ok = false;
    // The code page row reads the whole run, so "1252 windows-1252" gives 1252. Every other row
    // reads only the first character, so "12 x" on a yes/no row gives 1. A run too long for
    // quint32 fails toUInt and yields nullopt.
    const quint32 number =
        (row.wholeLeadingNumber ? valueText.left(digits) : valueText.left(1)).toUInt(&ok);
    if (!ok)
        return std::nullopt;
    // The number must be one of the row's own choices; for example, "5" on a yes/no row gives
    // nullopt.
    for (const OptionChoice &choice : row.choices) {
        if (choice.number == number)
            return number;
    }
    return std::nullopt;
}

bool applyOptionRows(Settings &settings, const std::vector<QString> &valueTexts)
{
    const std::vector<OptionRow> &rows = optionRows();
    // Read before any write so the return value can report whether this call changed the pretty
    // print mode.
    const quint32 prettyPrintBefore = settings.number(setting::kPrettyPrintMode);
    // Stops at the shorter of the two lists, so rows without a matching text are left unwritten.
    for (size_t i = 0; i < rows.size() && i < valueTexts.size(); ++i) {
        const OptionRow &row = rows[i];
        if (row.kind == OptionRow::Kind::Choice) {
            const quint32 value =
                parseChoice(row, valueTexts[i]).value_or(settings.number(row.valueName));
            settings.WriteSetting(row.valueName, value);
        } else {
            // Folder and Text rows store the text as given, including an empty one.
            settings.WriteSetting(row.valueName, valueTexts[i]);
        }
    }
    return settings.number(setting::kPrettyPrintMode) != prettyPrintBefore;
}

} // namespace tovix::core
