/*
 * Implements LinkBlock's raw byte access and the accessors that span several fields. Integers are
 * copied with memcpy in the host's byte order, so unaligned offsets work, while UTF-16 text is
 * assembled and written byte by byte as little-endian. Every string setter cuts the text to leave
 * room for a terminator and writes one after the kept part; every string getter stops at the first
 * zero or at the field's end. The indexed directory accessors accept k from 1 to 4; any other k
 * reads as empty or unused, and the setters then write nothing.
 */
#include "hostlink/LinkBlock.h"

#include <algorithm>
#include <cstring>

namespace tovix::hostlink {

using namespace layout;

std::uint32_t LinkBlock::u32(std::size_t offset) const
{
    std::uint32_t v;
    std::memcpy(&v, m_bytes + offset, sizeof v);
    return v;
}

void LinkBlock::setU32(std::size_t offset, std::uint32_t value)
{
    std::memcpy(m_bytes + offset, &value, sizeof value);
}

std::string LinkBlock::ansi(std::size_t offset, std::size_t fieldBytes) const
{
    const char *p = reinterpret_cast<const char *>(m_bytes + offset);
    return std::string(p, strnlen(p, fieldBytes));
}

// Keeps at most fieldBytes - 1 bytes and then the zero: in a 10-byte field a 12-byte text is
// stored as its first 9 bytes and a terminator. Bytes after the terminator keep their old
// contents.
void LinkBlock::setAnsi(std::size_t offset, std::size_t fieldBytes, std::string_view text)
{
    const std::size_t n = std::min(text.size(), fieldBytes - 1);
    std::memcpy(m_bytes + offset, text.data(), n);
    m_bytes[offset + n] = 0;
}

// A zero unit ends the text early; a field with no zero yields all fieldUnits units.
std::u16string LinkBlock::utf16(std::size_t offset, std::size_t fieldUnits) const
{
    std::u16string out;
    for (std::size_t i = 0; i < fieldUnits; ++i) {
        const std::uint8_t *p = m_bytes + offset + 2 * i;
        const char16_t c = char16_t(p[0] | p[1] << 8);
        if (c == 0)
            break;
        out += c;
    }
    return out;
}

// Writes n units and then a zero unit, so the loop runs n + 1 times: with fieldUnits 4 and the
// text "abcdef" it stores a, b, c and the terminator.
void LinkBlock::setUtf16(std::size_t offset, std::size_t fieldUnits, std::u16string_view text)
{
    const std::size_t n = std::min(text.size(), fieldUnits - 1);
    for (std::size_t i = 0; i <= n; ++i) {
        const char16_t c = i < n ? text[i] : 0;
        m_bytes[offset + 2 * i] = std::uint8_t(c & 0xFF);
        m_bytes[offset + 2 * i + 1] = std::uint8_t(c >> 8);
    }
}

// The k-th directory starts (k - 1) * kScriptDirectoryStride after the first and is read as a
// kScriptDirectoryBytes field; a k outside 1..4 gives an empty string without touching the block.
std::string LinkBlock::scriptDirectory(int k) const
{
    if (k < 1 || k > 4)
        return {};
    return ansi(kScriptDirectory1 + (k - 1) * kScriptDirectoryStride, kScriptDirectoryBytes);
}

void LinkBlock::setScriptDirectory(int k, std::string_view ansiText)
{
    if (k >= 1 && k <= 4)
        setAnsi(kScriptDirectory1 + (k - 1) * kScriptDirectoryStride, kScriptDirectoryBytes,
                ansiText);
}

// The in-use flags are separate 4-byte words side by side, so k = 3 reads kScriptDirectory1InUse +
// 8; any nonzero value counts as in use.
bool LinkBlock::scriptDirectoryInUse(int k) const
{
    return k >= 1 && k <= 4 && u32(kScriptDirectory1InUse + (k - 1) * 4) != 0;
}

void LinkBlock::setScriptDirectoryInUse(int k, bool inUse)
{
    if (k >= 1 && k <= 4)
        setU32(kScriptDirectory1InUse + (k - 1) * 4, inUse);
}

// Unlike the first set, these fields follow each other with no gap: the step between them equals
// the field size.
std::string LinkBlock::secondScriptDirectory(int k) const
{
    if (k < 1 || k > 4)
        return {};
    return ansi(kSecondScriptDirectory1 + (k - 1) * kSecondScriptDirectoryBytes,
                kSecondScriptDirectoryBytes);
}

void LinkBlock::setSecondScriptDirectory(int k, std::string_view ansiText)
{
    if (k >= 1 && k <= 4)
        setAnsi(kSecondScriptDirectory1 + (k - 1) * kSecondScriptDirectoryBytes,
                kSecondScriptDirectoryBytes, ansiText);
}

RuntimeVersionNumber LinkBlock::runtimeVersion() const
{
    return {u32(kVersionYear), u32(kVersionQuarter), u32(kVersionPatch), u32(kVersionBeta)};
}

void LinkBlock::setRuntimeVersion(const RuntimeVersionNumber &v)
{
    setU32(kVersionYear, v.year);
    setU32(kVersionQuarter, v.quarter);
    setU32(kVersionPatch, v.patch);
    setU32(kVersionBeta, v.beta);
}

void LinkBlock::setSapGuiTexts(std::string_view release, std::string_view patch,
                               std::string_view further)
{
    setAnsi(kSapGuiRelease, kSapGuiTextBytes, release);
    setAnsi(kSapGuiPatch, kSapGuiTextBytes, patch);
    setAnsi(kSapGuiFurther, kSapGuiTextBytes, further);
}

void LinkBlock::setElementSize(std::int32_t w, std::int32_t h)
{
    setI32(kElementWidth, w);
    setI32(kElementHeight, h);
}

void LinkBlock::setGridStep(std::int32_t x, std::int32_t y)
{
    setI32(kGridStepX, x);
    setI32(kGridStepY, y);
}

// Each flag is its own 32-bit word; true is stored as 1 and false as 0.
void LinkBlock::setResizable(bool width, bool height)
{
    setU32(kWidthResizable, width);
    setU32(kHeightResizable, height);
}

// Each text is cut to its own field's size and terminated; the line number is written last.
void LinkBlock::setSyntaxError(std::u16string_view path, std::u16string_view message,
                               std::u16string_view shortText, std::int32_t line)
{
    setUtf16(kSyntaxScriptPath, kPathUnits, path);
    setUtf16(kSyntaxMessage, kSyntaxMessageUnits, message);
    setUtf16(kSyntaxShortText, kSyntaxShortTextUnits, shortText);
    setI32(kSyntaxLine, line);
}

void LinkBlock::setDebuggerWindows(std::uint32_t first, std::uint32_t second)
{
    setU32(kDebuggerWindow, first);
    setU32(kDebuggerWindow2, second);
}

BlockRect LinkBlock::rect(std::size_t offset) const
{
    return {i32(offset), i32(offset + 4), i32(offset + 8), i32(offset + 12)};
}

void LinkBlock::setRect(std::size_t offset, const BlockRect &r)
{
    setI32(offset, r.left);
    setI32(offset + 4, r.top);
    setI32(offset + 8, r.right);
    setI32(offset + 12, r.bottom);
}

// Two signed 16-bit values, x then y, in host byte order: 4 bytes in all, unlike the 32-bit edges
// that rect reads.
BlockPoint LinkBlock::point(std::size_t offset) const
{
    std::int16_t xy[2];
    std::memcpy(xy, m_bytes + offset, sizeof xy);
    return {xy[0], xy[1]};
}

void LinkBlock::setPoint(std::size_t offset, BlockPoint p)
{
    const std::int16_t xy[2] = {p.x, p.y};
    std::memcpy(m_bytes + offset, xy, sizeof xy);
}

} // namespace tovix::hostlink
