// The 3-D view of the generated 1,000-space building (ten floors, about
// 10,000 polygons): building its object sets and VTK pipelines, and turning
// it with Ctrl + left drag in the light drag display (only the outlines of
// exterior walls and roofs) in a 1280 x 1024 window. The turning needs an X
// display with OpenGL (Xvfb).
#include "kitbin/Kitbin32.h"
#include "modax/Modax32.h"
#include "parsek/Parsek32.h"
#include "platform/kevrin32/Kevrin32.h"
#include "platform/tamsel32/Tamsel32.h"
#include "talvane/geometry/ModaxGeometrySource.h"
#include "talvane/view3d/ViewGeometry.h"

#include "bench/parsek/GeneratedBuilding.h"
#include "common/testing/TempDir.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <benchmark/benchmark.h>
#include <vtkRenderer.h>

#include <fstream>

namespace {

using namespace talvane::view3d;

bool readGeneratedBuilding()
{
    static bool done = false, ok = false;
    if (done)
        return ok;
    done = true;
    static talvane::testing::TempDir dir("view3d-bench");
    std::ofstream(dir.path() / "big.inp") << parsek::bench::generatedBuilding(1000, true);
    std::ofstream(dir.path() / "user.lib") << "";
    RDKEY_LoadKeywordFile(TALVANE_ENGINE_DIR "/BDLKEY.BIN");
    Kitbin_InitLibraryData(0, 0, TALVANE_ENGINE_DIR "/");
    TamselInitFileDirInfo(dir.path().c_str(), TALVANE_ENGINE_DIR, "big.inp", 0);
    if (ReadParsekInputFile(0, 0, 12, 1, 0, nullptr) != 0)
        return false;
    Modax_SetBlockSource(&GetBDLStruct);
    Modax32_Init("");
    ok = BDLRecalcGeometry() == 1;
    return ok;
}

std::size_t polygonCount(const CQV2Doc3D& doc)
{
    std::size_t n = 0;
    for (const auto& set : doc.objectSets)
        n += set->components.size();
    return n;
}

void BM_Build3DSceneThousandSpaces(benchmark::State& state)
{
    if (!readGeneratedBuilding()) {
        state.SkipWithError("the generated building did not read cleanly");
        return;
    }
    std::size_t polygons = 0;
    for (auto _ : state) {
        // As after a rebuild of the model: a new source, the object sets and
        // every component's pipeline.
        const talvane::geometry::ModaxGeometrySource source;
        CQV2Doc3D doc;
        doc.Load3DGeometry(source, {});
        vtkRenderer* renderer = vtkRenderer::New();
        {
            SceneActors scene(renderer);
            scene.Build(doc);
            polygons = polygonCount(doc);
        }
        renderer->Delete();
    }
    state.counters["polygons"] = static_cast<double>(polygons);
}
BENCHMARK(BM_Build3DSceneThousandSpaces)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_Build3DObjectSetsOnly(benchmark::State& state)
{
    if (!readGeneratedBuilding()) {
        state.SkipWithError("the generated building did not read cleanly");
        return;
    }
    for (auto _ : state) {
        const talvane::geometry::ModaxGeometrySource source;
        CQV2Doc3D doc;
        doc.Load3DGeometry(source, {});
        benchmark::DoNotOptimize(doc.objectSets.data());
    }
}
BENCHMARK(BM_Build3DObjectSetsOnly)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_TurnThousandSpacesLightDisplay(benchmark::State& state)
{
    if (!OpenGLAvailable() || !readGeneratedBuilding()) {
        state.SkipWithError("needs an X display with OpenGL and the generated building");
        return;
    }
    const talvane::geometry::ModaxGeometrySource source;
    CQV2Doc3D doc;
    // The project shows every kind but exterior walls and roofs, which turn
    // as outlines only; manipulation method 0.
    doc.Load3DGeometry(source, {}, [](int kind) { return kind != 4 && kind != 7; });
    ViewServices services;
    CViewGeometry view(doc, services);
    view.resize(1280, 1024);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view)) {
        state.SkipWithError("the view's window was never shown");
        return;
    }
    view.repaint();
    QTest::mousePress(&view, Qt::LeftButton, Qt::ControlModifier, QPoint(600, 500));
    int x = 600;
    // The first frames of the drag build the outlines' tubes; not timed.
    for (int i = 0; i < 3; ++i) {
        x += 2;
        QMouseEvent move(QEvent::MouseMove, QPointF(x, 500), view.mapToGlobal(QPointF(x, 500)), Qt::NoButton,
            Qt::LeftButton, Qt::ControlModifier);
        QApplication::sendEvent(&view, &move);
        QApplication::processEvents();
    }
    for (auto _ : state) {
        x += 2;
        QMouseEvent move(QEvent::MouseMove, QPointF(x, 500), view.mapToGlobal(QPointF(x, 500)), Qt::NoButton,
            Qt::LeftButton, Qt::ControlModifier);
        QApplication::sendEvent(&view, &move);
        QApplication::processEvents(); // the frame is drawn and shown
    }
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::ControlModifier, QPoint(x, 500));
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["polygons"] = static_cast<double>(polygonCount(doc));
}
BENCHMARK(BM_TurnThousandSpacesLightDisplay)->Unit(benchmark::kMillisecond)->Iterations(30)->UseRealTime();

}

int main(int argc, char** argv)
{
    SetDefaultSurfaceFormat();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
