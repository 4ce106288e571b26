/*
 * Builds the docked vertex grid under its two coordinate lines and refills it from a polygon on
 * request. The constructor lays out a heading row and one locked row for each vertex the polygon
 * may hold. ShowVertices then writes the coordinates and unlocks the cells that may be typed in.
 * The polygon itself is only read here.
 */
#include "talvane/planview/PolygonVertexBar.h"

#include <QFontMetrics>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

using talvane::GVIS_READONLY;
using talvane::geometry::kVertexLimit;

CPolygonVertexBar::CPolygonVertexBar(QWidget* parent)
    : QDockWidget(QStringLiteral("Vertex Listing"), parent), m_grid(new talvane::CQVGridCtrl),
      m_polygonCoords(new QLabel(QStringLiteral("Polygon Coords: "))),
      m_floorCoords(new QLabel(QStringLiteral("Floor Coords: ")))
{
    // QMainWindow's saveState and restoreState find a dock by its object name, so a new name loses
    // the stored position.
    setObjectName(QStringLiteral("CPolygonVertexBar"));
    setAllowedAreas(Qt::LeftDockWidgetArea);
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(4, 4, 4, 4);
    const QFontMetrics metrics(font());
    // Sizes below are meant for a 7 x 16 character cell and grow with the font: an average width
    // of 14 gives tx = 2 and columns of 122, 124 and 124.
    const double tx = metrics.averageCharWidth() / 7.0;
    const double ty = metrics.height() / 16.0;
    for (QLabel* label : {m_polygonCoords, m_floorCoords}) {
        label->setWordWrap(false);
        label->setMinimumHeight(static_cast<int>(18 * ty));
        layout->addWidget(label);
    }
    m_grid->SetDlgCtrlID(kVertexGridID);
    m_grid->SetColumnCount(3);
    // Row 0 is the heading, so vertex i sits in row i + 1 and the last possible one in row
    // kVertexLimit.
    m_grid->SetRowCount(kVertexLimit + 1);
    m_grid->SetFixedRowCount(1);
    m_grid->SetFixedColumnCount(1);
    const int widths[3] = {61, 62, 62};
    for (int c = 0; c < 3; ++c)
        m_grid->SetColumnWidth(c, static_cast<int>(widths[c] * tx));
    for (int r = 1; r <= kVertexLimit; ++r)
        for (int c = 0; c < 3; ++c) {
            m_grid->SetItemState(r, c, m_grid->GetItemState(r, c) | GVIS_READONLY);
            if (c > 0)
                m_grid->SetItemFormat(r, c, talvane::DT_CENTER);
        }
    m_grid->SetItemText(0, 1, QStringLiteral("X"));
    m_grid->SetItemText(0, 2, QStringLiteral("Y"));
    m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->setMinimumSize(static_cast<int>(200 * tx), static_cast<int>(200 * ty));
    layout->addWidget(m_grid, 1);
    setWidget(body);
}

// Without clear, rows beyond the new count keep their old text and stay unlocked, so pass true
// when the polygon may have lost vertices.
void CPolygonVertexBar::ShowVertices(const talvane::geometry::CZ2Polygon& polygon, bool clear)
{
    if (clear)
        for (int r = 1; r <= kVertexLimit; ++r)
            for (int c = 0; c < 3; ++c) {
                m_grid->SetItemText(r, c, QString());
                m_grid->SetItemState(r, c, m_grid->GetItemState(r, c) | GVIS_READONLY);
            }
    const int n = std::min(polygon.GetVertexCount(), kVertexLimit);
    for (int i = 0; i < n; ++i) {
        const int r = i + 1;
        const auto& v = polygon.Vertices()[i];
        m_grid->SetItemText(r, 0, QStringLiteral("Vert. %1").arg(r));
        m_grid->SetItemText(r, 1, QString::asprintf("%.1f", v.x));
        m_grid->SetItemText(r, 2, QString::asprintf("%.1f", v.y));
        for (int c = 1; c <= 2; ++c)
            m_grid->SetItemState(r, c, m_grid->GetItemState(r, c) & ~GVIS_READONLY);
    }
    // Four vertices open row 5. A full polygon has no such row: n + 1 would lie past the end of
    // the grid.
    if (n < kVertexLimit)
        for (int c = 1; c <= 2; ++c)
            m_grid->SetItemState(n + 1, c, m_grid->GetItemState(n + 1, c) & ~GVIS_READONLY);
    m_grid->Refresh();
}

void CPolygonVertexBar::SetTexts(const QString& polygonCoords, const QString& floorCoords)
{
    m_polygonCoords->setText(polygonCoords);
    m_floorCoords->setText(floorCoords);
}

QString CPolygonVertexBar::PolygonCoordsText() const { return m_polygonCoords->text(); }
QString CPolygonVertexBar::FloorCoordsText() const { return m_floorCoords->text(); }
