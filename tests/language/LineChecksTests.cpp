/*
 * Checks the syntax checks on single statements and across lines. CheckTextBuilder first turns a
 * statement into its checked form for a code page: leading blanks removed, lower case, and
 * characters the code page lacks turned into "?". CheckLine matches that form against
 * SyntaxPatterns prepared from the catalogue, the quote and bracket checks look for unpaired
 * marks, and CheckNesting walks if, else and endif over a list of lines. Every check reports into
 * a SyntaxErrorRecord; the fixture installs the English checker texts so that messages can be
 * compared literally.
 */
#include "language/LineChecks.h"

#include "language/CheckerTexts.h"
#include "language/CheckText.h"
#include "language/NestingCheck.h"

#include "core/UiText.h"
#include <gtest/gtest.h>

using namespace tovix::language;

namespace {

const helpcollect &catalogue()
{
    // A single catalogue is built on first use and shared by all tests.
    static const helpcollect instance;
    return instance;
}

// Runs the checks with the English texts and restores the text provider afterwards.
class LineChecks : public ::testing::Test
{
protected:
    void SetUp() override { tovix::core::setUiTextProvider(CheckerEnglishText); }
    // The empty provider restores the default texts for the other test suites.
    void TearDown() override { tovix::core::setUiTextProvider({}); }

    // The statement as the document check hands it over.
    static CheckText checked(const QString &statement)
    {
        // Code page 1252 is used for every statement checked by this fixture.
        return CheckTextBuilder(1252).Build(statement);
    }
};

// A table row with the expected record for one statement. Code 0 means no error and pairs with the
// empty message; startPos is an offset into the checked form.
struct LineCase
{
    const char16_t *statement;
    const char16_t *message; // empty: no error
    const char16_t *detail;
    int code;
    const char16_t *suggestion;
    int startPos; // -1: none
};

// Codes seen here: 1 for an unknown keyword, 2 for a flag option, 5 for a value option, 6 for
// wrong quotation marks. Value option details use three blanks around "->", flag option details
// use one. Worked example: in "InputField (1,1) \"Label\" sise=10" the option "sise=" starts at
// 25, after "InputField" (0 to 9), a blank, "(1,1)" (11 to 15), a blank, the quoted label (17 to
// 23) and a blank.
const LineCase kLineCases[] = {
    // Recognition
    {u"InputField (1,1) \"Label\" size=10", u"", u"", 0, u"", -1},
    {u"inputfeld (1,1) \"Label\"", u"Keyword not found", u"inputfeld   ->   inputfield   ?", 1,
     u"InputField", 0},
    {u"endif", u"", u"", 0, u"", -1},
    {u"ENDIF", u"", u"", 0, u"", -1},
    {u"Set\tV[x]\t1", u"", u"", 0, u"", -1},
    {u"(1,1) InputField", u"Keyword not found", u"(1,1)   ->   set   ?", 1, u"Set", 0},
    {u"sets V[x] 1", u"Keyword not found", u"sets   ->   set   ?", 1, u"Set", 0},
    {u"// inputfeld sise=", u"", u"", 0, u"", -1},
    {u"", u"", u"", 0, u"", -1},
    // Wrong quotation marks
    {u"Set V[x] 'abc'", u"Please use straight double quotation marks \"", u"'abc'", 6, u"", 9},
    {u"Set V[x] \u201Eabc\u201C", u"Please use straight double quotation marks \"",
     u"\u201Eabc\u201C", 6, u"", 9},
    {u"Set V[x] \"a\" // it's", u"", u"", 0, u"", -1},
    {u"Set V[x] \"it's\"", u"", u"", 0, u"", -1},
    {u"Set V[it's] 1", u"", u"", 0, u"", -1},
    // Value options
    {u"InputField (1,1) \"Label\" sise=10", u"Option not found: sise=", u"sise=   ->   size=   ?",
     5, u"size=", 25},
    {u"InputField (1,1) \"Label\" size=", u"No value was specified for the option",
     u"size=   ->   size=   ?", 5, u"size=", 25},
    {u"InputField (1,1) \"Label\" SIZE=10 -ReadOnly", u"", u"", 0, u"", -1},
    {u"Set V[x] \"a=b\"", u"", u"", 0, u"", -1},
    {u"Set V[a=b] 1", u"", u"", 0, u"", -1},
    {u"Set V[x] a:=b", u"", u"", 0, u"", -1},
    {u"Set V[x] =", u"", u"", 0, u"", -1},
    {u"Call \"X\" in.A=V[a] table.T=x", u"", u"", 0, u"", -1},
    {u"Call \"X\" inx=1", u"Option not found: inx=", u"inx=   ->   in=   ?", 5, u"in=", 9},
    {u"Enter \"/n\" process=\"x.txt\"", u"", u"", 0, u"", -1},
    {u"Title \"x\" // sise=1", u"", u"", 0, u"", -1},
    {u"Screen sapmf02k.0101 x=1", u"", u"", 0, u"", -1},
    {u"Using x=1 -y", u"", u"", 0, u"", -1},
    // Flag options
    {u"Image (1,1) \"x.gif\" -transparnt", u"Option not found: -transparnt",
     u"-transparnt -> -transparent ?", 2, u"-transparent", 20},
    {u"Set V[x] -5", u"", u"", 0, u"", -1},
    {u"Set V[x] 10 -12", u"", u"", 0, u"", -1},
    {u"Set V[x] a-b", u"", u"", 0, u"", -1},
    {u"Set V[x] \"a -b\"", u"", u"", 0, u"", -1},
    {u"Set V[x] -(x)", u"", u"", 0, u"", -1},
    {u"Box (1,1) (2,2) \"t\" -x", u"Option not found: -x", u"-x ->  ?", 2, u"", 20},
    // The first error wins: a value option before a flag option
    {u"Image (1,1) \"x\" -bad sise=1", u"Option not found: sise=", u"sise=   ->   dial=   ?", 5,
     u"dial=", 21},
};

} // namespace

TEST_F(LineChecks, CheckLineTable)
{
    // The patterns are prepared once, outside the loop.
    const SyntaxPatterns patterns = PrepareSyntaxPatterns(catalogue());
    for (const LineCase &t : kLineCases) {
        const QString statement = QString::fromUtf16(t.statement);
        SCOPED_TRACE(statement.toStdString());
        const CheckText text = checked(statement);
        SyntaxErrorRecord record;
        // CheckLine returns true on an error and is given the offset of the first letter in the
        // checked form.
        const bool error = CheckLine(patterns, text.text, record, text.firstLetter);
        EXPECT_EQ(error, t.code != 0);
        EXPECT_EQ(record.message.toStdString(), QString::fromUtf16(t.message).toStdString());
        EXPECT_EQ(record.detail.toStdString(), QString::fromUtf16(t.detail).toStdString());
        EXPECT_EQ(ErrorCodeNumber(record.code), t.code);
        EXPECT_EQ(record.suggestion.toStdString(), QString::fromUtf16(t.suggestion).toStdString());
        EXPECT_EQ(record.startPos, t.startPos);
        if (t.startPos >= 0) { // the position marks the offending text
            // endPos is exclusive, so the span from startPos to endPos must be exactly the
            // reported text.
            EXPECT_EQ(text.text.mid(record.startPos, record.endPos - record.startPos),
                      record.found);
        }
    }
}

TEST_F(LineChecks, QuotesAndBrackets)
{
    using Check = bool (*)(QStringView, SyntaxErrorRecord &);
    struct Case
    {
        Check check;
        const char16_t *statement;
        const char16_t *detail; // empty: no error
    };
    const Case cases[] = {
        {CheckQuotes, u"Set V[x] \"abc", u"\" is missing"},
        {CheckQuotes, u"Set V[x] \"a\" // it\"s", u""},
        {CheckQuotes, u"Set V[x] \"a // b\"", u""},
        {CheckQuotes, u"Set V[x] \"http://x", u"\" is missing"},
        {CheckQuotes, u"\"abc", u""}, // counting starts at the second character
        {CheckSquareBrackets, u"del [F[x]", u"] is missing"},
        {CheckSquareBrackets, u"del F[x]]", u"[ is missing"},
        {CheckSquareBrackets, u"del ] [", u"[ is missing"},
        {CheckSquareBrackets, u"Set V[x] \"[\"", u""},
        {CheckSquareBrackets, u"Set V[x] 1 // [", u""},
        {CheckSquareBrackets, u"Set V[x // ]", u""}, // unbalanced before the "//": not a comment
        {CheckSquareBrackets, u"Set V[x] \"a\" \"[", u"] is missing"}, // an unpaired quote stays
        {CheckRoundBrackets, u"InputField (1,1 \"x\"", u") is missing"},
        {CheckRoundBrackets, u"InputField 1,1) \"x\"", u"( is missing"},
        {CheckRoundBrackets, u"Set V[x] \"(\"", u""},
        {CheckRoundBrackets, u"Set V[x] 1 // (", u""},
        {CheckRoundBrackets, u"Set V[x] \"a//\" (", u""}, // the comment is cut before the strings
        // A comment glued to the text keeps the character in front of the "//".
        {CheckQuotes, u"Set V[x] \"a\"// it\"s", u""},
        {CheckSquareBrackets, u"del F[x]// [", u""},
        {CheckRoundBrackets, u"Set V[x] (1)// (", u""},
    };
    for (const Case &t : cases) {
        const QString statement = QString::fromUtf16(t.statement);
        SCOPED_TRACE(statement.toStdString());
        SyntaxErrorRecord record;
        const QString detail = QString::fromUtf16(t.detail);
        // Each check returns true exactly when a detail, that is an error, is expected.
        EXPECT_EQ(t.check(checked(statement).text, record), !detail.isEmpty());
        EXPECT_EQ(record.detail.toStdString(), detail.toStdString());
        EXPECT_EQ(record.code, detail.isEmpty() ? SyntaxErrorCode::None
                                                : SyntaxErrorCode::MissingQuoteOrBracket);
    }
}

TEST_F(LineChecks, NestingTable)
{
    struct Case
    {
        QStringList lines;
        SyntaxErrorCode code;
        int line;
    };
    constexpr SyntaxErrorCode none = SyntaxErrorCode::None;
    constexpr SyntaxErrorCode elseWithoutIf = SyntaxErrorCode::ElseWithoutIf;
    constexpr SyntaxErrorCode ifWithoutEndif = SyntaxErrorCode::IfWithoutEndif;
    constexpr SyntaxErrorCode surplusEndif = SyntaxErrorCode::SurplusEndif;
    const Case cases[] = {
        {{"if Q[Page=x]", "else", "else", "endif"}, none, 0},
        {{"  IF V[x]", "\tEndIf"}, none, 0},
        {{"else", "if V[x]", "endif"}, elseWithoutIf, 1},
        {{"if V[x]", "endif", "else"}, elseWithoutIf, 3},
        // The reported else is the first one without an if, not the first else.
        {{"if V[x]", "else", "endif", "else"}, elseWithoutIf, 4},
        {{"if V[x]", "if V[y]", "endif"}, ifWithoutEndif, 1},
        {{"if V[x]", "endif", "if V[y]", "if V[z]", "endif"}, ifWithoutEndif, 3},
        {{"endif"}, surplusEndif, 1},
        {{"if V[x]", "endif", "endif", "endif"}, surplusEndif, 3},
        {{"else", "if V[x]"}, elseWithoutIf, 1}, // else without if outranks the open if
        {{"// if", "ifx", "elseif", "endifs"}, none, 0},
        {{}, none, 0},
    };
    for (const Case &t : cases) {
        SCOPED_TRACE(t.lines.join(u" | ").toStdString());
        SyntaxErrorRecord record;
        // CheckNesting returns the same code that it stores in the record.
        EXPECT_EQ(CheckNesting(t.lines, record), t.code);
        EXPECT_EQ(record.code, t.code);
        if (t.code != none) {
            EXPECT_EQ(record.line, t.line);
            // Every nesting error carries this hint in its detail.
            EXPECT_EQ(record.detail, u"(Hint: Line number is only a supposition)");
        }
    }
}

// The checks read characters: a kanji whose Shift-JIS bytes contain "[" is no bracket, and a
// character the code page lacks becomes "?" (so a typographic quote it lacks is not seen).
TEST_F(LineChecks, CheckedFormWorksOnCharacters)
{
    // With code page 932 the two leading blanks are removed and counted, the text is lowered, the
    // kanji stays, and the low quotation mark and the emoji each become a single "?".
    const CheckText sjis = CheckTextBuilder(932).Build(u"  Set V[x] \"\u5145\" \u201E\U0001F600");
    EXPECT_EQ(sjis.text, QString::fromUtf16(u"set v[x] \"\u5145\" ??"));
    EXPECT_EQ(sjis.removedBlanks, 2);
    // firstLetter is 0 because the blanks are already removed from the checked form.
    EXPECT_EQ(sjis.firstLetter, 0);
    SyntaxErrorRecord record;
    EXPECT_FALSE(CheckSquareBrackets(sjis.text, record));
    EXPECT_FALSE(
        CheckLine(PrepareSyntaxPatterns(catalogue()), sjis.text, record, sjis.firstLetter));

    const CheckText latin = CheckTextBuilder(1252).Build(u"SET \u00C4\u201E \u0130\u212A");
    EXPECT_EQ(latin.text, QString::fromUtf16(u"set \u00E4\u201E \u0130\u212A")
                              .replace(u'\u0130', u'?')
                              .replace(u'\u212A', u'?'));
    // Worked example: "\t (1,1) x" loses its two leading blanks, leaving "(1,1) x", whose first
    // letter "x" is at 6; a text with no letter gives -1.
    EXPECT_EQ(CheckTextBuilder(1252).Build(u"\t (1,1) x").firstLetter, 6);
    EXPECT_EQ(CheckTextBuilder(1252).Build(u"123").firstLetter, -1);
}
