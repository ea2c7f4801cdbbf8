/*
 * Converts between the language services' UTF-16 offsets and the control's UTF-8 byte positions,
 * always on the view's current text, and applies edits through those conversions. ApplyEdit and
 * PrettyPrintView wrap their replacements in one undo action, then select a range in the new text
 * and recolour. ViewAidState gives each view one child object holding its printer and catalogue;
 * it is created on first use and found again by object name.
 */
#include "shell/aids/ViewEditing.h"

#include "shell/editor/EditorView.h"
#include "shell/editor/TextPositions.h"
#include "shell/editor/ViewColouring.h"

#include "language/TextScan.h"

#include <QApplication>

namespace tovix::shell {

namespace {

// Counts the line breaks before offset, stopping at the text's end. CRLF counts once, and a lone
// CR or LF counts once each. Example: "a\r\nb\nc" with offset 6 gives 2.
int lineOfOffset(QStringView text, qsizetype offset)
{
    int line = 0;
    for (qsizetype i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == u'\r' || (text[i] == u'\n' && (i == 0 || text[i - 1] != u'\r')))
            ++line;
    }
    return line;
}

// Where a selection end lies after pretty printing. A position on a character of text (not
// a blank or line break) follows that character, also when it is the first of its line and
// the line's indentation grows.
qsizetype mapSelectionPosition(QStringView before, QStringView after, qsizetype position)
{
    // Mapping the position just after the character and stepping back one keeps the result on that
    // character. Blanks, line breaks and the end of the text are mapped directly.
    if (position < before.size() && !language::IsBlankChar(before[position]))
        return language::MapPrettyPrintPosition(before, after, position + 1) - 1;
    return language::MapPrettyPrintPosition(before, after, position);
}

// Above this many changed lines a pretty print replaces one block instead of each line.
constexpr size_t kLineByLineLimit = 200;

// Replaces lines first..last (their text, not the final line break) by `text`.
void replaceLines(EditorView &view, int first, int last, const QString &text)
{
    // lineEnd leaves out the line break, so the last line's break stays in the view.
    view.replacePositions(view.lineStart(first), view.lineEnd(last), text);
}

} // namespace

ViewAidState::ViewAidState(EditorView &view) : QObject(&view)
{
    // of() finds the state by this name, so renaming it would make a second state per view.
    setObjectName(QStringLiteral("ViewAidState"));
}

ViewAidState &ViewAidState::of(EditorView &view)
{
    // Only direct children are searched. A new state is parented to the view and goes with it.
    if (auto *state = view.findChild<ViewAidState *>(QStringLiteral("ViewAidState"),
                                                     Qt::FindDirectChildrenOnly))
        return *state;
    return *new ViewAidState(view);
}

long BytePosition(const EditorView &view, qsizetype offset)
{
    const QString text = view.text();
    // Out-of-range offsets are clamped first: -3 gives byte 0, and anything past the end gives the
    // text's byte length.
    return Utf8Offsets(text).byteAt(std::clamp<qsizetype>(offset, 0, text.size()));
}

qsizetype CharacterOffset(const EditorView &view, long bytePosition)
{
    return unitAtByte(view.text(), bytePosition);
}

CharSelection SelectionOf(const EditorView &view)
{
    const QString text = view.text();
    return {unitAtByte(text, view.selectionStart()), unitAtByte(text, view.selectionEnd())};
}

void SelectCharacters(EditorView &view, qsizetype start, qsizetype end)
{
    const QString text = view.text();
    const Utf8Offsets offsets(text);
    // Start may lie after end, and the pair is passed on in that order. PrettyPrintView relies on
    // this to keep the caret at the selection's start.
    const long a = offsets.byteAt(std::clamp<qsizetype>(start, 0, text.size()));
    const long b = offsets.byteAt(std::clamp<qsizetype>(end, 0, text.size()));
    view.selectPositions(a, b);
}

QString CaretStatement(const EditorView &view)
{
    const QString text = view.text();
    return language::JoinedStatement(text, language::StatementAround(text, view.caretLine()));
}

void ApplyEdit(EditorView &view, const language::TextEdit &edit)
{
    const QString before = view.text();
    const Utf8Offsets offsets(before);
    const qsizetype from = std::clamp<qsizetype>(edit.position, 0, before.size());
    // The end is clamped to at least from, so a negative removeLength removes nothing. Example:
    // position 10 and removeLength 5 on a 12-character text give 10..12.
    const qsizetype to =
        std::clamp<qsizetype>(edit.position + edit.removeLength, from, before.size());
    view.beginUndoAction();
    // Both ends are converted on the text before the edit, where they lie.
    view.replacePositions(offsets.byteAt(from), offsets.byteAt(to), edit.insertText);
    view.endUndoAction();
    // The selection is read as offsets into the edited text, because SelectCharacters reads the
    // view again.
    SelectCharacters(view, edit.selectionStart, edit.selectionEnd);
    view.scrollCaretIntoView();
    // max keeps at least firstLine coloured when lastLine is smaller.
    view.colouring().ColourLines(edit.firstLine, std::max(edit.firstLine, edit.lastLine));
}

bool PrettyPrintView(EditorView &view, language::PrettyPrintMode mode)
{
    ViewAidState &state = ViewAidState::of(view);
    const QString before = view.text();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const std::optional<QString> after = state.printer().Run(before, mode, state.catalogue());
    // The wait cursor is restored on each of the three exit paths.
    if (!after) {
        QApplication::restoreOverrideCursor();
        view.colouring().ColourVisibleLines();
        return false;
    }
    const std::vector<language::LineChange> changes = language::PrettyPrintChanges(before, *after);
    if (changes.empty()) {
        QApplication::restoreOverrideCursor();
        view.colouring().ColourVisibleLines();
        return false;
    }
    const CharSelection selection = SelectionOf(view);
    // The caret sits at the start only for a non-empty selection whose caret equals its start.
    // Such a selection is later rebuilt from end to start.
    const bool caretAtStart =
        view.caretPosition() == view.selectionStart() && selection.start != selection.end;
    // Both ends are mapped before the view changes, while before still describes it.
    const qsizetype newStart = mapSelectionPosition(before, *after, selection.start);
    const qsizetype newEnd = mapSelectionPosition(before, *after, selection.end);

    // Updates stay off across the many replacements and the reselection.
    view.setUpdatesEnabled(false);
    view.beginUndoAction();
    // With 150 changed lines there are 150 one-line replacements. With 300, one replacement covers
    // the first to the last changed line, including the unchanged lines between them.
    if (changes.size() <= kLineByLineLimit) {
        // Line by line, so that the marks of the other lines stay where they are.
        for (const language::LineChange &change : changes)
            replaceLines(view, change.line, change.line, change.text);
    } else {
        // Each replacement costs the control time in proportion to the text: many changed
        // lines go in as one replacement from the first to the last of them.
        const int first = changes.front().line;
        const int last = changes.back().line;
        const auto spans = language::SplitScriptLines(*after);
        const qsizetype from = spans[size_t(first)].start;
        // The text is taken from the start of line first to the end of line last in after, without
        // its final break, to match replaceLines.
        replaceLines(view, first, last, after->mid(from, spans[size_t(last)].end() - from));
    }
    view.endUndoAction();
    if (caretAtStart)
        SelectCharacters(view, newEnd, newStart);
    else
        SelectCharacters(view, newStart, newEnd);
    view.setUpdatesEnabled(true);
    QApplication::restoreOverrideCursor();
    // The whole document is recoloured, because changes may lie anywhere.
    view.colouring().RecolourDocument();
    return true;
}

void InsertIntoActiveScript(EditorView &view, const QString &text, bool reformat,
                            language::PrettyPrintMode mode)
{
    const QString before = view.text();
    // The text and selection are taken before inserting, because the inserted lines start at this
    // selection's line.
    const CharSelection selection = SelectionOf(view);
    view.setUpdatesEnabled(false);
    view.InsertAtCaret(text);
    view.setUpdatesEnabled(true);
    view.setFocus();
    if (reformat) {
        // The document is recoloured here even when the pretty print changed nothing and
        // recoloured only the visible lines.
        PrettyPrintView(view, mode);
        view.colouring().RecolourDocument();
        return;
    }
    const QString inserted = EditorView::toControlLineEnds(text);
    const int first = lineOfOffset(before, selection.start);
    view.colouring().ColourLines(first, first + lineOfOffset(inserted, inserted.size()));
}

} // namespace tovix::shell
