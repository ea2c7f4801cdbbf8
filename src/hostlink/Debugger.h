// The InputScript debugger's state machine, without any widget.
//
// While the debugger is open the runtime reports every InputScript statement to the
// debugger window before it executes it ("MsgGuideEditorDebug" with the events below) and
// waits while the hold flag (block offset 26124) is 1. Debugger decides where to stop
// (single steps, a step over a call, breakpoints of the open views, a checked watch whose
// value changed, or the runtime's own request at offset 90548), evaluates the watches and
// asks the runtime for its variables. The pane drives it with the commands and shows what
// it reports through DebuggerDisplay; the runtime is reached through DebuggerRuntime.
//
// A stop writes 1 to the hold flag and returns at once: the editor goes back to its event
// loop and the runtime waits until a command writes 0 again.
//
// Indexes: watch slots are 0..6 here (the window shows them as 1..7); statement numbers
// count from 1; line numbers count from 1, 0 meaning "unknown". Texts are UTF-16.
// Plain C++: no Qt.
#pragma once

#include "hostlink/LinkBlock.h"
#include "hostlink/RuntimeVersion.h"
#include "platform/WindowMessaging.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace tovix::hostlink {

constexpr int kWatchSlots = 7;
constexpr std::size_t kMaxWatchExpressionUnits = 32000;
constexpr std::size_t kMaxFilterUnits = 200;
constexpr std::int64_t kProgressIntervalMs = 400;
constexpr std::int32_t kMaxStatementSearch = 999999;
// The debugger needs the runtime from 2024 Q4 patch 1 on.
constexpr RuntimeVersionNumber kDebuggerSince{2024, 4, 1, 0};
// Runtimes newer than 2025 Q2 patch 1 evaluate through request 7 and offset 90556.
constexpr std::uint32_t kNewerEvaluationAfter = 20250201;

// Events the runtime sends to the debugger window (wParam); n > 0 announces statement n.
enum class DebugEvent : std::int32_t { ScriptStart = 0, ScriptEnd = -1, Text = -2 };

// Requests the editor sends to the runtime's window (wParam).
enum class DebugRequest : std::int32_t {
    Variables = 1,     // lParam: the list window; filter at 26140; result: count
    Value = 2,         // expression and value at 26540 (up to 2025 Q2 1)
    ValueFile = 3,     // expression at 26540; answer: path of a file holding the value
    StatementLine = 6, // lParam: statement number; result: its line, path at 26540
    ValueNewer = 7,    // expression and value at 90556 (newer runtimes)
};

// The images of the ribbon's debugger button.
enum class DebugImage : int { Open = 34, Closed = 35, Running = 36 };

struct WatchSlot
{
    std::u16string expression;
    std::u16string value;
    bool breakOnChange = false; // the slot's break box
    bool changed = false;       // the value differed at its last comparing evaluation
};

struct DebugStop
{
    std::u16string path;
    int line = 0; // 1-based
};

// Two script paths name the same script when they are equal ignoring case (as the runtime
// compares them).
bool SameScriptPath(std::u16string_view a, std::u16string_view b);

// The runtime as the debugger reaches it.
class DebuggerRuntime
{
public:
    virtual ~DebuggerRuntime() = default;
    virtual LinkBlock *Block() = 0; // null while the link is off
    virtual RuntimeVersionNumber Version() = 0;
    // "MsgGuideEditorDebug" to the runtime's window; nothing when it did not answer.
    virtual std::optional<platform::LResult> Send(DebugRequest request, platform::LParam arg) = 0;
};

// What the debugger shows; the pane, the script views and the main window implement it.
class DebuggerDisplay
{
public:
    virtual ~DebuggerDisplay() = default;
    // Control 1157: the runtime's text in red; empty hides and empties it.
    virtual void ShowRuntimeText(const std::u16string &text) = 0;
    // Control 1158 hidden and emptied.
    virtual void HideStopInfo() = 0;
    // The pane's caption.
    virtual void SetCaption(const std::u16string &text) = 0;
    // A stop: control 1158 shows the line and path, the script is opened if needed, the
    // line becomes its current debug line (highlighted and with the caret at its start
    // when lineKnown), the caption shows the stop.
    virtual void ShowStop(const DebugStop &stop, bool lineKnown) = 0;
    // Shows a script at a line (opened if needed, caret at the line start), no marks.
    virtual void ShowScriptAt(const DebugStop &where) = 0;
    // Every view drops its current debug line, its highlight and the runtime's text marks.
    virtual void ClearDebugLines() = 0;
    // The views update their debug marks while the script runs on.
    virtual void UpdateDebugMarks() = 0;
    virtual bool HasBreakpoint(const DebugStop &where) = 0;
    // The runtime's text at a line of a script (the margin mark with text).
    virtual void MarkLineText(const DebugStop &where, const std::u16string &text) = 0;
    virtual void BringMainWindowToFront() = 0;
    virtual void SetDebugImage(DebugImage image) = 0;
    // The watch slot's value or mark changed.
    virtual void WatchChanged(int slot) = 0;
    // The variable list: remember its top line, stop redrawing, remove its lines; the
    // runtime then adds lines to the window VariableList names; End restores and redraws.
    virtual void BeginVariableRefresh() = 0;
    virtual platform::WindowHandle VariableList() = 0;
    virtual void EndVariableRefresh() = 0;
    // The caret line (1-based) and script path of the active view; false without one.
    virtual bool ActiveCaret(DebugStop &caret) = 0;
    // Whether a path the runtime sent names the same script as a view's path.
    virtual bool SameScript(const std::u16string &runtimePath, const std::u16string &viewPath)
    {
        return SameScriptPath(runtimePath, viewPath);
    }
    // Opens a file with the system's default program.
    virtual void SystemOpen(const std::u16string &path) = 0;
    virtual std::int64_t NowMs() = 0;
};

class Debugger
{
public:
    Debugger(DebuggerRuntime &runtime, DebuggerDisplay &display);

    // Commands.
    void Continue();
    void StepOver();
    void StepInto();
    void Interrupt();
    void StopScript();
    // Continues at the statement on the active view's caret line; false when no statement
    // of that script is on that line.
    bool SetNextStatement();

    // An event sent to the debugger window; the result the window answers.
    platform::LResult OnEvent(platform::WParam wParam, platform::LParam lParam);

    // Watches.
    const WatchSlot &Watch(int slot) const { return m_watches[std::size_t(slot)]; }
    void SetWatchExpression(int slot, const std::u16string &expression);
    // The break box was clicked: the slot's mark goes.
    void SetBreakOnChange(int slot, bool on);
    // Evaluates a slot; with compare, marks it changed when the value differs from the
    // shown one. Returns whether it changed.
    bool Evaluate(int slot, bool compare);
    void EvaluateAll();
    // A line "name=value" chosen in the variable list; a line without "=" is ignored.
    void AddWatchFromListLine(const std::u16string &line);
    // The variable under the caret as kind ("V", "&V", "text" ...) and name.
    void AddWatchFromVariable(const std::u16string &kind, const std::u16string &name);
    void AddWatch(const std::u16string &expression);
    void ClearWatches();
    // The "..." of a slot: the runtime writes the value to a file, which is opened.
    void OpenValue(int slot);

    // The variable list.
    void SetFilter(bool on, const std::u16string &text);
    bool FilterOn() const { return m_filterOn; }
    const std::u16string &FilterText() const { return m_filterText; }
    void RefreshVariables();

    // The runtime ended while it was held: the stop is forgotten and the hold flag cleared
    // (a runtime started later must not find itself held).
    void RuntimeLost();

    // State.
    bool RunningFreely() const { return m_runningFreely; }
    int StepCounter() const { return m_stepCounter; }
    std::int32_t StepDepth() const { return m_stepDepth; }
    const DebugStop &LastStop() const { return m_lastStop; }
    // The statement (from 0) reported last.
    std::int32_t CurrentStatement() const { return m_statement; }
    // True from a stop until the next command.
    bool Holding() const { return m_holding; }

private:
    platform::LResult OnStatement(std::int32_t statement);
    void OnScriptStart(bool nested);
    void OnScriptEnd(bool nested);
    void OnText();
    // Request 6: the line of a statement (0 when none) and its script path.
    DebugStop StatementLine(std::int32_t number);
    void Stop(std::int32_t statement);
    void ShowProgress(const DebugStop &where);
    void SetHold(bool hold);
    void BeginCommand();
    bool NewerEvaluation();

    DebuggerRuntime &m_runtime;
    DebuggerDisplay &m_display;
    std::array<WatchSlot, kWatchSlots> m_watches;
    bool m_runningFreely = false;
    int m_stepCounter = 0;
    std::int32_t m_stepDepth = 0;
    std::int32_t m_statement = 0;
    DebugStop m_lastStop;
    std::optional<std::int64_t> m_lastProgressMs;
    int m_spinner = 0; // 0..3
    bool m_filterOn = false;
    std::u16string m_filterText;
    bool m_holding = false;
};

// The variable reference around a position of a line, "kind[name]" or "&kind[name]" (for
// example &V[order] or text[lines]): its kind as written (with the "&" when there is one)
// and its name; nothing when the position is not inside or on such a reference.
struct VariableRef
{
    std::u16string kind;
    std::u16string name;
};
std::optional<VariableRef> VariableAt(std::u16string_view line, std::size_t index);

// The runtime's debugger state left behind by an editor that was killed: when offset 26116
// names no live window, the window fields, the hold flag and the stop request are reset, so
// that a runtime is never left waiting for an editor that is gone. Returns whether it reset.
bool ClearStaleDebuggerState(LinkBlock &block);

} // namespace tovix::hostlink
