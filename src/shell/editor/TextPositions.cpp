/*
 * Converts positions within one line between UTF-16 code units and UTF-8 bytes, working out each
 * unit's encoded byte length.
 */
#include "shell/editor/TextPositions.h"

namespace tovix::shell {
namespace {

// Examples: 'a' gives 1, 'é' 2, '€' 3; a valid surrogate pair gives 4 on its high unit and 0 on
// its low one, and a lone surrogate counts as 3.
int bytesOf(QStringView text, qsizetype i)
{
    const char16_t u = text[i].unicode();
    if (u < 0x80)
        return 1;
    if (u < 0x800)
        return 2;
    if (QChar::isHighSurrogate(u) && i + 1 < text.size() &&
        QChar::isLowSurrogate(text[i + 1].unicode()))
        return 4;
    if (QChar::isLowSurrogate(u) && i > 0 && QChar::isHighSurrogate(text[i - 1].unicode()))
        return 0; // counted with its high surrogate
    return 3;
}

} // namespace

Utf8Offsets::Utf8Offsets(QStringView text)
{
    m_offsets.resize(text.size() + 1);
    long at = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        m_offsets[i] = at;
        at += bytesOf(text, i);
    }
    m_offsets[text.size()] = at;
    // An index inside a pair points behind the pair.
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (bytesOf(text, i) == 0)
            m_offsets[i] = m_offsets[i + 1];
    }
}

long Utf8Offsets::byteAt(qsizetype index) const
{
    // An index out of range is clamped to 0 or to the end offset.
    index = std::clamp<qsizetype>(index, 0, m_offsets.size() - 1);
    return m_offsets[index];
}

qsizetype unitAtByte(QStringView text, long byteOffset)
{
    long at = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int n = bytesOf(text, i);
        // The low half of a pair is skipped, so any byte inside a 4-byte character maps to the
        // high surrogate's index.
        if (n == 0)
            continue;
        if (byteOffset < at + n)
            return i;
        at += n;
    }
    // A byte offset at or past the line's end gives the text's size.
    return text.size();
}

} // namespace tovix::shell
