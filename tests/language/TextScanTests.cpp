/*
 * Tests the line-scanning helpers: splitting the first two words, ASCII-only lower-casing, finding
 * statement bounds across " _" continuation marks, and jumping between goto and label. The last
 * two read lines through a callback that takes a line index.
 */
#include "language/TextScan.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace tovix::language;

TEST(TextScan, WordsOfALine)
{
    struct Case
    {
        const char16_t *line;
        const char16_t *first;
        const char16_t *second;
    } cases[] = {
        {u"goto  target", u"goto", u"target"},
        {u" \t\vlabel\fX y", u"label", u"X"},
        {u"single", u"single", u""},
        {u"   ", u"", u""},
        {u"", u"", u""},
        {u"a\u00A0b c", u"a\u00A0b", u"c"}, // a no-break space is no blank
    };
    for (const Case &c : cases) {
        const QString line = QString::fromUtf16(c.line);
        // Words are split on ASCII blanks, here space, tab, vertical tab and form feed. A missing
        // word gives an empty string.
        EXPECT_EQ(FirstWord(line), QString::fromUtf16(c.first)) << line.toStdString();
        EXPECT_EQ(SecondWord(line), QString::fromUtf16(c.second)) << line.toStdString();
    }
}

TEST(TextScan, AsciiLoweringKeepsEveryOtherCharacter)
{
    // The Kelvin sign and the dotted capital I lower to ASCII letters in Unicode; here they
    // stay, so that positions and keyword matches are the same as in the original.
    const QString mixed = QString::fromUtf16(u"InputField \u212A\u0130\u00C4 [Z]");
    EXPECT_EQ(AsciiLowered(mixed), QString::fromUtf16(u"inputfield \u212A\u0130\u00C4 [z]"));
    EXPECT_TRUE(AsciiEqualsLower(u"InputFIELD", u"inputfield"));
    // The Kelvin sign is kept by the lowering, so it never equals "k".
    EXPECT_FALSE(AsciiEqualsLower(QString::fromUtf16(u"\u212Aey"), u"key"));
    EXPECT_FALSE(AsciiEqualsLower(u"input", u"inputfield"));
}

TEST(TextScan, StatementStartAndEndFollowContinuations)
{
    const QStringList lines{"a", "b _", "c // x _", "d _", "\"e _\"", "f _"};
    // Lines are read through this lambda. StatementEnd also needs the count so it can stop at the
    // last line.
    const auto at = [&lines](int l) { return lines[l]; };
    EXPECT_EQ(StatementStart(at, 0), 0);
    EXPECT_EQ(StatementStart(at, 2), 1);
    EXPECT_EQ(StatementStart(at, 3), 3) << "a mark in a comment does not continue";
    EXPECT_EQ(StatementEnd(at, int(lines.size()), 3), 4);
    EXPECT_EQ(StatementEnd(at, int(lines.size()), 4), 4) << "a mark in a string does not continue";
    EXPECT_EQ(StatementEnd(at, int(lines.size()), 5), 5) << "the last line ends every statement";
}

TEST(TextScan, GotoAndLabelJumpToEachOther)
{
    const QStringList lines{"goto Target", "Set V[a] 1",      "LABEL target",
                            "goto other",  "  label   OTHER", "goto",
                            "label",       "gotox a",         "label a"};
    // Names match regardless of case and of blanks around them. "gotox" is no goto, and a line
    // that is neither goto nor label, or an index out of range, gives -1.
    const auto at = [&lines](int l) { return lines[l]; };
    const int count = int(lines.size());
    struct Case
    {
        int line;
        int target;
    } cases[] = {
        {0, 2},  {2, 0},  {3, 4},   {4, 3},
        {1, -1}, {5, 6}, // no name: the first line of the other kind without one
        {7, -1}, {8, -1}, {-1, -1}, {count, -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(JumpTarget(at, count, c.line), c.target) << c.line;
}
