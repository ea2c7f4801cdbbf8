// Formatting and completion for the language server.
//
// Formatting runs the pretty printer over the whole document and returns one text edit per
// run of consecutive changed lines (the line breaks inside a run are the document's own), or
// a single edit from the first changed line to the last when that is smaller: clients pay
// for every edit (some re-read their whole line table per edit), so a script that changes
// on every other line gets one large edit rather than tens of thousands of small ones.
// Range formatting formats the whole document too, so that indentation follows the nesting
// above the range, and returns only the edits of lines inside the range.
//
// Completion looks at the caret's line up to the caret: in the first word it offers the
// catalogue's keywords and the command templates (as snippets); after a keyword, that
// keyword's options; anywhere after the first word, the system variables. Items that start
// with characters a client's word rules do not know ("-", "&") carry a text edit over the
// word being typed.
#pragma once

#include "lsp/LspJson.h"

#include "language/PrettyPrinter.h"

#include <optional>
#include <vector>

namespace tovix::language {
class helpcollect;
}

namespace tovix::lsp {

struct TextEdit
{
    Range range;
    QString newText;
};

// The edits that turn the document into `after` (its text pretty-printed, which keeps the
// lines and their breaks), for the lines first to last (0-based, inclusive; nullopt: all).
// They do not overlap and come in document order.
std::vector<TextEdit> LineRunEdits(const LspDocument &document, QStringView after,
                                   std::optional<std::pair<int, int>> lines = std::nullopt);

// lines: first and last line (0-based, inclusive) whose edits are wanted; nullopt for all.
Json FormattingEdits(const LspDocument &document, language::PrettyPrintMode mode,
                     language::helpcollect &catalogue,
                     std::optional<std::pair<int, int>> lines = std::nullopt);

Json CompletionItems(const LspDocument &document, Position position,
                     const language::helpcollect &catalogue);

// A command template as snippet text: lines joined by the document's line break, the snippet
// characters $ } \ escaped, the caret ($0) at the end.
QString TemplateSnippet(const QStringList &lines, const QString &lineBreak);

} // namespace tovix::lsp
