// The chunked line reader against the whole-file reading: the same lines whatever the chunk
// size (CR LF, a character or a byte-order mark cut at a chunk border), and a stop that ends
// the reading before the next chunk.
#include "tools/ScriptReading.h"

#include "ToolsFixture.h"

#include <gtest/gtest.h>

namespace tovix::tools {
namespace {

using testing::ScriptFolder;

// Collects every line through a ScriptLineReader with a null stop callback ({}) and the given
// chunk size. A failed open, a leftover error or a reported stop fails the calling test, so a null
// callback must never count as a stop.
QStringList readerLines(const QString &path, int codePage, qsizetype chunk)
{
    ScriptLineReader reader(codePage, {}, chunk);
    EXPECT_TRUE(reader.open(path)) << reader.error().toStdString();
    QStringList lines;
    QStringView line;
    while (reader.next(line))
        lines.append(line.toString());
    EXPECT_TRUE(reader.error().isEmpty()) << reader.error().toStdString();
    EXPECT_FALSE(reader.stopped());
    return lines;
}

// Builds a UTF-16 file image: the byte-order mark for the chosen order, then each QChar as its
// high and low byte in that order. So 'a' (0x0061) becomes 00 61 big-endian and 61 00
// little-endian, and a character beyond U+FFFF, already two surrogate QChars, becomes four bytes.
QByteArray utf16(const QString &text, bool bigEndian)
{
    QByteArray bytes(bigEndian ? "\xFE\xFF" : "\xFF\xFE", 2);
    for (QChar c : text) {
        const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
        bytes.append(bigEndian ? hi : lo).append(bigEndian ? lo : hi);
    }
    return bytes;
}

TEST(ScriptLineReader, SameLinesAsWholeFileAtEveryChunkSize)
{
    // Holds CR LF, CR CR LF, a lone CR, LF followed by CR LF, a character UTF-8 writes in two
    // bytes, one outside the BMP (four UTF-8 bytes, a surrogate pair in UTF-16) and a final lone
    // CR, so small chunks split each kind of break and sequence.
    const QString mixed = u"a\r\nb\r\r\nc\rd\n\r\n\u00e9\U0001F600x\r\nlast\r"_qs;
    struct Case
    {
        const char *name;
        QByteArray bytes;
        int codePage;
    };
    const Case cases[] = {
        {"ansi crlf", "Set V[a] \"1\"\r\nif V[a]\r\n\r\nendif\r\n", 1252},
        {"ansi odd breaks", "x\r\r\ny\r\n\rz\n\r\r\r\nend", 1252},
        {"ansi high bytes", "caf\xE9\r\n\xC4\xD6\xDC\r\n", 1252},
        {"utf-8 signature", "\xEF\xBB\xBF" + mixed.toUtf8(), 1252},
        {"utf-8 signature twice", "\xEF\xBB\xBF\xEF\xBB\xBFx\r\n", 1252},
        {"utf-8 cut sequence at the end", "\xEF\xBB\xBFok\r\n\xE2\x82", 1252},
        {"utf-16 le", utf16(mixed, false), 1252},
        {"utf-16 be", utf16(mixed, true), 1252},
        // Shift-JIS: "\x83\x5C" is one character whose second byte is a backslash.
        {"cp932", "\x83\x5C\x82\xA0\r\n\x93\xFA\x96\x7B\r\n\x83\x5C", 932},
        {"empty", "", 1252},
        {"one byte", "x", 1252},
        {"final LF only", "\n", 1252},
    };
    ScriptFolder folder;
    for (const Case &c : cases) {
        const QString path = folder.write(u"s.txt"_qs, c.bytes);
        const ScriptText whole = ReadScriptText(path, c.codePage);
        ASSERT_TRUE(whole.ok);
        const QStringList expected = SplitScriptLines(whole.text);
        // With chunk 1 a border falls between every two bytes, and the other small sizes shift the
        // borders. 16 and 1 << 20 (1,048,576) read these short files in a few chunks or one, and
        // every size must give the lines of SplitScriptLines.
        for (qsizetype chunk : {1, 2, 3, 4, 5, 7, 16, 1 << 20}) {
            // The streamed message is built only on a failure and calls readerLines again;
            // percent-encoding everything but the '|' separator makes CR, LF and non-ASCII
            // characters visible.
            EXPECT_EQ(readerLines(path, c.codePage, chunk), expected)
                << c.name << ", chunk " << chunk << ": "
                << readerLines(path, c.codePage, chunk)
                       .join(u'|')
                       .toUtf8()
                       .toPercentEncoding("|")
                       .toStdString()
                << " expected "
                << expected.join(u'|').toUtf8().toPercentEncoding("|").toStdString();
        }
    }
}

TEST(ScriptLineReader, WholeFileReadAsLfGivesTheSameTextForCrLf)
{
    // The CR LF pairs go in one pass; a lone CR stays.
    const QString text = DecodeFileBytes("a\r\nb\r\r\nc\rd\r\n\r\n", 1252, nullptr);
    // Trace: "b\r\r\n" keeps its first CR and turns the pair into LF, "c\rd" keeps the lone CR,
    // and the last two pairs become "\n\n".
    EXPECT_EQ(text, u"a\nb\r\nc\rd\n\n"_qs);
}

TEST(ScriptLineReader, StopEndsTheReadingBeforeTheNextChunk)
{
    ScriptFolder folder;
    QByteArray big;
    // 4000 lines of 14 to 17 bytes, 66,890 bytes in all, so the file spans seventeen chunks of
    // 4096.
    for (int i = 0; i < 4000; ++i)
        big += "Set V[a] \"" + QByteArray::number(i) + "\"\r\n";
    const QString path = folder.write(u"big.txt"_qs, big);
    constexpr qsizetype kChunk = 4096;
    bool stopNow = false;
    int asked = 0;
    ScriptLineReader reader(
        1252,
        [&] {
            ++asked;
            return stopNow;
        },
        kChunk);
    ASSERT_TRUE(reader.open(path));
    QStringView line;
    ASSERT_TRUE(reader.next(line));
    EXPECT_EQ(line, u"Set V[a] \"0\""_qs);
    EXPECT_EQ(reader.bytesRead(), std::uint64_t(kChunk)); // the first chunk, without asking
    EXPECT_EQ(asked, 0);
    // The stop comes: the lines already read come out, then nothing more is read.
    stopNow = true;
    // The lines decoded from the first chunk still come out; only when they run out is the
    // callback asked, and its true leaves bytesRead at one chunk.
    int more = 0;
    while (reader.next(line))
        ++more;
    EXPECT_TRUE(reader.stopped());
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(reader.bytesRead(), std::uint64_t(kChunk));
    EXPECT_LT(more, 4000);
    EXPECT_TRUE(reader.error().isEmpty());

    // A stop that never comes: every line.
    ScriptLineReader all(
        1252, [] { return false; }, kChunk);
    ASSERT_TRUE(all.open(path));
    int lines = 0;
    while (all.next(line))
        ++lines;
    EXPECT_EQ(lines, 4000);
    // With a stop that stays false every chunk is read, so bytesRead reaches the file size.
    EXPECT_EQ(all.bytesRead(), std::uint64_t(big.size()));
}

TEST(ScriptLineReader, RefusalsSayWhy)
{
    ScriptFolder folder;
    ScriptLineReader missing(1252);
    EXPECT_FALSE(missing.open(folder.file(u"none.txt"_qs)));
    EXPECT_FALSE(missing.error().isEmpty());
    QStringView line;
    EXPECT_FALSE(missing.next(line));

    const QString path = folder.write(u"s.txt"_qs, "12345678\n");
    ScriptLineReader tooLarge(1252);
    // The second argument caps the size: the 9-byte file is over 4 bytes, so open refuses it and
    // gives a reason.
    EXPECT_FALSE(tooLarge.open(path, 4));
    EXPECT_FALSE(tooLarge.error().isEmpty());
}

} // namespace
} // namespace tovix::tools
