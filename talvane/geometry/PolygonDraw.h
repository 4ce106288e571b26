// Drawing of an editable polygon in the shape view: edges, vertex marks,
// the selected vertex and the rubber band to the pending point while it is
// edited, or a plain outline while it is only shown as a background.
#pragma once

#include "talvane/geometry/Z2Polygon.h"

#include <QColor>

class QPainter;

namespace talvane::geometry {

// The pens the shape view and the shell supply.
struct PolygonPens
{
    QColor footprint{100, 160, 220}; // [preferences] WizBackgroundFootprintColorR/G/B
    QColor zone{100, 180, 240}; // [preferences] WizBackgroundZoneColorR/G/B
    bool autoTracing = false; // the view's automatic tracing is active
};

// Recomputes the window positions, then draws (style 0 grey, 1 footprint,
// other zone colours when not in edit mode).
void DrawPolygon(CZ2Polygon& polygon, QPainter& painter, int style, const PolygonPens& pens = {});
// The rubber band from the selected vertex to the pending point.
void DrawPendingPoint(const CZ2Polygon& polygon, QPainter& painter);
// Fills the polygon with the painter's pen and brush.
void FillPolygon(CZ2Polygon& polygon, QPainter& painter);

}
