// Throughput of the syntax check over generated scripts (items are lines).
#include "ScriptGenerator.h"

#include "language/DocumentCheck.h"

#include <benchmark/benchmark.h>

using namespace tovix::language;

namespace {

const QString &script(int lines)
{
    static QString text;
    static int made = 0;
    if (made != lines) {
        text = tovix::bench::ScriptGenerator(42).Generate(lines);
        made = lines;
    }
    return text;
}

} // namespace

// The whole check of a document: patterns prepared, every statement checked, nesting.
static void BM_CheckDocument(benchmark::State &state)
{
    const int lines = int(state.range(0));
    const QString &text = script(lines);
    qsizetype errors = 0;
    for (auto _ : state) {
        const auto records = CheckDocument(text, QStringLiteral("bench.txt"), 1252);
        errors = records.size();
        benchmark::DoNotOptimize(records.data());
    }
    state.SetItemsProcessed(state.iterations() * lines);
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
    state.counters["errors"] = double(errors);
}
BENCHMARK(BM_CheckDocument)->Arg(100'000)->Unit(benchmark::kMillisecond);

// The same text in Shift-JIS: characters are filtered through the multibyte code page.
static void BM_CheckDocumentCodePage932(benchmark::State &state)
{
    const int lines = int(state.range(0));
    const QString &text = script(lines);
    for (auto _ : state)
        benchmark::DoNotOptimize(CheckDocument(text, QStringLiteral("bench.txt"), 932).size());
    state.SetItemsProcessed(state.iterations() * lines);
}
BENCHMARK(BM_CheckDocumentCodePage932)->Arg(100'000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
