#include "lsp/LspDocument.h"

#include <gtest/gtest.h>

using tovix::lsp::LspDocument;
using tovix::lsp::Position;
using tovix::lsp::Range;

// CR LF, CR and LF all end a line; VT does not; positions past a line's end, past the last
// line or inside a CR LF pair mean the line's (or the text's) end.
TEST(LspDocument, LinesAndPositions)
{
    const LspDocument doc(QStringLiteral("ab\r\ncd\ref\ngh\vij"));
    ASSERT_EQ(doc.lineCount(), 4);
    EXPECT_EQ(doc.lineText(0), u"ab");
    EXPECT_EQ(doc.lineText(1), u"cd");
    EXPECT_EQ(doc.lineText(2), u"ef");
    EXPECT_EQ(doc.lineText(3), u"gh\vij");
    struct Case
    {
        Position position;
        qsizetype offset;
    };
    const Case cases[] = {
        {{0, 0}, 0},  {{0, 2}, 2},   {{0, 3}, 2},  {{1, 1}, 5},  {{2, 0}, 7},
        {{3, 5}, 15}, {{3, 99}, 15}, {{9, 0}, 15}, {{-1, 4}, 0}, {{1, -3}, 4},
    };
    for (const Case &c : cases)
        EXPECT_EQ(doc.offsetOf(c.position), c.offset)
            << c.position.line << ":" << c.position.character;
    EXPECT_EQ(doc.positionOf(3).line, 0); // the LF of CR LF still belongs to line 0
    EXPECT_EQ(doc.positionOf(3).character, 2);
    EXPECT_EQ(doc.positionOf(7).line, 2);
    EXPECT_EQ(doc.lineBreak(), u"\r\n");
    EXPECT_EQ(LspDocument(QStringLiteral("a\rb\r\n")).lineBreak(), u"\r");
}

// Incremental changes edit only what they name; the other line ends stay as they were.
TEST(LspDocument, IncrementalChangesKeepLineEnds)
{
    LspDocument doc(QStringLiteral("one\r\ntwo\rthree\nfour"));
    doc.replace(Range{{1, 1}, {2, 2}}, QStringLiteral("X\nY"));
    EXPECT_EQ(doc.text(), u"one\r\ntX\nYree\nfour");
    doc.replace(Range{{0, 3}, {1, 0}}, QString()); // joins lines 0 and 1
    EXPECT_EQ(doc.text(), u"onetX\nYree\nfour");
    doc.replace(Range{{2, 4}, {2, 4}}, QStringLiteral("\r\n"));
    EXPECT_EQ(doc.text(), u"onetX\nYree\nfour\r\n");
    EXPECT_EQ(doc.lineCount(), 4);
    doc.replace(Range{{7, 0}, {1, 0}}, QStringLiteral("!")); // reversed, past the end
    EXPECT_EQ(doc.text(), u"onetX\n!");
}

// A change scans only the lines around it again: after thousands of random changes made of
// CR, LF and letters (breaks joined and split at both ends of a change) the lines are those
// of the same text read afresh.
TEST(LspDocument, LineIndexFollowsChanges)
{
    std::uint32_t state = 12345;
    const auto next = [&state](std::uint32_t bound) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % bound;
    };
    const auto randomText = [&](int length) {
        QString text;
        for (int i = 0; i < length; ++i)
            text += QChar(u"ab\r\n"[next(4)]);
        return text;
    };
    LspDocument doc(randomText(200));
    for (int round = 0; round < 5000; ++round) {
        const Position a{int(next(uint(doc.lineCount()) + 1)), int(next(6))};
        const Position b{int(next(uint(doc.lineCount()) + 1)), int(next(6))};
        doc.replace(Range{a, b}, randomText(int(next(5))));
        const LspDocument fresh(doc.text());
        ASSERT_EQ(doc.lineCount(), fresh.lineCount()) << round;
        for (int line = 0; line < fresh.lineCount(); ++line)
            ASSERT_EQ(doc.lineStart(line), fresh.lineStart(line)) << round << " line " << line;
    }
}
