// The plan's 2-D geometry: building the model of the generated 1,000-space
// building (ten floors) from the blocks the processor computed, and drawing
// one floor of 100 spaces (400 walls, 400 windows) into a 1280 x 1024 image
// with its hit regions.
#include "kitbin/Kitbin32.h"
#include "modax/Modax32.h"
#include "parsek/Parsek32.h"
#include "platform/kevrin32/Kevrin32.h"
#include "platform/tamsel32/Tamsel32.h"
#include "talvane/geometry/GeoData.h"
#include "talvane/geometry/GeoDraw.h"
#include "talvane/geometry/GeometryBitmaps.h"
#include "talvane/geometry/ModaxGeometrySource.h"

#include "bench/parsek/GeneratedBuilding.h"
#include "common/testing/TempDir.h"
#include "talvane/geometry/tests/FakeGeometrySource.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <fstream>

namespace {

using namespace talvane::geometry;

// Times two parts of the plan view apart from each other: Build2DGeometry over a model read from a
// generated input file, and DrawObject over a floor made from a fake source. The first benchmark
// has to read the input, set the block source, initialise and recalculate before its loop, so that
// only the model building is measured. The second builds its floor once and repeats the painting.
// main sets up Qt before either runs.
void BM_BuildModelThousandSpaces(benchmark::State& state)
{
    talvane::testing::TempDir dir("geometry-bench");
    std::ofstream(dir.path() / "big.inp") << parsek::bench::generatedBuilding(1000, true);
    std::ofstream(dir.path() / "user.lib") << "";
    RDKEY_LoadKeywordFile(TALVANE_ENGINE_DIR "/BDLKEY.BIN");
    Kitbin_InitLibraryData(0, 0, TALVANE_ENGINE_DIR "/");
    TamselInitFileDirInfo(dir.path().c_str(), TALVANE_ENGINE_DIR, "big.inp", 0);
    if (ReadParsekInputFile(0, 0, 12, 1, 0, nullptr) != 0) {
        state.SkipWithError("the generated building did not read cleanly");
        return;
    }
    Modax_SetBlockSource(&GetBDLStruct);
    Modax32_Init("");
    if (BDLRecalcGeometry() != 1) {
        state.SkipWithError("the processor computed no geometry");
        return;
    }
    size_t spaces = 0, walls = 0, windows = 0;
    for (auto _ : state) {
        // A new source each time, as after every rebuild of the BDL data.
        const ModaxGeometrySource source;
        const auto floors = Build2DGeometry(source);
        // Set back on each pass, so the counters describe one model. The counting walk is part of
        // the measured time.
        spaces = walls = windows = 0;
        for (const auto& f : floors)
            for (const auto& s : f->spaces) {
                ++spaces;
                walls += s->walls.size();
                for (const auto& w : s->walls)
                    windows += w->windows.size();
            }
        benchmark::DoNotOptimize(floors.data());
    }
    state.counters["spaces"] = static_cast<double>(spaces);
    state.counters["walls"] = static_cast<double>(walls);
    state.counters["windows"] = static_cast<double>(windows);
}
BENCHMARK(BM_BuildModelThousandSpaces)->Unit(benchmark::kMillisecond);

// A floor of 10 x 10 spaces of 30 x 20 feet, four walls and four windows a
// space.
std::unique_ptr<C2DFloorGeoData> hundredSpaceFloor(testing::FakeGeometrySource& source)
{
    const int floor = source.add(kCmdFloor, "Floor");
    // The outline is ten spaces of 30 by ten of 20, hence 300 x 200.
    source.setBlock(kGeoFloor, floor, {{0, 0, 0}, {300, 0, 0}, {300, 200, 0}, {0, 200, 0}});
    for (int i = 0; i < 100; ++i) {
        // The remainder gives the column and the integer division the row: space 37 starts at x =
        // 210, y = 60.
        const float x = 30.0f * (i % 10), y = 20.0f * (i / 10);
        // Each add returns the reference that the next level names as its parent, so floor, space,
        // wall and window have to be added in this order.
        const int space = source.add(kCmdSpace, "Space " + std::to_string(i), floor);
        source.setBlock(kGeoSpace, space, {{x, y, 0}, {x + 30, y, 0}, {x + 30, y + 20, 0}, {x, y + 20, 0}});
        const testing::Vertex corners[] = {{x, y, 0}, {x + 30, y, 0}, {x + 30, y + 20, 0}, {x, y + 20, 0}};
        for (int w = 0; w < 4; ++w) {
            // The remainder closes the outline: wall 3 runs from corner 3 back to corner 0.
            const testing::Vertex a = corners[w], b = corners[(w + 1) % 4];
            const int wall = source.add(kCmdExteriorWall, "Wall", space);
            // An upright rectangle, listed round its edge: along the bottom from a to b, then back
            // along the top at height 10.
            source.setBlock(kGeoExteriorWall, wall, {a, b, {b.x, b.y, 10}, {a.x, a.y, 10}});
            const int window = source.add(kCmdWindow, "Win", wall);
            // Leaves a fifth of the wall free at each end, so a window on a 30-foot wall runs from
            // 6 to 24. The differences are signed, which makes this work for walls in all four
            // directions.
            const float dx = (b.x - a.x) / 5, dy = (b.y - a.y) / 5;
            source.setBlock(kGeoWindow, window, {{a.x + dx, a.y + dy, 3}, {b.x - dx, b.y - dy, 3}});
        }
    }
    auto floors = Build2DGeometry(source);
    // Just one floor was added, so the first is the one wanted. It is moved out because a
    // unique_ptr cannot be copied.
    return std::move(floors.front());
}

void BM_DrawFloorHundredSpaces(benchmark::State& state)
{
    LoadGeometryBitmaps();
    // Declared before the floor built from it, and therefore destroyed after it.
    testing::FakeGeometrySource source;
    auto floor = hundredSpaceFloor(source);
    PlanTransform view;
    view.xMin = -10;
    view.yMin = -10;
    view.yMax = 250;
    view.scale = 4;
    QImage image(1280, 1024, QImage::Format_RGB32);
    for (auto _ : state) {
        image.fill(Qt::black);
        QPainter painter(&image);
        // The floor is drawn first and the spaces over it.
        DrawObject(*floor, view, painter, true, false);
        for (auto& space : floor->spaces)
            DrawObject(*space, view, painter, true, true);
        // Finishes the painting inside the timed pass, before the pixels are handed on.
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["spaces"] = static_cast<double>(floor->spaces.size());
}
BENCHMARK(BM_DrawFloorHundredSpaces)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Qt reads this variable when the application object is created, so it is set first. A
    // platform chosen by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt takes its own options out of argc and argv here, which leaves the rest for the benchmark
    // library.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
