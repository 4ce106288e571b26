// The "Vertex Listing" bar: the vertices of the polygon being edited in a
// grid of X and Y columns, one row per vertex and one empty row after them
// for typing a new vertex, under two lines of coordinates.
#pragma once

#include "talvane/geometry/Z2Polygon.h"
#include "talvane/uikit/QVGridCtrl.h"

#include <QDockWidget>

class QLabel;

// Control IDs of the bar's children.
inline constexpr int kVertexGridID = 32927;
inline constexpr int kPolygonCoordsID = 32928;
inline constexpr int kFloorCoordsID = 32929;

class CPolygonVertexBar : public QDockWidget
{
    Q_OBJECT
public:
    explicit CPolygonVertexBar(QWidget* parent = nullptr);

    // Fills the rows with the polygon's vertices and opens the row after
    // them for typing; with clear every row is emptied and closed first.
    void ShowVertices(const talvane::geometry::CZ2Polygon& polygon, bool clear);
    talvane::CQVGridCtrl& Grid() { return *m_grid; }
    void SetTexts(const QString& polygonCoords, const QString& floorCoords);
    QString PolygonCoordsText() const;
    QString FloorCoordsText() const;

private:
    talvane::CQVGridCtrl* m_grid;
    QLabel* m_polygonCoords;
    QLabel* m_floorCoords;
};
