// Snapping in the shape view (grid, polygon vertices, the drawing under the
// plan, in the snap order) and the texts of the edited segment.
#include "talvane/planview/ShapeSnap.h"

#include "platform/quillet/CadDrawing.h"

#include <gtest/gtest.h>

#include <cmath>

namespace talvane::planview {
namespace {

using geometry::CZ2Polygon;

// 10 pixels a model unit, model (0, 0) at window (100, 300).
SnapTransform transform()
{
    return {[](double x) { return static_cast<int>(std::lround(100 + 10 * x)); },
        [](double y) { return static_cast<int>(std::lround(300 - 10 * y)); }, 10.0};
}

TEST(ShapeSnap, GridSnapTruncatesTowardZeroAndTriesTheCornersInOrder)
{
    struct Case
    {
        double x, y, radius;
        bool hit;
        double gx, gy;
    };
    const Case cases[] = {
        {2.2, 2.1, 0.5, true, 2, 2}, // the corner toward zero
        {-2.2, -2.1, 0.5, true, -2, -2}, // toward zero at negative coordinates
        // Below zero the cell runs from the truncated corner toward zero: the
        // corner beyond the point is never tried.
        {-2.9, -2.9, 0.5, false, 0, 0}, {-2.9, -2.1, 0.8, true, -2, -2},
        {2.9, 2.1, 0.5, true, 3, 2}, // above zero the far corner is tried
        {2.5, 2.5, 0.4, false, 0, 0}, // the middle of a cell is beyond reach
    };
    for (const Case& c : cases) {
        const auto hit = GridSnap(c.x, c.y, 1.0, c.radius);
        ASSERT_EQ(hit.has_value(), c.hit) << c.x << "," << c.y;
        if (c.hit) {
            EXPECT_DOUBLE_EQ(hit->first, c.gx) << c.x << "," << c.y;
            EXPECT_DOUBLE_EQ(hit->second, c.gy) << c.x << "," << c.y;
        }
    }
}

TEST(ShapeSnap, PolygonSnapAddsHalfAUnitBeforeScaling)
{
    EXPECT_EQ(PolygonSnapPixels(1, 10), 15);
    CZ2Polygon floor;
    floor.AddVertex(0, 0);
    SnapSettings s;
    s.order = {kSnapPolygon, 0, 0};
    s.polygonRadius = 1;
    SnapSources sources;
    sources.polygons = {&floor};
    // 15 pixels right of the vertex is within reach, 16 is not.
    auto hit = SnapPoint(115, 300, 1.5, 0, s, sources, transform());
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->wx, 100);
    EXPECT_FALSE(SnapPoint(116, 300, 1.6, 0, s, sources, transform()));
}

TEST(ShapeSnap, TheOrderDecidesBetweenHitsAndTheDrawingSnapsInModelUnits)
{
    quillet::CadDrawing drawing;
    ASSERT_TRUE(
        drawing.readText("0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nA\n10\n0.52\n20\n0.31\n30\n0\n11\n9\n21\n9\n31\n0\n"
                         "0\nENDSEC\n0\nEOF\n",
            "snap.dxf"))
        << drawing.lastError();
    CZ2Polygon space;
    space.AddVertex(0.4, 0.4);
    SnapSettings s;
    s.cadRadius = 1;
    s.polygonRadius = 1;
    s.gridRadius = 1;
    SnapSources sources;
    sources.polygons = {&space};
    sources.drawing = &drawing;
    sources.cadX = 0.6;
    sources.cadY = 0.3;
    sources.gridResolution = 1;
    sources.gridPixelStep = 10;
    auto hit = SnapPoint(106, 297, 0.6, 0.3, s, sources, transform());
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->x, 0.5, 1e-9); // the drawing's vertex, rounded to 0.05
    EXPECT_NEAR(hit->y, 0.3, 1e-9);
    s.order = {kSnapPolygon, kSnapCad, kSnapGrid};
    hit = SnapPoint(106, 297, 0.6, 0.3, s, sources, transform());
    ASSERT_TRUE(hit);
    EXPECT_DOUBLE_EQ(hit->x, 0.4);
    s.order = {kSnapGrid, 0, 0};
    hit = SnapPoint(106, 297, 0.6, 0.3, s, sources, transform());
    ASSERT_TRUE(hit);
    EXPECT_DOUBLE_EQ(hit->x, 0.0);
    sources.gridPixelStep = 2; // too fine a grid to snap to
    EXPECT_FALSE(SnapPoint(106, 297, 0.6, 0.3, s, sources, transform()));
}

TEST(ShapeSnap, SegmentTextsFollowTheSelectedVertex)
{
    CZ2Polygon p;
    p.AddVertex(0, 0);
    p.AddVertex(10, 0);
    p.AddVertex(10, 10);
    p.SelectVertex(2);
    SegmentTexts t = GetSegmentTexts(p, false, 0, 0);
    EXPECT_EQ(t.deltas, "dX: 0.0      dY: 10.0      dAngle: 90.0\u00b0");
    EXPECT_EQ(t.length, "Length: 10.0      Angle: 90.0\u00b0");
    // The last vertex precedes vertex 0.
    p.SelectVertex(0);
    t = GetSegmentTexts(p, false, 0, 0);
    EXPECT_EQ(t.length, "Length: 14.1      Angle: -135.0\u00b0");
    CZ2Polygon one;
    one.AddVertex(1, 1);
    one.SelectVertex(0);
    EXPECT_TRUE(GetSegmentTexts(one, false, 0, 0).length.empty());
    t = GetSegmentTexts(one, true, 1, 4.01);
    EXPECT_EQ(t.deltas, "dX: 0.0      dY: 3.0      dAngle: --.-\u00b0");
    EXPECT_EQ(ZoneStatsText(4, 3, 5, 120.04), "Active Zone (4 of 4):   5 Vertices,   120.0 SqFt");
}

}
}
