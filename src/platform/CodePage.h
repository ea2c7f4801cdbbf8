// Conversion between Windows code pages ("ANSI") and UTF-16.
//
// Plain C++ because both the script files and the runtime link need it. Single-byte code
// pages 1250 to 1258 use tables of ours that match Windows exactly, including the bytes
// that Windows maps to U+0080..U+009F where glibc's iconv refuses them. The multibyte code
// pages 932, 936, 949 and 950 go through iconv, with the bytes that glibc rejects but Windows
// decodes handled as Windows does. Encoding replaces a character that the code page cannot
// hold by "?" (the Windows default character).
//
// The default ANSI code page (until the user sets one) is the one Windows would use as the
// system code page for the language of the user's locale; it lives here and nowhere else.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tovix::platform {

// Western European: the code page of every language without one of its own, and the one an
// unsupported code page converts as.
inline constexpr int kWesternCodePage = 1252;

// 1250..1258, 932, 936, 949, 950.
bool isSupportedCodePage(int codePage);

// The ANSI code page Windows uses for a POSIX locale name ("ja_JP.UTF-8", "sr_RS@latin",
// "pt_BR"): decided by its language and, for Chinese and Serbian, its territory or script;
// kWesternCodePage for other languages, "C", "POSIX" and an empty name.
int codePageForLocale(std::string_view locale);

// The default ANSI code page: codePageForLocale of the first of LC_ALL, LC_CTYPE and LANG
// that is set and not empty (as the C library chooses the character type locale).
int defaultAnsiCodePage();

// 932, 936, 949, 950: a character may take more than one byte.
bool isMultibyteCodePage(int codePage);

struct DecodeResult
{
    std::u16string text;
    bool hadInvalidBytes = false; // some bytes could not be decoded (replaced by U+FFFD)
};

// Bytes in codePage to UTF-16. An unsupported code page decodes as kWesternCodePage.
DecodeResult decodeAnsi(std::string_view bytes, int codePage);

// For a code page that is not multibyte, the characters of the bytes 0x80 to 0xFF (128 of
// them; bytes below 0x80 are ASCII), so that a caller can decode while it scans the bytes for
// something else; an unsupported code page gives kWesternCodePage's. nullptr for a multibyte
// code page.
const char16_t *singleByteHighHalf(int codePage);

// UTF-16 to bytes in codePage; a character the code page cannot hold becomes "?". An
// unsupported code page encodes as kWesternCodePage.
std::string encodeAnsi(std::u16string_view text, int codePage);

// True when the code page can hold the character (a whole code point; surrogate pairs are
// passed as one char32_t).
bool canEncode(char32_t codePoint, int codePage);

// What encoding a text in a code page would lose.
struct EncodeLoss
{
    std::size_t count = 0; // characters that would become "?" (a surrogate pair is one)
    std::u32string first;  // the first distinct ones of them, in text order, at most `keep`

    bool lossless() const { return count == 0; }
};

// The characters of text that codePage cannot hold. An unsupported code page is judged as
// kWesternCodePage, as encodeAnsi encodes it.
EncodeLoss findUnencodable(std::u16string_view text, int codePage, std::size_t keep = 5);

} // namespace tovix::platform
