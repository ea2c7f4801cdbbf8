// Hover, go to definition and the outline of a script, for the language server.
//
// Hover on a line's keyword shows its syntax (the command template) and the short
// description of its manual page, with its options. Go to definition jumps from a goto line
// to its label, and from a line that refers to a file (include, process, start, options
// such as process=) to that file, resolved locally against the script's folder; nothing
// asks the runtime. The outline lists InputScript parameters, Screen sections (with the
// labels inside them as children) and labels outside any section.
#pragma once

#include "lsp/LspJson.h"

namespace tovix::language {
class helpcollect;
}

namespace tovix::lsp {

// null when the position is not on a keyword.
Json HoverAt(const LspDocument &document, Position position,
             const language::helpcollect &catalogue);

// A Location, or null. path: the script's file (may be empty for an unsaved one).
Json DefinitionAt(const LspDocument &document, Position position, const QString &path,
                  const QString &uri);

Json DocumentSymbols(const LspDocument &document, const language::helpcollect &catalogue);

} // namespace tovix::lsp
