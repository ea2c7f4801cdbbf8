// The InputScript debugger's cost per statement of a free run (Continue, no breakpoints, two
// checked watches):
// - EditorWork: the editor's own work for one statement event, against a runtime that
//   answers at once from memory (no link);
// - FreeRun: a script of 2,000 statements run by the runtime simulator, a real process,
//   reporting every statement to a debugger window of this process. Counters: statements
//   per second and round trips (events and requests) per statement.
#include "hostlink/Debugger.h"
#include "hostlink/HostLink.h"
#include "platform/WindowMessaging.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

using namespace tovix;
using namespace tovix::hostlink;

namespace {

// The number of lines in the generated script, which is also the number of statements counted for
// each completed run.
constexpr int kStatements = 2000;

// Does nothing for every display call. HasBreakpoint is always false, so only the watches could
// stop a run, and NowMs reads a steady clock in milliseconds.
class QuietDisplay : public DebuggerDisplay
{
public:
    void ShowRuntimeText(const std::u16string &) override {}
    void HideStopInfo() override {}
    void SetCaption(const std::u16string &) override {}
    void ShowStop(const DebugStop &, bool) override {}
    void ShowScriptAt(const DebugStop &) override {}
    void ClearDebugLines() override {}
    void UpdateDebugMarks() override {}
    bool HasBreakpoint(const DebugStop &) override { return false; }
    void MarkLineText(const DebugStop &, const std::u16string &) override {}
    void BringMainWindowToFront() override {}
    void SetDebugImage(DebugImage) override {}
    void WatchChanged(int) override {}
    void BeginVariableRefresh() override {}
    platform::WindowHandle VariableList() override { return 0; }
    void EndVariableRefresh() override {}
    bool ActiveCaret(DebugStop &) override { return false; }
    void SystemOpen(const std::u16string &) override {}
    std::int64_t NowMs() override
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
};

// Answers from memory: statement n is on line n of one script, every value is "1".
class MemoryRuntime : public DebuggerRuntime
{
public:
    // m_bytes is declared before m_block, so the buffer exists before the block takes its data
    // pointer.
    MemoryRuntime() : m_bytes(layout::kBlockSize), m_block(m_bytes.data()) {}
    LinkBlock *Block() override { return &m_block; }
    RuntimeVersionNumber Version() override { return {2025, 3, 0, 0}; }
    std::optional<platform::LResult> Send(DebugRequest r, platform::LParam arg) override
    {
        // Answers the statement-line request with its own argument, so the line number equals the
        // statement number, always in the same script.
        if (r == DebugRequest::StatementLine) {
            m_block.setDebugText(u"/scripts/order_entry.txt");
            return arg;
        }
        // Every other request reads back "1", so a watched value never changes from one statement
        // to the next.
        m_block.setDebugText2(u"1");
        return 1;
    }

private:
    std::vector<std::uint8_t> m_bytes;
    LinkBlock m_block;
};

void CheckTwoWatches(Debugger &d)
{
    d.AddWatch(u"&V[a]");
    d.AddWatch(u"&V[b]");
    d.SetBreakOnChange(0, true);
    d.SetBreakOnChange(1, true);
}

void BM_DebuggerEditorWork(benchmark::State &state)
{
    MemoryRuntime runtime;
    QuietDisplay display;
    Debugger d(runtime, display);
    CheckTwoWatches(d);
    d.Continue();
    int n = 0;
    for (auto _ : state)
        d.OnEvent(platform::WParam(++n % 5000 + 1), 0);
    // One item per statement event, so the reported rate is events per second.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DebuggerEditorWork);

// The link to the simulator, counting what goes over it.
class CountingRuntime : public DebuggerRuntime
{
public:
    explicit CountingRuntime(HostLink &link) : m_link(link) {}
    LinkBlock *Block() override { return m_link.Block(); }
    RuntimeVersionNumber Version() override { return m_link.RuntimeVersion(); }
    std::optional<platform::LResult> Send(DebugRequest r, platform::LParam arg) override
    {
        // Counts every request, including the ones that fail.
        ++requests;
        const platform::LResult v = m_link.SendDebug(platform::WParam(int(r)), arg);
        // A failed send gives nullopt, so it cannot be mistaken for an answer of zero.
        if (m_link.LastSendStatus() != platform::SendStatus::Ok)
            return std::nullopt;
        return v;
    }
    long requests = 0;

private:
    HostLink &m_link;
};

class Simulator
{
public:
    Simulator()
    {
        const std::string ns = "benchdbg" + std::to_string(getpid()) + "-";
        setenv("TOVIX_LINK_NAMESPACE", ns.c_str(), 1);
        m_dir = std::filesystem::temp_directory_path() / ns;
        std::filesystem::create_directories(m_dir);
        script = (m_dir / "free_run.txt").string();
        std::ofstream out(script);
        for (int i = 0; i < kStatements; ++i)
            out << "Set V[c] &V[c] + 1\n"; // the watched a and b stay
        const std::string scenario = (m_dir / "scenario.json").string();
        std::ofstream(scenario) << nlohmann::json{
            {"version", {{"year", 2025}, {"quarter", 3}, {"patch", 0}, {"beta", 0}}},
            {"variables",
             {{"a", "0"},
              {"b", "0"},
              {"c", "0"}}}}.dump();
        // The read end of the pipe becomes the simulator's stdin, and the write end stays here for
        // Command. If pipe fails, nothing is spawned, and the benchmark skips because
        // RuntimeRunning stays false.
        int fds[2];
        if (pipe(fds) != 0)
            return;
        m_stdin = fds[1];
        std::vector<std::string> args = {TOVIX_RUNTIME_SIM, "--headless", scenario};
        std::vector<char *> argv;
        for (auto &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
        // Without this close the child would hold the write end itself and would never see end of
        // input when m_stdin is closed.
        posix_spawn_file_actions_addclose(&actions, fds[1]);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn(&m_pid, TOVIX_RUNTIME_SIM, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[0]);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!link.RuntimeRunning() && std::chrono::steady_clock::now() < end)
            usleep(10000);
    }
    ~Simulator()
    {
        // Closes the command pipe before sending SIGTERM, then reaps the child and removes the
        // script and scenario.
        if (m_stdin >= 0)
            close(m_stdin);
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
        std::filesystem::remove_all(m_dir);
    }
    // Sends one newline-terminated command line to the simulator. A failed write aborts the whole
    // run.
    void Command(const std::string &line)
    {
        const std::string text = line + "\n";
        if (write(m_stdin, text.data(), text.size()) < 0)
            std::abort();
    }

    HostLink link;
    std::string script;

private:
    std::filesystem::path m_dir;
    pid_t m_pid = 0;
    int m_stdin = -1;
};

void BM_DebuggerFreeRun(benchmark::State &state)
{
    Simulator sim;
    if (!sim.link.RuntimeRunning()) {
        state.SkipWithError("the simulator did not start");
        return;
    }
    CountingRuntime runtime(sim.link);
    QuietDisplay display;
    Debugger d(runtime, display);
    long events = 0;
    bool ended = false;
    // Every message counts as one event. A wParam of -1 marks the end of the script, and each
    // message is also handed to the debugger.
    const platform::WindowHandle window = platform::CreateMessageWindow(
        "TovixDebugger", "Debugger", [&](const platform::WindowMessage &m) {
            ++events;
            if (static_cast<std::int32_t>(m.wParam) == -1)
                ended = true;
            return d.OnEvent(m.wParam, m.lParam);
        });
    LinkBlock &block = *sim.link.Block();
    // Makes this window the debugger window in the shared block and turns debugging on, so the
    // simulator reports every statement here.
    block.setDebuggerWindows(window, 0);
    block.setDebuggingEnabled(true);
    CheckTwoWatches(d);

    long statements = 0;
    for (auto _ : state) {
        ended = false;
        // The script path goes in as a JSON string, so it arrives quoted and escaped.
        sim.Command("run-inputscript " + nlohmann::json(sim.script).dump());
        // The run stops at its first statement; from there it runs freely to its end.
        while (!ended) {
            platform::PumpMessages(10);
            // Whenever the debugger holds, which happens at the first statement, Continue lets the
            // run go on.
            if (d.Holding())
                d.Continue();
        }
        statements += kStatements;
    }
    // The round trips are the events received plus the requests sent, divided by the statements
    // below: for example, 2 events and 1 request for each of 2,000 statements give 3.
    const long roundTrips = events + runtime.requests;
    state.counters["statements_per_s"] =
        benchmark::Counter(double(statements), benchmark::Counter::kIsRate);
    state.counters["round_trips_per_statement"] =
        statements ? double(roundTrips) / double(statements) : 0.0;
    // The window is taken out of the shared block before it is destroyed.
    block.setDebuggerWindows(0, 0);
    platform::DestroyMessageWindow(window);
}
// Real time is used because most of the work happens in the simulator process, and each iteration
// runs the whole 2,000-statement script.
BENCHMARK(BM_DebuggerFreeRun)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
