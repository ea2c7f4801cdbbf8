/*
 * Picks a strftime format for each interface language id and formats a local time with it.
 */
#include "hostlink/ActivationStamp.h"

namespace tovix::hostlink {

const char *ActivationStampFormat(int languageId)
{
    switch (languageId) {
    case 1:
        return "%m/%d/%Y %I:%M %p";
    case 2:
        return "%d.%m.%Y %H:%M";
    case 3:
    case 4:
    case 6:
    case 10:
        return "%d/%m/%Y %H:%M";
    case 5:
    case 7:
    case 8:
    case 9:
        return "%Y-%m-%d %H:%M";
    default:
        return "%m.%d.%Y. %H:%M";
    }
}

std::string FormatActivationTime(int languageId, const std::tm &localTime)
{
    char buffer[64];
    // strftime returns 0 when the result and its terminator do not fit the 64-byte buffer, which
    // gives an empty string. Otherwise n excludes the terminator.
    const std::size_t n =
        std::strftime(buffer, sizeof buffer, ActivationStampFormat(languageId), &localTime);
    return std::string(buffer, n);
}

} // namespace tovix::hostlink
