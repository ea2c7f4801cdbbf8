// How trace lines are drawn (prefix width, colours by type letter) and the saved header.
#include "hostlink/TraceLine.h"

#include <gtest/gtest.h>

namespace tovix::hostlink {
namespace {

// Each case is checked on its own line and trace kind. A line starting with Y has no prefix. A
// type letter followed by an angle-bracketed number takes 8 units in a runtime trace but 18 in an
// InputScript trace. Any other line, even a bare letter or an empty line, takes 4.
TEST(TraceLine, PrefixWidthByLineAndTrace)
{
    const struct
    {
        std::u16string_view line;
        TraceKind kind;
        int width;
    } cases[] = {
        {u"Yplain", TraceKind::Runtime, 0},
        {u"Yplain", TraceKind::InputScript, 0},
        {u"C<12345>msg", TraceKind::Runtime, 8},
        {u"C<12345>msg", TraceKind::InputScript, 18},
        {u"C1234msg", TraceKind::Runtime, 4},
        {u"C", TraceKind::Runtime, 4},
        {u"", TraceKind::Runtime, 4},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TracePrefixWidth(c.line, c.kind), c.width);
}

// The lookup goes by the exact letter. Lower-case 'e' does not get 'E''s red but the default text
// colour. L and G share a text colour, and a letter with no entry, such as '?', gets the default
// background.
TEST(TraceLine, ColoursByTypeLetterCaseSensitive)
{
    EXPECT_EQ(TraceColoursOf(u'E').text, (TraceRgb{200, 0, 0}));
    EXPECT_EQ(TraceColoursOf(u'F').background, (TraceRgb{240, 240, 240}));
    EXPECT_EQ(TraceColoursOf(u'L').text, TraceColoursOf(u'G').text);
    EXPECT_EQ(TraceColoursOf(u'Y').background, (TraceRgb{255, 255, 255}));
    EXPECT_EQ(TraceColoursOf(u'e').text, (TraceRgb{10, 10, 10})) << "lower case: the default";
    EXPECT_EQ(TraceColoursOf(u'?').background, (TraceRgb{250, 250, 250}));
}

// With a time, the header has the banner, the time line and a blank line before the version.
// Passing nullptr leaves out both the time line and that blank line. A non-zero fourth version
// field adds a Beta number. Empty SAP GUI parts still leave their labels and spaces.
TEST(TraceLine, HeaderNamesTimeVersionAndSapGui)
{
    std::tm t{};
    t.tm_year = 2026 - 1900;
    // tm_mon counts from zero, so 11 is the last month; tm_wday is set by hand because the header
    // prints the weekday as given.
    t.tm_mon = 11;
    t.tm_mday = 3;
    t.tm_wday = 4;
    t.tm_hour = 9;
    t.tm_min = 5;
    t.tm_sec = 1;
    EXPECT_EQ(TraceFileHeader(&t, {2024, 4, 1, 0}, "8000", "4", "1"),
              "T o v i x  T r a c e\nThu Dec  3 09:05:01 2026\n\nVersion 2024 Q4 1\n"
              "SAP GUI 8000 PL4 1\n\n");
    EXPECT_EQ(TraceFileHeader(nullptr, {2025, 1, 0, 3}, "", "", ""),
              "T o v i x  T r a c e\nVersion 2025 Q1 0 Beta3\nSAP GUI  PL \n\n");
}

} // namespace
} // namespace tovix::hostlink
