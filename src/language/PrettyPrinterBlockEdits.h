// The block edits beside the pretty printer: comment / uncomment the selected lines and wrap
// them in an if ... endif block. Each is one TextEdit (one undo step) over whole lines.
#pragma once

#include "language/Completion.h"

namespace tovix::language {

// The lines run from the line of the selection start to the line of the character before
// the selection end (at least one line). When every non-blank line begins with "//" after
// its leading whitespace, one "//" is removed from each; otherwise "//" is put before the
// text of each non-blank line. Leading whitespace comes back as that many spaces. The edit
// selects the lines afterwards, so that running the command again undoes it.
TextEdit ToggleComment(QStringView text, qsizetype selectionStart, qsizetype selectionEnd);

// Puts "If Q[Transaction=xxxx]" before the line of the selection start and "Endif" after the
// line of the selection end. The caret goes to the start of the "If" line.
TextEdit WrapInIf(QStringView text, qsizetype selectionStart, qsizetype selectionEnd,
                  QStringView lineBreak = u"\r");

} // namespace tovix::language
