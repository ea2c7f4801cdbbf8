// The multibyte code pages through glibc's iconv.
//
// glibc refuses a few single bytes that Windows decodes; they are mapped here as Windows
// does (and encoded back). Encoding is exact, without "best fit": a character whose
// bytes do not decode back to it (glibc's CP932 writes U+00A5 as 0x5C, for one) becomes
// "?". iconv descriptors are not thread-safe, so each thread keeps its own.
#include "platform/CodePageTables.h"

#include <bit>
#include <cerrno>
#include <iconv.h>
#include <vector>

namespace tovix::platform::detail {
namespace {

struct Special
{
    unsigned char byte;
    char16_t ch;
};

struct SpecialTable
{
    const Special *begin;
    const Special *end;
};

// Single bytes that Windows decodes and glibc rejects, from the Windows code page data
// files (932.txt, 936.txt, 949.txt, 950.txt: the single-byte rows of each table). 936 0x80
// (U+20AC) and 950 0x80 (U+0080) glibc already decodes the same way.
//
// Not covered: the user-defined character areas of 936, 949 and 950 (for example 950 lead
// bytes 0x81..0xA0 and 0xFA..0xFE), which Windows maps to private-use characters and glibc
// refuses; they decode to U+FFFD and mark the text (932's area glibc maps like Windows).
constexpr Special k932[] = {
    {0x80, 0x0080}, {0xA0, 0xF8F0}, {0xFD, 0xF8F1}, {0xFE, 0xF8F2}, {0xFF, 0xF8F3}};
constexpr Special k936[] = {{0xFF, 0xF8F5}};
constexpr Special k949[] = {{0x80, 0x0080}, {0xFF, 0xF8F7}};
constexpr Special k950[] = {{0xFF, 0xF8F8}};

SpecialTable specials(int codePage)
{
    switch (codePage) {
    case 932:
        return {std::begin(k932), std::end(k932)};
    case 936:
        return {std::begin(k936), std::end(k936)};
    case 949:
        return {std::begin(k949), std::end(k949)};
    case 950:
        return {std::begin(k950), std::end(k950)};
    default:
        return {nullptr, nullptr};
    }
}

int specialToChar(int codePage, unsigned char byte)
{
    const SpecialTable table = specials(codePage);
    for (const Special *s = table.begin; s != table.end; ++s)
        if (s->byte == byte)
            return s->ch;
    return -1;
}

int specialToByte(int codePage, char32_t ch)
{
    const SpecialTable table = specials(codePage);
    for (const Special *s = table.begin; s != table.end; ++s)
        if (s->ch == ch)
            return s->byte;
    return -1;
}

const char *iconvName(int codePage)
{
    switch (codePage) {
    case 932:
        return "CP932";
    case 936:
        return "CP936";
    case 949:
        return "CP949";
    case 950:
        return "CP950";
    default:
        return nullptr;
    }
}

const char *utf16Name()
{
    return std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";
}

const iconv_t kInvalid = reinterpret_cast<iconv_t>(-1);

// The descriptors of one thread, opened on first use and closed when the thread ends.
class IconvCache
{
public:
    ~IconvCache()
    {
        for (const Entry &e : m_entries)
            if (e.cd != kInvalid)
                iconv_close(e.cd);
    }

    // A descriptor in its initial state, or kInvalid when iconv lacks the code page.
    iconv_t get(int codePage, bool toUnicode)
    {
        for (const Entry &e : m_entries) {
            if (e.codePage == codePage && e.toUnicode == toUnicode) {
                if (e.cd != kInvalid)
                    iconv(e.cd, nullptr, nullptr, nullptr, nullptr);
                return e.cd;
            }
        }
        const char *name = iconvName(codePage);
        iconv_t cd = kInvalid;
        if (name)
            cd = toUnicode ? iconv_open(utf16Name(), name) : iconv_open(name, utf16Name());
        m_entries.push_back({codePage, toUnicode, cd});
        return cd;
    }

private:
    struct Entry
    {
        int codePage;
        bool toUnicode;
        iconv_t cd;
    };
    std::vector<Entry> m_entries;
};

thread_local IconvCache t_cache;

bool isHighSurrogate(char16_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}
bool isLowSurrogate(char16_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Converts as far as iconv gets; on a byte/character it refuses, calls onError, which
// consumes input and appends output, and goes on.
template <typename OutChar, typename OnError>
void convert(iconv_t cd, const char *in, size_t inLeft, std::basic_string<OutChar> &out,
             OnError onError)
{
    size_t used = out.size();
    out.resize(used + inLeft / sizeof(OutChar) + 16);
    while (inLeft > 0) {
        auto *outPtr = reinterpret_cast<char *>(out.data() + used);
        size_t outLeft = (out.size() - used) * sizeof(OutChar);
        auto *inPtr = const_cast<char *>(in);
        const size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        const int err = errno;
        used = out.size() - outLeft / sizeof(OutChar);
        in = inPtr;
        if (r != static_cast<size_t>(-1))
            break;
        if (err == E2BIG) {
            out.resize(out.size() * 2 + 16);
            continue;
        }
        // EILSEQ, or EINVAL for a sequence cut short at the end of the input.
        out.resize(used);
        const size_t consumed = onError(in, inLeft, out);
        in += consumed;
        inLeft -= consumed;
        used = out.size();
        out.resize(used + inLeft / sizeof(OutChar) + 16);
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    out.resize(used);
}

// One code point through iconv, checked by decoding the bytes back; empty when the code
// page cannot hold it exactly.
std::string encodeOne(char32_t codePoint, int codePage)
{
    if (codePoint < 0x80)
        return std::string(1, static_cast<char>(codePoint));
    if (const int b = specialToByte(codePage, codePoint); b >= 0)
        return std::string(1, static_cast<char>(b));
    if ((codePoint >= 0xD800 && codePoint <= 0xDFFF) || codePoint > 0x10FFFF)
        return {};
    std::u16string units;
    if (codePoint > 0xFFFF) {
        const char32_t v = codePoint - 0x10000;
        units = {char16_t(0xD800 + (v >> 10)), char16_t(0xDC00 + (v & 0x3FF))};
    } else {
        units = {char16_t(codePoint)};
    }
    const iconv_t cd = t_cache.get(codePage, false);
    if (cd == kInvalid)
        return {};
    std::string bytes;
    bool failed = false;
    convert(cd, reinterpret_cast<const char *>(units.data()), units.size() * 2, bytes,
            [&failed](const char *, size_t left, std::string &) {
                failed = true;
                return left;
            });
    if (failed || bytes.empty())
        return {};
    const DecodeResult back = decodeMultibyte(bytes, codePage);
    if (back.hadInvalidBytes || back.text != units)
        return {};
    return bytes;
}

} // namespace

DecodeResult decodeMultibyte(std::string_view bytes, int codePage)
{
    DecodeResult result;
    const iconv_t cd = t_cache.get(codePage, true);
    if (cd == kInvalid) {
        // No converter for this code page: keep ASCII, mark the rest.
        for (const char c : bytes) {
            const auto b = static_cast<unsigned char>(c);
            if (b >= 0x80)
                result.hadInvalidBytes = true;
            result.text.push_back(b < 0x80 ? char16_t(b) : u'\uFFFD');
        }
        return result;
    }
    convert(cd, bytes.data(), bytes.size(), result.text,
            [&](const char *at, size_t, std::u16string &out) -> size_t {
                const int ch = specialToChar(codePage, static_cast<unsigned char>(*at));
                if (ch >= 0) {
                    out.push_back(static_cast<char16_t>(ch));
                } else {
                    out.push_back(u'\uFFFD');
                    result.hadInvalidBytes = true;
                }
                return 1; // the byte after a bad lead byte is tried again on its own
            });
    return result;
}

std::string encodeMultibyte(std::u16string_view text, int codePage)
{
    const auto onError = [codePage](const char *at, size_t left, std::string &out) -> size_t {
        const auto *units = reinterpret_cast<const char16_t *>(at);
        const size_t count = left / 2;
        if (count >= 2 && isHighSurrogate(units[0]) && isLowSurrogate(units[1])) {
            out.push_back('?');
            return 4;
        }
        const int b = count >= 1 ? specialToByte(codePage, units[0]) : -1;
        out.push_back(b >= 0 ? static_cast<char>(b) : '?');
        return count >= 1 ? 2 : left;
    };

    std::string out;
    const iconv_t cd = t_cache.get(codePage, false);
    if (cd != kInvalid) {
        convert(cd, reinterpret_cast<const char *>(text.data()), text.size() * 2, out, onError);
        // Fast path: glibc wrote exact mappings only, which the common case is.
        const DecodeResult back = decodeMultibyte(out, codePage);
        if (!back.hadInvalidBytes && back.text == text)
            return out;
    }

    // Some character was written by a mapping that does not come back (or was replaced):
    // go character by character and keep only exact ones.
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        if (isHighSurrogate(text[i]) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
            cp = 0x10000 + ((char32_t(text[i]) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        const std::string bytes = encodeOne(cp, codePage);
        out += bytes.empty() ? std::string("?") : bytes;
    }
    return out;
}

bool canEncodeMultibyte(char32_t codePoint, int codePage)
{
    return !encodeOne(codePoint, codePage).empty();
}

} // namespace tovix::platform::detail
