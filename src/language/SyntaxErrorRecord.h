// One syntax error found by the checker.
//
// The line checks fill message, detail, code, found, suggestion and the positions within
// the text they were given (the checked form of a statement: lower case, leading blanks
// removed). The document check adds the file, the line and where the position falls in
// the document's physical lines, so that a list or a command line can point at it.
#pragma once

#include <QString>

namespace tovix::language {

// The kind of error a record reports. Its number (the "code" the command line and the
// language server show) is ErrorCodeNumber: two kinds share each of 1 and 2.
enum class SyntaxErrorCode {
    None,
    UnknownKeyword,        // 1
    ElseWithoutIf,         // 1
    UnknownFlagOption,     // 2
    IfWithoutEndif,        // 2
    MissingQuoteOrBracket, // 3
    SurplusEndif,          // 4
    UnknownValueOption,    // 5
    WrongQuotationMark,    // 6
};

constexpr int ErrorCodeNumber(SyntaxErrorCode code)
{
    switch (code) {
    case SyntaxErrorCode::None:
        return 0;
    case SyntaxErrorCode::UnknownKeyword:
    case SyntaxErrorCode::ElseWithoutIf:
        return 1;
    case SyntaxErrorCode::UnknownFlagOption:
    case SyntaxErrorCode::IfWithoutEndif:
        return 2;
    case SyntaxErrorCode::MissingQuoteOrBracket:
        return 3;
    case SyntaxErrorCode::SurplusEndif:
        return 4;
    case SyntaxErrorCode::UnknownValueOption:
        return 5;
    case SyntaxErrorCode::WrongQuotationMark:
        return 6;
    }
    return 0;
}

struct SyntaxErrorRecord
{
    QString detail;     // the offending word with its suggestion, "... is missing", or a hint
    QString message;    // the message text as shown (looked up by messageKey)
    QString messageKey; // e.g. "keywordnotfound"
    SyntaxErrorCode code = SyntaxErrorCode::None;
    int line = 0;       // 1-based document line (a continued statement: its first line)
    int startPos = -1;  // 0-based, within the checked text; -1 when the error has no position
    int endPos = -1;    // exclusive end of the offending text
    QString found;      // the word that was not recognised
    QString suggestion; // catalogue spelling of the suggested keyword or option
    QString filePath;

    // Set by the document check when startPos >= 0: where startPos falls in the document.
    int positionLine = 0;    // 1-based physical line
    int positionColumn = -1; // 0-based, in code points of that physical line
};

} // namespace tovix::language
