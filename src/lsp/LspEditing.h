// Formatting and completion for the language server.
//
// Formatting runs the pretty printer over the whole document and returns one text edit per
// changed line (only a line's text changes, never its line break). Range formatting formats
// the whole document too, so that indentation follows the nesting above the range, and
// returns only the edits of lines inside the range.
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

namespace tovix::language {
class helpcollect;
}

namespace tovix::lsp {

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
