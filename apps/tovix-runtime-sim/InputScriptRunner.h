// The simulator runs InputScripts under the editor's debugger, as the runtime does.
//
// A run is a stack of scripts (a statement with process="file" starts a nested one). It is
// driven one step at a time from the simulator's message loop (Tick), so that while a
// script waits for the editor (hold flag 26124 = 1) the simulator keeps answering the
// editor's requests and reading its standard input. While debugging is enabled (26132 = 1)
// and the editor names a debugger window (26116), each script start is reported as event 0
// (lParam 1 for a nested script), each statement n (from 1, within the innermost script)
// as event n before it runs, with its path at 26540 and the call depth (0 for the
// top-level script, 1 in a script it started ...) at 90540, and each end as event -1. After each
// statement event the runner honours the stop request 26128 (cleared, the run ends: "event stopped
// PATH") and the next statement 26136 (cleared, the run goes on there). A run that ends by itself
// prints "event done PATH".
//
// The editor's requests 1, 2, 3, 6 and 7 are answered from the run's variable table, which
// the scenario's "variables" seed and Set statements change. A Screen statement moves the
// simulated SAP screen ("event screen NAME", then the refresh's "event refreshed ...").
//
// Commands: run-inputscript [PATH] (the scenario's "inputScript" without PATH) and
// open-debugger (the runtime's request to the editor's main window).
#pragma once

#include "InputScript.h"
#include "platform/WindowMessaging.h"

#include <chrono>
#include <string>
#include <vector>

namespace tovix::runtimesim {

class CommandDispatcher;
class RuntimeSide;

class InputScriptRunner
{
public:
    explicit InputScriptRunner(RuntimeSide &runtime);

    // Registers the commands and the handler of the editor's debugger requests.
    void Install(CommandDispatcher &dispatcher);

    // Does the next step when one is due. Returns how long the loop may wait for messages
    // before the next call (milliseconds).
    int Tick(int idleWaitMs);
    bool Running() const { return !m_stack.empty(); }

private:
    struct Script
    {
        std::string path;
        std::vector<InputStatement> statements;
        std::size_t next = 0; // index of the statement to announce next
        bool started = false; // event 0 was sent
    };
    enum class Phase { Announce, Hold, Execute };

    bool Start(const std::string &path, std::string &error);
    bool Reporting() const;
    platform::LResult Report(std::int64_t event, platform::LParam lParam);
    void Execute(Script &script);
    void EndScript();
    void Finish(const char *how);
    platform::LResult OnRequest(const platform::WindowMessage &m);
    std::string Evaluate(const std::string &expression) const;
    std::size_t SkipBlock(const Script &script, std::size_t from, bool toElse) const;

    RuntimeSide &m_runtime;
    std::uint32_t m_debugMessage = 0;
    std::vector<Script> m_stack;
    std::string m_topPath;
    Phase m_phase = Phase::Announce;
    Variables m_variables;
    std::chrono::steady_clock::time_point m_nextStepAt{};
    int m_valueFiles = 0;
    long long m_runStamp = 0; // keeps value files of simulators apart
};

} // namespace tovix::runtimesim
