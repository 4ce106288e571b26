// Polygon measures: area with its sign, orientation, self-intersection,
// nearest vertex, containment and extents.
#include "talvane/geometry/Z2Polygon.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

namespace talvane::geometry {
namespace {

// The points are taken in the given order, which fixes the orientation and therefore the sign of
// the area; the first one is not repeated at the end.
CZ2Polygon polygon(std::initializer_list<std::pair<double, double>> points)
{
    CZ2Polygon p;
    for (const auto& [x, y] : points)
        p.AddVertex(x, y);
    return p;
}

// One unit is one pixel, with fractions cut off. The y axis is flipped because window y grows
// downward: a point at y = -100 lands on row 100.
struct Identity : ShapeTransform
{
    int DiagXToWnd(double x) const override { return static_cast<int>(x); }
    int DiagYToWnd(double y) const override { return static_cast<int>(-y); }
};

TEST(PolygonMeasures, CasesThatMatter)
{
    // The calls are made while the table is being filled, so each row holds a finished result, and
    // the loop only compares and names the row that failed.
    struct Case
    {
        std::string what;
        bool actual;
        bool expected;
    };
    const CZ2Polygon triangle = polygon({{0, 0}, {10, 0}, {5, 10}});
    // The edge from (0, 0) to (10, 10) and the edge from (10, 0) to (0, 10) cross at (5, 5). What
    // is enclosed is a triangle on the left and one on the right, which leaves (5, 2) below the
    // crossing outside.
    const CZ2Polygon bowtie = polygon({{0, 0}, {10, 10}, {10, 0}, {0, 10}});
    const CZ2Polygon square = polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    // The end point (5, 0) of the third edge lies on the first edge.
    const CZ2Polygon touching = polygon({{0, 0}, {10, 0}, {10, 5}, {5, 0}, {0, 5}});
    // All on one line, so the area is zero and gives no direction.
    const CZ2Polygon line = polygon({{0, 0}, {5, 5}, {10, 10}});
    // The last argument of SelfIntersects is the index the extra point would take, and -1 means
    // there is none. At index 1 of the square, (5, 20) goes between (0, 0) and (10, 0), and its
    // edges cut the top side, while (5, -5) only bulges out below.
    const Case cases[] = {
        {"a triangle never self-intersects", triangle.SelfIntersects(true, 0, 0, -1), false},
        {"crossing edges", bowtie.SelfIntersects(true, 0, 0, -1), true},
        {"a square", square.SelfIntersects(true, 0, 0, -1), false},
        {"touching at an end point", touching.SelfIntersects(true, 0, 0, -1), true},
        {"an inserted point that crosses", square.SelfIntersects(true, 5, 20, 1), true},
        {"an inserted point that does not", square.SelfIntersects(true, 5, -5, 1), false},
        {"open outline leaves out the closing edge",
            polygon({{0, 0}, {10, 10}, {10, 0}, {0, 10}}).SelfIntersects(false, 0, 0, -1), true},
        {"degenerate polygon is clockwise", line.IsClockwise(), true},
        {"empty polygon is clockwise", CZ2Polygon().IsClockwise(), true},
        {"counter-clockwise square", square.IsClockwise(), false},
        {"contains its middle", square.ContainsPoint(5, 5), true},
        {"not a point outside", square.ContainsPoint(15, 5), false},
        {"not in the bow-tie's empty wedge", bowtie.ContainsPoint(5, 2), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.what;
}

TEST(PolygonMeasures, AreaSignFollowsTheOrientation)
{
    // Up the left side first, then along the top: clockwise, hence negative. The same 10 by 10
    // square walked the other way gives +100.
    CZ2Polygon clockwise = polygon({{0, 0}, {0, 10}, {10, 10}, {10, 0}});
    EXPECT_FLOAT_EQ(clockwise.ComputeArea(), -100.0f);
    EXPECT_TRUE(clockwise.IsClockwise());
    CZ2Polygon counter = polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    EXPECT_FLOAT_EQ(counter.ComputeArea(), 100.0f);
    // Two points enclose nothing, and the result is 0, not an error.
    CZ2Polygon two = polygon({{0, 0}, {10, 0}});
    EXPECT_FLOAT_EQ(two.ComputeArea(), 0.0f);
}

TEST(PolygonMeasures, NearestVertexMeasuresDistanceOverRootTwo)
{
    Identity view;
    // The y values are negative so that the flip puts the vertices on rows 100 and 200.
    CZ2Polygon p = polygon({{106, -100}, {108, -200}, {200, -200}});
    p.view = &view;
    // The search compares pixels, so the window positions have to be worked out, with the view
    // set, before the first call.
    p.UpdateWindowPositions();
    // 6 pixels away gives 4.24, within radius 5; 8 pixels gives 5.66.
    EXPECT_EQ(p.FindNearestVertex(100, 100, 5, -1), 0);
    EXPECT_EQ(p.FindNearestVertex(100, 200, 5, -1), -1);
    EXPECT_EQ(p.FindNearestVertex(100, 100, 5, 0), -1); // excluded
    // The first of equally near vertices wins.
    CZ2Polygon twins = polygon({{10, 0}, {0, -10}});
    twins.view = &view;
    twins.UpdateWindowPositions();
    EXPECT_EQ(twins.FindNearestVertex(0, 0, 10, -1), 0);
}

TEST(PolygonMeasures, ExtentsAndBounds)
{
    Identity view;
    // The square with a fifth vertex that sticks out to the left.
    CZ2Polygon p = polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {-5, 5}});
    p.view = &view;
    p.UpdateWindowPositions();
    p.UpdateExtents();
    EXPECT_EQ(p.topVertex, 2); // the first of the highest
    // Vertices 0 and 1 tie for the lowest and 1 and 2 for the rightmost; there too the lower index
    // is kept.
    EXPECT_EQ(p.bottomVertex, 0);
    EXPECT_EQ(p.leftVertex, 4);
    EXPECT_EQ(p.rightVertex, 1);
    // In window coordinates the outline spans -5 to 10 across and -10 to 0 down. The bounds are 5
    // pixels wider on each side.
    EXPECT_EQ(p.windowBounds.left, -10);
    EXPECT_EQ(p.windowBounds.top, -15);
    EXPECT_EQ(p.windowBounds.right, 15);
    EXPECT_EQ(p.windowBounds.bottom, 5);
    // The square gives 100 and the triangle on its left side, 10 long and 5 deep, adds 25. The
    // sign is positive because the outline runs counter-clockwise.
    EXPECT_FLOAT_EQ(p.GetArea(), 125.0f);

    float minX = 0, maxX = 0, minY = 0, maxY = 0;
    p.GetBounds(&minX, &maxX, &minY, &maxY, true);
    EXPECT_EQ(minX, -5);
    EXPECT_EQ(maxY, 10);
    // With false as the last argument the polygon widens the box already in the variables: minX
    // stays at -5, while 20 and -3 replace the old maxX and minY. This is how a box over several
    // polygons is gathered.
    polygon({{20, -3}}).GetBounds(&minX, &maxX, &minY, &maxY, false);
    EXPECT_EQ(minX, -5);
    EXPECT_EQ(maxX, 20);
    EXPECT_EQ(minY, -3);
    CZ2Polygon().GetBounds(&minX, &maxX, &minY, &maxY, true); // nothing for an empty polygon
    EXPECT_EQ(maxX, 20);
}

TEST(PolygonMeasures, HoldsNoMoreThanTheVertexLimit)
{
    CZ2Polygon p;
    // Alternating y values make a zigzag, so neighbouring vertices never coincide.
    for (int i = 0; i < kVertexLimit; ++i)
        ASSERT_TRUE(p.AddVertex(i, i % 2));
    EXPECT_FALSE(p.AddVertex(0, 0));
    EXPECT_EQ(p.GetVertexCount(), kVertexLimit);
    // A test with an inserted point works on a copy: the polygon stays full.
    EXPECT_FALSE(p.SelfIntersects(false, 500, 0, kVertexLimit));
    EXPECT_EQ(p.GetVertexCount(), kVertexLimit);
}

TEST(PolygonMeasures, SegmentsStraddleCountsPointsOnTheLine)
{
    // The first four numbers give the line, the last four the two points that are tested against
    // it.
    EXPECT_FALSE(SegmentsStraddle(0, 0, 10, 0, 0, 1, 5, 2)); // both above a horizontal line
    EXPECT_TRUE(SegmentsStraddle(0, 0, 10, 0, 0, 0, 5, 2)); // one on it
    EXPECT_FALSE(SegmentsStraddle(0, 0, 0, 10, 1, 0, 2, 5)); // both right of a vertical line
    // On the line y = x, (0, 5) is above and (5, 0) below.
    EXPECT_TRUE(SegmentsStraddle(0, 0, 10, 10, 0, 5, 5, 0)); // either side of a slope
}

}
}
