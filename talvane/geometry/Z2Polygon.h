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

// One undoable change of a polygon.
struct Z2PolygonAction
{
    enum Kind { Added = 0, Deleted = 1, Moved = 2 };
    int index = 0;
    Kind kind = Added;
    Z2Vertex after; // added and moved
    Z2Vertex before; // moved and deleted
};

// A child component whose LOCATION lies on an edge of the polygon: the
// parent (FLOOR or SPACE) using the polygon, the child (SPACE or wall) and
// the 1-based edge number.
struct Z2VertexReference
{
    int parentCommand = 0;
    int parentReference = 0;
    int childCommand = 0;
    int childReference = 0;
    int vertex = 0;
};

// Rounds a model coordinate to 0.05 with halves away from zero.
double RoundToTwentieth(double v);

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

    // ---- Editing ----
    // Empties the polygon (vertices, selection, pending point, references);
    // the undo and redo histories stay.
    void Reset();
    // Selects vertex i (-1 none); insert mode goes on for the last vertex
    // and off for any other.
    void SelectVertex(int i);
    void SetPendingPoint(double x, double y, int wx, int wy);
    void ClearPendingPoint();
    // Places the pending point: the first vertex of an empty polygon, a new
    // vertex after the selected one in insert mode, else the selected
    // vertex moved. Refuses (with its message) an insertion onto an
    // existing vertex or beyond the vertex limit. True when a vertex was
    // placed.
    bool AddVertex();
    // Inserts a vertex distance away from the selected one, the previous
    // edge's direction turned clockwise by angleDegrees. False when nothing
    // was added (distance 0, or the polygon is full: with its message).
    bool AddVertexAtAngleDistance(float angleDegrees, float distance);
    enum class DeleteResult { Nothing, Deleted, EdgeReferenced };
    // Deletes the selected vertex; EdgeReferenced (nothing changes) when a
    // child's location names an edge the polygon would lose.
    DeleteResult DeleteVertex();
    // Steps back or forth through the history; false when there was
    // nothing to do or the step no longer fits the polygon (refused with a
    // message, the step stays where it was).
    bool Undo();
    bool Redo();
    void ClearHistory();
    // Forgets the step Undo just took back (a change that was refused).
    void DropLastRedo()
    {
        if (!redo_.empty())
            redo_.pop_back();
    }
    bool CanUndo() const { return !undo_.empty(); }
    bool CanRedo() const { return !redo_.empty(); }
    int UndoCount() const { return static_cast<int>(undo_.size()); }
    int RedoCount() const { return static_cast<int>(redo_.size()); }
    void Translate(double dx, double dy);
    // Turns the polygon clockwise by radians about (0, 0) or vertex 0.
    void Rotate(double radians, bool aboutOrigin);
    void SetEditMode(bool on) { editMode = on; }

    // Where the polygon comes from and goes back to (see PolygonStore).
    int source = 0;
    int polygonReference = 0;
    bool placed = false;
    bool fromDatabase = false;
    bool expression = false;
    double shiftX = 0;
    double shiftY = 0;
    double rotation = 0; // radians
    double pivotX = 0; // the point the placement turned about
    double pivotY = 0;
    int highestReferencedVertex = 0;
    std::vector<Z2VertexReference> references;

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
    void insertAt(int index, const Z2Vertex& v);
    void removeAt(int index);
    void record(Z2PolygonAction action);

    std::vector<Z2Vertex> vertices_;
    float area_ = 0;
    std::vector<Z2PolygonAction> undo_;
    std::vector<Z2PolygonAction> redo_;
};

// Whether P3 and P4 do not lie strictly on the same side of the line
// through P1 and P2 (a point on the line is on neither side).
bool SegmentsStraddle(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4);

}
