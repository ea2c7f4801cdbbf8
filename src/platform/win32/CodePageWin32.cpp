// The multibyte code pages through the system's own converter (MultiByteToWideChar and
// WideCharToMultiByte): on Windows the system decides what a byte means.
#include "platform/CodePageTables.h"

#include "platform/win32/Win32Text.h"

namespace tovix::platform::detail {

DecodeResult decodeMultibyte(std::string_view bytes, int codePage)
{
    DecodeResult result;
    if (bytes.empty())
        return result;
    const int length = int(bytes.size());
    int n =
        MultiByteToWideChar(UINT(codePage), MB_ERR_INVALID_CHARS, bytes.data(), length, nullptr, 0);
    if (n <= 0) {
        // Some byte does not decode: the system's lenient form shows it as a default
        // character; the text is flagged like invalid UTF-8.
        result.hadInvalidBytes = true;
        n = MultiByteToWideChar(UINT(codePage), 0, bytes.data(), length, nullptr, 0);
        if (n <= 0) {
            for (const char c : bytes) {
                const auto b = static_cast<unsigned char>(c);
                result.text.push_back(b < 0x80 ? char16_t(b) : u'\uFFFD');
            }
            return result;
        }
        std::wstring wide(std::size_t(n), L'\0');
        MultiByteToWideChar(UINT(codePage), 0, bytes.data(), length, wide.data(), n);
        result.text = win32::toU16(wide);
        return result;
    }
    std::wstring wide(std::size_t(n), L'\0');
    MultiByteToWideChar(UINT(codePage), MB_ERR_INVALID_CHARS, bytes.data(), length, wide.data(), n);
    result.text = win32::toU16(wide);
    return result;
}

std::string encodeMultibyte(std::u16string_view text, int codePage)
{
    if (text.empty())
        return {};
    const auto *wide = reinterpret_cast<const wchar_t *>(text.data());
    const int length = int(text.size());
    const char fallback[] = "?"; // zero-terminated: a DBCS page reads up to two bytes
    const int n = WideCharToMultiByte(UINT(codePage), WC_NO_BEST_FIT_CHARS, wide, length, nullptr,
                                      0, fallback, nullptr);
    if (n <= 0)
        return std::string(text.size(), '?');
    std::string out(std::size_t(n), '\0');
    WideCharToMultiByte(UINT(codePage), WC_NO_BEST_FIT_CHARS, wide, length, out.data(), n, fallback,
                        nullptr);
    return out;
}

bool canEncodeMultibyte(char32_t codePoint, int codePage)
{
    wchar_t units[2];
    int count = 1;
    if (codePoint >= 0x10000) {
        units[0] = wchar_t(0xD800 + ((codePoint - 0x10000) >> 10));
        units[1] = wchar_t(0xDC00 + ((codePoint - 0x10000) & 0x3FF));
        count = 2;
    } else {
        units[0] = wchar_t(codePoint);
    }
    char bytes[8];
    BOOL usedDefault = FALSE;
    const int n = WideCharToMultiByte(UINT(codePage), WC_NO_BEST_FIT_CHARS, units, count, bytes,
                                      sizeof bytes, nullptr, &usedDefault);
    return n > 0 && !usedDefault;
}

} // namespace tovix::platform::detail
