// HostLink against the runtime simulator: published fields, list fetches and their faults,
// text queries, path resolution, posted commands and the editor's lifecycle writes.
#include "LinkFixture.h"

using namespace tovix::hostlink;
using namespace tovix::platform;
using nlohmann::json;
using tovix::language::CallResult;
using tovix::testing::LinkTest;

namespace {

// Builds record i of the simulator's list: odd i give type F and even i type T; for i = 13 that is
// row 2, column 3, second {13, -13} and third {0, 6}.
json element(int i)
{
    // Texts with umlauts, a text that is cut at its field's end, negative numbers.
    std::string text = "Feld \xc3\xa4\xc3\xb6\xc3\xbc " + std::to_string(i);
    // Every hundredth record (0, 100, …, 900) gets 130 characters, more than the text field keeps,
    // so the cut is exercised.
    if (i % 100 == 0)
        text = std::string(130, 'x');
    return {{"type", i % 2 ? "F" : "T"}, {"text", text},     {"name", "FIELD_" + std::to_string(i)},
            {"row", i / 10 + 1},         {"column", i % 10}, {"second", {i, -i}},
            {"third", {0, i % 7}}};
}

// The record HostLink must decode for element(i): the same strings converted from UTF-8, with the
// text cut to 119 units; the 130 x's become 119 x's.
ScreenElement expected(int i)
{
    ScreenElement e;
    e.type = i % 2 ? u"F" : u"T";
    std::u16string text;
    Utf8ToUtf16(element(i)["text"].get<std::string>(), text);
    // The cut is taken in UTF-16 units, which matches the field's bytes only because the over-long
    // texts are all ASCII.
    e.text = text.substr(0, 119);
    Utf8ToUtf16("FIELD_" + std::to_string(i), e.name);
    e.row = i / 10 + 1;
    e.column = i % 10;
    e.second1 = i;
    e.second2 = -i;
    e.third2 = i % 7;
    return e;
}

// Ten of these thousand records carry the over-long text.
json thousandElements()
{
    json list = json::array();
    for (int i = 0; i < 1000; ++i)
        list.push_back(element(i));
    return list;
}

} // namespace

// Open succeeds with no simulator running, and every later call must report no runtime or no data.
TEST_F(LinkTest, WithoutRuntimeEveryRequestReturnsAtOnceWithoutData)
{
    ASSERT_TRUE(m_link.Open());
    EXPECT_EQ(m_link.RuntimeWindow(), 0u);
    EXPECT_FALSE(m_link.RuntimeRunning());
    EXPECT_FALSE(m_link.FetchList(ListKind::ScreenElements));
    EXPECT_EQ(m_link.ListCount(ListKind::ScreenElements), 0);
    // A question that looks like an answer is not read back as one.
    const auto answer = m_link.QueryText(u"E13 looks like an answer");
    EXPECT_EQ(answer.result, CallResult::NoAnswer);
    EXPECT_TRUE(answer.fields.empty());
    // Without a runtime, resolution still strips the quotes and the options and returns the bare
    // name.
    EXPECT_EQ(m_link.ResolveScriptPath(u"\"sapwr:ZSCRIPT\" -x", false), u"sapwr:ZSCRIPT");
    EXPECT_FALSE(m_link.PostRuntimeCommand(kCommandRefresh));
    // A wysiwyg send that nobody answers yields 0.
    EXPECT_EQ(m_link.SendWysiwyg(1, 1), 0);
    EXPECT_FALSE(m_link.RuntimeWantsAnsiFiles());
}

TEST_F(LinkTest, PublishedFieldsAreRead)
{
    // Slot 2 of the directories is empty and not in use; the accessors below count from 1, so
    // scriptDirectory(1) is the array's first entry.
    StartSim({{"version", {{"year", 2023}, {"quarter", 2}, {"patch", 7}, {"beta", 3}}},
              {"scriptDirectories", {"/s/one", "", "/s/three", "/s/four"}},
              {"scriptDirectoriesInUse", {true, false, true, false}},
              {"secondScriptDirectories", {"/second/one"}},
              {"directoryMode", true},
              {"sapGui", {{"release", "8000"}, {"patch", "4"}, {"further", "x"}}},
              {"ansiTexts", true}});
    EXPECT_TRUE(m_link.RuntimeRunning());
    const auto v = m_link.RuntimeVersion();
    EXPECT_EQ(std::tie(v.year, v.quarter, v.patch, v.beta), std::make_tuple(2023u, 2u, 7u, 3u));
    // The comparisons treat 2023.2.7 as at least itself, not greater than itself, and below
    // 2023.3.0.
    EXPECT_TRUE(v.AtLeast(2023, 2, 7));
    EXPECT_FALSE(v.GreaterThan(2023, 2, 7));
    EXPECT_FALSE(v.AtLeast(2023, 3, 0));
    // The block accessors read the shared block directly rather than going through a request.
    LinkBlock &b = *m_link.Block();
    EXPECT_EQ(b.scriptDirectory(1), "/s/one");
    EXPECT_EQ(b.scriptDirectory(3), "/s/three");
    EXPECT_TRUE(b.scriptDirectoryInUse(3));
    EXPECT_FALSE(b.scriptDirectoryInUse(4));
    EXPECT_EQ(b.secondScriptDirectory(1), "/second/one");
    EXPECT_TRUE(b.directoryMode());
    EXPECT_EQ(b.sapGuiRelease(), "8000");
    EXPECT_EQ(b.sapGuiFurther(), "x");
    // The scenario's ansiTexts flag is what the link reports as the runtime wanting ANSI files.
    EXPECT_TRUE(m_link.RuntimeWantsAnsiFiles());
}

TEST_F(LinkTest, ThousandScreenElementsInChunksOfSevenDecodeExactly)
{
    // With 7 records per chunk, 1000 records need 143 chunks (142 full and one of 6), so records
    // that straddle chunk edges are checked as well.
    StartSim({{"chunkSize", 7}, {"screenElements", thousandElements()}});
    ASSERT_TRUE(m_link.FetchList(ListKind::ScreenElements));
    EXPECT_EQ(m_link.ListCount(ListKind::ScreenElements), 1000);
    // 204 bytes is the screen-element record size, the same value RecordSize(1) returns.
    EXPECT_EQ(m_link.ListItemSize(ListKind::ScreenElements), 204);
    const auto elements = m_link.ScreenElements();
    ASSERT_EQ(elements.size(), 1000u);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(elements[i], expected(i)) << "element " << i;

    // A refresh reuses the kind's buffer.
    const std::uint8_t *before = m_link.ListData(ListKind::ScreenElements);
    ASSERT_TRUE(m_link.FetchList(ListKind::ScreenElements));
    EXPECT_EQ(m_link.ListData(ListKind::ScreenElements), before);
    // The capacity is exactly count × record size: 1000 × 204 = 204,000 bytes.
    EXPECT_EQ(m_link.ListCapacity(ListKind::ScreenElements), 1000u * 204);
}

TEST_F(LinkTest, OtherKindsAndAnsiTextsDecode)
{
    // With ansiTexts set, the list texts travel in the single-byte encoding, and each decoded text
    // must still equal the original Unicode.
    StartSim(
        {{"ansiTexts", true},
         {"screenElements",
          {{{"type", "T"},
            {"text", "Gr\xc3\xb6\xc3\x9f"
                     "e"},
            {"name", "L"}}}},
         {"gridColumns", {{{"type", "Column"}, {"title", "Men\xc3\xa4"}, {"name", "MENGE"}}}},
         {"toolbarButtons",
          {{{"type", "Button"},
            {"text", "Sichern"},
            {"name", "SAVE"},
            {"toolbar", "12"},
            {"secondText", "Zweiter"},
            {"iconId", "@2L@"},
            {"further", "ABCD"}}}},
         {"tableColumns",
          {{{"name", "TC"}, {"title", "Position"}, {"field", "tovix_POSNR"}, {"further", "f"}}}}});
    ASSERT_TRUE(m_link.FetchList(ListKind::ScreenElements));
    EXPECT_EQ(m_link.ScreenElements().at(0).text, u"Gr\u00f6\u00dfe");
    ASSERT_TRUE(m_link.FetchList(ListKind::GridColumns));
    EXPECT_EQ(m_link.GridColumns().at(0), (GridColumn{u"Column", u"Men\u00e4", u"MENGE"}));
    ASSERT_TRUE(m_link.FetchList(ListKind::ToolbarButtons));
    EXPECT_EQ(m_link.ToolbarButtons().at(0),
              (ToolbarButton{u"Button", u"Sichern", u"SAVE", u"12", u"Zweiter", u"@2L@", u"ABCD"}));
    ASSERT_TRUE(m_link.FetchList(ListKind::TableColumns));
    EXPECT_EQ(m_link.TableColumns().at(0), (TableColumn{u"TC", u"Position", u"tovix_POSNR", u"f"}));
    // Kinds 0 and 5 lie outside the four list kinds, so the fetch refuses them.
    EXPECT_FALSE(m_link.FetchList(ListKind(0)));
    EXPECT_FALSE(m_link.FetchList(ListKind(5)));
}

// A forged runtime reports a huge list and hands it over one record per chunk: the fetch is
// bounded in bytes before it asks for any chunk, and in time however many chunks remain;
// between chunks the link's yield runs (the editor turns its event loop there).
TEST_F(LinkTest, ForgedListIsBoundedInBytesAndTime)
{
    // Only three real records exist; the faults make the simulator claim far more than it has.
    json elements = json::array();
    for (int i = 0; i < 3; ++i)
        elements.push_back(element(i));
    // The counter is shared by both blocks; the first block must leave it at 0.
    int yields = 0;
    {
        // 65,536 records of 204 bytes: more than a list may hold.
        tovix::testing::SimProcess sim;
        ASSERT_TRUE(sim.Start({{"chunkSize", 1},
                               {"screenElements", elements},
                               {"faults", {{"count", 65536}, {"chunkCount", 1}}}},
                              m_ns))
            << sim.error();
        HostLink link;
        link.SetFetchYield([&] { ++yields; });
        // 65,536 × 204 = 13,369,344 bytes exceeds kMaxListBytes, so the fetch fails on the
        // reported header, before any yield.
        EXPECT_FALSE(link.FetchList(ListKind::ScreenElements));
        EXPECT_EQ(yields, 0) << "chunks were asked for";
        // The buffer was not grown to the claimed size.
        EXPECT_LE(link.ListCapacity(ListKind::ScreenElements), kMaxListBytes);
        sim.Terminate();
    }
    {
        // 40,000 records fit, but at one per chunk they would take 40,000 round trips.
        tovix::testing::SimProcess sim;
        ASSERT_TRUE(sim.Start({{"chunkSize", 1},
                               {"screenElements", elements},
                               {"faults", {{"count", 40000}, {"chunkCount", 1}}}},
                              m_ns))
            << sim.error();
        HostLink link;
        // 40,000 × 204 = 8,160,000 bytes passes the byte bound, so only the deadline can stop this
        // fetch.
        link.SetFetchDeadline(300);
        link.SetFetchYield([&] { ++yields; });
        EXPECT_FALSE(link.FetchList(ListKind::ScreenElements));
        EXPECT_GT(yields, 0);
        // A complete transfer of 40,000 chunks would yield 39,999 times between them, so fewer
        // yields show the fetch stopped early.
        EXPECT_LT(yields, 39999) << "the fetch ran to its end";
        // A fetch that stops early keeps no partial list.
        EXPECT_EQ(link.ListCount(ListKind::ScreenElements), 0);
        // A fetch asked for from within the yield (a second request while one runs) fails.
        bool nested = true;
        // The new yield replaces the counter; nested records whether a fetch started while another
        // is running succeeded.
        link.SetFetchYield([&] { nested = link.FetchList(ListKind::GridColumns); });
        // The outer result is not checked; only the nested one matters here.
        link.FetchList(ListKind::ScreenElements);
        EXPECT_FALSE(nested);
        sim.Terminate();
    }
}

// What a faulty or changing runtime reports ends the fetch as a failure, at once.
TEST_F(LinkTest, FaultyListAnswersFailTheFetch)
{
    // Each case gets a fresh simulator and link, so one fault cannot carry over into the next
    // case.
    struct Case
    {
        const char *name;
        json faults;
    } cases[] = {
        {"sequence changes mid-transfer", {{"changeSequenceAtChunk", 2}}},
        {"sequence changes on the last chunk", {{"changeSequenceAtChunk", 5}}},
        {"chunk count 0", {{"zeroChunkAt", 1}}},
        {"negative chunk count", {{"chunkCount", -3}}},
        {"chunk larger than the data area", {{"chunkCount", 100000}}},
        {"negative item count", {{"count", -5}}},
        {"absurd item count", {{"count", 2000000000}}},
        {"empty list", {{"count", 0}}},
        {"item size not the record size", {{"itemSize", 100}}},
        {"absurd item size", {{"itemSize", 2000000000}}},
    };
    json elements = json::array();
    // 40 records in chunks of 7 make 6 chunks: five of 7 and one of 5.
    for (int i = 0; i < 40; ++i)
        elements.push_back(element(i));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        tovix::testing::SimProcess sim;
        ASSERT_TRUE(
            sim.Start({{"chunkSize", 7}, {"screenElements", elements}, {"faults", c.faults}}, m_ns))
            << sim.error();
        HostLink link;
        EXPECT_FALSE(link.FetchList(ListKind::ScreenElements));
        // 40 × 204 = 8,160 bytes; staying under this shows that no buffer was sized from a forged
        // count or item size.
        EXPECT_LE(link.ListCapacity(ListKind::ScreenElements),
                  40u * 204); // nothing huge was allocated
        sim.Terminate();
    }
}

TEST_F(LinkTest, TextQueriesAndCallDescriptions)
{
    // The entries cover three answer forms: S with tab-separated lines, E13 with a message, and an
    // unrecognised letter; the line without a tab adds no field.
    StartSim({{"callDescriptions",
               {{"Tovix.Demo.Add", "S\n0\ta\tInt32\n1\tb\tInt32\nno tab here\n"},
                {"Tovix.Demo", "E13 only the class is known"},
                {"Odd", "X whatever"}}}});
    auto ok = m_link.QueryText(u"Tovix.Demo.Add");
    EXPECT_EQ(ok.result, CallResult::Known);
    EXPECT_EQ(ok.fields, (std::vector<std::u16string>{u"a", u"b"}));
    auto err = m_link.QueryText(u"Tovix.Demo");
    // The E13 form maps to FirstPartKnown, and the text after the code becomes the message.
    EXPECT_EQ(err.result, CallResult::FirstPartKnown);
    EXPECT_EQ(err.message, u"only the class is known");
    EXPECT_EQ(m_link.QueryText(u"Odd").result, CallResult::NoAnswer);
    // A name the simulator has no entry for gives 99, which is outside the named results, so it is
    // compared as an int.
    EXPECT_EQ(int(m_link.QueryText(u"Unknown.Call").result), 99);
    EXPECT_NE(m_sim.Record().find("query Tovix.Demo.Add"), std::string::npos);
}

TEST_F(LinkTest, ScriptPathResolution)
{
    // The table is keyed by the exact string the link sends, so each key also shows the form in
    // which the name is sent.
    StartSim({{"pathResolutions",
               {{"SAPWR:ZSCRIPT", "/local/ZSCRIPT.txt"},
                {"plain.txt", "/resolved/plain.txt"},
                {"\"sapmr:Q\" x", "/older/Q.txt"}}}});
    // Cut at the closing quote; the prefix test ignores case.
    EXPECT_EQ(m_link.ResolveScriptPath(u"\"SAPWR:ZSCRIPT\" options", false), u"/local/ZSCRIPT.txt");
    // A local name is not sent unless resolution is forced.
    EXPECT_EQ(m_link.ResolveScriptPath(u"plain.txt", false), u"plain.txt");
    // Forcing resolution sends the bare name and takes the simulator's answer.
    EXPECT_EQ(m_link.ResolveScriptPath(u"plain.txt", true), u"/resolved/plain.txt");
    // A name the simulator cannot resolve comes back exactly as it was given.
    EXPECT_EQ(m_link.ResolveScriptPath(u"http://host/unknown.txt", false),
              u"http://host/unknown.txt");
    // The older form sends the name as it is, with lParam 9.
    EXPECT_EQ(m_link.ResolveScriptPathOlder(u"\"sapmr:Q\" x"), u"/older/Q.txt");
    const std::string record = m_sim.Record();
    // The new form sends lParam 10 with the quotes and the options removed.
    EXPECT_NE(record.find("resolve 10 SAPWR:ZSCRIPT\n"), std::string::npos);
    EXPECT_NE(record.find("resolve 9 \"sapmr:Q\" x\n"), std::string::npos);
    // Two plain.txt lookups in a row would appear only if the unforced call had been sent as well.
    EXPECT_EQ(record.find("resolve 10 plain.txt\nresolve 10 plain.txt"), std::string::npos);
}

TEST_F(LinkTest, CommandsArePostedToTheMainWindowUnderAnyOfTheFourTitles)
{
    // Each title in kRuntimeMainTitles gets its own simulator and link; the simulator records the
    // command as "command" followed by the refresh value.
    for (const char *title : kRuntimeMainTitles) {
        SCOPED_TRACE(title);
        tovix::testing::SimProcess sim;
        ASSERT_TRUE(sim.Start({{"mainTitle", title}}, m_ns)) << sim.error();
        HostLink link;
        EXPECT_TRUE(link.PostRuntimeCommand(kCommandRefresh));
        EXPECT_EQ(sim.WaitEvent("command "), "command 40133");
        sim.Terminate();
    }
    tovix::testing::SimProcess untitled;
    ASSERT_TRUE(untitled.Start({{"mainTitle", "Something Else"}}, m_ns));
    // A main window under any other title is not found, so the post fails.
    EXPECT_FALSE(HostLink().PostRuntimeCommand(kCommandRefresh));
}

// The editor's writes at start-up and exit depend on the runtime's version.
TEST_F(LinkTest, LifecycleWritesFollowTheVersion)
{
    // The rows bracket two limits: the editor window is published from 2020.1.2 on, and debugging
    // is enabled from 2024.4.1 on.
    struct Case
    {
        json version;
        bool publishes, debugging;
    } cases[] = {
        {{{"year", 2020}, {"quarter", 1}, {"patch", 1}}, false, false},
        {{{"year", 2020}, {"quarter", 1}, {"patch", 2}}, true, false},
        {{{"year", 2024}, {"quarter", 4}, {"patch", 0}}, true, false},
        {{{"year", 2024}, {"quarter", 4}, {"patch", 1}}, true, true},
        {{{"year", 2025}, {"quarter", 1}, {"patch", 0}}, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.version.dump());
        tovix::testing::SimProcess sim;
        ASSERT_TRUE(sim.Start({{"version", c.version}}, m_ns)) << sim.error();
        HostLink link;
        ASSERT_TRUE(link.Open());
        // Both fields are cleared first, so each expectation sees only this case's writes.
        link.Block()->setEditorMainWindow(0);
        link.Block()->setDebuggingEnabled(false);
        link.PublishEditorWindow(0x00420001);
        EXPECT_EQ(link.Block()->editorMainWindow(), c.publishes ? 0x00420001u : 0u);
        link.EnableDebuggingAtStart();
        EXPECT_EQ(link.Block()->debuggingEnabled(), c.debugging);
        // ShutDown clears debugging for every version and sends wysiwyg 0 1, as the record shows.
        link.ShutDown();
        EXPECT_FALSE(link.Block()->debuggingEnabled());
        EXPECT_NE(sim.Record().find("wysiwyg 0 1"), std::string::npos);
        sim.Terminate();
        // The block outlives the link and the simulator, so it is removed before the next case
        // starts.
        tovix::testing::RemoveBlock(m_ns);
    }
}
