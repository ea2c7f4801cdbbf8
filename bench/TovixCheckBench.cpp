// The command-line checker end to end: the real tovix-check process over a generated script
// of 1,000,000 lines (about 40 MB, ANSI), as a CI job runs it. Reports lines per second of
// wall time (start, load, check, print, exit), the same per second of the child's processor
// time (cpuLinesPerSec: steadier on a busy machine), and the child's peak resident memory,
// also as a multiple of the file's size.
#include "ScriptGenerator.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QString>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

namespace fs = std::filesystem;

struct Script
{
    std::string path;
    int lines = 0;
    qint64 bytes = 0;
};

// Written once per line count into a folder of this run, removed at exit.
const Script &script(int lines)
{
    static Script made;
    if (made.lines == lines)
        return made;
    static const fs::path folder = [] {
        std::string pattern = (fs::temp_directory_path() / "tovix-check-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        std::atexit([] { fs::remove_all(folder); });
        return fs::path(pattern);
    }();
    made.path = (folder / ("script-" + std::to_string(lines) + ".txt")).string();
    // Generated in a child process: the peak memory the kernel reports for a spawned child
    // includes what this process held before the child's exec, so this one stays small.
    const pid_t writer = ::fork();
    if (writer == 0) {
        const QByteArray text = tovix::bench::ScriptGenerator(42).Generate(lines).toLatin1();
        std::FILE *file = std::fopen(made.path.c_str(), "wb");
        const bool ok = file && std::fwrite(text.constData(), 1, size_t(text.size()), file) ==
                                    size_t(text.size());
        ::_exit(ok && std::fclose(file) == 0 ? 0 : 1);
    }
    int status = 0;
    if (writer < 0 || ::waitpid(writer, &status, 0) != writer || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        std::abort();
    made.lines = lines;
    made.bytes = qint64(fs::file_size(made.path));
    return made;
}

struct ChildRun
{
    int status = -1;
    long peakKiB = 0;
    double cpuSeconds = 0; // user and system
};

// Runs tovix-check on the file with its output going to /dev/null.
ChildRun runCheck(const std::string &path)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // TOVIX_CHECK_PROGRAM in the environment runs another build (a before-and-after).
    const char *other = std::getenv("TOVIX_CHECK_PROGRAM");
    std::string program = other && *other ? other : TOVIX_CHECK_PROGRAM;
    std::string codePage = "--code-page=1252";
    std::string file = path;
    char *argv[] = {program.data(), codePage.data(), file.data(), nullptr};
    pid_t pid = 0;
    ChildRun run;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return run;
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    struct rusage usage
    {
    };
    if (::wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status)) {
        run.status = WEXITSTATUS(status);
        run.peakKiB = usage.ru_maxrss; // kibibytes on Linux
        run.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    }
    return run;
}

void BM_TovixCheckProcess(benchmark::State &state)
{
    const Script &s = script(int(state.range(0)));
    long peakKiB = 0;
    double cpuSeconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const ChildRun run = runCheck(s.path);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        // 1: the generated script holds errors on purpose; anything else is a failed run.
        if (run.status != 1) {
            state.SkipWithError("tovix-check did not run to the end");
            return;
        }
        state.SetIterationTime(took.count());
        peakKiB = std::max(peakKiB, run.peakKiB);
        cpuSeconds += run.cpuSeconds;
    }
    state.SetItemsProcessed(state.iterations() * s.lines);
    state.SetBytesProcessed(state.iterations() * s.bytes);
    state.counters["cpuLinesPerSec"] = double(state.iterations()) * s.lines / cpuSeconds;
    state.counters["fileMB"] = double(s.bytes) / 1e6;
    state.counters["peakMB"] = double(peakKiB) * 1024 / 1e6;
    state.counters["peakPerFile"] = double(peakKiB) * 1024 / double(s.bytes);
}
BENCHMARK(BM_TovixCheckProcess)
    ->Arg(1'000'000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
