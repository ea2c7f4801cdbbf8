// link_timing: a timing loop of its own for the runtime link, built for Linux and for
// Windows (the cross build runs it under Wine), so that both backends are measured the same
// way in one run. Against the simulator (a separate process, found as the tests find it):
//   - Send round trip: a size query ("MsgGuideRequest", lParam -1) answered by the runtime;
//   - FetchList of 1,000 screen elements (chunks of the data area's size);
//   - list-box lines sent from another thread, as the runtime adds its trace lines: each
//     line a round trip to the thread that owns the list sink (a burst of 2,000).
// With a Wine prefix folder as argument it also times reading that prefix's class
// registrations. Prints one line per figure; a figure is a median of several rounds.
#include "hostlink/HostLink.h"
#include "platform/ClassRegistry.h"
#include "platform/ListSink.h"
#include "platform/WindowMessaging.h"
#include "support/SimProcess.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

using namespace tovix;
using Clock = std::chrono::steady_clock;

namespace {

template <typename F> double medianMicros(int rounds, int perRound, F work)
{
    std::vector<double> samples;
    for (int r = 0; r < rounds; ++r) {
        const auto start = Clock::now();
        for (int i = 0; i < perRound; ++i)
            work();
        samples.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count() /
                          perRound);
    }
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

// Microseconds per line of a burst sent to a list sink of this thread from another one.
double crossThreadLineMicros(int lines, bool &ok)
{
    platform::ListSink sink("timing");
    std::atomic<bool> done{false};
    const auto start = Clock::now();
    std::thread sender([&] {
        for (int i = 0; i < lines; ++i)
            platform::Send(sink.handle(), platform::kLbAddString, 0, 0, u"trace line", 10000);
        done = true;
        platform::WakeMessageLoops();
    });
    testing::WaitUntil([&] { return done.load(); }, 30 * 60 * 1000);
    sender.join();
    const double micros = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    ok = ok && sink.lines().size() == std::size_t(lines);
    return micros / lines;
}

} // namespace

int main(int argc, char **argv)
{
#ifdef _WIN32
    const char *backend = "win32 (under Wine when run on Linux)";
#else
    const char *backend = "posix";
#endif
    const std::string ns = testing::ProcessNamespace();
    nlohmann::json elements = nlohmann::json::array();
    for (int i = 0; i < 1000; ++i)
        elements.push_back({{"type", "F"},
                            {"text", "Element " + std::to_string(i)},
                            {"name", "FIELD_" + std::to_string(i)},
                            {"row", i / 10 + 1},
                            {"column", i % 10}});
    testing::SimProcess sim;
    if (!sim.Start({{"screenElements", elements}}, ns)) {
        std::fprintf(stderr, "simulator: %s\n", sim.error().c_str());
        return 1;
    }
    hostlink::HostLink link;
    if (!link.Open() || !link.RuntimeRunning()) {
        std::fprintf(stderr, "link: %s\n", link.Status().Text().c_str());
        return 1;
    }
    const auto window = link.RuntimeWindow();
    const auto request = link.Messages().request;
    bool ok = true;
    const double send = medianMicros(
        7, 200, [&] { ok = platform::Send(window, request, 1, -1, {}, 10000).ok() && ok; });
    const double fetch =
        medianMicros(7, 5, [&] { ok = link.FetchList(hostlink::ListKind::ScreenElements) && ok; });
    std::printf("backend %s\n", backend);
    std::printf("send round trip: %.1f us\n", send);
    std::printf("FetchList of %d elements: %.1f us\n",
                link.ListCount(hostlink::ListKind::ScreenElements), fetch);
    constexpr int kBurst = 2000;
    std::printf("list-box line from another thread (burst of %d): %.1f us\n", kBurst,
                crossThreadLineMicros(kBurst, ok));
    if (argc > 1) {
        std::size_t classes = 0;
        const double read = medianMicros(3, 1, [&] {
            classes = platform::openWinePrefixRegistry(argv[1])->classes().classes.size();
        });
        std::printf("class registrations of %s: %zu in %.1f ms\n", argv[1], classes, read / 1000);
    }
    sim.Terminate();
    testing::RemoveBlock(ns);
    return ok ? 0 : 1;
}
