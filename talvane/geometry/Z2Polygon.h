// An editable plan polygon: its vertices in model units with their cached
// window positions, and the measures the shape view needs of it (area,
// orientation, extents, nearest vertex, containment, self-intersection).
// The measures change nothing but the cached window positions, the
// extreme-vertex indexes, the window bounds and the area.
#pragma once

#include <vector>

namespace talvane::geometry {

// Model units to window pixels (y points down in the window), supplied by
// the view that shows the polygon.
class ShapeTransform
{
public:
    virtual ~ShapeTransform() = default;
    virtual int DiagXToWnd(double x) const = 0;
    virtual int DiagYToWnd(double y) const = 0;
};

struct Z2Vertex
{
    double x = 0; // model units
    double y = 0;
    int wx = 0; // window position of the last draw
    int wy = 0;
};

struct WndRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// The most vertices a polygon holds.
inline constexpr int kVertexLimit = 120;

class CZ2Polygon
{
public:
    CZ2Polygon() = default;
    explicit CZ2Polygon(std::vector<Z2Vertex> vertices);

    // Appends a vertex; false (nothing added) when the polygon is full.
    bool AddVertex(double x, double y);
    int GetVertexCount() const { return static_cast<int>(vertices_.size()); }
    const std::vector<Z2Vertex>& Vertices() const { return vertices_; }
    std::vector<Z2Vertex>& Vertices() { return vertices_; }

    // Signed area (positive counter-clockwise with y up), also stored.
    float ComputeArea();
    float GetArea() const { return area_; }
    bool IsClockwise() const;
    // Extreme-vertex indexes, window bounds (5 pixels around) and area.
    void UpdateExtents();
    // Model extents: stored with init, else merged into the outputs.
    void GetBounds(float* minX, float* maxX, float* minY, float* maxY, bool init) const;
    // The vertex whose window position lies nearest (x, y) by the measure
    // distance / sqrt(2) and within radius; -1 for none.
    int FindNearestVertex(int x, int y, double radius, int exclude) const;
    // Even-odd crossings test on the model vertices.
    bool ContainsPoint(float x, float y) const;
    // Whether the outline crosses itself; with insertAt >= 0, whether it
    // would after (x, y) were inserted there.
    bool SelfIntersects(bool closed, float x, float y, int insertAt) const;
    // Recomputes every vertex's window position with the view's transform.
    void UpdateWindowPositions();

    int topVertex = 0;
    int bottomVertex = 0;
    int leftVertex = 0;
    int rightVertex = 0;
    WndRect windowBounds;

    int selectedVertex = -1;
    bool closed = true;
    bool insertMode = false;
    bool editMode = false;
    bool hasPendingPoint = false;
    double pendingX = 0;
    double pendingY = 0;
    int pendingWndX = 0;
    int pendingWndY = 0;
    const ShapeTransform* view = nullptr;

private:
    std::vector<Z2Vertex> vertices_;
    float area_ = 0;
};

// Whether P3 and P4 do not lie strictly on the same side of the line
// through P1 and P2 (a point on the line is on neither side).
bool SegmentsStraddle(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4);

}
