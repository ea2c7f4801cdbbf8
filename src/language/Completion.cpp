/*
 * Computes script-text edits as values: SplitScriptLines turns the text into spans of lines ended
 * by CR, LF or CR LF, and every other function maps between character offsets and 0-based lines
 * through those spans. The insert functions return a TextEdit with the new selection and the lines
 * to recolour, which ApplyTextEdit or the editor applies as one replacement. Statements that span
 * continued lines are found and joined here, comment starts are located outside quotes, and the
 * call target and documentation key of CallVB lines are read from a statement's first words.
 */
#include "language/Completion.h"

#include "language/ContinuedLine.h"
#include "language/TextScan.h"

namespace tovix::language {

// A CR directly followed by LF is one break of length 2, so "a\r\nb" gives {0,1,2} and {3,1,0};
// the span after the last break is always added, which is why "a\r" ends in an empty line {2,0,0}.
std::vector<LineSpan> SplitScriptLines(QStringView text)
{
    std::vector<LineSpan> lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        const qsizetype breakLength = (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') ? 2 : 1;
        lines.push_back({start, i - start, breakLength});
        i += breakLength - 1;
        start = i + 1;
    }
    lines.push_back({start, n - start, 0});
    return lines;
}

QString ApplyTextEdit(QStringView text, const TextEdit &edit)
{
    QString out;
    out.reserve(text.size() - edit.removeLength + edit.insertText.size());
    out.append(text.left(edit.position));
    out.append(edit.insertText);
    out.append(text.mid(edit.position + edit.removeLength));
    return out;
}

namespace {

int lineOfOffset(const std::vector<LineSpan> &lines, qsizetype offset)
{
    int line = 0;
    while (line + 1 < int(lines.size()) && lines[size_t(line) + 1].start <= offset)
        ++line;
    return line;
}

} // namespace

TextEdit InsertLinesBelow(QStringView text, qsizetype caret, const QStringList &lines,
                          QStringView lineBreak)
{
    const auto spans = SplitScriptLines(text);
    const int caretLine = lineOfOffset(spans, qBound<qsizetype>(0, caret, text.size()));
    const LineSpan &span = spans[size_t(caretLine)];
    TextEdit edit;
    QString block;
    for (const QString &l : lines) {
        block += l;
        block += lineBreak;
    }
    if (span.breakLength == 0) {
        // The caret line is the last one: it gets a line break so the block starts a line.
        edit.position = span.end();
        edit.insertText = lineBreak.toString() + block;
        edit.selectionStart = edit.selectionEnd = edit.position + lineBreak.size();
    } else {
        edit.position = span.end() + span.breakLength;
        edit.insertText = block;
        edit.selectionStart = edit.selectionEnd = edit.position;
    }
    edit.firstLine = caretLine + 1;
    edit.lastLine = caretLine + 1 + int(lines.size());
    return edit;
}

TextEdit InsertAtCaret(QStringView text, qsizetype selectionStart, QStringView insert)
{
    const auto spans = SplitScriptLines(text);
    TextEdit edit;
    edit.position = qBound<qsizetype>(0, selectionStart, text.size());
    edit.insertText = insert.toString();
    edit.selectionStart = edit.selectionEnd = edit.position + insert.size();
    edit.firstLine = lineOfOffset(spans, edit.position);
    // The insert's own line count sets the range: "a\rb" is two lines, so lastLine is firstLine +
    // 1. Nothing is removed, and the caret lands right after the inserted text.
    edit.lastLine = edit.firstLine + int(SplitScriptLines(insert).size()) - 1;
    return edit;
}

StatementLines StatementAround(QStringView text, int line)
{
    const auto spans = SplitScriptLines(text);
    const int count = int(spans.size());
    // An out-of-range line is clamped to the first or last line; the statement helpers read lines
    // only through the lineText accessor.
    line = qBound(0, line, count - 1);
    auto lineText = [&](int i) {
        return text.mid(spans[size_t(i)].start, spans[size_t(i)].length);
    };
    return {StatementStart(lineText, line), StatementEnd(lineText, count, line)};
}

QString JoinedStatement(QStringView text, StatementLines statement)
{
    const auto spans = SplitScriptLines(text);
    QString joined;
    for (int i = statement.first; i <= statement.last && i < int(spans.size()); ++i) {
        QStringView l = text.mid(spans[size_t(i)].start, spans[size_t(i)].length);
        // The last line is never cut, even if it ends in a continuation mark, and the lines are
        // joined with no blank between them.
        if (i < statement.last && IsContinuedLine(l))
            l = l.left(l.lastIndexOf(u'_'));
        joined += l;
    }
    return joined;
}

qsizetype CommentStart(QStringView line)
{
    bool inString = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == u'"')
            inString = !inString; // a doubled quote toggles twice: still the same state
        else if (!inString && line[i] == u'/' && i + 1 < line.size() && line[i + 1] == u'/')
            return i;
    }
    return -1;
}

TextEdit InsertIntoStatement(QStringView text, int line, QStringView word)
{
    const auto spans = SplitScriptLines(text);
    const StatementLines statement = StatementAround(text, line);
    const LineSpan &last = spans[size_t(statement.last)];
    const QStringView lastText = text.mid(last.start, last.length);

    TextEdit edit;
    edit.firstLine = statement.first;
    edit.lastLine = statement.last;
    // Only the statement's last line is searched for a comment, and the selection covers the word
    // alone, not the blanks around it. For "Box 1 1 // c" the comment starts at 8: the edit
    // inserts " -box " at 8 and selects 9..13.
    const qsizetype comment = CommentStart(lastText);
    if (comment < 0) {
        edit.position = last.end();
        edit.insertText = u' ' + word.toString();
        edit.selectionStart = edit.position + 1;
    } else {
        // The comment keeps its text; the blank before it is the one we add.
        edit.position = last.start + comment;
        edit.insertText = u' ' + word.toString() + u' ';
        edit.selectionStart = edit.position + 1;
    }
    edit.selectionEnd = edit.selectionStart + word.size();
    return edit;
}

namespace {

// Splits at blanks, keeping at most `max` words.
QList<QStringView> words(QStringView s, int max)
{
    QList<QStringView> out;
    qsizetype i = 0;
    while (i < s.size() && out.size() < max) {
        while (i < s.size() && IsBlankChar(s[i]))
            ++i;
        qsizetype j = i;
        while (j < s.size() && !IsBlankChar(s[j]))
            ++j;
        if (j > i)
            out.append(s.mid(i, j - i));
        i = j;
    }
    return out;
}

} // namespace

QString CallTargetOfStatement(QStringView statement)
{
    // Four words cover the longest form, "CallVB result = target". A second word that holds ":="
    // is taken whole as the target rather than split at its "=".
    const QList<QStringView> w = words(statement, 4);
    if (w.size() < 2)
        return {};
    // "CallVB target", "CallVB result = target", "CallVB result= target", "CallVB result=target"
    QStringView second = w[1];
    if (w.size() >= 4 && w[2] == u"=")
        return w[3].toString();
    if (second.endsWith(u'=') && w.size() >= 3)
        return w[2].toString();
    const qsizetype eq = second.indexOf(u'=');
    if (eq >= 0 && !second.contains(u":="))
        return second.mid(eq + 1).toString();
    return second.toString();
}

QString ControlCallDocumentationKey(QStringView statement)
{
    const QStringView keyword = FirstWord(statement);
    if (keyword.compare(u"callvb", Qt::CaseInsensitive) != 0 &&
        keyword.compare(u"callvbasync", Qt::CaseInsensitive) != 0)
        return {};
    const QString target = CallTargetOfStatement(statement).toLower();
    if (target != u"mirelo" && !target.startsWith(u"mirelo."))
        return {};
    const QStringList parts = target.split(u'.');
    // At most the first three dot parts form the key: a target "mirelo.A.B.C" gives "mirelo.a.b".
    return parts.mid(0, 3).join(u'.');
}

} // namespace tovix::language
