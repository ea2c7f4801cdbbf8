// The screen-elements window with 5,000 screen elements from the runtime simulator (a child
// process): one refresh of the first tab (the list fetched over the link in chunks, decoded
// and put into the list) followed by a sort by a position column, as a click on its heading
// does. Also the fetch alone, for the link's share.
#include "core/Settings.h"
#include "hostlink/HostLink.h"
#include "shell/app/EditorApplication.h"
#include "shell/frame/MainFrame.h"
#include "shell/link/EditorLink.h"
#include "shell/screen/DialogSapScreenElements.h"
#include "shell/screen/ScreenListModel.h"
#include "support/SimProcess.h"
#include "support/TestEnvironment.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <memory>

using namespace tovix;

namespace {

constexpr int kElements = 5000;

nlohmann::json ManyElements()
{
    nlohmann::json elements = nlohmann::json::array();
    for (int i = 0; i < kElements; ++i) {
        elements.push_back({{"type", i % 3 == 0 ? "F" : "T"},
                            {"text", "Field text " + std::to_string((i * 7919) % kElements)},
                            {"name", "TABLE-FIELD" + std::to_string(i)},
                            {"row", 1 + (i * 31) % 60},
                            {"column", 1 + (i * 17) % 120},
                            {"second", {i % 4 == 0 ? 0 : 1 + i % 60, i % 4 == 0 ? 0 : 20}}});
    }
    return {{"screenElements", elements}};
}

// The simulator, an editor window and its link, made once for every benchmark.
struct Setup
{
    Setup()
    {
        settings.LoadSettings();
        running = sim.Start(ManyElements(), tovix::testing::ProcessNamespace());
        window = std::make_unique<shell::EditorWindow>(settings, nullptr, hostLink);
        shell::ScreenElementsServices services;
        services.link = [this]() -> hostlink::HostLink & { return window->link().link(); };
        dialog = std::make_unique<shell::DialogSapScreenElements>(
            window->settings(), window->frame().toolWindows(), std::move(services));
    }
    ~Setup()
    {
        dialog.reset();
        window.reset();
        sim.Terminate();
    }
    core::Settings settings;
    hostlink::HostLink hostLink;
    std::unique_ptr<shell::EditorWindow> window;
    tovix::testing::SimProcess sim;
    bool running = false;
    std::unique_ptr<shell::DialogSapScreenElements> dialog;
};

Setup *g_setup = nullptr; // made in main, once the application exists

Setup &TheSetup()
{
    return *g_setup;
}

void BM_ScreenElements5000FetchFillSort(benchmark::State &state)
{
    Setup &s = TheSetup();
    if (!s.running) {
        state.SkipWithError(s.sim.error().c_str());
        return;
    }
    for (auto _ : state) {
        s.dialog->Refresh();
        s.dialog->SortByColumn(3); // positions: numbers parsed in every comparison
    }
    if (s.dialog->elements().rowCount() != kElements)
        state.SkipWithError("the list did not hold every element");
    state.counters["rows"] = s.dialog->elements().rowCount();
}
BENCHMARK(BM_ScreenElements5000FetchFillSort)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ScreenElements5000FetchOnly(benchmark::State &state)
{
    Setup &s = TheSetup();
    if (!s.running) {
        state.SkipWithError(s.sim.error().c_str());
        return;
    }
    hostlink::HostLink &link = s.window->link().link();
    std::size_t fetched = 0;
    for (auto _ : state) {
        if (link.FetchList(hostlink::ListKind::ScreenElements))
            fetched = link.ScreenElements().size();
    }
    if (fetched != std::size_t(kElements))
        state.SkipWithError("the fetch did not bring every element");
}
BENCHMARK(BM_ScreenElements5000FetchOnly)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char **argv)
{
    tovix::testing::prepareTestEnvironment();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    g_setup = new Setup;
    benchmark::RunSpecifiedBenchmarks();
    delete g_setup; // the windows go before the application
    benchmark::Shutdown();
    return 0;
}
