// The shape view of a floor of 100 spaces (10 x 10 rooms of 20 x 15 ft) over
// a drawing of 50,000 lines, zoomed by one wheel notch and redrawn into a
// 1280 x 1024 image, as a person zooming into a traced plan waits for it.
#include "talvane/planview/View2DGeometry.h"

#include "FakeGeometrySource.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <string>

using namespace talvane::geometry;
using talvane::geometry::testing::FakeGeometrySource;

namespace {

std::unique_ptr<GeometrySource> hundredSpaces()
{
    auto s = std::make_unique<FakeGeometrySource>();
    const int floor = s->add(kCmdFloor, "Floor 1");
    s->setBlock(kGeoFloor, floor, {{0, 0, 0}, {200, 0, 0}, {200, 150, 0}, {0, 150, 0}});
    for (int i = 0; i < 100; ++i) {
        const float x = (i % 10) * 20.0f, y = (i / 10) * 15.0f;
        const int space = s->add(kCmdSpace, "Space " + std::to_string(i), floor);
        s->setBlock(kGeoSpace, space, {{x, y, 0}, {x + 20, y, 0}, {x + 20, y + 15, 0}, {x, y + 15, 0}});
    }
    return s;
}

std::string largeDrawing(int lineCount)
{
    std::string text = "0\nSECTION\n2\nENTITIES\n";
    for (int i = 0; i < lineCount; ++i) {
        const double x = (i % 500) * 0.4, y = (i / 500) * 1.5;
        text += "0\nLINE\n8\nL" + std::to_string(i % 10) + "\n10\n" + std::to_string(x) + "\n20\n" + std::to_string(y) +
            "\n11\n" + std::to_string(x + 0.3) + "\n21\n" + std::to_string(y + 1.2) + "\n";
    }
    return text + "0\nENDSEC\n0\nEOF\n";
}

void BM_ZoomAndRedrawOverDrawing(benchmark::State& state)
{
    talvane::planview::CDocumentGeometry document;
    CView2DGeometry view(document, hundredSpaces);
    view.resize(1280, 1024);
    view.show();
    view.SetShapeMode(true);
    view.Grab();
    auto drawing = std::make_unique<quillet::CadDrawing>();
    if (!drawing->readText(largeDrawing(50000), "large.dxf")) {
        state.SkipWithError("the drawing was not read");
        return;
    }
    drawing->setComponentName("CAD File 1");
    document.Drawings().push_back(std::move(drawing));
    document.AssignDrawingToFloor(document.ActiveFloorObject()->reference, "CAD File 1");
    view.AttachCADDrawing();
    float f = 1.25f;
    for (auto _ : state) {
        view.ZoomBy(f);
        f = 1.0f / f; // in and out again, so the view stays the same size
        benchmark::DoNotOptimize(view.Grab());
    }
    talvane::planview::SharedShapeTransform().ShapeViewMode = 0;
}
BENCHMARK(BM_ZoomAndRedrawOverDrawing)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
