// Colouring: golden files (input beside its expected runs; a mismatch writes .new) and the
// rules that the golden file does not show well on their own.
#include "language/Colouring.h"
#include "language/helpcollect.h"
#include "support/GoldenFile.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

namespace tovix::language {
namespace {

QChar letterOf(ColourClass c)
{
    static const char kLetters[] = "PTSQRCKNIO";
    return QChar::fromLatin1(kLetters[int(c)]);
}

// One line per script line: each run as <letter>[text], underlines as ~[text].
QString render(const QStringList &lines, const std::vector<LineColours> &colours)
{
    QString out;
    for (const LineColours &lc : colours) {
        const QString &text = lines[lc.line];
        out += QString::number(lc.line + 1) + u':';
        for (const ColourSpan &s : lc.spans)
            out += u' ' + QString(letterOf(s.colour)) + u'[' + text.mid(s.start, s.length) + u']';
        for (const auto &[from, length] : lc.underlines)
            out += QStringLiteral(" ~[") + text.mid(from, length) + u']';
        out += u'\n';
    }
    return out;
}

struct Fixture
{
    helpcollect catalogue;
    ColourKeywords keywords{catalogue};
    CallDescriptionCache calls;
};

QStringList readLines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(f.readAll());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (text.endsWith(u'\n'))
        text.chop(1);
    return text.split(u'\n');
}

std::vector<LineColours> colourAll(const QStringList &lines, const ColourContext &context)
{
    return ColourLines([&](int i) { return lines[i]; }, int(lines.size()), 0, -1, context);
}

TEST(Colouring, GoldenFiles)
{
    const QDir dir(QStringLiteral(TOVIX_TEST_DATA_DIR "/colouring"));
    const QStringList inputs = dir.entryList({QStringLiteral("*.txt")}, QDir::Files);
    ASSERT_FALSE(inputs.isEmpty());
    for (const QString &name : inputs) {
        SCOPED_TRACE(name.toStdString());
        Fixture fx;
        // The runtime knows one call target in these files.
        fx.calls.store(QStringLiteral("mirelo.GridControl.GetRowCount"),
                       {CallResult::Known, {}, {QStringLiteral("row"), QStringLiteral("col")}});
        const std::vector<ErrorMark> errors{{15, QStringLiteral("unknownword")}};
        const ColourContext context{fx.keywords, &fx.calls, &errors};
        const QStringList lines = readLines(dir.filePath(name));
        const QString actual = render(lines, colourAll(lines, context));
        const QString expectedPath = dir.filePath(QString(name).replace(".txt", ".colours"));
        EXPECT_TRUE(tovix::testing::MatchesGoldenFile(expectedPath, actual.toUtf8()));

        // Colouring each line on its own (as typing does) gives the same runs: no state
        // leaks from one statement into the next.
        for (int i = 0; i < lines.size(); ++i) {
            const auto single =
                ColourLines([&](int l) { return lines[l]; }, int(lines.size()), i + 1, i, context);
            const auto whole = colourAll(lines, context);
            for (const LineColours &lc : single) {
                if (lc.line == i) {
                    EXPECT_EQ(lc.spans, whole[i].spans) << "line " << i + 1;
                }
            }
        }
    }
}

TEST(Colouring, CallTargetsFollowTheDescription)
{
    struct Case
    {
        int code;
        const char *coloured; // the Option run on the target
    } cases[] = {{0, "a.b.Method"}, {13, "a"}, {14, "a.b"}, {-1, ""}, {7, ""}};
    const QString line = QStringLiteral("CallVB x = a.b.Method p:=1");
    for (const Case &c : cases) {
        Fixture fx;
        fx.calls.store(QStringLiteral("a.b.Method"), {CallResult(c.code), {}, {}});
        const ColourContext context{fx.keywords, &fx.calls, nullptr};
        const auto colours = ColourStatement({line}, 0, context);
        QString coloured;
        for (const ColourSpan &s : colours[0].spans) {
            if (s.colour == ColourClass::Option && s.start == 11)
                coloured = line.mid(s.start, s.length);
        }
        EXPECT_EQ(coloured, QString::fromLatin1(c.coloured)) << "code " << c.code;
    }
}

TEST(Colouring, UnknownCallsAreAskedForOnceAndStayUncoloured)
{
    Fixture fx;
    const ColourContext context{fx.keywords, &fx.calls, nullptr};
    const QStringList lines{QStringLiteral("CallVBasync mirelo.TextControl.GetText"),
                            QStringLiteral("CallVB mirelo.TextControl.GetText")};
    const auto colours = colourAll(lines, context);
    EXPECT_EQ(colours[0].spans.back().colour, ColourClass::Text);
    EXPECT_EQ(fx.calls.takeWanted(), QStringList{QStringLiteral("mirelo.TextControl.GetText")});
    EXPECT_TRUE(fx.calls.takeWanted().isEmpty());
    EXPECT_EQ(CallTargetOf(u"CallVB"), QString());
    EXPECT_EQ(CallTargetOf(u"Set V[a] 1"), QString());
    EXPECT_EQ(CallTargetOf(u"callvb r=  x.y"), QString("x.y"));
}

TEST(Colouring, CommentNeedsBalancedQuotesAndBrackets)
{
    struct Case
    {
        const char *line;
        int start; // -1: no comment
    } cases[] = {
        {"Set V[a] 1 // c", 11},
        {"Set V[a] \"http://x\"", -1},
        {"Set V[a] \"x\" // c", 13},
        {"Set V[a//b] 1", -1},
        {"// all", 0},
        {"", -1},
    };
    for (const Case &c : cases) {
        const ColourSpan s = FindComment(QString::fromLatin1(c.line));
        EXPECT_EQ(s.length > 0 ? s.start : -1, c.start) << c.line;
    }
}

// A line of 100,000 slashes that are no comment (inside a string, or behind an open "["):
// the comment found is the one after them. The search is linear; its speed is measured by
// the colouring benchmark.
TEST(Colouring, CommentAfterManySlashesThatAreNone)
{
    const QString slashes(100000, u'/');
    struct Case
    {
        const char *name;
        QString line;
        int start; // -1: no comment
    } cases[] = {
        {"in a string", QStringLiteral("Set V[a] \"") + slashes + QStringLiteral("\" // c"),
         100012},
        {"behind an open bracket", QStringLiteral("Set V[a") + slashes + QStringLiteral("] // c"),
         100009},
        {"string never closed", QStringLiteral("Set V[a] \"") + slashes, -1},
        {"all of them a comment", slashes, 0},
    };
    for (const Case &c : cases) {
        const ColourSpan s = FindComment(c.line);
        EXPECT_EQ(s.length > 0 ? s.start : -1, c.start) << c.name;
    }
    // The whole statement colours the same way: the tail is a comment, the slashes a string.
    Fixture fx;
    const ColourContext context{fx.keywords, nullptr, nullptr};
    const auto colours = ColourStatement({cases[0].line}, 0, context);
    ASSERT_EQ(colours.size(), 1u);
    ASSERT_FALSE(colours[0].spans.empty());
    EXPECT_EQ(colours[0].spans.back(), (ColourSpan{100012, 4, ColourClass::Comment}));
    EXPECT_EQ(colours[0].spans[colours[0].spans.size() - 3],
              (ColourSpan{9, 100002, ColourClass::String}));
}

TEST(Colouring, KeywordCacheAgreesWithTheCatalogue)
{
    Fixture fx;
    for (const char *word : {"InputField", "inputfield", "INPUTFIELD", "set", "Set", "nothing",
                             "inputfiel", "endif"}) {
        const QString w = QString::fromLatin1(word);
        EXPECT_EQ(fx.keywords.find(w), fx.catalogue.FindKeywordIndex(w)) << word;
    }
}

} // namespace
} // namespace tovix::language
