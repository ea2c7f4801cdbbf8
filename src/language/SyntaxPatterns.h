// The line patterns of the checker, as hand-written matchers.
//
// Each function decides exactly what its regular expression (written next to it) decides,
// for the checked form of a line: lower case, code-page text, so "\s" means space and the
// characters 9 to 13. A backtracking engine gives up on the repeated groups of these
// expressions on long lines (tens of thousands of blanks); these matchers run in one pass
// and never give up. The keyword sets come from the catalogue; PrepareSyntaxPatterns
// builds them once per run. A SyntaxPatterns is read-only after that and may be shared by
// threads as long as the catalogue it was prepared from lives.
#pragma once

#include "language/helpcollect.h"

#include <QStringView>

namespace tovix::language {

enum class NestingWord {
    None,
    If,
    Endif,
    Else,
};

class SyntaxPatterns
{
public:
    explicit SyntaxPatterns(const helpcollect &catalogue)
        : m_catalogue(&catalogue), m_using(catalogue.FindKeywordIndex(u"using")),
          m_screen(catalogue.FindKeywordIndex(u"screen"))
    {}

    const helpcollect &Catalogue() const { return *m_catalogue; }
    // Lines of Using and Screen have no option checks (keyword: a catalogue number).
    bool SkipsOptionChecks(int keyword) const { return keyword == m_using || keyword == m_screen; }

    // KeywordLine, searched: "(^(\s)*(<every keyword in lower case>|del)( (\s)*| (\s)+.*))|
    // (^(\s)*//.*)". Characters below U+0020 count as spaces (the checker matches a copy of
    // the line in which they are spaces).
    bool KeywordLineFound(QStringView line) const;
    // PlainKeywordLine, searched: "(^(\s)*(breakpoint|if|endif|leave|stop|enter|else|
    // noscrollbar|nogroupbox|return|compress|noarearesize|screen)( >|(\s)*|//.*))|
    // (^(\s)*//.*)" (a prefix test, since "(\s)*" may be empty); same copy rule.
    static bool PlainKeywordLineFound(QStringView line);
    // BlankLine, matching the whole text: "(\s)*".
    static bool BlankLineMatches(QStringView line);

    // The nesting patterns, searched: "^\s*\t*if(\s+.*|$)", "^\s*endif(\s+.*|$)",
    // "^\s*else(\s+.*|$)". Letters A-Z match their lower case, so a line needs no lowering.
    static NestingWord ClassifyNesting(QStringView line);

    // Whole-token matches: "=|-|table\..*|in\..*|out\..*|export\..*|import\..*" and
    // "=|-|in\..*|out\..*|export\..*|import\..*".
    static bool ValueOptionPatternMatches(QStringView token);
    static bool FlagOptionPatternMatches(QStringView token);
    // The same two patterns for a token known to hold no line terminator (the checker's
    // tokens): a prefix test only, so it costs nothing on a long token.
    static bool OptionPatternPrefixMatches(QStringView token, bool allowTable);
    // "-\d+$", searched: the token ends in a minus sign and digits.
    static bool NegativeNumberFound(QStringView token);

private:
    const helpcollect *m_catalogue;
    int m_using; // the number FindKeywordIndex gives (the last Using)
    int m_screen;
};

// Prepares the patterns from the catalogue; done once per check run.
SyntaxPatterns PrepareSyntaxPatterns(const helpcollect &catalogue);

} // namespace tovix::language
