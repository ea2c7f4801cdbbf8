#include "lsp/LspDiagnostics.h"

#include "language/DocumentCheck.h"

#include <QUrl>

namespace tovix::lsp {

namespace {

// UTF-16 index in `line` of the code point `codePoint` (clamped to the line's end).
int unitOfCodePoint(QStringView line, int codePoint)
{
    int unit = 0;
    for (int n = 0; n < codePoint && unit < line.size(); ++n) {
        if (line[unit].isHighSurrogate() && unit + 1 < line.size() &&
            line[unit + 1].isLowSurrogate())
            unit += 2;
        else
            unit += 1;
    }
    return unit;
}

} // namespace

QString pathOfUri(const QString &uri)
{
    const QUrl url(uri);
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

QString uriOfPath(const QString &path)
{
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
}

Json DiagnosticOfRecord(const language::SyntaxErrorRecord &record, const LspDocument &document)
{
    Range range;
    if (record.startPos >= 0 && record.positionLine > 0 && record.positionColumn >= 0) {
        const int line = record.positionLine - 1;
        const QStringView text = document.lineText(line);
        const int length = std::max(1, record.endPos - record.startPos);
        range.start = {line, unitOfCodePoint(text, record.positionColumn)};
        range.end = {line, unitOfCodePoint(text, record.positionColumn + length)};
    } else {
        const int line = std::max(0, record.line - 1);
        range.start = {line, 0};
        range.end = {line, int(document.lineLength(line))};
    }
    QString message = record.message;
    if (!record.detail.isEmpty() && record.detail != record.message)
        message += QStringLiteral(": ") + record.detail;
    Json diagnostic = {{"range", toJson(range)},
                       {"severity", 1},
                       {"source", "tovix"},
                       {"code", record.code},
                       {"message", toUtf8(message)}};
    if (!record.suggestion.isEmpty() && !record.found.isEmpty())
        diagnostic["data"] = {{"suggestion", toUtf8(record.suggestion)},
                              {"found", toUtf8(record.found)}};
    return diagnostic;
}

Json DocumentDiagnostics(const LspDocument &document, const QString &path, int codePage)
{
    Json list = Json::array();
    for (const language::SyntaxErrorRecord &record :
         language::CheckDocument(document.text(), path, codePage))
        list.push_back(DiagnosticOfRecord(record, document));
    return list;
}

Json QuickFixes(const Json &params)
{
    Json actions = Json::array();
    const std::string uri =
        fromJsonString(field(field(params, "textDocument"), "uri")).toStdString();
    const Json &diagnostics = field(field(params, "context"), "diagnostics");
    if (uri.empty() || !diagnostics.is_array())
        return actions;
    for (const Json &diagnostic : diagnostics) {
        const QString suggestion = fromJsonString(field(field(diagnostic, "data"), "suggestion"));
        if (suggestion.isEmpty() || !field(diagnostic, "range").is_object())
            continue;
        const Range range = rangeFromJson(field(diagnostic, "range"));
        Json edit = {{"range", toJson(range)}, {"newText", toUtf8(suggestion)}};
        actions.push_back({{"title", toUtf8(QStringLiteral("Change to \"%1\"").arg(suggestion))},
                           {"kind", "quickfix"},
                           {"diagnostics", Json::array({diagnostic})},
                           {"isPreferred", true},
                           {"edit", {{"changes", {{uri, Json::array({edit})}}}}}});
    }
    return actions;
}

} // namespace tovix::lsp
