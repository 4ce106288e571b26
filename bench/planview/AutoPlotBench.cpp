// The tracer over a floor plan's drawing: the lines of a 20 x 20 grid of
// rooms (42 long walls crossing each other 441 times) and 400 short
// furniture lines, cut into pieces once when tracing starts, then the
// footprint walked round the outside.
#include "talvane/planview/AutoPlot.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

std::string gridDrawing()
{
    std::string text = "0\nSECTION\n2\nENTITIES\n";
    auto line = [&](double x1, double y1, double x2, double y2, const char* layer) {
        text += "0\nLINE\n8\n" + std::string(layer) + "\n10\n" + std::to_string(x1) + "\n20\n" + std::to_string(y1) +
            "\n11\n" + std::to_string(x2) + "\n21\n" + std::to_string(y2) + "\n";
    };
    for (int i = 0; i <= 20; ++i) {
        line(i * 12.0, 0, i * 12.0, 240, "WALLS");
        line(0, i * 12.0, 240, i * 12.0, "WALLS");
    }
    for (int r = 0; r < 400; ++r) {
        const double x = (r % 20) * 12.0 + 3, y = (r / 20) * 12.0 + 3;
        line(x, y, x + 4, y + 2, "FURNITURE");
    }
    text += "0\nENDSEC\n0\nEOF\n";
    return text;
}

void BM_TracerCutsAndWalksAPlan(benchmark::State& state)
{
    quillet::CadDrawing drawing;
    if (!drawing.readText(gridDrawing(), "grid.dxf")) {
        state.SkipWithError("the drawing was not read");
        return;
    }
    for (auto _ : state) {
        talvane::planview::C2DAutoPlot plot(drawing, false);
        std::vector<int> pieces, ends;
        if (plot.FindSegmentsNearPoint(0, 0, 1.0, pieces, ends) < 1) {
            state.SkipWithError("no start corner");
            break;
        }
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            const auto& p = plot.Pieces()[pieces[i]];
            if ((ends[i] ? p.end : p.start).y == 0)
                plot.StartFromSegment(pieces[i], ends[i] == 1);
        }
        if (plot.StepForward() != talvane::planview::kStepClosed) {
            state.SkipWithError("the outline did not close");
            break;
        }
        benchmark::DoNotOptimize(plot.Steps().size());
    }
}
BENCHMARK(BM_TracerCutsAndWalksAPlan)->Unit(benchmark::kMillisecond);

} // namespace
BENCHMARK_MAIN();
