// The runtime link between two processes: the round trip of one Send, and fetching 1,000
// screen elements. The other process is the runtime simulator, started here in a link
// namespace of this run.
#include "hostlink/HostLink.h"
#include "platform/posix/LinkRegistry.h"
#include "platform/SharedBlock.h"
#include "platform/WindowMessaging.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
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

namespace {

// Builds the namespace once from this process's id and puts it in TOVIX_LINK_NAMESPACE. Every
// simulator is spawned with environ, so each child inherits the same namespace, and two runs at
// once get different ones.
const std::string &Namespace()
{
    static const std::string ns = [] {
        const std::string value = "bench" + std::to_string(getpid()) + "-";
        setenv("TOVIX_LINK_NAMESPACE", value.c_str(), 1);
        return value;
    }();
    return ns;
}

// One simulator per chunk size, ended when the program ends.
class Runtime
{
public:
    explicit Runtime(int chunkSize)
    {
        // Called first so the namespace variable is already set when posix_spawn hands environ to
        // the simulator below.
        Namespace();
        nlohmann::json elements = nlohmann::json::array();
        // 1,000 elements on a 10-column grid: element 57, for example, gets row 5 and column 7.
        // The fetch benchmark checks for exactly this count.
        for (int i = 0; i < 1000; ++i)
            elements.push_back({{"type", "F"},
                                {"text", "Feld \xc3\xa4 " + std::to_string(i)},
                                {"name", "FIELD_" + std::to_string(i)},
                                {"row", i / 10},
                                {"column", i % 10}});
        // The chunk size is part of the name, so the scenarios for chunk sizes 88 and 7 stay
        // apart.
        m_scenario = "/tmp/" + Namespace() + std::to_string(chunkSize) + ".json";
        std::ofstream(m_scenario) << nlohmann::json{
            {"chunkSize", chunkSize},
            {"screenElements", elements}}.dump();
        std::vector<std::string> args = {TOVIX_RUNTIME_SIM, "--headless", m_scenario};
        std::vector<char *> argv;
        for (auto &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn(&m_pid, TOVIX_RUNTIME_SIM, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        hostlink::HostLink &link = hostlink::HostLink::Instance();
        // Polls every 10 ms for up to 60 s. If the simulator never answers, the constructor still
        // returns, and the benchmarks notice this through RuntimeRunning or a failed fetch.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!link.RuntimeRunning() && std::chrono::steady_clock::now() < end)
            usleep(10000);
    }
    ~Runtime()
    {
        // The child is terminated and then reaped before its scenario file is deleted.
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
        std::filesystem::remove(m_scenario);
    }
    // Keeps at most one simulator, shared between benchmarks that ask for the same chunk size. In
    // the registered order, the round trip starts one with 88, the 88-record fetch reuses it, and
    // the 7-record fetch ends it and starts a new one. A chunk size of 0 only ends the current
    // one.
    static void Use(int chunkSize)
    {
        static std::unique_ptr<Runtime> current;
        static int currentChunk = 0;
        if (currentChunk != chunkSize) {
            current.reset();
            if (chunkSize > 0)
                current = std::make_unique<Runtime>(chunkSize);
            currentChunk = chunkSize;
        }
    }

private:
    pid_t m_pid = 0;
    std::string m_scenario;
};

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    // Only partly sorts the samples. With an even count this takes the upper middle: of 4 samples
    // it returns the third smallest.
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

void BM_SendRoundTrip(benchmark::State &state)
{
    Runtime::Use(88);
    hostlink::HostLink &link = hostlink::HostLink::Instance();
    const platform::WindowHandle runtime = link.RuntimeWindow();
    if (!link.RuntimeRunning()) {
        state.SkipWithError("runtime simulator did not start");
        return;
    }
    std::vector<double> samples;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // Sends the request message with arguments 1 and -1 and times the whole round trip in
        // microseconds.
        const auto r = platform::Send(runtime, link.Messages().request, 1, -1);
        samples.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                .count());
        if (!r.ok())
            state.SkipWithError("send failed");
    }
    // The median is reported next to the library's own mean, so a few slow round trips do not hide
    // the typical one.
    state.counters["median_us"] = Median(samples);
}
BENCHMARK(BM_SendRoundTrip)->Unit(benchmark::kMicrosecond);

void BM_FetchThousandScreenElements(benchmark::State &state)
{
    Runtime::Use(int(state.range(0)));
    hostlink::HostLink &link = hostlink::HostLink::Instance();
    std::vector<double> samples;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const bool ok = link.FetchList(hostlink::ListKind::ScreenElements);
        samples.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
        if (!ok || link.ListCount(hostlink::ListKind::ScreenElements) != 1000)
            state.SkipWithError("fetch failed");
    }
    state.counters["median_ms"] = Median(samples);
}
// 88 records fill the data area; 7 per chunk is the worst case the tests use.
BENCHMARK(BM_FetchThousandScreenElements)->Arg(88)->Arg(7)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    Namespace();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Ends the simulator before the shared block and link folder of this namespace are removed
    // below.
    Runtime::Use(0); // ends the simulator
    platform::SharedBlock::Remove(Namespace(), hostlink::layout::kBlockName);
    std::filesystem::remove_all(platform::posix::LinkFolder(Namespace()));
    return 0;
}
