/*
 * Checks the block edits on "\r"-separated text. ToggleComment and WrapInIf take a selection given
 * as character offsets and return a TextEdit; ApplyTextEdit applies that edit to the text. The
 * edit also carries the new selection and the affected line range.
 */
#include "language/PrettyPrinterBlockEdits.h"

#include <gtest/gtest.h>

using namespace tovix::language;

TEST(PrettyPrinterBlockEditsTest, CommentsMixedBlocksThenUncommentsOnce)
{
    const QString text = QStringLiteral("a\r  //del F[a]\r\r\tpos F[b] (1,1)\rz");
    const qsizetype start = 2, end = text.indexOf(u'z') - 1; // lines 2 to 4, not "z"
    // One uncommented line in the block makes the whole block commented: "//" is added after the
    // leading blanks, the empty line stays, and the tab before "pos" comes out as a single blank.
    const TextEdit comment = ToggleComment(text, start, end);
    const QString commented = ApplyTextEdit(text, comment);
    EXPECT_EQ(commented, u"a\r  ////del F[a]\r\r //pos F[b] (1,1)\rz");
    // The selection from the first edit covers the same lines, so the second toggle removes one
    // "//" from each line.
    const TextEdit again = ToggleComment(commented, comment.selectionStart, comment.selectionEnd);
    EXPECT_EQ(ApplyTextEdit(commented, again), u"a\r  //del F[a]\r\r pos F[b] (1,1)\rz");
    EXPECT_EQ(again.firstLine, 1);
    EXPECT_EQ(again.lastLine, 3);
}

TEST(PrettyPrinterBlockEditsTest, CommentRangeEdges)
{
    // Selection ending at the start of a line leaves that line out; an empty selection takes
    // the caret line.
    const QString text = QStringLiteral("a\rb\rc");
    EXPECT_EQ(ApplyTextEdit(text, ToggleComment(text, 0, 4)), u"//a\r//b\rc");
    EXPECT_EQ(ApplyTextEdit(text, ToggleComment(text, 5, 5)), u"a\rb\r//c");
    // A line holding only blanks is not commented.
    EXPECT_EQ(ApplyTextEdit(u"  ", ToggleComment(u"  ", 0, 2)), u"  ");
}

TEST(PrettyPrinterBlockEditsTest, WrapsLinesInIfEndif)
{
    const QString text = QStringLiteral("a\rb\rc\rd");
    const TextEdit edit = WrapInIf(text, 2, 5); // "b" to "c"
    EXPECT_EQ(ApplyTextEdit(text, edit), u"a\rIf Q[Transaction=xxxx]\rb\rc\rEndif\rd");
    // The new selection starts at the inserted If line.
    EXPECT_EQ(edit.selectionStart, 2);
    // Wrapping the last line, which has no "\r", adds one after "d" and one after Endif.
    EXPECT_EQ(ApplyTextEdit(text, WrapInIf(text, 6, 7)),
              u"a\rb\rc\rIf Q[Transaction=xxxx]\rd\rEndif\r");
}
