/*
 * Paints the plan objects with QPainter and keeps the device polygon of what was drawn for later
 * hit tests. DrawObject picks a routine by the object's dynamic type; on request a space goes on
 * to its walls and a wall to its windows and doors, while a floor draws just its own outline. Plan
 * coordinates pass through PlanTransform, or through FloorLayout and a scale in DrawArea, and are
 * checked for range before they become pixels. DrawObject stores regions only when asked, DrawArea
 * whenever it gets as far as its polygon. HitPath and HitTest read that stored region, so they
 * answer in the device coordinates of the draw that made it.
 */
#include "talvane/geometry/GeoDraw.h"

#include "talvane/geometry/GeometryBitmaps.h"
#include "talvane/geometry/SegmentAngle.h"

#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

namespace talvane::geometry {

namespace {

constexpr double kPi = std::numbers::pi;
// Device coordinates beyond this are not drawn (a broken or far-away vertex).
constexpr double kDeviceLimit = 1.0e8;

QColor color(const Rgb& c) { return QColor(c.r, c.g, c.b); }

// The limit is far below the int range, so a value that passes can be cast to int with room left
// for small offsets. NaN and infinity fail the first test.
bool usable(double v) { return std::isfinite(v) && std::abs(v) < kDeviceLimit; }

int truncated(double v) { return static_cast<int>(v); }
int rounded(double v) { return static_cast<int>(v + 0.5); }

// The pattern brush of a registered picture (made once per picture).
const QBrush& patternBrush(int id)
{
    // References to map elements stay valid when others are inserted. drawDaylit depends on this,
    // as it holds two of these brushes at once.
    static std::map<int, QBrush> brushes;
    auto it = brushes.find(id);
    if (it == brushes.end())
        it = brushes.emplace(id, QBrush(GeometryBitmap(id))).first;
    return it->second;
}

QPen solidPen(const QColor& c, int width)
{
    // The square cap lengthens a line by half its width at each end, and the mitre join keeps the
    // corners of a wall band sharp.
    QPen pen(c, width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    return pen;
}

QPen dottedPen(const QColor& c)
{
    QPen pen(c, 1, Qt::DotLine);
    return pen;
}

void setRegion(C2DGeoData& object, const QPolygon& polygon)
{
    object.hitRegion.clear();
    for (const QPoint& p : polygon)
        object.hitRegion.push_back({p.x(), p.y()});
    object.hasHitRegion = true;
}

// The closed device outline of a vertex list (truncated points, vertex 0
// again at the end); false when a vertex cannot be placed.
bool outline(const std::vector<QV2DPoint>& points, const PlanTransform& view, QPolygon& polygon)
{
    // The list must not be empty, because the index is taken modulo its size; callers check that
    // first. Four vertices give five points. After a false return the polygon holds only the
    // points before the bad vertex and must not be used.
    polygon.clear();
    polygon.reserve(static_cast<int>(points.size()) + 1);
    for (size_t i = 0; i <= points.size(); ++i) {
        const QV2DPoint& p = points[i % points.size()];
        const double x = view.DevX(p.x), y = view.DevY(p.y);
        if (!usable(x) || !usable(y))
            return false;
        polygon << QPoint(truncated(x), truncated(y));
    }
    return true;
}

// A five-corner hit polygon around the segment P1-P2 at distance m.
QPolygon hitPolygon(double x1, double y1, double x2, double y2, double theta, double m, bool truncateOffsets)
{
    // The minus sign turns an upward angle into device y, which grows downward.
    auto off = [&](double angle, double& dx, double& dy) {
        dx = m * std::cos(angle);
        dy = -m * std::sin(angle);
        if (truncateOffsets) {
            dx = truncated(m * std::cos(angle));
            dy = -truncated(m * std::sin(angle));
        }
    };
    double ax, ay, bx, by, cx, cy, dx, dy;
    // The corners lie at 45 degrees to the segment, so the area reaches m * 0.707 past each end
    // and to each side. For a level segment with theta = 0 and m = 10, the first corner is about 7
    // left of and 7 above P1, the second 7 right of and 7 above P2.
    off(theta + 3 * kPi / 4, ax, ay);
    off(theta + kPi / 4, bx, by);
    off(theta - kPi / 4, cx, cy);
    off(theta - 3 * kPi / 4, dx, dy);
    QPolygon polygon;
    polygon << QPoint(truncated(x1 + ax), truncated(y1 + ay)) << QPoint(truncated(x2 + bx), truncated(y2 + by))
            << QPoint(truncated(x2 + cx), truncated(y2 + cy)) << QPoint(truncated(x1 + dx), truncated(y1 + dy))
            << QPoint(truncated(x1 + ax), truncated(y1 + ay));
    return polygon;
}

void drawMarker(C2DGeoData& object, const PlanTransform& view, QPainter& painter, bool buildRegion)
{
    // With tx and ty both 1 the pen is 4 wide (4.5 truncated), or 5 when selected (5.625). A width
    // truncated to 0 still draws, since Qt makes it a one-pixel cosmetic pen.
    const double w = (view.tx + view.ty) * 2.25;
    const QColor c = color(object.selected ? object.selectedColor : object.normalColor);
    // Pen and brush are left changed on return, so callers have to save and restore the painter
    // around this function.
    painter.setPen(solidPen(c, truncated(object.selected ? w * 1.25 : w)));
    painter.setBrush(QBrush(c));
    if (object.points.size() < 2)
        return;
    const double fx1 = view.DevX(object.points[0].x), fy1 = view.DevY(object.points[0].y);
    const double fx2 = view.DevX(object.points[1].x), fy2 = view.DevY(object.points[1].y);
    if (!usable(fx1) || !usable(fy1) || !usable(fx2) || !usable(fy2))
        return;
    const QPoint p1(rounded(fx1), rounded(fy1)), p2(rounded(fx2), rounded(fy2));
    painter.drawLine(p1, p2);
    // The angle comes from the rounded points, so the hit area follows the line as painted.
    const double theta = SegmentAngle(p1.x(), p1.y(), p2.x(), p2.y());
    // The extra factor 2 cancels the 45-degree corners: with tx and ty both 1, n is 5.66 and the
    // area reaches about 4 to each side.
    const double n = std::sqrt(4 * view.tx * 4 * view.ty * 2);
    if (buildRegion)
        setRegion(object, hitPolygon(p1.x(), p1.y(), p2.x(), p2.y(), theta, n, true));
}

void drawWall(C2DWallGeoData& wall, const PlanTransform& view, QPainter& painter, bool buildRegion, bool drawChildren)
{
    // The painter's pen and brush are given back as they were.
    painter.save();
    if (wall.points.size() >= 2) {
        const double x1 = view.DevX(wall.points[0].x), y1 = view.DevY(wall.points[0].y);
        const double x2 = view.DevX(wall.points[1].x), y2 = view.DevY(wall.points[1].y);
        if (usable(x1) && usable(y1) && usable(x2) && usable(y2)) {
            const double dx = x2 - x1, dy = y2 - y1;
            const double theta = SegmentAngle(x1, y1, x2, y2);
            const double a = WallBandHalfWidth(wall, view);
            const QColor c = color(wall.selected ? wall.selectedColor : wall.normalColor);
            painter.setPen(solidPen(c, 1));
            painter.setBrush(QBrush(c));
            // These are the offsets to both sides at right angles to the wall. With theta = 0 and
            // a = 2, sp is 2 and sm is -2, which puts the band's edges 2 above and 2 below the
            // axis.
            const double cp = a * std::cos(theta + kPi / 2), sp = a * std::sin(theta + kPi / 2);
            const double cm = a * std::cos(theta - kPi / 2), sm = a * std::sin(theta - kPi / 2);
            QPolygon band;
            band << QPoint(rounded(x1 + cp), rounded(y1 - sp)) << QPoint(rounded(x1 + dx + cp), rounded(y1 + dy - sp))
                 << QPoint(rounded(x1 + dx + cm), rounded(y1 + dy - sm)) << QPoint(rounded(x1 + cm), rounded(y1 - sm))
                 << QPoint(rounded(x1 + cp), rounded(y1 - sp));
            painter.drawPolygon(band, Qt::WindingFill);
            // The hit area is wider than an unselected band, which makes thin walls easier to
            // pick: with tx and ty both 1, m is 7 and reaches about 4.95 to each side, against
            // 2.83 for an exterior wall's band.
            const double m = truncated(std::sqrt(5 * view.tx * 5 * view.ty * 2));
            if (buildRegion)
                setRegion(wall, hitPolygon(x1, y1, x2, y2, theta, m, false));
        }
    }
    // Windows and doors come after the band so that they lie on top of it. They are drawn even
    // when the wall's own ends could not be placed.
    if (drawChildren) {
        for (auto& w : wall.windows)
            drawMarker(*w, view, painter, buildRegion);
        for (auto& d : wall.doors)
            drawMarker(*d, view, painter, buildRegion);
    }
    painter.restore();
}

// The daylit areas of a space: each polygon runs from a code >= 0 up to the
// next one; polygons of two vertices or fewer are skipped.
void drawDaylit(const C2DSpaceGeoData& space, const PlanTransform& view, QPainter& painter)
{
    const DaylitAreas* d = space.daylit.get();
    // The three lists are indexed together, so lists of unequal length draw nothing.
    if (!d || d->x.size() != d->y.size() || d->x.size() != d->codes.size())
        return;
    const QBrush& daylitBrush = patternBrush(DaylitAreaPatternBitmapID(space.selected, view.background));
    const QBrush& own = patternBrush(FillPatternBitmapID(kCmdSpace, space.selected, space.kindBit, view.background));
    static const QBrush cyan(QColor(0, 255, 255));
    const size_t n = d->codes.size();
    size_t start = 0;
    while (start < n) {
        // Starting one past start guarantees progress, even if the very first code is negative.
        // Codes 0, -1, -1, 4, -1 split into a group of three, which is drawn, and one of two,
        // which is skipped.
        size_t end = start + 1;
        while (end < n && d->codes[end] < 0)
            ++end;
        const size_t g = end - start;
        if (g > 2) {
            QPolygon polygon;
            bool ok = true;
            for (size_t i = start; i < end && ok; ++i) {
                const double x = view.DevX(d->x[i]), y = view.DevY(d->y[i]);
                ok = usable(x) && usable(y);
                polygon << QPoint(truncated(x), truncated(y));
            }
            // One vertex that cannot be placed drops its whole polygon; the groups after it are
            // still handled.
            if (ok) {
                const int code = d->codes[start];
                // Codes 0 and 2 take the daylit pattern and 4 takes cyan. Any other code takes the
                // space's own fill. The outline uses whatever pen the caller has set.
                painter.setBrush(code == 0 || code == 2 ? daylitBrush : code == 4 ? cyan : own);
                painter.drawPolygon(polygon, Qt::WindingFill);
            }
        }
        start = end;
    }
}

void drawSpace(
    C2DSpaceGeoData& space, const PlanTransform& view, QPainter& painter, bool buildRegion, bool drawChildren)
{
    // A filtered space returns before its walls, so they vanish with it: kind bit 4 against a
    // filter of 3 gives 0.
    if ((space.kindBit & view.spaceFilter) == 0 || space.points.empty())
        return;
    painter.save();
    painter.setPen(dottedPen(color(space.normalColor)));
    painter.setBrush(patternBrush(FillPatternBitmapID(kCmdSpace, space.selected, space.kindBit, view.background)));
    QPolygon polygon;
    if (outline(space.points, view, polygon)) {
        painter.drawPolygon(polygon, Qt::WindingFill);
        if (buildRegion)
            setRegion(space, polygon);
    }
    painter.setPen(dottedPen(color(space.normalColor)));
    // The daylit areas go over the space's fill, and the walls are drawn later over both.
    drawDaylit(space, view, painter);
    painter.restore();
    if (!drawChildren)
        return;
    for (auto& wall : space.walls)
        drawWall(*wall, view, painter, buildRegion, drawChildren);
}

void drawFloor(C2DFloorGeoData& floor, const PlanTransform& view, QPainter& painter, bool buildRegion)
{
    // A floor kept only for its spaces has no outline and draws nothing here; the spaces are not
    // reached from this function.
    if (floor.points.empty())
        return;
    painter.save();
    painter.setPen(dottedPen(color(floor.normalColor)));
    painter.setBrush(patternBrush(FillPatternBitmapID(kCmdFloor, floor.selected, 0, view.background)));
    QPolygon polygon;
    if (outline(floor.points, view, polygon)) {
        painter.drawPolygon(polygon, Qt::WindingFill);
        if (buildRegion)
            setRegion(floor, polygon);
    }
    painter.restore();
}

} // namespace

double WallBandHalfWidth(const C2DGeoData& wall, const PlanTransform& view)
{
    // With tx and ty both 1 this gives 2 for an interior wall and 2.83 for any other, or 3.5 and
    // 4.95 when selected. It is half the band's width, as drawWall applies it to each side of the
    // axis.
    double a = wall.command == kCmdInteriorWall ? std::sqrt(2 * view.tx * 2 * view.ty)
                                                : std::sqrt(2 * 2 * view.tx * 2 * view.ty);
    if (wall.selected)
        a *= 1.75;
    return a;
}

void DrawObject(C2DGeoData& object, const PlanTransform& view, QPainter& painter, bool buildRegion, bool drawChildren)
{
    if (auto* floor = dynamic_cast<C2DFloorGeoData*>(&object))
        drawFloor(*floor, view, painter, buildRegion);
    else if (auto* space = dynamic_cast<C2DSpaceGeoData*>(&object))
        drawSpace(*space, view, painter, buildRegion, drawChildren);
    else if (auto* wall = dynamic_cast<C2DWallGeoData*>(&object))
        drawWall(*wall, view, painter, buildRegion, drawChildren);
    else {
        // Windows and doors end up here. drawMarker does not restore the painter itself, hence the
        // save around it.
        painter.save();
        drawMarker(object, view, painter, buildRegion);
        painter.restore();
    }
}

void DrawReferencePoints(const C2DSpaceGeoData& space, const PlanTransform& view, QPainter& painter)
{
    if (space.referencePointCount <= 0 || (space.kindBit & view.spaceFilter) == 0 || space.points.empty())
        return;
    painter.save();
    painter.setPen(solidPen(color(space.selected ? space.refPointSelectedColor : space.refPointNormalColor), 1));
    const QImage markerImage = GeometryBitmap(ReferencePointMarkerID(space.selected, view.background));
    // Both points share this angle, which was read from the first block. It is in radians,
    // clockwise from straight up: 0 puts the arrow tip above the point, pi/2 to its right.
    const double az = space.viewAzimuth;
    for (int i = 0; i < std::min(space.referencePointCount, 2); ++i) {
        const float* block = i == 0 ? space.referencePoint1 : space.referencePoint2;
        // A missing block skips only its own point, so the second can still be drawn without the
        // first.
        if (!block)
            continue;
        const double fx = view.DevX(block[0]), fy = view.DevY(block[1]);
        if (!usable(fx) || !usable(fy) || !std::isfinite(az))
            continue;
        const int xp = truncated(fx), yp = truncated(fy);
        painter.drawImage(QPoint(xp - 2, yp - 2), markerImage);
        const QPoint tip(
            truncated(xp + view.arrowLength * std::sin(az)), truncated(yp - view.arrowLength * std::cos(az)));
        painter.drawLine(QPoint(xp, yp), tip);
        // The arrowhead: two strokes back from the tip, 30 degrees either side.
        for (const double side : {-kPi / 6, kPi / 6}) {
            // Adding pi turns the direction back toward the point. With az = 0, a head length of 7
            // and the tip at 100, 100, the strokes end at 103, 106 and 96, 106.
            const double back = az + kPi + side;
            painter.drawLine(tip,
                QPoint(truncated(tip.x() + view.arrowHeadLength * std::sin(back)),
                    truncated(tip.y() - view.arrowHeadLength * std::cos(back))));
        }
    }
    painter.restore();
}

void DrawArea(C2DSpaceGeoData& space, QPainter& painter, const FloorLayout& layout, float scale, const QBrush* brush,
    bool drawPlenum, int background)
{
    if (space.points.empty())
        return;
    QPolygon polygon;
    for (size_t i = 0; i <= space.points.size(); ++i) {
        const QV2DPoint& p = space.points[i % space.points.size()];
        // Coordinates are first taken relative to the layout's left and bottom edges, then scaled.
        const double x = (p.x - layout.left) * scale, y = (p.y - layout.bottom) * scale;
        if (!usable(x) || !usable(y))
            return;
        // Subtracting from the scaled height flips y, so larger plan values lie higher. With
        // height 100, scale 0.5 and offsetY 10, a vertex 40 above the bottom lands at 60 - 20 =
        // 40, and one on the bottom at 60.
        polygon << QPoint(
            truncated(x) + layout.offsetX, truncated(layout.height * scale + layout.offsetY) - truncated(y));
    }
    painter.save();
    painter.setPen(dottedPen(color(space.normalColor)));
    painter.setBrush(
        brush ? *brush : patternBrush(FillPatternBitmapID(kCmdSpace, space.selected, space.kindBit, background)));
    // This is an equality test and not a mask, so a space of unknown kind (-1) is painted although
    // its plenum bit is set.
    if (space.kindBit != kKindPlenum || drawPlenum)
        painter.drawPolygon(polygon, Qt::WindingFill);
    painter.restore();
    // The region is stored even for a plenum left unpainted, so such a space can still be hit.
    setRegion(space, polygon);
}

QPainterPath HitPath(const C2DGeoData& object)
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    // An object without a region gives an empty path, which contains no point, so HitTest returns
    // false for it.
    if (!object.hasHitRegion || object.hitRegion.empty())
        return path;
    QPolygon polygon;
    for (const WndPoint& p : object.hitRegion)
        polygon << QPoint(p.x, p.y);
    path.addPolygon(QPolygonF(polygon));
    path.closeSubpath();
    return path;
}

// The path is rebuilt on each call; a caller testing many points against one object can keep the
// result of HitPath instead.
bool HitTest(const C2DGeoData& object, QPoint point) { return HitPath(object).contains(QPointF(point)); }

}
