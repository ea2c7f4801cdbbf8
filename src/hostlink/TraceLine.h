// How a trace line of the runtime is drawn and saved, apart from any widget.
//
// A line is: one type letter (it picks the colours and is never drawn), a fixed-width
// prefix drawn in a grey box, and the message. The prefix width depends on the line and on
// the trace it is in. Saved traces start with a short header naming the runtime's version
// and the SAP GUI.
#pragma once

#include "hostlink/RuntimeVersion.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace tovix::hostlink {

enum class TraceKind { Runtime, InputScript };

struct TraceRgb
{
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const TraceRgb &) const = default;
};

struct TraceColours
{
    TraceRgb text;
    TraceRgb background;
};

inline constexpr TraceRgb kTracePrefixText{40, 40, 40};
inline constexpr TraceRgb kTracePrefixBackground{230, 230, 230};
// Characters of a line that are drawn; copying and saving take the whole line.
inline constexpr std::size_t kTraceDrawnChars = 4095;

// The prefix width in characters: 0 for type "Y", 18 in the InputScript trace, 8 when the
// second character is "<", else 4.
int TracePrefixWidth(std::u16string_view line, TraceKind kind);
// The message colours of the line's type letter (case-sensitive).
TraceColours TraceColoursOf(char16_t typeLetter);

// The header of a saved trace, lines separated by "\n"; localTime null leaves the time line
// (and the empty line after it) out.
std::string TraceFileHeader(const std::tm *localTime, const RuntimeVersionNumber &version,
                            const std::string &sapRelease, const std::string &sapPatch,
                            const std::string &sapFurther);

} // namespace tovix::hostlink
