// The folder syntax check: statements over continuation lines, nesting, file selection,
// counters, the summary, stop, and the same rows on one thread and on two.
#include "tools/FolderCheck.h"

#include "ToolsFixture.h"

#include <gtest/gtest.h>

#include <atomic>

namespace tovix::tools {
namespace {

using testing::ScriptFolder;

FolderCheckCounts check(const QString &folder, bool recursive, std::vector<FolderCheckRow> &rows,
                        int threads = 2)
{
    FolderCheckOptions o(1252);
    o.folder = folder;
    o.recursive = recursive;
    o.threads = threads;
    return RunFolderCheck(
        o, [&](FolderCheckRow &&r) { rows.push_back(std::move(r)); }, [] { return false; });
}

TEST(FolderCheck, ContinuedStatementsAndNesting)
{
    ScriptFolder folder;
    // An unknown keyword continued over three lines is reported once, on its third line;
    // an if without endif after a continued statement on its physical line.
    folder.write(u"a.txt"_qs, "unknownkeyword \"a\" _\n  \"b\" _\n  \"c\"\n"
                              "del F[x] _\n  -triple\nif V[x]\n");
    std::vector<FolderCheckRow> rows;
    const FolderCheckCounts counts = check(folder.path(), false, rows);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].line, 3);
    EXPECT_EQ(rows[0].fileName, u"a.txt"_qs);
    EXPECT_EQ(rows[1].line, 6);
    EXPECT_EQ(rows[1].record.code, language::SyntaxErrorCode::IfWithoutEndif);
    EXPECT_EQ(FolderCheckSummary(counts), u"Syntaxerrors: 2 , in 1 files. 1 files checked."_qs);
}

// Where the rows of continued statements land: on the statement's last physical line; the
// last line of a file is taken whole even when it asks for a continuation.
TEST(FolderCheck, ContinuationAtTheEdges)
{
    const struct
    {
        const char *text;
        std::vector<int> lines;
    } cases[] = {
        {"del F[x]\nunknownword _", {2}},
        {"unknownword _\n_\n", {2}},
        {"del F[x] _\r\n\r\nunknownword\r\n", {3}},
        {"if V[a] _\n  = \"x\"\nendif\nendif\n", {4}},
    };
    for (const auto &c : cases) {
        ScriptFolder folder;
        folder.write(u"a.txt"_qs, c.text);
        std::vector<FolderCheckRow> rows;
        check(folder.path(), false, rows);
        std::vector<int> lines;
        for (const FolderCheckRow &r : rows)
            lines.push_back(r.line);
        EXPECT_EQ(lines, c.lines) << c.text;
    }
}

TEST(FolderCheck, FileSelectionAndCounters)
{
    ScriptFolder folder;
    folder.write(u"Readme.TXT"_qs, "badword\n");
    folder.write(u"script.vbs"_qs, "badword\n");
    folder.write(u"noextension"_qs, "badword\n");
    folder.write(u"clean.txt"_qs, "del F[x]\n");
    folder.write(u"sub/deep.txt"_qs, "badword\n");
    std::vector<FolderCheckRow> rows;
    FolderCheckCounts counts = check(folder.path(), false, rows);
    EXPECT_EQ(counts.filesListed, 2);
    EXPECT_EQ(counts.filesChecked, 2);
    EXPECT_EQ(counts.errors, 1);
    EXPECT_EQ(rows[0].fileName, u"Readme.TXT"_qs);
    rows.clear();
    counts = check(folder.path(), true, rows);
    EXPECT_EQ(counts.filesChecked, 3);
    EXPECT_EQ(counts.filesWithErrors, 2);
    // An empty or missing folder: zero of zero.
    rows.clear();
    EXPECT_EQ(FolderCheckSummary(check(folder.file(u"none"_qs), true, rows)),
              u"Syntaxerrors: 0 , in 0 files. 0 files checked."_qs);
}

TEST(FolderCheck, TwoThreadsGiveTheRowsOfOneInFileOrder)
{
    ScriptFolder folder;
    for (int i = 0; i < 40; ++i)
        folder.write(QStringLiteral("s%1.txt").arg(i),
                     QStringLiteral("del F[x]\nwrongword%1\nif V[a]\n").arg(i).toUtf8());
    std::vector<FolderCheckRow> one, two;
    check(folder.path(), false, one, 1);
    check(folder.path(), false, two, 2);
    ASSERT_EQ(one.size(), 80u);
    ASSERT_EQ(two.size(), one.size());
    for (size_t i = 0; i < one.size(); ++i) {
        EXPECT_EQ(two[i].fullPath, one[i].fullPath);
        EXPECT_EQ(two[i].line, one[i].line);
        EXPECT_EQ(two[i].detail, one[i].detail);
    }
}

TEST(FolderCheck, StopEndsTheRun)
{
    ScriptFolder folder;
    for (int i = 0; i < 30; ++i)
        folder.write(QStringLiteral("s%1.txt").arg(i), "badword\n");
    FolderCheckOptions o(1252);
    o.folder = folder.path();
    std::atomic_int rows = 0; // the stop test is also read by the workers
    const FolderCheckCounts counts = RunFolderCheck(
        o, [&](FolderCheckRow &&) { ++rows; }, [&] { return rows >= 2; });
    EXPECT_TRUE(counts.stopped);
    EXPECT_LT(counts.filesChecked, 30);
}

} // namespace
} // namespace tovix::tools
