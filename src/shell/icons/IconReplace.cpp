/*
 * Applies the icon-slot rule as a pure string function, and ReplaceIcon runs it on the editor:
 * find the statement's first line, ask for its keyword, rewrite that line. Searches run on a
 * lower-cased copy of the line, while the edits go to the original text at the positions found.
 */
#include "shell/icons/IconReplace.h"

#include "language/KeywordOptions.h"
#include "language/TextScan.h"
#include "shell/aids/ViewEditing.h"
#include "shell/editor/EditorView.h"

namespace tovix::shell {
namespace {

// The placeholder quickinfo and text for a statement without quoted text; it ends with the quote
// that closes the fragment's opening quote.
const QString kQuickinfo = QStringLiteral("\\Qquickinfo@text\"");

bool takesIcon(QStringView keyword)
{
    return keyword == u"pushbutton" || keyword == u"text" || keyword == u"comment";
}

} // namespace

IconLineEdit ReplaceIconInLine(QStringView line, QStringView keyword, QStringView twoChars)
{
    IconLineEdit edit;
    // Anything but exactly two characters leaves took false, so the caller inserts the bare code.
    if (!takesIcon(keyword) || twoChars.size() != 2)
        return edit;
    const QString lower = line.toString().toLower();
    // The first occurrence anywhere in the line counts, including one inside other text.
    const qsizetype at = lower.indexOf(keyword);
    if (at < 0)
        return edit;
    edit.took = true;
    const qsizetype after = at + keyword.size();
    QString changed = line.toString();

    if (const qsizetype mark = lower.indexOf(u'@', after); mark >= 0) {
        // qMin keeps the replacement inside the line: an "@" as the last character gets the two
        // characters appended, while "...\"@0A\\Qx@x\"" has its "0A" overwritten.
        changed.replace(mark + 1, qMin<qsizetype>(2, changed.size() - mark - 1),
                        twoChars.toString());
    } else if (const qsizetype open = lower.indexOf(u'"', after); open >= 0) {
        const qsizetype close = lower.indexOf(u'"', open + 1);
        if (close < 0)
            return edit; // an unclosed quote: nothing to change
        const QString t = changed.mid(open + 1, close - open - 1);
        // With t = "OK" and code "1X", the quoted "OK" becomes "@1X\QOK@OK".
        changed.replace(open + 1, close - open - 1,
                        u'@' + twoChars.toString() + QStringLiteral("\\Q") + t + u'@' + t);
    } else if (const qsizetype paren = lower.indexOf(u')', 1); paren >= 0) {
        changed.insert(paren + 1, QStringLiteral(" \"@") + twoChars.toString() + kQuickinfo);
    } else {
        // Right after the keyword (for "pushbutton" the same as ten characters on; a shorter
        // keyword would otherwise land in the middle of the line or past its end).
        changed.insert(after,
                       QStringLiteral(" (row,column) \"@") + twoChars.toString() + kQuickinfo);
    }
    // took without newLine means the line already held exactly this code.
    if (changed != line)
        edit.newLine = changed;
    return edit;
}

bool ReplaceIcon(EditorView *view, QStringView twoChars)
{
    if (!view)
        return false;
    // The selection is saved before the caret moves, so it can be restored when the statement
    // takes no icon.
    const CharSelection selection = SelectionOf(*view);
    const int first = language::StatementStart([view](int line) { return view->lineText(line); },
                                               view->caretLine());
    // With the caret at the statement's start, CaretStatement gives the whole statement to the
    // keyword lookup.
    view->moveCaretTo(view->lineStart(first));
    const language::LineKeyword keyword =
        language::GetLineKeyword(CaretStatement(*view), ViewAidState::of(*view).catalogue(), false);
    const IconLineEdit edit = ReplaceIconInLine(view->lineText(first), keyword.keyword, twoChars);
    if (!edit.took) {
        SelectCharacters(*view, selection.start, selection.end);
        return false;
    }
    if (edit.newLine) {
        view->ReplaceLine(first, *edit.newLine); // one undo step, recoloured
        view->moveCaretTo(view->lineStart(first));
    }
    view->setFocus();
    return true;
}

} // namespace tovix::shell
