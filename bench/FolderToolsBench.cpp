// The folder tools against their peers, side by side in one run, over a generated tree of
// 20,000 scripts (about 150 MB, ANSI, 20 folders) on a warm cache:
//   - search: `tovix-tools search --count -s -r` against `rg -uuu -F -s --count-matches
//     -g '*.txt'` and `grep -rFc --include='*.txt'`, then all three ignoring case (tovix-tools
//     without -s, rg -i, grep -i); the search text cannot overlap itself, so the counts agree;
//   - folder check: the check window's worker (RunFolderCheck on two threads) against the
//     real `tovix-check -r` (the row counts of both are printed side by side);
//   - variables of a 10,000-line script, of one 2 MB line and of a folder of 1,000 scripts.
// Each process runs 5 times; the ratios of the medians are printed at the end
// (TOVIX_BENCH_SCRIPTS changes the number of scripts).
#include "ScriptGenerator.h"
#include "tools/FolderCheck.h"
#include "tools/VariableUsage.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <vector>

namespace {

QTemporaryDir *g_tree = nullptr;
QTemporaryDir *g_small = nullptr;
std::map<std::string, std::vector<double>> g_seconds;
std::map<std::string, qint64> g_counts;

void makeTree(int scripts)
{
    g_tree = new QTemporaryDir;
    tovix::bench::ScriptGenerator generator(7);
    for (int i = 0; i < scripts; ++i) {
        const QString folder = g_tree->path() + QStringLiteral("/f%1").arg(i % 20);
        if (i < 20)
            QDir().mkpath(folder);
        QFile f(folder + QStringLiteral("/script%1.txt").arg(i));
        if (!f.open(QIODevice::WriteOnly))
            std::abort();
        f.write(generator.Generate(200).toLatin1());
    }
    g_small = new QTemporaryDir;
    for (int i = 0; i < 1000; ++i) {
        QFile f(g_small->path() + QStringLiteral("/s%1.txt").arg(i));
        if (!f.open(QIODevice::WriteOnly))
            std::abort();
        f.write(generator.Generate(100).toLatin1());
    }
    QFile big(g_small->path() + QStringLiteral("/big.txt"));
    if (!big.open(QIODevice::WriteOnly))
        std::abort();
    big.write(generator.Generate(10000).toLatin1());
}

// Sum of the numbers at the end of each output line ("path:3" or "3").
qint64 sumCounts(const QByteArray &output)
{
    qint64 sum = 0;
    for (const QByteArray &line : output.split('\n')) {
        const qsizetype colon = line.lastIndexOf(':');
        sum += line.mid(colon + 1).trimmed().toLongLong();
    }
    return sum;
}

// The number of non-empty output lines (one a row, as tovix-check writes them).
qint64 countLines(const QByteArray &output)
{
    qint64 lines = 0;
    for (const QByteArray &line : output.split('\n'))
        lines += line.isEmpty() ? 0 : 1;
    return lines;
}

void runProcess(benchmark::State &state, const std::string &key, const QString &program,
                const QStringList &arguments, qint64 (*count)(const QByteArray &) = sumCounts)
{
    for (auto _ : state) {
        QProcess process;
        const auto start = std::chrono::steady_clock::now();
        process.start(program, arguments);
        process.waitForFinished(-1);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        g_seconds[key].push_back(seconds);
        g_counts[key] = count(process.readAllStandardOutput());
    }
    state.counters["count"] = double(g_counts[key]);
}

const QString kText = QStringLiteral("Title");

void BM_SearchTovixTools(benchmark::State &state)
{
    QStringList args{u"search"_qs, kText, g_tree->path(), u"-r"_qs, u"--count"_qs};
    if (state.range(0))
        args << u"-s"_qs;
    runProcess(state, state.range(0) ? "tovix-tools case" : "tovix-tools nocase",
               QStringLiteral(TOVIX_TOOLS_PROGRAM), args);
}
void BM_SearchRipgrep(benchmark::State &state)
{
    QStringList args{u"-uuu"_qs, u"-F"_qs, u"--count-matches"_qs, u"-g"_qs, u"*.txt"_qs};
    args << (state.range(0) ? u"-s"_qs : u"-i"_qs) << kText << g_tree->path();
    runProcess(state, state.range(0) ? "rg case" : "rg nocase", u"rg"_qs, args);
}
void BM_SearchGrep(benchmark::State &state)
{
    QStringList args{u"-rFc"_qs, u"--include=*.txt"_qs};
    if (!state.range(0))
        args << u"-i"_qs;
    args << kText << g_tree->path();
    runProcess(state, state.range(0) ? "grep case" : "grep nocase", u"grep"_qs, args);
}

void BM_FolderCheckWorker(benchmark::State &state)
{
    for (auto _ : state) {
        tovix::tools::FolderCheckOptions o(1252);
        o.folder = g_tree->path();
        o.recursive = true;
        o.threads = 2;
        const auto start = std::chrono::steady_clock::now();
        qint64 rows = 0;
        tovix::tools::RunFolderCheck(
            o, [&](tovix::tools::FolderCheckRow &&) { ++rows; }, [] { return false; });
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        g_seconds["check worker"].push_back(seconds);
        g_counts["check worker"] = rows;
        state.counters["rows"] = double(rows);
    }
}
void BM_FolderCheckTovixCheck(benchmark::State &state)
{
    runProcess(state, "tovix-check -r", QStringLiteral(TOVIX_CHECK_PROGRAM),
               {u"-r"_qs, u"--code-page"_qs, u"1252"_qs, g_tree->path()}, countLines);
}

void BM_VariablesOfLongScript(benchmark::State &state)
{
    const QString path = g_small->path() + u"/big.txt"_qs;
    for (auto _ : state)
        benchmark::DoNotOptimize(tovix::tools::ScanScriptUsages(path, 1252));
}
// One line of 2 MB with a set statement every few characters: each variable looks for its
// value's end behind it, which must not mean reading the rest of the line again.
void BM_VariablesOfLongLine(benchmark::State &state)
{
    QString line;
    while (line.size() < 2'000'000)
        line += u"Set V[a] &V[b] \"x\" "_qs;
    std::size_t usages = 0;
    for (auto _ : state) {
        usages = tovix::tools::UsagesOfLine(line).size();
        benchmark::DoNotOptimize(usages);
    }
    state.counters["usages"] = double(usages);
}
void BM_VariablesOfFolder(benchmark::State &state)
{
    for (auto _ : state) {
        std::size_t usages = 0;
        for (const QString &path : tovix::tools::FolderScripts(g_small->path()))
            usages += tovix::tools::ScanScriptUsages(path, 1252).usages.size();
        benchmark::DoNotOptimize(usages);
    }
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

BENCHMARK(BM_SearchTovixTools)
    ->Arg(1)
    ->Arg(0)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchRipgrep)
    ->Arg(1)
    ->Arg(0)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchGrep)
    ->Arg(1)
    ->Arg(0)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FolderCheckWorker)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FolderCheckTovixCheck)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VariablesOfLongScript)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VariablesOfLongLine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VariablesOfFolder)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    const QByteArray count = qgetenv("TOVIX_BENCH_SCRIPTS");
    makeTree(count.isEmpty() ? 20000 : count.toInt());
    // Warm the cache.
    QProcess warm;
    warm.start(u"grep"_qs, {u"-rc"_qs, u"zzzz"_qs, g_tree->path()});
    warm.waitForFinished(-1);
    benchmark::RunSpecifiedBenchmarks();
    const auto ratio = [](const char *a, const char *b) {
        const double ma = median(g_seconds[a]);
        const double mb = median(g_seconds[b]);
        std::printf("%-20s %8.1f ms  vs %-16s %8.1f ms  ratio %.2f  (counts %lld / %lld)\n", a,
                    ma * 1000, b, mb * 1000, mb > 0 ? ma / mb : 0.0,
                    static_cast<long long>(g_counts[a]), static_cast<long long>(g_counts[b]));
    };
    ratio("tovix-tools case", "rg case");
    ratio("tovix-tools case", "grep case");
    ratio("tovix-tools nocase", "rg nocase");
    ratio("tovix-tools nocase", "grep nocase");
    ratio("tovix-check -r", "check worker");
    benchmark::Shutdown();
    delete g_tree;
    delete g_small;
    return 0;
}
