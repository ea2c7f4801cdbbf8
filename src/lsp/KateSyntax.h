// The syntax definition of the script language for Kate and the other KSyntaxHighlighting
// editors (KWrite, KDevelop), generated from the keyword catalogue like TextMateGrammar and
// colouring the same things: comments, strings, the three keyword categories at the start of
// a statement, options and variables. Its name, "Tovix", is what Kate's language client
// matches a server against. It claims no file extension (scripts are .txt files like any
// other); a folder's .kateconfig chooses it. "tovix-lsp --write-kate-syntax FILE" writes it.
#pragma once

#include <QString>

namespace tovix::language {
class helpcollect;
}

namespace tovix::lsp {

// The definition as XML text.
QString KateSyntax(const language::helpcollect &catalogue);

} // namespace tovix::lsp
