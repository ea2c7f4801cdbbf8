// Reading the UI log: blocks, header lines, the three tables, file names, the contains rule
// and the target search.
#include "hostlink/UiLog.h"

#include <gtest/gtest.h>

namespace tovix::hostlink {
namespace {

std::u16string none(const std::u16string &name)
{
    return u"found/" + name;
}

TEST(UiLog, BlocksHeadersAndTables)
{
    const std::u16string log = u"noise before\r\n"
                               u"  // uilog insert\r\n"
                               u"// program SAPMM06E\r\n"
                               u"// language E \r\n"
                               u"// screen 0100\n"
                               u"\n"
                               u"Set V[a] 1\r\n"
                               u"// uilog insert\n"
                               u"// program SAPMM06E\n// language E\n// screen 0100\n"
                               u"Set V[b] 2\n"
                               u"// uilog replace\n// filename /s/R.txt\nold\n"
                               u"// uilog replace\n// filename /s/R.txt\nnew\n"
                               u"// uilog open\n// filename sapwr:Z1\n"
                               u"// uilog open\n// filename sapwr:Z1\n"
                               u"// uilog delete\n// filename x\nignored\n"
                               u"// uilog insert\n// path /P \n// program Z\n// screen 9\nline\n";
    const auto blocks = ReadUiLogBlocks(log);
    ASSERT_EQ(blocks.size(), 8u);
    EXPECT_EQ(blocks[0].action, u"insert");
    EXPECT_EQ(blocks[0].program, u" sapmm06e");
    EXPECT_EQ(blocks[0].language, u"e");
    EXPECT_EQ(blocks[0].content, u"Set V[a] 1\n") << "the empty line is dropped, CR LF read as LF";

    const UiLogPlan plan = PlanUiLogMerge(blocks, false, none);
    ASSERT_EQ(plan.inserts.size(), 2u);
    EXPECT_EQ(plan.inserts.at(u"found/sapmm06e.e0100.txt"), u"Set V[a] 1\nSet V[b] 2\n");
    EXPECT_EQ(plan.inserts.at(u"/p\\z.9.txt"), u"line\n") << "path lower-cased, joined with \\";
    ASSERT_EQ(plan.replaces.size(), 1u);
    EXPECT_EQ(plan.replaces.at(u"/s/R.txt"), u"new\n");
    EXPECT_EQ(plan.openNames, std::vector<std::u16string>{u"sapwr:Z1"});
    EXPECT_EQ(plan.work(), 3u);

    EXPECT_EQ(PlanUiLogMerge(blocks, true, none).inserts.count(u"found/sapmm06e.0100.txt"), 1u);
    EXPECT_TRUE(ReadUiLogBlocks(u"no blocks\nat all\n").empty());
}

TEST(UiLog, TenThousandFilesPlanOneEntryEach)
{
    std::u16string log;
    for (int i = 0; i < 10000; ++i) {
        std::string s = std::to_string(i);
        log += u"// uilog insert\n// path /t\n// program p" + std::u16string(s.begin(), s.end()) +
               u"\n// screen 1\nx\n";
    }
    EXPECT_EQ(PlanUiLogMerge(ReadUiLogBlocks(log), true, none).inserts.size(), 10000u);
}

TEST(UiLog, ContainsCountsEveryLineEndAsOne)
{
    EXPECT_TRUE(UiLogContains(u"a\r\nb\rc\n", u"b\nc\n"));
    EXPECT_TRUE(UiLogContains(u"a\rb", u"a\r\nb"));
    EXPECT_FALSE(UiLogContains(u"a\nb", u"a b"));
    EXPECT_TRUE(UiLogContains(u"", u""));
    EXPECT_EQ(UiLogInsertedBlock(u"H", u"c\n"),
              std::u16string(96, u'/') + u"\nH\nc\n" + std::u16string(96, u'/') + u"\n");
}

TEST(UiLog, TargetSearchFromTheFourthDirectoryDown)
{
    const std::vector<std::u16string> dirs{u" /d1 ", u"/d2", u"  ", u"/d4"};
    auto exists = [](const std::u16string &p) { return p == u"/d2/f.txt"; };
    EXPECT_EQ(FindUiLogTarget(u"f.txt", dirs, true, exists, u'/'), u"/d2/f.txt");
    EXPECT_EQ(FindUiLogTarget(u"f.txt", dirs, false, exists, u'/'), u"/d4/f.txt");
    EXPECT_EQ(FindUiLogTarget(u"g.txt", dirs, true, exists, u'/'), u"g.txt");
    EXPECT_EQ(FindUiLogTarget(
                  u"g.txt", {u" /d1 "}, true, [](auto &) { return true; }, u'/'),
              u"/d1/g.txt");
}

} // namespace
} // namespace tovix::hostlink
