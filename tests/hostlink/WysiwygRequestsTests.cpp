// The runtime's WYSIWYG requests against a fake editor: path matching, line bounds, the
// data area, the status texts and log lines, and the undo groups across scripts.
#include "hostlink/WysiwygRequests.h"

#include "WysiwygFakes.h"

#include <gtest/gtest.h>

using namespace tovix::hostlink;
namespace platform = tovix::platform;
using tovix::testing::FakeRuntime;
using tovix::testing::FakeScripts;
using Lines = std::vector<std::u16string>;

namespace {

const std::u16string kPath = u"C:\\Scripts\\SAPMV45A.E0101.txt";
const std::u16string kOther = u"C:\\Scripts\\SAPLX.E0200.txt";

class WysiwygRequestsTest : public ::testing::Test
{
protected:
    WysiwygRequestsTest() : m_bytes(layout::kBlockSize), m_block(m_bytes.data()) {}

    std::int64_t Request(int request, std::int64_t argument, const std::u16string &path,
                         const std::u16string &text = {})
    {
        m_block.setWysiwygScriptPath(path);
        m_block.setDataText(text);
        return m_requests.Handle(platform::WParam(request), argument);
    }

    std::vector<std::uint8_t> m_bytes;
    LinkBlock m_block;
    FakeScripts m_scripts;
    FakeRuntime m_runtime;
    WysiwygRequests m_requests{m_block, m_scripts, m_runtime};
};

} // namespace

TEST(WysiwygPath, NormalisesYenSignsAndDoubledBackslashes)
{
    struct Case
    {
        std::u16string in, out;
    } cases[] = {
        {u"C:\u00A5Scripts\u00A5a.txt", u"C:\\Scripts\\a.txt"},
        {u"C:\\\\Scripts\\\\\\\\a.txt", u"C:\\Scripts\\a.txt"},
        {u"\\\\server\\share\\a.txt", u"\\server\\share\\a.txt"},
        {u"C:\u00A5\\Scripts\\\u00A5\u00A5a.txt", u"C:\\Scripts\\a.txt"},
        {u"/home/a.txt", u"/home/a.txt"},
        {u"", u""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(NormaliseWysiwygPath(c.in), c.out);
    EXPECT_EQ(UnquoteWysiwygPath(u"\"C:\\a.txt\""), u"C:\\a.txt");
    EXPECT_EQ(UnquoteWysiwygPath(u"\""), u"");
    EXPECT_EQ(UnquoteWysiwygPath(u"C:\\a.txt"), u"C:\\a.txt");
}

TEST_F(WysiwygRequestsTest, EachRequestAsTheTableSays)
{
    const Lines original{u"one", u"two  \t", u"three"};
    struct Case
    {
        const char *name;
        int request;
        std::int64_t argument;
        std::u16string path, text;
        std::int64_t result;
        Lines after;         // the script afterwards
        std::u16string data; // the data area afterwards (request 2)
        std::pair<int, int> status{0, 0};
    } cases[] = {
        {"open, yen path", 1, 0, u"C:\u00A5Scripts\u00A5sapmv45a.e0101.TXT", {}, 1, original},
        {"open, doubled", 1, 0, u"C:\\\\Scripts\\\\SAPMV45A.E0101.txt", {}, 1, original},
        {"open, quoted", 1, 0, u"\"" + kPath + u"\"", {}, 1, original},
        {"not open", 1, 0, kOther, {}, 0, original},
        {"read trims", 2, 2, kPath, u"old", 1, original, u"two"},
        {"read line 0", 2, 0, kPath, u"old", 0, original, u"old"},
        {"read past end", 2, 4, kPath, u"old", 0, original, u"old"},
        {"read 2^31", 2, std::int64_t(1) << 31, kPath, u"old", 0, original, u"old"},
        {"replace", 3, 2, kPath, u"neu", 1, {u"one", u"neu", u"three"}, u"neu", {31, 2}},
        {"replace line 0", 3, 0, kPath, u"neu", 0, original},
        {"replace 2^31", 3, std::int64_t(1) << 31, kPath, u"neu", 0, original},
        {"replace -1", 3, -1, kPath, u"neu", 0, original},
        {"replace not open", 3, 1, kOther, u"neu", 0, original},
        {"append",
         4,
         7,
         kPath,
         u"four",
         1,
         {u"one", u"two  \t", u"three", u"four"},
         u"four",
         {32, 7}},
        {"insert as line 1",
         5,
         1,
         kPath,
         u"zero",
         1,
         {u"zero", u"one", u"two  \t", u"three"},
         u"zero",
         {33, 1}},
        {"insert as last line",
         5,
         3,
         kPath,
         u"x",
         1,
         {u"one", u"two  \t", u"x", u"three"},
         u"x",
         {33, 3}},
        {"insert past end", 5, 4, kPath, u"x", 0, original, u"x"},
        {"remove last line", 7, 3, kPath, {}, 1, {u"one", u"two  \t"}, {}, {34, 3}},
        {"remove past end", 7, 4, kPath, {}, 0, original},
        {"undo, bad argument", 6, 3, kPath, {}, 0, original},
        {"no operation 12", 12, 0, kPath, {}, 0, original},
        {"no operation 13", 13, 0, kPath, {}, 0, original},
        {"not handled", 99, 0, kPath, {}, 2, original},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_scripts.scripts.clear();
        m_scripts.statuses.clear();
        m_scripts.Open(kPath, original);
        EXPECT_EQ(Request(c.request, c.argument, c.path, c.text), c.result);
        EXPECT_EQ(m_scripts.Lines(0), c.after);
        if (c.request == 2 || !c.data.empty()) {
            EXPECT_EQ(m_block.dataText(), c.data.empty() ? c.text : c.data);
        }
        if (c.status.first)
            EXPECT_EQ(m_scripts.statuses, (std::vector<std::pair<int, int>>{c.status}));
        else
            EXPECT_TRUE(m_scripts.statuses.empty());
    }
}

TEST_F(WysiwygRequestsTest, PathIsWrittenBackNormalised)
{
    m_scripts.Open(kPath, {u"x"});
    EXPECT_EQ(Request(1, 0, u"C:\u00A5\u00A5Scripts\\\\SAPMV45A.E0101.txt"), 1);
    EXPECT_EQ(m_block.wysiwygScriptPath(), kPath);
}

TEST_F(WysiwygRequestsTest, LogLinesAsTheDiagnosticWindowShowsThem)
{
    m_scripts.Open(kPath, {u"one", u"two"});
    Request(3, 2, kPath, u"neu");
    Request(4, 5, kPath, u"end");
    Request(5, 1, kPath, u"first");
    Request(7, 4, kPath);
    Request(3, 1, kOther, u"x");
    Request(7, 1, kOther);
    const Lines expected{
        u"Msg imsgGuideWysiwygRequest, wparam:3, script_path:" + kPath,
        u"Replace Line: 2Text to append: neu    Filename: " + kPath,
        u"Msg imsgGuideWysiwygRequest, wparam:4, script_path:" + kPath,
        u"Text to append: end    Filename: " + kPath,
        u"Script found, append text now",
        u"Msg imsgGuideWysiwygRequest, wparam:5, script_path:" + kPath,
        u"Insert in line: 1    Text: first    Filename: " + kPath,
        u"Msg imsgGuideWysiwygRequest, wparam:7, script_path:" + kPath,
        u"Remove Line: 4    Filename: " + kPath,
        u"Msg imsgGuideWysiwygRequest, wparam:3, script_path:" + kOther,
        u"Replace Line: 1Text to append: x    Filename: " + kOther,
        u"Error: Script not found in editor",
        u"Msg imsgGuideWysiwygRequest, wparam:7, script_path:" + kOther,
        u"Remove Line: 1    Filename: " + kOther,
        u"File not open in scripteditor",
    };
    EXPECT_EQ(m_scripts.log, expected);
    EXPECT_EQ(m_scripts.Lines(0), (Lines{u"first", u"one", u"neu"})); // "end" removed again

    m_scripts.log.clear();
    m_scripts.diagnosticOpen = false;
    Request(3, 1, kPath, u"quiet");
    EXPECT_TRUE(m_scripts.log.empty());
}

TEST_F(WysiwygRequestsTest, OversizedInputGivesAClearResult)
{
    m_scripts.Open(kPath, {u"one", std::u16string(20000, u'y')});
    // A line longer than the data area is answered cut to 7,999 code units.
    EXPECT_EQ(Request(2, 2, kPath), 1);
    EXPECT_EQ(m_block.dataText(), std::u16string(7999, u'y'));

    // Text filling the data area without a terminator is taken up to the area's end.
    m_block.setWysiwygScriptPath(kPath);
    for (std::size_t i = 0; i < layout::kDataAreaUnits; ++i) {
        m_block.at(layout::kDataArea)[2 * i] = 'x';
        m_block.at(layout::kDataArea)[2 * i + 1] = 0;
    }
    EXPECT_EQ(m_requests.Handle(3, 1), 1);
    EXPECT_EQ(m_scripts.Lines(0)[0], std::u16string(layout::kDataAreaUnits, u'x'));

    // A path of 10,000 characters (running over the fields after it) is read as its
    // field's 256 code units: no script has that name, nothing changes.
    for (std::size_t i = 0; i < 10000; ++i) {
        m_block.at(layout::kWysiwygScriptPath)[2 * i] = 'a';
        m_block.at(layout::kWysiwygScriptPath)[2 * i + 1] = 0;
    }
    const Lines before = m_scripts.Lines(0);
    EXPECT_EQ(m_requests.Handle(1, 0), 0);
    EXPECT_EQ(m_requests.Handle(7, 1), 0);
    EXPECT_EQ(m_scripts.Lines(0), before);
    EXPECT_EQ(m_requests.GroupCounter(), 1); // the earlier replace only
}

TEST_F(WysiwygRequestsTest, RuntimeRequestsReachTheEditor)
{
    m_scripts.Open(kPath, {u"x"});
    EXPECT_EQ(Request(9, 0, u"C:\u00A5new\u00A5script.txt"), 1);
    EXPECT_EQ(m_scripts.opened, Lines{u"C:\\new\\script.txt"});
    EXPECT_EQ(Request(11, 4321, kPath), 1);
    EXPECT_EQ(m_scripts.iconTargets, std::vector<platform::WindowHandle>{4321});
    EXPECT_EQ(Request(8, 0, kPath), 1);
    EXPECT_EQ(m_scripts.modeEnded, 1);
    // The runtime is told the mode is off (lParam 1, wParam 0).
    EXPECT_EQ(m_runtime.sent, (std::vector<FakeRuntime::Command>{{0, 1}}));
}

// Two gestures over two scripts; the runtime's undo comes after a button-down (request
// 10), so each undo steps back one gesture in every script that gesture touched.
TEST_F(WysiwygRequestsTest, UndoAndRedoFollowTheGesturesAcrossScripts)
{
    const Lines a0{u"a1", u"a2"}, b0{u"b1"};
    m_scripts.Open(kPath, a0);
    m_scripts.Open(kOther, b0);
    m_requests.Reset();

    Request(10, 0, kPath); // gesture 1: both scripts
    Request(3, 1, kPath, u"A1");
    Request(4, 0, u"c:\u00A5scripts\u00A5saplx.e0200.txt", u"b2");
    const Lines a1{u"A1", u"a2"}, b1{u"b1", u"b2"};
    Request(10, 0, kPath); // gesture 2: the second script only
    Request(3, 1, kOther, u"B1");
    const Lines b2{u"B1", u"b2"};
    EXPECT_EQ(m_requests.GroupCounter(), 2);
    EXPECT_TRUE(m_requests.Pending());

    Request(10, 0, kPath); // the click on the runtime's undo
    EXPECT_EQ(Request(6, 1, kPath), 1);
    EXPECT_EQ(m_scripts.Lines(0), a1);
    EXPECT_EQ(m_scripts.Lines(1), b1);
    EXPECT_EQ(Request(6, 1, kPath), 1);
    EXPECT_EQ(m_scripts.Lines(0), a0);
    EXPECT_EQ(m_scripts.Lines(1), b0);
    EXPECT_EQ(Request(6, 1, kPath), 0) << "nothing of the mode left to undo";
    EXPECT_EQ(m_scripts.Lines(0), a0);
    EXPECT_EQ(m_requests.GroupCounter(), 0);

    EXPECT_EQ(Request(6, 2, kPath), 1); // redo: the first gesture again
    EXPECT_EQ(m_scripts.Lines(0), a1);
    EXPECT_EQ(m_scripts.Lines(1), b1);
    EXPECT_EQ(Request(6, 2, kPath), 1); // and the second, without a click between
    EXPECT_EQ(m_scripts.Lines(1), b2);
    EXPECT_EQ(Request(6, 2, kPath), 0) << "nothing left to redo";
    EXPECT_EQ(Request(6, 1, kPath), 1);
    EXPECT_EQ(m_scripts.Lines(1), b1);

    // A new edit drops the redo history: it opens a group after the applied one.
    Request(10, 0, kPath);
    Request(7, 2, kPath);
    EXPECT_EQ(m_requests.GroupCounter(), 2);
    EXPECT_EQ(m_requests.Groups().size(), 2u);
    EXPECT_EQ(Request(6, 2, kPath), 0);
    EXPECT_EQ(m_scripts.gestures, 4);
}

// Undo before any edit of the mode changes nothing and answers 0; the open group of the
// current gesture is taken back whole.
TEST_F(WysiwygRequestsTest, UndoTakesBackTheOpenGroupAndNothingBeforeTheMode)
{
    m_scripts.Open(kPath, {u"a"});
    m_requests.Reset();
    EXPECT_EQ(Request(6, 1, kPath), 0); // nothing edited yet: nothing happens
    EXPECT_EQ(m_scripts.Lines(0), Lines{u"a"});
    Request(3, 1, kPath, u"b");
    Request(4, 0, kPath, u"c");
    EXPECT_EQ(Request(6, 1, kPath), 1);
    EXPECT_EQ(m_scripts.Lines(0), Lines{u"a"});
    EXPECT_EQ(Request(6, 1, kPath), 0);
}

// An edit the editor could not make joins no group: a later undo must not step back over
// somebody else's edit in that script.
TEST_F(WysiwygRequestsTest, FailedEditJoinsNoUndoGroup)
{
    m_scripts.Open(kPath, {u"a"});
    m_requests.Reset();
    m_scripts.refuseEdits = true;
    EXPECT_EQ(Request(3, 1, kPath, u"b"), 0);
    EXPECT_EQ(Request(4, 1, kPath, u"b"), 0);
    EXPECT_EQ(m_requests.GroupCounter(), 0);
    EXPECT_FALSE(m_requests.Pending());
    EXPECT_TRUE(m_requests.Groups().empty());
}
