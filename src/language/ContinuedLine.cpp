#include "language/ContinuedLine.h"

namespace tovix::language {
namespace {

bool isBlank(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || (u >= 9 && u <= 13);
}

} // namespace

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
            break;
        } else if (c == u'_' && i > 0 && isBlank(line[i - 1])) {
            marked = true;
        } else if (!isBlank(c)) {
            marked = false;
        }
    }
    return marked;
}

} // namespace tovix::language
