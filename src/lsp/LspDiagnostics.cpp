/*
 * Turns the checker's records into protocol diagnostics, and the suggestions they carry into quick
 * fixes. DiagnosticOfRecord maps each record to a range on its line, converting code points with
 * unitOfCodePoint, and DocumentDiagnostics runs the check over the document's current text.
 * QuickFixes reads the diagnostics a client sends back and takes each suggestion from the
 * diagnostic's data or, failing that, from the checked callback's list matched by range and code.
 * It offers an edit only while the text in the range still reads as the found word. WithoutData
 * strips the data for clients that keep none.
 */
#include "lsp/LspDiagnostics.h"

#include "core/UiText.h"
#include "language/DocumentCheck.h"

#include <QUrl>

namespace tovix::lsp {

namespace {

// UTF-16 index in `line` of the code point `codePoint` (clamped to the line's end).
int unitOfCodePoint(QStringView line, int codePoint)
{
    int unit = 0;
    // Each step consumes one code point: a well-formed surrogate pair counts as two units and a
    // lone surrogate as one. The loop stops at the line's size, so a code point past the end gives
    // line.size(). Example: for "a😀b" (units a, high, low, b), code point 2 gives unit 3.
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
    // A usable position needs a non-negative start offset, a 1-based line and a non-negative
    // column; positionLine becomes the 0-based protocol line.
    if (record.startPos >= 0 && record.positionLine > 0 && record.positionColumn >= 0) {
        const int line = record.positionLine - 1;
        const QStringView text = document.lineText(line);
        // An empty or inverted span still covers one code point, so the range is never empty:
        // startPos 5 with endPos 5 gives length 1.
        const int length = std::max(1, record.endPos - record.startPos);
        range.start = {line, unitOfCodePoint(text, record.positionColumn)};
        range.end = {line, unitOfCodePoint(text, record.positionColumn + length)};
    } else {
        // Without a position, the record's 1-based line is used (clamped to 0), and the range runs
        // to that line's end, before its break.
        const int line = std::max(0, record.line - 1);
        range.start = {line, 0};
        range.end = {line, int(document.lineLength(line))};
    }
    QString message = record.message;
    // The detail is appended only when it adds something, giving "message: detail".
    if (!record.detail.isEmpty() && record.detail != record.message)
        message += QStringLiteral(": ") + record.detail;
    Json diagnostic = {{"range", toJson(range)},
                       {"severity", 1},
                       {"source", "tovix"},
                       {"code", language::ErrorCodeNumber(record.code)},
                       {"message", toUtf8(message)}};
    // Data is attached only when both parts are present, because QuickFixes needs the suggestion
    // and the found word to check the text.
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

namespace {

bool sameRange(const Range &a, const Range &b)
{
    return a.start.line == b.start.line && a.start.character == b.start.character &&
           a.end.line == b.end.line && a.end.character == b.end.character;
}

// Whether `text` is the word the check found: the check reads lower case, with "?" for each
// code point the ANSI code page cannot hold.
bool isFoundWord(QStringView found, QStringView text)
{
    qsizetype t = 0;
    for (const QChar f : found) {
        if (t >= text.size())
            return false;
        // A surrogate pair in the text is one code point, which the check can only have read as
        // "?".
        const bool pair =
            text[t].isHighSurrogate() && t + 1 < text.size() && text[t + 1].isLowSurrogate();
        // "?" consumes one code point, either a pair or a single unit; any other character must
        // match one non-pair unit, case-insensitively.
        if (f == u'?')
            t += pair ? 2 : 1;
        else if (!pair && f.toLower() == text[t].toLower())
            t += 1;
        else
            return false;
    }
    // The whole range must be consumed, so a range longer than the found word does not match.
    return t == text.size();
}

// The data of the diagnostic with this range and code in `list`; null when there is none.
const Json &dataOfMatch(const Json &list, const Range &range, const Json &code)
{
    // A reference to a static null is returned, so the caller can keep the reference without it
    // dangling.
    static const Json none;
    if (!list.is_array())
        return none;
    for (const Json &d : list) {
        // The first diagnostic with an equal code and an identical range supplies the data.
        if (field(d, "code") == code && sameRange(rangeFromJson(field(d, "range")), range))
            return field(d, "data");
    }
    return none;
}

} // namespace

Json QuickFixes(const Json &params, const LspDocument &document,
                const std::function<const Json &()> &checked)
{
    Json actions = Json::array();
    const std::string uri =
        fromJsonString(field(field(params, "textDocument"), "uri")).toStdString();
    const Json &diagnostics = field(field(params, "context"), "diagnostics");
    // A request without a uri or a diagnostics list yields no actions rather than an error.
    if (uri.empty() || !diagnostics.is_array())
        return actions;
    for (const Json &diagnostic : diagnostics) {
        if (!diagnostic.is_object())
            throw InvalidParams("a diagnostic is not an object");
        const Json &source = field(diagnostic, "source");
        // A diagnostic without a source is still taken as this server's.
        if (!source.is_null() && source != "tovix")
            continue; // another server's
        const Range range = rangeFromJson(field(diagnostic, "range"));
        const qsizetype from = document.offsetOf(range.start);
        const qsizetype to = document.offsetOf(range.end);
        // An empty or inverted range has no text for a fix to replace.
        if (to <= from)
            continue;
        const QStringView text = QStringView(document.text()).mid(from, to - from);
        const auto fits = [&text](const Json &data) {
            return !fromJsonString(field(data, "suggestion")).isEmpty() &&
                   isFoundWord(fromJsonString(field(data, "found")), text);
        };
        const Json *data = &field(diagnostic, "data");
        // The callback runs only here, so the document is checked again only when the diagnostic's
        // own data is missing or no longer fits the text.
        if (!fits(*data))
            data = &dataOfMatch(checked(), range, field(diagnostic, "code"));
        if (!fits(*data))
            continue; // no suggestion, or the text has changed since the check
        const QString suggestion = fromJsonString(field(*data, "suggestion"));
        Json edit = {{"range", toJson(range)}, {"newText", toUtf8(suggestion)}};
        // Each action lists the diagnostic it fixes and holds one edit under the request's uri,
        // replacing the range with the suggestion.
        actions.push_back({{"title", toUtf8(core::UiText(u"quick_fix_change_to").arg(suggestion))},
                           {"kind", "quickfix"},
                           {"diagnostics", Json::array({diagnostic})},
                           {"isPreferred", true},
                           {"edit", {{"changes", {{uri, Json::array({edit})}}}}}});
    }
    return actions;
}

Json WithoutData(Json diagnostics)
{
    // The list is taken by value, so the caller's copy keeps its data; a non-array value and any
    // entry that is not an object pass through unchanged.
    if (diagnostics.is_array()) {
        for (Json &d : diagnostics) {
            if (d.is_object())
                d.erase("data");
        }
    }
    return diagnostics;
}

} // namespace tovix::lsp
