// The checker's records as protocol diagnostics, and their suggestions as quick fixes.
//
// A record with a position gets the range of its offending text on the physical line where
// the position falls (code points converted to UTF-16 code units, clamped to the line); one
// without a position covers its whole reported line. The message is the record's (in the
// text table's current language) followed by its detail. A suggestion travels in the
// diagnostic's data, so that a code action can offer it without checking again; for a client
// that does not keep a diagnostic's data, the fix is found again from the diagnostic's range and
// code in the check of the document's current text.
#pragma once

#include "lsp/LspJson.h"

#include "language/SyntaxErrorRecord.h"

#include <QList>

#include <functional>

namespace tovix::lsp {

Json DiagnosticOfRecord(const language::SyntaxErrorRecord &record, const LspDocument &document);

// The check of the document (codePage: the ANSI code page the checks see).
Json DocumentDiagnostics(const LspDocument &document, const QString &path, int codePage);

// textDocument/codeAction: a quick fix for each diagnostic of the request that has a
// suggestion. The fix replaces the diagnostic's range, and only while that range still holds
// the word the check found there. checked: the diagnostics (with data) of the document's
// current text, asked for only when a diagnostic of the request comes without its data.
Json QuickFixes(const Json &params, const LspDocument &document,
                const std::function<const Json &()> &checked);

// The diagnostics without their data, for a client that does not keep it.
Json WithoutData(Json diagnostics);

} // namespace tovix::lsp
