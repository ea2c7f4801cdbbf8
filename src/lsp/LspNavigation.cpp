/*
 * Answers hover, go-to-definition and outline requests by reading single lines of an LspDocument
 * and matching each line's first word against the keyword catalogue. HoverAt builds markdown from
 * the catalogue entry, its manual description, syntax and options; DefinitionAt either follows a
 * goto to its jump target or resolves the file named by the statement holding the caret;
 * DocumentSymbols walks every line once, keeping the index of the open Screen section so labels
 * nest under it until the next Screen line or the end. HoverAt and DefinitionAt give JSON null
 * when they have nothing to show.
 */
#include "lsp/LspNavigation.h"

#include "language/Completion.h"
#include "language/helpcollect.h"
#include "language/KeywordOptions.h"
#include "language/KeywordOptionsManual.h"
#include "language/ReferencedFile.h"
#include "language/TextScan.h"

#include <QFileInfo>

namespace tovix::lsp {

namespace {

// Symbol kinds of the protocol.
constexpr int kSymbolNamespace = 3;
// Parameter lines are outlined as variables, labels as keys, Screen sections as namespaces.
constexpr int kSymbolVariable = 13;
constexpr int kSymbolKey = 20;

// Used both as a symbol's full range and as the place a goto jumps to.
Range wholeLine(const LspDocument &document, int line)
{
    return {{line, 0}, {line, int(document.lineLength(line))}};
}

// An empty name becomes "?" because the protocol requires a symbol name to be non-empty; children
// starts as an empty array so a Screen section can take labels later.
Json symbol(const QString &name, int kind, const Range &range, const Range &selection)
{
    return {{"name", toUtf8(name.isEmpty() ? QStringLiteral("?") : name)},
            {"kind", kind},
            {"range", toJson(range)},
            {"selectionRange", toJson(selection)},
            {"children", Json::array()}};
}

} // namespace

Json HoverAt(const LspDocument &document, Position position, const language::helpcollect &catalogue)
{
    const QStringView line = document.lineText(position.line);
    const QStringView first = language::FirstWord(line);
    if (first.isEmpty())
        return nullptr;
    // first is a view into line, so the pointer difference is the word's column.
    const qsizetype start = first.data() - line.data();
    // The caret may sit anywhere from the word's first character to just after its last; for "
    // goto x" that is columns 2 to 6.
    if (position.character < start || position.character > start + first.size())
        return nullptr;
    const int number = catalogue.FindKeywordIndex(first);
    if (number < 0)
        return nullptr;
    const QString keyword = catalogue.Keyword(number);
    // The markdown holds the keyword in bold, the description when one exists, the syntax in a
    // fenced block and the options as inline code separated by spaces.
    QString markdown = QStringLiteral("**") + keyword + QStringLiteral("**");
    const QString description =
        language::KeywordDescription(language::DocumentationPageName(keyword));
    if (!description.isEmpty())
        markdown += QStringLiteral("\n\n") + description;
    markdown += QStringLiteral("\n\n```\n") + language::KeywordSyntax(catalogue, number) +
                QStringLiteral("\n```");
    const QStringList options = catalogue.Options(number);
    if (!options.isEmpty())
        markdown += QStringLiteral("\n\n`") + options.join(QStringLiteral("` `")) + u'`';
    // The range lets the client highlight the whole keyword.
    const Range range{{position.line, int(start)}, {position.line, int(start + first.size())}};
    return {{"contents", {{"kind", "markdown"}, {"value", toUtf8(markdown)}}},
            {"range", toJson(range)}};
}

Json DefinitionAt(const LspDocument &document, Position position, const QString &path,
                  const QString &uri)
{
    const int lineCount = document.lineCount();
    if (position.line < 0 || position.line >= lineCount)
        return nullptr;
    const auto lineAt = [&document](int n) { return document.lineText(n).toString(); };
    const QStringView line = document.lineText(position.line);
    // Only a goto line jumps within the document; JumpTarget gives a negative number when no
    // target is found.
    if (language::FirstWord(line).compare(u"goto", Qt::CaseInsensitive) == 0) {
        const int target = language::JumpTarget(lineAt, lineCount, position.line);
        if (target < 0)
            return nullptr;
        return {{"uri", toUtf8(uri)}, {"range", toJson(wholeLine(document, target))}};
    }
    // A file reference may belong to a statement that begins on an earlier line, so the
    // statement's first line is handed to ReferencedFileOfLine.
    const int statementStart = language::StatementStart(lineAt, position.line);
    language::NullReferencedFileRuntime noRuntime;
    const auto file =
        language::ReferencedFileOfLine(document.text(), statementStart, path, noRuntime);
    // Only an existing regular file becomes a Location, pointing at a default Range in that file.
    if (!file || !QFileInfo(*file).isFile())
        return nullptr;
    return {{"uri", toUtf8(uriOfPath(QFileInfo(*file).absoluteFilePath()))},
            {"range", toJson(Range{})}};
}

Json DocumentSymbols(const LspDocument &document, const language::helpcollect &catalogue)
{
    Json symbols = Json::array();
    std::optional<size_t> screen; // index in symbols of the open Screen section
    // The last line with a first word, so a section ends there and not on trailing blank lines.
    int lastLine = 0;
    const auto closeScreen = [&](int endLine) {
        if (!screen)
            return;
        symbols[*screen]["range"]["end"] =
            toJson(Position{endLine, int(document.lineLength(endLine))});
        screen.reset();
    };
    for (int n = 0; n < document.lineCount(); ++n) {
        const QStringView line = document.lineText(n);
        const QStringView first = language::FirstWord(line);
        if (first.isEmpty())
            continue;
        const QStringView second = language::SecondWord(line);
        const qsizetype start = first.data() - line.data();
        const Range nameRange{{n, int(start)}, {n, int(start + first.size())}};
        const int number = catalogue.FindKeywordIndex(first);
        if (number > 0 && catalogue.Category(number) == language::KeywordCategory::Screen) {
            closeScreen(lastLine);
            symbols.push_back(symbol(line.trimmed().toString(), kSymbolNamespace,
                                     wholeLine(document, n), nameRange));
            screen = symbols.size() - 1;
        } else if (first.compare(u"label", Qt::CaseInsensitive) == 0) {
            Json label = symbol(second.toString(), kSymbolKey, wholeLine(document, n), nameRange);
            if (screen)
                symbols[*screen]["children"].push_back(std::move(label));
            else
                symbols.push_back(std::move(label));
        } else if (first.compare(u"parameter", Qt::CaseInsensitive) == 0) {
            // Parameters always stay at the top level and leave an open section open.
            symbols.push_back(
                symbol(second.toString(), kSymbolVariable, wholeLine(document, n), nameRange));
        }
        lastLine = n;
    }
    closeScreen(lastLine);
    return symbols;
}

} // namespace tovix::lsp
