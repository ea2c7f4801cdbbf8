// The runtime features' own work in the editor: a trace pane taking a million lines
// (the lines go to the pane's list sink as the runtime's list-box messages, here from the
// pane's own thread), against a bare list sink for the pane's share per line, and the
// UI-log merge of 1,000 blocks into 100 files.
#include "core/Settings.h"
#include "GuiBenchMain.h"
#include "hostlink/HostLink.h"
#include "hostlink/TraceLine.h"
#include "platform/ListSink.h"
#include "platform/WindowMessaging.h"
#include "shell/app/EditorApplication.h"
#include "shell/documents/DocumentManager.h"
#include "shell/runtime/RuntimeFeatures.h"
#include "shell/runtime/TraceView.h"
#include "shell/runtime/UiLogMerge.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <ctime>
#include <unistd.h>

using namespace tovix;

namespace {

constexpr int kLines = 1000000;
constexpr int kBatch = 10000; // lines between two turns of the event loop

void SetNamespace()
{
    static const bool set = [] {
        setenv("TOVIX_LINK_NAMESPACE", ("bench" + std::to_string(getpid()) + "-").c_str(), 1);
        return true;
    }();
    (void)set;
}

std::u16string TraceLineText(int i)
{
    const std::string s = "C0001 step " + std::to_string(i) + " of the screen's script";
    return std::u16string(s.begin(), s.end());
}

double ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Adds the lines through the sink's window, turning the event loop every kBatch lines;
// the longest turn is reported as the event loop's longest block.
void AddLines(platform::WindowHandle sink, benchmark::State &state, bool pumpQt)
{
    double longestTurnMs = 0, longestTurnCpuMs = 0;
    int longTurns = 0, longest = -1;
    for (int i = 0; i < kLines; ++i) {
        platform::Send(sink, platform::kLbAddString, 0, 0, TraceLineText(i));
        if (pumpQt && (i + 1) % kBatch == 0) {
            QElapsedTimer turn;
            const double cpuBefore = ThreadCpuMs();
            turn.start();
            QCoreApplication::processEvents();
            const double ms = turn.nsecsElapsed() / 1e6;
            // The machine may be loaded: the turn's own CPU time tells work from waiting.
            longestTurnCpuMs = std::max(longestTurnCpuMs, ThreadCpuMs() - cpuBefore);
            longTurns += ms > 50;
            if (ms > longestTurnMs) {
                longestTurnMs = ms;
                longest = i / kBatch;
            }
        }
    }
    state.counters["longest_loop_turn_ms"] = longestTurnMs;
    state.counters["longest_turn_index"] = longest; // of kLines / kBatch turns
    state.counters["turns_over_50ms"] = longTurns;
    state.counters["longest_turn_cpu_ms"] = longestTurnCpuMs;
}

void BM_BareListSinkMillionLines(benchmark::State &state)
{
    SetNamespace();
    for (auto _ : state) {
        platform::ListSink sink("bench", [](const platform::ListSinkChange &) {});
        AddLines(sink.handle(), state, false);
    }
    state.counters["us_per_line"] =
        benchmark::Counter(double(kLines), benchmark::Counter::kIsIterationInvariantRate |
                                               benchmark::Counter::kInvert);
}
BENCHMARK(BM_BareListSinkMillionLines)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_TracePaneMillionLines(benchmark::State &state)
{
    SetNamespace();
    for (auto _ : state) {
        shell::TraceView view(hostlink::TraceKind::Runtime,
                              QFont(QStringLiteral("Liberation Mono")));
        view.resize(800, 400);
        view.show();
        QCoreApplication::processEvents();
        AddLines(view.listHandle(), state, true);
        view.model().flush();
        view.list()->scrollToBottom();
        QCoreApplication::processEvents();
        if (view.model().rowCount() != kLines)
            state.SkipWithError("not every line was shown");
    }
    state.counters["us_per_line"] =
        benchmark::Counter(double(kLines), benchmark::Counter::kIsIterationInvariantRate |
                                               benchmark::Counter::kInvert);
}
BENCHMARK(BM_TracePaneMillionLines)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_UiLogMerge1000BlocksInto100Files(benchmark::State &state)
{
    SetNamespace();
    core::Settings settings;
    settings.LoadSettings();
    settings.WriteSetting(core::setting::kBackupfiles, 0u);
    hostlink::HostLink link;
    shell::EditorWindow window(settings, nullptr, link);
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        QString log;
        for (int f = 0; f < 100; ++f) {
            QFile file(dir.filePath(QStringLiteral("p%1.e1.txt").arg(f)));
            file.open(QIODevice::WriteOnly);
            file.write("\xEF\xBB\xBFSet V[a] 1\r\n");
        }
        for (int b = 0; b < 1000; ++b)
            log += QStringLiteral("// uilog insert\n// path %1\n// program p%2\n// language e\n"
                                  "// screen 1\nSet V[b%3] %3\n")
                       .arg(dir.path())
                       .arg(b % 100)
                       .arg(b);
        state.ResumeTiming();
        window.runtime().uiLog().MergeUiLog(log);
        state.PauseTiming();
        window.documents().closeAll();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_UiLogMerge1000BlocksInto100Files)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char **argv)
{
    return tovix::bench::RunGuiBenchmarks(argc, argv);
}
