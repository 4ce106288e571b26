/*
 * Edits the polygon and keeps its undo and redo histories. SetPendingPoint stores a candidate that
 * AddVertex turns into a new or moved vertex; AddVertexAtAngleDistance and DeleteVertex change the
 * outline directly. Each of these three records one step, which Undo moves to the redo history and
 * Redo moves back. Steps hold plain indexes and coordinates, so they are checked against the
 * present vertex count before being applied. Translate and Rotate record nothing and leave extents
 * and window positions for the caller to refresh.
 */
#include "talvane/geometry/SegmentAngle.h"
#include "talvane/geometry/Z2Polygon.h"

#include "common/MessageBox.h"

#include <cmath>
#include <numbers>

namespace talvane::geometry {

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;

void refuseFull()
{
    // The number in the text is written out, so it must be changed together with kVertexLimit.
    ShowMessageBox("A polygon cannot hold more than 120 vertices.", {}, mbox::kOk | mbox::kIconWarning);
}

} // namespace

double RoundToTwentieth(double v)
{
    const double scaled = v * 20.0;
    // Adding half a step before truncating rounds away from zero: 1.23 scales to 24.6, becomes
    // 25.1, then 25, giving 1.25; -0.07 gives -0.05.
    return std::trunc(scaled >= 0 ? scaled + 0.5 : scaled - 0.5) * 0.05;
}

void CZ2Polygon::Reset()
{
    vertices_.clear();
    area_ = 0;
    topVertex = bottomVertex = leftVertex = rightVertex = 0;
    windowBounds = {};
    selectedVertex = -1;
    // A reset polygon is open, unlike a newly constructed one, whose closed flag starts true. The
    // view pointer is kept.
    closed = false;
    insertMode = false;
    editMode = false;
    ClearPendingPoint();
    source = 0;
    polygonReference = 0;
    placed = false;
    fromDatabase = false;
    expression = false;
    shiftX = shiftY = rotation = 0;
    pivotX = pivotY = 0;
    highestReferencedVertex = 0;
    references.clear();
}

void CZ2Polygon::SelectVertex(int i)
{
    selectedVertex = i;
    // The lower bound matters for an empty polygon, where -1 would otherwise equal the last index
    // and switch insert mode on.
    insertMode = i >= 0 && i == GetVertexCount() - 1;
}

void CZ2Polygon::SetPendingPoint(double x, double y, int wx, int wy)
{
    hasPendingPoint = true;
    pendingX = x;
    pendingY = y;
    pendingWndX = wx;
    pendingWndY = wy;
}

void CZ2Polygon::ClearPendingPoint()
{
    hasPendingPoint = false;
    pendingX = pendingY = -1.0;
    // AddVertex refuses negative window positions, so these values cannot be placed by accident.
    pendingWndX = pendingWndY = -1;
}

void CZ2Polygon::insertAt(int index, const Z2Vertex& v) { vertices_.insert(vertices_.begin() + index, v); }

void CZ2Polygon::removeAt(int index) { vertices_.erase(vertices_.begin() + index); }

// Only the undo history changes. Redo steps survive a new edit, which is why Redo tests whether a
// step still fits.
void CZ2Polygon::record(Z2PolygonAction action) { undo_.push_back(action); }

bool CZ2Polygon::AddVertex()
{
    if (!hasPendingPoint || pendingWndX < 0 || pendingWndY < 0)
        return false;
    const int n = GetVertexCount();
    // Only an empty polygon can take a point without a valid selection.
    if (n > 0 && (selectedVertex < 0 || selectedVertex >= n))
        return false;
    Z2PolygonAction action;
    if (n == 0) {
        vertices_.push_back({});
        selectedVertex = 0;
        action.kind = Z2PolygonAction::Added;
        action.index = 0;
    } else if (insertMode) {
        for (const Z2Vertex& v : vertices_) {
            // The test uses the unrounded point. Rounding shifts a coordinate by at most 0.025, so
            // a point at least 0.1 away on one axis cannot land on the vertex it was tested
            // against.
            if (v.x - 0.1 < pendingX && pendingX < v.x + 0.1 && v.y - 0.1 < pendingY && pendingY < v.y + 0.1) {
                ClearPendingPoint();
                ShowMessageBox("Cannot create a vertex in the same location as an already existing vertex.");
                return false;
            }
        }
        if (n >= kVertexLimit) {
            ClearPendingPoint();
            // With insert mode off, the next placement moves the selected vertex instead of
            // meeting the limit again.
            insertMode = false;
            refuseFull();
            return false;
        }
        insertAt(selectedVertex + 1, {});
        // The new vertex becomes the selected one, so further insertions continue the outline from
        // it.
        ++selectedVertex;
        action.kind = Z2PolygonAction::Added;
        action.index = selectedVertex;
    } else {
        action.kind = Z2PolygonAction::Moved;
        action.index = selectedVertex;
        // Must be saved before the coordinates are overwritten below, since Undo puts this copy
        // back.
        action.before = vertices_[selectedVertex];
    }
    // Taken only after the insertion, which may reallocate the vector and invalidate earlier
    // references.
    Z2Vertex& v = vertices_[selectedVertex];
    v.x = RoundToTwentieth(pendingX);
    v.y = RoundToTwentieth(pendingY);
    v.wx = pendingWndX;
    v.wy = pendingWndY;
    ClearPendingPoint();
    UpdateExtents();
    action.after = v;
    record(action);
    return true;
}

bool CZ2Polygon::AddVertexAtAngleDistance(float angleDegrees, float distance)
{
    if (distance == 0)
        return false;
    const int n = GetVertexCount();
    if (n >= kVertexLimit) {
        refuseFull();
        return false;
    }
    if (n > 0 && (selectedVertex < 0 || selectedVertex >= n))
        return false;
    // With fewer than two vertices there is no previous edge, so the angle is ignored and the new
    // vertex lies along positive x.
    double direction = 0;
    double sx = 0, sy = 0;
    if (n > 0) {
        const Z2Vertex& s = vertices_[selectedVertex];
        sx = s.x;
        sy = s.y;
    }
    if (n >= 2) {
        const Z2Vertex& p = vertices_[selectedVertex == 0 ? n - 1 : selectedVertex - 1];
        // SegmentAngle is negative for rising y, so subtracting from 360 turns it back to the
        // model's sense. After an edge from (0,0) to (0,2) it gives -90; an angle of 90 makes the
        // direction 360, and distance 1 leads to (1,2).
        direction = (360.0 - (SegmentAngle(p.x, p.y, sx, sy) / kDegree + angleDegrees)) * kDegree;
    }
    Z2Vertex v;
    v.x = RoundToTwentieth(sx + distance * std::cos(direction));
    v.y = RoundToTwentieth(sy + distance * std::sin(direction));
    // The method has no window position to store; UpdateWindowPositions supplies it.
    v.wx = v.wy = -1;
    const int at = n == 0 ? 0 : selectedVertex + 1;
    insertAt(at, v);
    selectedVertex = at;
    UpdateExtents();
    Z2PolygonAction action;
    action.kind = Z2PolygonAction::Added;
    action.index = at;
    action.after = v;
    record(action);
    return true;
}

CZ2Polygon::DeleteResult CZ2Polygon::DeleteVertex()
{
    const int n = GetVertexCount();
    if (selectedVertex < 0 || selectedVertex >= n)
        return DeleteResult::Nothing;
    // Deleting one of n vertices removes edge number n. With 5 vertices a reference to edge 5
    // blocks the deletion and one to edge 4 does not; 0 means no reference.
    if (highestReferencedVertex > 0 && highestReferencedVertex >= n)
        return DeleteResult::EdgeReferenced;
    Z2PolygonAction action;
    action.kind = Z2PolygonAction::Deleted;
    action.index = selectedVertex;
    action.before = vertices_[selectedVertex];
    record(action);
    removeAt(selectedVertex);
    // Selection falls back to the previous vertex, wrapping to the new last one. Once the last
    // vertex is gone the count is 0 and the result is -1.
    selectedVertex = selectedVertex == 0 ? GetVertexCount() - 1 : selectedVertex - 1;
    UpdateExtents();
    return DeleteResult::Deleted;
}

bool CZ2Polygon::Undo()
{
    if (undo_.empty())
        return false;
    // Copied, because the entry is popped before it is pushed onto the other history.
    const Z2PolygonAction a = undo_.back();
    const int n = GetVertexCount();
    switch (a.kind) {
    case Z2PolygonAction::Moved:
        if (a.index >= n)
            return false;
        vertices_[a.index] = a.before;
        break;
    case Z2PolygonAction::Added:
        if (a.index >= n)
            return false;
        removeAt(a.index);
        // Keeps the selection inside the shortened list; an empty polygon gives -1.
        selectedVertex = std::min(selectedVertex, GetVertexCount() - 1);
        break;
    case Z2PolygonAction::Deleted:
        // An index equal to n is valid, since the deleted vertex may have been the last; the limit
        // still holds for putting it back.
        if (a.index > n || n >= kVertexLimit)
            return false;
        insertAt(a.index, a.before);
        break;
    }
    undo_.pop_back();
    redo_.push_back(a);
    UpdateExtents();
    return true;
}

bool CZ2Polygon::Redo()
{
    if (redo_.empty())
        return false;
    const Z2PolygonAction a = redo_.back();
    const int n = GetVertexCount();
    // Fit is settled before anything changes, so a refused step leaves the polygon and both
    // histories as they were.
    bool fits = true;
    switch (a.kind) {
    case Z2PolygonAction::Moved:
        fits = a.index < n;
        break;
    case Z2PolygonAction::Added:
        fits = a.index <= n && n < kVertexLimit;
        break;
    case Z2PolygonAction::Deleted:
        fits = a.index < n;
        break;
    }
    if (!fits) {
        if (a.kind == Z2PolygonAction::Added && n >= kVertexLimit)
            refuseFull();
        else
            ShowMessageBox("The action to redo no longer fits the polygon.", {}, mbox::kOk | mbox::kIconWarning);
        return false;
    }
    switch (a.kind) {
    case Z2PolygonAction::Moved:
        vertices_[a.index] = a.after;
        break;
    case Z2PolygonAction::Added:
        insertAt(a.index, a.after);
        break;
    case Z2PolygonAction::Deleted:
        removeAt(a.index);
        selectedVertex = std::min(selectedVertex, GetVertexCount() - 1);
        break;
    }
    redo_.pop_back();
    undo_.push_back(a);
    UpdateExtents();
    return true;
}

void CZ2Polygon::ClearHistory()
{
    undo_.clear();
    redo_.clear();
}

void CZ2Polygon::Translate(double dx, double dy)
{
    for (Z2Vertex& v : vertices_) {
        // Recorded steps keep their old coordinates, so undoing an earlier move restores a
        // position from before the shift.
        v.x += dx;
        v.y += dy;
    }
}

void CZ2Polygon::Rotate(double a, bool aboutOrigin)
{
    if (a == 0 || vertices_.empty())
        return;
    const double cx = aboutOrigin ? 0.0 : vertices_[0].x;
    const double cy = aboutOrigin ? 0.0 : vertices_[0].y;
    // Vertex 0 is skipped when it is the pivot.
    for (size_t i = aboutOrigin ? 0 : 1; i < vertices_.size(); ++i) {
        Z2Vertex& v = vertices_[i];
        const double r = std::hypot(v.x - cx, v.y - cy);
        // A vertex on the pivot has no direction and stays where it is.
        if (r == 0)
            continue;
        // Subtracting SegmentAngle gives the counter-clockwise direction, and subtracting a turns
        // it clockwise. For (1,0) about the origin and a = pi/2, t is 3pi/2 and the vertex goes to
        // (0,-1). The result is not rounded to 0.05.
        const double t = (2 * std::numbers::pi - a) - SegmentAngle(cx, cy, v.x, v.y);
        v.x = cx + r * std::cos(t);
        v.y = cy + r * std::sin(t);
    }
}

}
