// The main function of the benchmarks that need a QApplication: the offscreen platform
// unless the caller chose one, a runtime-link namespace of its own (editor windows open a
// link, which must not meet a running editor's), then Google Benchmark with its own
// command-line flags.
#pragma once

#include <benchmark/benchmark.h>
#include <QApplication>

namespace tovix::bench {

inline int RunGuiBenchmarks(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("TOVIX_LINK_NAMESPACE"))
        qputenv("TOVIX_LINK_NAMESPACE",
                "bench" + QByteArray::number(QCoreApplication::applicationPid()) + "-");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace tovix::bench
