// The main of a benchmark program that needs Qt widgets: the registered
// benchmarks run inside a QApplication, on the offscreen platform unless
// the environment names one.
#pragma once

#include <QApplication>
#include <benchmark/benchmark.h>

#include <functional>

inline int RunQtBenchmarks(
    int argc, char** argv, const std::function<void()>& before = {}, const std::function<void()>& after = {})
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (before)
        before();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (after)
        after();
    return 0;
}
