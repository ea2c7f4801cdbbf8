// The activation stamp's date format for every interface language, and the runtime error
// list's bound and drop rules.
#include "hostlink/ActivationStamp.h"
#include "hostlink/RuntimeErrorList.h"

#include <gtest/gtest.h>

namespace tovix::hostlink {
namespace {

TEST(ActivationStamp, EachLanguagePinsItsFormat)
{
    // Value-initialised so every field not set below is zero; tm_year counts from 1900 and tm_mon
    // from 0, as in the C library.
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 2; // March
    t.tm_mday = 5;
    t.tm_hour = 14;
    t.tm_min = 7;
    const struct
    {
        int language;
        const char *expected;
    } cases[] = {
        {1, "03/05/2026 02:07 PM"}, {2, "05.03.2026 14:07"},  {3, "05/03/2026 14:07"},
        {4, "05/03/2026 14:07"},    {6, "05/03/2026 14:07"},  {10, "05/03/2026 14:07"},
        {5, "2026-03-05 14:07"},    {7, "2026-03-05 14:07"},  {8, "2026-03-05 14:07"},
        {9, "2026-03-05 14:07"},    {0, "03.05.2026. 14:07"}, {11, "03.05.2026. 14:07"},
        {-1, "03.05.2026. 14:07"},
    };
    // Languages 0, 11 and -1 lie outside the listed groups, and all three expect the same dotted
    // day-first form, so unlisted values are checked to fall back to it.
    for (const auto &c : cases)
        EXPECT_EQ(FormatActivationTime(c.language, t), c.expected) << "language " << c.language;
    // Hour 0 checks the 12-hour form: it must read as 12 AM, not 00.
    t.tm_hour = 0;
    EXPECT_EQ(FormatActivationTime(1, t), "03/05/2026 12:07 AM");
}

TEST(RuntimeErrorList, HoldsAThousandEntriesAndDropsByPathAndLine)
{
    RuntimeErrorList list;
    // Fills exactly to the bound of 1000 entries, each with its own line number.
    for (int i = 0; i < 1000; ++i)
        ASSERT_TRUE(list.Add({u"/s/a.txt", u"m", u"s", i + 1}));
    EXPECT_FALSE(list.Add({u"/s/b.txt", u"m", u"s", 1})) << "the 1001st is refused";
    EXPECT_EQ(list.size(), 1000u);
    EXPECT_EQ(list.lastPath(), u"/s/a.txt") << "a refused entry leaves the last path";

    list.Clear();
    list.Add({u"/s/a.txt", u"m", u"s", 3});
    list.Add({u"/s/b.txt", u"m", u"s", 9});
    list.Add({u"", u"m", u"s", 1});
    EXPECT_EQ(list.lastPath(), u"/s/b.txt") << "an empty path is not remembered";
    list.Add({u"/s/a.txt", u"m", u"s", 7});
    list.DropFromLine(u"/s/a.txt", 5);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list.entries()[0].line, 3);
    list.DropPath(u"/s/b.txt");
    EXPECT_EQ(list.size(), 2u);
}

} // namespace
} // namespace tovix::hostlink
