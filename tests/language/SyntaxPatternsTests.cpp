// The hand-written matchers against the regular expressions they replace.
#include "language/SyntaxPatterns.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStringList>

using tovix::language::helpcollect;
using tovix::language::NestingWord;
using tovix::language::PrepareSyntaxPatterns;
using tovix::language::SyntaxPatterns;

namespace {

// Built once on first use and shared. Its keywords feed both the prepared patterns and the
// reference expression.
const helpcollect &catalogue()
{
    static const helpcollect instance;
    return instance;
}

// The reference for KeywordLineFound. From the line start come optional blanks, then any catalogue
// keyword in lower case or del, then a space. The search is not anchored at the end, so the rest
// of the line is free. A line of optional blanks followed by // also matches.
QString keywordLinePattern()
{
    QStringList keywords;
    for (int n = 1; n <= catalogue().KeywordCount(); ++n)
        keywords.append(catalogue().Keyword(n).toLower());
    return QStringLiteral("(^(\\s)*(") + keywords.join(u'|') +
           QStringLiteral("|del)( (\\s)*| (\\s)+.*))|(^(\\s)*//.*)");
}

// (\s)* may match nothing and the search is not anchored at the end. So any line whose first
// non-blank text starts with one of these words matches, and "compressed" counts through
// "compress".
const QString kPlainKeywordLine = QStringLiteral(
    "(^(\\s)*(breakpoint|if|endif|leave|stop|enter|else|noscrollbar|nogroupbox|return|compress|"
    "noarearesize|screen)( >|(\\s)*|//.*))|(^(\\s)*//.*)");

// Searches the whole text unless the pattern anchors itself. An invalid reference expression fails
// the test instead of silently matching nothing.
bool found(const QString &pattern, QStringView text)
{
    const QRegularExpression re(pattern);
    EXPECT_TRUE(re.isValid()) << pattern.toStdString();
    return re.match(text).hasMatch();
}

// anchoredPattern wraps the pattern so the match must cover the whole text.
bool wholeMatch(const QString &pattern, QStringView text)
{
    return found(QRegularExpression::anchoredPattern(pattern), text);
}

// Lines as the checker matches them: lower case, characters below U+0020 already spaces.
const char16_t *const kCopyLines[] = {
    u"",
    u" ",
    u"   ",
    u"set v[x] 1 ",
    u"set",
    u"set v[x]",
    u"  set  v[x] ",
    u"sets v[x] ",
    u"inputfield (1,1) ",
    u"inputfield(1,1) ",
    u"inputfield= ",
    u"del ",
    u"endif ",
    u"endif",
    u"endif//x",
    u"endif>",
    u"ifx ",
    u"if ",
    u"else if ",
    u"//",
    u"  // note",
    u"/ / x",
    u"/",
    u"screen ",
    u"screens ",
    u"noscrollbar-all",
    u"breakpoint",
    u"using ",
    u"usingx ",
    u"callvbasync x ",
    u"callvbsasync ",
    u"Set v[x] ",
    u"\u00e4set ",
    u"set\u00a0x ",
    u"?if ",
    u"leave>",
    u"stop//",
    u"enter (1,1)",
    u"compressed",
    u"return ",
    u"xyz abc ",
};

// Lines as the nesting check sees them (lower case, not otherwise changed).
const char16_t *const kNestingLines[] = {
    u"if",          u"if ",    u"  if v[x]", u"\tif\tv",  u"\vif\f", u"ifx",    u"if(", u"endif",
    u" endif // x", u"endifs", u"else",      u"else if",  u"elseif", u"  else", u"",    u"   ",
    u"// if",       u"x if",   u"\u00a0if",  u"if\u00a0", u"end if", u"\x01if",
};

// Option-like tokens include each prefix with and without its dot, words that only contain a
// prefix such as xin.a= and imports.d=, and minus signs before, between and after digits. They
// test each matcher on near misses as well as hits.
const char16_t *const kTokens[] = {
    u"=",   u"-",       u"==",        u"table.x=",  u"table.=",    u"table=", u"in.a=",
    u"in=", u"out.b=",  u"export.c=", u"import.d=", u"imports.d=", u"xin.a=", u"-x",
    u"in.", u"import.", u"table.",    u"size=",     u"-5",         u"-12",    u"x-3",
    u"-",   u"--4",     u"-4a",       u"a-",        u"-0",         u"\u0661", u"-\u0661",
};

} // namespace

TEST(SyntaxPatterns, LinePatternsDecideAsTheirExpressions)
{
    // Built from the same catalogue as keywordLinePattern, so both sides know the same keywords.
    const SyntaxPatterns patterns = PrepareSyntaxPatterns(catalogue());
    const QString keywordLine = keywordLinePattern();
    for (const char16_t *raw : kCopyLines) {
        const QString line = QString::fromUtf16(raw);
        SCOPED_TRACE(line.toStdString());
        // Each line must get the same answer from the matcher and from its expression.
        EXPECT_EQ(patterns.KeywordLineFound(line), found(keywordLine, line));
        EXPECT_EQ(SyntaxPatterns::PlainKeywordLineFound(line), found(kPlainKeywordLine, line));
        EXPECT_EQ(SyntaxPatterns::BlankLineMatches(line),
                  wholeMatch(QStringLiteral("(\\s)*"), line));
    }
    // BlankLine is matched against the line itself, where control characters remain.
    for (const char16_t *raw : {u"\t \v\f", u" \x01 ", u"\x00", u" \u00a0"}) {
        // u"\x00" is a single NUL, which fromUtf16 with length -1 would read as empty, so its
        // length is given as 1.
        const QString line = QString::fromUtf16(raw, raw[0] == 0 ? 1 : -1);
        EXPECT_EQ(SyntaxPatterns::BlankLineMatches(line),
                  wholeMatch(QStringLiteral("(\\s)*"), line));
    }
}

TEST(SyntaxPatterns, NestingAndOptionPatternsDecideAsTheirExpressions)
{
    const QString ifPattern = QStringLiteral("^\\s*\\t*if(\\s+.*|$)");
    const QString endifPattern = QStringLiteral("^\\s*endif(\\s+.*|$)");
    const QString elsePattern = QStringLiteral("^\\s*else(\\s+.*|$)");
    for (const char16_t *raw : kNestingLines) {
        const QString line = QString::fromUtf16(raw);
        SCOPED_TRACE(line.toStdString());
        // ClassifyNesting returns one word. Each comparison requires its expression to match
        // exactly when that word is returned, so a line matching two expressions would fail.
        const NestingWord word = SyntaxPatterns::ClassifyNesting(line);
        EXPECT_EQ(word == NestingWord::If, found(ifPattern, line));
        EXPECT_EQ(word == NestingWord::Endif, found(endifPattern, line));
        EXPECT_EQ(word == NestingWord::Else, found(elsePattern, line));
    }
    // The value expression also takes "table." and the flag expression does not. Under wholeMatch,
    // "table.x=" is a value option but not a flag, and "=" or "-" alone is both.
    const QString value = QStringLiteral("=|-|table\\..*|in\\..*|out\\..*|export\\..*|import\\..*");
    const QString flag = QStringLiteral("=|-|in\\..*|out\\..*|export\\..*|import\\..*");
    for (const char16_t *raw : kTokens) {
        const QString token = QString::fromUtf16(raw);
        SCOPED_TRACE(token.toStdString());
        EXPECT_EQ(SyntaxPatterns::ValueOptionPatternMatches(token), wholeMatch(value, token));
        EXPECT_EQ(SyntaxPatterns::FlagOptionPatternMatches(token), wholeMatch(flag, token));
        // The search finds "-" followed by digits at the end, so "x-3" and "--4" count and "-4a"
        // does not.
        EXPECT_EQ(SyntaxPatterns::NegativeNumberFound(token),
                  found(QStringLiteral("-\\d+$"), token));
        // With true the prefix check must equal the value expression, and with false the flag
        // expression.
        EXPECT_EQ(SyntaxPatterns::OptionPatternPrefixMatches(token, true),
                  wholeMatch(value, token));
        EXPECT_EQ(SyntaxPatterns::OptionPatternPrefixMatches(token, false),
                  wholeMatch(flag, token));
    }
}

// A backtracking engine stops matching "(\s)*" after some tens of thousands of blanks; the
// matchers must still answer as the expressions are defined.
TEST(SyntaxPatterns, LinesOfAMillionBlanks)
{
    const SyntaxPatterns patterns = PrepareSyntaxPatterns(catalogue());
    // One million spaces and nothing else, the length the comment above this test is about.
    const QString blanks(1'000'000, u' ');
    EXPECT_TRUE(SyntaxPatterns::BlankLineMatches(blanks));
    EXPECT_TRUE(SyntaxPatterns::BlankLineMatches(blanks + u'\t'));
    EXPECT_FALSE(SyntaxPatterns::BlankLineMatches(blanks + u'x'));
    // A keyword found after the blanks, or followed by them, is still found.
    EXPECT_TRUE(patterns.KeywordLineFound(blanks + QStringLiteral("set v[x] 1 ")));
    EXPECT_TRUE(patterns.KeywordLineFound(QStringLiteral("set") + blanks));
    EXPECT_TRUE(patterns.KeywordLineFound(blanks + QStringLiteral("// note")));
    // "sett" is no keyword, so the blanks before it must not be enough.
    EXPECT_FALSE(patterns.KeywordLineFound(blanks + QStringLiteral("sett ")));
    // Blanks alone hold neither a keyword nor a //.
    EXPECT_FALSE(patterns.KeywordLineFound(blanks));
    EXPECT_TRUE(SyntaxPatterns::PlainKeywordLineFound(blanks + QStringLiteral("endif")));
    // "set" is not among the plain keywords.
    EXPECT_FALSE(SyntaxPatterns::PlainKeywordLineFound(blanks + QStringLiteral("set")));
    EXPECT_EQ(SyntaxPatterns::ClassifyNesting(blanks + QStringLiteral("if") + blanks),
              NestingWord::If);
    EXPECT_EQ(SyntaxPatterns::ClassifyNesting(blanks + QStringLiteral("endif")),
              NestingWord::Endif);
    // "elsex" is None because else must be followed by a blank or the end of the line.
    EXPECT_EQ(SyntaxPatterns::ClassifyNesting(blanks + QStringLiteral("elsex")), NestingWord::None);
}
