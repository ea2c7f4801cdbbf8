// The OData assistant's engine and generators: collecting 1,000 finished requests with
// FetchPollAll, 100 concurrent fetches against the local test service (requests per second
// and the most worker threads alive), and the generators on a 500-column entity.
#include "odata/FetchEngine.h"
#include "odata/ScriptGenerators.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include <csignal>
#include <cstdlib>

#include <signal.h>
#include <unistd.h>

using namespace tovix::odata;

namespace {

// The test service as a child process, started once.
class Service
{
public:
    // A function-local static, so the test service is started by the first benchmark that asks for
    // it and stopped by the destructor when the program exits.
    static Service &instance()
    {
        static Service service;
        return service;
    }
    std::string url(const std::string &path) const
    {
        // m_port stays 0 when the port line was never read, so callers check running() before
        // building addresses.
        return "http://127.0.0.1:" + std::to_string(m_port) + path;
    }
    bool running() const { return m_port > 0; }

    ~Service()
    {
        // m_pid was read from the shell's "echo $$", and exec replaces that shell with python3
        // under the same process id, so SIGTERM reaches the server itself.
        if (m_pid > 0)
            kill(m_pid, SIGTERM);
        if (m_pipe)
            pclose(m_pipe);
    }

private:
    Service()
    {
        // The first output line is the shell's process id; the server's first line is expected to
        // read "PORTS <http> <https>", of which only the first port is kept.
        m_pipe = popen("echo $$; exec python3 " TOVIX_ODATA_TEST_SERVER " --forever", "r");
        char line[128] = {};
        int https = 0;
        // If either read fails, m_pid or m_port stays 0, so the destructor signals nothing or
        // running() reports false.
        if (m_pipe && fgets(line, sizeof line, m_pipe))
            m_pid = std::atoi(line);
        if (m_pipe && fgets(line, sizeof line, m_pipe))
            std::sscanf(line, "PORTS %d %d", &m_port, &https);
    }
    FILE *m_pipe = nullptr;
    int m_pid = 0;
    int m_port = 0;
};

void PollAllOverThousandFinished(benchmark::State &state)
{
    if (!Service::instance().running()) {
        state.SkipWithError("the test service did not start");
        return;
    }
    for (auto _ : state) {
        // Starting the 1,000 fetches and waiting for all of them is left out of the timing, so
        // only the single FetchPollAll over finished requests is measured.
        state.PauseTiming();
        FetchEngine engine({}, {});
        std::vector<QString> ids;
        for (int i = 0; i < 1000; ++i)
            ids.push_back(
                *engine.FetchStart(QString::fromStdString(Service::instance().url("/bytes")), {}));
        for (const QString &id : ids)
            engine.waitFinished(id, std::chrono::seconds(60));
        state.ResumeTiming();
        benchmark::DoNotOptimize(engine.FetchPollAll());
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
// Pinned to three iterations because each one starts 1,000 requests against the service.
BENCHMARK(PollAllOverThousandFinished)->Unit(benchmark::kMillisecond)->Iterations(3);

void HundredConcurrentFetches(benchmark::State &state)
{
    if (!Service::instance().running()) {
        state.SkipWithError("the test service did not start");
        return;
    }
    FetchLimits limits;
    // The benchmark argument, 8 or 32, caps the worker threads, and peak_threads shows whether the
    // cap held.
    limits.maxWorkers = int(state.range(0));
    int peak = 0;
    for (auto _ : state) {
        FetchEngine engine(limits, {});
        std::vector<QString> ids;
        for (int i = 0; i < 100; ++i)
            ids.push_back(*engine.FetchStart(QString::fromStdString(Service::instance().url(
                                                 "/sap/opu/odata/sap/FLIGHT_SRV/$metadata")),
                                             {}));
        for (const QString &id : ids)
            engine.waitFinished(id, std::chrono::seconds(60));
        benchmark::DoNotOptimize(engine.FetchPollAll());
        // The largest peak over all iterations, each of which uses a fresh engine.
        peak = std::max(peak, engine.peakWorkers());
    }
    state.SetItemsProcessed(state.iterations() * 100);
    state.counters["peak_threads"] = peak;
}
// Real time is measured because the fetches run on worker threads, whose work the main thread's
// processor time would leave out.
BENCHMARK(HundredConcurrentFetches)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond)->UseRealTime();

// Builds the request JSON for a 500-column entity: column names, a label per column, and sizes
// cycling 0 to 39 (COLUMN_41 gets 1).
std::string wideEntity()
{
    std::string columns, labels, sizes;
    for (int i = 0; i < 500; ++i) {
        const std::string name = "COLUMN_" + std::to_string(i);
        // Puts a comma before every item except the first.
        columns += (i ? "," : "") + ("\"" + name + "\"");
        labels +=
            (i ? "," : "") + ("\"" + name + "\":\"Label of column " + std::to_string(i) + "\"");
        sizes += (i ? "," : "") + ("\"" + name + "\":" + std::to_string(i % 40));
    }
    return "{\"name\":\"wide\",\"service\":\"/sap/opu/odata/sap/WIDE_SRV/Rows\",\"multiLine\":true,"
           "\"comments\":true,\"renderTable\":true,\"columns\":[" +
           columns + "],\"columnLabels\":{" + labels + "},\"columnSizes\":{" + sizes +
           "},\"annotations\":{\"COLUMN_0\":\"key\"}}";
}

void GenerateReadBlockOf500Columns(benchmark::State &state)
{
    const std::string payload = wideEntity();
    for (auto _ : state)
        benchmark::DoNotOptimize(GenerateTable(payload));
}
BENCHMARK(GenerateReadBlockOf500Columns)->Unit(benchmark::kMicrosecond);

void GenerateEntityUpdateOf500Columns(benchmark::State &state)
{
    std::string payload = wideEntity();
    // Nine is the length of "\"columns\"" with its quotes; "\"columnLabels\"" does not match it,
    // so the first hit is the columns key, renamed to values.
    payload.replace(payload.find("\"columns\""), 9, "\"values\"");
    // Inserted just after the opening brace, so the trailing comma joins these keys to the
    // existing "name" member.
    payload.insert(1, "\"op\":\"update\",\"keys\":[\"COLUMN_0\"],\"valuesEmitAll\":true,");
    for (auto _ : state)
        benchmark::DoNotOptimize(GenerateEntityOp(payload));
}
BENCHMARK(GenerateEntityUpdateOf500Columns)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
