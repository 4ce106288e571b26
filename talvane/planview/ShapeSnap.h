// Snapping of the cursor in the shape view: to a vertex of the drawing
// under the plan, to a vertex of a polygon shown, or to a grid corner, tried
// in the view's snap order; and the texts the shape view shows for a point
// and for the segment being edited.
#pragma once

#include "talvane/geometry/Z2Polygon.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quillet {
class CadDrawing;
}

namespace talvane::planview {

struct SnapHit
{
    double x = 0; // model
    double y = 0;
    int wx = 0; // window
    int wy = 0;
};

// Snap kinds of the snap order; any other value skips a slot.
inline constexpr int kSnapCad = 1;
inline constexpr int kSnapPolygon = 2;
inline constexpr int kSnapGrid = 3;

struct SnapSettings
{
    std::array<int, 3> order{kSnapCad, kSnapPolygon, kSnapGrid};
    double cadRadius = 0; // model units, times the drawing's scale
    double gridRadius = 0; // model units
    double polygonRadius = 0; // model units
};

// The window conversions of the view.
struct SnapTransform
{
    std::function<int(double)> xToWnd;
    std::function<int(double)> yToWnd;
    double viewScale = 0; // pixels per model unit
};

// The grid corner within radius of (x, y): the cell corner toward zero
// first, then its neighbours away from zero in x, y and both; distances
// measured as sqrt((dx^2 + dy^2) / 2). None with resolution <= 0.
std::optional<std::pair<double, double>> GridSnap(double x, double y, double resolution, double radius);

// The pixel radius of the polygon snap: half a model unit added before
// scaling.
int PolygonSnapPixels(double radius, double viewScale);

struct SnapSources
{
    // In search order: the floor, the spaces, the zones, the background.
    std::vector<const geometry::CZ2Polygon*> polygons;
    const quillet::CadDrawing* drawing = nullptr; // null: no CAD snap
    double cadX = 0; // the cursor in drawing units
    double cadY = 0;
    double gridResolution = 0;
    int gridPixelStep = 0; // grid snap only from 3 pixels a cell
};

// The first hit in snap order for the cursor at window (wx, wy), model
// (x, y); none when nothing lies within reach.
std::optional<SnapHit> SnapPoint(int wx, int wy, double x, double y, const SnapSettings& settings,
    const SnapSources& sources, const SnapTransform& transform);

// ---- Status texts ----

// "Polygon Coord: ( %.1f, %.1f )" and the like.
std::string CoordText(const char* label, double x, double y);
// The segment texts of the shape being edited: deltas with the change of
// angle, and length with angle. Both empty with fewer than two vertices
// and no insert-mode drag.
struct SegmentTexts
{
    std::string deltas;
    std::string length;
};
// dragging: an insert-mode drag to (px, py) is under way.
SegmentTexts GetSegmentTexts(const geometry::CZ2Polygon& polygon, bool dragging, double px, double py);
// Footprint and zone statistics.
std::string ZoneStatsText(int zone, int zoneCount, int vertices, double area);
std::string FootprintStatsText(int vertices, double area);

}
