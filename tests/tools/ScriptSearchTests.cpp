// Search in scripts over real files: occurrences, options, encodings, bounds, summary.
#include "tools/ScriptSearch.h"

#include "platform/CodePage.h"
#include "ToolsFixture.h"

#include <gtest/gtest.h>

#include <set>

namespace tovix::tools {
namespace {

using testing::ScriptFolder;

// Runs RunSearch with a stop callback that always says no, keeps the rows in the order the row
// callback receives them, and copies the counts out when asked.
std::vector<SearchRow> search(const SearchOptions &options, SearchCounts *counts = nullptr)
{
    std::vector<SearchRow> rows;
    const SearchCounts c = RunSearch(
        options, [&](SearchRow &&r) { rows.push_back(std::move(r)); }, [] { return false; });
    if (counts)
        *counts = c;
    return rows;
}

// One search over a single file: content is UTF-8 and is re-encoded for each encoding, and
// expected holds 1-based positions counted in characters.
struct OccurrenceCase
{
    const char *name;
    QByteArray content;
    QString text;
    bool matchCase, wholeWord, skipComments;
    std::vector<std::pair<int, int>> expected; // line, column
};

class OccurrenceTest : public ::testing::TestWithParam<OccurrenceCase>
{
};

// Each case runs on the file as ANSI, as UTF-8 with signature and as UTF-16 LE: the byte
// search and the text search must find the same occurrences.
TEST_P(OccurrenceTest, SameRowsInEveryEncoding)
{
    const OccurrenceCase &c = GetParam();
    const QString text = QString::fromUtf8(c.content);
    // ANSI goes through encodeAnsi for code page 1252, which holds every character the cases use.
    // UTF-8 gets its signature before the unchanged bytes. UTF-16 gets FF FE, then the QString's
    // code units copied byte for byte, text.size() * 2 bytes.
    const std::vector<std::pair<const char *, QByteArray>> encodings{
        {"ansi", QByteArray::fromStdString(platform::encodeAnsi(text.toStdU16String(), 1252))},
        {"utf8", "\xEF\xBB\xBF" + c.content},
        {"utf16", QByteArray("\xFF\xFE") +
                      QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2)}};
    for (const auto &[encoding, bytes] : encodings) {
        // A new folder for each encoding, so each search sees only that one file.
        ScriptFolder folder;
        folder.write(u"s.txt"_qs, bytes);
        SearchOptions o(1252);
        o.folder = folder.path();
        o.text = c.text;
        o.matchCase = c.matchCase;
        o.wholeWord = c.wholeWord;
        o.skipComments = c.skipComments;
        std::vector<std::pair<int, int>> found;
        for (const SearchRow &row : search(o))
            found.emplace_back(row.line, row.column);
        EXPECT_EQ(found, c.expected) << c.name << " in " << encoding;
    }
}

// Traces: "aa" in "aaa" hits columns 1 and 2, so the next try starts one character after a hit's
// start. The whole-word "other" inside "smOTHERing" is skipped, and the one after "smOTHERing " is
// at 12. In "äöü x" the x is column 5 though it starts at byte 7 in UTF-8. "äx" is no whole word
// for "x", leaving column 4.
INSTANTIATE_TEST_SUITE_P(
    Cases, OccurrenceTest,
    ::testing::Values(
        OccurrenceCase{"overlapping", "aaa\n", u"aa"_qs, false, false, false, {{1, 1}, {1, 2}}},
        OccurrenceCase{
            "whole word", "smOTHERing other\n", u"other"_qs, false, true, false, {{1, 12}}},
        OccurrenceCase{"case", "Abc abc\r\nABC\n", u"abc"_qs, true, false, false, {{1, 5}}},
        OccurrenceCase{"ignoring case",
                       "Abc abc\r\nABC\n",
                       u"abc"_qs,
                       false,
                       false,
                       false,
                       {{1, 1}, {1, 5}, {2, 1}}},
        OccurrenceCase{"comments", "x // x\nx\n", u"x"_qs, false, false, true, {{1, 1}, {2, 1}}},
        // Ignoring case lowers letters only: "[" and "{", "@" and "`" stay apart (also past
        // the first sixteen bytes of a line).
        OccurrenceCase{"signs beside letters",
                       "xxxxxxxxxxxxxxxxxxA[ a{\n",
                       u"a["_qs,
                       false,
                       false,
                       false,
                       {{1, 19}}},
        OccurrenceCase{
            "at sign", "0123456789abcdef@X `x\n", u"@x"_qs, false, false, false, {{1, 17}}},
        OccurrenceCase{
            "columns count characters", "äöü x\n", u"x"_qs, false, false, false, {{1, 5}}},
        OccurrenceCase{"umlaut ignoring case",
                       "ÄRGER ärger\n",
                       u"ärger"_qs,
                       false,
                       false,
                       false,
                       {{1, 1}, {1, 7}}},
        OccurrenceCase{"word before umlaut", "äx x\n", u"x"_qs, false, true, false, {{1, 4}}}),
    [](const auto &info) {
        // Parameter names may hold only letters, digits and '_', so every other sign becomes '_',
        // e.g. "whole word" gives "whole_word"; the uchar cast keeps negative char values out of
        // isalnum.
        std::string n = info.param.name;
        for (char &ch : n)
            if (!isalnum(uchar(ch)))
                ch = '_';
        return n;
    });

TEST(ScriptSearch, FileSelection)
{
    ScriptFolder folder;
    folder.write(u"a.txt"_qs, "hit\n");
    folder.write(u"b.vbs"_qs, "hit\n");
    folder.write(u"noext"_qs, "hit\n");
    folder.write(u"sub/c.txt"_qs, "hit\n");
    folder.write(u"report_2024.txt"_qs, "hit\n");
    SearchOptions o(1252);
    o.folder = folder.path();
    o.text = u"hit"_qs;
    SearchCounts counts;
    // Default: .txt of the folder only.
    EXPECT_EQ(search(o, &counts).size(), 2u);
    EXPECT_EQ(counts.filesSearched, 2);
    // All files together with .txt: each file once.
    o.allFiles = true;
    o.subfolders = true;
    EXPECT_EQ(search(o, &counts).size(), 5u);
    // The pattern must be contained in the name without its extension.
    o.namePattern = u"_\\d+$"_qs;
    // Stripped of extensions the names are a, b, noext, c and report_2024, and only the last ends
    // in '_' and digits.
    const auto rows = search(o);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].fileName, u"report_2024.txt"_qs);
}

TEST(ScriptSearch, TwoThreadsGiveTheRowsOfOneInFileOrder)
{
    ScriptFolder folder;
    for (int i = 0; i < 60; ++i)
        folder.write(QStringLiteral("d%1/s%2.txt").arg(i % 3).arg(i),
                     QStringLiteral("x hit %1\nnone\nhit hit\n").arg(i).toUtf8());
    SearchOptions o(1252);
    o.folder = folder.path();
    o.subfolders = true;
    o.text = u"hit"_qs;
    SearchCounts oneCounts, twoCounts;
    const auto one = search(o, &oneCounts);
    o.threads = 2;
    const auto two = search(o, &twoCounts);
    ASSERT_EQ(one.size(), 180u);
    // The two-thread rows must equal the single-thread ones position by position, so the files'
    // rows may not interleave.
    ASSERT_EQ(two.size(), one.size());
    for (size_t i = 0; i < one.size(); ++i) {
        EXPECT_EQ(two[i].fullPath, one[i].fullPath) << i;
        EXPECT_EQ(two[i].line, one[i].line) << i;
        EXPECT_EQ(two[i].column, one[i].column) << i;
    }
    EXPECT_EQ(SearchSummary(twoCounts), SearchSummary(oneCounts));
    EXPECT_EQ(twoCounts.filesSearched, 60);
}

TEST(ScriptSearch, DateRangeIncludesTheUntilDayUpTo2359)
{
    ScriptFolder folder;
    folder.write(u"late.txt"_qs, "x\n");
    folder.write(u"old.txt"_qs, "x\n");
    // late.txt lies 30 seconds before the end of the until day and must count; old.txt lies before
    // from.
    folder.setModified(u"late.txt"_qs, QDateTime(QDate(2024, 3, 5), QTime(23, 59, 30)));
    folder.setModified(u"old.txt"_qs, QDateTime(QDate(2024, 3, 1), QTime(12, 0)));
    SearchOptions o(1252);
    o.folder = folder.path();
    o.text = u"x"_qs;
    o.from = QDate(2024, 3, 2);
    o.until = QDate(2024, 3, 5);
    SearchCounts counts;
    const auto rows = search(o, &counts);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].fileName, u"late.txt"_qs);
    // lastModified is formatted as day.month.year with a two-digit day and month.
    EXPECT_EQ(rows[0].lastModified, u"05.03.2024"_qs);
    EXPECT_EQ(counts.filesSearched, 1); // skipped files are not counted
}

TEST(ScriptSearch, BadInputGivesMessages)
{
    SearchOptions o(1252);
    o.folder = u"/"_qs;
    // ValidateSearch returns the message, empty when the options are valid; here text is still
    // empty.
    EXPECT_FALSE(ValidateSearch(o).isEmpty()); // empty text
    o.text = u"x"_qs;
    // An unclosed group and an unfinished class make the pattern invalid.
    o.namePattern = u"([a-"_qs;
    EXPECT_TRUE(ValidateSearch(o).contains(u"not a valid regular expression"_qs));
    o.namePattern = u"ok"_qs;
    EXPECT_TRUE(ValidateSearch(o).isEmpty());
}

TEST(ScriptSearch, LongLineKeepsTextAroundTheHit)
{
    ScriptFolder folder;
    // A 3,000,000-character line with "needle" at index 2,000,000, so its 1-based column is
    // 2,000,001; the row text must be cut to kMaxRowText yet still hold the hit.
    QByteArray line(3'000'000, 'a');
    line.replace(2'000'000, 6, "needle");
    folder.write(u"long.txt"_qs, "\xEF\xBB\xBF" + line + "\nneedle\n");
    SearchOptions o(1252);
    o.folder = folder.path();
    o.text = u"needle"_qs;
    o.matchCase = true;
    const auto rows = search(o);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].column, 2'000'001);
    EXPECT_LE(rows[0].text.size(), kMaxRowText);
    EXPECT_TRUE(rows[0].text.contains(u"needle"_qs));
    // The next line is numbered 2 and is short enough to be kept whole.
    EXPECT_EQ(rows[1].line, 2);
    EXPECT_EQ(rows[1].text, u"needle"_qs);
}

TEST(ScriptSearch, CountOnlyAgreesWithRowsAndSummaryText)
{
    ScriptFolder folder;
    folder.write(u"a.txt"_qs, "ab ab\nab\n");
    folder.write(u"b.txt"_qs, "none\n");
    SearchOptions o(1252);
    o.folder = folder.path();
    o.text = u"ab"_qs;
    // This run passes the trailing true and a row callback that drops every row; its occurrences
    // must equal the 3 rows listed, two from the first line of a.txt and one from its second.
    const SearchCounts counted = RunSearch(
        o, [](SearchRow &&) {}, [] { return false; }, {}, true);
    SearchCounts listed;
    EXPECT_EQ(search(o, &listed).size(), 3u);
    EXPECT_EQ(counted.occurrences, 3);
    // One file with hits, because b.txt has none; both files are searched.
    EXPECT_EQ(SearchSummary(listed), u"Occured 3 times, in 1 files. 2 files searched."_qs);
}

TEST(ScriptSearch, StopEndsTheSearch)
{
    ScriptFolder folder;
    for (int i = 0; i < 20; ++i)
        folder.write(QStringLiteral("f%1.txt").arg(i), "x\n");
    SearchOptions o(1252);
    o.folder = folder.path();
    o.text = u"x"_qs;
    int rows = 0;
    // The stop says yes once three rows have arrived; exactly three rows means none is delivered
    // after the stop is seen, although all 20 files hold a hit.
    const SearchCounts counts = RunSearch(
        o, [&](SearchRow &&) { ++rows; }, [&] { return rows >= 3; });
    EXPECT_TRUE(counts.stopped);
    EXPECT_EQ(rows, 3);
}

TEST(ScriptSearch, StopDuringABigFileEndsItsReadingAtTheNextStep)
{
    // 20 MB without a hit: read in steps, the stop asked between them.
    ScriptFolder folder;
    // 20 << 20 is 20,971,520 bytes of 'a', so "x" never hits and reading the whole file takes many
    // steps.
    const QString path = folder.write(u"big.txt"_qs, QByteArray(20 << 20, 'a'));
    SearchOptions o(1252);
    o.folder = folder.path();
    o.text = u"x"_qs;
    for (bool matchCase : {true, false}) {
        o.matchCase = matchCase;
        FileSearcher searcher(o);
        int asked = 0;
        qint64 found = 0;
        const auto outcome = searcher.search(
            path, [](SearchRow &&) {},
            [&] {
                ++asked;
                return true;
            },
            &found, true);
        EXPECT_EQ(outcome, FileSearcher::Outcome::Stopped);
        EXPECT_EQ(asked, 1); // asked once, after the first step: nothing read after it
        asked = 0;
        // The same searcher, given a stop that never comes, then searches the whole file, so a
        // stopped search leaves it usable.
        EXPECT_EQ(searcher.search(
                      path, [](SearchRow &&) {}, [] { return false; }, &found, true),
                  FileSearcher::Outcome::Searched);
    }
}

} // namespace
} // namespace tovix::tools

namespace tovix::tools {
namespace {

// At the row cap the summary counts what the list shows: no occurrence that was found but
// never listed, nor a file whose hits all fell past the cap.
TEST(ScriptSearch, RowCapCountsOnlyTheListedOccurrences)
{
    // Five hits: three on the one line of a.txt, one on each line of b.txt, one in c.txt.
    ScriptFolder folder;
    folder.write(u"a.txt"_qs, "hit hit hit\n");
    folder.write(u"b.txt"_qs, "hit\nhit\n");
    folder.write(u"c.txt"_qs, "hit\n");
    for (qint64 maxRows : {1, 2, 3, 4}) { // 5 hits in all: each cap drops some
        for (int threads : {1, 2}) {
            SearchOptions o(1252);
            o.folder = folder.path();
            o.text = u"hit"_qs;
            o.maxRows = maxRows;
            o.threads = threads;
            SearchCounts counts;
            const auto rows = search(o, &counts);
            const std::string at =
                "cap " + std::to_string(maxRows) + ", threads " + std::to_string(threads);
            // E.g. if a cap of 3 lists only the three hits of a.txt, filesWithHits must be 1, even
            // though b.txt and c.txt also hold hits.
            std::set<QString> filesListed;
            for (const SearchRow &row : rows)
                filesListed.insert(row.fullPath);
            EXPECT_EQ(qint64(rows.size()), maxRows) << at;
            EXPECT_TRUE(counts.rowLimitReached) << at;
            EXPECT_EQ(counts.occurrences, maxRows) << at;
            EXPECT_EQ(counts.filesWithHits, qint64(filesListed.size())) << at;
        }
    }
}

} // namespace
} // namespace tovix::tools
