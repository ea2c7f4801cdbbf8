#include "platform/CodePage.h"

#include "platform/CodePageTables.h"

#include <algorithm>

namespace tovix::platform {
namespace {

constexpr int kFallbackCodePage = 1252;

bool isMultibyte(int codePage)
{
    return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950;
}

// The code page to convert with: an unsupported one falls back to 1252.
int effectiveCodePage(int codePage)
{
    return isSupportedCodePage(codePage) ? codePage : kFallbackCodePage;
}

int encodeSingle(const detail::SingleBytePage &page, char32_t ch)
{
    if (ch < 0x80)
        return static_cast<int>(ch);
    if (ch > 0xFFFF)
        return -1;
    const auto *begin = std::begin(page.encode);
    const auto *end = std::end(page.encode);
    const auto *it = std::lower_bound(begin, end, static_cast<char16_t>(ch),
                                      [](const auto &pair, char16_t c) { return pair.ch < c; });
    if (it == end || it->ch != ch)
        return -1;
    return it->byte;
}

bool isHighSurrogate(char16_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}
bool isLowSurrogate(char16_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

} // namespace

bool isSupportedCodePage(int codePage)
{
    return detail::singleBytePage(codePage) != nullptr || isMultibyte(codePage);
}

DecodeResult decodeAnsi(std::string_view bytes, int codePage)
{
    codePage = effectiveCodePage(codePage);
    if (isMultibyte(codePage))
        return detail::decodeMultibyte(bytes, codePage);

    // Every byte of the single-byte pages decodes, so nothing is ever invalid here.
    const detail::SingleBytePage &page = *detail::singleBytePage(codePage);
    DecodeResult result;
    result.text.resize(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        result.text[i] = b < 0x80 ? char16_t(b) : page.high[b - 0x80];
    }
    return result;
}

std::string encodeAnsi(std::u16string_view text, int codePage)
{
    codePage = effectiveCodePage(codePage);
    if (isMultibyte(codePage))
        return detail::encodeMultibyte(text, codePage);

    const detail::SingleBytePage &page = *detail::singleBytePage(codePage);
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (isHighSurrogate(c) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
            ++i; // a character outside the BMP: one "?" for the pair
            out.push_back('?');
            continue;
        }
        const int b = encodeSingle(page, c);
        out.push_back(b < 0 ? '?' : static_cast<char>(b));
    }
    return out;
}

bool canEncode(char32_t codePoint, int codePage)
{
    codePage = effectiveCodePage(codePage);
    if (isMultibyte(codePage))
        return detail::canEncodeMultibyte(codePoint, codePage);
    return encodeSingle(*detail::singleBytePage(codePage), codePoint) >= 0;
}

} // namespace tovix::platform
