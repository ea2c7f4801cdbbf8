// Reading the UI log: blocks, header lines, the three tables, file names, the contains rule
// and the target search.
#include "hostlink/UiLog.h"

#include <gtest/gtest.h>

namespace tovix::hostlink {
namespace {

// The name lookup passed to every plan here only prefixes "found/" to the name it is asked for. An
// expected key that starts with "found/" shows the plan looked the name up, while a key without it
// shows the name was used as it stands.
std::u16string none(const std::u16string &name)
{
    return u"found/" + name;
}

TEST(UiLog, BlocksHeadersAndTables)
{
    // The text before the first marker is skipped, and an indented marker still opens a block. The
    // blocks are two inserts for one screen, two replaces and two opens each naming one file, a
    // delete and an insert with a path: eight in all.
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
    // The program value is lower-cased but keeps the space after the keyword, while the language
    // loses its trailing space.
    EXPECT_EQ(blocks[0].program, u" sapmm06e");
    EXPECT_EQ(blocks[0].language, u"e");
    EXPECT_EQ(blocks[0].content, u"Set V[a] 1\n") << "the empty line is dropped, CR LF read as LF";

    // Both inserts for the same program, language and screen join into one entry in block order.
    // The later replace of /s/R.txt wins over the earlier one, the repeated open name is listed
    // once and the delete block adds no entry.
    const UiLogPlan plan = PlanUiLogMerge(blocks, false, none);
    ASSERT_EQ(plan.inserts.size(), 2u);
    EXPECT_EQ(plan.inserts.at(u"found/sapmm06e.e0100.txt"), u"Set V[a] 1\nSet V[b] 2\n");
    // A block with its own path skips the lookup. Its path is trimmed and lower-cased, and with no
    // language line the name is just program.screen.txt.
    EXPECT_EQ(plan.inserts.at(u"/p\\z.9.txt"), u"line\n") << "path lower-cased, joined with \\";
    ASSERT_EQ(plan.replaces.size(), 1u);
    EXPECT_EQ(plan.replaces.at(u"/s/R.txt"), u"new\n");
    EXPECT_EQ(plan.openNames, std::vector<std::u16string>{u"sapwr:Z1"});
    EXPECT_EQ(plan.work(), 3u);

    // Passing true drops the language from the looked-up name, so "sapmm06e.e0100.txt" becomes
    // "sapmm06e.0100.txt".
    EXPECT_EQ(PlanUiLogMerge(blocks, true, none).inserts.count(u"found/sapmm06e.0100.txt"), 1u);
    EXPECT_TRUE(ReadUiLogBlocks(u"no blocks\nat all\n").empty());
}

// Program, language and screen make a file name inside the block's folder: anything that
// could name another folder or hide in a name is refused, and the plan says why.
TEST(UiLog, InsertNamesStayInsideTheirFolder)
{
    struct Case
    {
        const char16_t *program, *language, *screen;
        UiLogNameFault fault;
    };
    // A single dot inside a part is kept as a name, while ".." as a whole part, any slash or
    // backslash, and characters such as 0x01 or 0x7F are each refused with their own fault.
    const Case cases[] = {
        {u"SAPMV45A", u"E", u"0101", UiLogNameFault::None},
        {u"../../escaped", u"E", u"0101", UiLogNameFault::Separator},
        {u"..", u"E", u"0101", UiLogNameFault::ParentFolder},
        {u"Z", u"..", u"1", UiLogNameFault::ParentFolder},
        {u"Z", u"E", u"a\\b", UiLogNameFault::Separator},
        {u"Z\x01", u"E", u"1", UiLogNameFault::ControlCharacter},
        {u"Z", u"E", u"1\x7F", UiLogNameFault::ControlCharacter},
        {u"Z.1", u"E", u"1", UiLogNameFault::None}, // one dot is a name
    };
    for (const Case &c : cases) {
        // The case's index, taken as a pointer difference, labels a failing iteration.
        SCOPED_TRACE(int(&c - cases));
        UiLogBlock b;
        b.action = u"insert";
        b.path = u"/p";
        b.program = c.program;
        b.language = c.language;
        b.screen = c.screen;
        b.content = u"x\n";
        EXPECT_EQ(CheckUiLogName(b), c.fault);
        const UiLogPlan plan = PlanUiLogMerge({b}, false, none);
        if (c.fault == UiLogNameFault::None) {
            EXPECT_EQ(plan.inserts.size(), 1u);
            EXPECT_TRUE(plan.refused.empty());
        } else {
            EXPECT_TRUE(plan.inserts.empty());
            ASSERT_EQ(plan.refused.size(), 1u);
            EXPECT_EQ(plan.refused[0].fault, c.fault);
            // The reported file name of a refused block must not carry the control characters that
            // caused the refusal.
            EXPECT_EQ(plan.refused[0].fileName.find_first_of(u"\x01\x7F"), std::u16string::npos);
            EXPECT_EQ(plan.work(), 1u) << "a refusal is reported like an entry";
        }
    }
}

// The same log with LF and with CR LF line ends reads as the same blocks, empty lines
// included.
TEST(UiLog, CrLfAndLfLogsReadTheSame)
{
    // The first block holds an empty line and a line of two spaces. The expected content drops
    // only the empty line, and the replace block's leading empty line is read the same way.
    const std::u16string lf = u"// uilog insert\n// path /p\n// program Z\n// screen 1\n"
                              u"Set V[a] 1\n\n  \nSet V[b] 2\n"
                              u"// uilog replace\n// filename /p/r.txt\n\nline\n";
    std::u16string crlf;
    // Each LF is turned into CR LF, so both logs differ only in their line ends.
    for (char16_t c : lf)
        crlf += c == u'\n' ? std::u16string(u"\r\n") : std::u16string(1, c);
    const auto a = ReadUiLogBlocks(lf), b = ReadUiLogBlocks(crlf);
    ASSERT_EQ(a.size(), 2u);
    ASSERT_EQ(b.size(), 2u);
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].content, b[i].content) << i;
        EXPECT_EQ(a[i].program, b[i].program) << i;
        EXPECT_EQ(a[i].fileName, b[i].fileName) << i;
    }
    EXPECT_EQ(a[0].content, u"Set V[a] 1\n  \nSet V[b] 2\n");
}

// Each block names a different program, so no two merge and every one of the 10000 gives its own
// insert entry.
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
    // CR LF, a lone CR and a lone LF each count as one line end on either side, so "a\rb" contains
    // "a\r\nb"; a space is not a line end.
    EXPECT_TRUE(UiLogContains(u"a\r\nb\rc\n", u"b\nc\n"));
    EXPECT_TRUE(UiLogContains(u"a\rb", u"a\r\nb"));
    EXPECT_FALSE(UiLogContains(u"a\nb", u"a b"));
    EXPECT_TRUE(UiLogContains(u"", u""));
    // The inserted block is the header and content framed above and below by a line of 96 slashes.
    EXPECT_EQ(UiLogInsertedBlock(u"H", u"c\n"),
              std::u16string(96, u'/') + u"\nH\nc\n" + std::u16string(96, u'/') + u"\n");
}

TEST(UiLog, TargetSearchFromTheFourthDirectoryDown)
{
    // Directories are trimmed and blank ones are skipped, so " /d1 " is searched as /d1.
    const std::vector<std::u16string> dirs{u" /d1 ", u"/d2", u"  ", u"/d4"};
    auto exists = [](const std::u16string &p) { return p == u"/d2/f.txt"; };
    // With true, the first directory holding the file wins, here /d2. With false, the result is
    // /d4/f.txt although only /d2/f.txt exists. With true and no match, the bare name comes back.
    EXPECT_EQ(FindUiLogTarget(u"f.txt", dirs, true, exists, u'/'), u"/d2/f.txt");
    EXPECT_EQ(FindUiLogTarget(u"f.txt", dirs, false, exists, u'/'), u"/d4/f.txt");
    EXPECT_EQ(FindUiLogTarget(u"g.txt", dirs, true, exists, u'/'), u"g.txt");
    EXPECT_EQ(FindUiLogTarget(
                  u"g.txt", {u" /d1 "}, true, [](auto &) { return true; }, u'/'),
              u"/d1/g.txt");
}

} // namespace
} // namespace tovix::hostlink
