/*
 * Builds two whole-line edits for a selection. Both clamp the selection and map its ends to lines
 * through the line spans. Each returns one TextEdit that replaces those lines, along with the
 * selection and line range for the view.
 */
#include "language/PrettyPrinterBlockEdits.h"

#include "language/TextScan.h"

namespace tovix::language {
namespace {

// Scans linearly for the last line whose start is at or before offset.
int lineOf(const std::vector<LineSpan> &spans, qsizetype offset)
{
    int line = 0;
    while (line + 1 < int(spans.size()) && spans[size_t(line) + 1].start <= offset)
        ++line;
    return line;
}

qsizetype leadingBlanks(QStringView line)
{
    qsizetype k = 0;
    while (k < line.size() && IsBlankChar(line[k]))
        ++k;
    return k;
}

} // namespace

TextEdit ToggleComment(QStringView text, qsizetype selectionStart, qsizetype selectionEnd)
{
    const auto spans = SplitScriptLines(text);
    selectionStart = qBound<qsizetype>(0, selectionStart, text.size());
    selectionEnd = qBound(selectionStart, selectionEnd, text.size());
    const int first = lineOf(spans, selectionStart);
    // Taking selectionEnd - 1 leaves out a line where the selection ends at column 0, and qMax
    // keeps an empty selection on one line.
    const int last = qMax(first, lineOf(spans, qMax(selectionStart, selectionEnd - 1)));
    auto lineText = [&](int i) {
        return text.mid(spans[size_t(i)].start, spans[size_t(i)].length);
    };

    bool uncomment = true;
    for (int i = first; i <= last; ++i) {
        const QStringView l = lineText(i);
        const qsizetype blanks = leadingBlanks(l);
        // A line of only blanks never decides the mode, so a selection of blank lines alone comes
        // back unchanged.
        if (blanks < l.size() && !l.mid(blanks).startsWith(u"//"))
            uncomment = false;
    }

    TextEdit edit;
    edit.position = spans[size_t(first)].start;
    // The removed range ends before the last line's break, so that break stays in the text, and
    // only the breaks between the lines are copied into insertText.
    edit.removeLength = spans[size_t(last)].end() - edit.position;
    for (int i = first; i <= last; ++i) {
        const QStringView l = lineText(i);
        const qsizetype blanks = leadingBlanks(l);
        if (blanks == l.size()) {
            edit.insertText += l;
        } else {
            edit.insertText += QString(blanks, u' ');
            if (uncomment)
                edit.insertText += l.mid(blanks + 2);
            else
                edit.insertText += QStringLiteral("//") + l.mid(blanks).toString();
        }
        if (i < last)
            edit.insertText += text.mid(spans[size_t(i)].end(), spans[size_t(i)].breakLength);
    }
    edit.selectionStart = edit.position;
    edit.selectionEnd = edit.position + edit.insertText.size();
    edit.firstLine = first;
    edit.lastLine = last;
    return edit;
}

TextEdit WrapInIf(QStringView text, qsizetype selectionStart, qsizetype selectionEnd,
                  QStringView lineBreak)
{
    const auto spans = SplitScriptLines(text);
    selectionStart = qBound<qsizetype>(0, selectionStart, text.size());
    selectionEnd = qBound(selectionStart, selectionEnd, text.size());
    const int first = lineOf(spans, selectionStart);
    // Unlike ToggleComment, the line of selectionEnd itself is included, and its break is removed
    // here and added back below.
    const int last = lineOf(spans, selectionEnd);
    const LineSpan &lastSpan = spans[size_t(last)];

    TextEdit edit;
    edit.position = spans[size_t(first)].start;
    edit.removeLength = lastSpan.end() + lastSpan.breakLength - edit.position;
    edit.insertText = QStringLiteral("If Q[Transaction=xxxx]") + lineBreak.toString();
    edit.insertText += text.mid(edit.position, lastSpan.end() - edit.position);
    // The last selected line keeps its own line break; a last line without one gets ours.
    edit.insertText +=
        lastSpan.breakLength ? text.mid(lastSpan.end(), lastSpan.breakLength) : lineBreak;
    edit.insertText += QStringLiteral("Endif") + lineBreak.toString();
    edit.selectionStart = edit.selectionEnd = edit.position;
    // The If line takes the place of the first line and the Endif line lands at last + 2; the
    // range to recolour runs from one line before that block to one line after it.
    edit.firstLine = qMax(0, first - 1);
    edit.lastLine = last + 3;
    return edit;
}

} // namespace tovix::language
