#include "language/ContinuedLine.h"

#include <benchmark/benchmark.h>

#include <QString>

static void BM_IsContinuedLine(benchmark::State &state)
{
    const QString line = QStringLiteral("InputField (1,1) \"Label // x\" name=\"V[abc]\" size=10 _");
    for (auto _ : state)
        benchmark::DoNotOptimize(tovix::language::IsContinuedLine(line));
}
BENCHMARK(BM_IsContinuedLine);

BENCHMARK_MAIN();
