// The debugger's state machine against a scripted runtime (an in-memory block and a table of
// statements and values) and a display that records what it was told: stepping, the step
// over a nested script, watches, set next statement, the progress caption, and the
// breakpoint list of a view.
#include "hostlink/Debugger.h"
#include "hostlink/DebuggerBreakpoints.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

using namespace tovix::hostlink;
using tovix::platform::LParam;
using tovix::platform::LResult;
using tovix::platform::WParam;

namespace {

// One scripted statement: the line the runtime reports for it and the script path it writes into
// the block's debug text.
struct Statement
{
    int line;
    std::u16string path;
};

// Answers requests as a runtime would: statements of the running script by number, the
// values of expressions, the number of variables.
class ScriptedRuntime : public DebuggerRuntime
{
public:
    // The link block views this zeroed buffer of the block's full size; bytes is declared before
    // block, so it is built first.
    ScriptedRuntime() : bytes(layout::kBlockSize), block(bytes.data()) {}

    LinkBlock *Block() override { return &block; }
    RuntimeVersionNumber Version() override { return version; }
    // Every request is logged before anything else, so tests can count requests even while the
    // runtime is silent; with answering off each call yields nullopt, which the debugger sees as
    // no answer.
    std::optional<LResult> Send(DebugRequest request, LParam arg) override
    {
        requests.push_back({int(request), arg});
        if (!answering)
            return std::nullopt;
        switch (request) {
        // An unknown number answers 0 and leaves the debug text as it was; a known one writes its
        // path into the debug text and returns its line.
        case DebugRequest::StatementLine: {
            const auto it = statements.find(int(arg));
            if (it == statements.end())
                return 0;
            block.setDebugText(it->second.path);
            return it->second.line;
        }
        // The expression is read from the debug text and replaced there by its value; an
        // expression missing from the map yields an empty text, since operator[] inserts one.
        case DebugRequest::Value:
            block.setDebugText(values[block.debugText()]);
            return 1;
        // Same as Value, but through the block's second text field.
        case DebugRequest::ValueNewer:
            block.setDebugText2(values[block.debugText2()]);
            return 1;
        // The answer is a file name built from the expression, so a test can tell which file the
        // debugger opened.
        case DebugRequest::ValueFile:
            block.setDebugText(u"/tmp/value-of-" + block.debugText());
            return 1;
        // Records the filter the debugger wrote into the block and reports three variables.
        case DebugRequest::Variables:
            filterSeen = block.debugVariableFilter();
            return 3;
        }
        return 0;
    }
    // A statement event as the runtime sends it: path at 26540, call depth at 90540.
    void Announce(Debugger &d, int number, int depth = 1)
    {
        // The depth is written before the event so the debugger reads this statement's call depth.
        block.setI32(layout::kDebugCallDepth, depth);
        block.setDebugText(statements[number].path);
        d.OnEvent(WParam(number), 0);
    }
    int RequestsOf(DebugRequest r) const
    {
        // Counts the logged requests of one kind, answered or not.
        int n = 0;
        for (const auto &q : requests)
            n += q.first == int(r);
        return n;
    }

    std::vector<std::uint8_t> bytes;
    LinkBlock block;
    // This default version makes watches use the older Value request, as the version test shows.
    RuntimeVersionNumber version{2024, 4, 1, 0};
    std::map<int, Statement> statements;
    std::map<std::u16string, std::u16string> values;
    std::vector<std::pair<int, LParam>> requests;
    std::u16string filterSeen;
    // Cleared to make Send give no answer to any request.
    bool answering = true;
};

// A display that keeps what it was told, so tests can check stops, captions, marks and opened
// files; ActiveCaret always succeeds and returns the caret field.
class RecordingDisplay : public DebuggerDisplay
{
public:
    void ShowRuntimeText(const std::u16string &t) override { runtimeText = t; }
    void HideStopInfo() override { stopInfoShown = false; }
    void SetCaption(const std::u16string &t) override { captions.push_back(t); }
    void ShowStop(const DebugStop &s, bool known) override
    {
        stops.push_back({s.line, s.path});
        lineKnown = known;
        stopInfoShown = true;
    }
    void ShowScriptAt(const DebugStop &s) override { shownAt = {s.line, s.path}; }
    void ClearDebugLines() override { ++clears; }
    void UpdateDebugMarks() override {}
    // Matches path and line exactly as stored in the set, with no case folding.
    bool HasBreakpoint(const DebugStop &s) override { return breakpoints.count({s.path, s.line}); }
    void MarkLineText(const DebugStop &s, const std::u16string &t) override
    {
        // A mark is stored as a Statement whose path field holds the mark text, so tests read
        // marks[i].path as that text.
        marks.push_back({s.line, t});
    }
    void BringMainWindowToFront() override {}
    void SetDebugImage(DebugImage i) override { image = i; }
    void WatchChanged(int) override {}
    void BeginVariableRefresh() override {}
    // A fixed handle, so a test can check it arrives as the Variables request argument.
    tovix::platform::WindowHandle VariableList() override { return 4711; }
    void EndVariableRefresh() override { ++refreshes; }
    bool ActiveCaret(DebugStop &c) override
    {
        c = caret;
        return true;
    }
    void SystemOpen(const std::u16string &p) override { opened.push_back(p); }
    // Time comes from now, so the progress test moves the clock by hand.
    std::int64_t NowMs() override { return now; }

    std::u16string runtimeText;
    bool stopInfoShown = false;
    std::vector<std::u16string> captions;
    std::vector<Statement> stops;
    bool lineKnown = false;
    Statement shownAt{0, u""};
    int clears = 0;
    std::set<std::pair<std::u16string, int>> breakpoints;
    std::vector<Statement> marks;
    DebugImage image = DebugImage::Closed;
    int refreshes = 0;
    DebugStop caret;
    std::vector<std::u16string> opened;
    std::int64_t now = 1000;
};

class DebuggerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // main.txt: statements 1..4 on lines 1, 2, 4, 5; statement 2 starts sub.txt.
        for (int n = 1; n <= 4; ++n)
            rt.statements[n] = {n < 3 ? n : n + 1, u"/s/main.txt"};
    }
    int Stops() const { return int(ui.stops.size()); }

    ScriptedRuntime rt;
    RecordingDisplay ui;
    // Declared after rt and ui, so both exist when the debugger is built from them.
    Debugger d{rt, ui};
};

TEST_F(DebuggerTest, ATopLevelScriptStopsAtItsFirstStatementAndStepsOneByOne)
{
    // Event 0 with argument 0 begins a top-level script: the image turns to running and its first
    // statement becomes a stop.
    d.OnEvent(0, 0);
    EXPECT_EQ(ui.image, DebugImage::Running);
    rt.Announce(d, 1);
    ASSERT_EQ(Stops(), 1);
    EXPECT_EQ(ui.stops[0].line, 1);
    EXPECT_EQ(ui.stops[0].path, u"/s/main.txt");
    // The hold flag in the block keeps the runtime waiting at the stop.
    EXPECT_TRUE(rt.block.debugHold());
    EXPECT_TRUE(d.Holding());
    EXPECT_EQ(ui.refreshes, 1) << "a stop refreshes the variable list";
    EXPECT_EQ(rt.requests.back().first, int(DebugRequest::Variables));
    EXPECT_EQ(rt.requests.back().second, 4711);

    // StepInto releases the hold; the next announced statement stops again.
    d.StepInto();
    EXPECT_FALSE(rt.block.debugHold());
    rt.Announce(d, 2);
    ASSERT_EQ(Stops(), 2);
    EXPECT_EQ(ui.stops[1].line, 2);

    // The end of the script: no hold, marks cleared, the last stop shown.
    d.Continue();
    // With Continue and no breakpoints, statements 3 and 4 pass without a stop.
    rt.Announce(d, 3);
    rt.Announce(d, 4);
    EXPECT_EQ(Stops(), 2);
    d.OnEvent(WParam(-1), 0);
    EXPECT_EQ(ui.image, DebugImage::Open);
    EXPECT_GE(ui.clears, 1);
    EXPECT_EQ(ui.shownAt.line, 5);
    EXPECT_FALSE(d.RunningFreely());
    EXPECT_EQ(d.StepCounter(), 0);
}

TEST_F(DebuggerTest, StepOverANestedScriptRunsItThroughAndStopsBackInTheCaller)
{
    d.OnEvent(0, 0);
    rt.Announce(d, 1);
    // The call depth at the moment of StepOver becomes the depth it steps over from, 1 here.
    rt.block.setI32(layout::kDebugCallDepth, 1);
    d.StepOver();
    EXPECT_EQ(d.StepCounter(), 1);
    EXPECT_EQ(d.StepDepth(), 1);
    rt.Announce(d, 2); // stops: statement 2 starts the nested script
    ASSERT_EQ(Stops(), 2);
    d.StepOver();

    // The nested script: its statements are numbered from 1 again.
    const auto caller = rt.statements;
    rt.statements = {{1, {1, u"/s/sub.txt"}}, {2, {3, u"/s/sub.txt"}}};
    // Event 0 with argument 1 begins a nested script; with a step-over pending it runs freely and
    // the step counter rises to 2.
    d.OnEvent(0, 1);
    EXPECT_TRUE(d.RunningFreely());
    EXPECT_EQ(d.StepCounter(), 2);
    // Statements at depth 2 inside the nested script pass without stopping.
    rt.Announce(d, 1, 2);
    rt.Announce(d, 2, 2);
    EXPECT_EQ(Stops(), 2) << "no stop inside the nested script";
    // The nested script's end, event -1 with argument 1, leaves the free run and resets the
    // counter, so the caller's next statement stops.
    d.OnEvent(WParam(-1), 1);
    EXPECT_FALSE(d.RunningFreely());
    EXPECT_EQ(d.StepCounter(), 0);

    rt.statements = caller;
    rt.Announce(d, 3);
    ASSERT_EQ(Stops(), 3);
    EXPECT_EQ(ui.stops[2].line, 4);
    EXPECT_EQ(ui.stops[2].path, u"/s/main.txt");
}

TEST_F(DebuggerTest, AStepOverStopsInsideTheCallAtABreakpoint)
{
    d.OnEvent(0, 0);
    rt.Announce(d, 2);
    d.StepOver();
    rt.statements = {{1, {1, u"/s/sub.txt"}}, {2, {3, u"/s/sub.txt"}}};
    ui.breakpoints.insert({u"/s/sub.txt", 3});
    d.OnEvent(0, 1);
    rt.Announce(d, 1, 2);
    EXPECT_EQ(Stops(), 1);
    rt.Announce(d, 2, 2);
    ASSERT_EQ(Stops(), 2);
    EXPECT_EQ(ui.stops[1].path, u"/s/sub.txt");
    EXPECT_EQ(ui.stops[1].line, 3);
}

TEST_F(DebuggerTest, ContinueStopsAtBreakpointsAndAtTheRuntimesRequestOnly)
{
    d.OnEvent(0, 0);
    rt.Announce(d, 1);
    ui.breakpoints.insert({u"/s/main.txt", 4});
    d.Continue();
    rt.Announce(d, 2);
    EXPECT_EQ(Stops(), 1);
    rt.Announce(d, 3);
    ASSERT_EQ(Stops(), 2);
    EXPECT_EQ(ui.stops[1].line, 4);
    EXPECT_FALSE(d.RunningFreely());

    d.Continue();
    // A nonzero runtime-stop field in the block forces a stop during Continue with no breakpoint
    // on the line.
    rt.block.setU32(layout::kDebugRuntimeStop, 1);
    rt.Announce(d, 4);
    EXPECT_EQ(Stops(), 3) << "offset 90548 asks for a stop";
}

TEST_F(DebuggerTest, ACheckedWatchStopsAFreeRunWhenItsValueChanges)
{
    rt.values[u"&V[count]"] = u"1";
    // The watch is evaluated at the first stop, giving it the value 1 to compare against later.
    d.AddWatch(u"&V[count]");
    d.SetBreakOnChange(0, true);
    d.OnEvent(0, 0);
    rt.Announce(d, 1);
    d.Continue();
    rt.Announce(d, 2);
    EXPECT_EQ(Stops(), 1) << "unchanged value: no stop";
    // Once the value differs, the next statement stops the free run and the watch is marked
    // changed with its new value.
    rt.values[u"&V[count]"] = u"2";
    rt.Announce(d, 3);
    ASSERT_EQ(Stops(), 2);
    EXPECT_TRUE(d.Watch(0).changed);
    EXPECT_EQ(d.Watch(0).value, u"2");
    // Clicking the break box takes the mark away.
    d.SetBreakOnChange(0, true);
    EXPECT_FALSE(d.Watch(0).changed);
}

TEST_F(DebuggerTest, WatchesAreEvaluatedByRequest2OrRequest7DependingOnTheVersion)
{
    struct Case
    {
        RuntimeVersionNumber version;
        DebugRequest expected;
    } cases[] = {
        {{2024, 4, 1, 0}, DebugRequest::Value},
        {{2025, 2, 1, 0}, DebugRequest::Value},
        {{2025, 2, 2, 0}, DebugRequest::ValueNewer},
        {{2026, 1, 0, 0}, DebugRequest::ValueNewer},
    };
    rt.values[u"&V[x]"] = u"42";
    for (const Case &c : cases) {
        // Labels failures with the version packed into one number: year 2025, quarter 2 and patch
        // 2 give 20250000 + 200 + 2 = 20250202.
        SCOPED_TRACE(c.version.year * 10000 + c.version.quarter * 100 + c.version.patch);
        rt.version = c.version;
        rt.requests.clear();
        // Only "&V[x]" has a value in the map, so the value 42 shows that the padded expression is
        // trimmed before it is sent.
        d.SetWatchExpression(0, u"  &V[x] ");
        d.Evaluate(0, false);
        ASSERT_EQ(rt.requests.size(), 1u);
        EXPECT_EQ(rt.requests[0].first, int(c.expected));
        EXPECT_EQ(d.Watch(0).value, u"42");
    }
}

TEST_F(DebuggerTest, AnUnansweredEvaluationKeepsTheShownValue)
{
    rt.values[u"&V[x]"] = u"7";
    d.AddWatch(u"&V[x]");
    // From here every request goes unanswered.
    rt.answering = false;
    // With no answer Evaluate returns false, and the slot keeps its earlier value with no change
    // mark.
    EXPECT_FALSE(d.Evaluate(0, true));
    EXPECT_EQ(d.Watch(0).value, u"7") << "the expression is never shown as its own value";
    EXPECT_FALSE(d.Watch(0).changed);
}

TEST_F(DebuggerTest, AddedWatchesShiftDownAndTheEighthPushesOutTheOldest)
{
    // Each AddWatch puts the new expression in slot 0 and shifts older ones down, so after seven
    // adds slot 0 holds w7 and slot 6 holds w1.
    for (int i = 1; i <= 7; ++i)
        d.AddWatch(u"&V[w" + std::u16string(1, char16_t(u'0' + i)) + u"]");
    d.SetBreakOnChange(0, true); // w7, the newest
    // A list line name=value becomes &V[name]; as the eighth watch it pushes w1 out of the last
    // slot.
    d.AddWatchFromListLine(u"w8=eight");
    EXPECT_EQ(d.Watch(0).expression, u"&V[w8]");
    EXPECT_FALSE(d.Watch(0).breakOnChange);
    EXPECT_EQ(d.Watch(1).expression, u"&V[w7]");
    EXPECT_TRUE(d.Watch(1).breakOnChange) << "the box moves with its expression";
    EXPECT_EQ(d.Watch(6).expression, u"&V[w2]") << "w1 is gone";

    // A line without '=' adds nothing.
    d.AddWatchFromListLine(u"no equals sign");
    EXPECT_EQ(d.Watch(0).expression, u"&V[w8]");

    struct Case
    {
        std::u16string kind, name, expected;
    } cases[] = {{u"V", u"a", u"&V[a]"}, {u"&F", u"b", u"&F[b]"}, {u"text", u"t", u"&text[t]"}};
    for (const Case &c : cases) {
        d.AddWatchFromVariable(c.kind, c.name);
        EXPECT_EQ(d.Watch(0).expression, c.expected);
    }
    // A name that already carries its brackets only gains the & prefix.
    d.AddWatchFromListLine(u"text[lines]=3");
    EXPECT_EQ(d.Watch(0).expression, u"&text[lines]");

    d.ClearWatches();
    for (int k = 0; k < kWatchSlots; ++k) {
        EXPECT_TRUE(d.Watch(k).expression.empty());
        EXPECT_FALSE(d.Watch(k).breakOnChange);
    }
}

TEST_F(DebuggerTest, SetNextStatementFindsTheStatementOnTheCaretLine)
{
    d.OnEvent(0, 0);
    rt.Announce(d, 1);
    ui.caret = {u"/S/MAIN.TXT", 4}; // paths compare without case
    EXPECT_TRUE(d.SetNextStatement());
    EXPECT_EQ(rt.block.debugContinueAt(), 3);
    EXPECT_FALSE(rt.block.debugHold());
    EXPECT_EQ(d.StepCounter(), 1);
    EXPECT_FALSE(d.RunningFreely());

    // Line 3 holds no statement; the search ends at the first answer 0.
    rt.block.setDebugContinueAt(0);
    rt.requests.clear();
    ui.caret = {u"/s/main.txt", 3};
    EXPECT_FALSE(d.SetNextStatement());
    EXPECT_EQ(rt.block.debugContinueAt(), 0);
    EXPECT_EQ(rt.RequestsOf(DebugRequest::StatementLine), 5);
}

TEST_F(DebuggerTest, InterruptHoldsAFreeRunAtItsNextStatement)
{
    d.OnEvent(0, 0);
    rt.Announce(d, 1);
    d.Continue();
    rt.Announce(d, 2);
    EXPECT_EQ(Stops(), 1);
    d.Interrupt();
    EXPECT_TRUE(rt.block.debugHold());
    EXPECT_FALSE(d.RunningFreely());
    rt.Announce(d, 3);
    ASSERT_EQ(Stops(), 2);
    EXPECT_EQ(ui.stops[1].line, 4);
}

TEST_F(DebuggerTest, StopScriptAsksTheRuntimeToAbortAndLetsItGo)
{
    d.OnEvent(0, 0);
    rt.Announce(d, 2);
    d.StopScript();
    EXPECT_TRUE(rt.block.debugStopRequested());
    EXPECT_FALSE(rt.block.debugHold());
    EXPECT_TRUE(d.RunningFreely());
    EXPECT_EQ(ui.shownAt.line, 2);
}

TEST_F(DebuggerTest, AFreeRunShowsProgressAtMostEvery400MsWithATurningSpinner)
{
    d.OnEvent(0, 0);
    rt.Announce(d, 1);
    d.Continue();
    const std::size_t before = ui.captions.size();
    // Twelve statements 100 ms apart run from 1000 to 2100 ms, room for three captions at least
    // 400 ms apart; the spinner turns from | to / to -.
    for (int i = 0; i < 12; ++i) {
        rt.Announce(d, 2);
        ui.now += 100;
    }
    const std::vector<std::u16string> shown(ui.captions.begin() + long(before), ui.captions.end());
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0], u"Executed line: 2 in script: /s/main.txt   |");
    EXPECT_EQ(shown[1].back(), u'/');
    EXPECT_EQ(shown[2].back(), u'-');
}

TEST_F(DebuggerTest, RuntimeTextsAreShownUnlessRunningFreelyAndMarkTheLine)
{
    d.OnEvent(0, 0);
    rt.Announce(d, 2);
    rt.block.setDebugText(u"Order saved");
    // Event -2 brings runtime text through the debug text; at a stop it is shown and marks the
    // stopped line, 2.
    d.OnEvent(WParam(-2), 0);
    EXPECT_EQ(ui.runtimeText, u"Order saved");
    ASSERT_EQ(ui.marks.size(), 1u);
    EXPECT_EQ(ui.marks[0].line, 2);
    EXPECT_EQ(ui.marks[0].path, u"Order saved");

    d.Continue();
    EXPECT_TRUE(ui.runtimeText.empty()) << "every command hides the text";
    rt.block.setDebugText(u"again");
    // In a free run the text is not shown, but the line still gets a mark.
    d.OnEvent(WParam(-2), 0);
    EXPECT_TRUE(ui.runtimeText.empty());
    EXPECT_EQ(ui.marks.size(), 2u);
}

TEST_F(DebuggerTest, AStatementWithoutLineStopsAtItsNumberWithoutSelection)
{
    d.OnEvent(0, 0);
    rt.Announce(d, 9); // the runtime answers 0 for statement 9
    ASSERT_EQ(Stops(), 1);
    // The stop carries the statement number 9 in its line field, with the line reported as
    // unknown.
    EXPECT_EQ(ui.stops[0].line, 9);
    EXPECT_FALSE(ui.lineKnown);
}

TEST_F(DebuggerTest, TheFilterGoesToTheBlockOnlyWhileItsBoxIsChecked)
{
    // With the box unchecked the block's filter stays empty.
    d.SetFilter(false, u"abc");
    d.RefreshVariables();
    EXPECT_TRUE(rt.filterSeen.empty());
    // A 300-unit filter arrives cut to one less than kMaxFilterUnits.
    d.SetFilter(true, std::u16string(300, u'x'));
    d.RefreshVariables();
    EXPECT_EQ(rt.filterSeen.size(), kMaxFilterUnits - 1) << "bounded by its field";
}

TEST_F(DebuggerTest, OpenValueSendsRequest3AndOpensTheReturnedFile)
{
    d.OpenValue(0);
    EXPECT_TRUE(ui.opened.empty()) << "an empty slot asks nothing";
    EXPECT_EQ(rt.RequestsOf(DebugRequest::ValueFile), 0);
    d.AddWatch(u"&V[big]");
    // The opened path is exactly the file name the runtime returned for the watch's expression.
    d.OpenValue(0);
    ASSERT_EQ(ui.opened.size(), 1u);
    EXPECT_EQ(ui.opened[0], u"/tmp/value-of-&V[big]");
}

TEST_F(DebuggerTest, ALostRuntimeClearsTheHoldAndTheStop)
{
    d.OnEvent(0, 0);
    rt.Announce(d, 1);
    ASSERT_TRUE(rt.block.debugHold());
    // Losing the runtime clears the block's hold, the debugger's holding state and the shown stop
    // info.
    d.RuntimeLost();
    EXPECT_FALSE(rt.block.debugHold());
    EXPECT_FALSE(d.Holding());
    EXPECT_FALSE(ui.stopInfoShown);
}

TEST(DebuggerStaleState, AKilledEditorsFieldsAreResetWhenNoWindowIsAlive)
{
    std::vector<std::uint8_t> bytes(layout::kBlockSize);
    LinkBlock block(bytes.data());
    block.setDebuggerWindows(0x7ffff001, 0x7ffff002); // a window of nobody
    block.setDebugHold(true);
    block.setDebugStopRequested(true);
    // True when something was reset; a second call finds nothing left and returns false.
    EXPECT_TRUE(ClearStaleDebuggerState(block));
    EXPECT_EQ(block.debuggerWindow(), 0u);
    EXPECT_EQ(block.debuggerWindow2(), 0u);
    EXPECT_FALSE(block.debugHold());
    EXPECT_FALSE(block.debugStopRequested());
    EXPECT_FALSE(ClearStaleDebuggerState(block));
}

TEST(DebuggerVariableAt, FindsTheReferenceAroundThePosition)
{
    const std::u16string line = u"Set V[total] &V[count] + text[x]";
    struct Case
    {
        std::size_t index;
        std::u16string kind, name; // empty kind: none
    } cases[] = {
        {6, u"V", u"total"},   {4, u"V", u"total"}, {11, u"V", u"total"}, {16, u"&V", u"count"},
        {13, u"&V", u"count"}, {30, u"text", u"x"}, {0, u"", u""},        {22, u"", u""},
    };
    // Any index from the kind's first character through the closing bracket finds the reference,
    // and a leading & belongs to the kind; index 0 lies in the word Set and 22 on the space after
    // "]", so neither finds one.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.index);
        const auto v = VariableAt(line, c.index);
        if (c.kind.empty()) {
            EXPECT_FALSE(v.has_value());
            continue;
        }
        ASSERT_TRUE(v.has_value());
        EXPECT_EQ(v->kind, c.kind);
        EXPECT_EQ(v->name, c.name);
    }
}

TEST(BreakpointListTest, ToggleWorksOnEveryLineOfAContinuedStatement)
{
    // Lines 2-4 are one statement (2 and 3 continue); line 6 is a statement of its own.
    const std::set<int> continued = {2, 3};
    const auto isContinued = [&](int l) { return continued.count(l) > 0; };
    struct Case
    {
        int line;
        std::vector<int> lines;
    } cases[] = {{3, {2, 3, 4}}, {2, {2, 3, 4}}, {4, {2, 3, 4}}, {1, {1}}, {6, {6}}, {9, {}}};
    for (const Case &c : cases)
        EXPECT_EQ(BreakpointList::StatementLines(c.line, 8, isContinued), c.lines) << c.line;

    BreakpointList list;
    list.Toggle(u"/s/a.txt", 3, 8, isContinued);
    EXPECT_EQ(list.Entries().size(), 3u);
    for (int l : {2, 3, 4})
        EXPECT_TRUE(list.HasActive(l)) << l;
    list.Toggle(u"/s/a.txt", 6, 8, isContinued);
    EXPECT_TRUE(list.HasActive(6));

    list.Toggle(u"/s/a.txt", 4, 8, isContinued);
    for (int l : {2, 3, 4})
        EXPECT_FALSE(list.HasActive(l)) << l;
    EXPECT_TRUE(list.HasActive(6));
    list.Toggle(u"/s/a.txt", 2, 8, isContinued);
    for (int l : {2, 3, 4})
        EXPECT_TRUE(list.HasActive(l)) << l;
    list.Clear();
    EXPECT_TRUE(list.Entries().empty());
}

// The entries take the lines their marks moved to; entries meeting on one line become one,
// active when any of them was; 0 keeps a line.
TEST(BreakpointListTest, RelocateFollowsTheMarksAndMergesEntriesOnOneLine)
{
    const auto none = [](int) { return false; };
    BreakpointList list;
    for (int l : {2, 5, 7})
        list.Toggle(u"/s/a.txt", l, 9, none);
    list.Toggle(u"/s/a.txt", 5, 9, none); // inactive now
    list.Relocate({3, 6, 0});
    const std::vector<BreakpointEntry> moved = {
        {u"/s/a.txt", 3, true}, {u"/s/a.txt", 6, false}, {u"/s/a.txt", 7, true}};
    EXPECT_EQ(list.Entries(), moved);

    list.Relocate({3, 3, 3});
    ASSERT_EQ(list.Entries().size(), 1u);
    EXPECT_EQ(list.Entries()[0], (BreakpointEntry{u"/s/a.txt", 3, true}));
    list.Relocate({});
    EXPECT_EQ(list.Entries().size(), 1u) << "no lines: nothing moves";
}

} // namespace
