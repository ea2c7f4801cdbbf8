// Conversion between Windows code pages ("ANSI") and UTF-16.
//
// Plain C++ because both the script files and the runtime link need it. Single-byte code
// pages 1250 to 1258 use tables of ours that match Windows exactly, including the bytes
// that Windows maps to U+0080..U+009F where glibc's iconv refuses them. The multibyte code
// pages 932, 936, 949 and 950 go through iconv, with the bytes that glibc rejects but Windows
// decodes handled as Windows does. Encoding replaces a character that the code page cannot
// hold by "?" (the Windows default character).
#pragma once

#include <string>
#include <string_view>

namespace tovix::platform {

// 1250..1258, 932, 936, 949, 950.
bool isSupportedCodePage(int codePage);

struct DecodeResult {
    std::u16string text;
    bool hadInvalidBytes = false; // some bytes could not be decoded (replaced by U+FFFD)
};

// Bytes in codePage to UTF-16. An unsupported code page decodes as 1252.
DecodeResult decodeAnsi(std::string_view bytes, int codePage);

// UTF-16 to bytes in codePage; a character the code page cannot hold becomes "?". An
// unsupported code page encodes as 1252.
std::string encodeAnsi(std::u16string_view text, int codePage);

// True when the code page can hold the character (a whole code point; surrogate pairs are
// passed as one char32_t).
bool canEncode(char32_t codePoint, int codePage);

} // namespace tovix::platform
