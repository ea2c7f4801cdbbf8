// Trace lines from another process, as the runtime adds them: the runtime simulator floods
// a trace list of this process with one synchronous "add string" message per line, into
// the trace pane and, for comparison, into a bare list sink; beside them the round trip of
// one send to the simulator, which bounds the rate. This process answers the messages
// while it waits for the simulator's answer, as the editor does: the link's messages wake
// the Qt event loop through the editor's message pump.
#include "hostlink/BlockLayout.h"
#include "hostlink/HostLink.h"
#include "hostlink/QtMessagePump.h"
#include "hostlink/TraceLine.h"
#include "platform/ListSink.h"
#include "platform/WindowMessaging.h"
#include "shell/runtime/TraceView.h"
#include "support/SimProcess.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <functional>

using namespace tovix;

namespace {

constexpr int kLines = 20000; // per flood

testing::SimProcess *Simulator()
{
    static testing::SimProcess sim;
    static const bool started = sim.Start(nlohmann::json::object(), testing::ProcessNamespace());
    return started ? &sim : nullptr;
}

hostlink::HostLink &Link()
{
    static hostlink::HostLink link;
    link.Open();
    return link;
}

// Floods the list from the simulator; the block names it as the open runtime trace. The
// longest gap between two turns of this process's event loop during the flood is
// reported too (a 1 ms timer counts the turns).
void Flood(benchmark::State &state, platform::WindowHandle list,
           const std::function<void()> &between)
{
    testing::SimProcess *sim = Simulator();
    hostlink::LinkBlock *block = sim ? Link().Block() : nullptr;
    if (!block) {
        state.SkipWithError("the simulator did not start");
        return;
    }
    block->setRuntimeTraceList(list);
    block->setRuntimeTraceOpen(true);
    double longestGapMs = 0;
    QElapsedTimer sinceTurn;
    QTimer turns;
    turns.setTimerType(Qt::PreciseTimer);
    QObject::connect(&turns, &QTimer::timeout, [&] {
        longestGapMs = std::max(longestGapMs, sinceTurn.nsecsElapsed() / 1e6);
        sinceTurn.restart();
    });
    for (auto _ : state) {
        sinceTurn.start();
        turns.start(1);
        const auto answer = sim->Command("trace-flood runtime " + std::to_string(kLines));
        turns.stop();
        if (!answer.ok) {
            state.SkipWithError(("trace-flood: " + answer.rest).c_str());
            break;
        }
        state.PauseTiming();
        between();
        state.ResumeTiming();
    }
    block->setRuntimeTraceOpen(false);
    block->setRuntimeTraceList(0);
    state.counters["lines_per_second"] =
        benchmark::Counter(double(kLines), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["us_per_line"] =
        benchmark::Counter(double(kLines), benchmark::Counter::kIsIterationInvariantRate |
                                               benchmark::Counter::kInvert);
    state.counters["longest_loop_gap_ms"] = longestGapMs;
}

void BM_SimulatorFloodsBareListSink(benchmark::State &state)
{
    platform::ListSink sink("bench", [](const platform::ListSinkChange &) {});
    Flood(state, sink.handle(),
          [&] { platform::Send(sink.handle(), platform::kLbResetContent, 0, 0); });
}
BENCHMARK(BM_SimulatorFloodsBareListSink)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

void BM_SimulatorFloodsTracePane(benchmark::State &state)
{
    shell::TraceView view(hostlink::TraceKind::Runtime, QFont(QStringLiteral("Liberation Mono")));
    view.resize(800, 400);
    view.show();
    QCoreApplication::processEvents();
    bool allShown = true;
    Flood(state, view.listHandle(), [&] {
        view.model().flush();
        allShown = allShown && view.model().rowCount() == kLines;
        view.model().reset();
        QCoreApplication::processEvents();
    });
    if (!allShown)
        state.SkipWithError("not every line was shown");
}
BENCHMARK(BM_SimulatorFloodsTracePane)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The rate's bound: one synchronous message to the other process and its answer.
void BM_SendRoundTripToSimulator(benchmark::State &state)
{
    if (!Simulator() || !Link().RuntimeRunning()) {
        state.SkipWithError("the simulator did not start");
        return;
    }
    const platform::WindowHandle runtime = Link().RuntimeWindow();
    for (auto _ : state) {
        if (!platform::Send(runtime, Link().Messages().request, 1, -1).ok()) {
            state.SkipWithError("send failed");
            break;
        }
    }
}
BENCHMARK(BM_SendRoundTripToSimulator)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    const std::string ns = testing::ProcessNamespace(); // before the link's first use
    {
        QApplication app(argc, argv);
        hostlink::QtMessagePump pump; // as in the editor
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        if (testing::SimProcess *sim = Simulator())
            sim->Terminate();
    }
    testing::RemoveNamespace(ns);
    return 0;
}
