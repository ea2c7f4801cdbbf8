// The TextMate grammar of the script language for other editors (the VS Code extension in
// editors/vscode), generated from the keyword catalogue so that it never lists other
// keywords than the checker knows: comments, strings, the three keyword categories at the
// start of a statement, options and variables. "tovix-lsp --write-grammar FILE" writes it.
#pragma once

#include <QString>

namespace tovix::language {
class helpcollect;
}

namespace tovix::lsp {

// The grammar as JSON text (scope name "source.tovix").
QString TextMateGrammar(const language::helpcollect &catalogue);

} // namespace tovix::lsp
