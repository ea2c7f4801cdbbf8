// Internal: the generated tables of the single-byte Windows code pages and the multibyte
// converter behind them. Only the code page converter includes this.
#pragma once

#include "platform/CodePage.h"

#include <cstdint>

namespace tovix::platform::detail {

struct SingleBytePage
{
    int codePage;
    char16_t high[128]; // character of byte 0x80 + i
    struct Pair
    {
        char16_t ch;
        uint8_t byte;
    } encode[128]; // sorted by ch
};

// The table of a code page 1250..1258, or nullptr.
const SingleBytePage *singleBytePage(int codePage);

// Multibyte code pages (932, 936, 949, 950), implemented per platform.
DecodeResult decodeMultibyte(std::string_view bytes, int codePage);
std::string encodeMultibyte(std::u16string_view text, int codePage);
bool canEncodeMultibyte(char32_t codePoint, int codePage);

} // namespace tovix::platform::detail
