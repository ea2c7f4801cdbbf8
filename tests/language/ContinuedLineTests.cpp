/*
 * Table-driven test of IsContinuedLine. A line continues only when its last token outside strings
 * and before any comment is a lone "_" after a blank, tab or vertical tab; trailing blanks and a
 * following comment do not matter. SCOPED_TRACE reports the case name on failure.
 */
#include "language/ContinuedLine.h"

#include <gtest/gtest.h>

#include <QString>

using tovix::language::IsContinuedLine;

namespace {

struct Case {
    const char *name;
    const char16_t *line;
    bool continued;
};

// Inside a string a doubled quote stands for one quote character, so the string stays open and a
// "_" inside it is not a mark.
const Case kCases[] = {
    {"blank then underscore", u"Set V[x] \"a\" _", true},
    {"tab then underscore", u"Set V[x]\t_", true},
    {"trailing blanks after the mark", u"InputField (1,1) _   \t", true},
    {"underscore glued to a word", u"Set V[x] abc_", false},
    {"later non-blank clears the mark", u"Set V[x] _ y", false},
    {"second underscore clears the mark", u"Set V[x] __", false},
    {"mark inside a string", u"Set V[x] \"a _\"", false},
    {"doubled quote keeps the string open", u"Set V[x] \"a \"\" _\"", false},
    {"mark after a closed string", u"Set V[x] \"a \"\"\" _", true},
    {"comment ends the scan", u"Set V[x] // _", false},
    {"comment after the mark", u"Set V[x] _ // note", true},
    {"comment marker inside a string", u"Set V[x] \"//\" _", true},
    {"lone underscore at line start", u"_", false},
    {"empty line", u"", false},
    {"vertical tab counts as blank", u"Set V[x]\v_", true},
};

} // namespace

TEST(ContinuedLine, Table)
{
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsContinuedLine(QString::fromUtf16(c.line)), c.continued);
    }
}
