/*
 * Cuts the visible lines of a CAD drawing into pieces where they cross, and walks from piece to
 * piece to trace an outline. The constructor builds the pieces; FindSegmentsNearPoint then sets
 * the start of the trace, StartFromSegment or AddUserSegment adds the first step, and StepForward
 * goes on from there. The steps are the path, and the flags of the pieces tell what it has used,
 * so both must change together when a step is added or taken back. The current point and piece are
 * where the next search begins.
 */
#include "talvane/planview/AutoPlot.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace talvane::planview {

using quillet::CadPoint;

namespace {

// Compares the axes one by one, so the reach is a square and not a circle: with a tolerance of
// 0.005, points 0.004 apart on both axes are near although their distance is about 0.0057.
bool near(const CadPoint& a, const CadPoint& b, double tolerance)
{
    return std::abs(a.x - b.x) < tolerance && std::abs(a.y - b.y) < tolerance;
}

// The searches compare distances in plain drawing units with this; the lengths of pieces and steps
// go through Dist instead.
double straight(const CadPoint& a, const CadPoint& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The slope of a line and whether it is vertical or horizontal.
struct Slope
{
    // Both flags are set for two points less than 0.005 apart on both axes, which have no usable
    // direction.
    bool vertical = false;
    bool horizontal = false;
    double slope = 0;
};

Slope slopeOf(const CadPoint& a, const CadPoint& b)
{
    Slope s;
    s.vertical = std::abs(a.x - b.x) < 0.005;
    s.horizontal = std::abs(a.y - b.y) < 0.005;
    // A vertical line gets slope 0, which avoids a division by nearly zero. The slope therefore
    // means something only together with the vertical flag.
    s.slope = s.vertical ? 0.0 : (b.y - a.y) / (b.x - a.x);
    return s;
}

// The order of a line's two points does not matter here, as the slope is the same both ways. The
// flags are compared too, because a vertical line and a horizontal one both have a slope near 0.
bool sameSlope(const Slope& a, const Slope& b)
{
    return a.vertical == b.vertical && a.horizontal == b.horizontal && std::abs(a.slope - b.slope) < 0.001;
}

// A direction in hundredths of a degree, truncated.
int hundredths(double degrees) { return static_cast<int>(degrees * 100.0); }

} // namespace

// Takes off one turn at most, which is enough for the 0 to 360 that PlotAngle passes in. The
// second test must follow the first: 359.9995 becomes -0.0005 and then 0, so directions just below
// a full turn compare equal to 0.
double NormalizePlotAngle(double a)
{
    if (a > 359.999)
        a -= 360.0;
    if (std::abs(a) < 0.001)
        a = 0.0;
    return a;
}

// Because of the added 180 degrees the angle points from the second point back to the first: (0,0)
// to (1,0) gives 180, and (1,0) to (0,0) gives 0. Callers that want the direction of travel pass
// the far point first.
double PlotAngle(double x1, double y1, double x2, double y2)
{
    return NormalizePlotAngle(std::atan2(y2 - y1, x2 - x1) * 180.0 / std::numbers::pi + 180.0);
}

// Solves a1 + t (a2 - a1) = b1 + u (b2 - b1); the segments meet when t and u both lie between 0
// and 1. The slack of 1e-6 is a share of the segment's length, so that lines which just touch at
// an end still count.
bool SegmentsCross(const CadPoint& a1, const CadPoint& a2, const CadPoint& b1, const CadPoint& b2)
{
    const double dax = a2.x - a1.x, day = a2.y - a1.y, dbx = b2.x - b1.x, dby = b2.y - b1.y;
    const double det = dax * dby - day * dbx;
    // Parallel lines have no single crossing, and t and u cannot be computed with a zero divisor.
    if (det == 0.0)
        return false;
    const double t = ((b1.x - a1.x) * dby - (b1.y - a1.y) * dbx) / det;
    const double u = ((b1.x - a1.x) * day - (b1.y - a1.y) * dax) / det;
    constexpr double e = 1e-6;
    return t >= -e && t <= 1 + e && u >= -e && u <= 1 + e;
}

// Writes up to two points to out and returns how many. Vertical lines are handled before the
// general formula, because their stored slope of 0 is not their real one.
int IntersectSegments(const CadPoint& a1, const CadPoint& a2, const CadPoint& b1, const CadPoint& b2, CadPoint out[2])
{
    if (!SegmentsCross(a1, a2, b1, b2) && !SegmentsCross(b1, b2, a1, a2))
        return 0;
    const Slope a = slopeOf(a1, a2), b = slopeOf(b1, b2);
    if (!(a.vertical && b.vertical) && !(a.horizontal && b.horizontal)) {
        if (a.vertical) {
            out[0] = {a1.x, b1.y + b.slope * (a1.x - b1.x)};
            return 1;
        }
        if (b.vertical) {
            out[0] = {b1.x, a1.y + a.slope * (b1.x - a1.x)};
            return 1;
        }
        // For (0,0)-(4,4) and (0,2)-(4,2) the slopes are 1 and 0, so x = (2 - 0 + 0 - 0) / (1 - 0)
        // = 2 and the point is (2,2). For two slanted lines the limit keeps the divisor away from
        // zero.
        if (a.horizontal || b.horizontal || std::abs(a.slope - b.slope) >= 0.005) {
            // y = a1.y + sa (x - a1.x) = b1.y + sb (x - b1.x)
            const double x = (b1.y - a1.y + a.slope * a1.x - b.slope * b1.x) / (a.slope - b.slope);
            out[0] = {x, a1.y + a.slope * (x - a1.x)};
            return 1;
        }
    }
    // One line: the ends of b that lie inside a.
    const double loX = std::min(a1.x, a2.x) + 0.005, hiX = std::max(a1.x, a2.x) - 0.005;
    const double loY = std::min(a1.y, a2.y) + 0.005, hiY = std::max(a1.y, a2.y) - 0.005;
    int n = 0;
    for (const CadPoint& p : {b1, b2}) {
        const bool inX = p.x > loX && p.x<hiX, inY = p.y> loY && p.y < hiY;
        if (a.vertical && b.vertical) {
            if (inY)
                out[n++] = {a1.x, p.y};
        } else if (a.horizontal && b.horizontal) {
            if (inX)
                out[n++] = {p.x, a1.y};
        } else if (inX && inY) {
            out[n++] = p;
        }
    }
    return n;
}

// The distance function has to be in place before BuildSegments runs, as the pieces are measured
// and sorted with it.
C2DAutoPlot::C2DAutoPlot(const quillet::CadDrawing& drawing, bool zones, Distance distance, bool markDeadEnds)
    : m_zones(zones), m_markDeadEnds(markDeadEnds), m_distance(std::move(distance))
{
    BuildSegments(drawing);
}

// An empty distance function means plain drawing units.
double C2DAutoPlot::Dist(const CadPoint& a, const CadPoint& b) const
{
    return m_distance ? m_distance(a.x, a.y, b.x, b.y) : straight(a, b);
}

// Collects the edges first and cuts them afterwards, since an edge can be crossed by one from a
// later layer. Comparing the edges with one another makes the work grow with the square of their
// number.
void C2DAutoPlot::BuildSegments(const quillet::CadDrawing& drawing)
{
    struct Edge
    {
        CadPoint p, q;
    };
    std::vector<Edge> edges;
    for (int l = 0; l < drawing.GetNumLayers(); ++l) {
        const quillet::CadLayer* layer = drawing.GetLayer(l);
        if (!layer || !layer->IsVisible())
            continue;
        for (int e = 0; e < layer->GetNumEntities(); ++e) {
            const quillet::CadEntity* entity = layer->GetEntity(e);
            const int n = entity ? entity->GetNumPoints() : 0;
            // A closed entity of 4 points has 4 edges, the last leading back to point 0 through
            // the modulo; an open one has 3. A missing entity gives a count of -1, so the loop
            // does not touch the null pointer.
            const int count = entity && entity->GetIsClosed() && n > 2 ? n : n - 1;
            for (int j = 0; j < count; ++j) {
                const CadPoint p = entity->GetPoint(j), q = entity->GetPoint((j + 1) % n);
                if (!near(p, q, 0.05))
                    edges.push_back({p, q});
            }
        }
    }
    for (std::size_t i = 0; i < edges.size(); ++i) {
        const Edge& edge = edges[i];
        std::vector<CadPoint> cuts;
        for (std::size_t k = 0; k < edges.size(); ++k) {
            if (k == i)
                continue;
            CadPoint found[2];
            const int n = IntersectSegments(edge.p, edge.q, edges[k].p, edges[k].q, found);
            for (int m = 0; m < n; ++m) {
                // A crossing within 0.1 of an end would leave a tiny piece, so the edge is not cut
                // there.
                if (near(found[m], edge.p, 0.1) || near(found[m], edge.q, 0.1))
                    continue;
                // Several lines through one point cut the edge once.
                if (std::any_of(cuts.begin(), cuts.end(), [&](const CadPoint& c) { return near(c, found[m], 0.1); }))
                    continue;
                cuts.push_back(found[m]);
            }
        }
        // The cuts were found in the order of the other edges. The pieces are formed from one cut
        // to the next, so the cuts must lie in order from the edge's start.
        std::stable_sort(cuts.begin(), cuts.end(),
            [&](const CadPoint& a, const CadPoint& b) { return Dist(edge.p, a) < Dist(edge.p, b); });
        // With the edge's end as the last cut, an edge that nothing crosses becomes one piece.
        cuts.push_back(edge.q);
        const double lineDirection = PlotAngle(edge.p.x, edge.p.y, edge.q.x, edge.q.y);
        CadPoint from = edge.p;
        for (const CadPoint& to : cuts) {
            // Lines drawn twice, in either direction, must not give two pieces, or the walk could
            // go back along the second one and the corner counts would be too high.
            const bool known = std::any_of(m_pieces.begin(), m_pieces.end(), [&](const PlotPiece& piece) {
                return (near(piece.start, from, 0.01) && near(piece.end, to, 0.01)) ||
                    (near(piece.start, to, 0.01) && near(piece.end, from, 0.01));
            });
            if (!known) {
                PlotPiece piece;
                piece.start = from;
                piece.end = to;
                piece.direction = piece.lineDirection = lineDirection;
                piece.length = Dist(from, to);
                piece.id = static_cast<int>(m_pieces.size());
                m_pieces.push_back(piece);
            }
            // Also needed after a piece that was already known, so that the next one begins at
            // this cut.
            from = to;
        }
    }
}

// Used pieces and dead ends count as well, so the number describes the drawing and not the state
// of the walk: 1 is a loose end, 2 a plain corner or joint, 3 or more a branching.
int C2DAutoPlot::CountSegmentsAtPoint(double x, double y) const
{
    const CadPoint p{x, y};
    return static_cast<int>(std::count_if(m_pieces.begin(), m_pieces.end(),
        [&](const PlotPiece& piece) { return near(piece.start, p, 0.005) || near(piece.end, p, 0.005); }));
}

// Returns the index of the piece that joins the two points, or -1, in which case reversed is left
// as it was.
int C2DAutoPlot::FindSegmentByEnds(double x1, double y1, double x2, double y2, bool& reversed) const
{
    const CadPoint a{x1, y1}, b{x2, y2};
    for (std::size_t i = 0; i < m_pieces.size(); ++i) {
        const PlotPiece& piece = m_pieces[i];
        if (near(piece.start, a, 0.005) && near(piece.end, b, 0.005)) {
            reversed = false;
            return static_cast<int>(i);
        }
        if (near(piece.end, a, 0.005) && near(piece.start, b, 0.005)) {
            reversed = true;
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Chooses the free piece to follow at a point. On entry piece is the one the walk came along, -1
// for none or kDrawnStep; on success it becomes the piece found, and on failure both output
// arguments keep their values.
bool C2DAutoPlot::FindNextSegment(double x, double y, int& piece, bool& startAtPoint) const
{
    struct Candidate
    {
        int piece;
        bool atStart;
        double direction;
    };
    const CadPoint p{x, y};
    std::vector<Candidate> candidates;
    for (std::size_t i = 0; i < m_pieces.size(); ++i) {
        const PlotPiece& s = m_pieces[i];
        if (s.plotted || s.deadEnd || s.ignored)
            continue;
        const bool atStart = near(s.start, p, 0.005);
        if (!atStart && !near(s.end, p, 0.005))
            continue;
        const CadPoint other = atStart ? s.end : s.start;
        // These angles point from the far end back to this point, while a walked piece stores its
        // direction of travel. A piece leading straight back would thus equal the reference, and
        // one straight ahead differs by 180. After arriving at angle 0, a branch upwards has 270
        // and one downwards 90, so the footprint tries the downward branch first and zones the
        // upward one.
        candidates.push_back({static_cast<int>(i), atStart, PlotAngle(x, y, other.x, other.y)});
    }
    if (candidates.empty())
        return false;
    const Candidate* match = nullptr;
    // Without a piece to turn from, the smallest angle wins: a branch towards smaller x has 0 and
    // comes before one towards smaller y, which has 90.
    if (piece == -1) {
        for (const Candidate& c : candidates)
            if (!match || c.direction < match->direction)
                match = &c;
    } else {
        double reference = 0;
        if (piece == kDrawnStep)
            reference = m_steps.empty() ? 0.0 : m_steps.back().direction;
        else if (piece >= 0 && piece < static_cast<int>(m_pieces.size()))
            reference = m_pieces[piece].direction;
        int value = hundredths(reference);
        // Turning from the reference, one hundredth at a time, until a
        // candidate lies on it: counter-clockwise for the footprint,
        // clockwise for zones.
        for (int tries = 0; tries <= 36001 && !match; ++tries) {
            for (const Candidate& c : candidates)
                if (hundredths(c.direction) == value) {
                    match = &c;
                    break;
                }
            value += m_zones ? -1 : 1;
            // The value stays within 0 to 36000, which is 36001 values; the loop's 36002 tries go
            // round the whole circle, so a candidate is met wherever it lies.
            if (value > 36000)
                value = 0;
            if (value < 0)
                value = 36000;
        }
    }
    if (!match)
        return false;
    piece = match->piece;
    startAtPoint = match->atStart;
    return piece >= 0 && piece < static_cast<int>(m_pieces.size());
}

// Tries a piece that touches the step's end first, then the nearest unused piece further along the
// same line. With connected set, startAtPoint tells which end touches; otherwise endIsNear tells
// which end lies nearer across the gap. Returns -1 when both searches fail.
int C2DAutoPlot::FindColinearContinuation(int step, bool& endIsNear, bool& connected, bool& startAtPoint) const
{
    endIsNear = connected = false;
    const PlotStep& s = m_steps[step];
    int piece = s.piece;
    if (FindNextSegment(s.end.x, s.end.y, piece, startAtPoint)) {
        connected = true;
        return piece;
    }
    const Slope line = slopeOf(s.start, s.end);
    const double d = s.direction;
    const double ux = s.end.x - s.start.x, uy = s.end.y - s.start.y;
    // On a line along an axis the offset across it is about 0, so its product could not be
    // positive. Such lines are tested along their own axis alone, slanted ones on both.
    const bool alongX = std::abs(d) < 0.001 || std::abs(d - 180) < 0.001;
    const bool alongY = std::abs(d - 90) < 0.001 || std::abs(d - 270) < 0.001;
    int best = -1;
    // Also the limit of the search: a gap of 9999 or more is not bridged.
    double bestDistance = 9999;
    for (std::size_t i = 0; i < m_pieces.size(); ++i) {
        const PlotPiece& p = m_pieces[i];
        if (p.plotted || p.ignored)
            continue;
        if (!sameSlope(slopeOf(p.start, p.end), line))
            continue;
        // Having the same slope is not enough, as the piece could lie on a parallel line; the link
        // from the step's end to the piece must have that slope too. A piece starting right at the
        // end skips this test, because two equal points have no slope.
        if (!near(s.end, p.start, 0.005) && !sameSlope(slopeOf(s.end, p.start), line))
            continue;
        const bool endNearer = straight(p.end, s.end) < straight(p.start, s.end);
        const CadPoint n = endNearer ? p.end : p.start;
        const double vx = n.x - s.end.x, vy = n.y - s.end.y;
        const bool ahead = alongX ? vx * ux > 0 : alongY ? vy * uy > 0 : vx * ux > 0 && vy * uy > 0;
        const double dist = straight(n, s.end);
        if (ahead && dist < bestDistance) {
            bestDistance = dist;
            best = static_cast<int>(i);
            endIsNear = endNearer;
        }
    }
    return best;
}

// Looks for the nearest end in any direction, leaving out the step's own piece and dead ends. An
// end exactly at maxDistance still counts, and of equal distances the first one found stays.
// startNearer is set only when something is found.
int C2DAutoPlot::FindNearestFreeEnd(int step, bool& startNearer, double maxDistance) const
{
    const PlotStep& s = m_steps[step];
    int best = -1;
    double bestDistance = maxDistance;
    for (std::size_t i = 0; i < m_pieces.size(); ++i) {
        const PlotPiece& p = m_pieces[i];
        if (p.plotted || p.deadEnd || p.ignored || static_cast<int>(i) == s.piece)
            continue;
        for (const bool start : {true, false}) {
            const double d = straight(start ? p.start : p.end, s.end);
            if (d <= bestDistance && (best < 0 || d < bestDistance)) {
                bestDistance = d;
                best = static_cast<int>(i);
                startNearer = start;
            }
        }
    }
    return best;
}

// Makes a piece free again or, with deadEnd set, keeps it out of later searches by
// FindNextSegment. The direction is computed anew because walking the piece had overwritten it. An
// index outside the list is ignored.
void C2DAutoPlot::ReleasePiece(int piece, bool deadEnd)
{
    if (piece < 0 || piece >= static_cast<int>(m_pieces.size()))
        return;
    PlotPiece& p = m_pieces[piece];
    p.plotted = false;
    p.ignored = false;
    p.forward = true;
    p.deadEnd = deadEnd;
    p.direction = PlotAngle(p.start.x, p.start.y, p.end.x, p.end.y);
}

// Marks the pieces lying under a line drawn by the user as used, so that the walk does not follow
// them as well, or frees them when that line is taken back.
void C2DAutoPlot::MarkColinearSegments(const CadPoint& a, const CadPoint& b, bool mark)
{
    const Slope line = slopeOf(a, b);
    const double loX = std::min(a.x, b.x) - 0.001, hiX = std::max(a.x, b.x) + 0.001;
    const double loY = std::min(a.y, b.y) - 0.001, hiY = std::max(a.y, b.y) + 0.001;
    for (PlotPiece& p : m_pieces) {
        if (!sameSlope(slopeOf(p.start, p.end), line))
            continue;
        if (p.start.x < loX || p.start.x > hiX || p.start.y < loY || p.start.y > hiY)
            continue;
        if (line.vertical && (std::abs(p.start.x - a.x) >= 0.005 || std::abs(p.end.x - a.x) >= 0.005))
            continue;
        if (line.horizontal && (std::abs(p.start.y - a.y) >= 0.005 || std::abs(p.end.y - a.y) >= 0.005))
            continue;
        p.plotted = mark;
    }
    // The piece to turn from may have gone with the line. Callers that walk on have to set it
    // again.
    if (!mark)
        m_currentPiece = -1;
}

void C2DAutoPlot::AppendStep(const CadPoint& from, const CadPoint& to, int piece, double length)
{
    PlotStep step;
    step.start = from;
    step.end = to;
    step.piece = piece;
    step.cornerDegree = CountSegmentsAtPoint(to.x, to.y);
    // Runs from the end of the step back to its start, the opposite of what a walked piece stores:
    // for a step from (0,0) to (10,0) this is 180, and backDirection is 0.
    step.direction = PlotAngle(from.x, from.y, to.x, to.y);
    step.backDirection = PlotAngle(to.x, to.y, from.x, from.y);
    step.length = length;
    m_steps.push_back(step);
}

// Collects the free pieces whose nearer end is closest to the point, with ties up to 0.001.
// Returns the last index and not the count: three pieces meeting at a corner give 2, and nothing
// within the radius gives -1. The two lists run in parallel, with 1 in ends where the piece's
// start is the nearer end.
int C2DAutoPlot::FindSegmentsNearPoint(
    double x, double y, double radius, std::vector<int>& pieces, std::vector<int>& ends)
{
    pieces.clear();
    ends.clear();
    const CadPoint p{x, y};
    double best = radius;
    std::vector<CadPoint> nearer;
    for (std::size_t i = 0; i < m_pieces.size(); ++i) {
        const PlotPiece& s = m_pieces[i];
        if (s.plotted || s.deadEnd || s.ignored)
            continue;
        const double ds = straight(s.start, p), de = straight(s.end, p);
        const double d = std::min(ds, de);
        if (d > radius)
            continue;
        // A clearly nearer end makes the earlier finds worthless, so the lists start afresh.
        if (pieces.empty() || d < best - 0.001) {
            pieces.clear();
            ends.clear();
            nearer.clear();
            best = d;
        } else if (d > best + 0.001) {
            continue;
        }
        pieces.push_back(static_cast<int>(i));
        ends.push_back(ds <= de ? 1 : 0);
        nearer.push_back(ds <= de ? s.start : s.end);
    }
    if (pieces.empty())
        return -1;
    // The trace starts at the drawing's own point and not at the point passed in, so that the
    // later comparisons with tight tolerances hold.
    m_traceStart = nearer.front();
    return static_cast<int>(pieces.size()) - 1;
}

// Needs the start point set by FindSegmentsNearPoint; pickedEndIsStart corresponds to the value
// that call put into ends.
void C2DAutoPlot::StartFromSegment(int piece, bool pickedEndIsStart)
{
    if (piece < 0 || piece >= static_cast<int>(m_pieces.size()))
        return;
    PlotPiece& p = m_pieces[piece];
    const CadPoint far = pickedEndIsStart ? p.end : p.start;
    p.direction = PlotAngle(far.x, far.y, m_traceStart.x, m_traceStart.y);
    p.plotted = true;
    p.forward = pickedEndIsStart;
    AppendStep(m_traceStart, far, piece, p.length);
    m_current = far;
    m_currentPiece = piece;
}

// Goes from the end of the path, or from the trace's start when there are no steps yet, to the
// given point. If a piece joins the two, the step uses it like a walked one.
void C2DAutoPlot::AddUserSegment(double x, double y)
{
    const CadPoint from = m_steps.empty() ? m_traceStart : m_steps.back().end;
    const CadPoint to{x, y};
    bool reversed = false;
    const int piece = FindSegmentByEnds(from.x, from.y, x, y, reversed);
    if (piece >= 0) {
        PlotPiece& p = m_pieces[piece];
        p.direction = PlotAngle(x, y, from.x, from.y);
        p.plotted = true;
        p.forward = true;
        AppendStep(from, to, piece, p.length);
    } else {
        // No piece joins the points, so the step carries kDrawnStep instead of an index, and
        // TakeBackLast can tell from that how to undo it.
        MarkColinearSegments(from, to, true);
        AppendStep(from, to, kDrawnStep, Dist(from, to));
    }
    m_current = to;
    m_currentPiece = piece >= 0 ? piece : kDrawnStep;
}

// Removes the last step and frees what it had used. The current point is not moved back, so the
// caller has to set it, and the current piece, from the new end of the path.
void C2DAutoPlot::TakeBackLast(bool deadEnd)
{
    if (m_steps.empty())
        return;
    // A copy, since the step is still needed after it has left the list.
    const PlotStep last = m_steps.back();
    m_steps.pop_back();
    if (last.piece == kDrawnStep)
        MarkColinearSegments(last.start, last.end, false);
    else
        ReleasePiece(last.piece, deadEnd);
}

// Looks for a narrow turn back: step n runs opposite to an earlier step, and the stretch between
// them, which may consist of several steps in one direction, is at most 2.0 long. Going 10 right,
// 1.5 up and then left is one, and the result is n - 2; with 3 up it is -1.
int C2DAutoPlot::DetectUTurn(int n) const
{
    if (n <= 1 || n >= static_cast<int>(m_steps.size()))
        return -1;
    const double newest = m_steps[n].direction, previous = m_steps[n - 1].direction;
    if (std::abs(newest - previous) < 0.05)
        return -1;
    double length = m_steps[n - 1].length;
    for (int k = n - 2; k >= 0; --k) {
        if (std::abs(m_steps[k].direction - previous) < 0.05) {
            length += m_steps[k].length;
            continue;
        }
        return std::abs(newest - m_steps[k].backDirection) < 0.05 && length <= 2.0 ? n - 2 : -1;
    }
    return -1;
}

// Walks until the outline closes, a gap is met or nothing is left, or until the given number of
// steps is used up; 0 or less sets no such limit. The return value tells which of these ended the
// walk.
int C2DAutoPlot::StepForward(int steps)
{
    const bool stepping = steps > 0;
    int toGo = steps;
    bool afterRollBack = false;
    // Every pass walks, releases or gives up a piece: the walk ends.
    for (std::size_t guard = 0; guard < 4 * m_pieces.size() + 8; ++guard) {
        int code = 0;
        int found = m_currentPiece;
        bool startAt = false, endIsNear = false, connected = false, startNearer = false;
        // The pieces just taken back are dead ends now, so the walk looks on from the new end of
        // the path. Here the nearest free end is taken practically at any distance, not just
        // within 0.5.
        if (afterRollBack) {
            afterRollBack = false;
            if (m_steps.empty())
                return kStepNothingFound;
            const int last = static_cast<int>(m_steps.size()) - 1;
            m_current = m_steps.back().end;
            found = FindColinearContinuation(last, endIsNear, connected, startAt);
            if (found >= 0)
                code = connected ? 0 : kStepColinearJump;
            else if ((found = FindNearestFreeEnd(last, startNearer, 99999999.0)) >= 0)
                code = kStepNearestFreeEnd;
            else {
                m_currentPiece = -1;
                return kStepNothingFound;
            }
        } else if (!FindNextSegment(m_current.x, m_current.y, found, startAt)) {
            if (m_steps.empty()) {
                m_currentPiece = -1;
                return kStepNothingFound;
            }
            const int last = static_cast<int>(m_steps.size()) - 1;
            found = FindColinearContinuation(last, endIsNear, connected, startAt);
            if (found >= 0)
                code = connected ? 0 : kStepColinearJump;
            else if ((found = FindNearestFreeEnd(last, startNearer, 0.5)) >= 0)
                code = kStepNearestFreeEnd;
            else {
                // A dead end: the last step goes back and its piece is
                // skipped from now on.
                TakeBackLast(true);
                // Taking a step back leaves the position where it was, so it is set to the new end
                // of the path, or to the trace's start with no piece to turn from.
                m_current = m_steps.empty() ? m_traceStart : m_steps.back().end;
                m_currentPiece = m_steps.empty() ? -1 : m_steps.back().piece;
                continue;
            }
        }
        PlotPiece& piece = m_pieces[found];
        CadPoint far;
        if (code == 0)
            far = startAt ? piece.end : piece.start;
        else if (code == kStepColinearJump)
            far = endIsNear ? piece.end : piece.start;
        else
            far = startNearer ? piece.end : piece.start;
        // Across a gap no step is added: the position moves to the nearer end of the piece found,
        // and the caller learns of the gap from the code.
        if (code != 0) {
            m_current = far;
            m_currentPiece = found;
            return code;
        }
        if (std::abs(far.x - m_traceStart.x) < 0.001 && std::abs(far.y - m_traceStart.y) < 1.0)
            code = kStepClosed;
        // The far point comes first, which gives the direction of travel that FindNextSegment
        // turns from at the next point.
        piece.direction = PlotAngle(far.x, far.y, m_current.x, m_current.y);
        piece.plotted = true;
        piece.forward = startAt;
        const double direction = PlotAngle(m_current.x, m_current.y, far.x, far.y);
        // Two steps in one line make their shared point no real corner. The earlier step gets 1 if
        // three or more pieces meet there and 2 if the line just runs through.
        if (!m_steps.empty() && std::abs(direction - m_steps.back().direction) < 0.001 &&
            near(m_steps.back().end, m_current, 0.001))
            m_steps.back().colinear = m_steps.back().cornerDegree >= 3 ? 1 : 2;
        AppendStep(m_current, far, found, piece.length);
        // The step has to be in the list already, as DetectUTurn reads it there. Both last steps
        // go back as dead ends, so the walk does not enter the same narrow turn again.
        if (DetectUTurn(static_cast<int>(m_steps.size()) - 1) >= 0) {
            TakeBackLast(true);
            TakeBackLast(true);
            afterRollBack = true;
            continue;
        }
        m_current = far;
        m_currentPiece = found;
        // The test for closing just sets the code, so the closing step is already part of the path
        // when the walk returns.
        if (code != 0)
            return code;
        if (stepping && --toGo <= 0)
            return kStepCountUsed;
    }
    return kStepNothingFound;
}

// Takes back up to n steps but keeps the first one: with 5 steps and n = 10, four go and the
// result is 0, the index of the last step left. Without steps it is -1. Whether the freed pieces
// can be walked again depends on m_markDeadEnds.
int C2DAutoPlot::StepBackward(int n)
{
    if (m_steps.empty())
        return -1;
    const int m = std::min(n, static_cast<int>(m_steps.size()) - 1);
    for (int i = 0; i < m; ++i)
        TakeBackLast(m_markDeadEnds);
    m_current = m_steps.back().end;
    m_currentPiece = m_steps.back().piece;
    return static_cast<int>(m_steps.size()) - 1;
}

// Uses the start of each step and leaves out the end of the last one. In a closed outline that end
// is the first corner again, so four steps round a rectangle give four points.
std::vector<CadPoint> C2DAutoPlot::Corners() const
{
    std::vector<CadPoint> corners;
    for (const PlotStep& s : m_steps)
        corners.push_back(s.start);
    return corners;
}

}
