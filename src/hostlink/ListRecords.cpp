/*
 * Converts the fixed-size records of the four list kinds between raw bytes and the ScreenElement,
 * GridColumn, ToolbarButton and TableColumn structs. A record is a run of fields at fixed offsets:
 * names and types are always in the ANSI code page, display texts are ANSI or UTF-8 as
 * ListEncoding.textsAreAnsi says, and integers are 4-byte host-order values. The decoders walk
 * count records spaced RecordSize(kind) apart and do no bounds checks, so the caller must supply
 * count * RecordSize bytes. The encoders zero a whole record first and then fill each field cut
 * short enough that the zero after it survives.
 */
#include "hostlink/ListRecords.h"

#include "platform/CodePage.h"

#include <algorithm>
#include <cstring>

namespace tovix::hostlink {
namespace {

// DecodeText returns this fixed text in place of the whole field whenever its UTF-8 bytes are
// malformed, so a broken field never shows as partial text.
const std::u16string kUtf8Error = u"[UTF-8 Fehler]";

std::int32_t readI32(const std::uint8_t *p)
{
    std::int32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

void writeI32(std::uint8_t *p, std::int32_t v)
{
    std::memcpy(p, &v, sizeof v);
}

// Writes bytes into a field, cut so that the terminator fits.
void writeField(std::uint8_t *p, std::size_t size, std::string_view bytes)
{
    // Writes no terminator itself: it relies on the encoders having zeroed the record, so the byte
    // after a cut text, at most size - 1 long, is already zero.
    std::memcpy(p, bytes.data(), std::min(bytes.size(), size - 1));
}

void writeText(std::uint8_t *p, std::size_t size, std::u16string_view text, const ListEncoding &enc)
{
    if (enc.textsAreAnsi) {
        writeField(p, size, platform::encodeAnsi(text, enc.codePage));
        return;
    }
    std::string utf8 = Utf16ToUtf8(text);
    // Example: with size 120 and a three-byte character at bytes 118 to 120, byte 119 is a
    // continuation byte, so cut moves back to 118 and the whole character is dropped, leaving 118
    // bytes.
    if (utf8.size() > size - 1) { // cut before a character, not inside one
        std::size_t cut = size - 1;
        while (cut > 0 && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80)
            --cut;
        utf8.resize(cut);
    }
    writeField(p, size, utf8);
}

void writeAnsi(std::uint8_t *p, std::size_t size, std::u16string_view text, int codePage)
{
    writeField(p, size, platform::encodeAnsi(text, codePage));
}

} // namespace

// One record's size in bytes for kinds 1 to 4, used by the decoders as the record stride and by
// the encoders as the span they zero; any other kind gives 0.
std::size_t RecordSize(int kind)
{
    switch (kind) {
    case 1:
        return 204;
    case 2:
        return 200;
    case 3:
        return 358;
    case 4:
        return 480;
    default:
        return 0;
    }
}

// Strict decoding: the first malformed sequence makes it return false, with out holding only the
// units decoded so far.
bool Utf8ToUtf16(std::string_view bytes, std::u16string &out)
{
    out.clear();
    std::size_t i = 0;
    while (i < bytes.size()) {
        const unsigned char b = static_cast<unsigned char>(bytes[i]);
        char32_t cp;
        std::size_t extra;
        if (b < 0x80) {
            cp = b;
            extra = 0;
        } else if (b >= 0xC2 && b <= 0xDF) {
            cp = b & 0x1F;
            extra = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            cp = b & 0x0F;
            extra = 2;
        } else if (b >= 0xF0 && b <= 0xF4) {
            cp = b & 0x07;
            extra = 3;
        } else {
            return false;
        }
        // All continuation bytes must lie inside the input: a three-byte lead at index i needs i +
        // 2 to be a valid index, so a lead in either of the last two places fails.
        if (extra > 0 && i + extra >= bytes.size())
            return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const unsigned char c = static_cast<unsigned char>(bytes[i + k]);
            if ((c & 0xC0) != 0x80)
                return false;
            cp = cp << 6 | (c & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are malformed.
        if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        // Characters above U+FFFF become a surrogate pair: 0x1F600 minus 0x10000 is 0xF600, giving
        // a high unit 0xD800 + 0x3D = 0xD83D and a low unit 0xDC00 + 0x200 = 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += char16_t(0xD800 + (cp >> 10));
            out += char16_t(0xDC00 + (cp & 0x3FF));
        } else {
            out += char16_t(cp);
        }
        i += extra + 1;
    }
    return true;
}

std::string Utf16ToUtf8(std::u16string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        // Only a high surrogate directly followed by a low one is joined: 0xD83D 0xDE00 gives
        // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            // An unpaired surrogate becomes U+FFFD, so this conversion has no failure case and its
            // output is well-formed UTF-8.
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xC0 | cp >> 6);
            out += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += char(0xE0 | cp >> 12);
            out += char(0x80 | (cp >> 6 & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xF0 | cp >> 18);
            out += char(0x80 | (cp >> 12 & 0x3F));
            out += char(0x80 | (cp >> 6 & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

// Stops at the first zero byte or after size bytes, whichever comes first, so a full field with no
// terminator is still read in whole.
std::u16string DecodeAnsi(const std::uint8_t *field, std::size_t size, int codePage)
{
    const char *p = reinterpret_cast<const char *>(field);
    return platform::decodeAnsi(std::string_view(p, strnlen(p, size)), codePage).text;
}

std::u16string DecodeText(const std::uint8_t *field, std::size_t size, const ListEncoding &enc)
{
    if (enc.textsAreAnsi)
        return DecodeAnsi(field, size, enc.codePage);
    const char *p = reinterpret_cast<const char *>(field);
    std::string_view bytes(p, strnlen(p, size));
    // Only a field with no zero byte can have been cut. Example with size 120 ending in 0xE2 0x82:
    // the loop steps start back over 0x82 to 119, and the lead 0xE2 at 118 needs 3 bytes while
    // only 2 remain, so the text is shortened to 118 bytes.
    if (bytes.size() == size) {
        // A text that fills its field was cut at the field's end, possibly inside a
        // character: drop that incomplete last character rather than the whole text.
        std::size_t start = bytes.size();
        // At most three trailing continuation bytes are stepped over, the most that one character
        // carries.
        while (start > 0 && (static_cast<unsigned char>(bytes[start - 1]) & 0xC0) == 0x80 &&
               bytes.size() - start < 3)
            --start;
        if (start > 0 && static_cast<unsigned char>(bytes[start - 1]) >= 0xC0) {
            const unsigned char lead = static_cast<unsigned char>(bytes[start - 1]);
            const std::size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
            if (bytes.size() - (start - 1) < need)
                bytes = bytes.substr(0, start - 1);
        }
    }
    std::u16string out;
    return Utf8ToUtf16(bytes, out) ? out : kUtf8Error;
}

std::vector<ScreenElement> DecodeScreenElements(const std::uint8_t *bytes, std::size_t count,
                                                const ListEncoding &enc)
{
    std::vector<ScreenElement> out;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t *r = bytes + i * RecordSize(1);
        ScreenElement e;
        // The type is a single byte; a zero byte gives an empty string.
        e.type = DecodeAnsi(r, 1, enc.codePage);
        e.text = DecodeText(r + 1, 120, enc);
        e.name = DecodeAnsi(r + 121, 51, enc.codePage);
        e.row = readI32(r + 172);
        e.column = readI32(r + 176);
        // Bytes 180 to 183 and 192 to 195 of the record are not read, and the encoder leaves them
        // zero.
        e.second1 = readI32(r + 184);
        e.second2 = readI32(r + 188);
        e.third1 = readI32(r + 196);
        e.third2 = readI32(r + 200);
        out.push_back(std::move(e));
    }
    return out;
}

std::vector<GridColumn> DecodeGridColumns(const std::uint8_t *bytes, std::size_t count,
                                          const ListEncoding &enc)
{
    std::vector<GridColumn> out;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t *r = bytes + i * RecordSize(2);
        out.push_back({DecodeAnsi(r, 30, enc.codePage), DecodeText(r + 30, 120, enc),
                       DecodeAnsi(r + 150, 50, enc.codePage)});
    }
    return out;
}

std::vector<ToolbarButton> DecodeToolbarButtons(const std::uint8_t *bytes, std::size_t count,
                                                const ListEncoding &enc)
{
    std::vector<ToolbarButton> out;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t *r = bytes + i * RecordSize(3);
        // The two 4-byte fields at 200 and 354 may hold four characters with no terminator; the
        // size bound passed to DecodeAnsi still stops the read at the field's end.
        out.push_back({DecodeAnsi(r, 30, enc.codePage), DecodeText(r + 30, 120, enc),
                       DecodeAnsi(r + 150, 50, enc.codePage), DecodeAnsi(r + 200, 4, enc.codePage),
                       DecodeText(r + 204, 120, enc), DecodeAnsi(r + 324, 30, enc.codePage),
                       DecodeAnsi(r + 354, 4, enc.codePage)});
    }
    return out;
}

std::vector<TableColumn> DecodeTableColumns(const std::uint8_t *bytes, std::size_t count,
                                            const ListEncoding &enc)
{
    std::vector<TableColumn> out;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t *r = bytes + i * RecordSize(4);
        out.push_back({DecodeAnsi(r, 120, enc.codePage), DecodeText(r + 120, 120, enc),
                       DecodeAnsi(r + 240, 120, enc.codePage), DecodeText(r + 360, 120, enc)});
    }
    return out;
}

void EncodeScreenElement(const ScreenElement &e, std::uint8_t *out, const ListEncoding &enc)
{
    // Zeroing first supplies every terminator and the unused gaps, because writeField and
    // writeText never write a zero themselves.
    std::memset(out, 0, RecordSize(1));
    // Only the first UTF-16 unit of the type is encoded, and only the first byte of the result is
    // kept; an empty type leaves the byte zero.
    const std::string type = platform::encodeAnsi(e.type.substr(0, 1), enc.codePage);
    if (!type.empty())
        out[0] = static_cast<std::uint8_t>(type[0]);
    writeText(out + 1, 120, e.text, enc);
    writeAnsi(out + 121, 51, e.name, enc.codePage);
    writeI32(out + 172, e.row);
    writeI32(out + 176, e.column);
    writeI32(out + 184, e.second1);
    writeI32(out + 188, e.second2);
    writeI32(out + 196, e.third1);
    writeI32(out + 200, e.third2);
}

void EncodeGridColumn(const GridColumn &c, std::uint8_t *out, const ListEncoding &enc)
{
    std::memset(out, 0, RecordSize(2));
    writeAnsi(out, 30, c.type, enc.codePage);
    writeText(out + 30, 120, c.title, enc);
    writeAnsi(out + 150, 50, c.name, enc.codePage);
}

void EncodeToolbarButton(const ToolbarButton &b, std::uint8_t *out, const ListEncoding &enc)
{
    std::memset(out, 0, RecordSize(3));
    writeAnsi(out, 30, b.type, enc.codePage);
    writeText(out + 30, 120, b.text, enc);
    writeAnsi(out + 150, 50, b.name, enc.codePage);
    // The two 4-byte fields may be full: no room is kept for a terminator there.
    const std::string toolbar = platform::encodeAnsi(b.toolbar, enc.codePage);
    std::memcpy(out + 200, toolbar.data(), std::min<std::size_t>(toolbar.size(), 4));
    writeText(out + 204, 120, b.secondText, enc);
    writeAnsi(out + 324, 30, b.iconId, enc.codePage);
    const std::string further = platform::encodeAnsi(b.further, enc.codePage);
    std::memcpy(out + 354, further.data(), std::min<std::size_t>(further.size(), 4));
}

void EncodeTableColumn(const TableColumn &c, std::uint8_t *out, const ListEncoding &enc)
{
    std::memset(out, 0, RecordSize(4));
    writeAnsi(out, 120, c.name, enc.codePage);
    writeText(out + 120, 120, c.title, enc);
    writeAnsi(out + 240, 120, c.field, enc.codePage);
    writeText(out + 360, 120, c.further, enc);
}

} // namespace tovix::hostlink
