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

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

} // namespace

Json FormattingEdits(const LspDocument &document, language::PrettyPrintMode mode,
                     language::helpcollect &catalogue, std::optional<std::pair<int, int>> lines)
{
    Json edits = Json::array();
    const QString after = language::PrettyPrintText(document.text(), mode, catalogue);
    if (after == document.text())
        return edits;
    for (const language::LineChange &change :
         language::PrettyPrintChanges(document.text(), after)) {
        if (lines && (change.line < lines->first || change.line > lines->second))
            continue;
        const Range range{{change.line, 0}, {change.line, int(document.lineLength(change.line))}};
        edits.push_back({{"range", toJson(range)}, {"newText", toUtf8(change.text)}});
    }
    return edits;
}

QString TemplateSnippet(const QStringList &lines, const QString &lineBreak)
{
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
    qsizetype first = 0;
    while (first < before.size() && isBlank(before[first]))
        ++first;
    qsizetype wordStart = caret;
    while (wordStart > first && !isBlank(before[wordStart - 1]))
        --wordStart;
    const Range wordRange{{position.line, int(wordStart)}, {position.line, int(caret)}};

    if (wordStart == first) {
        for (int n = 1; n <= catalogue.KeywordCount(); ++n) {
            items.push_back({{"label", toUtf8(catalogue.Keyword(n))},
                             {"kind", kKindKeyword},
                             {"sortText", "1" + std::to_string(1000 + n)}});
        }
        const QString lineBreak = document.lineBreak();
        for (const language::CommandTemplate &t : language::CommandTemplates()) {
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
