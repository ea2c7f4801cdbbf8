/*
 * Converts text between Windows code pages and UTF-16 and picks a default code page from the
 * user's locale. Every public conversion first maps an unsupported code page to kWesternCodePage,
 * then hands the multibyte pages to the detail functions and handles the single-byte pages here
 * with their tables. A table's `high` array decodes bytes 0x80..0xFF, and its `encode` array,
 * sorted by character, is binary-searched when encoding. findUnencodable tries one
 * encode-and-decode round trip and, only when that changes the text, checks each character with
 * canEncode.
 */
#include "platform/CodePage.h"

#include "platform/CodePageTables.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace tovix::platform {
namespace {

// The code page to convert with: an unsupported one falls back to the Western one.
int effectiveCodePage(int codePage)
{
    // For example, 437 is not supported and converts as 1252, while 1251 stays 1251.
    return isSupportedCodePage(codePage) ? codePage : kWesternCodePage;
}

// Windows' ANSI code page by language (ISO 639 code, lower case).
struct LanguageCodePage
{
    std::string_view language;
    int codePage;
};
// Searched linearly by codePageForLocale after the Chinese and Latin Serbian cases are settled
// there; a language missing here gets kWesternCodePage.
constexpr LanguageCodePage kLanguageCodePages[] = {
    {"ja", 932},  {"ko", 949},  {"cs", 1250}, {"pl", 1250}, {"hu", 1250}, {"sk", 1250},
    {"sl", 1250}, {"hr", 1250}, {"ro", 1250}, {"sq", 1250}, {"bs", 1250}, {"ru", 1251},
    {"uk", 1251}, {"be", 1251}, {"bg", 1251}, {"mk", 1251}, {"sr", 1251}, {"el", 1253},
    {"tr", 1254}, {"az", 1254}, {"he", 1255}, {"ar", 1256}, {"fa", 1256}, {"ur", 1256},
    {"lt", 1257}, {"lv", 1257}, {"et", 1257}, {"vi", 1258},
};

// Only A..Z change, so the result does not depend on the C library's current locale.
char lowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

// Gives the byte for ch in a single-byte page, or -1 when the page cannot hold it. ASCII maps to
// itself, anything above U+FFFF is refused, and the rest is looked up in the sorted encode table.
int encodeSingle(const detail::SingleBytePage &page, char32_t ch)
{
    if (ch < 0x80)
        return static_cast<int>(ch);
    if (ch > 0xFFFF)
        return -1;
    const auto *begin = std::begin(page.encode);
    const auto *end = std::end(page.encode);
    // lower_bound finds the first pair whose ch is not below c; the equality check afterwards
    // rejects a miss, such as a character that falls between two table entries.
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

bool isMultibyteCodePage(int codePage)
{
    return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950;
}

bool isSupportedCodePage(int codePage)
{
    // A code page is supported when it has a single-byte table or is one of the four multibyte
    // pages.
    return detail::singleBytePage(codePage) != nullptr || isMultibyteCodePage(codePage);
}

int codePageForLocale(std::string_view locale)
{
    // language[_territory][.codeset][@modifier]; BCP 47 style "sr-Latn" is read as well.
    const size_t languageEnd = std::min(locale.find_first_of("_-.@"), locale.size());
    // "ja_JP.UTF-8" gives language "ja"; a name without any separator is all language.
    std::string language(locale.substr(0, languageEnd));
    std::transform(language.begin(), language.end(), language.begin(), lowerAscii);
    // rest keeps its leading separator ("_jp.utf-8"), so a part found at its start still has a
    // separator before it.
    std::string rest(locale.substr(languageEnd));
    std::transform(rest.begin(), rest.end(), rest.begin(), lowerAscii);
    // A part counts only as a whole field: it must follow '_', '-' or '@' and end at '_', '-',
    // '.', '@' or the end. A '.' before it does not count, so a codeset is never matched as a
    // territory or script.
    const auto hasPart = [&rest](std::string_view part) {
        for (size_t at = rest.find(part); at != std::string::npos; at = rest.find(part, at + 1)) {
            const size_t end = at + part.size();
            const bool starts =
                at > 0 && (rest[at - 1] == '_' || rest[at - 1] == '-' || rest[at - 1] == '@');
            const bool ends = end == rest.size() || rest[end] == '_' || rest[end] == '-' ||
                              rest[end] == '.' || rest[end] == '@';
            if (starts && ends)
                return true;
        }
        return false;
    };
    // "zh_TW.UTF-8" has rest "_tw.utf-8", where "tw" lies between '_' and '.', so the result is
    // 950; "zh_CN" gives 936.
    if (language == "zh")
        return hasPart("tw") || hasPart("hk") || hasPart("mo") || hasPart("hant") ? 950 : 936;
    if (language == "sr" && (hasPart("latin") || hasPart("latn")))
        return 1250;
    for (const LanguageCodePage &entry : kLanguageCodePages) {
        if (entry.language == language)
            return entry.codePage;
    }
    return kWesternCodePage;
}

int defaultAnsiCodePage()
{
    // The first variable that is set and non-empty decides alone, so LC_ALL=C gives 1252 even when
    // LANG names another language.
    for (const char *name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char *value = std::getenv(name);
        if (value && *value)
            return codePageForLocale(value);
    }
    return kWesternCodePage;
}

DecodeResult decodeAnsi(std::string_view bytes, int codePage)
{
    codePage = effectiveCodePage(codePage);
    if (isMultibyteCodePage(codePage))
        return detail::decodeMultibyte(bytes, codePage);

    // Every byte of the single-byte pages decodes, so nothing is ever invalid here.
    const char16_t *high = singleByteHighHalf(codePage);
    // hadInvalidBytes keeps its default false, because every byte maps to some character.
    DecodeResult result;
    result.text.resize(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        // Byte 0xE9 reads high[0x69]; bytes below 0x80 are taken as the same code unit.
        result.text[i] = b < 0x80 ? char16_t(b) : high[b - 0x80];
    }
    return result;
}

const char16_t *singleByteHighHalf(int codePage)
{
    codePage = effectiveCodePage(codePage);
    // After effectiveCodePage, a non-multibyte page is one with a single-byte table, whose high
    // half is returned.
    return isMultibyteCodePage(codePage) ? nullptr : detail::singleBytePage(codePage)->high;
}

std::string encodeAnsi(std::u16string_view text, int codePage)
{
    codePage = effectiveCodePage(codePage);
    if (isMultibyteCodePage(codePage))
        return detail::encodeMultibyte(text, codePage);

    // Single-byte output has one byte per UTF-16 unit, except that a surrogate pair gives one
    // byte, hence the reserve.
    const detail::SingleBytePage &page = *detail::singleBytePage(codePage);
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        // A valid pair stands for a character above U+FFFF, which encodeSingle refuses anyway;
        // both units are consumed so that the pair gives one "?" and not two.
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
    if (isMultibyteCodePage(codePage))
        return detail::canEncodeMultibyte(codePoint, codePage);
    return encodeSingle(*detail::singleBytePage(codePage), codePoint) >= 0;
}

EncodeLoss findUnencodable(std::u16string_view text, int codePage, std::size_t keep)
{
    EncodeLoss loss;
    // The common case in one pass each way: everything came back, nothing is lost.
    if (decodeAnsi(encodeAnsi(text, codePage), codePage).text == text)
        return loss;
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        if (isHighSurrogate(text[i]) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
            // The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            cp = 0x10000 + ((char32_t(text[i]) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        // A lone surrogate is no character at all: no code page holds it.
        const bool lone = cp >= 0xD800 && cp <= 0xDFFF;
        // ASCII is held by every page, so it is skipped without asking canEncode.
        if (cp < 0x80 || (!lone && canEncode(cp, codePage)))
            continue;
        ++loss.count;
        // count includes every loss, but first stores each distinct character once and stops
        // growing at keep.
        if (loss.first.size() < keep && loss.first.find(cp) == std::u32string::npos)
            loss.first.push_back(cp);
    }
    return loss;
}

} // namespace tovix::platform
