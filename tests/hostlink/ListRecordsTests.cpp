/*
 * Checks the record codec without any process involved. DecodeText turns a 120-byte text field
 * into UTF-16 using UTF-8 or code page 1252, and any malformed UTF-8 becomes a fixed error text. A
 * screen element that is encoded and then decoded comes back with its text cut to its field.
 * RecordSize gives each list kind's record length, and 0 for an unknown kind.
 */
#include "hostlink/ListRecords.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace tovix::hostlink;

TEST(ListRecords, TextFieldsFollowTheEncodingFlag)
{
    struct Case
    {
        const char *name;
        std::string bytes; // the 120-byte field's content
        bool ansi;
        std::u16string expected;
    } cases[] = {
        {"UTF-8",
         "Gr\xc3\xb6\xc3\x9f"
         "e",
         false, u"Gr\u00f6\u00dfe"},
        {"ANSI 1252",
         "Gr\xf6\xdf"
         "e",
         true, u"Gr\u00f6\u00dfe"},
        {"invalid UTF-8",
         "Gr\xf6\xdf"
         "e",
         false, u"[UTF-8 Fehler]"},
        {"overlong UTF-8", "\xc0\xaf", false, u"[UTF-8 Fehler]"},
        {"encoded surrogate", "\xed\xa0\x80", false, u"[UTF-8 Fehler]"},
        {"UTF-8 cut inside the text", "ab\xc3", false, u"[UTF-8 Fehler]"},
        {"four-byte UTF-8", "\xf0\x9f\x98\x80", false, u"\U0001F600"},
        // A full field has no terminator; its cut last character is dropped.
        {"full field cut in a character", std::string(119, 'a') + "\xc3", false,
         std::u16string(119, u'a')},
        {"full field", std::string(120, 'b'), false, std::u16string(120, u'b')},
    };
    for (const auto &c : cases) {
        std::uint8_t field[120] = {};
        std::memcpy(field, c.bytes.data(), std::min<std::size_t>(c.bytes.size(), 120));
        // The bytes after the content stay zero, which ends the text; the flag picks which decoder
        // is used.
        EXPECT_EQ(DecodeText(field, 120, {c.ansi, 1252}), c.expected) << c.name;
    }
}

TEST(ListRecords, EncodedRecordsDecodeBackWithTextsCutAtTheirFields)
{
    for (bool ansi : {false, true}) {
        const ListEncoding enc{ansi, 1252};
        // The 200 copies of ä take two bytes each in UTF-8 and one each in 1252.
        ScreenElement e{u"F", std::u16string(200, u'\u00e4'), u"NAME", 3, 4, 5, 6, -7, 8};
        std::uint8_t record[204];
        EncodeScreenElement(e, record, enc);
        const auto back = DecodeScreenElements(record, 1, enc).at(0);
        // 119 bytes hold 119 ANSI characters, or 59 two-byte UTF-8 ones.
        EXPECT_EQ(back.text, std::u16string(ansi ? 119 : 59, u'\u00e4')) << ansi;
        EXPECT_EQ(back.third1, -7);
        EXPECT_EQ(back.name, u"NAME");
    }
    // Kinds 1 to 4 each have their own size, and kind 5 has none.
    EXPECT_EQ(RecordSize(1), 204u);
    EXPECT_EQ(RecordSize(2), 200u);
    EXPECT_EQ(RecordSize(3), 358u);
    EXPECT_EQ(RecordSize(4), 480u);
    EXPECT_EQ(RecordSize(5), 0u);
}
