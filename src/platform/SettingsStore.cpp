/*
 * Compares value names for the store: unequal lengths never match, then bytes compare one by one
 * with only A to Z folded to lower case, so any other byte, including each byte of a UTF-8
 * sequence, must match exactly.
 */
#include "platform/SettingsStore.h"

namespace tovix::platform {

bool sameValueName(std::string_view a, std::string_view b)
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

} // namespace tovix::platform
