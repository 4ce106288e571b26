// Shape editing on a floor of 100 spaces (10 x 10 rooms of 20 x 15 ft) in a
// 1280 x 1024 window: one step of a vertex drag (the mouse move with its
// snapping and texts, then the buffered repaint of the area it invalidates),
// and the save of a 120-vertex polygon with the views rebuilt after it.
#include "talvane/planview/View2DGeometry.h"

#include "../QtBenchmarkMain.h"
#include "FakeGeometrySource.h"
#include "FakePolygonModel.h"
#include "common/MessageBox.h"
#include "talvane/services/DisplayState.h"

#include <QMouseEvent>

#include <cmath>
#include <numbers>
#include <string>

using namespace talvane::geometry;
using namespace talvane::planview;
using talvane::geometry::testing::FakeGeometrySource;
using talvane::planview::testing::FakeModel;

namespace {

// References by which the fake model and the view agree: polygonModel() files the space under 4
// and its polygon under 7, and Editing later names the space by the same 4. A change here reaches
// both sides, so don't write the numbers out elsewhere.
constexpr int kSpaceRef = 4;
constexpr int kPolygonRef = 7;

std::unique_ptr<GeometrySource> hundredSpaces()
{
    auto s = std::make_unique<FakeGeometrySource>();
    const int floor = s->add(kCmdFloor, "Floor 1");
    s->setBlock(kGeoFloor, floor, {{0, 0, 0}, {200, 0, 0}, {200, 150, 0}, {0, 150, 0}});
    for (int i = 0; i < 100; ++i) {
        // Integer division picks the row before the scaling to feet: space 37 is column 7 of row
        // 3, so its corner lies at (140, 45).
        const float x = (i % 10) * 20.0f, y = (i / 10) * 15.0f;
        const int space = s->add(kCmdSpace, "Space " + std::to_string(i), floor);
        s->setBlock(kGeoSpace, space, {{x, y, 0}, {x + 20, y, 0}, {x + 20, y + 15, 0}, {x, y + 15, 0}});
    }
    return s;
}

// A space whose POLYGON has n vertices on a circle of radius 40 about (100, 75).
std::shared_ptr<FakeModel> polygonModel(int n)
{
    auto m = std::make_shared<FakeModel>();
    m->commands[kSpaceRef] = kSpaceCommand;
    m->commands[kPolygonRef] = kPolygonCommand;
    m->values[{11, kSpaceRef, 0}] = {500 + kPolygonRef, 5};
    for (int i = 0; i < n; ++i) {
        const double a = 2 * std::numbers::pi * i / n;
        // Coordinates are rounded to the nearest 0.05. With n = 8, vertex 1 has x = 128.284, which
        // times 20 rounds to 2566 and gives 128.3. Vertex 0 falls exactly on (140, 75), where the
        // drag benchmark presses the mouse.
        m->setVertex(kPolygonRef, i, static_cast<float>(std::round((100 + 40 * std::cos(a)) * 20) / 20),
            static_cast<float>(std::round((75 + 40 * std::sin(a)) * 20) / 20));
    }
    return m;
}

// A view with its shape editor open on the polygon, ready for mouse events or direct edits. The
// member order matters: the view is constructed from the document, so the document must be
// declared before it, and it is also destroyed after it.
struct Editing
{
    CDocumentGeometry document;
    std::shared_ptr<FakeModel> model;
    CView2DGeometry view{document, hundredSpaces};
    explicit Editing(int vertices) : model(polygonModel(vertices))
    {
        SetEnforceInterfaceMode(0); // no project: detailed edits allowed
        view.SetPolygonModel(model, talvane::planview::testing::keywords());
        view.resize(1280, 1024);
        view.show();
        view.SetShapeMode(true);
        view.Grab();
        view.SetActivePolygonSource(kSpaceRef);
        view.OnEditShape();
    }
    // The shape mode sits in state reached through a free function, not in the view, so destroying
    // the view would not by itself put it back for the next benchmark.
    ~Editing() { SharedShapeTransform().ShapeViewMode = 0; }
    // Delivers one mouse event straight to the viewport. sendEvent returns only after the handlers
    // have run, so the event can live on the stack and its work falls inside the timed step. For a
    // move, `button` is NoButton while `buttons` holds what is down; for a release, `buttons` no
    // longer includes the released one.
    void send(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QMouseEvent e(type, QPointF(p), view.viewport()->mapToGlobal(QPointF(p)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &e);
    }
};

void BM_VertexDragStepWithBufferedRepaint(benchmark::State& state)
{
    // Any question asked through the handler is answered yes, so no box waits for a person.
    // Declared before the editor, it is still in place while the editor is destroyed.
    talvane::common::ScopedMessageBoxHandler box([](const MessageBoxRequest&) { return reply::kYes; });
    Editing e(8);
    e.view.ActivePolygon()->SelectVertex(0);
    e.view.ActivePolygon()->insertMode = false;
    const QPoint start = e.view.ModelToWindow(140, 75);
    e.send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    // A small first move, made outside the timing, should leave a pending point. The check below
    // stops the benchmark if it did not, since the loop would then time plain mouse moves.
    e.send(QEvent::MouseMove, start + QPoint(3, 3), Qt::NoButton, Qt::LeftButton);
    if (!e.view.ActivePolygon()->hasPendingPoint) {
        state.SkipWithError("no vertex is being dragged");
        return;
    }
    int step = 0;
    for (auto _ : state) {
        // Offsets run from -20 to 19 across and -15 to 14 down, starting at (-20, -15), and the
        // pattern repeats after 120 steps. Consecutive positions always differ, so no step is a
        // move to the same place.
        const QPoint at = start + QPoint((step % 40) - 20, (step % 30) - 15);
        ++step;
        e.send(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
        // The area the step repaints, through the buffer.
        benchmark::DoNotOptimize(e.view.viewport()->grab(e.view.DragBand()));
    }
    e.send(QEvent::MouseButtonRelease, start, Qt::LeftButton, Qt::NoButton);
}
BENCHMARK(BM_VertexDragStepWithBufferedRepaint)->Unit(benchmark::kMillisecond);

void BM_Save120VertexPolygonAndRebuildViews(benchmark::State& state)
{
    talvane::common::ScopedMessageBoxHandler box([](const MessageBoxRequest&) { return reply::kYes; });
    Editing e(120);
    double shift = 0.05;
    for (auto _ : state) {
        for (auto& v : e.view.ActivePolygon()->Vertices())
            v.x += shift;
        // The sign flips each pass, so the polygon swings between two places instead of drifting:
        // x = 140 goes to about 140.05, then back to about 140.
        shift = -shift;
        e.view.ActivePolygon()->SelectVertex(0);
        // The pending point is read after the shift, so it lies exactly on vertex 0 where that
        // vertex now stands.
        e.view.ActivePolygon()->SetPendingPoint(
            e.view.ActivePolygon()->Vertices()[0].x, e.view.ActivePolygon()->Vertices()[0].y, 1, 1);
        e.view.ActivePolygon()->AddVertex(); // one recorded change
        if (!e.view.SaveEditedShape()) {
            state.SkipWithError("the polygon was not saved");
            return;
        }
        benchmark::DoNotOptimize(e.view.Grab());
    }
}
BENCHMARK(BM_Save120VertexPolygonAndRebuildViews)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return RunQtBenchmarks(argc, argv); }
