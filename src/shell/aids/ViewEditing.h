// Applies the language services' edits to an editor view: a TextEdit as one undo step, the
// pretty printer over the whole script, and the insertion into the active script.
//
// The language services count characters (UTF-16 code units) over the whole text; the
// control counts UTF-8 bytes. The conversions happen here, on the view's current text. Every
// change is one undo action and is recoloured; the modified flag follows the control.
#pragma once

#include "language/Completion.h"
#include "language/helpcollect.h"
#include "language/PrettyPrinter.h"

#include <QObject>

namespace tovix::shell {

class EditorView;

// What each view keeps for the editing aids: the pretty printer's remembered text and a
// keyword catalogue of its own (asked for call descriptions).
class ViewAidState : public QObject
{
    Q_OBJECT
public:
    // The state of a view, created on first use as a child of the view.
    static ViewAidState &of(EditorView &view);

    language::PrettyPrinter &printer() { return m_printer; }
    language::helpcollect &catalogue() { return m_catalogue; }

private:
    explicit ViewAidState(EditorView &view);

    language::PrettyPrinter m_printer;
    language::helpcollect m_catalogue;
};

// Character offset <-> control byte position on the view's current text.
long BytePosition(const EditorView &view, qsizetype offset);
qsizetype CharacterOffset(const EditorView &view, long bytePosition);

// The selection as character offsets (start <= end).
struct CharSelection
{
    qsizetype start = 0;
    qsizetype end = 0;
};
CharSelection SelectionOf(const EditorView &view);
void SelectCharacters(EditorView &view, qsizetype start, qsizetype end);

// The caret's statement, continued lines joined.
QString CaretStatement(const EditorView &view);

// Applies one edit as one undo step, selects what the edit names and recolours its lines.
void ApplyEdit(EditorView &view, const language::TextEdit &edit);

// Pretty-prints the whole script in `mode`: the changed lines are replaced inside one undo
// action, the selection follows its text and the script is recoloured. An unchanged text
// (the same as after the last run) is not touched; only the visible lines are recoloured.
// Returns true when the text changed.
bool PrettyPrintView(EditorView &view, language::PrettyPrintMode mode);

// The application's insertion into a script: the text at the selection start (the selected
// text stays behind it) as one undo step; with `reformat` the script is then pretty-printed,
// without it the inserted lines are recoloured. The view gets the focus.
void InsertIntoActiveScript(EditorView &view, const QString &text, bool reformat,
                            language::PrettyPrintMode mode);

} // namespace tovix::shell
