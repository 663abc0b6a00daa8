#pragma once
// The main of a benchmark that needs widgets: a QApplication on the
// offscreen platform (unless another platform is set), then the registered
// benchmarks.

#include <QApplication>

#include <benchmark/benchmark.h>

namespace testsupport {

inline int RunWidgetBenchmarks(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace testsupport
