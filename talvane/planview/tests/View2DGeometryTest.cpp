// The plan tab's window on the offscreen platform: the off-screen buffers,
// golden images of a floor in plan and shape mode with and without a drawing
// under it, zoom, pan, the geometry-changed message and opening drawings.
#include "talvane/planview/View2DGeometry.h"
#include "talvane/planview/BufferMemDC.h"

#include "common/MessageBox.h"
#include "talvane/geometry/tests/FakeGeometrySource.h"
#include "talvane/planview/CADFileLinks.h"
#include "talvane/planview/tests/MapShapeSettings.h"
#include "talvane/services/FrameMessages.h"

#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdlib>

using namespace talvane::planview;
using namespace talvane::geometry;
using talvane::common::ScopedMessageBoxHandler;
using talvane::geometry::testing::FakeGeometrySource;

namespace {

// An L-shaped floor of 60 x 40 ft with two spaces and their walls, the shape
// the drawing fixture outlines.
std::unique_ptr<FakeGeometrySource> lShapedFloor(int* floorRef = nullptr)
{
    // Each ref that add returns becomes the parent of the next level down (floor, space, wall,
    // window) and also the key its points are filed under, so a parent has to be added before its
    // children.
    auto s = std::make_unique<FakeGeometrySource>();
    const int floor = s->add(kCmdFloor, "Floor 1");
    const int west = s->add(kCmdSpace, "West", floor);
    const int east = s->add(kCmdSpace, "East", floor);
    const int wall = s->add(kCmdExteriorWall, "South", west);
    const int window = s->add(kCmdWindow, "South Win", wall);
    // The corners run round the L from the origin: 60 ft east, 20 north, back to x = 30, then up
    // to y = 40. The two spaces tile it without a gap: 30 x 40 plus 30 x 20 is 1800 sq ft, the
    // area of the L.
    s->setBlock(kGeoFloor, floor, {{0, 0, 0}, {60, 0, 0}, {60, 20, 0}, {30, 20, 0}, {30, 40, 0}, {0, 40, 0}});
    s->setBlock(kGeoSpace, west, {{0, 0, 0}, {30, 0, 0}, {30, 40, 0}, {0, 40, 0}});
    s->setBlock(kGeoSpace, east, {{30, 0, 0}, {60, 0, 0}, {60, 20, 0}, {30, 20, 0}});
    // Three points are enough for a wall: the two ends of its base and one 10 ft above the second
    // end. The window gives two points at height 3, with its run of 5 to 25 inside the wall's 0 to
    // 30.
    s->setBlock(kGeoExteriorWall, wall, {{0, 0, 0}, {30, 0, 0}, {30, 0, 10}});
    s->setBlock(kGeoWindow, window, {{5, 0, 3}, {25, 0, 3}});
    if (floorRef)
        *floorRef = floor;
    return s;
}

// One view on its own document, fed by the L-shaped floor. The factory lambda captures this and
// writes builds and floorRef, so a View has to stay where it was made. The document is declared
// before the view and therefore outlives it on destruction.
struct View
{
    CDocumentGeometry document;
    // Counts the factory calls, which is how the tests tell a re-read of the model from a repaint
    // of what was already read.
    int builds = 0;
    // Stays 0 until the factory has run, so a test has to Grab once before it asks the document
    // about this floor.
    int floorRef = 0;
    std::unique_ptr<CView2DGeometry> view;
    View()
    {
        view = std::make_unique<CView2DGeometry>(document, [this]() -> std::unique_ptr<GeometrySource> {
            ++builds;
            return lShapedFloor(&floorRef);
        });
        // The golden images and the expected plan scale depend on this size.
        view->resize(400, 300);
        view->show();
        view->SetShapeMode(false);
    }
    // The mode lives in a transform shared by the whole process, so it is put back here; otherwise
    // the next test would start in the mode this one ended in.
    ~View() { SharedShapeTransform().ShapeViewMode = 0; }
};

// The QVERIFY macros return from this helper only. After a mismatch the test is marked as failed,
// but the calling test carries on with its next line.
void compareGolden(const QImage& shot, const QString& name)
{
    const QString path = QString(PLANVIEW_GOLDEN_DIR) + "/" + name + ".png";
    // Any value of the variable counts, even an empty one. Such a run rewrites the golden image
    // and returns before comparing, so it says nothing about whether the drawing is right.
    if (std::getenv("TALVANE_UPDATE_GOLDEN")) {
        QVERIFY(shot.save(path));
        return;
    }
    // Images of different pixel formats never compare equal, and a PNG may load in another format
    // than the grab has, so both sides are brought to RGB32. A missing file stays a null image
    // through the conversion and is caught next.
    const QImage golden = QImage(path).convertToFormat(QImage::Format_RGB32);
    QVERIFY2(!golden.isNull(), qPrintable(path + " is missing (TALVANE_UPDATE_GOLDEN=1 makes it)"));
    // Saved before the comparison, because a failing QVERIFY2 returns at once and its message
    // points to this file.
    shot.save("/tmp/planview-" + name + ".png");
    QVERIFY2(golden == shot.convertToFormat(QImage::Format_RGB32),
        qPrintable(QString("%1 differs (see /tmp/planview-%2.png)").arg(path, name)));
}

const QString kFixture = QString(QUILLET_TEST_DATA) + "/office-outline.dxf";

} // namespace

// Each private slot is one test, run in the order declared within one process. The allocator, tick
// source, printer, tab registry, drawing links and shape transform are shared between them, so a
// test that replaces one puts it back.
class View2DGeometryTest : public QObject
{
    Q_OBJECT
private slots:
    void buffersAreReusedAndFailOnce();
    void copiesRespectTheInterval();
    void printingDrawsStraightToThePrinter();
    void goldenImagesOfAFloor();
    void zoomOutUntilEverythingFitsRemovesTheScrollBars();
    void panMovesTheContentWithTheMouse();
    void drawingOnlyZoomKeepsTheCentre();
    void openedDrawingSnapsFirstUnlessTheRulesSayOtherwise();
    void geometryChangedRereadsTheModel();
    void unreadableDrawingLeavesThePreviousOne();
    void openedDrawingGetsAComponentTakenBackWhenUnreadable();
    void registeredAsThePlanTabOfTheShellModule();
    void printMessagesPrintThePlanTitled();
};

void View2DGeometryTest::buffersAreReusedAndFailOnce()
{
    CBufferMemDC buffer;
    QVERIFY(buffer.GetBitmap(QRect(0, 0, 100, 80)));
    QPixmap* first = buffer.Bitmap();
    QVERIFY(buffer.GetBitmap(QRect(0, 0, 100, 80)));
    // The same pointer alone could be a new pixmap at a reused address; the count of bitmaps made
    // rules that out.
    QCOMPARE(buffer.Bitmap(), first);
    QCOMPARE(buffer.BitmapsMade(), 1);
    QVERIFY(buffer.GetBitmap(QRect(0, 0, 120, 80)));
    QCOMPARE(buffer.BitmapsMade(), 2);
    QCOMPARE(buffer.Bitmap()->size(), QSize(120, 80));

    // A bitmap that cannot be made: one message, then unbuffered quietly.
    int messages = 0;
    std::string text;
    ScopedMessageBoxHandler box([&](const MessageBoxRequest& r) {
        ++messages;
        text = r.text;
        return reply::kOk;
    });
    // A null pixmap is how a failed allocation looks to the buffer. The call hands back the
    // allocator in force, kept for the restore at the end.
    const auto previous = CBufferMemDC::SetAllocator([](QSize) { return QPixmap(); });
    CBufferMemDC failing;
    QImage target(50, 50, QImage::Format_RGB32);
    QPainter painter(&target);
    {
        // With no bitmap to be had, the drawing goes to the target painter itself, which leaves
        // CopyToTarget nothing to copy and makes it return 0.
        CVMemDC dc(&painter, target.rect(), {}, &failing, false);
        QVERIFY(!dc.IsBuffered());
        QCOMPARE(dc.GetDrawDC(), &painter);
        QCOMPARE(dc.CopyToTarget(0), 0);
    }
    {
        // A second CVMemDC on the same buffer: the failure is remembered in the CBufferMemDC, so
        // the message count below is still 1.
        CVMemDC dc(&painter, target.rect(), {}, &failing, false);
        QVERIFY(!dc.IsBuffered());
    }
    QCOMPARE(messages, 1);
    QVERIFY(QString::fromStdString(text).startsWith("Cannot allocate background bitmap"));
    QVERIFY(failing.BufferingOff());
    CBufferMemDC::SetAllocator(previous);
}

void View2DGeometryTest::copiesRespectTheInterval()
{
    // Starting 16 ticks before the wrap, adding 100 gives 84 and adding 20 more gives 104. Elapsed
    // time has to be taken as an unsigned difference: 84 - 0xFFFFFFF0 is 100, not yet more than
    // the interval, and 104 gives 120, which is.
    std::uint32_t now = 0xFFFFFFF0u; // just before the counter wraps
    const auto previous = CVMemDC::SetTickSource([&] { return now; });
    CBufferMemDC buffer;
    QImage target(40, 30, QImage::Format_RGB32);
    target.fill(Qt::black);
    QPainter painter(&target);
    CVMemDC dc(&painter, target.rect(), QRect(), &buffer, false);
    QVERIFY(dc.IsBuffered());
    dc.GetDrawDC()->fillRect(QRect(0, 0, 40, 30), Qt::red);
    QCOMPARE(dc.CopyToTarget(0), 1);
    QCOMPARE(dc.CopyToTarget(0), 1); // 0: copies even right after a copy
    QCOMPARE(dc.CopyToTarget(100), 0);
    now += 100;
    QCOMPARE(dc.CopyToTarget(100), 0); // not more than the interval
    now += 20; // past the wrap of the counter
    QCOMPARE(dc.CopyToTarget(100), 1);
    painter.end();
    QCOMPARE(target.pixelColor(20, 15), QColor(Qt::red));
    CVMemDC::SetTickSource(previous);
}

void View2DGeometryTest::printingDrawsStraightToThePrinter()
{
    CBufferMemDC buffer;
    QImage page(200, 100, QImage::Format_RGB32);
    QPainter painter(&page);
    // The last argument marks printing. The buffer is passed as usual, yet it must stay untouched,
    // as the count of 0 below shows.
    CVMemDC dc(&painter, page.rect(), page.rect(), &buffer, true);
    QVERIFY(!dc.IsBuffered());
    QCOMPARE(dc.GetDrawDC(), &painter);
    QCOMPARE(dc.CopyToTarget(0), 0);
    QCOMPARE(buffer.BitmapsMade(), 0);

    View v;
    QImage printed(300, 300, QImage::Format_RGB32);
    // Filled white first, so that a black pixel near the corner can only come from Print.
    printed.fill(Qt::white);
    QPainter printer(&printed);
    v.view->Print(printer, printed.rect());
    printer.end();
    QCOMPARE(v.view->Buffer().BitmapsMade(), 0);
    QCOMPARE(printed.pixelColor(5, 5), QColor(Qt::black)); // the plan's background
}

void View2DGeometryTest::goldenImagesOfAFloor()
{
    View v;
    // The first Grab makes the view read the model. The width decides the scale checked below: 60
    // ft x 6 is 360 of 400 pixels, while 40 ft at 90 % of 300 pixels would have allowed 6.75.
    const QImage plan = v.view->Grab();
    QCOMPARE(v.builds, 1);
    // The floor (60 ft) fills 90 % of the 400 pixels.
    QCOMPARE(v.view->Fit().planScale, 6.0f);
    compareGolden(plan, "plan-floor1");

    v.view->SetShapeMode(true);
    compareGolden(v.view->Grab(), "shape-floor1");

    // Answers at once, so that an unexpected message shows up as a warning in the log instead of a
    // dialog waiting for a click.
    ScopedMessageBoxHandler box([](const MessageBoxRequest& r) -> int {
        qWarning("unexpected message: %s", r.text.c_str());
        return reply::kOk;
    });
    QVERIFY(v.view->OpenCADDrawing(kFixture));
    QVERIFY(v.view->Drawing() != nullptr);
    // With no project store linked, the document names the drawing itself; compare the "Drawing 1"
    // that a store hands out further down.
    QCOMPARE(v.document.DrawingOfFloor(v.floorRef), std::string("CAD File 1"));
    QCOMPARE(v.document.LayerFlags().flags(), (std::vector<int>{1, 1, 0}));
    // The drawing in feet lies on the floor's outline.
    const QImage underlay = v.view->Grab();
    compareGolden(underlay, "shape-floor1-underlay");
    // Hiding the furniture layer takes its lines away.
    v.view->Drawing()->GetLayer(1)->SetVisibleFlag(false);
    QVERIFY(v.view->Grab() != underlay);
}

void View2DGeometryTest::zoomOutUntilEverythingFitsRemovesTheScrollBars()
{
    View v;
    v.view->SetShapeMode(true);
    v.view->Grab();
    // The scrollable extent is twice the floor: scroll bars from the start.
    QVERIFY(v.view->ScrollBarsShown());
    QVERIFY(v.view->TotalWidthUnits() >= 120.0f);
    const QPointF centre = v.view->Centre();
    v.view->ZoomBy(0.25f);
    QVERIFY(!v.view->ScrollBarsShown());
    // Zooming keeps the window centre.
    QVERIFY(std::abs(v.view->Centre().x() - centre.x()) < 0.01);
    QVERIFY(std::abs(v.view->Centre().y() - centre.y()) < 0.01);
    // The factors multiply: 0.25 x 8 is twice the starting zoom, at which the bars were already
    // needed.
    v.view->ZoomBy(8.0f);
    QVERIFY(v.view->ScrollBarsShown());
}

void View2DGeometryTest::panMovesTheContentWithTheMouse()
{
    View v;
    v.view->SetShapeMode(true);
    v.view->Grab();
    // The inner corner of the L. The conversions go through the shared transform, so the same
    // model point gives another pixel after the pan.
    const float x = 30.0f, y = 20.0f;
    const QPoint before(DiagXToWnd(x), DiagYToWnd(y));
    // The mouse goes 40 right and 10 up, so the point must land at +40 and -10; one pixel is
    // allowed for rounding to whole pixels.
    v.view->PanBy(QPoint(100, 100), QPoint(140, 90));
    const QPoint after(DiagXToWnd(x), DiagYToWnd(y));
    QVERIFY(std::abs(after.x() - before.x() - 40) <= 1);
    QVERIFY(std::abs(after.y() - before.y() + 10) <= 1);
}

void View2DGeometryTest::drawingOnlyZoomKeepsTheCentre()
{
    View v;
    v.view->SetShapeMode(true);
    v.view->Grab();
    QVERIFY(v.view->OpenCADDrawing(kFixture));
    v.view->SetCadOnly(true);
    auto* d = v.view->Drawing();
    const QPointF c = v.view->Centre();
    // The drawing's own coordinates under the window centre. They must come out the same after the
    // zoom, although the scale has changed.
    const auto before = d->BldgModelToCad({c.x(), c.y()});
    const float scale = SharedShapeTransform().ViewScale;
    v.view->ZoomBy(2.0f);
    QCOMPARE(SharedShapeTransform().ViewScale, scale); // the view stays
    // The drawing's scale runs against the zoom factor: zooming in by 2 leaves 0.5.
    QCOMPARE(d->scale(), 0.5);
    const auto after = d->BldgModelToCad({c.x(), c.y()});
    QVERIFY(std::abs(after.x - before.x) < 1e-6 && std::abs(after.y - before.y) < 1e-6);
    // A drawing-only pan moves the drawing under the mouse, not the view.
    const QPoint p0(200, 150), p1(230, 150);
    // The drawing point under the mouse at the start of the pan has to be under it at the end, 30
    // pixels to the right. The tolerance is wider than above because these points come from whole
    // pixels.
    const auto under = d->WndToCad(p0.x(), p0.y());
    v.view->PanBy(p0, p1);
    const auto moved = d->WndToCad(p1.x(), p1.y());
    QVERIFY(std::abs(moved.x - under.x) < 0.2 && std::abs(moved.y - under.y) < 0.2);
}

void View2DGeometryTest::openedDrawingSnapsFirstUnlessTheRulesSayOtherwise()
{
    using talvane::planview::ShapeSetting;
    for (const bool rules : {false, true}) {
        View v;
        v.view->SetShapeMode(true);
        v.view->Grab();
        auto data = std::make_unique<talvane::planview::testing::MapStore>();
        if (rules)
            // Places: polygon first, CAD second, grid third.
            data->rules = [](talvane::planview::testing::MapStore& d, const std::string&) {
                // Indexed by snap kind, with the place as the value: CAD gets 2, polygon 1 and
                // grid 3, which sorts to polygon, CAD, grid.
                const float places[3] = {2, 1, 3};
                for (int i = 0; i < 3; ++i)
                    d.Write(ShapeSetting::SnapOrder, places[i], i);
            };
        v.view->SetShapeSettings(std::move(data));
        // Starts from grid alone, so the expected order can only come from opening the drawing.
        v.view->Snap().order = {kSnapGrid, 0, 0};
        QVERIFY(v.view->OpenCADDrawing(kFixture));
        const std::array<int, 3> expected = rules ? std::array<int, 3>{kSnapPolygon, kSnapCad, kSnapGrid}
                                                  : std::array<int, 3>{kSnapCad, kSnapPolygon, kSnapGrid};
        QCOMPARE(v.view->Snap().order, expected);
    }
}

void View2DGeometryTest::geometryChangedRereadsTheModel()
{
    View v;
    v.view->Grab();
    v.view->Grab();
    // Two grabs, one build: the geometry read for the first is kept for the second.
    QCOMPARE(v.builds, 1);
    QCOMPARE(talvane::SendMessage(v.view.get(), talvane::msg::kRedrawGeometryView), qintptr(1));
    // The message only drops what was built. The model is read again by the next Grab, which takes
    // the count to 2.
    QVERIFY(!v.document.Geometry2DBuilt());
    v.view->Grab();
    QCOMPARE(v.builds, 2);

    // While the model may not be read, nothing is asked of it.
    v.view->SetModelReady([] { return false; });
    v.view->OnGeometryChanged();
    v.view->Grab();
    QCOMPARE(v.builds, 2);
}

void View2DGeometryTest::unreadableDrawingLeavesThePreviousOne()
{
    View v;
    v.view->SetShapeMode(true);
    v.view->Grab();
    QVERIFY(v.view->OpenCADDrawing(kFixture));
    // Kept to show by identity that the failed open leaves the very same drawing object in place,
    // not an equal copy.
    auto* first = v.view->Drawing();

    QTemporaryDir dir;
    const QString bad = dir.filePath("bad.dxf");
    QFile file(bad);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("0\nSECTION\n2\nENTITIES\n0\nLINE\n10\nabc\n20\n0\n0\nENDSEC\n0\nEOF\n");
    file.close();
    std::string shown;
    ScopedMessageBoxHandler box([&](const MessageBoxRequest& r) {
        shown = r.text;
        return reply::kOk;
    });
    QVERIFY(!v.view->OpenCADDrawing(bad));
    QVERIFY(QString::fromStdString(shown).startsWith("An error occurred while trying to read in the drawing file."));
    QVERIFY(QString::fromStdString(shown).contains("line 8: a coordinate was expected"));
    QCOMPARE(v.view->Drawing(), first);
    QCOMPARE(v.document.Drawings().size(), std::size_t(1));
    QCOMPARE(v.document.DrawingOfFloor(v.floorRef), std::string("CAD File 1"));
}

namespace {
// Records what the view asks of the project's drawing components.
struct RecordingStore : talvane::planview::CADFileStore
{
    // The list of components: AssignNewCADFile appends to it and UndoNewCADFile removes the last,
    // which fits because an undo follows directly on its assignment.
    std::vector<std::string> names;
    std::string fileName;
    // Holds the latest undo only, as the created name followed by the name the floor had before.
    std::vector<std::string> undone;
    int NumCADFiles() const override { return static_cast<int>(names.size()); }
    std::string Name(int i) const override { return names[i]; }
    std::string FileName(int) const override { return fileName; }
    int FilePathOffset(int) const override { return 0; }
    bool Placement(int, talvane::planview::CADPlacement&) const override { return false; }
    bool SetFileLocation(int, const std::string& file, int) override
    {
        fileName = file;
        return true;
    }
    std::string FloorCADFile(int) const override { return {}; }
    std::string AssignNewCADFile(int, const std::string&) override
    {
        // Numbered from the current count, so the first two are "Drawing 1" and "Drawing 2".
        names.push_back("Drawing " + std::to_string(names.size() + 1));
        return names.back();
    }
    void UndoNewCADFile(int, const std::string& created, const std::string& previous) override
    {
        undone = {created, previous};
        names.pop_back();
    }
};
}

void View2DGeometryTest::openedDrawingGetsAComponentTakenBackWhenUnreadable()
{
    QTemporaryDir dir;
    const std::string project = dir.filePath("X/x.qv2").toStdString();
    RecordingStore store;
    auto& links = talvane::planview::ProjectCADFileLinks();
    // The links are shared by the process and now point at locals of this test, so they must be
    // cleared before store and project go.
    links = {&store, [&] { return project; }};
    // Does that clearing on every way out, including the early return of a failed QVERIFY.
    // Declared after store and project, it is destroyed before them.
    struct Restore
    {
        ~Restore() { talvane::planview::ProjectCADFileLinks() = {}; }
    } restore;

    View v;
    v.view->SetShapeMode(true);
    v.view->Grab();
    const QString good = dir.filePath("d/a.dxf");
    // QFile::copy does not create folders, so d has to exist first.
    QVERIFY(QDir().mkpath(dir.filePath("d")));
    QVERIFY(QFile::copy(kFixture, good));
    QVERIFY(v.view->OpenCADDrawing(good));
    QCOMPARE(v.document.DrawingOfFloor(v.floorRef), std::string("Drawing 1"));
    // The location is stored relative to the folder that holds X, not to X itself, where the
    // project file is.
    QCOMPARE(store.fileName, std::string("d/a.dxf"));

    const QString bad = dir.filePath("bad.dxf");
    QFile file(bad);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("0\nSECTION\n2\nENTITIES\n0\nLINE\n10\nabc\n");
    file.close();
    ScopedMessageBoxHandler box([](const MessageBoxRequest&) { return reply::kOk; });
    QVERIFY(!v.view->OpenCADDrawing(bad));
    // A component is assigned before the file proves unreadable, then taken back: "Drawing 2" was
    // created and "Drawing 1" is what the floor returns to.
    QCOMPARE(store.undone, (std::vector<std::string>{"Drawing 2", "Drawing 1"}));
    QCOMPARE(store.names.size(), std::size_t(1));
    QCOMPARE(v.document.DrawingOfFloor(v.floorRef), std::string("Drawing 1"));
    QCOMPARE(v.document.Drawings().size(), std::size_t(1));
}

void View2DGeometryTest::registeredAsThePlanTabOfTheShellModule()
{
    using namespace talvane::workspace;
    RegisterPlanTab([] { return lShapedFloor(); });
    QVERIFY(IsMainTabRegistered(MainTabKind::Plan2D, kModuleShell));
    QVERIFY(!IsMainTabRegistered(MainTabKind::Plan2D, kModuleSite));
    // The registry outlives this test, so the tab is taken out again.
    UnregisterMainTab(MainTabKind::Plan2D);
}

// The frame's print and print-preview messages put the plan on a page titled
// as the 2-D geometry, the floor filling the page in both modes.
void View2DGeometryTest::printMessagesPrintThePlanTitled()
{
    View v;
    std::vector<std::pair<QString, bool>> asked;
    QImage page;
    // Stands in for the printer and paints at once into page. It captures locals by reference, so
    // the previous printer has to be back before the test ends.
    const auto previous = SetPlanPrinter([&](const QString& title, const PlanPagePainter& paint, bool preview) {
        asked.push_back({title, preview});
        // Four times the window in each direction: a plan painted at window size would end at x =
        // 400, well short of the 900 where the search below begins.
        page = QImage(1600, 1200, QImage::Format_RGB32);
        page.fill(Qt::white);
        QPainter painter(&page);
        paint(painter, page.rect());
        return true;
    });
    for (const bool shape : {false, true}) {
        v.view->SetShapeMode(shape);
        v.view->Grab();
        asked.clear();
        QCOMPARE(talvane::SendMessage(v.view.get(), talvane::msg::kPrintView), qintptr(1));
        QCOMPARE(talvane::SendMessage(v.view.get(), talvane::msg::kPrintPreviewView), qintptr(1));
        // Both messages paint into the same page, so the pixels searched below are those of the
        // preview, sent last.
        QCOMPARE(asked.size(), std::size_t(2));
        QCOMPARE(asked[0], std::make_pair(QString("2-D Geometry"), false));
        QCOMPARE(asked[1].second, true);
        // Something is drawn far beyond the window's 400 x 300 pixels.
        bool farOut = false;
        // Looks at every fourth pixel and takes the corner pixel as background; the first one that
        // differs ends both loops.
        for (int x = 900; x < 1600 && !farOut; x += 4)
            for (int y = 0; y < 1200 && !farOut; y += 4)
                farOut = page.pixel(x, y) != page.pixel(0, 0);
        QVERIFY2(farOut, shape ? "shape mode" : "plan mode");
    }
    SetPlanPrinter(previous);
}

// Supplies main with the application object that widgets and pixmaps need. The moc output is
// included after it because the Q_OBJECT class is declared in this source file, not in a header.
QTEST_MAIN(View2DGeometryTest)
#include "View2DGeometryTest.moc"
