// The tracer that follows the outline of a footprint or a zone over the
// drawing under the plan. It cuts every line of the drawing's visible layers
// into pieces at their crossings; from a start corner and a first piece it
// walks from piece to piece, jumps small gaps, backs out of dead ends and
// short jogs, and gives the walked corners as the polygon's vertices. All
// coordinates are the drawing's own; lengths go through the view's
// conversions (the distance function), so they follow the zoom.
#pragma once

#include "platform/quillet/CadDrawing.h"

#include <functional>
#include <vector>

namespace talvane::planview {

// The direction from (x1, y1) to (x2, y2) in degrees: 0 towards -x, 90
// towards -y, 180 towards +x, 270 towards +y.
double PlotAngle(double x1, double y1, double x2, double y2);
double NormalizePlotAngle(double a);
// Whether the two segments cross (their crossing lies within both).
bool SegmentsCross(
    const quillet::CadPoint& a1, const quillet::CadPoint& a2, const quillet::CadPoint& b1, const quillet::CadPoint& b2);
// The points (0, 1 or 2) where segment b splits segment a.
int IntersectSegments(const quillet::CadPoint& a1, const quillet::CadPoint& a2, const quillet::CadPoint& b1,
    const quillet::CadPoint& b2, quillet::CadPoint out[2]);

// One piece of a drawing line.
struct PlotPiece
{
    quillet::CadPoint start;
    quillet::CadPoint end;
    double direction = 0; // the way back once walked
    double lineDirection = 0;
    double length = 0;
    bool plotted = false;
    bool forward = true;
    bool deadEnd = false;
    bool ignored = false;
    int id = 0;
};

// One walked step: a future vertex at its start.
struct PlotStep
{
    quillet::CadPoint start;
    quillet::CadPoint end;
    int piece = -1; // kDrawnStep for a step the user drew
    int cornerDegree = 0;
    double direction = 0;
    double backDirection = 0;
    double length = 0;
    int colinear = 0;
};

inline constexpr int kDrawnStep = -99;

// What a walk ended with.
enum StepResult {
    kStepColinearJump = 1,
    kStepClosed = 3,
    kStepNearestFreeEnd = 4,
    kStepCountUsed = 5,
    kStepNothingFound = 99,
};

class C2DAutoPlot
{
public:
    using Distance = std::function<double(double x1, double y1, double x2, double y2)>;
    // zones: the zone walk (left-most turn first) instead of the footprint
    // walk; distance: lengths as the view shows them (straight drawing
    // distance when empty); markDeadEnds: pieces given up by a backward step
    // become dead ends.
    C2DAutoPlot(const quillet::CadDrawing& drawing, bool zones, Distance distance = {}, bool markDeadEnds = false);

    const std::vector<PlotPiece>& Pieces() const { return m_pieces; }
    std::vector<PlotPiece>& Pieces() { return m_pieces; }
    const std::vector<PlotStep>& Steps() const { return m_steps; }
    quillet::CadPoint TraceStart() const { return m_traceStart; }
    quillet::CadPoint CurrentPoint() const { return m_current; }
    int CurrentPiece() const { return m_currentPiece; }
    bool MarkDeadEnds() const { return m_markDeadEnds; }
    void SetMarkDeadEnds(bool on) { m_markDeadEnds = on; }

    // The pieces not yet walked with an end nearest (x, y) within radius:
    // the index of the last candidate (-1 none); the trace starts at the
    // first one's nearer end.
    int FindSegmentsNearPoint(double x, double y, double radius, std::vector<int>& pieces, std::vector<int>& ends);
    void StartFromSegment(int piece, bool pickedEndIsStart);
    // A step the user drew to a corner.
    void AddUserSegment(double x, double y);
    // Walks on from the current point: steps steps (0: until the walk ends).
    int StepForward(int steps = 0);
    // Takes back up to n steps (never the first); the new last index, -1
    // without steps.
    int StepBackward(int n);
    bool FindNextSegment(double x, double y, int& piece, bool& startAtPoint) const;
    int CountSegmentsAtPoint(double x, double y) const;
    int FindSegmentByEnds(double x1, double y1, double x2, double y2, bool& reversed) const;
    int DetectUTurn(int n) const;
    // The walked corners, in order: the polygon's vertices.
    std::vector<quillet::CadPoint> Corners() const;

private:
    void BuildSegments(const quillet::CadDrawing& drawing);
    double Dist(const quillet::CadPoint& a, const quillet::CadPoint& b) const;
    int FindColinearContinuation(int step, bool& endIsNear, bool& connected, bool& startAtPoint) const;
    int FindNearestFreeEnd(int step, bool& startNearer, double maxDistance) const;
    void ReleasePiece(int piece, bool deadEnd);
    void MarkColinearSegments(const quillet::CadPoint& a, const quillet::CadPoint& b, bool mark);
    void TakeBackLast(bool deadEnd);
    void AppendStep(const quillet::CadPoint& from, const quillet::CadPoint& to, int piece, double length);

    bool m_zones = false;
    bool m_markDeadEnds = false;
    Distance m_distance;
    std::vector<PlotPiece> m_pieces;
    std::vector<PlotStep> m_steps;
    quillet::CadPoint m_traceStart{-1, -1};
    quillet::CadPoint m_current{-1, -1};
    int m_currentPiece = -1;
};

}
