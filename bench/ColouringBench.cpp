// Throughput of the colouring function: a whole generated script, one statement as typing
// recolours it, and a line of 100,000 slashes that are no comment (inside a string), which
// each keystroke on that line colours again.
#include "ScriptGenerator.h"

#include "language/Colouring.h"
#include "language/helpcollect.h"

#include <benchmark/benchmark.h>

namespace {

using namespace tovix::language;

void BM_ColourWholeScript(benchmark::State &state)
{
    // The generated script is split on CRLF into the line list that the getter below serves by
    // index.
    const QStringList lines = tovix::bench::ScriptGenerator(7)
                                  .Generate(int(state.range(0)))
                                  .split(QStringLiteral("\r\n"));
    helpcollect catalogue;
    ColourKeywords keywords(catalogue);
    CallDescriptionCache calls;
    // This context carries a call description cache, while the single-statement benchmarks pass
    // null for both pointers.
    const ColourContext context{keywords, &calls, nullptr};
    for (auto _ : state) {
        auto runs = ColourLines([&](int i) { return lines[i]; }, int(lines.size()), 0, -1, context);
        benchmark::DoNotOptimize(runs);
    }
    // Items are counted as lines coloured, so the per-item rate compares across the 1,000- and
    // 100,000-line runs.
    state.SetItemsProcessed(state.iterations() * lines.size());
}
BENCHMARK(BM_ColourWholeScript)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ColourOneStatement(benchmark::State &state)
{
    const QStringList lines{
        QStringLiteral("InputField (3,1) \"Material\" (3,20) size=18 name=\"matnr\" -required "
                       "techName=\"MARA-MATNR\" // the material number")};
    helpcollect catalogue;
    ColourKeywords keywords(catalogue);
    const ColourContext context{keywords, nullptr, nullptr};
    for (auto _ : state)
        benchmark::DoNotOptimize(ColourStatement(lines, 0, context));
}
BENCHMARK(BM_ColourOneStatement)->Unit(benchmark::kMicrosecond);

void BM_ColourLineOfSlashesInAString(benchmark::State &state)
{
    // The slashes sit between quotes, so none of them may be taken as a comment start. Only the
    // trailing "// the end" is a real comment.
    const QStringList lines{QStringLiteral("Set V[a] \"") + QString(int(state.range(0)), u'/') +
                            QStringLiteral("\" // the end")};
    helpcollect catalogue;
    ColourKeywords keywords(catalogue);
    const ColourContext context{keywords, nullptr, nullptr};
    for (auto _ : state)
        benchmark::DoNotOptimize(ColourStatement(lines, 0, context));
    // Bytes are counted as UTF-16 code units times two, matching QString's storage.
    state.SetBytesProcessed(state.iterations() * lines[0].size() * 2);
}
BENCHMARK(BM_ColourLineOfSlashesInAString)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
