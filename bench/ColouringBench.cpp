// Throughput of the colouring function: a whole generated script, and one statement as
// typing recolours it.
#include "ScriptGenerator.h"

#include "language/Colouring.h"
#include "language/helpcollect.h"

#include <benchmark/benchmark.h>

namespace {

using namespace tovix::language;

void BM_ColourWholeScript(benchmark::State &state)
{
    const QStringList lines = tovix::bench::ScriptGenerator(7)
                                  .Generate(int(state.range(0)))
                                  .split(QStringLiteral("\r\n"));
    helpcollect catalogue;
    ColourKeywords keywords(catalogue);
    CallDescriptionCache calls;
    const ColourContext context{keywords, &calls, nullptr};
    for (auto _ : state) {
        auto runs = ColourLines([&](int i) { return lines[i]; }, int(lines.size()), 0, -1, context);
        benchmark::DoNotOptimize(runs);
    }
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

} // namespace

BENCHMARK_MAIN();
