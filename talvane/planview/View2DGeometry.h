// The plan tab of the Building Shell module: one floor of the building seen
// from above. In plan mode the floor's 2-D objects (floor, spaces, walls,
// windows, doors) are fitted to the window; in shape mode the floor's
// polygons lie over a grid with axis lines and an optional drawing from a
// DXF file under them, with scroll bars, zoom and pan. The view owns the
// program's shape transform while it draws and hands its four conversion
// functions to the drawing it shows.
#pragma once

#include "BufferMemDC.h"
#include "DocumentGeometry.h"
#include "PlanViewMath.h"

#include "geometry/GeoDraw.h"
#include "geometry/Z2Polygon.h"
#include "talvane/uikit/WindowMessage.h"
#include "talvane/workspace/ViewMainTab.h"

#include <QAbstractScrollArea>

#include <functional>
#include <memory>
#include <vector>

namespace talvane::planview {

// Where the view takes the BDL model's geometry from (a new source after
// each rebuild of the model).
using GeometrySourceFactory = std::function<std::unique_ptr<geometry::GeometrySource>()>;

// Registers the plan view as the plan tab of the Building Shell module.
// modelReady (may be empty) says whether the BDL model may be read now.
void RegisterPlanTab(GeometrySourceFactory sources, std::function<bool()> modelReady = {});

}

class CView2DGeometry : public QAbstractScrollArea, public talvane::workspace::MainTabPage
{
    Q_OBJECT
public:
    CView2DGeometry(talvane::planview::CDocumentGeometry& document, talvane::planview::GeometrySourceFactory sources,
        QWidget* parent = nullptr);
    ~CView2DGeometry() override;

    void SetModelReady(std::function<bool()> ready) { m_modelReady = std::move(ready); }

    // ---- Modes -------------------------------------------------------------
    // Shape mode (the program-wide switch) on or off.
    void SetShapeMode(bool on);
    bool ShapeMode() const;
    // The space kinds shown (1 conditioned, 2 unconditioned, 4 plenums).
    void SetSpaceFilter(int mask);
    int SpaceFilter() const { return m_spaceFilter; }

    // ---- Drawing -----------------------------------------------------------
    // Draws at once into an image of the viewport's size (what the screen
    // shows) and returns it.
    QImage Grab();
    // Draws the view straight onto a printer's painter within page.
    void Print(QPainter& painter, const QRect& page);
    // The geometry changed: the floors are read again at the next drawing.
    void OnGeometryChanged();
    const talvane::planview::PlanFit& Fit() const { return m_fit; }
    talvane::planview::CBufferMemDC& Buffer() { return m_buffer; }
    // While set (a vertex is dragged) the shape view draws through the
    // buffer when the preference Buffered2DPolygonView is on.
    void SetBufferedDraw(bool on) { m_bufferedDraw = on; }
    void SetBufferedPreference(bool on) { m_bufferedPreference = on; }

    // ---- Shape mode window -------------------------------------------------
    // Picks the grid and window for the floor's polygons and sets the
    // transform from it (the stored window stays when nothing has vertices).
    void ComputeShapeExtents();
    const talvane::planview::GridWindow& StoredWindow() const { return m_window; }
    float GridResolution() const { return m_window.resolution; }
    int GridPixelStep() const { return m_gridPixelStep; }
    // Zooms by f about the window centre (the drawing alone with CadOnly).
    void ZoomBy(float f);
    // Pans as a drag from p0 to p1 does (the drawing alone with CadOnly).
    void PanBy(QPoint p0, QPoint p1);
    void SetCadOnly(bool on) { m_cadOnly = on; }
    bool CadOnly() const { return m_cadOnly; }
    bool ScrollBarsShown() const;
    float TotalWidthUnits() const { return m_totalWidthUnits; }
    float TotalHeightUnits() const { return m_totalHeightUnits; }
    // Model coordinates of the window centre.
    QPointF Centre() const;

    // ---- Drawing under the plan --------------------------------------------
    // Attaches the drawing of the active floor (none when the floor has no
    // drawing assigned).
    void AttachCADDrawing();
    quillet::CadDrawing* Drawing() const { return m_drawing; }
    // Reads a drawing file and lays it under the active floor; false (the
    // previous drawing stays) when it cannot be read.
    bool OpenCADDrawing(const QString& path);
    // The command "Open Drawing File..." with its file dialog.
    void OnOpenCADDrawing();
    void OnCADLayers();

    talvane::LRESULT Relay(unsigned message, talvane::WPARAM wParam, talvane::LPARAM lParam);

protected:
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void DrawView(QPainter& painter, const QRect& area, bool printing);
    void DrawPlan(QPainter& painter, const QRect& area, bool printing);
    void DrawModel(QPainter& painter, const talvane::geometry::PlanTransform& view);
    void DrawShapeView(QPainter& painter, const QRect& area);
    void DrawGrid(QPainter& painter, const QRect& area);
    bool BuildGeometry();
    void LoadShapePolygons();
    void InitShapeTransform();
    void UpdateScrollBars();
    void RecomputeCentre();
    talvane::geometry::PlanTransform PlanView() const;

    talvane::planview::CDocumentGeometry& m_document;
    talvane::planview::GeometrySourceFactory m_sources;
    std::unique_ptr<talvane::geometry::GeometrySource> m_source;
    std::function<bool()> m_modelReady;
    talvane::MessageMap m_messages;

    int m_spaceFilter = 7;
    talvane::planview::PlanFit m_fit;
    talvane::planview::CBufferMemDC m_buffer;
    bool m_bufferedDraw = false;
    bool m_bufferedPreference = true;

    // Shape mode.
    std::unique_ptr<talvane::geometry::ShapeTransform> m_shapeTransform;
    talvane::geometry::CZ2Polygon m_floorPolygon;
    std::vector<talvane::geometry::CZ2Polygon> m_spacePolygons;
    int m_loadedFloor = -1;
    bool m_needExtents = true;
    talvane::planview::GridWindow m_window;
    bool m_windowSet = false;
    float m_viewScale = 0.0f;
    float m_originX = 0.0f;
    float m_originY = 0.0f;
    int m_gridPixelStep = 0;
    bool m_showGrid = true;
    float m_totalLeft = 0.0f; // model x of the scroll range's left edge
    float m_totalTop = 0.0f; // model y of the scroll range's top edge
    float m_totalWidthUnits = 0.0f;
    float m_totalHeightUnits = 0.0f;
    float m_centreX = 0.0f;
    float m_centreY = 0.0f;
    bool m_scrolling = false;
    bool m_cadOnly = false;
    QPoint m_dragFrom;
    bool m_dragging = false;

    quillet::CadDrawing* m_drawing = nullptr;
};
