// The progress window's answer to one progress report of the engine: on the
// window's own thread (texts and bar updated, events handled) and from the
// engine's worker thread (the report queued for the window).
#include "bench/QtBenchmarkMain.h"
#include "talvane/runs/ProgressTexts.h"
#include "talvane/runs/ProgressWnd.h"

#include <climits>
#include <thread>

namespace {

void BM_ProgressReportOnWindowThread(benchmark::State& state)
{
    CProgressWnd window(nullptr, "Simulation Progress", true, "Simulation 1 of 1: bench - Baseline Design");
    window.SetRange(0, INT_MAX, 1);
    int day = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            window.Report(talvane::runs::kPhaseHvac, day % 7 + 1, day / 28 % 12 + 1, day % 28 + 1, 2001));
        ++day;
    }
}
BENCHMARK(BM_ProgressReportOnWindowThread)->Unit(benchmark::kMicrosecond);

void BM_ProgressReportFromWorkerThread(benchmark::State& state)
{
    CProgressWnd window(nullptr, "Simulation Progress", true, "Simulation 1 of 1: bench - Baseline Design");
    window.SetRange(0, INT_MAX, 1);
    const int reports = 1000;
    for (auto _ : state) {
        std::thread worker([&] {
            for (int day = 0; day < reports; ++day)
                window.Report(talvane::runs::kPhaseHvac, day % 7 + 1, day / 28 % 12 + 1, day % 28 + 1, 2001);
        });
        worker.join();
        QCoreApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * reports);
}
BENCHMARK(BM_ProgressReportFromWorkerThread)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) { return RunQtBenchmarks(argc, argv); }
