/*
 * Checks that bytes form valid UTF-8, one sequence at a time, from the lead byte and its
 * continuation bytes.
 */
#include "platform/FolderNames.h"

namespace tovix::platform {

bool IsValidUtf8(const std::string &bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *end = p + bytes.size();
    while (p < end) {
        const unsigned char c = *p;
        int more = 0;
        unsigned min = 0;
        unsigned code = 0;
        if (c < 0x80) {
            ++p;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            // The lead byte's pattern sets the number of continuation bytes and the smallest code
            // point allowed for that length, so overlong forms are rejected.
            more = 1, min = 0x80, code = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            more = 2, min = 0x800, code = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            more = 3, min = 0x10000, code = c & 0x07;
        } else {
            // A stray continuation byte (0x80..0xBF) and any lead byte 0xF8 or above end up here.
            return false;
        }
        // Needs more + 1 bytes from p; a sequence cut off at the end fails.
        if (end - p <= more)
            return false;
        for (int i = 1; i <= more; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (p[i] & 0x3F);
        }
        // For example, C0 80 decodes to 0, below 0x80 (overlong), and ED A0 80 decodes to U+D800,
        // a surrogate; both are rejected.
        if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        p += more + 1;
    }
    return true;
}

} // namespace tovix::platform
