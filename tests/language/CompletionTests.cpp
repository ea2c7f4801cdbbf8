/*
 * Tests the script editing helpers that turn a template, a system variable or an option into a
 * TextEdit, then apply it with ApplyTextEdit and check both the resulting text and the selection
 * it leaves. Lines may end in CR, LF or CR LF, and a statement continues over lines that end in a
 * continuation mark, which StatementAround and JoinedStatement follow. Call targets and their
 * documentation keys are extracted from CallVB-style statements.
 */
#include "language/CommandTemplates.h"
#include "language/Completion.h"

#include <gtest/gtest.h>

using namespace tovix::language;

namespace {

// The line number is zero-based and is resolved through SplitScriptLines, so offsets follow the
// same line break rules as the edits under test.
qsizetype lineStart(QStringView text, int line)
{
    return SplitScriptLines(text)[size_t(line)].start;
}

} // namespace

TEST(CompletionTest, SplitsEveryKindOfLineBreak)
{
    // Spans: "a" starts at 0 with a one-character CR; "bb" starts at 2 with the two-character CR
    // LF; "c" starts at 6; "d" starts at 8 and has no break, so its breakLength is 0.
    const auto spans = SplitScriptLines(u"a\rbb\r\nc\nd");
    ASSERT_EQ(spans.size(), 4u);
    EXPECT_EQ(spans[1].start, 2);
    EXPECT_EQ(spans[1].length, 2);
    EXPECT_EQ(spans[1].breakLength, 2);
    EXPECT_EQ(spans[3].start, 8);
    EXPECT_EQ(spans[3].breakLength, 0);
    // A trailing CR yields a second, empty line, so the count is 2, not 1.
    EXPECT_EQ(SplitScriptLines(u"x\r").size(), 2u);
}

TEST(CompletionTest, AppendFileTemplateGoesBelowTheCaretLine)
{
    const QString text = QStringLiteral("l1\rl2\rl3\rl4\rline five\rl6\r");
    const qsizetype caret = lineStart(text, 4) + 4; // middle of line 5
    const TextEdit edit =
        InsertLinesBelow(text, caret, FindCommandTemplateByName(u"AppendFile")->lines);
    const QString after = ApplyTextEdit(text, edit);
    const QStringList lines = after.split(u'\r');
    EXPECT_EQ(lines[4], u"line five");
    EXPECT_EQ(lines[5], u"AppendFile \"filename\" varnam1 varname2 varname3 ... ");
    EXPECT_EQ(lines[8], u"endif");
    EXPECT_EQ(lines[9], u"l6");
    // The caret lands collapsed at the start of the first inserted line, whatever its column was
    // before.
    EXPECT_EQ(edit.selectionStart, lineStart(after, 5));
    EXPECT_EQ(edit.selectionEnd, edit.selectionStart);
    EXPECT_EQ(edit.firstLine, 5);
    EXPECT_EQ(edit.lastLine, 9);
    // One replacement that removes nothing: undoing it restores the text.
    EXPECT_EQ(edit.removeLength, 0);
}

TEST(CompletionTest, TemplateBelowTheLastLineStartsANewLine)
{
    // "Screen x" has no line break, so the edit adds a CR before the template and one after it;
    // the first inserted line starts at 8 + 1 = 9.
    const TextEdit edit = InsertLinesBelow(u"Screen x", 3, {QStringLiteral("del F[a]")});
    EXPECT_EQ(ApplyTextEdit(u"Screen x", edit), u"Screen x\rdel F[a]\r");
    EXPECT_EQ(edit.selectionStart, 9);
}

TEST(CompletionTest, InsertAtCaretKeepsTheSelectedText)
{
    const QString text = QStringLiteral("Set V[a] \"xyz\"");
    // Offset 10 is just after the opening quote. The nine characters of "&V[_user]" go in there,
    // and the text that was after the caret follows them.
    const TextEdit edit = InsertAtCaret(text, 10, u"&V[_user]"); // "xyz" selected
    EXPECT_EQ(ApplyTextEdit(text, edit), u"Set V[a] \"&V[_user]xyz\"");
    // 10 + 9 = 19: the caret is collapsed just after the inserted text.
    EXPECT_EQ(edit.selectionStart, 19);
    EXPECT_EQ(edit.selectionEnd, 19);
}

TEST(CompletionTest, OptionGoesIntoTheStatement)
{
    struct Case
    {
        const char16_t *name;
        const char16_t *text;
        int line;
        const char16_t *expected;
    };
    // The option goes at the end of the statement's code. Before a comment, " -box " is inserted
    // in front of "//", so existing blanks stay: "(1,2)  // n" becomes "(1,2)   -box // n". "//"
    // inside quotes is not a comment. In a continued statement the option goes on the last line,
    // whichever line the caret is on.
    const Case cases[] = {
        {u"plain", u"pos F[Field] (1,2)", 0, u"pos F[Field] (1,2) -box"},
        {u"comment", u"pos F[Field] (1,2)// note", 0, u"pos F[Field] (1,2) -box // note"},
        {u"blanks before comment", u"pos F[a] (1,2)  // n", 0, u"pos F[a] (1,2)   -box // n"},
        {u"quoted slashes", u"pos F[\"a//b\"] (1,2)", 0, u"pos F[\"a//b\"] (1,2) -box"},
        {u"continued: last line", u"pos F[a] _\r  (1,2) // n\rdel F[b]", 0,
         u"pos F[a] _\r  (1,2)  -box // n\rdel F[b]"},
        {u"continued: caret on second line", u"pos F[a] _\r  (1,2)", 1,
         u"pos F[a] _\r  (1,2) -box"},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        const TextEdit edit = InsertIntoStatement(text, c.line, u"-box");
        const QString after = ApplyTextEdit(text, edit);
        EXPECT_EQ(after, QString::fromUtf16(c.expected))
            << QString::fromUtf16(c.name).toStdString();
        // The selection covers exactly the inserted option, without the blanks around it.
        EXPECT_EQ(after.mid(edit.selectionStart, edit.selectionEnd - edit.selectionStart), u"-box");
    }
}

TEST(CompletionTest, StatementAroundFollowsContinuations)
{
    const QString text = QStringLiteral("a\rb _\rc _\rd\re");
    for (int line : {1, 2, 3}) {
        const StatementLines s = StatementAround(text, line);
        EXPECT_EQ(s.first, 1);
        EXPECT_EQ(s.last, 3);
    }
    EXPECT_EQ(StatementAround(text, 4).first, 4);
    // Joining drops the continuation marks and separates the parts with single blanks.
    EXPECT_EQ(JoinedStatement(text, StatementAround(text, 2)), u"b c d");
}

// The target is the dotted name after an optional "name =" assignment. Only CallVB-family
// statements, matched regardless of case, whose target has the prefix the control calls use get a
// key, which is the target in lower case; CallJS and other prefixes give an empty key.
TEST(CompletionTest, CallTargetsAndDocumentationKeys)
{
    struct Case
    {
        const char16_t *statement;
        const char16_t *target;
        const char16_t *key;
    };
    const Case cases[] = {
        {u"CallVBAsync found = mirelo.GridControl.ClickCell row:= column:=",
         u"mirelo.GridControl.ClickCell", u"mirelo.gridcontrol.clickcell"},
        {u"CallVB mirelo.GridControl.GetSelectedRows", u"mirelo.GridControl.GetSelectedRows",
         u"mirelo.gridcontrol.getselectedrows"},
        {u"callvb x=mirelo.TreeControl", u"mirelo.TreeControl", u"mirelo.treecontrol"},
        {u"CallVB n= mirelo", u"mirelo", u"mirelo"},
        {u"CallVB r = utils.Tools.Run a:=1", u"utils.Tools.Run", u""},
        {u"CallJS r = mirelo.x", u"mirelo.x", u""},
        {u"CallVB", u"", u""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(CallTargetOfStatement(c.statement), QString::fromUtf16(c.target));
        EXPECT_EQ(ControlCallDocumentationKey(c.statement), QString::fromUtf16(c.key));
    }
}
