/*
 * Finds the point a cursor position snaps to and builds the text lines about coordinates,
 * segments, zones and the footprint. SnapPoint tries the snap kinds in the order the settings give
 * and returns the first hit, not the nearest, so that order decides between overlapping targets.
 * The text functions only read the polygon and the numbers passed in.
 */
#include "talvane/planview/ShapeSnap.h"

#include "platform/quillet/CadDrawing.h"

#include <cmath>
#include <cstdio>
#include <numbers>

namespace talvane::planview {

using geometry::CZ2Polygon;
using geometry::RoundToTwentieth;

// Tries four grid corners in a fixed order and takes the first within reach, which with a large
// radius need not be the nearest.
std::optional<std::pair<double, double>> GridSnap(double x, double y, double resolution, double radius)
{
    // The negated test refuses NaN as well as zero and negative values.
    if (!(resolution > 0))
        return std::nullopt;
    // For x = 7.3 and a resolution of 2, gx is 6 and the corners lie at 6 and 8.
    const double gx = resolution * std::trunc(x / resolution);
    const double gy = resolution * std::trunc(y / resolution);
    const std::pair<double, double> corners[] = {
        {gx, gy}, {gx + resolution, gy}, {gx, gy + resolution}, {gx + resolution, gy + resolution}};
    for (const auto& [cx, cy] : corners) {
        const double dx = cx - x, dy = cy - y;
        // Halving the sum makes the reach longer than the radius: offsets of 3 and 4 measure about
        // 3.54, not 5.
        if (std::sqrt((dx * dx + dy * dy) / 2) <= radius)
            return std::pair{cx, cy};
    }
    return std::nullopt;
}

// The half unit is added before scaling and the cast drops the fraction: radius 1 at scale 10
// gives 15 pixels, and radius 0 still gives 5.
int PolygonSnapPixels(double radius, double viewScale) { return static_cast<int>((radius + 0.5) * viewScale); }

std::optional<SnapHit> SnapPoint(int wx, int wy, double x, double y, const SnapSettings& settings,
    const SnapSources& sources, const SnapTransform& transform)
{
    for (int kind : settings.order) {
        if (kind == kSnapCad && sources.drawing) {
            const quillet::CadDrawing& d = *sources.drawing;
            // Vertices are tested in drawing coordinates, so the radius is scaled first and only
            // the vertex found is converted to the model.
            const double range = d.effectiveScale() * settings.cadRadius;
            for (int l = 0; l < d.GetNumLayers(); ++l) {
                const quillet::CadLayer* layer = d.GetLayer(l);
                if (!layer->IsVisible())
                    continue;
                for (int e = 0; e < layer->GetNumEntities(); ++e) {
                    const quillet::CadEntity* entity = layer->GetEntity(e);
                    const int k = entity->VertexWithinRange(sources.cadX, sources.cadY, range);
                    if (k < 0)
                        continue;
                    const quillet::CadPoint m = d.CadToBldgModel(entity->GetPoint(k));
                    SnapHit hit{RoundToTwentieth(m.x), RoundToTwentieth(m.y), 0, 0};
                    // Taken from the rounded coordinates, so that the window and model positions
                    // of the hit name the same point.
                    hit.wx = transform.xToWnd(hit.x);
                    hit.wy = transform.yToWnd(hit.y);
                    return hit;
                }
            }
        } else if (kind == kSnapPolygon) {
            const int pixels = PolygonSnapPixels(settings.polygonRadius, transform.viewScale);
            for (const CZ2Polygon* p : sources.polygons) {
                if (!p)
                    continue;
                for (const geometry::Z2Vertex& v : p->Vertices()) {
                    // Compared in window pixels, so the reach follows what is on screen; the hit
                    // keeps the vertex's exact coordinates, unrounded.
                    const int vx = transform.xToWnd(v.x), vy = transform.yToWnd(v.y);
                    if (std::hypot(vx - wx, vy - wy) <= pixels)
                        return SnapHit{v.x, v.y, vx, vy};
                }
            }
        } else if (kind == kSnapGrid && sources.gridPixelStep >= 3) {
            if (auto corner = GridSnap(x, y, sources.gridResolution, settings.gridRadius)) {
                SnapHit hit{corner->first, corner->second, 0, 0};
                hit.wx = transform.xToWnd(hit.x);
                hit.wy = transform.yToWnd(hit.y);
                return hit;
            }
        }
    }
    return std::nullopt;
}

namespace {

// The format must take exactly two doubles; text beyond 159 characters is cut off.
std::string format(const char* fmt, double a, double b)
{
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, fmt, a, b);
    return buffer;
}

// The segment's angle as shown: 360 minus its clockwise angle, in
// (-180, 180].
double shownAngle(double x1, double y1, double x2, double y2)
{
    // atan2 can return -180 when dy is a negative zero; the loop turns that into 180, so a segment
    // pointing left has one reading.
    double a = std::atan2(y2 - y1, x2 - x1) * 180.0 / std::numbers::pi;
    while (a <= -180.0)
        a += 360.0;
    while (a > 180.0)
        a -= 360.0;
    return a;
}

} // namespace

std::string CoordText(const char* label, double x, double y)
{
    return std::string(label) + format(": ( %.1f, %.1f )", x, y);
}

// Describes the segment ending at the selected vertex or, while dragging in insert mode, the one
// from the selected vertex to the pointer. Both texts stay empty when there is no such segment.
SegmentTexts GetSegmentTexts(const CZ2Polygon& polygon, bool dragging, double px, double py)
{
    const auto& v = polygon.Vertices();
    const int n = polygon.GetVertexCount();
    const int sel = polygon.selectedVertex;
    double x1, y1, x2, y2;
    int before; // the vertex before the segment's start; -1 none
    if (dragging && polygon.insertMode && sel >= 0 && sel < n) {
        x1 = v[sel].x;
        y1 = v[sel].y;
        x2 = RoundToTwentieth(px);
        y2 = RoundToTwentieth(py);
        // The segment starts at the selected vertex here, so two vertices are enough for a
        // preceding one.
        before = n >= 2 ? (sel == 0 ? n - 1 : sel - 1) : -1;
    } else {
        if (n < 2 || sel < 0 || sel >= n)
            return {};
        const int from = sel == 0 ? n - 1 : sel - 1;
        x1 = v[from].x;
        y1 = v[from].y;
        x2 = v[sel].x;
        y2 = v[sel].y;
        // With two vertices the one before the start would be the selected vertex again, giving
        // the same segment backwards, hence the minimum of three.
        before = n >= 3 ? (from == 0 ? n - 1 : from - 1) : -1;
    }
    SegmentTexts t;
    const double dx = x2 - x1, dy = y2 - y1;
    const double angle = shownAngle(x1, y1, x2, y2);
    // Coinciding points have no direction to measure a turn from, so the angle is then shown as
    // dashes.
    if (before >= 0 && (v[before].x != x1 || v[before].y != y1)) {
        double d = angle - shownAngle(v[before].x, v[before].y, x1, y1);
        if (d < -180.0)
            d += 360.0;
        char buffer[160];
        std::snprintf(buffer, sizeof buffer, "dX: %.1f      dY: %.1f      dAngle: %.1f\u00b0", dx, dy, d);
        t.deltas = buffer;
    } else {
        t.deltas = format("dX: %.1f      dY: %.1f      dAngle: --.-\u00b0", dx, dy);
    }
    t.length = format("Length: %.1f      Angle: %.1f\u00b0", std::hypot(dx, dy), angle);
    return t;
}

std::string ZoneStatsText(int zone, int zoneCount, int vertices, double area)
{
    char a[64];
    std::snprintf(a, sizeof a, "%.1f", area);
    char buffer[160];
    // The total is raised to the zone's own number when that is larger: zone 4 with a count of 3
    // reads "4 of 4".
    std::snprintf(buffer, sizeof buffer, "Active Zone (%d of %d):   %d Vertices,   %s SqFt", zone,
        zone > zoneCount ? zone : zoneCount, vertices, a);
    return buffer;
}

std::string FootprintStatsText(int vertices, double area)
{
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, "Footprint Stats:   %d Vertices,   %.1f SqFt", vertices, area);
    return buffer;
}

}
