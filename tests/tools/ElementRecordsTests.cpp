// The tree of elements: records of lines, the listing by selection and filters, the store.
#include "tools/ElementRecords.h"

#include "language/DocumentCheck.h"
#include "ToolsFixture.h"

#include <gtest/gtest.h>

namespace tovix::tools {
namespace {

using testing::ScriptFolder;

ElementRecord record(const char *line)
{
    return ElementRecordOfLine(QString::fromUtf8(line), 1, u"/s.txt"_qs,
                               language::CheckerCatalogue());
}

// Quoted texts become values in order, including the value of process=, and "(1,1)" becomes a
// position; a pushbutton falls in category 3. The comment after // keeps its leading space, and
// the "(x)" inside it is not taken as a position. A line that is wholly a comment has no keyword
// and category -1.
TEST(ElementRecords, RecordOfLine)
{
    const ElementRecord push = record("pushbutton (1,1) \"OK\" \"/n\" process=\"a.txt\"");
    EXPECT_EQ(push.keyword, u"pushbutton"_qs);
    EXPECT_EQ(push.values, (QStringList{u"OK"_qs, u"/n"_qs, u"a.txt"_qs}));
    EXPECT_EQ(push.positions, QStringList{u"(1,1)"_qs});
    EXPECT_EQ(push.category, 3);

    const ElementRecord del = record("del F[Name] // hide (x)");
    EXPECT_EQ(del.screenElements, QStringList{u"F[Name]"_qs});
    EXPECT_TRUE(del.hasComment);
    EXPECT_EQ(del.comment, u" hide (x)"_qs);
    EXPECT_TRUE(del.positions.isEmpty()); // behind the comment

    EXPECT_TRUE(record("// del F[Name]").keyword.isEmpty());
    EXPECT_EQ(record("// del F[Name]").category, -1);
    // An odd number of quotes: no positions.
    EXPECT_TRUE(record("pos F[a] (1,1) \"x").positions.isEmpty());
    // Nested brackets are counted; every "[" gives an element, the inner one too.
    EXPECT_EQ(record("set V[a[1]] \"x\"").screenElements, (QStringList{u"V[a[1]]"_qs, u"a[1]"_qs}));
}

// Values keep the raw text. The XML escapes <, >, & and ' as entities and writes the control
// character \x01 as '?'. The document starts with the declaration followed by the script and
// filename elements.
TEST(ElementRecords, SpecialCharactersSurviveAndXmlIsEscaped)
{
    ElementRecord r = record("text F[a] \"<b> & 'c'\"");
    EXPECT_EQ(r.values, QStringList{u"<b> & 'c'"_qs});
    const QString xml = ElementsXml(u"/s.txt"_qs, {r, record("title \"a\x01z\"")});
    EXPECT_TRUE(xml.contains(u"<value>&lt;b&gt; &amp; &apos;c&apos;</value>"_qs));
    EXPECT_TRUE(xml.contains(u"<value>a?z</value>"_qs)); // a control character cannot be XML
    EXPECT_TRUE(xml.startsWith(
        u"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><script>  <filename>"_qs));
}

// With sameFolder, main.txt and other.txt are searched (2); subfolders adds sub/deep.txt (3).
// These give six records: del, pushbutton, if and set from main.txt, since unknownword gives none,
// plus one del from each other file. Selection {3,-1,-1} picks category 3 alone, and {0,0,-1}
// picks keyword 0 of category 0, which is the three dels. The first filter matches "f[two" against
// F[Two] ignoring case. The third filter finds only the record from sub/deep.txt. The store is
// then compared with the plain listing on 4 selections times 3 filter sets, 12 listings in all.
TEST(ElementRecords, ListingSelectionAndFilters)
{
    ScriptFolder folder;
    const QString main =
        folder.write(u"main.txt"_qs, "del F[One]\npushbutton (1,1) \"OK\"\nif V[x]\n"
                                     "set V[a] \"ok\"\nunknownword \"x\"\n");
    folder.write(u"other.txt"_qs, "del F[Two]\n");
    folder.write(u"sub/deep.txt"_qs, "del F[Three]\n");

    // A missing file lists nothing, even with the folder option.
    ElementSearchOptions o(1252);
    o.file = folder.file(u"missing.txt"_qs);
    o.sameFolder = true;
    EXPECT_TRUE(ElementSearchFiles(o).isEmpty());

    o.file = main;
    EXPECT_EQ(ElementSearchFiles(o).size(), 2);
    o.subfolders = true;
    EXPECT_EQ(ElementSearchFiles(o).size(), 3);
    std::vector<ElementRecord> records;
    for (const QString &f : ElementSearchFiles(o))
        ASSERT_TRUE(ReadElementRecords(f, 1252, language::CheckerCatalogue(), records));

    const auto keywords = [&](const std::vector<int> &rows) {
        QStringList out;
        for (int i : rows)
            out.append(records[size_t(i)].keyword + u':' +
                       QString::number(records[size_t(i)].line));
        return out;
    };
    // Everything, in tree order: layout (del), screen elements, flow control, actions.
    const std::vector<int> all = ListElements(records, {}, {});
    EXPECT_EQ(keywords(all).size(), 6);
    EXPECT_EQ(keywords(all).front(), u"del:1"_qs);
    EXPECT_EQ(keywords(all).back(), u"set:4"_qs);
    // One category; one keyword of it.
    EXPECT_EQ(keywords(ListElements(records, {3, -1, -1}, {})), QStringList{u"pushbutton:2"_qs});
    EXPECT_EQ(ListElements(records, {0, 0, -1}, {}).size(), 3u);
    // Filters are contained, ignoring case; "ok" finds "OK".
    EXPECT_EQ(keywords(ListElements(records, {}, {{}, u"ok"_qs, {}})),
              (QStringList{u"pushbutton:2"_qs, u"set:4"_qs}));
    EXPECT_EQ(ListElements(records, {}, {u"f[two"_qs, {}, {}}).size(), 1u);
    EXPECT_EQ(ListElements(records, {}, {{}, {}, u"DEEP"_qs}).size(), 1u);

    // The compact store gives the same records and the same listings.
    ElementRecordStore store;
    for (const ElementRecord &r : records)
        store.add(r);
    for (const ElementSelection &selection :
         {ElementSelection{}, ElementSelection{3, -1, -1}, ElementSelection{0, 0, -1},
          ElementSelection{-1, -1, 1}}) {
        for (const ElementFilters &filters : {ElementFilters{}, ElementFilters{{}, u"ok"_qs, {}},
                                              ElementFilters{{}, {}, u"DEEP"_qs}})
            EXPECT_EQ(ListElements(store, selection, filters),
                      ListElements(records, selection, filters));
    }
}

// The four records are added 40 times, 160 in all, and entry i must equal records[i % 4]. They
// hold a 70,000-character value, an empty value, a 100,000-character comment ending in U+FFFF, and
// a record carrying only a file and an error. Every field must come back unchanged, along with the
// store's own category.
TEST(ElementRecords, StoreKeepsEveryTextWhole)
{
    // Empty and long texts (over 65,534 characters), lists, a comment, an error, two files.
    ElementRecord big = record("pushbutton (1,1) \"OK\" F[a] // note");
    big.values.append(QString(70000, u'v'));
    big.values.append(QString());
    big.comment = QString(100000, u'c') + QChar(0xFFFF);
    ElementRecord failed;
    failed.file = u"/other.txt"_qs;
    failed.error = u"cannot be read"_qs;
    const std::vector<ElementRecord> records{record("del F[x] (1,2)"), big, failed,
                                             record("set V[a] \"\"")};
    ElementRecordStore store;
    for (int round = 0; round < 40; ++round) // past one block
        for (const ElementRecord &r : records)
            store.add(r);
    ASSERT_EQ(store.size(), 160);
    for (qsizetype i = 0; i < store.size(); ++i) {
        const ElementRecord &want = records[size_t(i % 4)];
        const ElementRecord got = store.at(i);
        EXPECT_EQ(got.file, want.file);
        EXPECT_EQ(got.line, want.line);
        EXPECT_EQ(got.keyword, want.keyword);
        EXPECT_EQ(got.screenElements, want.screenElements);
        EXPECT_EQ(got.values, want.values);
        EXPECT_EQ(got.hasComment, want.hasComment);
        EXPECT_EQ(got.comment, want.comment);
        EXPECT_EQ(got.positions, want.positions);
        EXPECT_EQ(got.category, want.category);
        EXPECT_EQ(got.keywordIndex, want.keywordIndex);
        EXPECT_EQ(got.error, want.error);
        EXPECT_EQ(store.category(i), want.category);
    }
}

} // namespace
} // namespace tovix::tools
