/*
 * Drives the script debugger from runtime events and user commands. It talks to the runtime
 * through DebuggerRuntime (Send requests and the shared LinkBlock) and to the screen through
 * DebuggerDisplay. Commands set m_runningFreely, m_stepCounter and the block's hold flag. OnEvent
 * dispatches start, end, text and statement events, and OnStatement uses those fields, changed
 * watches, breakpoints and the runtime's stop flag to choose between showing progress and calling
 * Stop, which holds again. Several requests reuse the block's debug text buffers, so a caller must
 * read each answer right after its Send.
 */
#include "hostlink/Debugger.h"

#include "hostlink/BlockLayout.h"
#include "language/TextScan.h"

#include <algorithm>
#include <cctype>

namespace tovix::hostlink {

using platform::LParam;
using platform::LResult;
using platform::WParam;

namespace {

constexpr char16_t kSpinner[4] = {u'|', u'/', u'-', u'\\'};

std::u16string trimmed(const std::u16string &text)
{
    return std::u16string(language::TrimmedBlanks(text));
}

std::u16string limited(const std::u16string &text, std::size_t units)
{
    return text.size() > units ? text.substr(0, units) : text;
}

// Widening each ASCII digit to a char16_t keeps its value.
std::u16string decimal(std::int64_t n)
{
    const std::string s = std::to_string(n);
    return std::u16string(s.begin(), s.end());
}

} // namespace

// Lengths must match, and only ASCII letters compare without regard to case.
bool SameScriptPath(std::u16string_view a, std::u16string_view b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) {
               return language::AsciiLower(x) == language::AsciiLower(y);
           });
}

std::optional<VariableRef> VariableAt(std::u16string_view line, std::size_t index)
{
    if (line.empty())
        return std::nullopt;
    // A position past the end is clamped to the last character.
    index = std::min(index, line.size() - 1);
    // The "[" at or before the position with no "]" between, and the "]" after it.
    std::size_t open = index + 1;
    while (open > 0) {
        const char16_t c = line[open - 1];
        // The backward walk stops at a '[' or at a ']' other than the one at the position itself,
        // so a caret on the closing bracket still belongs to its variable.
        if (c == u'[' || (c == u']' && open - 1 != index))
            break;
        --open;
    }
    // Not inside brackets: every character from the position up to the next '[' must be
    // alphanumeric, '_' or '&'. This allows a caret on "&V" of "&V[abc]".
    if (open == 0 || line[open - 1] != u'[') {
        // The position may be on the kind in front of the bracket.
        const std::size_t bracket = line.find(u'[', index);
        if (bracket == std::u16string_view::npos)
            return std::nullopt;
        for (std::size_t i = index; i < bracket; ++i) {
            const char16_t c = line[i];
            if (!(std::isalnum(int(c < 128 ? c : 0)) || c == u'_' || c == u'&'))
                return std::nullopt;
        }
        open = bracket + 1;
    }
    const std::size_t close = line.find(u']', open);
    // Rejects a missing ']' and a second '[' inside the brackets.
    if (close == std::u16string_view::npos ||
        line.substr(open, close - open).find(u'[') != std::u16string_view::npos)
        return std::nullopt;
    std::size_t kindStart = open - 1;
    while (kindStart > 0) {
        const char16_t c = line[kindStart - 1];
        if (!(std::isalnum(int(c < 128 ? c : 0)) || c == u'_'))
            break;
        --kindStart;
    }
    // Example: "&V[abc] x" at index 5 gives open 3 and close 6. The kind walks back to 'V' and
    // then takes the '&', giving kind "&V" and name "abc". An empty kind or an empty name gives
    // nullopt.
    if (kindStart == open - 1 || close == open)
        return std::nullopt;
    if (kindStart > 0 && line[kindStart - 1] == u'&')
        --kindStart;
    return VariableRef{std::u16string(line.substr(kindStart, open - 1 - kindStart)),
                       std::u16string(line.substr(open, close - open))};
}

bool ClearStaleDebuggerState(LinkBlock &block)
{
    const std::uint32_t window = block.debuggerWindow();
    // A debugger window handle that still exists means a debugger is alive, so nothing is cleared.
    if (window != 0 && platform::IsWindow(window))
        return false;
    // The return value reports whether any stale value was actually reset; an all-zero block
    // returns false.
    const bool wasSet = window != 0 || block.debuggerWindow2() != 0 || block.debugHold() ||
                        block.debugStopRequested();
    block.setDebuggerWindows(0, 0);
    block.setDebugHold(false);
    block.setDebugStopRequested(false);
    return wasSet;
}

Debugger::Debugger(DebuggerRuntime &runtime, DebuggerDisplay &display)
    : m_runtime(runtime), m_display(display)
{}

void Debugger::SetHold(bool hold)
{
    // The local flag and the block are kept in step; without a block only the local flag changes.
    m_holding = hold;
    if (LinkBlock *b = m_runtime.Block())
        b->setDebugHold(hold);
}

void Debugger::BeginCommand()
{
    // Each command first clears the runtime text shown from the previous stop.
    m_display.ShowRuntimeText({});
}

void Debugger::Continue()
{
    BeginCommand();
    // A free run stops only for a changed break-on-change watch, a breakpoint or the runtime's own
    // stop flag.
    m_runningFreely = true;
    m_stepCounter = 0;
    SetHold(false);
}

void Debugger::StepOver()
{
    BeginCommand();
    m_runningFreely = false;
    // Counter 1 plus the recorded depth make OnStatement run through deeper statements and stop at
    // the next one at this depth or shallower.
    m_stepCounter = 1;
    if (LinkBlock *b = m_runtime.Block())
        m_stepDepth = b->debugCallDepth();
    SetHold(false);
}

void Debugger::StepInto()
{
    BeginCommand();
    m_runningFreely = false;
    // Not free and counter 0, so the very next statement stops.
    m_stepCounter = 0;
    SetHold(false);
}

void Debugger::Interrupt()
{
    BeginCommand();
    m_runningFreely = false;
    SetHold(true);
}

void Debugger::StopScript()
{
    BeginCommand();
    // The stop request is written to the block before the hold is released, so the runtime sees
    // the request as soon as it runs on.
    if (LinkBlock *b = m_runtime.Block())
        b->setDebugStopRequested(true);
    m_display.ClearDebugLines();
    m_runningFreely = true;
    SetHold(false);
    m_display.ShowScriptAt(m_lastStop);
}

bool Debugger::SetNextStatement()
{
    BeginCommand();
    DebugStop caret;
    if (!m_display.ActiveCaret(caret))
        return false;
    for (std::int32_t number = 1; number <= kMaxStatementSearch; ++number) {
        const DebugStop at = StatementLine(number);
        if (at.line == 0)
            return false;
        if (at.line == caret.line && m_display.SameScript(at.path, caret.path)) {
            // The run goes on at that statement of the script it stops in now: the step
            // counts from the call depth of this stop, so the target itself is the next stop.
            if (LinkBlock *b = m_runtime.Block()) {
                b->setDebugContinueAt(number);
                m_stepDepth = b->debugCallDepth();
            }
            m_runningFreely = false;
            m_stepCounter = 1;
            SetHold(false);
            return true;
        }
    }
    return false;
}

DebugStop Debugger::StatementLine(std::int32_t number)
{
    DebugStop at;
    // The answer's line comes back as the result, and its script path in the block's debug text,
    // which this request overwrites.
    const std::optional<LResult> line = m_runtime.Send(DebugRequest::StatementLine, number);
    LinkBlock *b = m_runtime.Block();
    if (!line || !b)
        return at;
    // The line is clamped to 0..INT32_MAX; no answer or no block leaves the default DebugStop.
    at.line = int(std::clamp<LResult>(*line, 0, INT32_MAX));
    at.path = b->debugText();
    return at;
}

LResult Debugger::OnEvent(WParam wParam, LParam lParam)
{
    // The event travels as a signed number in the width of the runtime's wParam.
    const std::int32_t event = static_cast<std::int32_t>(wParam);
    // lParam 1 marks an event of a nested script.
    const bool nested = lParam == 1;
    switch (event) {
    case std::int32_t(DebugEvent::ScriptStart):
        OnScriptStart(nested);
        return 0;
    case std::int32_t(DebugEvent::ScriptEnd):
        OnScriptEnd(nested);
        return 0;
    case std::int32_t(DebugEvent::Text):
        OnText();
        return 0;
    default:
        // Any other positive event is a statement number plus one, so event 5 is statement 4.
        // Non-positive unknown events are ignored.
        return event > 0 ? OnStatement(event - 1) : 0;
    }
}

void Debugger::OnScriptStart(bool nested)
{
    m_display.HideStopInfo();
    // While stepping over, a nested script runs freely, and the counter grows by one for each
    // nesting level.
    if (m_stepCounter > 0) {
        m_runningFreely = true;
        ++m_stepCounter;
    }
    // A top-level start always resets to stopping at the first statement.
    if (!nested) {
        m_runningFreely = false;
        m_stepCounter = 0;
    }
    m_display.BringMainWindowToFront();
    m_display.SetDebugImage(DebugImage::Running);
}

void Debugger::OnScriptEnd(bool nested)
{
    m_display.HideStopInfo();
    m_display.SetCaption({});
    // Undoes one nesting level. Back at level 1, the one the step started in, or at a top-level
    // end, the free run stops.
    if (m_runningFreely && m_stepCounter > 0)
        --m_stepCounter;
    if (!nested || m_stepCounter == 1) {
        m_runningFreely = false;
        m_stepCounter = 0;
    }
    // Only the local flag is cleared here; the block's hold is left untouched.
    m_holding = false;
    m_display.ClearDebugLines();
    m_display.SetDebugImage(DebugImage::Open);
    RefreshVariables();
    m_display.ShowScriptAt(m_lastStop);
}

void Debugger::OnText()
{
    LinkBlock *b = m_runtime.Block();
    if (!b)
        return;
    // The text must be copied before StatementLine overwrites the same buffer.
    const std::u16string text = b->debugText(); // request 6 below overwrites it
    if (!m_runningFreely)
        m_display.ShowRuntimeText(text);
    // m_statement is 0-based and statement numbers sent to the runtime are 1-based, so this asks
    // for the line of the current statement.
    const DebugStop at = StatementLine(m_statement + 1);
    if (at.line > 0)
        m_display.MarkLineText(at, text);
}

LResult Debugger::OnStatement(std::int32_t statement)
{
    m_statement = statement;
    LinkBlock *b = m_runtime.Block();
    if (!b)
        return 0;
    // Only while stepping over do statements deeper than the recorded depth run through.
    const bool deeper = m_stepCounter == 1 && b->debugCallDepth() > m_stepDepth;
    if (m_runningFreely || deeper) {
        bool changed = false;
        for (int k = 0; k < kWatchSlots; ++k) {
            // The "Evaluate(...) || changed" order evaluates every break-on-change watch instead
            // of short-circuiting after the first change.
            if (m_watches[std::size_t(k)].breakOnChange)
                changed = Evaluate(k, true) || changed;
        }
        const DebugStop at = StatementLine(statement + 1);
        const bool breakpoint = at.line > 0 && m_display.HasBreakpoint(at);
        // When the runtime gives no line, the statement number stands in for the line.
        m_lastStop = {at.path, at.line > 0 ? at.line : statement + 1};
        // With no reason to stop, only the caption and marks update, and the runtime is not held.
        if (!changed && !breakpoint && !b->debugRuntimeStop()) {
            ShowProgress(m_lastStop);
            m_display.UpdateDebugMarks();
            return 0;
        }
        m_runningFreely = false;
    }
    // Also reached directly when neither free nor deeper: step into, interrupt, or step over at
    // the same depth.
    Stop(statement);
    return 0;
}

void Debugger::ShowProgress(const DebugStop &where)
{
    const std::int64_t now = m_display.NowMs();
    // The caption changes at most once per kProgressIntervalMs; the first call always shows,
    // because no time is stored yet.
    if (m_lastProgressMs && now - *m_lastProgressMs < kProgressIntervalMs)
        return;
    m_lastProgressMs = now;
    std::u16string caption = u"Executed line: " + decimal(where.line) + u" in script: " +
                             where.path + u"   " + kSpinner[m_spinner];
    m_spinner = (m_spinner + 1) % 4;
    m_display.SetCaption(caption);
}

void Debugger::Stop(std::int32_t statement)
{
    // The line is requested again here, because Stop is also reached without OnStatement's
    // request.
    const DebugStop at = StatementLine(statement + 1);
    m_lastStop = {at.path, at.line > 0 ? at.line : statement + 1};
    m_display.ShowStop(m_lastStop, at.line > 0);
    RefreshVariables();
    // Hold is set last, after the display and variables are updated, so the runtime waits at this
    // statement.
    SetHold(true);
}

void Debugger::RuntimeLost()
{
    // Resets the display and the stepping state as if no script were running; the block's hold is
    // cleared when a block exists.
    m_display.HideStopInfo();
    m_display.ClearDebugLines();
    m_display.SetDebugImage(DebugImage::Open);
    m_runningFreely = false;
    m_stepCounter = 0;
    SetHold(false);
}

bool Debugger::NewerEvaluation()
{
    const RuntimeVersionNumber v = m_runtime.Version();
    // The version is packed as year*10000 + quarter*100 + patch; for example, year 5, quarter 2,
    // patch 3 gives 50203. Versions above kNewerEvaluationAfter use the second text buffer.
    return std::uint64_t(v.year) * 10000 + std::uint64_t(v.quarter) * 100 + v.patch >
           kNewerEvaluationAfter;
}

bool Debugger::Evaluate(int slot, bool compare)
{
    WatchSlot &w = m_watches[std::size_t(slot)];
    const std::u16string expression = trimmed(w.expression);
    // A blank expression clears the slot, and the display is notified only when it showed
    // something.
    if (expression.empty()) {
        const bool had = !w.value.empty() || w.changed;
        w.value.clear();
        w.changed = false;
        if (had)
            m_display.WatchChanged(slot);
        return false;
    }
    LinkBlock *b = m_runtime.Block();
    if (!b)
        return false;
    std::u16string value;
    // The expression is cut to kMaxWatchExpressionUnits before it is written to the block.
    const std::u16string sent = limited(expression, kMaxWatchExpressionUnits);
    if (NewerEvaluation()) {
        b->setDebugText2(sent);
        if (!m_runtime.Send(DebugRequest::ValueNewer, 0))
            return false; // no answer: the buffer still holds the expression
        value = b->debugText2();
    } else {
        b->setDebugText(sent);
        if (!m_runtime.Send(DebugRequest::Value, 0))
            return false;
        value = b->debugText();
    }
    bool changed = false;
    // Only OnStatement compares; EvaluateAll passes false, which leaves the slot's changed mark as
    // it was.
    if (compare) {
        changed = value != w.value;
        w.changed = changed;
    }
    w.value = value;
    m_display.WatchChanged(slot);
    return changed;
}

void Debugger::EvaluateAll()
{
    for (int k = 0; k < kWatchSlots; ++k)
        Evaluate(k, false);
}

void Debugger::SetWatchExpression(int slot, const std::u16string &expression)
{
    // Nothing is evaluated or shown here; the next Evaluate uses the new text.
    m_watches[std::size_t(slot)].expression = expression;
}

void Debugger::SetBreakOnChange(int slot, bool on)
{
    WatchSlot &w = m_watches[std::size_t(slot)];
    w.breakOnChange = on;
    // Switching break-on-change resets the changed mark.
    w.changed = false;
    m_display.WatchChanged(slot);
}

void Debugger::AddWatchFromListLine(const std::u16string &line)
{
    // The name is the part before the first '='; a line without '=' is ignored. For example,
    // "count=5" adds "&V[count]", while a "text[" name only gets '&' in front.
    const std::size_t equals = line.find(u'=');
    if (equals == std::u16string::npos)
        return;
    const std::u16string name = line.substr(0, equals);
    AddWatch(name.starts_with(u"text[") ? u"&" + name : u"&V[" + name + u"]");
}

void Debugger::AddWatchFromVariable(const std::u16string &kind, const std::u16string &name)
{
    // ("V", "x") and ("&V", "x") both give "&V[x]".
    AddWatch(kind.starts_with(u"&") ? kind + u"[" + name + u"]" : u"&" + kind + u"[" + name + u"]");
}

void Debugger::AddWatch(const std::u16string &expression)
{
    // Every slot moves down one place and the last slot's watch is dropped. Values are not copied,
    // because EvaluateAll below recomputes them all.
    for (int k = kWatchSlots - 1; k > 0; --k) {
        WatchSlot &to = m_watches[std::size_t(k)];
        const WatchSlot &from = m_watches[std::size_t(k - 1)];
        to.expression = from.expression;
        to.breakOnChange = from.breakOnChange;
        to.changed = from.changed;
    }
    m_watches[0] = WatchSlot{expression, {}, false, false};
    for (int k = 0; k < kWatchSlots; ++k)
        m_display.WatchChanged(k);
    EvaluateAll();
}

void Debugger::ClearWatches()
{
    // Every slot is emptied; EvaluateAll then clears their values.
    for (int k = 0; k < kWatchSlots; ++k) {
        m_watches[std::size_t(k)] = WatchSlot{};
        m_display.WatchChanged(k);
    }
    EvaluateAll();
}

void Debugger::OpenValue(int slot)
{
    LinkBlock *b = m_runtime.Block();
    // The expression is used as stored, without trimming.
    const std::u16string expression =
        limited(m_watches[std::size_t(slot)].expression, kMaxWatchExpressionUnits);
    if (!b || expression.empty())
        return;
    b->setDebugText(expression);
    if (!m_runtime.Send(DebugRequest::ValueFile, 0))
        return;
    // The ValueFile answer is a path in the debug text, and an empty path opens nothing.
    const std::u16string path = b->debugText();
    if (!path.empty())
        m_display.SystemOpen(path);
}

void Debugger::SetFilter(bool on, const std::u16string &text)
{
    // The filter is only stored here; it takes effect at the next RefreshVariables.
    m_filterOn = on;
    m_filterText = text;
}

void Debugger::RefreshVariables()
{
    m_display.BeginVariableRefresh();
    if (LinkBlock *b = m_runtime.Block()) {
        // An empty filter is written when filtering is off, so a previous filter does not linger
        // in the block.
        b->setDebugVariableFilter(m_filterOn ? limited(m_filterText, kMaxFilterUnits)
                                             : std::u16string());
        // The display's variable list handle travels as lParam; the Begin and End calls bracket
        // the refresh even without a block.
        m_runtime.Send(DebugRequest::Variables, LParam(m_display.VariableList()));
    }
    m_display.EndVariableRefresh();
    EvaluateAll();
}

} // namespace tovix::hostlink
