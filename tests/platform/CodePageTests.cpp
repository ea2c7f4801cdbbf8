/*
 * Tests the conversion between UTF-16 text and Windows code pages: the single-byte pages 1250 to
 * 1258 and the multibyte pages 932, 936, 949 and 950. Each direction is checked against exact
 * bytes: decodeAnsi turns bytes into text and flags invalid multibyte sequences, while encodeAnsi
 * and canEncode write "?" for any character a page cannot hold. findUnencodable reports what a
 * save would lose. The last tests pick the default page from a locale name and from LC_ALL,
 * LC_CTYPE and LANG.
 */
#include "platform/CodePage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace tovix::platform;

namespace {

// Bytes 0x00 to 0xFF in order, so index b of a single-byte decode is the character for byte b.
std::string allBytes()
{
    std::string bytes;
    for (int b = 0; b < 256; ++b)
        bytes.push_back(static_cast<char>(b));
    return bytes;
}

} // namespace

TEST(CodePage, SingleBytePagesDecodeEveryByteAndEncodeItBack)
{
    const std::string bytes = allBytes();
    // For each of the nine single-byte pages, all 256 bytes must decode with no invalid flag and
    // ASCII must stay unchanged.
    for (int cp = 1250; cp <= 1258; ++cp) {
        SCOPED_TRACE(cp);
        ASSERT_TRUE(isSupportedCodePage(cp));
        const DecodeResult decoded = decodeAnsi(bytes, cp);
        EXPECT_FALSE(decoded.hadInvalidBytes);
        ASSERT_EQ(decoded.text.size(), 256u);
        // 256 distinct characters means no two bytes share a character; without that, encoding
        // back could not give the original bytes.
        EXPECT_EQ(std::set<char16_t>(decoded.text.begin(), decoded.text.end()).size(), 256u);
        for (int b = 0; b < 0x80; ++b)
            EXPECT_EQ(decoded.text[b], char16_t(b));
        EXPECT_EQ(encodeAnsi(decoded.text, cp), bytes);
        // canEncode must agree with encodeAnsi on every character the page itself produces.
        for (char16_t c : decoded.text)
            EXPECT_TRUE(canEncode(c, cp)) << std::hex << int(c);
    }
}

TEST(CodePage, SingleByteMappingsMatchWindows)
{
    struct Case
    {
        int codePage;
        unsigned char byte;
        char16_t ch;
    };
    // Each case is checked both ways: the one byte decodes to the character, and the character
    // encodes back to that same single byte.
    const Case cases[] = {
        // Bytes that the standard tables leave undefined decode to the C1 control.
        {1252, 0x81, 0x0081},
        {1252, 0x8D, 0x008D},
        {1252, 0x8F, 0x008F},
        {1252, 0x90, 0x0090},
        {1252, 0x9D, 0x009D},
        {1250, 0x83, 0x0083},
        {1251, 0x98, 0x0098},
        {1254, 0x9E, 0x009E},
        {1258, 0x8A, 0x008A},
        {1253, 0x9F, 0x009F},
        {1255, 0x8A, 0x008A},
        {1257, 0x9F, 0x009F},
        // ... or, above 0x9F, to private-use characters.
        {1253, 0xAA, 0xF8F9},
        {1253, 0xD2, 0xF8FA},
        {1253, 0xFF, 0xF8FB},
        {1255, 0xD9, 0xF88D},
        {1255, 0xFF, 0xF896},
        {1257, 0xA1, 0xF8FC},
        {1257, 0xA5, 0xF8FD},
        {1255, 0xCA, 0x05BA},
        // Ordinary characters.
        {1252, 0x80, 0x20AC},
        {1252, 0xE4, 0x00E4},
        {1250, 0x8A, 0x0160},
        {1251, 0xC0, 0x0410},
        {1253, 0xC1, 0x0391},
        {1254, 0xF0, 0x011F},
        {1255, 0xE0, 0x05D0},
        {1256, 0xC7, 0x0627},
        {1257, 0xC0, 0x0104},
        {1258, 0xDE, 0x0303},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.codePage << " byte " << std::hex << int(c.byte));
        const std::string byte(1, static_cast<char>(c.byte));
        EXPECT_EQ(decodeAnsi(byte, c.codePage).text, std::u16string(1, c.ch));
        EXPECT_EQ(encodeAnsi(std::u16string(1, c.ch), c.codePage), byte);
    }
}

TEST(CodePage, CharactersOutsideThePageBecomeQuestionMarks)
{
    struct Case
    {
        const char *name;
        int codePage;
        std::u16string text;
        std::string expected;
    };
    // Each character the page lacks becomes one "?", and a surrogate pair counts as one character,
    // so "x\U0001F600y" gives three bytes. The nul case gives its length of 3 explicitly, so the
    // literal is not cut at the embedded zero.
    const Case cases[] = {
        {"cjk in 1252", 1252, u"a\u4E2Db", "a?b"},
        {"no best fit", 1252, u"\u0100\u0141", "??"},
        {"C1 whose byte is taken", 1252, u"\u0080", "?"},
        {"supplementary pair is one char", 1252, u"x\U0001F600y", "x?y"},
        {"lone surrogates", 1250, std::u16string{u'\xD800', u'a', u'\xDC00'}, "?a?"},
        {"euro in 1251", 1251, u"\u20AC", "\x88"},
        {"greek in 1252", 1252, u"\u03A9", "?"},
        {"nul is kept", 1252, std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(encodeAnsi(c.text, c.codePage), c.expected);
    }
    // canEncode matches the encode cases: U+0100 has no exact byte in 1252, so no best-fit byte is
    // accepted, while U+00FC in 1252 and U+0141 in 1250 do have one.
    EXPECT_FALSE(canEncode(0x4E2D, 1252));
    EXPECT_FALSE(canEncode(0x1F600, 1252));
    EXPECT_FALSE(canEncode(0x0100, 1252));
    EXPECT_TRUE(canEncode(0x00FC, 1252));
    EXPECT_TRUE(canEncode(0x0141, 1250));
}

// Pages outside the supported set (65001, 0, 437) are reported as unsupported but still convert
// with the 1252 table: 0x81 decodes to U+0081 as in 1252, and U+0416 encodes to "?".
TEST(CodePage, UnsupportedCodePageActsAs1252)
{
    EXPECT_FALSE(isSupportedCodePage(65001));
    EXPECT_FALSE(isSupportedCodePage(0));
    EXPECT_EQ(decodeAnsi("\x80\x81", 65001).text, u"\u20AC\u0081");
    EXPECT_EQ(encodeAnsi(u"\u20AC\u0416", 437), "\x80?");
}

TEST(CodePage, MultibyteCharactersBothWays)
{
    struct Case
    {
        int codePage;
        std::u16string text;
        std::string bytes;
    };
    // Single-byte characters and two-byte ones mix in one string; each case must decode without
    // the flag and encode back to the same bytes.
    const Case cases[] = {
        {932, u"A\u65E5\u672C", "A\x93\xFA\x96\x7B"},
        {932, u"\uFF71", "\xB1"},     // half-width katakana: one byte
        {932, u"\u30BD", "\x83\x5C"}, // trail byte 0x5C ("\\") inside a character
        {936, u"\u4E2D\u6587", "\xD6\xD0\xCE\xC4"},
        {936, u"\u20AC", "\x80"},
        {949, u"\uD55C\uAD6D", "\xC7\xD1\xB1\xB9"},
        {950, u"\u4E2D\u6587", "\xA4\xA4\xA4\xE5"},
        {950, u"\u0080", "\x80"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.codePage);
        ASSERT_TRUE(isSupportedCodePage(c.codePage));
        const DecodeResult decoded = decodeAnsi(c.bytes, c.codePage);
        EXPECT_FALSE(decoded.hadInvalidBytes);
        EXPECT_EQ(decoded.text, c.text);
        EXPECT_EQ(encodeAnsi(c.text, c.codePage), c.bytes);
    }
}

TEST(CodePage, MultibyteBytesThatOnlyWindowsDecodes)
{
    struct Case
    {
        int codePage;
        unsigned char byte;
        char16_t ch;
    };
    // Bytes that the standard tables leave undefined but that Windows decodes to a C1 or
    // private-use character. Each byte is wrapped as "a", byte, "b", so a byte wrongly taken as a
    // lead byte would swallow the "b" and fail the text check.
    const Case cases[] = {
        {932, 0x80, 0x0080}, {932, 0xA0, 0xF8F0}, {932, 0xFD, 0xF8F1},
        {932, 0xFE, 0xF8F2}, {932, 0xFF, 0xF8F3}, {936, 0xFF, 0xF8F5},
        {949, 0x80, 0x0080}, {949, 0xFF, 0xF8F7}, {950, 0xFF, 0xF8F8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.codePage << " byte " << std::hex << int(c.byte));
        const std::string bytes = std::string("a") + char(c.byte) + "b";
        const DecodeResult decoded = decodeAnsi(bytes, c.codePage);
        EXPECT_FALSE(decoded.hadInvalidBytes);
        EXPECT_EQ(decoded.text, std::u16string(u"a") + c.ch + u"b");
        // The round trip and canEncode show that these mappings also hold when encoding.
        EXPECT_EQ(encodeAnsi(decoded.text, c.codePage), bytes);
        EXPECT_TRUE(canEncode(c.ch, c.codePage));
    }
}

TEST(CodePage, MultibyteInvalidBytesBecomeReplacementAndAreFlagged)
{
    struct Case
    {
        const char *name;
        int codePage;
        std::string bytes;
        std::u16string text;
    };
    // A lead byte followed by nothing, by a space or line end, or by a byte that is not a valid
    // trail becomes one U+FFFD. The next byte is kept as its own character: "\x81 x" gives U+FFFD,
    // a space and "x".
    const Case cases[] = {
        {"lead byte at the end", 932, "ab\x81", u"ab\uFFFD"},
        {"lead byte before a space", 932, "\x81 x", u"\uFFFD x"},
        {"lead byte before a line end", 936, "\x81\r\nx", u"\uFFFD\r\nx"},
        {"bad trail", 949, "\xB0\x20z", u"\uFFFD z"},
        {"lone lead in 950", 950, "\xA4", u"\uFFFD"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const DecodeResult decoded = decodeAnsi(c.bytes, c.codePage);
        EXPECT_TRUE(decoded.hadInvalidBytes);
        EXPECT_EQ(decoded.text, c.text);
    }
    // ASCII in a multibyte page sets no flag, and empty input gives empty text.
    EXPECT_FALSE(decodeAnsi("plain text", 932).hadInvalidBytes);
    EXPECT_TRUE(decodeAnsi("", 932).text.empty());
}

TEST(CodePage, MultibyteEncodesExactMappingsOnly)
{
    // glibc writes U+00A5 as the byte of "\"; Windows without best fit writes "?".
    EXPECT_EQ(encodeAnsi(u"a\u00A5b\u65E5", 932), "a?b\x93\xFA");
    EXPECT_FALSE(canEncode(0x00A5, 932));
    EXPECT_TRUE(canEncode(0x65E5, 932));
    // In 936 the pair for U+1F600 becomes one "?", so two characters give three bytes; a lone low
    // surrogate in 949 also becomes "?".
    EXPECT_EQ(encodeAnsi(u"\u0416\U0001F600", 936), "\xA7\xA8?");
    EXPECT_EQ(encodeAnsi(std::u16string{u'\xDC00', u'x'}, 949), "?x");
    EXPECT_FALSE(canEncode(0xD800, 950));
    EXPECT_FALSE(canEncode(0x1F600, 932));
    EXPECT_TRUE(canEncode(U'?', 932));
}

// What a save in a code page would lose: counted per character (a surrogate pair is one),
// the first distinct ones kept in text order; "?" itself and text that fits lose nothing.
TEST(CodePage, FindsTheCharactersACodePageCannotHold)
{
    struct Case
    {
        const char *name;
        std::u16string text;
        int codePage;
        std::size_t count;
        std::u32string first;
    };
    // count counts every occurrence, while first lists each distinct character once in text order.
    // "cjk and greek" loses 4 characters but has 3 distinct ones. In "keeps five", all seven are
    // counted but first stops at five when no limit is passed.
    const Case cases[] = {
        {"fits", u"Set V[a] \"\u00E4\u20AC?\"\r", 1252, 0, U""},
        {"cjk and greek in western", u"x \u4E2D\u6587 \u03A9 \u4E2D", 1252, 4, U"\u4E2D\u6587\u03A9"},
        {"greek fits 1253", u"\u03A9\u03B1", 1253, 0, U""},
        {"pair is one character", u"a\U0001F600b\U0001F600", 1250, 2, U"\U0001F600"},
        {"lone surrogate", std::u16string{u'a', char16_t(0xD800), u'b'}, 1252, 1,
         std::u32string(1, char32_t(0xD800))},
        {"multibyte", u"\u65E5\u00A5\u672C\u0416\u03A9", 932, 1, U"\u00A5"},
        {"keeps five", u"\u0100\u0101\u0102\u0103\u0104\u0105\u0106", 1252, 7,
         U"\u0100\u0101\u0102\u0103\u0104"},
    };
    for (const Case &c : cases) {
        const EncodeLoss loss = findUnencodable(c.text, c.codePage);
        EXPECT_EQ(loss.count, c.count) << c.name;
        EXPECT_EQ(loss.first, c.first) << c.name;
        EXPECT_EQ(loss.lossless(), c.count == 0) << c.name;
    }
    // A limit of 1 keeps only the first distinct character.
    EXPECT_EQ(findUnencodable(u"\u4E2D\u6587", 1252, 1).first, U"\u4E2D");
}

TEST(CodePage, MultibyteLongTextRoundTrips)
{
    // Each line holds three two-byte characters, " line" and a CR: 6 + 5 + 1 = 12 bytes, so 20000
    // lines give 240000 bytes.
    std::u16string text;
    for (int i = 0; i < 20000; ++i)
        text += u"\u65E5\u672C\u8A9E line\r";
    const std::string bytes = encodeAnsi(text, 932);
    EXPECT_EQ(bytes.size(), 20000u * 12);
    EXPECT_EQ(decodeAnsi(bytes, 932).text, text);
}

TEST(CodePage, ConvertsOnSeveralThreadsAtOnce)
{
    // The input includes 0x80 and 0xA0, which take the Windows-only mappings, alongside ordinary
    // two-byte characters.
    const std::string bytes = "\x93\xFA\x96\x7B\x8C\xEA \x80\xA0";
    const std::u16string expected = u"\u65E5\u672C\u8A9E \u0080\uF8F0";
    std::vector<int> failures(4, 0);
    std::vector<std::thread> threads;
    // Each thread counts mismatches only in its own slot of failures, so the threads never write a
    // shared counter; any wrong result under concurrent use shows as a nonzero count.
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i) {
                if (decodeAnsi(bytes, 932).text != expected || encodeAnsi(expected, 932) != bytes)
                    ++failures[t];
            }
        });
    }
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(failures, std::vector<int>(4, 0));
}

TEST(CodePage, DefaultFollowsTheLanguageOfTheLocale)
{
    // The language part of the locale picks the page, without regard to case ("JA_jp"). Territory
    // or script decides within a language: zh_TW and zh_HK give 950 and other zh gives 936, while
    // Latin-script Serbian gives 1250 and plain sr_RS 1251. C, POSIX, empty and unknown names give
    // 1252, and "jav" does not match "ja", so the whole language code is compared, not a prefix.
    struct Case
    {
        const char *locale;
        int codePage;
    } cases[] = {
        {"ja_JP.UTF-8", 932},
        {"ja", 932},
        {"zh_CN.UTF-8", 936},
        {"zh_SG", 936},
        {"zh_TW.UTF-8", 950},
        {"zh_HK.Big5-HKSCS", 950},
        {"zh", 936},
        {"ko_KR.EUC-KR", 949},
        {"cs_CZ", 1250},
        {"pl_PL.UTF-8", 1250},
        {"hu_HU", 1250},
        {"sk_SK", 1250},
        {"sl_SI", 1250},
        {"hr_HR", 1250},
        {"ro_RO", 1250},
        {"sq_AL", 1250},
        {"bs_BA", 1250},
        {"sr_RS@latin", 1250},
        {"sr-Latn-RS", 1250},
        {"sr_RS.UTF-8", 1251},
        {"ru_RU.UTF-8", 1251},
        {"uk_UA", 1251},
        {"be_BY", 1251},
        {"bg_BG", 1251},
        {"mk_MK", 1251},
        {"el_GR.UTF-8", 1253},
        {"tr_TR", 1254},
        {"az_AZ", 1254},
        {"he_IL", 1255},
        {"ar_EG.UTF-8", 1256},
        {"fa_IR", 1256},
        {"ur_PK", 1256},
        {"lt_LT", 1257},
        {"lv_LV", 1257},
        {"et_EE", 1257},
        {"vi_VN", 1258},
        {"de_DE.UTF-8", 1252},
        {"en_US", 1252},
        {"pt_BR.ISO-8859-1", 1252},
        {"C", 1252},
        {"C.UTF-8", 1252},
        {"POSIX", 1252},
        {"", 1252},
        {"JA_jp", 932},
        {"hr", 1250},
        {"jav_ID", 1252}, // not "ja"
    };
    for (const Case &c : cases)
        EXPECT_EQ(codePageForLocale(c.locale), c.codePage) << '"' << c.locale << '"';
}

TEST(CodePage, DefaultReadsLcAllThenLcCtypeThenLang)
{
    // Restores the three variables as they were.
    struct Saved
    {
        // Holds nullopt for a variable that was unset, so the destructor can tell unset from
        // set-but-empty and restore exactly that.
        std::vector<std::pair<std::string, std::optional<std::string>>> values;
        Saved()
        {
            for (const char *name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
                const char *v = std::getenv(name);
                values.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
            }
        }
        ~Saved()
        {
            // Runs when the test's scope ends, including after failed EXPECTs, so later tests see
            // the environment as it was.
            for (const auto &[name, value] : values) {
                if (value)
                    setenv(name.c_str(), value->c_str(), 1);
                else
                    unsetenv(name.c_str());
            }
        }
    } saved;
    // The three variables name different languages, so the page returned shows which one was read:
    // LC_ALL first.
    setenv("LANG", "ru_RU.UTF-8", 1);
    setenv("LC_CTYPE", "el_GR.UTF-8", 1);
    setenv("LC_ALL", "ja_JP.UTF-8", 1);
    EXPECT_EQ(defaultAnsiCodePage(), 932);
    setenv("LC_ALL", "", 1); // set but empty: not used
    // With LC_ALL empty, LC_CTYPE's Greek gives 1253.
    EXPECT_EQ(defaultAnsiCodePage(), 1253);
    unsetenv("LC_CTYPE");
    // LC_CTYPE is gone, so LANG's Russian gives 1251; with LANG also unset, nothing remains and
    // the result falls back to 1252.
    EXPECT_EQ(defaultAnsiCodePage(), 1251);
    unsetenv("LANG");
    EXPECT_EQ(defaultAnsiCodePage(), 1252);
}
