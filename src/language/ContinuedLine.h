// Statement continuation: a line whose last non-blank outside strings and comments is an
// underscore that follows a blank continues on the next line.
//
// Shared by the checker, the include scanner, the folder check, the tree of elements and
// the editor view, which all read a script as a list of statements.
#pragma once

#include <QStringView>

namespace tovix::language {

// True when the line continues on the next one. The scan tracks double-quoted strings (a
// doubled quote inside a string is an escaped quote); outside a string "//" ends the scan,
// and a blank (space or a character 9 to 13) followed by "_" marks that underscore, a mark
// that any later non-blank clears. Callers cut the line at its last underscore.
bool IsContinuedLine(QStringView line);

} // namespace tovix::language
