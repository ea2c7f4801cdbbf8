/*
 * Works out how a runtime trace line is laid out and coloured, and builds the text header of a
 * saved trace; the functions are independent and keep no state.
 */
#include "hostlink/TraceLine.h"

#include <cstdio>

namespace tovix::hostlink {

int TracePrefixWidth(std::u16string_view line, TraceKind kind)
{
    // A type Y line has no prefix box in either trace, since this check comes before the trace
    // kind.
    if (!line.empty() && line[0] == u'Y')
        return 0;
    if (kind == TraceKind::InputScript)
        return 18;
    // Example: "D<12345 msg" has '<' at index 1, so 8 characters form the prefix; a line of one
    // character gets 4.
    return line.size() > 1 && line[1] == u'<' ? 8 : 4;
}

TraceColours TraceColoursOf(char16_t t)
{
    constexpr TraceRgb light{250, 250, 250}, grey{240, 240, 240};
    switch (t) {
    case u'C':
        return {{0, 128, 0}, light};
    case u'D':
        return {{0, 0, 200}, light};
    case u'E':
        return {{200, 0, 0}, light};
    case u'F':
        return {{80, 80, 200}, grey};
    case u'G':
    case u'L':
        return {{0, 0, 100}, light};
    case u'K':
        return {{80, 128, 80}, grey};
    case u'M':
    case u'W':
        return {{150, 0, 150}, light};
    case u'N':
        return {{140, 60, 120}, light};
    case u'S':
        return {{120, 120, 120}, grey};
    case u'V':
        return {{150, 150, 150}, light};
    case u'Y':
        return {{0, 0, 0}, {255, 255, 255}};
    // Unlisted letters, lower case included, get near-black text on the light background.
    default:
        return {{10, 10, 10}, light};
    }
}

std::string TraceFileHeader(const std::tm *localTime, const RuntimeVersionNumber &v,
                            const std::string &sapRelease, const std::string &sapPatch,
                            const std::string &sapFurther)
{
    std::string out = "T o v i x  T r a c e\n";
    if (localTime) {
        // asctime's form, always in English: "Sun Dec 13 09:05:01 2026".
        static const char *days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
        static const char *months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
        char line[64];
        // Weekday and month are taken modulo their table sizes, so an out-of-range tm field still
        // picks an entry inside the tables.
        std::snprintf(line, sizeof line, "%s %s %2d %02d:%02d:%02d %d\n\n",
                      days[unsigned(localTime->tm_wday) % 7],
                      months[unsigned(localTime->tm_mon) % 12], localTime->tm_mday,
                      localTime->tm_hour, localTime->tm_min, localTime->tm_sec,
                      localTime->tm_year + 1900);
        out += line;
    }
    char version[96];
    // A release (beta 0) has no Beta suffix: 2024, 4, 1 gives "Version 2024 Q4 1".
    if (v.beta != 0)
        std::snprintf(version, sizeof version, "Version %u Q%u %u Beta%u\n", v.year, v.quarter,
                      v.patch, v.beta);
    else
        std::snprintf(version, sizeof version, "Version %u Q%u %u\n", v.year, v.quarter, v.patch);
    out += version;
    out += "SAP GUI " + sapRelease + " PL" + sapPatch + " " + sapFurther + "\n\n";
    return out;
}

} // namespace tovix::hostlink
