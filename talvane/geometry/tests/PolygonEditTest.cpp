// The polygon editing engine: selection and insert mode, placing the
// pending point, rounding, deletion, undo and redo within the vertex limit.
#include "talvane/geometry/Z2Polygon.h"

#include "common/MessageBox.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace talvane::geometry {
namespace {

using talvane::common::ScopedMessageBoxHandler;

// Uses the AddVertex overload that takes coordinates, which appends without a pending point. These
// vertices leave no undo step: a test below undoes until nothing is left and arrives back at the
// polygon built here.
CZ2Polygon polygon(std::initializer_list<std::pair<double, double>> points)
{
    CZ2Polygon p;
    for (const auto& [x, y] : points)
        p.AddVertex(x, y);
    return p;
}

// Counter-clockwise. Index 3, the corner (0, 10), is the last vertex, the one whose selection
// turns insert mode on.
CZ2Polygon square() { return polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}); }

// Plain pairs, so that whole outlines can be compared with one EXPECT_EQ, order included.
std::vector<std::pair<double, double>> points(const CZ2Polygon& p)
{
    std::vector<std::pair<double, double>> out;
    for (const Z2Vertex& v : p.Vertices())
        out.emplace_back(v.x, v.y);
    return out;
}

// Collects the texts of message boxes and answers them with OK, so no test waits for a user. The
// handler captures this, so the object must stay where it was created; texts is declared first and
// so outlives the handler.
struct Messages
{
    std::vector<std::string> texts;
    ScopedMessageBoxHandler handler{[this](const MessageBoxRequest& r) {
        texts.push_back(r.text);
        return reply::kOk;
    }};
};

TEST(PolygonEdit, SelectingTheLastVertexTurnsInsertModeOnAnyOtherOff)
{
    CZ2Polygon p = square();
    p.SelectVertex(3);
    EXPECT_TRUE(p.insertMode);
    p.SelectVertex(1);
    EXPECT_FALSE(p.insertMode);
}

TEST(PolygonEdit, NearbyPendingPointIsRefusedWhenInsertingAndMovesOtherwise)
{
    Messages box;
    CZ2Polygon p = square();
    // Vertex 3 is the last, so the pending point would be inserted. It lies 0.05 from vertex 2 in
    // both directions, close enough to count as the same place. The refusal also drops the pending
    // point.
    p.SelectVertex(3);
    p.SetPendingPoint(10.05, 10.05, 1, 1);
    EXPECT_FALSE(p.AddVertex());
    EXPECT_EQ(p.GetVertexCount(), 4);
    EXPECT_FALSE(p.hasPendingPoint);
    ASSERT_EQ(box.texts.size(), 1u);
    EXPECT_EQ(box.texts[0], "Cannot create a vertex in the same location as an already existing vertex.");

    // Vertex 2 is not the last, so insert mode goes off and the same point now moves the selected
    // vertex. The count stays at 4 and no second message is expected.
    p.SelectVertex(2);
    p.SetPendingPoint(10.05, 10.05, 1, 1);
    EXPECT_TRUE(p.AddVertex());
    EXPECT_EQ(p.GetVertexCount(), 4);
    EXPECT_NEAR(p.Vertices()[2].x, 10.05, 1e-9);
}

TEST(PolygonEdit, PlacedPointsRoundToATwentiethHalvesAwayFromZero)
{
    // In twentieths, -0.025 is -0.5 and goes to -1, which is -0.05; 0.024 is 0.48 and goes to 0;
    // 0.025 is 0.5 and goes to 1, which is 0.05.
    EXPECT_DOUBLE_EQ(RoundToTwentieth(-0.025), -0.05);
    EXPECT_DOUBLE_EQ(RoundToTwentieth(0.024), 0.0);
    EXPECT_DOUBLE_EQ(RoundToTwentieth(0.025), 0.05);
    // In an empty polygon with nothing selected, the pending point becomes vertex 0 and is
    // selected.
    CZ2Polygon p;
    p.SetPendingPoint(-0.025, 0.024, 3, 4);
    ASSERT_TRUE(p.AddVertex());
    EXPECT_DOUBLE_EQ(p.Vertices()[0].x, -0.05);
    EXPECT_DOUBLE_EQ(p.Vertices()[0].y, 0.0);
    EXPECT_EQ(p.selectedVertex, 0);
}

TEST(PolygonEdit, PendingPointOutsideTheWindowIsNotPlaced)
{
    CZ2Polygon p = square();
    p.SelectVertex(1);
    // The point (5, 5) would be a valid move; the negative window x alone makes it refused.
    p.SetPendingPoint(5, 5, -1, 10);
    EXPECT_FALSE(p.AddVertex());
    EXPECT_EQ(points(p), points(square()));
}

TEST(PolygonEdit, DeletingVertexZeroSelectsTheNewLastVertex)
{
    CZ2Polygon p = polygon({{0, 0}, {10, 0}, {15, 5}, {10, 10}, {0, 10}});
    p.SelectVertex(0);
    EXPECT_EQ(p.DeleteVertex(), CZ2Polygon::DeleteResult::Deleted);
    EXPECT_EQ(p.GetVertexCount(), 4);
    EXPECT_EQ(p.selectedVertex, 3);
}

TEST(PolygonEdit, DeletionThatAChildLocationForbidsChangesNothing)
{
    CZ2Polygon p = square();
    // The square has just 4 edges, and a deletion would leave 3, so the location on edge 4 would
    // point at nothing.
    p.highestReferencedVertex = 4; // a wall lies on edge 4
    p.SelectVertex(1);
    EXPECT_EQ(p.DeleteVertex(), CZ2Polygon::DeleteResult::EdgeReferenced);
    EXPECT_EQ(points(p), points(square()));
    // A refused deletion must not leave an undo step behind.
    EXPECT_FALSE(p.CanUndo());
}

TEST(PolygonEdit, UndoAndRedoStepThroughMovesInsertionsAndDeletions)
{
    CZ2Polygon p = square();
    p.SelectVertex(1);
    p.SetPendingPoint(15, 0, 1, 1); // move
    ASSERT_TRUE(p.AddVertex());
    p.SelectVertex(3);
    p.SetPendingPoint(-5, 5, 1, 1); // insert after the last
    ASSERT_TRUE(p.AddVertex());
    // The outline is now (0, 0), (15, 0), (10, 10), (0, 10), (-5, 5), so this removes (10, 10).
    p.SelectVertex(2);
    ASSERT_EQ(p.DeleteVertex(), CZ2Polygon::DeleteResult::Deleted);
    const auto edited = points(p);
    EXPECT_EQ(edited, (std::vector<std::pair<double, double>>{{0, 0}, {15, 0}, {0, 10}, {-5, 5}}));

    // Undo returns false once no step is left, which ends the loop. Three edits were made, so
    // three steps must then wait for redo.
    while (p.Undo()) { }
    EXPECT_EQ(points(p), points(square()));
    EXPECT_EQ(p.RedoCount(), 3);
    while (p.Redo()) { }
    EXPECT_EQ(points(p), edited);
    EXPECT_EQ(p.UndoCount(), 3);
}

TEST(PolygonEdit, NothingGoesBeyondTheVertexLimit)
{
    Messages box;
    CZ2Polygon p;
    for (int i = 0; i < kVertexLimit; ++i)
        p.AddVertex(i, i % 2 ? 1.0 : 0.0);
    // Selecting the last vertex turns insert mode on. Otherwise the pending point would move a
    // vertex, which a full polygon still allows.
    p.SelectVertex(kVertexLimit - 1);
    p.SetPendingPoint(500, 500, 1, 1);
    EXPECT_FALSE(p.AddVertex());
    EXPECT_FALSE(p.AddVertexAtAngleDistance(90, 10));
    EXPECT_EQ(p.GetVertexCount(), kVertexLimit);

    // A redo of an insertion recorded before later insertions filled the
    // polygon is refused.
    CZ2Polygon q;
    // One vertex short of the limit, so that exactly one insertion fits.
    for (int i = 0; i < kVertexLimit - 1; ++i)
        q.AddVertex(i, i % 2 ? 1.0 : 0.0);
    q.SelectVertex(kVertexLimit - 2);
    q.SetPendingPoint(500, 500, 1, 1);
    ASSERT_TRUE(q.AddVertex());
    ASSERT_TRUE(q.Undo());
    // The undo made room again, and this second insertion takes it. The undone one is still
    // waiting for redo but no longer fits.
    q.SelectVertex(q.GetVertexCount() - 1);
    q.SetPendingPoint(600, 600, 1, 1);
    ASSERT_TRUE(q.AddVertex());
    // Messages from the refusals above are dropped, so that the count below belongs to Redo alone.
    box.texts.clear();
    EXPECT_FALSE(q.Redo());
    EXPECT_EQ(q.GetVertexCount(), kVertexLimit);
    EXPECT_EQ(box.texts.size(), 1u);
    // The refused step is kept and not used up.
    EXPECT_TRUE(q.CanRedo());
}

TEST(PolygonEdit, AngleAndDistanceTurnThePreviousEdgeClockwise)
{
    CZ2Polygon p = polygon({{0, 0}, {10, 0}});
    p.SelectVertex(1);
    // The edge from (0, 0) to (10, 0) points along +x. Turned by -90 it points along +y, and 5
    // units from (10, 0) give (10, 5). The new vertex becomes the starting point of the next call.
    ASSERT_TRUE(p.AddVertexAtAngleDistance(-90, 5)); // a left turn
    EXPECT_NEAR(p.Vertices()[2].x, 10, 1e-9);
    EXPECT_NEAR(p.Vertices()[2].y, 5, 1e-9);
    ASSERT_TRUE(p.AddVertexAtAngleDistance(90, 5)); // then a right turn
    EXPECT_NEAR(p.Vertices()[3].x, 15, 1e-9);
    EXPECT_NEAR(p.Vertices()[3].y, 5, 1e-9);
    // The vertex was placed by calculation and has no window position yet.
    EXPECT_EQ(p.Vertices()[3].wx, -1);
    // A distance of zero would put the new vertex on top of the selected one.
    EXPECT_FALSE(p.AddVertexAtAngleDistance(10, 0));
}

TEST(PolygonEdit, RotateTurnsClockwiseAboutTheFirstVertex)
{
    CZ2Polygon p = polygon({{1, 1}, {11, 1}, {11, 6}});
    // A quarter turn clockwise takes an offset (dx, dy) from the first vertex to (dy, -dx). So
    // (11, 6), at offset (10, 5), goes to (5, -10) and lands on (6, -9).
    p.Rotate(std::numbers::pi / 2, false);
    EXPECT_NEAR(p.Vertices()[0].x, 1, 1e-9);
    EXPECT_NEAR(p.Vertices()[1].x, 1, 1e-9);
    EXPECT_NEAR(p.Vertices()[1].y, -9, 1e-9);
    EXPECT_NEAR(p.Vertices()[2].x, 6, 1e-9);
    EXPECT_NEAR(p.Vertices()[2].y, -9, 1e-9);
}

}
}
