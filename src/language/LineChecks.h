// The checks of one statement: keyword and options, quotation marks, square and round
// brackets.
//
// Each check reads the checked form of a statement (see CheckText.h), fills the record it
// is given and returns true when it found an error; the caller sets the file and line.
// The checks are lenient: text inside quotes, inside square brackets, after a comment and
// tokens with brackets or braces are not checked. Each check is linear in the length of
// the statement. Safe to call from several threads with their own records.
#pragma once

#include "language/SyntaxErrorRecord.h"
#include "language/SyntaxPatterns.h"

#include <QStringView>

namespace tovix::language {

// Keyword of the line, wrong quotation marks, value options and flag options; at most one
// error, the first one found. firstLetter: index of the first letter a-z, or -1.
bool CheckLine(const SyntaxPatterns &patterns, QStringView line, SyntaxErrorRecord &record,
               int firstLetter);
// An odd number of double quotes (a trailing comment cut first).
bool CheckQuotes(QStringView line, SyntaxErrorRecord &record);
// Unbalanced "[" and "]" outside double-quoted strings and comments.
bool CheckSquareBrackets(QStringView line, SyntaxErrorRecord &record);
// Unbalanced "(" and ")" outside comments and double-quoted strings.
bool CheckRoundBrackets(QStringView line, SyntaxErrorRecord &record);

// The 15 typographic and single quotation marks that scripts must not use as quotes.
bool IsWrongQuotationChar(char16_t c);

} // namespace tovix::language
