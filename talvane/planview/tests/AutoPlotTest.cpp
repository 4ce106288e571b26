// The tracer over small drawings: the pieces cut at crossings, the walks of
// a footprint and of a zone, dead ends, short jogs and backward steps.
#include "talvane/planview/AutoPlot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace talvane::planview;
using quillet::CadPoint;

namespace {

struct Line
{
    double x1, y1, x2, y2;
};

// A drawing of LINE entities on one visible layer.
quillet::CadDrawing drawingOf(const std::vector<Line>& lines)
{
    std::string dxf = "0\nSECTION\n2\nENTITIES\n";
    for (const Line& l : lines)
        dxf += "0\nLINE\n8\nWALLS\n10\n" + std::to_string(l.x1) + "\n20\n" + std::to_string(l.y1) + "\n11\n" +
            std::to_string(l.x2) + "\n21\n" + std::to_string(l.y2) + "\n";
    dxf += "0\nENDSEC\n0\nEOF\n";
    quillet::CadDrawing drawing;
    EXPECT_TRUE(drawing.readText(dxf, "lines.dxf")) << drawing.lastError();
    return drawing;
}

// A 60 x 40 rectangle cut by a line x = 30 that sticks out 5 below and above.
const std::vector<Line> kCrossedRectangle = {
    {0, 0, 60, 0}, {60, 0, 60, 40}, {60, 40, 0, 40}, {0, 40, 0, 0}, {30, -5, 30, 45}};

std::vector<std::pair<double, double>> corners(const C2DAutoPlot& plot)
{
    std::vector<std::pair<double, double>> out;
    for (const CadPoint& p : plot.Corners())
        out.emplace_back(p.x, p.y);
    return out;
}

// Starts at (0, 0) along the bottom edge.
void startBottomLeft(C2DAutoPlot& plot)
{
    std::vector<int> pieces, ends;
    ASSERT_GE(plot.FindSegmentsNearPoint(0, 0, 1.0, pieces, ends), 1); // two pieces end there
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const PlotPiece& p = plot.Pieces()[pieces[i]];
        const CadPoint other = ends[i] ? p.end : p.start;
        if (other.y == 0) {
            plot.StartFromSegment(pieces[i], ends[i] == 1);
            return;
        }
    }
    FAIL() << "no piece along the bottom edge";
}

} // namespace

TEST(AutoPlot, LinesAreCutAtTheirCrossingsOnce)
{
    // Two crossings split a line in three; a crossing within 0.1 of an end
    // does not split it; a line drawn twice (once reversed) counts once.
    const auto drawing =
        drawingOf({{0, 0, 30, 0}, {10, -1, 10, 1}, {20, -1, 20, 1}, {29.95, -1, 29.95, 1}, {30, 0, 0, 0}});
    C2DAutoPlot plot(drawing, false);
    int alongX = 0;
    for (const PlotPiece& p : plot.Pieces())
        if (p.start.y == 0 && p.end.y == 0)
            ++alongX;
    EXPECT_EQ(alongX, 3);
    EXPECT_EQ(plot.CountSegmentsAtPoint(10, 0), 4);
    EXPECT_EQ(plot.CountSegmentsAtPoint(30, 0), 1);

    CadPoint at[2];
    ASSERT_EQ(IntersectSegments({0, 0}, {10, 10}, {0, 10}, {10, 0}, at), 1);
    EXPECT_NEAR(at[0].x, 5.0, 1e-9);
    EXPECT_NEAR(at[0].y, 5.0, 1e-9);
    EXPECT_EQ(IntersectSegments({0, 0}, {10, 0}, {0, 1}, {10, 1}, at), 0);
}

TEST(AutoPlot, FootprintTakesTheRightTurnZoneTheLeftAndBothClose)
{
    const auto drawing = drawingOf(kCrossedRectangle);
    C2DAutoPlot footprint(drawing, false);
    startBottomLeft(footprint);
    // The stubs below and above are right turns: each is a dead end, taken
    // back; the walk goes round the outside and closes at the start.
    EXPECT_EQ(footprint.StepForward(), kStepClosed);
    using Corners = std::vector<std::pair<double, double>>;
    EXPECT_EQ(corners(footprint), (Corners{{0, 0}, {30, 0}, {60, 0}, {60, 40}, {30, 40}, {0, 40}}));
    EXPECT_EQ(footprint.Steps()[0].colinear, 1); // straight on where four pieces meet
    int deadEnds = 0;
    for (const PlotPiece& p : footprint.Pieces())
        deadEnds += p.deadEnd ? 1 : 0;
    EXPECT_EQ(deadEnds, 2);

    C2DAutoPlot zone(drawing, true);
    startBottomLeft(zone);
    EXPECT_EQ(zone.StepForward(), kStepClosed);
    EXPECT_EQ(corners(zone), (Corners{{0, 0}, {30, 0}, {30, 40}, {0, 40}}));
}

TEST(AutoPlot, StepsCountAndBackwardKeepsTheFirst)
{
    const auto drawing = drawingOf(kCrossedRectangle);
    for (const bool mark : {false, true}) {
        C2DAutoPlot plot(drawing, true, {}, mark);
        startBottomLeft(plot);
        EXPECT_EQ(plot.StepForward(2), kStepCountUsed);
        ASSERT_EQ(plot.Steps().size(), 3u);
        const int walked = plot.Steps()[2].piece;
        EXPECT_EQ(plot.StepBackward(10), 0);
        EXPECT_EQ(plot.Steps().size(), 1u);
        EXPECT_FALSE(plot.Pieces()[walked].plotted);
        EXPECT_EQ(plot.Pieces()[walked].deadEnd, mark);
    }
    // A corner where one piece ends is no start.
    C2DAutoPlot plot(drawing, false);
    std::vector<int> pieces, ends;
    EXPECT_EQ(plot.FindSegmentsNearPoint(30, -5, 1.0, pieces, ends), 0);
    EXPECT_EQ(plot.FindSegmentsNearPoint(100, 100, 1.0, pieces, ends), -1);
}

TEST(AutoPlot, AShortJogIsTakenBackAsDeadEnds)
{
    // East 20, north 1, then west: a jog of length 1 walked out the way in.
    // The walk then jumps to the nearest free end, the line up from the start.
    const auto drawing = drawingOf({{0, 0, 20, 0}, {20, 0, 20, 1}, {20, 1, 10, 1}, {0, 0, 0, 5}});
    C2DAutoPlot plot(drawing, false);
    startBottomLeft(plot);
    EXPECT_EQ(plot.StepForward(), kStepNearestFreeEnd);
    ASSERT_EQ(plot.Steps().size(), 1u);
    EXPECT_EQ(plot.CurrentPoint().y, 5.0);
    int deadEnds = 0;
    for (const PlotPiece& p : plot.Pieces())
        deadEnds += p.deadEnd ? 1 : 0;
    EXPECT_EQ(deadEnds, 2);
}

TEST(AutoPlot, ADrawnStepFollowsPiecesOnItsLine)
{
    const auto drawing = drawingOf(kCrossedRectangle);
    C2DAutoPlot plot(drawing, false);
    startBottomLeft(plot);
    // From (30, 0) straight to (60, 0) is a piece; from there to (0, 40) no.
    plot.AddUserSegment(60, 0);
    EXPECT_GE(plot.Steps().back().piece, 0);
    plot.AddUserSegment(60, 40);
    plot.AddUserSegment(0, 40);
    EXPECT_EQ(plot.Steps().back().piece, kDrawnStep);
    int plottedAlongTop = 0;
    for (const PlotPiece& p : plot.Pieces())
        if (p.plotted && p.start.y == 40 && p.end.y == 40)
            ++plottedAlongTop;
    EXPECT_EQ(plottedAlongTop, 2);
    EXPECT_EQ(plot.StepBackward(1), 2);
    for (const PlotPiece& p : plot.Pieces())
        EXPECT_FALSE(p.plotted && p.start.y == 40 && p.end.y == 40);
}
