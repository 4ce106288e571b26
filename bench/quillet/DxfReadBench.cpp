// Reading a drawing of 50,000 LINE entities on ten layers, as an architect's
// plan with furniture and hatching lines comes out of a drawing program.
#include "platform/quillet/CadDrawing.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Builds the DXF text as alternating lines of group code and value. Lines stand 500 to a row:
// number 1234 is column 234 of row 2, so it starts at (2866.5, 19), ends at (2872.5, 23.75) and
// goes on LAYER4.
std::string largeDrawing(int lineCount)
{
    std::string text = "0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n1\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    for (int i = 0; i < lineCount; ++i) {
        double x = (i % 500) * 12.25, y = (i / 500) * 9.5;
        text += "0\nLINE\n5\n" + std::to_string(1000 + i) + "\n8\nLAYER" + std::to_string(i % 10) + "\n10\n" +
            std::to_string(x) + "\n20\n" + std::to_string(y) + "\n30\n0.0\n11\n" + std::to_string(x + 6.0) + "\n21\n" +
            std::to_string(y + 4.75) + "\n31\n0.0\n";
    }
    text += "0\nENDSEC\n0\nEOF\n";
    return text;
}

void BM_ReadDxf50000Lines(benchmark::State& state)
{
    const std::string text = largeDrawing(50000);
    for (auto _ : state) {
        // A new drawing each pass, so entities never add up across passes and the count must be
        // exactly 50,000; a reader that dropped lines would otherwise look fast.
        quillet::CadDrawing drawing;
        if (!drawing.readText(text, "large.dxf") || drawing.entityCount() != 50000) {
            state.SkipWithError("the drawing was not read");
            break;
        }
        benchmark::DoNotOptimize(drawing.maxX());
    }
    // Lets the library report throughput in bytes per second.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ReadDxf50000Lines)->Unit(benchmark::kMillisecond);

} // namespace
BENCHMARK_MAIN();
