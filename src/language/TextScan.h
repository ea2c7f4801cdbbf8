// Small scanning helpers that every reader of script text shares: what a blank is, ASCII
// lower-casing, the first word of a line, where a statement starts and ends, and the line a
// goto or label line jumps to.
//
// A blank is a space or a character from U+0009 to U+000D. Lower-casing touches A-Z only:
// keywords and options are ASCII, and a one-to-one mapping keeps positions in a lowered text
// equal to those in the original. Lines are 0-based; a line is given without its line break.
#pragma once

#include "language/ContinuedLine.h"

#include <QChar>
#include <QString>
#include <QStringView>

#include <functional>
#include <string>
#include <string_view>

namespace tovix::language {

constexpr bool IsBlankChar(char16_t c)
{
    return c == u' ' || (c >= 9 && c <= 13);
}
constexpr bool IsBlankChar(QChar c)
{
    return IsBlankChar(c.unicode());
}

constexpr char16_t AsciiLower(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
}

// The text without blanks at either end.
constexpr std::u16string_view TrimmedBlanks(std::u16string_view text)
{
    std::size_t from = 0;
    std::size_t to = text.size();
    while (from < to && IsBlankChar(text[from]))
        ++from;
    while (to > from && IsBlankChar(text[to - 1]))
        --to;
    return text.substr(from, to - from);
}

// The text with A-Z lowered, same length.
QString AsciiLowered(QStringView text);
// The same for a plain string.
inline std::u16string AsciiLowered(std::u16string text)
{
    for (char16_t &c : text)
        c = AsciiLower(c);
    return text;
}

// True when `word` lowered as AsciiLowered does equals `lower` (already lower case).
bool AsciiEqualsLower(QStringView word, QStringView lower);

// The first word of a line: after leading blanks, up to the next blank (empty when none).
QStringView FirstWord(QStringView line);

// The word after the first word, found the same way.
QStringView SecondWord(QStringView line);

// `lineAt(n)` below gives the text of line n (a QString or a QStringView).

// The first line of the statement that holds `line`: moving up while the line above
// continues on the next one.
template <typename LineAtFn> int StatementStart(const LineAtFn &lineAt, int line)
{
    while (line > 0 && IsContinuedLine(lineAt(line - 1)))
        --line;
    return line;
}

// The last line of the statement that holds `line`: moving down while the line continues,
// up to the last of lineCount lines.
template <typename LineAtFn> int StatementEnd(const LineAtFn &lineAt, int lineCount, int line)
{
    while (line + 1 < lineCount && IsContinuedLine(lineAt(line)))
        ++line;
    return line;
}

using LineAt = std::function<QString(int)>;

// The line that a goto or label line jumps to: from "goto name" to the first "label name",
// from "label name" to the first "goto name" (names and keywords compare without case);
// -1 when the line is neither or no line matches.
int JumpTarget(const LineAt &lineAt, int lineCount, int line);

} // namespace tovix::language
