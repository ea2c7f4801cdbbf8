/*
 * Tests the script pretty-printer: the free function PrettyPrintText, the PrettyPrinter object
 * that remembers its last result, position mapping, insertion into a script and the listing of
 * changed lines. Each print gets its own helpcollect catalogue. Where call parameter names matter,
 * a GridDescriber is attached with SetCallDescriber so that the printer can ask for them. Every
 * script literal here separates its lines with a lone CR. The golden-file cases are read from the
 * test data folder, and the rest are tables or scripts built in code.
 */
#include "language/PrettyPrinter.h"

#include "language/helpcollect.h"
#include "support/GoldenFile.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace tovix::language;

namespace {

// The catalogue has no call describer, so call parameter names stay as written (see
// CallParametersFollowTheRuntime). The default mode, IndentOnly, changes only indentation in the
// cases below.
QString prettyPrint(QStringView text, PrettyPrintMode mode = PrettyPrintMode::IndentOnly)
{
    helpcollect catalogue;
    return PrettyPrintText(text, mode, catalogue);
}

// Returns an empty array when the file cannot be opened, so a missing expected file is used below
// as empty text instead of stopping the test here.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Answers every call with the parameter names "Row" and "Column".
class GridDescriber : public CallDescriber
{
public:
    // Every call text the printer asks about, in the order asked, so a test can check how many
    // questions a print makes.
    QStringList asked;
    CallDescription DescribeCall(const QString &callText) override
    {
        asked << callText;
        // Every call is answered as known with the same two names, whatever its text.
        return {CallResult::Known, {}, {QStringLiteral("Row"), QStringLiteral("Column")}};
    }
};

} // namespace

// Golden files: <name>.txt beside <name>.mode<N>.expected; a mismatch writes
// <name>.mode<N>.expected.new for review. The same text with the editor control's CR line
// breaks must give the same lines, and printing the output again must change nothing.
TEST(PrettyPrinterTest, GoldenFilesInEveryMode)
{
    // TOVIX_TEST_DATA_DIR is a string literal macro, joined with the folder name at compile time.
    const QDir dir(QStringLiteral(TOVIX_TEST_DATA_DIR "/prettyprint"));
    const QStringList inputs = dir.entryList({QStringLiteral("*.txt")}, QDir::Files);
    // An empty folder would let the loop below pass without checking anything, so at least one
    // input is required.
    ASSERT_FALSE(inputs.isEmpty());
    for (const QString &input : inputs) {
        const QString text = QString::fromUtf8(readAll(dir.filePath(input)));
        // Each integer from 0 to 3 is converted straight to PrettyPrintMode, one golden file per
        // value.
        for (int mode = 0; mode <= 3; ++mode) {
            // A fresh describer and catalogue for each mode, so one run's recorded questions never
            // mix with another's.
            GridDescriber describer;
            helpcollect catalogue;
            catalogue.SetCallDescriber(&describer);
            const QString actual = PrettyPrintText(text, PrettyPrintMode(mode), catalogue);
            // chopped(4) drops ".txt". For "calls.txt" in mode 2 the base is "calls.mode2".
            const QString base = input.chopped(4) + QStringLiteral(".mode%1").arg(mode);
            // These bytes are read separately because the CR-only comparison below needs the
            // expected text itself.
            const QByteArray expected = readAll(dir.filePath(base + QStringLiteral(".expected")));
            EXPECT_TRUE(tovix::testing::MatchesGoldenFile(
                dir.filePath(base + QStringLiteral(".expected")), actual.toUtf8()));
            // Both the input and the expected text have CRLF turned into a lone CR, so the printer
            // must give the same lines and keep the line-break style of its input.
            QString crOnly = text;
            crOnly.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
            QString expectedCr = QString::fromUtf8(expected);
            expectedCr.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
            EXPECT_EQ(PrettyPrintText(crOnly, PrettyPrintMode(mode), catalogue), expectedCr)
                << base.toStdString();
            // Printing the output a second time in the same mode must return it unchanged.
            EXPECT_EQ(PrettyPrintText(actual, PrettyPrintMode(mode), catalogue), actual)
                << base.toStdString();
        }
    }
}

TEST(PrettyPrinterTest, IndentRules)
{
    struct Case
    {
        const char *name;
        const char16_t *input;
        const char16_t *expected;
    };
    // A level is two spaces. The expectations show several rules. Screen opens a level for the
    // lines after it and sets the level again, so lines before it, including a comment directly
    // above it, stay at the left. Using lines after a Call sit one level deeper, with their own
    // leading tabs replaced. Lines after one ending in " _" get one extra level. Surplus endif
    // lines leave the level at zero. A line of blanks becomes empty, while a tab inside a line
    // stays.
    const Case cases[] = {
        {"if inside Screen", u"Screen a.1\rif Q[x]\rdel F[a]\relse\rdel F[b]\rendif",
         u"Screen a.1\r  if Q[x]\r    del F[a]\r  else\r    del F[b]\r  endif"},
        {"comment before Screen", u"del F[a]\rif V[a]\r// next\rScreen b.2\rdel F[c]",
         u"del F[a]\rif V[a]\r// next\rScreen b.2\r  del F[c]"},
        {"Using one level deeper", u"Call \"f\"\rusing A = [a]\r\tusing B = [b]\rdel F[x]",
         u"Call \"f\"\r  using A = [a]\r  using B = [b]\rdel F[x]"},
        {"continuation", u"pos F[a] _\r(1,2) _\r-box\rdel F[b]",
         u"pos F[a] _\r  (1,2) _\r  -box\rdel F[b]"},
        {"more endif than if", u"endif\rendif\rdel F[a]\rif V[a]\rdel F[b]",
         u"endif\rendif\rdel F[a]\rif V[a]\r  del F[b]"},
        {"blank line and tabs inside", u"if V[a]\r \t \rdel\tF[a]\rendif",
         u"if V[a]\r\r  del\tF[a]\rendif"},
        {"empty text", u"", u""},
    };
    // Each failure message names its case.
    for (const Case &c : cases)
        EXPECT_EQ(prettyPrint(c.input), QString::fromUtf16(c.expected)) << c.name;
}

// Nested ifs thousands deep: indentation stops growing at kMaxIndentLevel, the nesting is
// still counted (the closing lines come back out level by level), and the output stays
// within a bound proportional to the script.
TEST(PrettyPrinterTest, DeepNestingIndentsNoFurtherThanTheLimit)
{
    // Both depths are far beyond kMaxIndentLevel, which shows the cap does not depend on how deep
    // the script goes.
    for (const int depth : {10'000, 200'000}) {
        SCOPED_TRACE(depth);
        QString script;
        for (int i = 0; i < depth; ++i)
            script += QStringLiteral("if V[a]\r");
        script += QStringLiteral("del F[a]");
        for (int i = 0; i < depth; ++i)
            script += QStringLiteral("\rendif");
        // depth if lines, one del line and depth endif lines. For 10,000 that is 20,001 lines.
        const qsizetype lines = 2 * qsizetype(depth) + 1;

        const QString out = prettyPrint(script);
        // Each line gains at most 2 * kMaxIndentLevel spaces. Indentation that grew with depth
        // would break this bound at once.
        ASSERT_LE(out.size(), script.size() + lines * 2 * kMaxIndentLevel);
        const QList<QStringView> outLines = QStringView(out).split(u'\r');
        // The line count must equal the input's, so no line was added or merged.
        ASSERT_EQ(outLines.size(), lines);
        const QString deepest = QString(2 * kMaxIndentLevel, u' ');
        // outLines[0] is the first if at level 0, and the second if is at level 1.
        EXPECT_EQ(outLines[1], QStringLiteral("  if V[a]"));
        EXPECT_EQ(outLines[kMaxIndentLevel], deepest + QStringLiteral("if V[a]"));
        // outLines[depth] is the del line, still at the cap.
        EXPECT_EQ(outLines[depth], deepest + QStringLiteral("del F[a]"));
        // With k = kMaxIndentLevel, the endif at index lines-1-j sits at level j for each j < k.
        // So index lines-k is at level k-1 and index lines-k-1 is the last at the cap, which shows
        // the depth was counted past the cap.
        EXPECT_EQ(outLines[lines - kMaxIndentLevel - 1], deepest + QStringLiteral("endif"));
        EXPECT_EQ(outLines[lines - kMaxIndentLevel],
                  QString(2 * kMaxIndentLevel - 2, u' ') + QStringLiteral("endif"));
        EXPECT_EQ(outLines.back(), QStringLiteral("endif"));
    }
}

TEST(PrettyPrinterTest, SpellingModes)
{
    struct Case
    {
        PrettyPrintMode mode;
        const char16_t *input;
        const char16_t *expected;
    };
    // The second case shows that Capitalized mode gives if, pos and endif in lower case, and that
    // the pos line is indented as in IndentOnly. Options are respelled with their "=" or "-" kept,
    // as in Size= and -Readonly.
    const Case cases[] = {
        {PrettyPrintMode::Capitalized, u"inputfield (1,1) \"a\" (1,5) size=3 -readonly",
         u"Inputfield (1,1) \"a\" (1,5) Size=3 -Readonly"},
        {PrettyPrintMode::Capitalized, u"IF V[a]\rPOS F[a] (1,1)\rENDIF",
         u"if V[a]\r  pos F[a] (1,1)\rendif"},
        {PrettyPrintMode::AsInDocu, u"INPUTFIELD (1,1) \"a\" (1,5) -READONLY",
         u"InputField (1,1) \"a\" (1,5) -readOnly"},
        {PrettyPrintMode::LowerCase, u"InputField (1,1) \"A\" (1,5) -readOnly",
         u"inputfield (1,1) \"A\" (1,5) -readonly"},
        // Only catalogue keywords; comments and strings keep their letters.
        {PrettyPrintMode::LowerCase, u"// Note -readOnly\rMessage \"-OK\" -OK // -OK",
         u"// Note -readOnly\rmessage \"-OK\" -ok // -OK"},
        // An option is a whole word: "or" is not respelled inside "order".
        {PrettyPrintMode::Capitalized, u"if V[a] or order", u"if V[a] Or order"},
        // Continuation lines are not statements of their own.
        {PrettyPrintMode::LowerCase, u"Text F[a] _\rTEXT -BORDER", u"text F[a] _\r  TEXT -BORDER"},
    };
    // The failure message shows the input line.
    for (const Case &c : cases)
        EXPECT_EQ(prettyPrint(c.input, c.mode), QString::fromUtf16(c.expected))
            << QString::fromUtf16(c.input).toStdString();
}

TEST(PrettyPrinterTest, CallParametersFollowTheRuntime)
{
    GridDescriber describer;
    helpcollect catalogue;
    catalogue.SetCallDescriber(&describer);
    // ROW and column match the describer's names regardless of case. They take its spelling in
    // AsInDocu and become lower case in LowerCase. xrow is no parameter name and stays. CallVB
    // comes from the catalogue.
    const QString line = QStringLiteral("callvb r = m.G.Click ROW:=1 column:=2 xrow:=3");
    EXPECT_EQ(PrettyPrintText(line, PrettyPrintMode::AsInDocu, catalogue),
              u"CallVB r = m.G.Click Row:=1 Column:=2 xrow:=3");
    EXPECT_EQ(PrettyPrintText(line, PrettyPrintMode::LowerCase, catalogue),
              u"callvb r = m.G.Click row:=1 column:=2 xrow:=3");
    // One question per print, holding only the call target between "=" and the first parameter.
    EXPECT_EQ(describer.asked, QStringList({"m.G.Click", "m.G.Click"}));
    // Without a runtime the names stay as written.
    helpcollect offline;
    // The keyword is still lowered from the catalogue, but with no describer the parameter names
    // are left alone.
    EXPECT_EQ(PrettyPrintText(line, PrettyPrintMode::LowerCase, offline),
              u"callvb r = m.G.Click ROW:=1 column:=2 xrow:=3");
}

TEST(PrettyPrinterTest, RememberedTextIsNotProcessedAgain)
{
    helpcollect catalogue;
    // Keeps its last result and mode across Run calls.
    PrettyPrinter printer;
    const auto first =
        printer.Run(u"if V[a]\rdel F[a]\rendif", PrettyPrintMode::IndentOnly, catalogue);
    ASSERT_TRUE(first);
    // Given its own last result in the same mode, Run returns nullopt, meaning there is nothing to
    // do.
    EXPECT_EQ(printer.Run(*first, PrettyPrintMode::IndentOnly, catalogue), std::nullopt);
    // Another mode, or an edited text, is printed again.
    EXPECT_TRUE(printer.Run(*first, PrettyPrintMode::LowerCase, catalogue));
    // An appended character makes the text differ from the remembered result, so it is printed
    // again.
    EXPECT_TRUE(printer.Run(*first + u'x', PrettyPrintMode::LowerCase, catalogue));
}

TEST(PrettyPrinterTest, SelectionFollowsItsLine)
{
    const QString before = QStringLiteral("if V[a]\r      del F[a]\rendif");
    const QString after = prettyPrint(before);
    ASSERT_EQ(after, u"if V[a]\r  del F[a]\rendif");
    // Position 18 is 4 characters past the start of "del" under the old 6-space indent. It maps to
    // the same offset under the new 2-space indent: 8 + 2 + 4 = 14.
    EXPECT_EQ(MapPrettyPrintPosition(before, after, 8 + 6 + 4), 8 + 2 + 4); // inside "del"
    // Position 11 lies inside removed indentation and maps to 10, the line's first non-blank
    // character.
    EXPECT_EQ(MapPrettyPrintPosition(before, after, 8 + 3), 8 + 2);         // in the indent
    // Positions on a line whose indent did not change stay where they were.
    EXPECT_EQ(MapPrettyPrintPosition(before, after, 3), 3);                 // first line
    // The end maps to the end: 28 before, 24 after.
    EXPECT_EQ(MapPrettyPrintPosition(before, after, before.size()), after.size());
}

TEST(PrettyPrinterTest, InsertionIntoTheScript)
{
    helpcollect catalogue;
    const QString text = QStringLiteral("if V[a]\r  del F[a]\rendif");
    // "endif" begins at 8 + 10 + 1 = 19.
    const qsizetype caret = text.indexOf(u"endif");
    // With false, the text goes in exactly as given, with no indentation added.
    const ScriptInsertion plain = InsertIntoScript(text, caret, u"pos F[b] (1,1)\r", false,
                                                   PrettyPrintMode::IndentOnly, catalogue);
    EXPECT_EQ(plain.text, u"if V[a]\r  del F[a]\rpos F[b] (1,1)\rendif");
    // The caret moves past the 15 inserted characters, 14 for the statement and 1 for its CR.
    EXPECT_EQ(plain.caret, caret + 15);
    // The zero-based lines touched run from the inserted line to the endif line the caret ends on.
    EXPECT_EQ(plain.firstLine, 2);
    EXPECT_EQ(plain.lastLine, 3);

    // With true, the inserted line is indented inside the if. LowerCase leaves this already
    // lower-case text alone.
    const ScriptInsertion reformatted = InsertIntoScript(text, caret, u"pos F[b] (1,1)\r", true,
                                                         PrettyPrintMode::LowerCase, catalogue);
    EXPECT_EQ(reformatted.text, u"if V[a]\r  del F[a]\r  pos F[b] (1,1)\rendif");
    // After the indentation is added, the caret still lands just before endif.
    EXPECT_EQ(reformatted.text.mid(reformatted.caret), u"endif");
    EXPECT_EQ(reformatted.lastLine, 3);

    // PrettyPrintChanges compares the two texts line by line and lists only the lines that differ,
    // each with its new text.
    const auto changes = PrettyPrintChanges(plain.text, reformatted.text);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].line, 2);
    EXPECT_EQ(changes[0].text, u"  pos F[b] (1,1)");
}
