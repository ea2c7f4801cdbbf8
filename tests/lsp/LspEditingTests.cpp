// Formatting's edits: runs of changed lines, or one edit over all of them when that is
// smaller; applied in the client's way (last first) they give the formatted text.
#include "lsp/LspEditing.h"

#include "language/helpcollect.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace tovix;
using namespace tovix::lsp;

namespace {

// The edits applied from the last to the first, as a client does.
QString applied(const QString &text, const std::vector<TextEdit> &edits)
{
    LspDocument document(text);
    for (auto it = edits.rbegin(); it != edits.rend(); ++it)
        document.replace(it->range, it->newText);
    return document.text();
}

std::vector<TextEdit> fromJson(const Json &edits)
{
    std::vector<TextEdit> result;
    for (const Json &e : edits) {
        result.push_back({{{e["range"]["start"]["line"], e["range"]["start"]["character"]},
                           {e["range"]["end"]["line"], e["range"]["end"]["character"]}},
                          fromJsonString(e["newText"])});
    }
    return result;
}

// Each edit covers whole lines, starts and ends at a changed line and is apart from the
// next by at least one unchanged line.
void expectMinimalRuns(const LspDocument &before, const QString &after,
                       const std::vector<TextEdit> &edits)
{
    const LspDocument formatted(after);
    const auto changed = [&](int line) {
        return before.lineText(line) != formatted.lineText(line);
    };
    for (size_t i = 0; i < edits.size(); ++i) {
        const Range &r = edits[i].range;
        EXPECT_EQ(r.start.character, 0);
        EXPECT_EQ(r.end.character, before.lineLength(r.end.line));
        EXPECT_TRUE(changed(r.start.line)) << r.start.line;
        EXPECT_TRUE(changed(r.end.line)) << r.end.line;
        if (i > 0) {
            EXPECT_GT(r.start.line, edits[i - 1].range.end.line + 1);
        }
    }
}

QString lines(const QStringList &list, const QString &lineBreak)
{
    return list.join(lineBreak);
}

} // namespace

TEST(LspEditing, LineRunEdits)
{
    const QString longLine(300, u'x'); // keeps two runs apart: one edit over both costs more
    struct Case
    {
        const char *name;
        QStringList before;
        QStringList after;
        QString lineBreak;
        std::optional<std::pair<int, int>> range;
        size_t edits;
        QStringList expected; // when only the range's lines change
    };
    QStringList alternating, alternatingAfter;
    for (int i = 0; i < 40; ++i) {
        alternating << QStringLiteral("line %1").arg(i);
        alternatingAfter << (i % 2 ? QStringLiteral("  line %1").arg(i) : alternating.last());
    }
    const QStringList two = {QStringLiteral("a"), QStringLiteral("b"), longLine, longLine,
                             QStringLiteral("c")};
    const QStringList twoAfter = {QStringLiteral("A"), QStringLiteral("B"), longLine, longLine,
                                  QStringLiteral("C")};
    const Case cases[] = {
        {"two runs, CR LF, last line without line end",
         two,
         twoAfter,
         QStringLiteral("\r\n"),
         {},
         2,
         {}},
        {"two runs, LF", two, twoAfter, QStringLiteral("\n"), {}, 2, {}},
        {"two runs, CR", two, twoAfter, QStringLiteral("\r"), {}, 2, {}},
        {"text ending in a line break",
         two + QStringList{QString()},
         twoAfter + QStringList{QString()},
         QStringLiteral("\r\n"),
         {},
         2,
         {}},
        {"every other line: one edit",
         alternating,
         alternatingAfter,
         QStringLiteral("\r\n"),
         {},
         1,
         {}},
        {"range: its lines only",
         two,
         twoAfter,
         QStringLiteral("\r\n"),
         std::make_pair(1, 3),
         1,
         {QStringLiteral("a"), QStringLiteral("B"), longLine, longLine, QStringLiteral("c")}},
        {"nothing changed", two, two, QStringLiteral("\r\n"), {}, 0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const LspDocument before(lines(c.before, c.lineBreak));
        const QString after = lines(c.after, c.lineBreak);
        const std::vector<TextEdit> edits = LineRunEdits(before, after, c.range);
        EXPECT_EQ(edits.size(), c.edits);
        if (c.edits > 1)
            expectMinimalRuns(before, after, edits);
        const QString expected = c.expected.isEmpty() ? after : lines(c.expected, c.lineBreak);
        EXPECT_EQ(applied(before.text(), edits), expected);
    }
}

// Text whose lines are not the formatted text's lines is replaced whole.
TEST(LspEditing, DifferentLineCountReplacesTheWholeText)
{
    const LspDocument before(QStringLiteral("a\r\nb"));
    const QString after = QStringLiteral("a\r\nb\r\nc");
    const std::vector<TextEdit> edits = LineRunEdits(before, after);
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(applied(before.text(), edits), after);
}

// The pretty printer's changes reach the client as one edit per run of changed lines, not one
// per line: a 5 MB script that changes on most of its lines once gave 68,091 edits.
TEST(LspEditing, FormattingSendsRunsOfLines)
{
    language::helpcollect catalogue;
    const QString longValue(300, u'x');
    const LspDocument document(QStringLiteral("Screen SAPMF02K.0100\r\nSet V[a] \"1\"\r\n"
                                              "Set V[b] \"2\"\r\n  Set V[c] \"%1\"\r\n"
                                              "Set V[d] \"4\"")
                                   .arg(longValue));
    const Json edits = FormattingEdits(document, language::PrettyPrintMode::IndentOnly, catalogue);
    const QString formatted = language::PrettyPrintText(
        document.text(), language::PrettyPrintMode::IndentOnly, catalogue);
    ASSERT_EQ(edits.size(), 2u) << edits.dump();
    EXPECT_EQ(edits[0]["range"]["start"]["line"], 1);
    EXPECT_EQ(edits[0]["range"]["end"]["line"], 2);
    EXPECT_EQ(edits[0]["newText"], "  Set V[a] \"1\"\r\n  Set V[b] \"2\"");
    EXPECT_EQ(edits[1]["range"]["start"]["line"], 4);
    EXPECT_EQ(applied(document.text(), fromJson(edits)), formatted);

    // Changes on every other line of a long script: one edit, not one per changed line.
    QString scattered = QStringLiteral("Screen SAPMF02K.0100");
    for (int i = 0; i < 2000; ++i)
        scattered += i % 2 ? QStringLiteral("\r\n  Set V[a%1] \"1\"").arg(i)
                           : QStringLiteral("\r\nSet V[a%1] \"1\"").arg(i);
    const LspDocument many(scattered);
    const Json manyEdits = FormattingEdits(many, language::PrettyPrintMode::IndentOnly, catalogue);
    ASSERT_EQ(manyEdits.size(), 1u);
    EXPECT_EQ(
        applied(scattered, fromJson(manyEdits)),
        language::PrettyPrintText(scattered, language::PrettyPrintMode::IndentOnly, catalogue));
}
