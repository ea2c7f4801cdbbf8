// One syntax error found by the checker.
//
// The line checks fill message, detail, code, found, suggestion and the positions within
// the text they were given (the checked form of a statement: lower case, leading blanks
// removed). The document check adds the file, the line and where the position falls in
// the document's physical lines, so that a list or a command line can point at it.
#pragma once

#include <QString>

namespace tovix::language {

struct SyntaxErrorRecord
{
    QString detail;     // the offending word with its suggestion, "... is missing", or a hint
    QString message;    // the message text as shown (looked up by messageKey)
    QString messageKey; // e.g. "keywordnotfound"
    int code = 0;       // 1 keyword / else without if, 2 flag option / if without endif,
                        // 3 quote or bracket missing, 4 surplus endif,
                        // 5 value option, 6 wrong quotation mark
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
