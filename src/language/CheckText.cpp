/*
 * Builds the checked form of a statement. Leading blanks are stripped, characters are lower-cased
 * with CheckLower, and surrogates or characters the code page cannot encode become "?". It also
 * records where the first a-z letter falls. CheckTextBuilder remembers for each BMP character
 * whether the code page holds it, so platform::canEncode runs at most once per character per
 * builder.
 */
#include "language/CheckText.h"

#include "language/SyntaxPatterns.h"
#include "language/TextScan.h"
#include "platform/CodePage.h"

#include <QChar>

namespace tovix::language {

char32_t CheckLower(char32_t c)
{
    if (c < 0x80)
        return AsciiLower(char16_t(c));
    const char32_t lower = QChar::toLower(c);
    // If the lower case would be ASCII, c is kept as it is. For example, U+212A KELVIN SIGN lowers
    // to "k" but stays U+212A.
    return lower < 0x80 ? c : lower;
}

// One entry for every char16_t value, so indexing by c never goes out of range.
CheckTextBuilder::CheckTextBuilder(int codePage) : m_codePage(codePage), m_known(0x10000, 0) {}

bool CheckTextBuilder::canHold(char16_t c)
{
    std::uint8_t &state = m_known[c];
    if (state == 0)
        state = platform::canEncode(c, m_codePage) ? 1 : 2;
    return state == 1;
}

void CheckTextBuilder::Build(QStringView statement, CheckText &out)
{
    const qsizetype n = statement.size();
    qsizetype start = 0;
    while (start < n && IsBlankChar(statement[start].unicode()))
        ++start;
    out.removedBlanks = int(start);
    out.firstLetter = -1;
    // The statement's length is an upper bound. A surrogate pair gives one character, so the
    // string is cut to k at the end: 5 units holding one pair give 4 characters.
    out.text.resize(n - start);
    char16_t *d = reinterpret_cast<char16_t *>(out.text.data());
    qsizetype k = 0;
    for (qsizetype i = start; i < n; ++i) {
        char16_t c = statement[i].unicode();
        if (c < 0x80) {
            c = AsciiLower(c);
        } else if (QChar::isHighSurrogate(c) && i + 1 < n &&
                   QChar::isLowSurrogate(statement[i + 1].unicode())) {
            ++i;      // one code point, one character
            c = u'?'; // no supported code page holds a character outside the basic plane
        } else if (QChar::isSurrogate(c)) {
            c = u'?';
        } else {
            c = char16_t(CheckLower(c));
            if (!canHold(c))
                c = u'?';
        }
        // firstLetter indexes the checked form, not the statement.
        if (out.firstLetter < 0 && c >= u'a' && c <= u'z')
            out.firstLetter = int(k);
        d[k++] = c;
    }
    out.text.truncate(k);
}

CheckText CheckTextBuilder::Build(QStringView statement)
{
    CheckText out;
    Build(statement, out);
    return out;
}

} // namespace tovix::language
