/*
 * Matches the checker's line and token patterns in one left-to-right scan each, without
 * backtracking. Only KeywordLineFound needs the catalogue, reached through the pointer the
 * SyntaxPatterns object keeps; the other matchers are static. Two blank rules are in use:
 * isCopyBlank for the checker's copy of a line, where every control character is a space, and
 * IsBlankChar elsewhere.
 */
#include "language/SyntaxPatterns.h"

#include "language/TextScan.h"

namespace tovix::language {
namespace {

// A blank of the checker's copy of a line, where characters below U+0020 are spaces.
bool isCopyBlank(char16_t c)
{
    // Every character below U+0020 counts, tab and line feed included.
    return c == u' ' || c < 0x20;
}

bool isLineTerminator(char16_t c)
{
    return c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029;
}

// "prefix\..*" as a whole match: "." matches anything but a line terminator.
bool prefixThenAnything(QStringView token, QStringView prefix)
{
    // Examples: "in.x" and "in." (an empty tail) match, but "in.\nx" does not.
    if (!token.startsWith(prefix))
        return false;
    for (qsizetype i = prefix.size(); i < token.size(); ++i) {
        if (isLineTerminator(token[i].unicode()))
            return false;
    }
    return true;
}

bool startsWithWordFollowedByBlankOrEnd(QStringView line, qsizetype at, QStringView word)
{
    if (line.size() - at < word.size())
        return false;
    // The word must be given in lower case; the line's letters A-Z compare equal to it. "if"
    // matches in "if", "IF x" and "if\t", but not in "ifx".
    if (!AsciiEqualsLower(line.sliced(at, word.size()), word))
        return false;
    const qsizetype after = at + word.size();
    return after == line.size() || IsBlankChar(line[after].unicode());
}

} // namespace

SyntaxPatterns PrepareSyntaxPatterns(const helpcollect &catalogue)
{
    return SyntaxPatterns(catalogue);
}

bool SyntaxPatterns::KeywordLineFound(QStringView line) const
{
    const qsizetype n = line.size();
    qsizetype i = 0;
    while (i < n && isCopyBlank(line[i].unicode()))
        ++i;
    // A comment line matches no matter what follows the "//".
    if (i + 1 < n && line[i] == u'/' && line[i + 1] == u'/')
        return true;
    // A keyword followed by a space: the word up to the first blank must be a keyword, and a
    // blank must follow it.
    qsizetype end = i;
    while (end < n && !isCopyBlank(line[end].unicode()))
        ++end;
    // The regular expression needs a blank after the keyword, so "if" alone fails while "if x"
    // looks up "if". An all-blank line fails as well, because its word is empty.
    if (end == n || end == i)
        return false;
    // A positive catalogue number means the word is a keyword.
    return m_catalogue->FindLowerKeyword(line.sliced(i, end - i)) > 0;
}

bool SyntaxPatterns::PlainKeywordLineFound(QStringView line)
{
    static constexpr QStringView kWords[] = {
        u"breakpoint",  u"if",         u"endif",  u"leave",    u"stop",         u"enter",  u"else",
        u"noscrollbar", u"nogroupbox", u"return", u"compress", u"noarearesize", u"screen",
    };
    const qsizetype n = line.size();
    qsizetype i = 0;
    while (i < n && isCopyBlank(line[i].unicode()))
        ++i;
    const QStringView rest = line.sliced(i);
    if (rest.startsWith(u"//"))
        return true;
    for (QStringView word : kWords) {
        // A prefix test, as in the regular expression, so "ifx" and "screens" match too; the test
        // is case-sensitive and expects lower-case text.
        if (rest.startsWith(word))
            return true;
    }
    return false;
}

bool SyntaxPatterns::BlankLineMatches(QStringView line)
{
    for (QChar c : line) {
        if (!IsBlankChar(c.unicode()))
            return false;
    }
    return true;
}

NestingWord SyntaxPatterns::ClassifyNesting(QStringView line)
{
    qsizetype i = 0;
    while (i < line.size() && IsBlankChar(line[i].unicode()))
        ++i;
    // Each word must be followed by a blank or the end, so at most one test can succeed and their
    // order does not matter.
    if (startsWithWordFollowedByBlankOrEnd(line, i, u"if"))
        return NestingWord::If;
    if (startsWithWordFollowedByBlankOrEnd(line, i, u"endif"))
        return NestingWord::Endif;
    if (startsWithWordFollowedByBlankOrEnd(line, i, u"else"))
        return NestingWord::Else;
    return NestingWord::None;
}

bool SyntaxPatterns::FlagOptionPatternMatches(QStringView token)
{
    return token == u"=" || token == u"-" || prefixThenAnything(token, u"in.") ||
           prefixThenAnything(token, u"out.") || prefixThenAnything(token, u"export.") ||
           prefixThenAnything(token, u"import.");
}

bool SyntaxPatterns::ValueOptionPatternMatches(QStringView token)
{
    return FlagOptionPatternMatches(token) || prefixThenAnything(token, u"table.");
}

bool SyntaxPatterns::OptionPatternPrefixMatches(QStringView token, bool allowTable)
{
    return token == u"=" || token == u"-" || token.startsWith(u"in.") ||
           token.startsWith(u"out.") || token.startsWith(u"export.") ||
           token.startsWith(u"import.") || (allowTable && token.startsWith(u"table."));
}

bool SyntaxPatterns::NegativeNumberFound(QStringView token)
{
    qsizetype i = token.size();
    // Walks back over the trailing digits. The result is true only when at least one digit is
    // found and a '-' stands right before them: "a-12" and "-12" pass, "-", "12" and "a-" fail.
    while (i > 0 && token[i - 1] >= u'0' && token[i - 1] <= u'9')
        --i;
    return i < token.size() && i > 0 && token[i - 1] == u'-';
}

} // namespace tovix::language
