// Insertion into script text as pure edits: the editor view applies a TextEdit as one undo
// step and recolours the lines it names.
//
// Positions are character offsets into the whole text (0-based); lines are 0-based here and
// end with CR, LF or CR LF (the editor control uses CR). Also: the statement around a line
// (continued lines, see IsContinuedLine), putting an option or call parameter into a
// statement, and the call target / documentation key of CallVB lines.
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

namespace tovix::language {

struct LineSpan
{
    qsizetype start = 0;       // offset of the first character
    qsizetype length = 0;      // without the line break
    qsizetype breakLength = 0; // 0 (last line), 1 (CR or LF) or 2 (CR LF)
    qsizetype end() const { return start + length; }
};

// The lines of a text; an empty text has one empty line, a text ending in a line break has
// an empty last line.
std::vector<LineSpan> SplitScriptLines(QStringView text);

// One replacement: remove `removeLength` characters at `position`, insert `insertText`;
// afterwards select selectionStart..selectionEnd (equal for a plain caret). The offsets of
// the selection are in the text after the edit. Recolour lines firstLine..lastLine of the
// new text.
struct TextEdit
{
    qsizetype position = 0;
    qsizetype removeLength = 0;
    QString insertText;
    qsizetype selectionStart = 0;
    qsizetype selectionEnd = 0;
    int firstLine = 0;
    int lastLine = 0;
};

QString ApplyTextEdit(QStringView text, const TextEdit &edit);

// The template lines, each followed by a line break, at the start of the line after the
// caret line; the caret goes to the start of the first inserted line.
TextEdit InsertLinesBelow(QStringView text, qsizetype caret, const QStringList &lines,
                          QStringView lineBreak = u"\r");

// The text at the selection start; the selected text stays and follows the inserted text.
TextEdit InsertAtCaret(QStringView text, qsizetype selectionStart, QStringView insert);

// The statement holding `line`: its first line (moving up while the line before continues)
// and last line (moving down while the line continues).
struct StatementLines
{
    int first = 0;
    int last = 0;
};
StatementLines StatementAround(QStringView text, int line);

// The statement's lines joined as the checker reads them: each continued line cut at its last
// underscore and the next line appended.
QString JoinedStatement(QStringView text, StatementLines statement);

// Offset of the first "//" outside double quotes, or -1.
qsizetype CommentStart(QStringView line);

// Puts `word` (an option such as "-box", or "row:=") into the statement that holds `line`.
// Without a comment the word goes at the end, after one blank; with one, between the text
// before the comment (kept as it is) and the comment, with a blank on either side. In a
// continued statement the word goes on its last line, so the continuation marks stay where
// they are. The inserted word is selected.
TextEdit InsertIntoStatement(QStringView text, int line, QStringView word);

// The call target of a CallVB / CallVBasync statement: the first word after the keyword,
// behind an optional "result =" ("mirelo.GridControl.ClickCell"); empty when there is none.
QString CallTargetOfStatement(QStringView statement);

// The documentation key of a control-interface call ("mirelo", "mirelo.gridcontrol",
// "mirelo.gridcontrol.getselectedvalue"), lower-cased; empty when the statement is not a
// CallVB / CallVBasync call into the control library.
QString ControlCallDocumentationKey(QStringView statement);

} // namespace tovix::language
