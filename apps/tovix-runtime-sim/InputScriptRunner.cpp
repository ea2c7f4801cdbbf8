/*
 * Runs a stack of parsed InputScripts one step per Tick and reports each script start, statement
 * and end to the editor's debugger window through the shared block. It also answers the editor's
 * debugger requests from a variable table that Set statements change. Start pushes the top-level
 * script. Tick then cycles each statement through Announce, Hold and Execute. Execute either
 * advances the innermost script's next index or pushes a nested script, and EndScript and Finish
 * pop or clear the stack. Install sets the message number that Report and OnRequest use, so it has
 * to run before a run starts.
 */
#include "InputScriptRunner.h"

#include "CommandDispatcher.h"
#include "hostlink/HostLink.h"
#include "hostlink/ListRecords.h"
#include "RuntimeSide.h"
#include "SimScript.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace tovix::runtimesim {

using namespace platform;

namespace {

// Bounds every Send in the runner, so a silent editor delays a step by at most this long.
constexpr int kSendTimeoutMs = 60000;
// The wait Tick hands back while the editor holds a script, so the hold flag is rechecked every 2
// ms while the loop keeps serving messages.
constexpr int kHoldPollMs = 2;

// UTF-16 form of a UTF-8 text, for the block's text fields and list-box strings.
std::u16string wide(const std::string &utf8)
{
    std::u16string out;
    hostlink::Utf8ToUtf16(utf8, out);
    return out;
}

// Folds only A to Z, so label and filter matching ignores case for ASCII letters alone and leaves
// other UTF-8 bytes as they are.
std::string lowerAscii(std::string s)
{
    for (char &c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

} // namespace

InputScriptRunner::InputScriptRunner(RuntimeSide &runtime) : m_runtime(runtime)
{
    // The table is a copy of the scenario's seed, so Set statements never change the scenario
    // itself.
    m_variables =
        Variables(runtime.scenario().variables.begin(), runtime.scenario().variables.end());
    // Clock ticks at construction, used only in the names of value files.
    m_runStamp = std::chrono::system_clock::now().time_since_epoch().count();
}

void InputScriptRunner::Install(CommandDispatcher &d)
{
    // The same registered number is both the request message handled here and the event message
    // Report sends.
    m_debugMessage = hostlink::LinkMessages::Register().editorDebug;
    m_runtime.AddHandler(m_debugMessage, [this](const WindowMessage &m) { return OnRequest(m); });

    // With no argument the scenario's inputScript runs, and an empty one answers usage. The reply
    // quotes the path as given, not the absolute path.
    d.Add("run-inputscript", 0, 1, [this](const std::vector<std::string> &a) {
        const std::string path = a.empty() ? m_runtime.scenario().inputScript : a[0];
        if (path.empty())
            return CommandReply::Error("usage");
        std::string error;
        if (!Start(path, error))
            return CommandReply::Error(error);
        return CommandReply::Ok({QuoteText(path)});
    });
    // Sends the debug message with wParam 0 and lParam 0 and answers the editor's result. Any
    // failure other than a timeout is reported as no-window.
    d.Add("open-debugger", 0, 0, [this](const std::vector<std::string> &) {
        const WindowHandle editor = m_runtime.block().editorMainWindow();
        if (editor == 0)
            return CommandReply::Error("no-window");
        const SendResult r = Send(editor, m_debugMessage, 0, 0, {}, kSendTimeoutMs);
        if (!r.ok())
            return CommandReply::Error(r.status == SendStatus::TimedOut ? "timed-out"
                                                                        : "no-window");
        return CommandReply::Ok({std::to_string(r.value)});
    });
}

// Refuses while a run is active, so the stack only ever receives a new top-level script when it is
// empty.
bool InputScriptRunner::Start(const std::string &path, std::string &error)
{
    if (Running()) {
        error = "busy";
        return false;
    }
    auto statements = ReadInputScript(path);
    if (!statements) {
        error = "cannot-read";
        return false;
    }
    // The runtime names scripts by their full paths.
    std::error_code ec;
    // If absolute() fails, ec is set and the path is kept as given. m_topPath outlives the stack
    // for the final done or stopped event.
    const std::string full = std::filesystem::absolute(path, ec).lexically_normal().string();
    m_stack.push_back({ec ? path : full, std::move(*statements)});
    m_topPath = m_stack.back().path;
    m_phase = Phase::Announce;
    // Cleared so that the first announcement is not delayed.
    m_nextStepAt = {};
    return true;
}

// The script runs either way; without a debugger window Report sends nothing and the hold flag is
// ignored.
bool InputScriptRunner::Reporting() const
{
    hostlink::LinkBlock &b = m_runtime.block();
    return b.debuggingEnabled() && b.debuggerWindow() != 0;
}

// Returns 0 when not reporting, otherwise the editor's answer to the event.
LResult InputScriptRunner::Report(std::int64_t event, LParam lParam)
{
    if (!Reporting())
        return 0;
    hostlink::LinkBlock &b = m_runtime.block();
    // The call depth counts the scripts running above this one: 0 for the top-level script.
    b.setI32(hostlink::layout::kDebugCallDepth, std::int32_t(m_stack.size()) - 1);
    // While the editor handles the event it may ask requests back; they are answered here.
    return Send(b.debuggerWindow(), m_debugMessage, WParam(event), lParam, {}, kSendTimeoutMs)
        .value;
}

// A return of 0 asks for an immediate next call. The statement delay applies only before an
// Announce. For example, a 500 ms delay with 200 ms gone returns 300 + 1, and the +1 makes up for
// the truncating cast so the step is never early.
int InputScriptRunner::Tick(int idleWaitMs)
{
    if (m_stack.empty())
        return idleWaitMs;
    hostlink::LinkBlock &b = m_runtime.block();
    const auto now = std::chrono::steady_clock::now();
    if (m_phase == Phase::Announce && now < m_nextStepAt)
        return int(std::chrono::duration_cast<std::chrono::milliseconds>(m_nextStepAt - now)
                       .count()) +
               1;

    Script &script = m_stack.back();
    switch (m_phase) {
    case Phase::Announce:
        // The first announcement of a script sends only event 0 (lParam 1 when nested), and its
        // first statement follows on the next call.
        if (!script.started) {
            script.started = true;
            Report(0, m_stack.size() > 1 ? 1 : 0);
            return 0;
        }
        // Running past the last statement, including by a skip or goto, ends the innermost script.
        if (script.next >= script.statements.size()) {
            EndScript();
            return 0;
        }
        // The path is placed before the event so the editor can read it while handling statement
        // number next + 1.
        b.setDebugText(wide(script.path));
        Report(std::int64_t(script.next) + 1, 0);
        m_phase = Phase::Hold;
        return 0;
    case Phase::Hold:
        if (Reporting() && b.debugHold())
            return kHoldPollMs;
        // A stop ends the whole run, nested scripts included, with a single event -1.
        if (b.debugStopRequested()) {
            b.setDebugStopRequested(false);
            Report(-1, 0);
            Finish("stopped");
            return 0;
        }
        // A value of 0 means no jump. A value n within range moves to statement n (for example 3
        // gives index 2), and either way the held statement is announced again rather than run.
        if (const std::int32_t at = b.debugContinueAt(); at != 0) {
            b.setDebugContinueAt(0);
            if (at >= 1 && std::size_t(at) <= script.statements.size())
                script.next = std::size_t(at) - 1;
            m_phase = Phase::Announce;
            return 0;
        }
        // No stop and no jump: the held statement runs now.
        m_phase = Phase::Execute;
        [[fallthrough]];
    case Phase::Execute:
        // The phase and delay are set before Execute, because Execute may push a nested script,
        // whose start must also wait out the delay.
        m_phase = Phase::Announce;
        m_nextStepAt = now + std::chrono::milliseconds(m_runtime.scenario().statementDelayMs);
        Execute(script);
        return 0;
    }
    return 0;
}

// Reported before pop_back because Report derives the call depth from the stack size, which must
// still be that of the ending script.
void InputScriptRunner::EndScript()
{
    const bool nested = m_stack.size() > 1;
    Report(-1, nested ? 1 : 0);
    m_stack.pop_back();
    if (m_stack.empty())
        Finish("done");
}

// Clearing the stack makes Running false, so a new run can start.
void InputScriptRunner::Finish(const char *how)
{
    m_stack.clear();
    CommandDispatcher::Event(std::string(how) + " " + QuoteText(m_topPath));
}

// Example: for [if A, if B, endif, else, X, endif] from index 1 with toElse, the inner if raises
// the depth and its endif lowers it back, and the else at depth 0 returns 4 (X). An unclosed block
// returns the size, which ends the script.
std::size_t InputScriptRunner::SkipBlock(const Script &script, std::size_t from, bool toElse) const
{
    // From the statement after an if (or else): to the statement after its else (toElse)
    // or endif, counting the nesting.
    int depth = 0;
    for (std::size_t i = from; i < script.statements.size(); ++i) {
        const std::string &k = script.statements[i].keyword;
        if (k == "if")
            ++depth;
        else if (k == "endif" && depth-- == 0)
            return i + 1;
        else if (k == "else" && depth == 0 && toElse)
            return i + 1;
    }
    return script.statements.size();
}

void InputScriptRunner::Execute(Script &script)
{
    const InputStatement &s = script.statements[script.next];
    std::size_t next = script.next + 1;
    // A Set of an unknown form changes nothing.
    if (s.keyword == "set") {
        if (auto assignment = EvaluateSet(s.text, m_variables))
            m_variables[assignment->first] = assignment->second;
    } else if (s.keyword == "if") {
        // A false condition, or a form EvaluateCondition does not know, continues after the
        // matching else or endif.
        if (!EvaluateCondition(s.text, m_variables))
            next = SkipBlock(script, next, true);
    } else if (s.keyword == "else") {
        // Reaching else means the if branch ran, so execution continues after the endif.
        next = SkipBlock(script, next, false);
    } else if (s.keyword == "goto") {
        // The loop does not stop at a match, so the last matching label wins. The label itself is
        // the next statement announced. Without a match the script simply goes on.
        const std::string label = lowerAscii(SecondWord(s.text));
        for (std::size_t i = 0; i < script.statements.size(); ++i) {
            if (script.statements[i].keyword == "label" &&
                lowerAscii(SecondWord(script.statements[i].text)) == label)
                next = i;
        }
    } else if (s.keyword == "message") {
        // Missing quotes give an empty text. The message is reported as event -2.
        m_runtime.block().setDebugText(
            wide(Substitute(QuotedText(s.text).value_or(""), m_variables)));
        Report(-2, 0);
    } else if (s.keyword == "screen") {
        // Screen PROGRAM.NUMBER: SAP shows that screen; the runtime applies its script.
        const std::string name = SecondWord(s.text);
        // The split is at the last dot and needs text on both sides, for example "A.B.0100" gives
        // program "A.B" and number "0100". Other forms are ignored.
        const std::size_t dot = name.rfind('.');
        if (dot != std::string::npos && dot > 0 && dot + 1 < name.size()) {
            m_runtime.GoToScreen(name.substr(0, dot), name.substr(dot + 1));
            CommandDispatcher::Event("screen " + QuoteText(name));
            RefreshScreen(m_runtime);
        }
    } else if (s.keyword == "enter") {
        // A relative process path is taken from the current script's directory. If the nested file
        // cannot be read, nothing is pushed and the run continues with the next statement.
        if (const auto process = OptionValue(s.text, "process")) {
            std::filesystem::path nested(*process);
            if (nested.is_relative())
                nested =
                    (std::filesystem::path(script.path).parent_path() / nested).lexically_normal();
            script.next = next;
            if (auto statements = ReadInputScript(nested.string()))
                m_stack.push_back({nested.string(), std::move(*statements)});
            return; // script may be gone: the stack grew
        }
    }
    // Label, endif and everything unknown: counted, nothing done.
    script.next = next;
}

std::string InputScriptRunner::Evaluate(const std::string &expression) const
{
    return Substitute(expression, m_variables);
}

// wParam selects the request; any unknown number answers 0.
LResult InputScriptRunner::OnRequest(const WindowMessage &m)
{
    hostlink::LinkBlock &b = m_runtime.block();
    switch (std::int64_t(m.wParam)) {
    // A case-insensitive substring match on names, with an empty filter matching all. Pairs go in
    // map order as "name=value" to the list box whose handle is lParam, and the answer is the
    // number added.
    case 1: { // the variable list, filtered by the text at 26140
        const std::string filter = lowerAscii(hostlink::Utf16ToUtf8(b.debugVariableFilter()));
        LResult count = 0;
        for (const auto &[name, value] : m_variables) {
            if (!filter.empty() && lowerAscii(name).find(filter) == std::string::npos)
                continue;
            Send(WindowHandle(m.lParam), kLbAddString, 0, 0, wide(name + "=" + value),
                 kSendTimeoutMs);
            ++count;
        }
        return count;
    }
    // Requests 2 and 7 replace a text field with its substituted form in place.
    case 2:
        b.setDebugText(wide(Evaluate(hostlink::Utf16ToUtf8(b.debugText()))));
        return 1;
    case 7:
        b.setDebugText2(wide(Evaluate(hostlink::Utf16ToUtf8(b.debugText2()))));
        return 1;
    // The name joins the run stamp and a counter, for example stamp 123 on its third request gives
    // tovix-sim-value-123-3.txt. The debug text then carries the file path instead of the value.
    case 3: { // the value written to a file of its own
        const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                           ("tovix-sim-value-" + std::to_string(m_runStamp) + "-" +
                                            std::to_string(++m_valueFiles) + ".txt");
        std::ofstream(file, std::ios::binary) << Evaluate(hostlink::Utf16ToUtf8(b.debugText()));
        b.setDebugText(wide(file.string()));
        return 1;
    }
    // lParam is 1-based. The answer is the statement's first physical line, or 0 when no run is
    // active or the index is out of range.
    case 6: { // the line of statement lParam of the innermost script
        if (m_stack.empty() || m.lParam < 1 ||
            std::size_t(m.lParam) > m_stack.back().statements.size())
            return 0;
        const Script &script = m_stack.back();
        b.setDebugText(wide(script.path));
        return script.statements[std::size_t(m.lParam) - 1].line;
    }
    default:
        return 0;
    }
}

} // namespace tovix::runtimesim
