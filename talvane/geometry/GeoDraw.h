// Drawing of the 2-D geometry model on a painter of the plan view, the hit
// regions recorded by a draw, and the all-floors layout of the zone-location
// pane. Drawing changes nothing in the model but the selected object's hit
// region; a broken outline (too few points, a coordinate that is not a
// number) is drawn as far as it can be, or not at all.
#pragma once

#include "talvane/geometry/GeoData.h"

#include <QBrush>
#include <QPainterPath>
#include <QPoint>

class QPainter;

namespace talvane::geometry {

// The plan view's transform, read at each draw.
struct PlanTransform
{
    int spaceFilter = kKindConditioned | kKindUnconditioned | kKindPlenum;
    int xMin = 0; // model x at the left edge
    int yMin = 0; // model y range of the drawing
    int yMax = 0;
    float scale = 1; // device units per model unit
    double tx = 1.0; // text scale factors (1 at the standard font)
    double ty = 1.0;
    int background = 0; // 0 black, anything else white
    int arrowLength = 20; // reference-point arrows, device units
    int arrowHeadLength = 8;

    double DevX(double x) const { return (x - xMin) * scale; }
    double DevY(double y) const { return ((yMax - yMin) - (y - yMin)) * scale; }
};

// One floor's place in the all-floors layout.
struct FloorLayout
{
    int left = 0; // model units
    int bottom = 0;
    int height = 0;
    int offsetX = 0; // device units
    int offsetY = 0;
};

// Draws the object (a window or door marker, a wall band, a space, a floor)
// and, with buildRegion, replaces its hit region; with drawChildren a space
// draws its walls and a wall its windows and doors.
void DrawObject(C2DGeoData& object, const PlanTransform& view, QPainter& painter, bool buildRegion, bool drawChildren);
// The daylighting reference points of a space with their view arrows.
void DrawReferencePoints(const C2DSpaceGeoData& space, const PlanTransform& view, QPainter& painter);
// A space in the all-floors layout; its hit region is always replaced.
void DrawArea(C2DSpaceGeoData& space, QPainter& painter, const FloorLayout& layout, float scale, const QBrush* brush,
    bool drawPlenum, int background);

// The hit region of the last draw as a path filled by the winding rule;
// empty before the first draw with region building on.
QPainterPath HitPath(const C2DGeoData& object);
bool HitTest(const C2DGeoData& object, QPoint point);

// Half-width in device units of a wall's band.
double WallBandHalfWidth(const C2DGeoData& wall, const PlanTransform& view);

}
