#include "language/DocumentCheck.h"

#include "language/CheckerTexts.h"
#include "language/CheckReport.h"

#include "core/ScriptFile.h"
#include "core/UiText.h"
#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>

using namespace tovix::language;

namespace {

class DocumentCheck : public ::testing::Test
{
protected:
    void SetUp() override { tovix::core::setUiTextProvider(CheckerEnglishText); }
    void TearDown() override { tovix::core::setUiTextProvider({}); }

    // "line:column message | detail" per row, as the error list would show them.
    static std::string rows(const QString &text, int codePage = 1252)
    {
        QStringList out;
        const auto records = CheckDocument(text, QStringLiteral("s.txt"), codePage);
        for (const SyntaxErrorRecord &r : records)
            EXPECT_EQ(r.filePath, u"s.txt");
        for (const CheckRow &row : MakeCheckRows(records, QStringLiteral("s.txt")))
            out.append(QStringLiteral("%1:%2 %3 | %4")
                           .arg(row.line)
                           .arg(row.column)
                           .arg(row.record.message, row.record.detail));
        return out.join(u'\n').toStdString();
    }
    static std::string lines(const QStringList &expected)
    {
        return expected.join(u'\n').toStdString();
    }
};

} // namespace

TEST_F(DocumentCheck, SeveralRecordsPerLineInCheckOrderAndNestingLast)
{
    const QString text = QStringLiteral("if V[x]\r\ninputfeld \"abc (\r\nSet V[x] 'a'\r\n");
    const auto records = CheckDocument(text, QStringLiteral("s.txt"), 1252);
    QStringList keys;
    for (const SyntaxErrorRecord &r : records)
        keys.append(QStringLiteral("%1 %2").arg(r.line).arg(r.messageKey));
    EXPECT_EQ(keys, (QStringList{"2 keywordnotfound", "2 ismissing", "2 ismissing",
                                 "3 wrongquotationchar", "1 ifwithoutendif"}));
    // The rows are in line order.
    EXPECT_EQ(rows(text).substr(0, 12), "1:1 IF witho");
}

TEST_F(DocumentCheck, LineBreaksAndSoftBreaks)
{
    // CR, LF and CR LF each end a line; VT does not (the editor shows it inside the line).
    EXPECT_EQ(rows(QStringLiteral("Set V[x] 1\r\nSet V[y] 2\rSet V[z] 3\ninputfeld")),
              lines(QStringList{"4:1 Keyword not found | inputfeld   ->   inputfield   ?"}));
    EXPECT_EQ(
        rows(QStringLiteral("Set V[x] 1\vinputfeld\rendif")),
        lines(QStringList{"2:1 ENDIF without IF | (Hint: Line number is only a supposition)"}));
    EXPECT_TRUE(rows(QString()).empty());
    EXPECT_TRUE(rows(QStringLiteral("\r\n\r\n")).empty());
}

TEST_F(DocumentCheck, ContinuedStatementsAreCheckedAsOne)
{
    // Reported on the first line; the column counts in the line where the token stands.
    EXPECT_EQ(
        rows(QStringLiteral("Set V[a] 1\rInputField (1,1) _\r  \"Label\" _\r\tsise=10\rendif _")),
        lines((QStringList{"2:2 Option not found: sise= | sise=   ->   size=   ?",
                           "5:1 ENDIF without IF | (Hint: Line number is only a supposition)"})));
    const auto records =
        CheckDocument(QStringLiteral("InputField (1,1) _\r  \"L\" sise=1"), QString(), 1252);
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].line, 1);
    EXPECT_EQ(records[0].positionLine, 2);
    EXPECT_EQ(records[0].positionColumn, 6);
    // A continuation line is an empty line for the nesting check: this endif is absorbed.
    EXPECT_EQ(
        rows(QStringLiteral("if V[x] _\rendif")),
        lines(QStringList{"1:1 IF without ENDIF | (Hint: Line number is only a supposition)"}));
    // The continuation mark inside a string or a comment does not join.
    EXPECT_EQ(rows(QStringLiteral("Set V[x] \"a _\"\rinputfeld")),
              "2:1 Keyword not found | inputfeld   ->   inputfield   ?");
    // A last line that continues has nothing to join.
    EXPECT_TRUE(rows(QStringLiteral("Set V[x] 1 _")).empty());
}

TEST_F(DocumentCheck, ColumnsCountCodePointsOfThePhysicalLine)
{
    // Leading blanks removed for the checks still count, and a character outside the basic
    // plane is one column.
    EXPECT_EQ(rows(QStringLiteral("\t  Image (1,1) \"\U0001F600\" -bad")),
              lines(QStringList{"1:20 Option not found: -bad | -bad -> dial= ?"}));
}

TEST_F(DocumentCheck, CharactersTheCodePageLacksBecomeQuestionMarks)
{
    const QString text = QStringLiteral("Set V[x] \u201Eabc");
    EXPECT_EQ(rows(text, 1252),
              lines(QStringList{"1:10 Please use straight double quotation marks \" | \u201Eabc"}));
    EXPECT_TRUE(rows(text, 932).empty()); // Shift-JIS has no U+201E: the check sees "?"
}

// Bad input never crashes or hangs the check; the expected rows show it still reads sense.
TEST_F(DocumentCheck, BadInput)
{
    const qsizetype mega = 4 * 1024 * 1024;
    QString binary;
    for (int i = 0; i < 70000; ++i)
        binary.append(QChar(char16_t((i * 7919) % 0xFFFF)));
    struct Case
    {
        const char *name;
        QString text;
        int minRows;
        int maxRows;
    };
    const Case cases[] = {
        {"zero characters", QString(1000, QChar(0)), 1, 1},
        {"binary", binary, 1, 100000},
        {"lone surrogates",
         QStringLiteral("Set V[x] ") + QChar(0xD800) + QChar(0xDC00).unicode() + QChar(0xDFFF), 0,
         0},
        {"megabytes of blanks", QString(mega, u' ') + QStringLiteral("\rSet V[x] 1"), 0, 0},
        {"one word of megabytes", QString(mega, u'a'), 1, 1},
        // "=" alone is valid, "==" is not an option
        {"megabytes of equals signs", QStringLiteral("Set ") + QString(mega, u'='), 1, 1},
        // valid all along, and the last one lacks its value
        {"megabytes of value options",
         QStringLiteral("Set ") + QStringLiteral("table.=").repeated(mega / 7), 1, 1},
        {"megabytes of flags",
         QStringLiteral("Set ") + QStringLiteral("-upperCase ").repeated(mega / 11), 0, 0},
        {"megabytes of brackets", QStringLiteral("Set ") + QString(mega, u'['), 1, 1},
        {"megabytes of comments", QStringLiteral("Set V[x] 1 ") + QString(mega, u'/'), 0, 0},
        {"megabytes of quotes", QStringLiteral("Set ") + QString(mega + 1, u'"'), 1, 1},
        {"many continuation lines",
         QStringLiteral("Set V[x] _\r").repeated(100000) + QStringLiteral("1"), 0, 0},
    };
    for (const Case &t : cases) {
        SCOPED_TRACE(t.name);
        const qsizetype n = CheckDocument(t.text, QString(), 1252).size();
        EXPECT_GE(n, t.minRows);
        EXPECT_LE(n, t.maxRows);
    }
}

TEST(CheckReport, RowsAreSortedAndRepeatedRowsDropped)
{
    SyntaxErrorRecord a;
    a.line = 5;
    a.detail = QStringLiteral("x");
    a.message = QStringLiteral("first");
    SyntaxErrorRecord b = a;
    b.message = QStringLiteral("second"); // same line and detail: dropped
    SyntaxErrorRecord c = a;
    c.line = 2; // a statement of lines 2 and 3, the error on its continuation line
    c.startPos = 3;
    c.positionLine = 3;
    c.positionColumn = 3;
    c.detail = QStringLiteral("tab\there");
    SyntaxErrorRecord d = a;
    d.line = 7;
    d.message = d.detail = QStringLiteral("] is missing");
    const QList<CheckRow> rows = MakeCheckRows({a, b, c, d}, QStringLiteral("p.txt"));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].line, 2);
    EXPECT_EQ(FormatCheckRow(rows[0]), u"p.txt:3:4: first: tab?here");
    EXPECT_EQ(FormatCheckRow(rows[1]), u"p.txt:5:1: first: x");
    EXPECT_EQ(FormatCheckRow(rows[2]), u"p.txt:7:1: ] is missing") << "the same text once";
}

// A long script is checked in stretches on several threads: the records must be those of the
// one-stretch check, whatever the line breaks, continued statements and nesting at the cuts.
TEST_F(DocumentCheck, FileCheckedPieceByPieceGivesTheRecordsOfTheLoadedText)
{
    // Statements continued over piece borders, CR pairs, CR LF, LF and CR, nesting over the
    // whole file, in ANSI, UTF-8 (with bytes that are no UTF-8) and code page 932.
    const QByteArray pieces[] = {"Screen SAPMF02K.0110",
                                 "if V[a]",
                                 "  Titel \"x\"",
                                 "  PushButton (toolbar) \"Go\" _",
                                 "    size=(1,14 -noIcon",
                                 "else",
                                 "  Set V[b] \"open",
                                 "endif",
                                 "endif",
                                 "",
                                 "Text (1,1) \"a\" _",
                                 "_",
                                 "  -border",
                                 "if Q[x]",
                                 "Set V[c] \"caf\xC3\xA9\" _",
                                 "  \"\x83\x5C\"",
                                 "del F[x] // \xFF\xFE"};
    const QByteArray breaks[] = {"\r\n", "\n", "\r", "\r\r\n", "\r\r\r"};
    QByteArray body;
    for (int i = 0; i < 700; ++i)
        body += pieces[i % std::size(pieces)] + breaks[(i / 3) % std::size(breaks)];
    const SyntaxPatterns patterns = PrepareSyntaxPatterns(CheckerCatalogue());
    const auto show = [](const QList<SyntaxErrorRecord> &records) {
        std::string out;
        for (const SyntaxErrorRecord &r : records)
            out += std::to_string(r.line) + ":" + std::to_string(r.startPos) + ":" +
                   std::to_string(r.positionLine) + ":" + std::to_string(r.positionColumn) + " " +
                   r.detail.toStdString() + "\n";
        return out;
    };
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("s.txt"));
    struct Case
    {
        const char *name;
        QByteArray bytes;
        int codePage;
    };
    const Case cases[] = {
        {"ansi", body + "else\r\nendif", 1252},
        {"utf-8", "\xEF\xBB\xBF" + body + "if x _", 1252},
        {"cp932", body, 932},
        {"empty", "", 1252},
        {"one line", "if x", 1252},
    };
    for (const Case &c : cases) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.bytes);
        file.close();
        const tovix::core::ScriptLoad load = tovix::core::loadScriptFile(path, c.codePage);
        ASSERT_TRUE(load.ok());
        const std::string whole =
            show(CheckDocumentInParts(patterns, load.text, QStringLiteral("s"), c.codePage, 1));
        if (c.bytes.size() > 1000)
            ASSERT_GT(std::count(whole.begin(), whole.end(), '\n'), 100);
        for (qsizetype piece : {1, 2, 3, 5, 64, 1000, 1 << 20}) {
            SCOPED_TRACE(std::string(c.name) + ", piece " + std::to_string(piece));
            const FileCheck checked = CheckScriptFile(patterns, path, QStringLiteral("s"),
                                                      c.codePage, UINT64_MAX, piece, 2);
            ASSERT_TRUE(checked.ok());
            EXPECT_EQ(show(checked.records), whole);
            EXPECT_EQ(checked.encoding, load.encoding);
            EXPECT_EQ(checked.hadInvalidBytes, load.hadInvalidBytes);
        }
    }
    // Refusals: no file, over the cap, UTF-16.
    EXPECT_FALSE(CheckScriptFile(patterns, folder.filePath(QStringLiteral("none.txt")),
                                 QStringLiteral("s"), 1252, UINT64_MAX)
                     .ok());
    EXPECT_EQ(CheckScriptFile(patterns, path, QStringLiteral("s"), 1252, 2).fileRead.status,
              tovix::platform::FileReadStatus::TooLarge);
    QFile utf16(path);
    ASSERT_TRUE(utf16.open(QIODevice::WriteOnly | QIODevice::Truncate));
    utf16.write("\xFF\xFEi\0f\0");
    utf16.close();
    const FileCheck refused =
        CheckScriptFile(patterns, path, QStringLiteral("s"), 1252, UINT64_MAX);
    EXPECT_FALSE(refused.ok());
    EXPECT_FALSE(refused.refusal.isEmpty());
}

TEST_F(DocumentCheck, StretchesOnThreadsGiveTheRecordsOfOneStretch)
{
    const QStringList pieces = {
        QStringLiteral("Screen SAPMF02K.0110"),
        QStringLiteral("if V[a]"),
        QStringLiteral("  Titel \"x\""),
        QStringLiteral("  PushButton (toolbar) \"Go\" _"),
        QStringLiteral("    size=(1,14 -noIcon"),
        QStringLiteral("else"),
        QStringLiteral("  Set V[b] \"open"),
        QStringLiteral("endif"),
        QStringLiteral("endif"),
        QStringLiteral(""),
        QStringLiteral("Text (1,1) \"a\" _"),
        QStringLiteral("_"),
        QStringLiteral("  -border"),
        QStringLiteral("if Q[x]"),
    };
    const QString breaks[] = {QStringLiteral("\r\n"), QStringLiteral("\n"), QStringLiteral("\r")};
    QString text;
    for (int i = 0; i < 3000; ++i)
        text += pieces[i % pieces.size()] + breaks[(i / 7) % 3];
    text += QStringLiteral("else\r\nendif"); // no break at the end

    const SyntaxPatterns patterns = PrepareSyntaxPatterns(CheckerCatalogue());
    const auto show = [](const QList<SyntaxErrorRecord> &records) {
        std::string out;
        for (const SyntaxErrorRecord &r : records)
            out += std::to_string(r.line) + ":" + std::to_string(r.startPos) + " " +
                   r.detail.toStdString() + "\n";
        return out;
    };
    const std::string one =
        show(CheckDocumentInParts(patterns, text, QStringLiteral("s"), 1252, 1));
    ASSERT_GT(std::count(one.begin(), one.end(), '\n'), 500);
    for (int parts : {2, 3, 7, 64}) {
        SCOPED_TRACE(parts);
        EXPECT_EQ(show(CheckDocumentInParts(patterns, text, QStringLiteral("s"), 1252, parts)),
                  one);
    }
    // Texts too short to cut, and texts that are one continued statement.
    for (const QString &small :
         {QString(), QStringLiteral("\r\n"), QStringLiteral("if x _\r\n_\r\n_")}) {
        EXPECT_EQ(show(CheckDocumentInParts(patterns, small, QStringLiteral("s"), 1252, 4)),
                  show(CheckDocumentInParts(patterns, small, QStringLiteral("s"), 1252, 1)));
    }
}
