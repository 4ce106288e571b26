// Drawing of the plan objects into an offscreen image, their hit regions,
// context menus, menu commands and pictures.
#include "talvane/geometry/GeoDraw.h"
#include "talvane/geometry/GeoMenu.h"
#include "talvane/geometry/GeometryBitmaps.h"
#include "talvane/geometry/PolygonDraw.h"
#include "talvane/geometry/SegmentAngle.h"

#include "common/MessageBox.h"
#include "talvane/geometry/tests/FakeGeometrySource.h"

#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QtTest>

#include <cmath>
#include <string>
#include <vector>

using namespace talvane::geometry;
using talvane::geometry::testing::FakeGeometrySource;
using talvane::geometry::testing::makeBlock;

namespace {

// A 40 x 30 space at the origin with an exterior and an interior wall, one
// window on the exterior wall; drawn 4 device units per foot.
struct Plan
{
    FakeGeometrySource source;
    int space, ext, inner, window;
    PlanTransform view;
    Plan()
    {
        space = source.add(kCmdSpace, "Office");
        ext = source.add(kCmdExteriorWall, "South", space);
        inner = source.add(kCmdInteriorWall, "East", space);
        window = source.add(kCmdWindow, "South Win", ext);
        // The third vertex is 10 higher, so the wall's outline is its first two vertices: (0, 0)
        // to (40, 0) here and (40, 0) to (40, 30) for the inner wall.
        source.setBlock(kGeoExteriorWall, ext, {{0, 0, 0}, {40, 0, 0}, {40, 0, 10}});
        source.setBlock(kGeoInteriorWall, inner, {{40, 0, 0}, {40, 30, 0}, {40, 30, 10}});
        source.setBlock(kGeoWindow, window, {{4, 0, 3}, {34, 0, 3}});
        // With this view the space covers device x 40 to 200 and y 40 to 160, which leaves a
        // margin on each side of the 240 x 240 canvas.
        view.xMin = -10;
        view.yMin = -10;
        view.yMax = 40;
        view.scale = 4;
    }
    std::unique_ptr<C2DSpaceGeoData> build()
    {
        // The space's block is passed straight to the constructor, so it needs no entry in the
        // source; walls and windows are looked up there. The block ends with this function while
        // the returned space lives on.
        const auto block = makeBlock({{0, 0, 0}, {40, 0, 0}, {40, 30, 0}, {0, 30, 0}});
        return std::make_unique<C2DSpaceGeoData>(source, block.data(), space);
    }
};

QImage canvas()
{
    QImage image(240, 240, QImage::Format_RGB32);
    image.fill(Qt::black);
    return image;
}

int countColour(const QImage& image, const QRect& area, QColor colour)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += image.pixelColor(x, y) == colour;
    return n;
}

// Writes calls down as strings in order, so a case can check what was called, with which values
// and in what sequence. The wait cursor leaves no entry, so exact comparisons of the list ignore
// it.
class FakeHost : public MenuHost
{
public:
    bool SendObjectMessage(unsigned message, C2DGeoData&) override
    {
        calls.push_back("message " + std::to_string(message));
        return true;
    }
    int SetActiveObject(int command, int reference, int code) override
    {
        calls.push_back(
            "active " + std::to_string(command) + " " + std::to_string(reference) + " " + std::to_string(code));
        return 1;
    }
    bool HasMainFrame() const override { return mainFrame; }
    void ShowHelpTopic(unsigned id) override { calls.push_back("help " + std::to_string(id)); }
    void PostRedraw() override { calls.push_back("redraw"); }
    void SetWaitCursor(bool) override { }
    bool ShowTabbedProperties(int id, int tab, int, int) override
    {
        calls.push_back("tabbed " + std::to_string(id) + " " + std::to_string(tab));
        return true;
    }
    bool ShowPlainProperties(int id, int, int) override
    {
        calls.push_back("plain " + std::to_string(id));
        return true;
    }
    std::string DaylightingRefusal(const C2DSpaceGeoData&) override { return refusal; }
    float CalcDaylighting(int, DaylitAreas& areas) override
    {
        // The areas are handed over whatever the returned area is, so a failing call with a
        // negative area still delivers polygons that the caller must not keep.
        areas = result;
        return area;
    }
    void DaylightingDone(C2DSpaceGeoData&) override { calls.push_back("done"); }

    bool mainFrame = true;
    std::string refusal;
    DaylitAreas result;
    float area = 0;
    std::vector<std::string> calls;
};

} // namespace

class GeoDrawTest : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs initTestCase() once before the other slots, so the pictures are loaded before
    // anything is drawn or looked up.
    void initTestCase() { LoadGeometryBitmaps(); }
    void segmentAngles();
    void wallBandsAndHitRegions();
    void coincidentWallPointsDrawABandAroundThePoint();
    void filteredSpaceDrawsNothingAndKeepsItsRegion();
    void daylitPolygonsByCode();
    void brokenOutlinesDrawWhatTheyCan();
    void contextMenuIDs();
    void menuCommands();
    void defaultDaylighting();
    void pictures();
    void allFloorsLayoutLeavesOutPlenums();
    void editedPolygonMarksAndRubberBand();
};

// Angles are in radians, counter-clockwise as seen on the screen, where y grows downward: from (0,
// 0) to (1, -1) goes up and right and gives pi/4. The zero-length row is what the band of a wall
// with coincident points builds on.
void GeoDrawTest::segmentAngles()
{
    const double pi = std::acos(-1.0);
    const struct
    {
        double x1, y1, x2, y2, angle;
    } cases[] = {
        {5, 5, 5, 0, pi / 2}, // up the screen
        {5, 0, 5, 5, -pi / 2}, // down
        {5, 5, 0, 5, pi}, // left
        {0, 5, 5, 5, 0}, // right
        {3, 3, 3, 3, -pi / 2}, // zero length
        {0, 0, 1, -1, pi / 4},
        {0, 0, -1, -1, 3 * pi / 4},
    };
    for (const auto& c : cases)
        QCOMPARE(SegmentAngle(c.x1, c.y1, c.x2, c.y2), c.angle);
}

void GeoDrawTest::wallBandsAndHitRegions()
{
    Plan plan;
    auto space = plan.build();
    QCOMPARE(space->walls.size(), size_t(2));
    C2DWallGeoData& ext = *space->walls[0];
    C2DWallGeoData& inner = *space->walls[1];
    const double outer = WallBandHalfWidth(ext, plan.view);
    QCOMPARE(outer / WallBandHalfWidth(inner, plan.view), std::sqrt(2.0));
    ext.selected = inner.selected = true;
    QCOMPARE(WallBandHalfWidth(ext, plan.view), outer * 1.75);
    QCOMPARE(WallBandHalfWidth(inner, plan.view), outer / std::sqrt(2.0) * 1.75);
    // Has to be undone before drawing: the pixel checks below count on the narrow bands.
    ext.selected = inner.selected = false;

    QImage image = canvas();
    QPainter painter(&image);
    // Only the space is passed, yet the regions of its walls and window are tested afterwards;
    // with both flags set the call reaches down to the children and builds their regions.
    DrawObject(*space, plan.view, painter, true, true);
    painter.end();
    // Device: x = (x + 10) * 4, y = (40 - y) * 4. The south wall runs along
    // y = 160 from x = 40 to 200; its window from 56 to 176.
    QVERIFY(HitTest(ext, QPoint(120, 160)));
    QVERIFY(HitTest(ext, QPoint(120, 163)));
    QVERIFY(!HitTest(ext, QPoint(120, 170)));
    QVERIFY(HitTest(*ext.windows[0], QPoint(100, 160)));
    QVERIFY(!HitTest(*ext.windows[0], QPoint(190, 160)));
    QVERIFY(HitTest(*space, QPoint(100, 100)));
    QVERIFY(!HitTest(*space, QPoint(20, 100)));
    // With the winding rule, a part covered twice in the same direction stays inside; the odd-even
    // rule would cut a hole there.
    QCOMPARE(HitPath(*space).fillRule(), Qt::WindingFill);
    // The exterior band is wider than the interior one.
    QCOMPARE(image.pixelColor(190, 162), QColor(128, 128, 128));
    QVERIFY(image.pixelColor(190, 158) != QColor(0, 0, 0));
    QCOMPARE(image.pixelColor(202, 100), QColor(128, 128, 128));
    QVERIFY(image.pixelColor(203, 100) != QColor(128, 128, 128));
}

void GeoDrawTest::coincidentWallPointsDrawABandAroundThePoint()
{
    Plan plan;
    // (10, 10) in feet is device (80, 120). Replacing the stored block is enough, since the wall
    // is already listed, but it has to happen before build().
    plan.source.blocks[{kGeoExteriorWall, plan.ext, 0}] = makeBlock({{10, 10, 0}, {10, 10, 0}});
    auto space = plan.build();
    C2DWallGeoData& wall = *space->walls[0];
    QImage image = canvas();
    QPainter painter(&image);
    DrawObject(wall, plan.view, painter, true, false);
    painter.end();
    // At -pi/2 the band lies across x through the point (80, 120).
    QCOMPARE(image.pixelColor(80, 120), QColor(128, 128, 128));
    QCOMPARE(image.pixelColor(82, 120), QColor(128, 128, 128));
    QCOMPARE(image.pixelColor(80, 123), QColor(0, 0, 0));
    QVERIFY(HitTest(wall, QPoint(80, 120)));
    // The hit region is wider than the painted band: (80, 123) stays black, yet (83, 123) hits.
    QVERIFY(HitTest(wall, QPoint(83, 123)));
    QVERIFY(!HitTest(wall, QPoint(87, 120)));
}

void GeoDrawTest::filteredSpaceDrawsNothingAndKeepsItsRegion()
{
    Plan plan;
    // Conditioning 3 becomes kind bit 4, which the filter set further down, conditioned plus
    // unconditioned, leaves out.
    plan.source.components[plan.space].conditioning = 3; // plenum
    auto space = plan.build();
    QCOMPARE(space->kindBit, kKindPlenum);
    QImage image = canvas();
    QPainter painter(&image);
    DrawObject(*space, plan.view, painter, true, false);
    const auto region = space->hitRegion;
    QVERIFY(!region.empty());

    plan.view.spaceFilter = kKindConditioned | kKindUnconditioned;
    // The scale changes too, so a region rebuilt for the second drawing would differ from the
    // first. Equality therefore shows that the old one was kept.
    plan.view.scale = 2;
    image.fill(Qt::black);
    DrawObject(*space, plan.view, painter, true, true);
    painter.end();
    QCOMPARE(space->hitRegion, region);
    // All 57600 pixels are black, so the walls and window of a filtered space are left out as
    // well, despite the last flag.
    QCOMPARE(countColour(image, image.rect(), QColor(0, 0, 0)), image.width() * image.height());
}

void GeoDrawTest::daylitPolygonsByCode()
{
    Plan plan;
    plan.source.blocks.clear(); // no walls
    auto space = plan.build();
    // Device 40 to 44 by 156 to 160, clear of the rectangles examined below, so no pixel of the
    // space's outline can be counted as part of a daylit polygon.
    space->points = {{0, 0}, {1, 0}, {1, 1}}; // a small outline in the corner
    space->daylit = std::make_unique<DaylitAreas>();
    DaylitAreas& d = *space->daylit;
    // A list starting with a continuation code: a polygon from index 0
    // drawn with the space's own pattern; then two vertices (skipped, but
    // consumed), then a daylit polygon of code 2.
    d.x = {10, 20, 20, 10, 30, 32, 30, 40, 40, 30};
    d.y = {10, 10, 20, 20, 30, 32, 30, 30, 20, 20};
    // The three lists run in parallel, one entry per vertex. -1 continues a polygon and 0 or more
    // starts one, so the runs are indices 0 to 3, 4 to 5 and 6 to 9.
    d.codes = {-1, -1, -1, -1, 0, -1, 2, -1, -1, -1};
    QImage image = canvas();
    QPainter painter(&image);
    DrawObject(*space, plan.view, painter, false, false);
    painter.end();
    // First polygon: device x 80..120, y 80..120; own pattern (cyan dots).
    const QRect first(82, 82, 36, 36);
    QVERIFY(countColour(image, first, QColor(0, 255, 255)) > 0);
    QCOMPARE(countColour(image, first, QColor(255, 255, 0)), 0);
    // Third polygon: x 160..200, y 40..80; the daylit pattern (yellow).
    QVERIFY(countColour(image, QRect(162, 42, 36, 36), QColor(255, 255, 0)) > 100);
    QVERIFY(!space->hasHitRegion); // drawn without region building
}

void GeoDrawTest::brokenOutlinesDrawWhatTheyCan()
{
    Plan plan;
    auto space = plan.build();
    const float nan = std::nanf("");
    // The NaN leaves the space two usable points, and the lines below leave its first wall one,
    // the window one and the second wall none. Drawing has to get through all of them; the space
    // and its first wall end up without a region.
    space->points = {{0, 0}, {nan, 5}, {10, 10}};
    space->walls[0]->points = {{nan, 0}, {10, 0}};
    space->walls[0]->windows[0]->points = {{1, 1}};
    space->walls[1]->points.clear();
    QImage image = canvas();
    QPainter painter(&image);
    DrawObject(*space, plan.view, painter, true, true);
    painter.end();
    QVERIFY(!space->hasHitRegion);
    QVERIFY(!space->walls[0]->hasHitRegion);
    QCOMPARE(space->points.size(), size_t(3)); // the model is not changed
    // The objects are still listed in a context menu.
    QMenu menu;
    AppendToContextMenu(*space, &menu, 1);
    AppendToContextMenu(*space->walls[0], &menu, 2);
    QCOMPARE(menu.actions().size(), 2);
}

void GeoDrawTest::contextMenuIDs()
{
    Plan plan;
    auto space = plan.build();
    QMenu menu;
    // The number is the object's position in the menu. Item IDs are position * 1000 + item index:
    // item 2 of object 1 is 1002, item 3 of object 2 is 2003.
    AppendToContextMenu(*space->walls[0]->windows[0], &menu, 1);
    AppendToContextMenu(*space->walls[0], &menu, 2);
    // A popup maker that returns null stands for a popup that could not be created.
    AppendToContextMenu(*space, &menu, 3, [](QMenu*) { return nullptr; });
    const auto top = menu.actions();
    QCOMPARE(top.size(), 3);
    QCOMPARE(top[0]->text(), QString("South Win"));
    QVERIFY(!top[0]->icon().isNull());
    QMenu* windowMenu = top[0]->menu();
    QVERIFY(windowMenu);
    const auto items = windowMenu->actions();
    QCOMPARE(items.size(), 4);
    QCOMPARE(items[0]->text(), QString("Properties..."));
    QVERIFY(!items[0]->isEnabled());
    QCOMPARE(items[2]->data().toInt(), 1002);
    QCOMPARE(MenuObjectPosition(items[2]->data().toInt()), 1);
    QCOMPARE(MenuObjectItem(items[2]->data().toInt()), 2);
    QCOMPARE(top[1]->menu()->actions()[3]->data().toInt(), 2003);
    // Without its popup the space is a plain item with ID position + 1.
    QVERIFY(!top[2]->menu());
    QCOMPARE(top[2]->text(), QString("Office"));
    QCOMPARE(top[2]->data().toInt(), 4);
    QVERIFY(!SetMenuItemBitmapByKind(&menu, 0, 999));
    QVERIFY(!SetMenuItemBitmapByKind(&menu, 7, kCmdSpace));
}

void GeoDrawTest::menuCommands()
{
    Plan plan;
    // Entered before build(), which copies dialog ID and tab into the objects. A tab of -1 means a
    // dialog without tabs.
    plan.source.dialogs[kCmdExteriorWall] = {3010, -1}; // a plain dialog
    plan.source.dialogs[kCmdWindow] = {3020, 2}; // tabbed
    auto space = plan.build();
    C2DWallGeoData& wall = *space->walls[0];
    FakeHost host;

    // Help without a help ID does nothing; with one it shows the topic;
    // both return false.
    QVERIFY(!DoMenuCommand(wall, 3, host));
    QVERIFY(host.calls.empty());
    wall.helpID = 55;
    QVERIFY(!DoMenuCommand(wall, 3, host));
    QCOMPARE(host.calls, std::vector<std::string>{"help 55"});

    host.calls.clear();
    QVERIFY(DoMenuCommand(wall, 2, host)); // Select
    QVERIFY(wall.selected);
    QCOMPARE(host.calls.at(0), std::string("active 10 " + std::to_string(plan.ext) + " 3"));

    // Properties of a plain dialog opens it (not a placeholder box).
    host.calls.clear();
    // Cleared so that the check after the next call shows Properties selecting the object by
    // itself.
    wall.selected = false;
    QVERIFY(DoMenuCommand(wall, 0, host));
    QVERIFY(wall.selected);
    QCOMPARE(host.calls.back(), std::string("plain 3010"));
    host.calls.clear();
    QVERIFY(DoMenuCommand(*wall.windows[0], 0, host));
    // The redraw comes second and the dialog last, so the new selection is posted for drawing
    // before the dialog opens.
    QCOMPARE(host.calls.at(1), std::string("redraw"));
    QCOMPARE(host.calls.back(), std::string("tabbed 3020 2"));

    // Separators and out-of-range items do nothing; a window message is
    // sent in place of the action.
    host.calls.clear();
    QVERIFY(!DoMenuCommand(wall, 1, host));
    QVERIFY(!DoMenuCommand(wall, 9, host));
    QVERIFY(host.calls.empty());
    // 0x8100 is 33024 in decimal. Item 2 is Select, but a nonzero message takes over, so no
    // "active" entry is recorded.
    wall.menuItems[2].message = 0x8100;
    QVERIFY(DoMenuCommand(wall, 2, host));
    QCOMPARE(host.calls, std::vector<std::string>{"message 33024"});
}

void GeoDrawTest::defaultDaylighting()
{
    Plan plan;
    auto space = plan.build();
    FakeHost host;
    std::vector<std::string> boxes;
    // While this object lives, message boxes go to the lambda, which notes the text and answers
    // OK, so no window waits for a click.
    talvane::common::ScopedMessageBoxHandler handler([&](const MessageBoxRequest& r) {
        boxes.push_back(r.text);
        return reply::kOk;
    });

    host.refusal = "This Space's 'Height' must be greater than 0 in order to default daylighting information.";
    QVERIFY(!DoMenuCommand(*space, 2, host)); // "Default Daylighting..."
    QCOMPARE(boxes.back(), host.refusal);
    QVERIFY(!space->daylit);

    host.refusal.clear();
    // x, y and codes of one 40 x 30 rectangle. The area of 1200 is set by hand to match; the fake
    // does not compute it.
    host.result = {{0, 40, 40, 0}, {0, 0, 30, 30}, {0, -1, -1, -1}};
    host.area = 1200;
    QVERIFY(DoMenuCommand(*space, 2, host));
    QCOMPARE(boxes.back(), std::string("Daylighting area = 1200"));
    QCOMPARE(space->daylit->codes.size(), size_t(4));
    QCOMPARE(host.calls.back(), std::string("done"));

    // A failure keeps the areas of the last success and is not done.
    host.calls.clear();
    // A single vertex is delivered with the failure. The count staying at 4 shows that it did not
    // replace the stored rectangle.
    host.result = {{1}, {2}, {0}};
    host.area = -1;
    float area = 0;
    QVERIFY(!DefaultDaylighting(*space, host, 0, &area));
    QCOMPARE(area, -1.0f);
    QCOMPARE(boxes.back(), std::string("Daylighting defaulting failed (-1)"));
    QCOMPARE(space->daylit->codes.size(), size_t(4));
    QVERIFY(host.calls.empty());
}

void GeoDrawTest::pictures()
{
    const struct
    {
        int id, size;
        QColor ground; // pixel (6, 4)
    } cases[] = {
        {397, 16, QColor()},
        {405, 16, QColor()},
        {409, 8, Qt::white},
        {410, 8, Qt::black},
        {411, 8, QColor(128, 128, 128)},
        {412, 8, Qt::black},
        {413, 8, QColor(192, 192, 192)},
        {414, 8, Qt::white},
        {415, 8, QColor(128, 128, 128)},
        {416, 8, Qt::black},
        {417, 8, QColor(192, 192, 192)},
        {418, 8, Qt::white},
        {419, 5, QColor()},
        {422, 5, QColor()},
        {655, 8, QColor(128, 128, 128)},
        {656, 8, Qt::black},
        {657, 8, QColor(192, 192, 192)},
        {658, 8, Qt::white},
    };
    for (const auto& c : cases) {
        const QImage image = GeometryBitmap(c.id);
        QVERIFY2(!image.isNull(), qPrintable(QString::number(c.id)));
        QCOMPARE(image.size(), QSize(c.size, c.size));
        if (c.ground.isValid())
            QCOMPARE(image.pixelColor(6, 4), c.ground);
    }
    // Inside the gap 406 to 408 the left side is true and the picture must be null; outside it the
    // left side is false and a picture must exist.
    for (int id = 397; id <= 422; ++id)
        QVERIFY((id >= 406 && id <= 408) != !GeometryBitmap(id).isNull());
    // Dots: 8 on a space tile, 4 on a floor tile.
    QCOMPARE(countColour(GeometryBitmap(418), QRect(0, 0, 8, 8), QColor(0, 0, 255)), 8);
    QCOMPARE(countColour(GeometryBitmap(409), QRect(0, 0, 8, 8), QColor(128, 128, 128)), 4);
    // Markers: red core and yellow ring, 422 the other way round; corners
    // in the background colour.
    QCOMPARE(GeometryBitmap(419).pixelColor(2, 2), QColor(255, 0, 0));
    QCOMPARE(GeometryBitmap(419).pixelColor(2, 0), QColor(255, 255, 0));
    QCOMPARE(GeometryBitmap(419).pixelColor(0, 0), QColor(255, 255, 255));
    QCOMPARE(GeometryBitmap(422).pixelColor(2, 2), QColor(255, 255, 0));
    QCOMPARE(GeometryBitmap(422).pixelColor(0, 0), QColor(0, 0, 0));
    // Picture choice by selection, plenum and background.
    QCOMPARE(FillPatternBitmapID(kCmdSpace, true, kKindPlenum, 1), 413);
    QCOMPARE(FillPatternBitmapID(kCmdSpace, false, kKindConditioned, 0), 416);
    QCOMPARE(FillPatternBitmapID(kCmdFloor, true, kKindPlenum, 0), 410);
    QCOMPARE(FillPatternBitmapID(kCmdWindow, false, 1, 0), 0);
    QCOMPARE(DaylitAreaPatternBitmapID(true, 1), 657);
    QCOMPARE(DaylitAreaPatternBitmapID(false, 0), 656);
    QCOMPARE(ReferencePointMarkerID(true, 0), 421);
    QCOMPARE(MenuBitmapIDByKind(kCmdDoor), 405);
    QCOMPARE(MenuBitmapIDByKind(3), 0);
}

void GeoDrawTest::allFloorsLayoutLeavesOutPlenums()
{
    Plan plan;
    plan.source.components[plan.space].conditioning = 3;
    auto space = plan.build();
    // y = 0 lands at 70 because 10 + 2 * 30 = 70, so the plan's 30 feet run from 70 up to 10. The
    // space covers x 10 to 90, which puts (95, 40) just outside.
    const FloorLayout layout{0, 0, 30, 10, 10};
    QImage image = canvas();
    QPainter painter(&image);
    DrawArea(*space, painter, layout, 2, nullptr, false, 0);
    // Not drawn, but the region is replaced: x = 10 + 2x, y = 70 - 2y.
    QCOMPARE(countColour(image, image.rect(), QColor(0, 0, 0)), image.width() * image.height());
    QVERIFY(HitTest(*space, QPoint(50, 40)));
    QVERIFY(!HitTest(*space, QPoint(95, 40)));
    const QBrush red(QColor(255, 0, 0));
    DrawArea(*space, painter, layout, 2, &red, true, 0);
    painter.end();
    QCOMPARE(image.pixelColor(50, 40), QColor(255, 0, 0));
}

void GeoDrawTest::editedPolygonMarksAndRubberBand()
{
    struct View : ShapeTransform
    {
        int DiagXToWnd(double x) const override { return static_cast<int>(x * 10) + 20; }
        int DiagYToWnd(double y) const override { return 220 - static_cast<int>(y * 10); }
    } view;
    CZ2Polygon polygon;
    // On the canvas these are (20, 220), (120, 220) and (120, 120). The first element fixes the
    // pair type for the bare braces after it.
    for (const auto& [x, y] : {std::pair{0, 0}, {10, 0}, {10, 10}})
        polygon.AddVertex(x, y);
    // The polygon holds a plain pointer, so the transform has to outlive it; view is declared
    // first and destroyed last.
    polygon.view = &view;
    polygon.editMode = true;
    polygon.insertMode = true;
    polygon.selectedVertex = 1;
    polygon.hasPendingPoint = true;
    polygon.pendingWndX = 60;
    polygon.pendingWndY = 60;
    QImage image = canvas();
    QPainter painter(&image);
    DrawPolygon(polygon, painter, 0);
    painter.end();
    // The selected vertex (120, 220) is a cyan disc in insert mode; the
    // others carry the red marks; the band runs to the pending point.
    QCOMPARE(image.pixelColor(122, 218), QColor(0, 255, 255));
    QCOMPARE(image.pixelColor(20, 219), QColor(255, 0, 0));
    QCOMPARE(image.pixelColor(20, 216), QColor(128, 0, 0));
    QCOMPARE(image.pixelColor(58, 60), QColor(0, 255, 255));
    // Half of 10 x 10: the pending point is not yet part of the polygon.
    QCOMPARE(polygon.GetArea(), 50.0f);

    // Shown as a background: the outline in the footprint colour; nothing
    // while the view traces.
    polygon.editMode = false;
    image.fill(Qt::black);
    painter.begin(&image);
    DrawPolygon(polygon, painter, 1);
    painter.end();
    QCOMPARE(image.pixelColor(70, 220), QColor(100, 160, 220));
    image.fill(Qt::black);
    painter.begin(&image);
    PolygonPens tracing;
    tracing.autoTracing = true;
    DrawPolygon(polygon, painter, 1, tracing);
    painter.end();
    QCOMPARE(countColour(image, image.rect(), QColor(0, 0, 0)), image.width() * image.height());
}

// Creates the QApplication that the menus need and runs the slots. The moc file is included
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(GeoDrawTest)
#include "GeoDrawTest.moc"
