/*
 * Scans the line once from left to right, keeping only two flags, so the answer depends only on
 * the last marking underscore before any comment.
 */
#include "language/ContinuedLine.h"

#include "language/TextScan.h"

namespace tovix::language {

bool IsContinuedLine(QStringView line)
{
    bool inString = false;
    bool marked = false;
    const qsizetype n = line.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = line[i];
        if (inString) {
            if (c == u'"') {
                if (i + 1 < n && line[i + 1] == u'"')
                    ++i; // doubled quote: an escaped quote, the string goes on
                else
                    inString = false;
            }
            marked = false;
            continue;
        }
        if (c == u'"') {
            inString = true;
            marked = false;
        } else if (c == u'/' && i + 1 < n && line[i + 1] == u'/') {
            // In x = 1 _ // note the mark set at the underscore survives because the scan stops
            // here, so that line continues.
            break;
        } else if (c == u'_' && i > 0 && IsBlankChar(line[i - 1])) {
            marked = true;
        } else if (!IsBlankChar(c)) {
            marked = false;
        }
    }
    return marked;
}

} // namespace tovix::language
