/*
 * Paints a polygon from the window positions cached in its vertices. DrawPolygon and FillPolygon
 * first refresh those positions through the polygon's view and draw nothing without one, while
 * DrawPendingPoint uses them as they stand. In edit mode DrawPolygon layers edges, vertex marks,
 * the selected vertex and finally the rubber band; otherwise it draws an outline with small marks.
 * Both of these restore the painter's state, whereas FillPolygon paints with whatever pen and
 * brush the caller has set.
 */
#include "talvane/geometry/PolygonDraw.h"

#include <QPainter>
#include <QPolygon>

namespace talvane::geometry {

namespace {

const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);
const QColor kGrey(128, 128, 128);
const QColor kDarkRed(128, 0, 0);
const QColor kCyan(0, 255, 255);
const QColor kYellow(255, 255, 0);

QPoint wnd(const Z2Vertex& v) { return QPoint(v.wx, v.wy); }

void diamond(QPainter& p, QPoint c, int h)
{
    // A polyline does not close itself, so the top point is repeated. For h = 3 about (10, 10) the
    // corners are (10, 7), (13, 10), (10, 13) and (7, 10).
    const QPoint pts[] = {
        {c.x(), c.y() - h}, {c.x() + h, c.y()}, {c.x(), c.y() + h}, {c.x() - h, c.y()}, {c.x(), c.y() - h}};
    p.drawPolyline(pts, 5);
}

// A blue circle filled in the colour with a small cross.
void circleMark(QPainter& p, QPoint c, const QColor& fill)
{
    p.setPen(QPen(kBlue, 1));
    p.setBrush(fill);
    // A QRect made from two points includes both, so the box is 9 pixels wide and centred on c.
    // The pen and brush stay changed for the caller to restore.
    p.drawEllipse(QRect(QPoint(c.x() - 4, c.y() - 4), QPoint(c.x() + 4, c.y() + 4)));
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(QPoint(c.x(), c.y() - 1), QPoint(c.x(), c.y() + 1));
    p.drawLine(QPoint(c.x() + 1, c.y()), QPoint(c.x() - 1, c.y()));
}

} // namespace

void DrawPendingPoint(const CZ2Polygon& polygon, QPainter& painter)
{
    const int n = polygon.GetVertexCount();
    const int sel = polygon.selectedVertex;
    if (sel < 0 || sel >= n || !polygon.hasPendingPoint)
        return;
    const auto& v = polygon.Vertices();
    const QPoint pending(polygon.pendingWndX, polygon.pendingWndY);
    painter.save();
    // An inserted vertex will follow the selected one, so the band joins the selected vertex and
    // its successor. A moved vertex keeps its neighbours, so the band joins those: with 4 vertices
    // and vertex 0 selected, they are 3 and 1.
    if (polygon.insertMode) {
        painter.setPen(QPen(kBlue, 1));
        painter.drawLine(wnd(v[sel]), pending);
        if (n > 1) {
            painter.setPen(QPen(kRed, 1));
            painter.drawLine(wnd(v[(sel + 1) % n]), pending);
        }
        circleMark(painter, pending, kCyan);
    } else {
        painter.setPen(QPen(kBlue, 1));
        painter.drawLine(wnd(v[(sel + n - 1) % n]), pending);
        if (n > 1) {
            painter.setPen(QPen(kRed, 1));
            painter.drawLine(wnd(v[(sel + 1) % n]), pending);
        }
    }
    painter.restore();
}

void DrawPolygon(CZ2Polygon& polygon, QPainter& painter, int style, const PolygonPens& pens)
{
    const int n = polygon.GetVertexCount();
    if (n == 0 || !polygon.view)
        return;
    polygon.UpdateWindowPositions();
    const auto& v = polygon.Vertices();
    painter.save();
    painter.setBrush(Qt::NoBrush);
    if (polygon.editMode) {
        // Must follow UpdateWindowPositions, because the window bounds are built from the cached
        // positions.
        polygon.UpdateExtents();
        const int sel = polygon.selectedVertex;
        if (n >= 2) {
            // An open outline has no edge from the last vertex back to the first.
            const int edges = polygon.closed ? n : n - 1;
            for (int i = 0; i < edges; ++i) {
                const int j = (i + 1) % n;
                QPen pen(kRed, 1);
                if (polygon.hasPendingPoint) {
                    // Dashes mark the edges the pending point would replace. With vertex 2 of 4
                    // selected, inserting dashes only 2-3, while moving dashes both 1-2 and 2-3.
                    if (i == sel || (!polygon.insertMode && j == sel))
                        pen.setStyle(Qt::DashLine);
                } else if (j == sel) {
                    pen.setColor(kBlue);
                }
                painter.setPen(pen);
                painter.drawLine(wnd(v[i]), wnd(v[j]));
            }
        }
        for (int i = 0; i < n; ++i) {
            // The selected vertex is left for after the loop, so its circle lies over neighbouring
            // marks.
            if (i == sel)
                continue;
            const QPoint c = wnd(v[i]);
            painter.setPen(QPen(kRed, 1));
            for (int h = 1; h <= 3; ++h)
                diamond(painter, c, h);
            painter.setPen(QPen(kDarkRed, 1));
            diamond(painter, c, 4);
            painter.setPen(QPen(Qt::black, 1));
            painter.drawPoint(c);
        }
        if (sel >= 0 && sel < n)
            circleMark(painter, wnd(v[sel]), polygon.insertMode ? kCyan : kYellow);
        // Drops the fill brush set by circleMark before the band is drawn with its own saved
        // state.
        painter.restore();
        DrawPendingPoint(polygon, painter);
        return;
    }
    if (pens.autoTracing) {
        painter.restore();
        return;
    }
    painter.setPen(QPen(style == 0 ? kGrey : style == 1 ? pens.footprint : pens.zone, 1));
    QPolygon outline;
    for (const Z2Vertex& p : v)
        outline << wnd(p);
    // drawPolygon joins the last point to the first whatever the closed flag says; the brush is
    // off, so nothing is filled.
    painter.drawPolygon(outline);
    for (const Z2Vertex& p : v) {
        const QPoint c = wnd(p);
        painter.setPen(QPen(kGrey, 1));
        // Grey dots cover the 3 by 3 block except its centre, which is painted black below.
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (dx != 0 || dy != 0)
                    painter.drawPoint(c + QPoint(dx, dy));
        for (const QPoint d : {QPoint(2, 0), QPoint(-2, 0), QPoint(0, 2), QPoint(0, -2)})
            painter.drawPoint(c + d);
        painter.setPen(QPen(Qt::black, 1));
        painter.drawPoint(c);
        if (style == 0) {
            painter.setPen(QPen(kBlue, 1));
            diamond(painter, c, 3);
        }
    }
    painter.restore();
}

void FillPolygon(CZ2Polygon& polygon, QPainter& painter)
{
    if (!polygon.view || polygon.GetVertexCount() == 0)
        return;
    polygon.UpdateWindowPositions();
    QPolygon outline;
    for (const Z2Vertex& p : polygon.Vertices())
        outline << wnd(p);
    painter.drawPolygon(outline);
}

}
