// The if / else / endif nesting check over a whole script.
//
// The reported line is an estimate (the detail says so): the first if that is still open,
// the first else without an if, or the first surplus endif. At most one error per script.
#pragma once

#include "language/SyntaxErrorRecord.h"
#include "language/SyntaxPatterns.h"

#include <QStringList>

namespace tovix::language {

// Counts the if, else and endif lines of a script one line at a time.
class NestingTracker
{
public:
    // line: 0-based line number of a line that holds word.
    void Add(NestingWord word, int line);
    // None, or the error (else without if, if without endif, surplus endif; in that order
    // of rank) with the record filled. The record's line is 1-based.
    SyntaxErrorCode Finish(SyntaxErrorRecord &record) const;

private:
    int m_ifs = 0;
    int m_endifs = 0;
    int m_depth = 0;
    int m_elseDepth = 0;
    bool m_elseAllowed = false;
    int m_firstOpenIf = -1;
    int m_firstElseWithoutIf = -1;
    int m_firstSurplusEndif = -1;
};

// All lines of a script (a continued statement at its first line, its continuation lines
// empty). Returns None or the nesting error.
SyntaxErrorCode CheckNesting(const QStringList &lines, SyntaxErrorRecord &record);

} // namespace tovix::language
