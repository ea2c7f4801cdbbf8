// The pretty printer: re-indents a script by its nesting and can respell keywords, their
// options and CallVB parameter names.
//
// Indent rules (two spaces a level): a Screen line has none and the lines after it one
// level; if/else/endif open and close levels (never below 0); a Using line is one level
// deeper than its neighbours; the continuation lines of a statement are one level deeper
// than its first line; a comment line right before a Screen line has none. Indentation stops
// growing at kMaxIndentLevel levels (the nesting is still counted beyond it), so that a
// script nested thousands of levels deep gives an output at most 2 * kMaxIndentLevel
// characters per line longer than its input instead of one growing with the square of the
// depth. Only leading whitespace changes (a blank line becomes empty), so the transform
// keeps every line and its line break. Spelling (mode 1 to 3) touches only catalogue
// keywords and their options outside strings and comments. The editor keeps a PrettyPrinter
// per view so that an unchanged text is not processed again.
#pragma once

#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace tovix::language {

class helpcollect;

inline constexpr int kMaxIndentLevel = 100;

enum class PrettyPrintMode {
    IndentOnly = 0,  // "Indent code only"
    AsInDocu = 1,    // "Keyword as in docu"
    Capitalized = 2, // "Keyword always capitalized"
    LowerCase = 3,   // "Keyword always lower case"
};

// The mode of a setting value; values outside 0 to 3 give IndentOnly.
PrettyPrintMode PrettyPrintModeFromSetting(int value);

// The whole text pretty-printed. `catalogue` answers keyword and option lookups and, on
// CallVB / CallVBasync lines with a spelling mode, the call's parameter names.
QString PrettyPrintText(QStringView text, PrettyPrintMode mode, helpcollect &catalogue);

// A keyword's spelling in a mode; empty when the word is not a catalogue keyword.
QString KeywordSpelling(QStringView word, PrettyPrintMode mode, const helpcollect &catalogue);
// An option's (or call parameter's) spelling in modes 2 and 3; mode 1 and 0 return it as given.
QString OptionSpelling(QStringView option, PrettyPrintMode mode);

// Where a position (character offset) of `before` lies in `after`, the same text
// pretty-printed: same line, moved with the line's indentation.
qsizetype MapPrettyPrintPosition(QStringView before, QStringView after, qsizetype position);

// The lines a pretty print changed (0-based line numbers, text without the line break), so
// the view can replace just those lines inside one undo action and keep its line marks.
struct LineChange
{
    int line = 0;
    QString text;
};
std::vector<LineChange> PrettyPrintChanges(QStringView before, QStringView after);

// The insertion into the active script: the text at the selection start (the selected text
// stays behind it); with `reformat` the whole script is then pretty-printed.
struct ScriptInsertion
{
    QString text;        // the script afterwards
    qsizetype caret = 0; // behind the inserted text
    int firstLine = 0;   // lines to recolour (the whole script after a reformat)
    int lastLine = 0;
};
ScriptInsertion InsertIntoScript(QStringView text, qsizetype selectionStart, QStringView insert,
                                 bool reformat, PrettyPrintMode mode, helpcollect &catalogue);

// Per view: remembers the text after the last run, so that running again on an unchanged
// text (in the same mode) does nothing.
class PrettyPrinter
{
public:
    // The new text, or nullopt when the text is the one the last run produced.
    std::optional<QString> Run(QStringView text, PrettyPrintMode mode, helpcollect &catalogue);
    void Forget() { m_remembered.reset(); }

private:
    std::optional<QString> m_remembered;
    PrettyPrintMode m_mode = PrettyPrintMode::IndentOnly;
};

} // namespace tovix::language
