/*
 * Builds the editor's formatting edits and completion items from the language layer's results.
 * FormattingEdits pretty-prints the whole text and hands the result to LineRunEdits. LineRunEdits
 * compares that result line by line with the document and returns either runs of changed lines or
 * one covering edit, whichever is cheaper to send. CompletionItems offers keywords and command
 * templates (escaped by TemplateSnippet) at a statement's first word, and otherwise the current
 * keyword's options and the system variables.
 */
#include "lsp/LspEditing.h"

#include "language/CommandTemplates.h"
#include "language/Completion.h"
#include "language/helpcollect.h"
#include "language/KeywordOptions.h"

namespace tovix::lsp {

namespace {

// Completion item kinds of the protocol.
constexpr int kKindProperty = 10;
constexpr int kKindKeyword = 14;
constexpr int kKindSnippet = 15;
constexpr int kKindVariable = 6;
constexpr int kFormatSnippet = 2;

// What one text edit costs beyond its text, in characters: its range in the answer.
constexpr qsizetype kEditEnvelope = 100;

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

} // namespace

std::vector<TextEdit> LineRunEdits(const LspDocument &document, QStringView after,
                                   std::optional<std::pair<int, int>> lines)
{
    // The spans give each formatted line's position in `after`; run edits need the formatted text
    // to have exactly as many lines as the document.
    const std::vector<language::LineSpan> spans = language::SplitScriptLines(after);
    const int count = document.lineCount();
    const auto endOf = [&](int line) { return Position{line, int(document.lineLength(line))}; };
    // A single edit from the text's start to the end of the last line replaces everything.
    if (int(spans.size()) != count) // not the same lines: the whole text
        return {{{{0, 0}, endOf(count - 1)}, after.toString()}};

    const auto newLine = [&](int line) {
        return after.mid(spans[size_t(line)].start, spans[size_t(line)].length);
    };
    // Line texts are compared without their breaks, so a line whose break alone differs counts as
    // unchanged.
    const auto changed = [&](int line) { return document.lineText(line) != newLine(line); };
    // The formatted lines from..to with the breaks between them.
    const auto newText = [&](int from, int to) {
        const qsizetype start = spans[size_t(from)].start;
        // spans[to].end() stops before the last line's break, matching an edit range that ends at
        // endOf(to).
        return after.mid(start, spans[size_t(to)].end() - start).toString();
    };
    // The requested lines are clamped to the document; an inverted pair such as (5, 2) compares
    // nothing and gives no edits.
    const int first = lines ? std::max(0, lines->first) : 0;
    const int last = lines ? std::min(count - 1, lines->second) : count - 1;
    // A client may walk its whole table of lines for each edit (Neovim 0.7 does, to track
    // the change), so each edit also costs as much as the document has lines.
    const qsizetype editCost = kEditEnvelope + count;
    std::vector<TextEdit> edits;
    qsizetype runsCost = 0;
    // Adjacent changed lines merge into one run, and a run never extends past the last requested
    // line.
    for (int line = first; line <= last; ++line) {
        if (!changed(line))
            continue;
        int end = line;
        while (end < last && changed(end + 1))
            ++end;
        edits.push_back({{{line, 0}, endOf(end)}, newText(line, end)});
        // Each run costs its new text plus editCost: in a 10-line document editCost is 110, so a
        // run with a 5-character text costs 115.
        runsCost += edits.back().newText.size() + editCost;
        line = end;
    }
    if (edits.size() > 1) {
        const int from = edits.front().range.start.line;
        const int to = edits.back().range.end.line;
        const qsizetype spanCost = spans[size_t(to)].end() - spans[size_t(from)].start + editCost;
        if (spanCost < runsCost)
            return {{{{from, 0}, endOf(to)}, newText(from, to)}};
    }
    return edits;
}

Json FormattingEdits(const LspDocument &document, language::PrettyPrintMode mode,
                     language::helpcollect &catalogue, std::optional<std::pair<int, int>> lines)
{
    Json edits = Json::array();
    const QString after = language::PrettyPrintText(document.text(), mode, catalogue);
    // Unchanged output gives no edits and skips the line comparison.
    if (after == document.text())
        return edits;
    for (const TextEdit &edit : LineRunEdits(document, after, lines))
        edits.push_back({{"range", toJson(edit.range)}, {"newText", toUtf8(edit.newText)}});
    return edits;
}

QString TemplateSnippet(const QStringList &lines, const QString &lineBreak)
{
    // The lines are joined with the document's own break. Backslash, $ and } are escaped because
    // they are special in snippet syntax, and the trailing $0 leaves the cursor after the inserted
    // template.
    QString text = lines.join(lineBreak);
    text.replace(u'\\', QStringLiteral("\\\\"));
    text.replace(u'$', QStringLiteral("\\$"));
    text.replace(u'}', QStringLiteral("\\}"));
    return text + QStringLiteral("$0");
}

Json CompletionItems(const LspDocument &document, Position position,
                     const language::helpcollect &catalogue)
{
    Json items = Json::array();
    const QStringView line = document.lineText(position.line);
    const qsizetype caret = std::clamp<qsizetype>(position.character, 0, line.size());
    const QStringView before = line.left(caret);
    // `first` skips leading spaces and tabs. wordStart walks back from the caret to the previous
    // blank, so only the word's part before the caret is replaced.
    qsizetype first = 0;
    while (first < before.size() && isBlank(before[first]))
        ++first;
    qsizetype wordStart = caret;
    while (wordStart > first && !isBlank(before[wordStart - 1]))
        --wordStart;
    const Range wordRange{{position.line, int(wordStart)}, {position.line, int(caret)}};

    // The caret is in the statement's first word, or on a blank line, so keywords and templates
    // are offered. The sortText prefix "1" puts keywords before the "2" templates, in catalogue
    // order: keyword 7 gets "11007".
    if (wordStart == first) {
        for (int n = 1; n <= catalogue.KeywordCount(); ++n) {
            items.push_back({{"label", toUtf8(catalogue.Keyword(n))},
                             {"kind", kKindKeyword},
                             {"sortText", "1" + std::to_string(1000 + n)}});
        }
        const QString lineBreak = document.lineBreak();
        for (const language::CommandTemplate &t : language::CommandTemplates()) {
            // filterText is the template's keyword, so typing that keyword brings up the template,
            // whose label is its name.
            items.push_back({{"label", toUtf8(t.name)},
                             {"kind", kKindSnippet},
                             {"detail", toUtf8(t.lines.join(QStringLiteral(" / ")))},
                             {"filterText", toUtf8(t.keyword)},
                             {"sortText", "2" + toUtf8(t.name)},
                             {"insertTextFormat", kFormatSnippet},
                             {"textEdit",
                              {{"range", toJson(wordRange)},
                               {"newText", toUtf8(TemplateSnippet(t.lines, lineBreak))}}}});
        }
        return items;
    }

    // Past the first word, the statement's keyword (read from the first non-blank character)
    // decides which options are offered; only a positive index is used.
    const language::LineKeyword keyword =
        language::GetLineKeyword(line.mid(first), catalogue, false);
    const int number = keyword.keyword.isEmpty() ? -1 : catalogue.FindKeywordIndex(keyword.keyword);
    if (number > 0) {
        for (const QString &option : catalogue.Options(number)) {
            items.push_back(
                {{"label", toUtf8(option)},
                 {"kind", kKindProperty},
                 {"detail", toUtf8(catalogue.Keyword(number))},
                 {"sortText", "1" + toUtf8(option)},
                 {"textEdit", {{"range", toJson(wordRange)}, {"newText", toUtf8(option)}}}});
        }
    }
    // System variables are offered at any word after the first, and sort after the options through
    // their "2" prefix.
    for (const language::InsertText &variable : language::SystemVariables()) {
        items.push_back(
            {{"label", toUtf8(variable.text)},
             {"kind", kKindVariable},
             {"detail", toUtf8(variable.description)},
             {"sortText", "2" + toUtf8(variable.text)},
             {"textEdit", {{"range", toJson(wordRange)}, {"newText", toUtf8(variable.text)}}}});
    }
    return items;
}

} // namespace tovix::lsp
