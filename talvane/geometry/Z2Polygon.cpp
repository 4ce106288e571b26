/*
 * Holds the polygon's vertices and computes its measures. Area and orientation share one
 * cross-product sum, while containment and self-intersection also work purely on model
 * coordinates. Nearest-vertex search and the window bounds read cached window positions instead,
 * so UpdateWindowPositions has to run before them whenever the view or a vertex has changed.
 * SelfIntersects tests a copy of the outline, which lets a caller try a new vertex without
 * changing the polygon.
 */
#include "talvane/geometry/Z2Polygon.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace talvane::geometry {

CZ2Polygon::CZ2Polygon(std::vector<Z2Vertex> vertices) : vertices_(std::move(vertices))
{
    // Vertices beyond the limit are cut from the end without notice to the caller.
    if (vertices_.size() > static_cast<size_t>(kVertexLimit))
        vertices_.resize(kVertexLimit);
}

bool CZ2Polygon::AddVertex(double x, double y)
{
    if (GetVertexCount() >= kVertexLimit)
        return false;
    // The window position stays (0, 0) until the next UpdateWindowPositions; extents and area are
    // not refreshed here either.
    vertices_.push_back({x, y, 0, 0});
    return true;
}

namespace {

// Twice the signed area. The square (0,0), (1,0), (1,1), (0,1) sums to 2; listed the other way
// round it gives -2.
double crossSum(const std::vector<Z2Vertex>& v)
{
    double s = 0;
    const size_t n = v.size();
    for (size_t i = 0; i < n; ++i) {
        const Z2Vertex& a = v[i];
        const Z2Vertex& b = v[(i + 1) % n];
        s += a.x * b.y - b.x * a.y;
    }
    return s;
}

struct Point
{
    float x;
    float y;
};

bool intersects(const std::vector<Point>& p, bool closed)
{
    const int n = static_cast<int>(p.size());
    // With fewer than four points every two edges share a vertex, so there is no pair to test.
    if (n < 4)
        return false;
    // If the last point repeats the first, the outline is already closed and a further edge would
    // have no length.
    const bool closing = closed && (p.front().x != p.back().x || p.front().y != p.back().y);
    const int edges = closing ? n : n - 1;
    for (int a = 0; a < edges; ++a) {
        const int a1 = a, a2 = (a + 1) % n;
        for (int b = a + 1; b < edges; ++b) {
            const int b1 = b, b2 = (b + 1) % n;
            // Neighbouring edges meet at their common vertex, which must not count as a crossing.
            if (b1 == a1 || b1 == a2 || b2 == a1 || b2 == a2)
                continue;
            const Point &p1 = p[a1], &p2 = p[a2], &p3 = p[b1], &p4 = p[b2];
            // The straddle test works on endless lines, so it accepts separate segments on one
            // line, such as x 0 to 1 and x 2 to 3 at the same y. The box test rejects these.
            // Touching boxes count as overlapping.
            const bool xOverlap =
                std::max(p1.x, p2.x) >= std::min(p3.x, p4.x) && std::max(p3.x, p4.x) >= std::min(p1.x, p2.x);
            const bool yOverlap =
                std::max(p1.y, p2.y) >= std::min(p3.y, p4.y) && std::max(p3.y, p4.y) >= std::min(p1.y, p2.y);
            if (xOverlap && yOverlap && SegmentsStraddle(p1.x, p1.y, p2.x, p2.y, p3.x, p3.y, p4.x, p4.y) &&
                SegmentsStraddle(p3.x, p3.y, p4.x, p4.y, p1.x, p1.y, p2.x, p2.y))
                return true;
        }
    }
    return false;
}

} // namespace

float CZ2Polygon::ComputeArea()
{
    area_ = vertices_.size() > 2 ? static_cast<float>(0.5 * crossSum(vertices_)) : 0.0f;
    return area_;
}

// A sum of zero, as for an empty or flat polygon, counts as clockwise.
bool CZ2Polygon::IsClockwise() const { return !(crossSum(vertices_) > 0); }

void CZ2Polygon::UpdateWindowPositions()
{
    if (!view)
        return;
    for (Z2Vertex& v : vertices_) {
        v.wx = view->DiagXToWnd(v.x);
        v.wy = view->DiagYToWnd(v.y);
    }
}

void CZ2Polygon::UpdateExtents()
{
    topVertex = bottomVertex = leftVertex = rightVertex = 0;
    for (int i = 1; i < GetVertexCount(); ++i) {
        const Z2Vertex& v = vertices_[i];
        // Both extremes start at vertex 0, so a vertex above the top cannot also be below the
        // bottom and else-if is enough. Strict comparisons keep the lowest index among equals.
        if (v.y > vertices_[topVertex].y)
            topVertex = i;
        else if (v.y < vertices_[bottomVertex].y)
            bottomVertex = i;
        if (v.x < vertices_[leftVertex].x)
            leftVertex = i;
        else if (v.x > vertices_[rightVertex].x)
            rightVertex = i;
    }
    // The greatest model y has the smallest window y, so the top vertex gives the upper side. An
    // empty polygon keeps its former bounds.
    if (!vertices_.empty())
        windowBounds = {vertices_[leftVertex].wx - 5, vertices_[topVertex].wy - 5, vertices_[rightVertex].wx + 5,
            vertices_[bottomVertex].wy + 5};
    ComputeArea();
}

void CZ2Polygon::GetBounds(float* minX, float* maxX, float* minY, float* maxY, bool init) const
{
    // The outputs stay untouched for an empty polygon, even with init, so the caller must have set
    // them.
    if (vertices_.empty())
        return;
    double x0 = 999999, x1 = -999999, y0 = 999999, y1 = -999999;
    for (const Z2Vertex& v : vertices_) {
        x0 = std::min(x0, v.x);
        x1 = std::max(x1, v.x);
        y0 = std::min(y0, v.y);
        y1 = std::max(y1, v.y);
    }
    if (init) {
        *minX = static_cast<float>(x0);
        *maxX = static_cast<float>(x1);
        *minY = static_cast<float>(y0);
        *maxY = static_cast<float>(y1);
        return;
    }
    *minX = std::min(*minX, static_cast<float>(x0));
    *maxX = std::max(*maxX, static_cast<float>(x1));
    *minY = std::min(*minY, static_cast<float>(y0));
    *maxY = std::max(*maxY, static_cast<float>(y1));
}

int CZ2Polygon::FindNearestVertex(int x, int y, double radius, int exclude) const
{
    // The small surplus lets a distance equal to the radius pass the strict comparison below.
    double best = radius + 0.000001;
    int found = -1;
    for (int i = 0; i < GetVertexCount(); ++i) {
        if (i == exclude)
            continue;
        const double dx = vertices_[i].wx - x, dy = vertices_[i].wy - y;
        // A vertex 3 and 4 pixels away measures about 3.54 rather than 5, so the radius reaches
        // further than its number suggests. The earlier vertex wins a tie.
        const double d = std::sqrt((dx * dx + dy * dy) / 2);
        if (d < best) {
            best = d;
            found = i;
        }
    }
    return found;
}

bool CZ2Polygon::ContainsPoint(float x, float y) const
{
    const int n = GetVertexCount();
    if (n < 3)
        return false;
    const double tx = x, ty = y;
    bool inside = false;
    const Z2Vertex* v0 = &vertices_[n - 1];
    bool yflag0 = v0->y >= ty;
    for (int i = 0; i < n; ++i) {
        const Z2Vertex* v1 = &vertices_[i];
        const bool yflag1 = v1->y >= ty;
        // Differing flags mean the two y values differ, so the division below cannot be by zero. A
        // vertex level with the point counts as above, so an outline passing through it is counted
        // once.
        if (yflag0 != yflag1) {
            // The edge crosses the ray's line: count it when the crossing
            // lies at or right of the point.
            const double cx = v1->x - (v1->y - ty) * (v0->x - v1->x) / (v0->y - v1->y);
            if (cx >= tx)
                inside = !inside;
        }
        yflag0 = yflag1;
        v0 = v1;
    }
    return inside;
}

bool CZ2Polygon::SelfIntersects(bool closedOutline, float x, float y, int insertAt) const
{
    std::vector<Point> p;
    p.reserve(vertices_.size() + 1);
    for (const Z2Vertex& v : vertices_)
        p.push_back({static_cast<float>(v.x), static_cast<float>(v.y)});
    // An index past the end is clamped to appending; a negative one tests the outline as it is.
    if (insertAt >= 0)
        p.insert(p.begin() + std::min<size_t>(static_cast<size_t>(insertAt), p.size()), Point{x, y});
    return intersects(p, closedOutline);
}

bool SegmentsStraddle(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4)
{
    // A vertical line has no slope to divide out, so sides are compared by x. This also takes the
    // case where P1 and P2 coincide.
    if (x1 == x2)
        return !((x3 < x1 && x4 < x1) || (x3 > x1 && x4 > x1));
    if (y1 == y2)
        return !((y3 < y1 && y4 < y1) || (y3 > y1 && y4 > y1));
    const float slope = (y2 - y1) / (x2 - x1);
    // The line's height at each point's own x decides the side. For P1 (0,0) and P2 (4,2), the
    // height at x = 2 is 1, so (2,0) and (2,3) straddle it.
    const float l3 = y1 + slope * (x3 - x1);
    const float l4 = y1 + slope * (x4 - x1);
    return !((y3 < l3 && y4 < l4) || (y3 > l3 && y4 > l4));
}

}
