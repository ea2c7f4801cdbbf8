// The folder tools on big files and hostile folders, in one run:
//   - the real `tovix-tools variables`, `elements` and `includes --listing` on a generated
//     script (TOVIX_BENCH_MB megabytes, default 40) with CR LF line ends and on its LF twin:
//     wall time, the child's peak resident memory and that as a multiple of the file (the
//     limit is 3), and at the end the CR LF / LF ratio of the medians (the limit is 1.2);
//   - Stop: the variable scan of the window (ScanScriptUsages) on the CR LF file, stopped
//     at several points; the time from the stop request to the scan's return (limit 200 ms);
//   - a 174 KB script that includes itself under ten spellings, `includes --depth 4
//     --listing` (limits 2 s and 100 MB).
#include "ScriptGenerator.h"
#include "tools/VariableUsage.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

namespace fs = std::filesystem;

const fs::path &folder()
{
    static const fs::path made = [] {
        std::string pattern = (fs::temp_directory_path() / "tovix-tools-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        return fs::path(pattern);
    }();
    return made;
}

struct Scripts
{
    std::string crlf, lf;
    qint64 bytes = 0; // of the CR LF file
};

// Generated in a child process, so that this process stays small (a spawned child's peak
// memory as the kernel reports it includes what the parent held before the exec).
const Scripts &scripts()
{
    static const Scripts made = [] {
        Scripts s;
        const char *mb = std::getenv("TOVIX_BENCH_MB");
        const int megabytes = mb && *mb ? std::atoi(mb) : 40;
        s.crlf = (folder() / "big-crlf.txt").string();
        s.lf = (folder() / "big-lf.txt").string();
        const pid_t writer = ::fork();
        if (writer == 0) {
            // About 40 bytes a line.
            QByteArray text =
                tovix::bench::ScriptGenerator(42).Generate(megabytes * 1'000'000 / 40).toLatin1();
            std::FILE *crlf = std::fopen(s.crlf.c_str(), "wb");
            bool ok = crlf && std::fwrite(text.constData(), 1, size_t(text.size()), crlf) ==
                                  size_t(text.size());
            ok = std::fclose(crlf) == 0 && ok;
            text.replace("\r\n", "\n");
            std::FILE *lf = std::fopen(s.lf.c_str(), "wb");
            ok = lf &&
                 std::fwrite(text.constData(), 1, size_t(text.size()), lf) == size_t(text.size()) &&
                 ok;
            ::_exit(ok && std::fclose(lf) == 0 ? 0 : 1);
        }
        int status = 0;
        if (writer < 0 || ::waitpid(writer, &status, 0) != writer || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0)
            std::abort();
        s.bytes = qint64(fs::file_size(s.crlf));
        return s;
    }();
    return made;
}

// A 174 KB script that includes itself under ten spellings.
std::string selfIncluding()
{
    const fs::path path = folder() / "self.txt";
    if (fs::exists(path))
        return path.string();
    fs::create_directories(folder() / "sub");
    std::string text;
    for (const std::string &name :
         {std::string("self.txt"), std::string("./self.txt"), std::string(".\\self.txt"),
          std::string("SELF.TXT"), std::string("sub/../self.txt"), std::string("sub\\..\\self.txt"),
          std::string("./sub/./../self.txt"), path.string(), std::string(".//self.txt"),
          std::string("./././self.txt")})
        text += "include \"" + name + "\"\r\n";
    const QByteArray body =
        tovix::bench::ScriptGenerator(3).Generate(4400).toLatin1(); // about 174 KB
    text.append(body.constData(), size_t(body.size()));
    std::FILE *file = std::fopen(path.c_str(), "wb");
    if (!file || std::fwrite(text.data(), 1, text.size(), file) != text.size() ||
        std::fclose(file) != 0)
        std::abort();
    return path.string();
}

struct ChildRun
{
    int status = -1;
    double seconds = 0;
    long peakKiB = 0;
};

ChildRun runTools(std::vector<std::string> args)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // TOVIX_TOOLS_PROGRAM in the environment runs another build (a before-and-after).
    const char *other = std::getenv("TOVIX_TOOLS_PROGRAM");
    std::string program = other && *other ? other : TOVIX_TOOLS_PROGRAM;
    std::vector<char *> argv{program.data()};
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    ChildRun run;
    pid_t pid = 0;
    const auto start = std::chrono::steady_clock::now();
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return run;
    int status = 0;
    struct rusage usage
    {
    };
    if (::wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status)) {
        run.status = WEXITSTATUS(status);
        run.peakKiB = usage.ru_maxrss;
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return run;
}

std::map<std::string, std::vector<double>> g_seconds;

void toolOnFile(benchmark::State &state, const std::string &command, bool crlf)
{
    const Scripts &s = scripts();
    const std::string key = command + (crlf ? " crlf" : " lf");
    long peakKiB = 0;
    for (auto _ : state) {
        std::vector<std::string> args{command, crlf ? s.crlf : s.lf, "--code-page", "1252"};
        if (command == "includes")
            args.push_back("--listing");
        const ChildRun run = runTools(args);
        if (run.status < 0 || run.status > 1) {
            state.SkipWithError("tovix-tools did not run to the end");
            return;
        }
        state.SetIterationTime(run.seconds);
        g_seconds[key].push_back(run.seconds);
        peakKiB = std::max(peakKiB, run.peakKiB);
    }
    state.counters["fileMB"] = double(s.bytes) / 1e6;
    state.counters["peakMB"] = double(peakKiB) * 1024 / 1e6;
    state.counters["peakPerFile"] = double(peakKiB) * 1024 / double(s.bytes);
}

void BM_Variables(benchmark::State &state)
{
    toolOnFile(state, "variables", state.range(0) != 0);
}
void BM_Elements(benchmark::State &state)
{
    toolOnFile(state, "elements", state.range(0) != 0);
}
void BM_Includes(benchmark::State &state)
{
    toolOnFile(state, "includes", state.range(0) != 0);
}

// The window's scan stopped after `after` milliseconds: the time from the request to the
// scan's return.
void BM_VariablesStopLatency(benchmark::State &state)
{
    const Scripts &s = scripts();
    double worst = 0;
    const QString path = QString::fromStdString(s.crlf);
    for (auto _ : state) {
        for (int after : {20, 100, 250, 500, 900}) {
            std::atomic_bool stop{false};
            std::chrono::steady_clock::time_point returned;
            std::thread scan([&] {
                tovix::tools::ScanScriptUsages(path, 1252, [&] { return stop.load(); });
                returned = std::chrono::steady_clock::now();
            });
            std::this_thread::sleep_for(std::chrono::milliseconds(after));
            const auto asked = std::chrono::steady_clock::now();
            stop = true;
            scan.join();
            // A scan that ended before the request answers at once.
            worst = std::max(worst, std::chrono::duration<double>(returned - asked).count());
        }
        state.SetIterationTime(worst);
    }
    state.counters["worstStopMs"] = worst * 1000;
}

void BM_SelfIncludeUnderTenSpellings(benchmark::State &state)
{
    const std::string path = selfIncluding();
    long peakKiB = 0;
    for (auto _ : state) {
        const ChildRun run = runTools({"includes", path, "--depth", "4", "--listing"});
        if (run.status < 0 || run.status > 1) {
            state.SkipWithError("tovix-tools did not run to the end");
            return;
        }
        state.SetIterationTime(run.seconds);
        peakKiB = std::max(peakKiB, run.peakKiB);
    }
    state.counters["fileKB"] = double(fs::file_size(path)) / 1e3;
    state.counters["peakMB"] = double(peakKiB) * 1024 / 1e6;
}

BENCHMARK(BM_Variables)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Elements)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Includes)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VariablesStopLatency)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelfIncludeUnderTenSpellings)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::remove_all(folder()); // the generated scripts
    std::printf("\nCR LF / LF, ratio of the medians (limit 1.2):\n");
    for (const char *command : {"variables", "elements", "includes"}) {
        const double crlf = median(g_seconds[std::string(command) + " crlf"]);
        const double lf = median(g_seconds[std::string(command) + " lf"]);
        if (lf > 0)
            std::printf("  %-10s %8.0f ms / %8.0f ms = %.2f\n", command, crlf * 1000, lf * 1000,
                        crlf / lf);
    }
    return 0;
}
