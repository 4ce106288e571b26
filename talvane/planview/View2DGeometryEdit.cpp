// The shape view's interaction: mouse modes, picking and dragging vertices
// with snapping, edit mode with its bars, saving with its checks, the vertex
// commands, the right-click menus and the status texts.
#include "talvane/planview/DlgChildVertexLocation.h"
#include "talvane/planview/PlanDaylighting.h"
#include "talvane/planview/PolygonVertexBar.h"
#include "talvane/planview/ShapeBars.h"
#include "talvane/planview/View2DGeometry.h"

#include "talvane/planview/DlgAutoPlot.h"

#include "common/MessageBox.h"
#include "common/ProgramSettings.h"
#include "common/UIStringData.h"
#include "talvane/geometry/GeoDraw.h"
#include "talvane/geometry/GeoMenu.h"
#include "talvane/services/DisplayState.h"
#include "talvane/uikit/EditFunnel.h"
#include "talvane/workspace/TreeViewProject.h"

#include <QActionGroup>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolBar>

#include <algorithm>
#include <cmath>

using namespace talvane;
using namespace talvane::planview;
using talvane::geometry::CZ2Polygon;

namespace {

constexpr const char* kShapeErrorCaption = "Shape Data Error";
// The band along the window's edges where a drag scrolls the view, and the
// scroll step.
constexpr double kScrollBand = 0.05;
// With a tick every 50 ms, a step of 40 pixels scrolls by at most 800 pixels a second along each
// axis.
constexpr int kScrollStep = 40;
constexpr int kAutoScrollMs = 50;

// The active object's polygon can be edited here for these three commands. OnEditShape(),
// CommandEnabled() and OnDataChanged() share the test, so a command added here reaches them
// together.
bool editableCommand(int command)
{
    return command == kSpaceCommand || command == kPolygonCommand || command == kFloorCommand;
}

// In window pixels, since the vertex search in ShapePress() compares window positions.
int selectionRadius() { return GetINIInt("preferences", "ShapeVertexSelectionRadius", 5); }

// A missing string becomes an empty QString, so callers need no null test.
QString UIStringText(int group, int index)
{
    const char* text = GetUIString(group, index);
    return text ? QString::fromUtf8(text) : QString();
}

// The main window's status bar, when the view lies in one.
void ShowStatusText(QWidget* view, const QString& text)
{
    // Does nothing when the view's top-level window is not a QMainWindow. Where it is one,
    // statusBar() creates the bar if there was none.
    if (auto* frame = qobject_cast<QMainWindow*>(view->window()))
        frame->statusBar()->showMessage(text);
}

} // namespace

// An unknown code gives an empty text and not null, because callers build std::string messages
// straight from the result.
const char* talvane::planview::ShapeDataErrorText(int code)
{
    switch (code) {
    case kShapeTooFewVertices:
        return "Cannot allow less than three vertices.";
    case kShapeIntersects:
        return "This vertex causes an intersection with another shape segment.";
    case kShapeClockwise:
        return "Shape vertices must be ordered in a counter-clockwise direction.";
    case kShapeNotPosted:
        return "Unable to post data to BDL.";
    case kShapeNoNewZone:
        return "Unable to create new wizard zone.";
    default:
        return "";
    }
}

// Works from the passed state alone and touches no view. The ids come back in ShowShapeMenu(),
// which treats id 0 as a separator, so an entry without an id cannot be chosen.
std::vector<ShapeMenuItem> talvane::planview::BuildShapeMenu(const ShapeMenuState& s)
{
    std::vector<ShapeMenuItem> items;
    auto add = [&](int id, const char* text, bool enabled = true, bool checkable = false, bool checked = false) {
        // The item holds checked before checkable, while this helper takes them the other way
        // round; swapping them would compile without complaint.
        items.push_back({id, QString::fromUtf8(text), enabled, checked, checkable});
    };
    auto separator = [&] { items.push_back({}); };
    add(9, "View Properties...");
    separator();
    add(1, "Select", true, true, s.mouseMode == kMouseSelect);
    add(2, "Pan", true, true, s.mouseMode == kMousePan);
    add(3, "Zoom", true, true, s.mouseMode == kMouseZoom);
    add(4, "Affect Drawing Only", s.drawingHasLayers, true, s.cadOnly);
    separator();
    // Opening a drawing and working on its properties or layers exclude each other: the first is
    // offered while no layers are loaded, the other two once there are some.
    add(5, "Open Drawing File...", !s.drawingHasLayers);
    add(6, "Drawing Properties...", s.drawingHasLayers);
    add(7, "Drawing Layers...", s.drawingHasLayers);
    if (!s.hosted) {
        separator();
        add(8, "Switch to 2-D View");
    }
    // The tracer's corrections, only while a tracer exists: a finished trace
    // (state 88) has none left to ask.
    if (s.autoPlotState > 0 && s.mouseMode == kMouseSelect && s.tracer.exists) {
        // In state 99 the single-corner and piece corrections stay disabled, and item 15 shows a
        // different text.
        const bool colinear = s.autoPlotState == 99;
        separator();
        bool e12 = false, e13 = false, e14 = false, e16 = false, e17 = false, c17 = false;
        if (!colinear) {
            e12 = s.tracer.hasSteps;
            // One thing under the cursor decides, in this order: a corner, a dead end, a free
            // piece, an ignored piece. A corner that lies on a dead-end piece therefore enables
            // items 13 and 14 but not 16.
            if (s.tracer.cornerUnderCursor)
                e13 = e14 = true;
            else if (s.tracer.deadEndUnderCursor)
                e16 = true;
            else if (s.tracer.freePieceUnderCursor)
                e17 = true;
            else if (s.tracer.ignoredPieceUnderCursor)
                e17 = c17 = true;
        }
        items.push_back({12, UIStringText(49, 82), e12});
        items.push_back({13, UIStringText(49, 83), e13});
        items.push_back({14, UIStringText(49, 84), e14});
        items.push_back({15, UIStringText(49, colinear ? 88 : 85), true});
        items.push_back({17, UIStringText(49, 87), e17, c17, true});
        items.push_back({16, UIStringText(49, 86), e16});
        items.push_back({18, UIStringText(49, 80), true, s.tracer.markDeadEnds, true});
    }
    return items;
}

// ---- Model and active polygon ------------------------------------------------------

void CView2DGeometry::SetPolygonModel(std::shared_ptr<BDLPolygonModel> model, PolygonKeywords keywords)
{
    // The active polygon is not reloaded here; it keeps what it held until
    // SetActivePolygonSource() reads from the new model.
    m_model = std::move(model);
    m_keywords = keywords;
}

// Loads a component's polygon from the model into m_active. Edits not yet saved are lost, because
// the history goes first, so callers have to ask or save before. A reference of 0 or less, or no
// model, empties the polygon and returns false.
bool CView2DGeometry::SetActivePolygonSource(int reference)
{
    m_activeSource = reference;
    m_active.ClearHistory();
    m_activeValid = false;
    if (!m_model || reference <= 0) {
        m_active.Reset();
        viewport()->update();
        return false;
    }
    const int command = m_model->CommandOf(reference);
    // A space's outline is loaded placed on the floor, turned and shifted, and SaveEditedShape()
    // takes the placement out again before writing.
    const bool placed = command == kSpaceCommand;
    m_activeValid = LoadBDLPolygon(m_active, *m_model, m_keywords, reference, placed);
    // The polygon borrows the transform through a plain pointer. It is set again after each load
    // or reset done in this class.
    m_active.view = m_shapeTransform.get();
    // Two vertices make just a line; from three on there is an outline to close.
    m_active.closed = m_active.GetVertexCount() > 2;
    if (!m_activeValid)
        m_active.Reset();
    UpdateCommandUI();
    viewport()->update();
    return m_activeValid;
}

// Makes a zone of the building database the active polygon, or starts an empty one when the number
// is past the last zone. Passing -1 asks for a new zone. Returns false without a wizard, or when
// the current edits could not be saved, and then the old zone stays active.
bool CView2DGeometry::SetActiveZone(int zone)
{
    if (!m_wizard)
        return false;
    if (zone == -1) {
        zone = m_wizard->ZoneCount() + 1;
        // A new zone with unsaved edits already holds the next number, and the save below is about
        // to create it. With 3 zones stored and zone 4 in progress, the new one becomes 5.
        if (m_activeValid && m_active.CanUndo() && m_active.source >= zone)
            zone = m_active.source + 1;
    }
    if (zone <= 0)
        zone = 1;
    // Switching zones saves pending edits without a question. A failed save stops the switch, so
    // the shape can still be corrected.
    if (m_activeValid && m_active.CanUndo() && !SaveEditedShape())
        return false;
    // Makes the next ExitEditMode() read the polygon from the database again.
    m_needRebuild = true;
    m_wizardReload = true;
    m_activeZone = zone;
    m_active.ClearHistory();
    if (zone <= m_wizard->ZoneCount()) {
        m_activeValid = LoadWizardPolygon(m_active, *m_wizard, zone);
    } else {
        // A new zone: drawn from its first click.
        m_active.Reset();
        // Nothing was loaded, so the fields a load would fill are set by hand. The source past
        // ZoneCount() is what later tells SaveEditedShape() to create the zone.
        m_active.fromDatabase = true;
        m_active.source = zone;
        m_activeValid = true;
    }
    m_active.view = m_shapeTransform.get();
    m_active.editMode = m_editState == kEditing;
    m_active.selectedVertex = -1;
    RefreshVertexBar(true);
    UpdateCommandUI();
    viewport()->update();
    return true;
}

// ---- Transform --------------------------------------------------------------------

void CView2DGeometry::SyncTransform()
{
    // Extents are worked out from the shape polygons, so these are loaded first.
    LoadShapePolygons();
    if (m_needExtents || !m_windowSet)
        ComputeShapeExtents();
    // The transform is shared, so its values are written again before conversions rather than
    // trusted to be this view's from an earlier call.
    auto& t = SharedShapeTransform();
    t.ViewOriginX = m_originX;
    t.ViewOriginY = m_originY;
    t.ViewScale = m_viewScale;
    // The last pixel row: a viewport 600 pixels high has its bottom at 599.
    t.ViewBottom = viewport()->height() - 1;
}

QPointF CView2DGeometry::WindowToModel(QPoint p)
{
    SyncTransform();
    return {WndXToDiag(p.x()), WndYToDiag(p.y())};
}

QPoint CView2DGeometry::ModelToWindow(double x, double y)
{
    SyncTransform();
    // The conversion takes floats, which hold about seven significant digits; a large coordinate
    // loses its last decimals on the way to a pixel.
    return {DiagXToWnd(static_cast<float>(x)), DiagYToWnd(static_cast<float>(y))};
}

void CView2DGeometry::ApplySnapDefaults(double cadRadius, double polygonRadius)
{
    // The diagram data's rule lists pick the radii and the order; the view
    // loads no background shell, so the rules see none.
    m_snap = DefaultSnaps(m_settings.get(), m_editKind == kEditFootprint, false, cadRadius, polygonRadius, m_snap);
}

// Offers the snap rules the floor outline, the space outlines, the drawing when it can convert
// window points, and the grid. The polygon being edited is not added itself. The sources hold
// pointers to members, so they serve this one call.
std::optional<SnapHit> CView2DGeometry::SnapAt(QPoint p)
{
    SyncTransform();
    SnapSources sources;
    sources.polygons.push_back(&m_floorPolygon);
    for (const auto& space : m_spacePolygons)
        sources.polygons.push_back(&space);
    if (m_drawing && m_drawing->hasWindowFunctions()) {
        sources.drawing = m_drawing;
        const quillet::CadPoint c = m_drawing->WndToCad(p.x(), p.y());
        sources.cadX = c.x;
        sources.cadY = c.y;
    }
    sources.gridResolution = m_window.resolution;
    sources.gridPixelStep = m_gridPixelStep;
    SnapTransform transform{[](double x) { return DiagXToWnd(static_cast<float>(x)); },
        [](double y) { return DiagYToWnd(static_cast<float>(y)); }, m_viewScale};
    // The snap rules get the point twice, in window pixels and in model units.
    const QPointF m(WndXToDiag(p.x()), WndYToDiag(p.y()));
    return SnapPoint(p.x(), p.y(), m.x(), m.y(), m_snap, sources, transform);
}

// ---- Mouse modes ------------------------------------------------------------------

namespace {
// The zoom cursor (cursor 565): a magnifying glass with its hot spot at the
// centre of the lens.
QCursor ZoomCursor()
{
    // Built on first use and then kept. A QPixmap needs a running QGuiApplication, so a static at
    // namespace scope would be made too early.
    static const QCursor cursor = [] {
        QPixmap picture(32, 32);
        picture.fill(Qt::transparent);
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing);
        // The white strokes are 4 wide and the black ones drawn over them 2, which leaves a white
        // rim that keeps the cursor visible on dark lines.
        p.setPen(QPen(Qt::white, 4));
        p.drawEllipse(QPointF(12, 12), 8, 8);
        p.drawLine(QPointF(18, 18), QPointF(28, 28));
        p.setPen(QPen(Qt::black, 2));
        p.drawEllipse(QPointF(12, 12), 8, 8);
        p.drawLine(QPointF(18, 18), QPointF(28, 28));
        p.drawLine(QPointF(8, 12), QPointF(16, 12));
        p.drawLine(QPointF(12, 8), QPointF(12, 16));
        return QCursor(picture, 12, 12);
    }();
    return cursor;
}
}

// The mode is remembered even while the plan view is showing, but the cursor changes in shape mode
// alone. EnterTab() passes the current mode again to bring its cursor back.
void CView2DGeometry::SetMouseMode(int mode)
{
    if (mode < kMouseSelect || mode > kMouseZoom)
        return;
    m_mouseMode = mode;
    if (!ShapeMode())
        return;
    if (mode == kMouseZoom)
        viewport()->setCursor(ZoomCursor());
    else
        viewport()->setCursor(mode == kMouseSelect ? Qt::CrossCursor : Qt::SizeAllCursor);
}

// Starts a gesture that ShapeMove() and ShapeRelease() carry on. In edit mode it picks a vertex to
// drag; on an empty polygon it places the first one. The flags are cleared first, so nothing from
// the last gesture leaks into this one.
void CView2DGeometry::ShapePress(QPoint p)
{
    m_prev = p;
    m_moved = false;
    m_leftDown = true;
    m_selectionChanged = false;
    m_clickedSelected = false;
    m_lastInside = p;
    m_clickConsumed = false;
    // A running trace takes the click before the polygon can. The flag makes the moves and the
    // release of the same press pass without effect.
    if (m_autoPlotState > 0 && m_mouseMode == kMouseSelect) {
        m_clickConsumed = true;
        AutoPlotClick(p);
        return;
    }
    if (m_mouseMode != kMouseSelect || m_editState != kEditing || !m_activeValid)
        return;
    SyncTransform();
    CZ2Polygon& poly = m_active;
    // The search below compares window positions, which a pan or zoom since the last press has
    // made stale.
    poly.UpdateWindowPositions();
    int hit = -1;
    if (poly.GetVertexCount() > 0) {
        hit = poly.FindNearestVertex(p.x(), p.y(), selectionRadius(), -1);
    } else {
        const auto snapped = SnapAt(p);
        const QPoint w = snapped ? QPoint(snapped->wx, snapped->wy) : p;
        const QPointF m = snapped ? QPointF(snapped->x, snapped->y) : QPointF(WndXToDiag(p.x()), WndYToDiag(p.y()));
        // The first vertex goes in on the press, not the release, and becomes the hit, so the same
        // press can go on to drag it.
        poly.SetPendingPoint(m.x(), m.y(), w.x(), w.y());
        poly.AddVertex();
        RefreshVertexBar(false);
        hit = 0;
    }
    if (hit >= 0) {
        const auto& v = poly.Vertices()[hit];
        m_snapped = SnapHit{v.x, v.y, v.wx, v.wy};
        m_vertexDrag = true;
    }
    // A full polygon cannot take another vertex, so a drag has to move the one it picked.
    if (poly.GetVertexCount() >= geometry::kVertexLimit)
        poly.insertMode = false;
    // Pressing the vertex that is already selected is noted apart from picking a new one: on
    // release without a move, the former toggles insert mode and the latter just selects.
    if (hit >= 0 && hit == poly.selectedVertex) {
        m_clickedSelected = true;
    } else if (hit >= 0) {
        poly.SelectVertex(hit);
        // Vertex 0 sits in grid row 1, hence the offset.
        if (m_vertexBar)
            m_vertexBar->Grid().SetFocusCell(hit + 1, 1);
        m_selectionChanged = true;
    }
    m_snapped.reset();
    UpdateStatusTexts(p);
    viewport()->update();
}

void CView2DGeometry::ShapeMove(QPoint p, bool leftDown)
{
    // A repeated position is not a move. Without this test a still click could count as a drag,
    // and the release would place a vertex.
    if (p == m_prev)
        return;
    if (m_clickConsumed && leftDown)
        return;
    m_moved = true;
    // Without the button held, the cursor just updates the status texts.
    if (!leftDown) {
        UpdateStatusTexts(p);
        m_prev = p;
        return;
    }
    m_status[0].clear();
    if (m_mouseMode == kMousePan) {
        // The grid is hidden while the view moves; ShapeRelease() brings it back if it is wanted.
        m_showGrid = false;
        PanBy(m_prev, p);
    } else if (m_mouseMode == kMouseZoom) {
        m_showGrid = false;
        // The factor is the old height over the new one: dragging up from y 200 to y 100 gives 2.
        // Heights of 0 or less are skipped, as they would divide by zero or turn the scale
        // negative.
        if (p.y() > 0 && m_prev.y() > 0)
            ZoomBy(static_cast<float>(m_prev.y()) / static_cast<float>(p.y()));
    } else if (m_vertexDrag && m_editState == kEditing) {
        // A point outside the view is not taken: the drag keeps the last
        // point inside it.
        if (viewport()->rect().contains(p))
            m_lastInside = p;
        const QPoint at = m_lastInside;
        // SnapAt() also brings the transform up to date, which the conversion below relies on when
        // nothing snaps.
        m_snapped = SnapAt(at);
        if (m_snapped)
            m_active.SetPendingPoint(m_snapped->x, m_snapped->y, m_snapped->wx, m_snapped->wy);
        else
            m_active.SetPendingPoint(WndXToDiag(at.x()), WndYToDiag(at.y()), at.x(), at.y());
        m_bufferedDraw = true;
        UpdateStatusTexts(at);
        // Near an edge the view scrolls on a timer while the button is held.
        const int w = viewport()->width(), h = viewport()->height();
        // The band is a twentieth of each side: in a view 800 pixels wide it lies right of 760 and
        // left of 40.
        const bool band = p.x() > static_cast<int>((1 - kScrollBand) * w) ||
            p.x() < static_cast<int>(kScrollBand * w) || p.y() > static_cast<int>((1 - kScrollBand) * h) ||
            p.y() < static_cast<int>(kScrollBand * h);
        // Started just when idle, because starting a running QTimer begins its interval anew, and
        // steady mouse moves would then keep it from firing.
        if (band && !m_autoScroll.isActive())
            m_autoScroll.start(kAutoScrollMs);
        else if (!band)
            m_autoScroll.stop();
        // Only the rubber band's area is drawn again.
        const QRect dirty = DragBand();
        // The old band is repainted together with the new one, or the lines of the previous
        // position would stay on the screen.
        viewport()->update(dirty.united(m_dragBand));
        m_dragBand = dirty;
    }
    m_prev = p;
}

// The rectangle that covers what a drag changes: the selected vertex, its two neighbours and the
// pending point. Each adds a square of 21 pixels, so a vertex at (100,50) covers x from 90 to 110
// and y from 40 to 60, with room for its marker. Empty when nothing is selected or pending.
QRect CView2DGeometry::DragBand() const
{
    QRect r;
    auto add = [&r](int x, int y) { r = r.united(QRect(x - 10, y - 10, 21, 21)); };
    const auto& v = m_active.Vertices();
    const int n = m_active.GetVertexCount();
    const int sel = m_active.selectedVertex;
    if (sel >= 0 && sel < n) {
        add(v[sel].wx, v[sel].wy);
        if (n > 1) {
            // The modulo wraps round the outline: with 4 vertices and vertex 0 selected, the
            // neighbours are 3 and 1.
            add(v[(sel + n - 1) % n].wx, v[(sel + n - 1) % n].wy);
            add(v[(sel + 1) % n].wx, v[(sel + 1) % n].wy);
        }
    }
    if (m_active.hasPendingPoint)
        add(m_active.pendingWndX, m_active.pendingWndY);
    return r;
}

void CView2DGeometry::AutoScrollStep()
{
    // The timer may still fire after the drag has ended; it then stops itself.
    if (!m_vertexDrag || !m_leftDown) {
        m_autoScroll.stop();
        return;
    }
    // The cursor is asked for its position because a mouse held still near the edge sends no move
    // events.
    const QPoint p = viewport()->mapFromGlobal(QCursor::pos());
    const int w = viewport()->width(), h = viewport()->height();
    int dx = 0, dy = 0;
    if (p.x() > static_cast<int>((1 - kScrollBand) * w))
        dx = kScrollStep;
    else if (p.x() < static_cast<int>(kScrollBand * w))
        dx = -kScrollStep;
    if (p.y() > static_cast<int>((1 - kScrollBand) * h))
        dy = kScrollStep;
    else if (p.y() < static_cast<int>(kScrollBand * h))
        dy = -kScrollStep;
    if (dx == 0 && dy == 0) {
        m_autoScroll.stop();
        return;
    }
    // The window moves over the model: as a pan the other way.
    PanBy(QPoint(dx, dy), QPoint(0, 0));
    // The cursor may be outside the view by now, so the point is held to the nearest edge pixel.
    // After the pan that pixel stands for another model point, which is why snapping and the
    // pending point are worked out afresh.
    const QPoint at(std::clamp(p.x(), 0, w - 1), std::clamp(p.y(), 0, h - 1));
    m_lastInside = at;
    m_snapped = SnapAt(at);
    if (m_snapped)
        m_active.SetPendingPoint(m_snapped->x, m_snapped->y, m_snapped->wx, m_snapped->wy);
    else
        m_active.SetPendingPoint(WndXToDiag(at.x()), WndYToDiag(at.y()), at.x(), at.y());
    UpdateStatusTexts(at);
    // Everything has moved, so the small drag band is not enough here.
    viewport()->update();
}

// Ends the gesture begun in ShapePress(). A pan or zoom settles the view's centre; a vertex drag
// writes its point into the polygon; a click without a move may toggle insert mode.
void CView2DGeometry::ShapeRelease(QPoint p)
{
    m_leftDown = false;
    m_autoScroll.stop();
    if (m_clickConsumed) {
        m_clickConsumed = false;
        return;
    }
    if (m_mouseMode == kMousePan || m_mouseMode == kMouseZoom) {
        RecomputeCentre();
        m_showGrid = m_gridWanted;
        viewport()->update();
        return;
    }
    if (m_editState != kEditing || !m_activeValid) {
        viewport()->update();
        return;
    }
    if (m_vertexDrag) {
        m_vertexDrag = false;
        m_bufferedDraw = false;
        m_dragBand = QRect();
        CZ2Polygon& poly = m_active;
        // A click without a move falls through, and the pending point is dropped below without
        // touching the outline.
        if (m_moved && poly.hasPendingPoint) {
            if (m_snapped) {
                poly.SetPendingPoint(m_snapped->x, m_snapped->y, m_snapped->wx, m_snapped->wy);
            } else {
                // A release outside the view uses the last point inside it, as the drag itself
                // did.
                const QPoint at = viewport()->rect().contains(p) ? p : m_lastInside;
                poly.SetPendingPoint(WndXToDiag(at.x()), WndYToDiag(at.y()), at.x(), at.y());
            }
            m_snapped.reset();
            // A grown undo count shows that the polygon really changed, so the question below is
            // not asked about a crossing this drag did not make.
            const int before = poly.UndoCount();
            // The crossing test starts at four vertices, since a triangle has no two sides that
            // could cross.
            if (poly.AddVertex() && poly.UndoCount() > before && poly.GetVertexCount() > 3 &&
                poly.SelfIntersects(true, 0, 0, -1)) {
                // A move that makes the outline cross itself stands only when
                // the person says so.
                const int answer = ShowMessageBox(
                    std::string(ShapeDataErrorText(kShapeIntersects)) + "\n\nKeep this vertex where it is?",
                    kShapeErrorCaption, mbox::kYesNo | mbox::kIconWarning);
                if (answer != reply::kYes) {
                    // Undo takes the move back but leaves it available to redo. Dropping that
                    // entry keeps Redo from restoring the position just turned down.
                    poly.Undo();
                    poly.DropLastRedo();
                }
            }
        }
        poly.ClearPendingPoint();
        poly.closed = poly.GetVertexCount() > 2;
        // At the vertex limit insert mode is forced off before the toggle is considered, so a
        // click cannot switch it on in a full polygon.
        if (poly.GetVertexCount() >= geometry::kVertexLimit)
            poly.insertMode = false;
        else if (!m_moved && !m_selectionChanged && m_clickedSelected)
            poly.insertMode = !poly.insertMode;
        m_selectionChanged = false;
        RefreshVertexBar(false);
        UpdateCommandUI();
        UpdateStatusTexts(p);
        viewport()->update();
    }
}

// ---- Status texts ---------------------------------------------------------------

void CView2DGeometry::UpdateStatusTexts(QPoint p)
{
    SyncTransform();
    double x = WndXToDiag(p.x()), y = WndYToDiag(p.y());
    // While a point is snapped, the texts show where the vertex would land and not where the
    // cursor is.
    if (m_snapped) {
        x = m_snapped->x;
        y = m_snapped->y;
    }
    if (m_editKind == kEditBDL || m_editKind == 4) {
        const int command = m_model && m_activeValid ? m_model->CommandOf(m_activeSource) : 0;
        if (command == kSpaceCommand) {
            // The floor point in the space's own coordinates.
            const double c = std::cos(m_active.rotation), s = std::sin(m_active.rotation);
            // An empty polygon has no pivot to read, so the origin stands in.
            const double px = m_active.GetVertexCount() ? m_active.pivotX : 0;
            const double py = m_active.GetVertexCount() ? m_active.pivotY : 0;
            // With a rotation of 90 degrees, the pivot at (0,0) and a shift of (2,1), the floor
            // point (5,0) turns to (0,5) and becomes (-2,4) in the space.
            const double dx = x - px, dy = y - py;
            // Turned back counter-clockwise about the placement's pivot, then shifted.
            const double lx = px + dx * c - dy * s - m_active.shiftX;
            const double ly = py + dx * s + dy * c - m_active.shiftY;
            m_status[0] =
                QString::fromStdString(CoordText("Floor Coord", x, y) + "\t" + CoordText("Space Coord", lx, ly));
            // Text 0 goes to the main window's status bar, texts 1 and 2 to the vertex bar, and 3
            // and 4 describe the current segment.
            m_status[1] = QString::fromStdString(CoordText("Space Coord", lx, ly));
            m_status[2] = QString::fromStdString(CoordText("Floor Coord", x, y));
        } else {
            m_status[0] = m_status[1] = QString::fromStdString(CoordText("Polygon Coord", x, y));
            m_status[2].clear();
        }
    } else {
        m_status[0] = m_status[1] = QString::fromStdString(CoordText("Floor Coord", x, y));
        m_status[2] = m_editKind == kEditFootprint && m_activeValid
            ? QString::fromStdString(FootprintStatsText(m_active.GetVertexCount(), m_active.GetArea()))
            : QString();
    }
    // The pending point counts towards the segment just during a drag; otherwise the stored
    // vertices are measured. Without a valid polygon both texts are empty.
    const SegmentTexts seg = m_activeValid
        ? GetSegmentTexts(m_active, m_vertexDrag && m_active.hasPendingPoint, m_active.pendingX, m_active.pendingY)
        : SegmentTexts{};
    m_status[3] = QString::fromStdString(seg.deltas);
    m_status[4] = QString::fromStdString(seg.length);
    if (m_vertexBar)
        m_vertexBar->SetTexts(m_status[1], m_status[2]);
    ShowStatusText(this, m_status[0]);
}

void CView2DGeometry::ClearStatusTexts()
{
    for (QString& s : m_status)
        s.clear();
    if (m_vertexBar)
        m_vertexBar->SetTexts(QString(), QString());
    ShowStatusText(this, QString());
}

// ---- Edit mode ------------------------------------------------------------------

void CView2DGeometry::OnEditShape()
{
    // Footprints and zones belong to the wizard's data and can be edited regardless; other
    // polygons need detailed edits to be allowed.
    if (m_editKind != kEditFootprint && m_editKind != kEditZones && !DetailedEditsAllowed()) {
        ShowMessageBox(UIStringText(10, 158).toStdString(), {}, mbox::kOk | mbox::kIconWarning);
        return;
    }
    // With no polygon loaded, the program's active object is tried before the user is asked to
    // select one.
    if (!m_activeValid) {
        int source = 0, command = 0, reference = 0;
        if (GetActiveObject(source, command, reference) && source == kActiveObjectBDL && editableCommand(command))
            SetActivePolygonSource(reference);
    }
    if (!m_activeValid) {
        ShowMessageBox("Please select a polygon to edit first.");
        return;
    }
    m_editState = kEditing;
    m_active.editMode = true;
    if (m_model)
        CollectVertexReferences(m_active, *m_model, m_keywords);
    // Swaps the navigation bar for the editing bars, so it comes before the vertex bar is filled
    // below.
    CreateEditBars();
    // Selecting the last vertex with insert mode on lets the next point continue the outline where
    // it ends.
    if (m_active.selectedVertex < 0) {
        m_active.SelectVertex(m_active.GetVertexCount() - 1);
        m_active.insertMode = true;
    }
    RefreshVertexBar(true);
    UpdateCommandUI();
    viewport()->update();
}

// Passing null for cancel means the save question offers Yes and No alone: once Done is pressed,
// edit mode ends either way.
void CView2DGeometry::OnEditDone() { ExitEditMode(true, false, nullptr); }

// Asks about unsaved edits first, then removes the bars. The navigation bar's position is kept for
// PlaceBars() to use when the tab is entered again.
void CView2DGeometry::LeaveTab()
{
    ExitEditMode(true, true, nullptr);
    if (m_navBar) {
        m_navBarPos = m_navBar->pos();
        m_navBar->deleteLater();
        m_navBar = nullptr;
    }
    viewport()->setCursor(Qt::ArrowCursor);
}

// LeaveTab() removed the bar and set an arrow cursor; both are put back here.
void CView2DGeometry::EnterTab()
{
    CreateNavigationBar(false);
    SetMouseMode(m_mouseMode);
}

void CView2DGeometry::hideEvent(QHideEvent* event)
{
    // The module's view is put away (not the window minimised): unsaved
    // shape changes are asked about before they could be lost.
    if (!event->spontaneous() && m_editState == kEditing)
        ExitEditMode(true, true, nullptr);
    QAbstractScrollArea::hideEvent(event);
}

// The wording follows the kind of shape edited. Cancel is offered just when the caller can act on
// it.
int CView2DGeometry::AskSave(bool withCancel)
{
    const char* question = m_editKind == kEditFootprint ? "Save footprint shape changes?"
        : m_editKind == kEditZones                      ? "Save thermal zone shape changes?"
                                                        : "Save changes to current polygon?";
    return ShowMessageBox(question, {}, (withCancel ? mbox::kYesNoCancel : mbox::kYesNo) | mbox::kIconQuestion);
}

// Leaves edit mode, asking about unsaved edits if told to. The result says whether a save
// succeeded, not whether the mode was left: answering No leaves the mode and returns false. When
// the user cancels, *cancel becomes true and the edit state, bars and polygon stay as they are.
bool CView2DGeometry::ExitEditMode(bool ask, bool closeAllBars, bool* cancel)
{
    // Cleared first, so the caller can rely on it whichever way the method returns.
    if (cancel)
        *cancel = false;
    bool saved = false;
    if (m_editState == kEditing) {
        if (ask && m_activeValid && m_active.CanUndo()) {
            const int answer = AskSave(cancel != nullptr);
            if (answer == reply::kYes) {
                saved = SaveEditedShape();
            } else if (answer == reply::kCancel && cancel) {
                *cancel = true;
                return false;
            }
            // Set whatever the answer was, so the polygon is read again from its source below.
            m_needRebuild = true;
        }
    } else if (!closeAllBars) {
        // Outside edit mode there is nothing to leave; the call goes on just when the bars are to
        // be closed as well.
        return false;
    }
    DestroyEditBars();
    if (!closeAllBars)
        CreateNavigationBar(false);
    m_editState = kEditNone;
    m_active.editMode = false;
    m_vertexDrag = false;
    if (m_needRebuild && (m_editKind == kEditFootprint || m_editKind == kEditZones)) {
        // What was not saved is dropped: the footprint or zone as the
        // building database holds it.
        m_needRebuild = false;
        m_wizardReload = true;
        m_active.ClearHistory();
        // A zone number past ZoneCount() belongs to a zone the database has not stored, so there
        // is nothing to read back and the polygon is emptied. A footprint is marked invalid
        // instead, with the reload flag set above.
        if (m_wizard && m_editKind == kEditZones && m_activeZone >= 1 && m_activeZone <= m_wizard->ZoneCount())
            m_activeValid = LoadWizardPolygon(m_active, *m_wizard, m_activeZone);
        else if (m_editKind == kEditZones)
            m_active.Reset();
        else
            m_activeValid = false;
        m_active.view = m_shapeTransform.get();
    } else if (m_needRebuild) {
        // What was not saved is dropped: the polygon as the model holds it.
        m_needRebuild = false;
        SetActivePolygonSource(m_activeSource);
    } else {
        // Nothing was changed, so the polygon stays loaded and just loses its editing marks.
        m_active.selectedVertex = -1;
        m_active.insertMode = false;
    }
    viewport()->update();
    return saved;
}

void CView2DGeometry::ShowShapeError(int code)
{
    ShowMessageBox(
        std::string("Error : ") + ShapeDataErrorText(code), kShapeErrorCaption, mbox::kOk | mbox::kIconError);
}

// Checks the outline and writes it to where it came from: the building database for footprints and
// zones, the model for the rest. Returns true when the shape was stored. A failed check shows its
// message and leaves the vertices and history alone, so the user can go on editing.
bool CView2DGeometry::SaveEditedShape()
{
    if (!m_activeValid)
        return false;
    CZ2Polygon& p = m_active;
    // The checks build on each other: crossings need an outline of at least three vertices, and a
    // direction is meaningful once the outline does not cross itself.
    if (p.GetVertexCount() < 3) {
        ShowShapeError(kShapeTooFewVertices);
        return false;
    }
    if (p.SelfIntersects(false, 0, 0, -1)) {
        ShowShapeError(kShapeIntersects);
        return false;
    }
    if (p.IsClockwise()) {
        ShowShapeError(kShapeClockwise);
        return false;
    }
    if (m_editKind == kEditFootprint || m_editKind == kEditZones) {
        if (!m_wizard) {
            ShowShapeError(kShapeNotPosted);
            return false;
        }
        // With 3 zones stored, a source of 4 or more marks a new zone, so one is created before
        // its outline is written.
        if (m_editKind == kEditZones && p.source >= m_wizard->ZoneCount() + 1) {
            // A zone the building database does not hold yet.
            const int created = CreateNewZone(*m_wizard);
            if (created <= 0) {
                ShowShapeError(kShapeNoNewZone);
                return false;
            }
            // The database may hand out another number than the one assumed. Polygon and view both
            // take it over, so the save below reaches the zone just created.
            if (created != p.source) {
                p.source = created;
                m_activeZone = created;
            }
        }
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const bool saved = SaveWizardPolygon(p, *m_wizard);
        // Restored before an error is shown, or the message box would appear under the wait
        // cursor. Each override has to be matched by one restore.
        QApplication::restoreOverrideCursor();
        if (!saved) {
            ShowShapeError(kShapeNotPosted);
            return false;
        }
        // An empty history makes CanUndo() false, which is what the rest of this class reads as
        // having nothing to save.
        p.ClearHistory();
        m_wizardReload = true;
        viewport()->update();
        return true;
    }
    if (!m_model) {
        ShowShapeError(kShapeNotPosted);
        return false;
    }
    // A space's polygon goes back into the space's own coordinates.
    CZ2Polygon edit = p;
    // The placement is taken out of a copy, so the polygon on the screen keeps its floor
    // coordinates even if the save fails.
    edit.ClearHistory();
    if (p.placed)
        UnplacePolygon(edit);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const SaveResult result = SaveBDLPolygon(edit, *m_model, m_keywords);
    bool ok = result == SaveResult::Saved;
    // The funnel runs once the model has taken the polygon, and both have to succeed. The refresh
    // after it is told of either outcome.
    if (ok)
        ok = EditFunnel().process(this, false);
    EditFunnel().refreshAfter(ok, false);
    QApplication::restoreOverrideCursor();
    if (!ok) {
        // The message follows the reason: too few vertices, a polygon the model will not switch,
        // with its own explanation added, or a general failure, which also covers a refusal by the
        // funnel.
        if (result == SaveResult::TooFewVertices)
            ShowShapeError(kShapeTooFewVertices);
        else if (result == SaveResult::NotSwitchable)
            ShowMessageBox(std::string("Error : ") + ShapeDataErrorText(kShapeNotPosted) + "\n\n" +
                    m_model->PolygonRefusal(edit.source),
                kShapeErrorCaption, mbox::kOk | mbox::kIconError);
        else
            ShowShapeError(kShapeNotPosted);
        return false;
    }
    // Cleared before the change is announced, because OnDataChanged() would ask about unsaved
    // edits while CanUndo() still holds.
    p.ClearHistory();
    // p refers to m_active, which the reload below replaces, so the selection and insert mode have
    // to be copied out now.
    const int selected = p.selectedVertex;
    const bool insert = p.insertMode;
    OnGeometryChanged();
    SetActivePolygonSource(m_activeSource);
    m_active.editMode = m_editState == kEditing;
    // The reloaded polygon may hold fewer vertices than before; the old selection is put back just
    // when it still fits.
    if (selected < m_active.GetVertexCount()) {
        m_active.selectedVertex = selected;
        m_active.insertMode = insert;
    }
    RefreshVertexBar(true);
    return true;
}

// Can be called again while the bars exist, since it makes just what is missing. The navigation
// bar gives way to them, and its position is kept.
void CView2DGeometry::CreateEditBars()
{
    if (m_navBar) {
        m_navBarPos = m_navBar->pos();
        m_navBar->deleteLater();
        m_navBar = nullptr;
    }
    if (!m_editBar)
        m_editBar = MakeBar(kEditingBarID);
    if (!m_addBar)
        m_addBar = MakeBar(kAddVertexBarID);
    PlaceBars();
    UpdateCommandUI();
    if (m_vertexBar)
        return;
    auto* frame = qobject_cast<QMainWindow*>(window());
    // In a main window the vertex bar docks at the left; without one the view is its parent and it
    // floats.
    m_vertexBar = new CPolygonVertexBar(frame ? static_cast<QWidget*>(frame) : this);
    // The grid reads and places vertices through this view, by way of the Grid methods further
    // down.
    m_vertexBar->Grid().SetVertexOwner(this);
    if (frame)
        frame->addDockWidget(Qt::LeftDockWidgetArea, m_vertexBar);
    else
        m_vertexBar->setFloating(true);
    m_vertexBar->show();
}

void CView2DGeometry::DestroyEditBars()
{
    // The loop goes over the addresses of the members so that it can null them. Deletion is
    // deferred because this can run from the Done button, which sits on one of these bars and is
    // still handling its click.
    for (QToolBar** bar : {&m_editBar, &m_addBar})
        if (*bar) {
            (*bar)->hide();
            (*bar)->deleteLater();
            *bar = nullptr;
        }
    // The two edit fields are children of the add-vertex bar and go with it, so their pointers
    // must not outlive it.
    m_addAngle = m_addDist = nullptr;
    if (!m_vertexBar)
        return;
    // The bar lives on until the event loop deletes it, so the grid is cut off from the view
    // first.
    m_vertexBar->Grid().SetVertexOwner(nullptr);
    m_vertexBar->hide();
    m_vertexBar->deleteLater();
    m_vertexBar = nullptr;
}

void CView2DGeometry::RefreshVertexBar(bool clear)
{
    // Does nothing without a bar or a valid polygon, so callers need not check.
    if (m_vertexBar && m_activeValid)
        m_vertexBar->ShowVertices(m_active, clear);
}

// ---- Vertex commands ------------------------------------------------------------

void CView2DGeometry::AfterVertexCommand()
{
    // Adding, deleting or undoing can take the count across three, so the flag is worked out again
    // after each command.
    m_active.closed = m_active.GetVertexCount() > 2;
    RefreshVertexBar(true);
    UpdateCommandUI();
    viewport()->update();
}

void CView2DGeometry::OnDeleteVertex()
{
    if (!m_activeValid)
        return;
    if (m_active.DeleteVertex() == CZ2Polygon::DeleteResult::EdgeReferenced) {
        // The vertex stays; the dialog lists what lies on the edges it
        // would remove.
        auto model = m_model;
        // The lambda keeps its own share of the model, which stays alive as long as the dialog
        // even if the view is given another one.
        auto* dialog = new CDlgChildVertexLocation(
            m_active.GetVertexCount(), m_active,
            [model](int command, int reference) {
                return model ? model->ComponentLabel(command, reference) : std::string();
            },
            this);
        // open() returns at once, so nobody here is left to delete the dialog; it does so itself
        // when closed.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
    }
    AfterVertexCommand();
}

void CView2DGeometry::OnUndo()
{
    if (m_activeValid)
        m_active.Undo();
    AfterVertexCommand();
}

void CView2DGeometry::OnRedo()
{
    if (m_activeValid)
        m_active.Redo();
    AfterVertexCommand();
}

void CView2DGeometry::OnAddVertex(float angleDegrees, float distance)
{
    if (m_activeValid)
        m_active.AddVertexAtAngleDistance(angleDegrees, distance);
    AfterVertexCommand();
}

// An index at or past the count appends: with 4 vertices, index 4 adds one and index 2 moves the
// third.
void CView2DGeometry::ApplyTypedVertex(int index, double x, double y)
{
    GridPlaceVertex(index, x, y, index >= m_active.GetVertexCount());
}

// Unknown ids count as enabled. UpdateCommandUI() narrows the answer for the buttons that depend
// on the bars' own fields or on another command's rule.
bool CView2DGeometry::CommandEnabled(int id) const
{
    const bool drawingLayers = m_drawing && m_drawing->GetNumLayers() > 0;
    switch (id) {
    case kCmdCadOnly:
        return ShapeMode() && drawingLayers;
    case kCmdOpenDrawing:
        return ShapeMode() && !drawingLayers;
    case kCmdDeleteVertex:
        return m_activeValid && m_active.selectedVertex >= 0;
    case kCmdUndo:
        return m_activeValid && m_active.CanUndo();
    case kCmdRedo:
        return m_activeValid && m_active.CanRedo();
    case kCmdAddVertex:
        return m_activeValid && m_active.GetVertexCount() < geometry::kVertexLimit;
    case kCmdEditShape: {
        // Editing needs the model because the component's command decides whether its outline can
        // be edited.
        if (!m_activeValid || !ShapeMode() || !m_model)
            return false;
        return editableCommand(m_model->CommandOf(m_activeSource));
    }
    default:
        return true;
    }
}

// ---- The vertex grid's polygon ---------------------------------------------------

int CView2DGeometry::GridVertexCount() const { return m_activeValid ? m_active.GetVertexCount() : 0; }
// This and the next two methods do not test the polygon or the index; the caller has to stay below
// GridVertexCount().
double CView2DGeometry::GridVertexX(int i) const { return m_active.Vertices()[i].x; }
double CView2DGeometry::GridVertexY(int i) const { return m_active.Vertices()[i].y; }
int CView2DGeometry::GridSelectedVertex() const { return m_active.selectedVertex; }

// Writes a vertex typed into the grid. Appending selects the last vertex with insert mode on;
// moving selects the given one with insert mode off, and the same AddVertex() call then does
// either. It neither repaints nor refreshes the vertex bar, which is left to the caller.
void CView2DGeometry::GridPlaceVertex(int index, double x, double y, bool append)
{
    if (!m_activeValid)
        return;
    const QPoint w = ModelToWindow(x, y);
    if (append) {
        if (m_active.GetVertexCount() >= geometry::kVertexLimit)
            return;
        m_active.SelectVertex(m_active.GetVertexCount() - 1);
        m_active.insertMode = true;
    } else {
        m_active.selectedVertex = index;
        m_active.insertMode = false;
    }
    // Window positions left of or above the view are raised to 0, so -35 is passed as 0; the model
    // coordinates go in unchanged.
    m_active.SetPendingPoint(x, y, std::max(0, w.x()), std::max(0, w.y()));
    m_active.AddVertex();
    m_active.closed = m_active.GetVertexCount() > 2;
}

void CView2DGeometry::GridOwnerInvalidate() { viewport()->update(); }

// ---- Data changes ------------------------------------------------------------------

void CView2DGeometry::OnDataChanged()
{
    int source = 0, command = 0, reference = 0;
    const bool active = GetActiveObject(source, command, reference) && source == kActiveObjectBDL;
    // The branch is empty on purpose: the call in the condition does the selecting, and the else
    // clears an old selection when there is no active object or it was not found.
    if (active && m_document.SelectGeometryObject(reference, command)) {
    } else if (auto* selected = m_document.SelectedObject()) {
        selected->Deselect();
    }
    if (ShapeMode()) {
        // Has to come before the new polygon is loaded, as the load clears the history. There is
        // no Cancel, since the active object has already changed.
        if (m_editState == kEditing && m_activeValid && m_active.CanUndo())
            if (AskSave(false) == reply::kYes)
                SaveEditedShape();
        // The question was already asked above, so edit mode ends without a second one when the
        // new object's outline cannot be edited.
        if (m_editState == kEditing && !(active && editableCommand(command)))
            ExitEditMode(false, false, nullptr);
        const int keepState = m_editState;
        // A reference of 0 empties the view's polygon when the active object has no outline to
        // edit.
        SetActivePolygonSource(active && editableCommand(command) ? reference : 0);
        m_active.editMode = keepState == kEditing;
        // As on entering edit mode, the next point is to continue the outline from its end.
        if (m_editState == kEditing && m_activeValid && m_active.selectedVertex < 0) {
            m_active.SelectVertex(m_active.GetVertexCount() - 1);
            m_active.insertMode = true;
        }
        RefreshVertexBar(true);
    }
    viewport()->update();
}

// ---- Menus ------------------------------------------------------------------------

std::vector<ShapeMenuItem> CView2DGeometry::ShapeMenuItems() const
{
    ShapeMenuState state;
    state.mouseMode = m_mouseMode;
    state.drawingHasLayers = m_drawing && m_drawing->GetNumLayers() > 0;
    state.cadOnly = m_cadOnly;
    state.autoPlotState = m_autoPlotState;
    // State 88 is a finished trace and counts as having no tracer, so the correction entries are
    // left out.
    if (m_tracer && m_autoPlotState > 0 && m_autoPlotState != 88) {
        state.tracer.exists = true;
        state.tracer.hasSteps = !m_tracer->Steps().empty();
        state.tracer.markDeadEnds = m_tracer->MarkDeadEnds();
    }
    return BuildShapeMenu(state);
}

void CView2DGeometry::ShowShapeMenu(QPoint global, QPoint)
{
    QMenu menu(this);
    for (const ShapeMenuItem& item : ShapeMenuItems()) {
        if (item.id == 0) {
            menu.addSeparator();
            continue;
        }
        // The id travels in the action's data, which is how the choice is recognised after the
        // menu closes.
        QAction* a = menu.addAction(item.text);
        a->setData(item.id);
        a->setEnabled(item.enabled);
        a->setCheckable(item.checkable);
        a->setChecked(item.checked);
    }
    QAction* chosen = menu.exec(global);
    // A menu closed without a choice returns null.
    if (!chosen)
        return;
    switch (chosen->data().toInt()) {
    case 1:
    case 2:
    case 3:
        // The menu ids 1 to 3 are passed on as mouse modes, so they have to stay equal to the
        // constants for select, pan and zoom.
        SetMouseMode(chosen->data().toInt());
        break;
    case 4:
        m_cadOnly = !m_cadOnly;
        break;
    case 5:
        OnOpenCADDrawing();
        break;
    case 6:
        OnCADProperties();
        break;
    case 7:
        OnCADLayers();
        break;
    case 9:
        OnViewProperties();
        break;
    case 8:
        // Unsaved edits are asked about before the plan view takes over.
        ExitEditMode(true, false, nullptr);
        SetShapeMode(false);
        break;
    default:
        RunTracerMenuCommand(chosen->data().toInt());
        break;
    }
    viewport()->update();
}

void CView2DGeometry::RunTracerMenuCommand(int id)
{
    if (!m_tracer || !m_autoPlotDialog)
        return;
    switch (id) {
    case 12: // the last corner goes (the first step stays)
        // With 3 steps one is taken back and 2 remain; with a single step nothing happens.
        if (m_tracer->Steps().size() > 1) {
            // Saved before the step is removed, in the same order as in AutoPlotClick().
            m_autoPlotDialog->SaveState();
            m_tracer->StepBackward(1);
            m_autoPlotDialog->UpdateVertexCount();
        }
        break;
    case 18:
        m_tracer->SetMarkDeadEnds(!m_tracer->MarkDeadEnds());
        break;
    default:
        break;
    }
    viewport()->update();
}

// Lists the hit objects from small to large: windows and doors, walls, spaces, then the floor.
// ShowPlanMenu() keeps this order, so what is hardest to hit stands first. The pointers belong to
// the floor and must not be kept after its objects change.
std::vector<geometry::C2DGeoData*> CView2DGeometry::ObjectsUnderPoint(QPoint point)
{
    std::vector<geometry::C2DGeoData*> found;
    auto* floor = m_document.ActiveFloorObject();
    if (!floor)
        return found;
    // A space with a negative kind bit is shown whatever the filter says. Otherwise its bit must
    // be set: a filter of 5 shows kinds 1 and 4 and hides kind 2.
    auto shown = [this](const geometry::C2DSpaceGeoData& space) {
        return space.kindBit < 0 || (space.kindBit & m_spaceFilter) != 0;
    };
    for (auto& space : floor->spaces) {
        if (!shown(*space))
            continue;
        for (auto& wall : space->walls) {
            for (auto& window : wall->windows)
                if (geometry::HitTest(*window, point))
                    found.push_back(window.get());
            for (auto& door : wall->doors)
                if (geometry::HitTest(*door, point))
                    found.push_back(door.get());
        }
    }
    // A second pass over the spaces, so that the walls of the first space do not come before the
    // windows of the second.
    for (auto& space : floor->spaces)
        if (shown(*space))
            for (auto& wall : space->walls)
                if (geometry::HitTest(*wall, point))
                    found.push_back(wall.get());
    for (auto& space : floor->spaces)
        if (shown(*space) && geometry::HitTest(*space, point))
            found.push_back(space.get());
    if (geometry::HitTest(*floor, point))
        found.push_back(floor);
    return found;
}

namespace {

// What the plan objects' menu commands reach in the program.
class PlanMenuHost : public geometry::MenuHost
{
public:
    explicit PlanMenuHost(QWidget* view) : view_(view) { }
    bool SendObjectMessage(unsigned, geometry::C2DGeoData&) override { return false; }
    // The leading colons in the body reach the program's own function; without them the name would
    // find this method, whose parameters differ.
    int SetActiveObject(int command, int reference, int) override
    {
        ::SetActiveObject(kActiveObjectBDL, command, reference);
        return 1;
    }
    bool HasMainFrame() const override { return qobject_cast<QMainWindow*>(view_->window()) != nullptr; }
    void ShowHelpTopic(unsigned) override { }
    void PostRedraw() override { view_->update(); }
    void SetWaitCursor(bool on) override
    {
        if (on)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    }
    bool ShowTabbedProperties(int dialogID, int tab, int command, int) override
    {
        // The property dialog is a replaceable callback. When none is installed the result is
        // false and nothing is shown.
        const auto& show = workspace::TreeServices().showPropertyDialog;
        return show && show(dialogID, tab, command, view_);
    }
    bool ShowPlainProperties(int dialogID, int command, int reference) override
    {
        // A tab of -1 asks for the dialog without a particular page.
        return ShowTabbedProperties(dialogID, -1, command, reference);
    }
    // Gives the reason why daylighting cannot run for the space. The edit level is tested first,
    // then whether both hooks are installed, and then the refusal hook decides about the space
    // itself.
    std::string DaylightingRefusal(const geometry::C2DSpaceGeoData& space) override
    {
        if (!DetailedEditsAllowed()) {
            const char* text = GetUIString(10, 158);
            return text && *text ? text : "Switch to detailed data edit to use this command.";
        }
        const auto& hooks = PlanDaylighting();
        if (!hooks.refusal || !hooks.calc)
            return "Default daylighting needs the project's building model, which this plan is not showing.";
        return hooks.refusal(space.reference);
    }
    float CalcDaylighting(int reference, geometry::DaylitAreas& areas) override
    {
        // Without a hook the result is -1.
        return PlanDaylighting().calc ? PlanDaylighting().calc(reference, areas) : -1.0f;
    }
    void DaylightingDone(geometry::C2DSpaceGeoData& space) override
    {
        if (PlanDaylighting().done)
            PlanDaylighting().done(space.reference);
        view_->update();
    }

private:
    QWidget* view_;
};

constexpr int kFilterItem = -1; // -1, -2, -3: the space filter bits 1, 2, 4
constexpr int kPolygonViewItem = -4;
// Objects use positive ids, the filters -1 to -3, the polygon view -4, and floors count down from
// -100, so one integer tells the kinds of entry apart.
constexpr int kFirstFloorItem = -100; // -100 - i: floor i

} // namespace

// Builds the menu for the objects under the cursor and carries out the choice. A left click lists
// the objects by name to pick one; a right click gives them their own entries and adds filters,
// floors and the switch to the polygon view.
void CView2DGeometry::ShowPlanMenu(QPoint global, QPoint local, bool rightButton)
{
    const auto objects = ObjectsUnderPoint(local);
    QMenu menu(this);
    int position = 0;
    for (auto* object : objects) {
        // Counted from 1, because an action without data reads as 0 and must not be taken for an
        // object.
        ++position;
        if (rightButton) {
            geometry::AppendToContextMenu(*object, &menu, position);
        } else {
            QAction* a = menu.addAction(QString::fromStdString(object->name));
            a->setData(position);
        }
        // No separators have been added yet, so position - 1 is still the entry's place in the
        // menu.
        geometry::SetMenuItemBitmapByKind(&menu, position - 1, object->command);
    }
    if (rightButton) {
        if (!objects.empty())
            menu.addSeparator();
        const char* filters[] = {"Show Conditioned Spaces", "Show Unconditioned Spaces", "Show Plenums"};
        for (int i = 0; i < 3; ++i) {
            QAction* a = menu.addAction(QString::fromUtf8(filters[i]));
            a->setCheckable(true);
            // Entry i stands for bit 1 << i, so the third entry tests the value 4.
            a->setChecked(m_spaceFilter & (1 << i));
            a->setData(kFilterItem - i);
        }
        menu.addSeparator();
        const auto& floors = m_document.Floors();
        // With a single floor there is nothing to choose, so the submenu is left out.
        if (floors.size() > 1) {
            QMenu* select = menu.addMenu(QStringLiteral("Select Floor"));
            // The group makes the floors exclude each other. It belongs to the submenu and goes
            // with it.
            auto* group = new QActionGroup(select);
            for (int i = 0; i < static_cast<int>(floors.size()); ++i) {
                QAction* a = select->addAction(QString::fromStdString(floors[i]->name));
                a->setCheckable(true);
                a->setChecked(i == m_document.ActiveFloor());
                a->setData(kFirstFloorItem - i);
                group->addAction(a);
            }
            menu.addSeparator();
        }
        menu.addAction(QStringLiteral("Switch to Polygon View"))->setData(kPolygonViewItem);
    }
    // A left click that hits nothing leaves no entries; the menu is then not opened at all.
    if (menu.isEmpty())
        return;
    QAction* chosen = menu.exec(global);
    if (!chosen)
        return;
    const int id = chosen->data().toInt();
    if (id == kPolygonViewItem) {
        SetShapeMode(true);
    } else if (id <= kFirstFloorItem) {
        // Tested before the plain negative ids, since floor ids are negative too: -102 selects
        // floor 2. The loaded floor is then set to -1, which matches no floor index.
        m_document.SetActiveFloor(kFirstFloorItem - id);
        m_loadedFloor = -1;
    } else if (id < 0) {
        // Flips one bit of the filter: id -3 gives 1 << 2, so a filter of 7 becomes 3 and choosing
        // it again restores 7.
        SetSpaceFilter(m_spaceFilter ^ (1 << (kFilterItem - id)));
    } else if (rightButton && id >= geometry::kMenuIDsPerObject) {
        const int at = geometry::MenuObjectPosition(id);
        // The position is decoded from the id, so it is checked against the list before it is used
        // as an index.
        if (at >= 1 && at <= static_cast<int>(objects.size())) {
            if (auto* previous = m_document.SelectedObject())
                previous->Deselect();
            PlanMenuHost host(viewport());
            geometry::DoMenuCommand(*objects[at - 1], geometry::MenuObjectItem(id), host);
            OnDataChanged();
        }
    } else if (id >= 1 && id <= static_cast<int>(objects.size())) {
        // A left click's choice, or an object whose submenu could not be
        // made: it becomes the selected and active component.
        const int at = rightButton ? id - 1 : id;
        if (at >= 1 && at <= static_cast<int>(objects.size())) {
            if (auto* previous = m_document.SelectedObject())
                previous->Deselect();
            geometry::C2DGeoData* object = objects[at - 1];
            m_document.SelectGeometryObject(object->reference, object->command);
            object->selected = true;
            // Comes before OnDataChanged(), which asks the program for the active object and would
            // otherwise select the previous one again.
            SetActiveObject(kActiveObjectBDL, object->command, object->reference);
            OnDataChanged();
        }
    }
    viewport()->update();
}

// ---- Bars -------------------------------------------------------------------------

namespace {

// A button's texts: the tip becomes its tooltip and the prompt its status bar text, set in
// MakeBar().
struct CommandText
{
    int id;
    const char* tip;
    const char* prompt;
};

const CommandText kCommandTexts[] = {
    {kCmdShapeMode, "Shape view mode", "Switch into Shape view mode"},
    {kCmdPlanMode, "2-D floor plan view mode", "Switch into the standard 2-D floor plan view mode"},
    {kCmdSelectMode, "Shape segment/vertex selection mode", "Shape segment/vertex selection mode"},
    {kCmdZoomMode, "Zoom in/out", "Zoom in/out by clicking the left mouse button and dragging the mouse up and down"},
    {kCmdPanMode, "Pan the diagram", "Pan the diagram by clicking the left mouse button and dragging the mouse"},
    {kCmdCadOnly, "Zoom/Pan on drawing only", "Perform zoom and pan operations on the drawing only"},
    {kCmdOpenDrawing, "Open drawing file", "Open a drawing file"},
    {32906, "Drawing properties", "View the properties which describe the drawing units"},
    {32907, "Drawing layers", "View and/or toggle the drawing layers"},
    {32923, "Create new Floor", ""},
    {32924, "Create new Space", ""},
    {32925, "Create new Shape", ""},
    {kCmdDeleteVertex, "Delete Vertex", "Delete currently selected vertex"},
    {kCmdUndo, "Undo", "Undoes the last action"},
    {kCmdRedo, "Redo", "Redoes the previously undone action"},
    {kCmdAddVertex, "Add new vertex based on entered Angle and Distance", ""},
    {kCmdEditDone, "Done editing shape", "Leave edit/create mode"},
    {kCmdEditShape, "Edit selected shape", "Edit an existing shape"},
};

// Returns null for an id without an entry, and MakeBar() then sets no texts for that button.
const CommandText* commandText(int id)
{
    for (const CommandText& t : kCommandTexts)
        if (t.id == id)
            return &t;
    return nullptr;
}

} // namespace

// Builds a bar from its layout list. The ids decide what is made: separator, spacer, label, edit
// field or button. The caller keeps the pointer; children and action groups belong to the bar and
// are deleted with it.
QToolBar* CView2DGeometry::MakeBar(int barID)
{
    RegisterShapeBarBitmaps();
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ShapeBar%1").arg(barID));
    bar->setIconSize(QSize(kToolButtonWidth, kToolButtonHeight));
    bar->setAutoFillBackground(true);
    // The two groups make the view modes exclusive among themselves and the mouse modes likewise,
    // independently of each other.
    auto* viewModes = new QActionGroup(bar);
    auto* mouseModes = new QActionGroup(bar);
    for (int id : BarLayout(barID)) {
        if (id == kBarSeparator) {
            bar->addSeparator();
            continue;
        }
        if (id == kBarSpacer) {
            auto* spacer = new QWidget(bar);
            spacer->setFixedWidth(6);
            bar->addWidget(spacer);
            continue;
        }
        if (id == 32917 || id == 32919) {
            bar->addWidget(new QLabel(id == 32917 ? QStringLiteral(" Angle:") : QStringLiteral("  Distance:"), bar));
            continue;
        }
        if (id == 32918 || id == 32920) {
            // Which member receives the field depends on the id: 32918 is the angle and 32920 the
            // distance.
            auto* edit = new QLineEdit(QStringLiteral("0"), bar);
            edit->setFixedWidth(60);
            edit->setObjectName(id == 32918 ? QStringLiteral("PolyWndAddAngle") : QStringLiteral("PolyWndAddDist"));
            (id == 32918 ? m_addAngle : m_addDist) = edit;
            // The Add button depends on both fields being filled, so it is judged again whenever a
            // text changes.
            connect(edit, &QLineEdit::textChanged, this, [this] { UpdateCommandUI(); });
            bar->addWidget(edit);
            continue;
        }
        QAction* action = nullptr;
        if (id == kCmdEditShape || id == kCmdEditDone || id == kCmdAddVertex) {
            action = bar->addAction(id == kCmdEditShape ? QStringLiteral("Edit")
                    : id == kCmdEditDone                ? QStringLiteral("Done")
                                                        : QStringLiteral("Add"));
        } else {
            action = bar->addAction(QIcon(QPixmap::fromImage(ShapeBarButton(barID, id))), QString());
        }
        // CommandAction() and UpdateCommandUI() find a button by this id. Separators, labels and
        // fields carry none, read as 0, and are skipped there.
        action->setData(id);
        if (const CommandText* t = commandText(id)) {
            action->setToolTip(QString::fromUtf8(t->tip));
            action->setStatusTip(QString::fromUtf8(t->prompt));
        }
        if (id == kCmdShapeMode || id == kCmdPlanMode) {
            action->setCheckable(true);
            viewModes->addAction(action);
        } else if (id == kCmdSelectMode || id == kCmdZoomMode || id == kCmdPanMode) {
            action->setCheckable(true);
            mouseModes->addAction(action);
        } else if (id == kCmdCadOnly) {
            action->setCheckable(true);
        }
        // The id is captured by value, as the loop variable is gone when the button is pressed.
        connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
    }
    bar->adjustSize();
    bar->show();
    // The bar floats over the view as a child widget, so it is lifted above its siblings.
    bar->raise();
    return bar;
}

void CView2DGeometry::PlaceBars()
{
    // Floating at the window's top right, the add-vertex bar below the
    // editing bar.
    const int right = width() - 35;
    if (m_navBar) {
        m_navBar->adjustSize();
        // A negative x means the bar has not been placed yet. In a view 1000 wide, a bar of 200
        // goes to 965 - 200 = 765. After that the stored position is used, so the bar comes back
        // where it was left.
        if (m_navBarPos.x() < 0)
            m_navBarPos = QPoint(std::max(0, right - m_navBar->width()), 10);
        m_navBar->move(m_navBarPos);
    }
    if (m_editBar) {
        m_editBar->adjustSize();
        // The editing bars are placed anew each time, and in a view narrower than the bar they
        // start at 0 and not off the left edge.
        m_editBar->move(std::max(0, right - m_editBar->width()), 10);
    }
    if (m_addBar) {
        m_addBar->adjustSize();
        m_addBar->move(std::max(0, right - m_addBar->width()), 60);
    }
}

// Also ends the edit state, so it must not be called in the middle of an edit: ExitEditMode()
// deals with unsaved changes first. An existing bar is reused.
bool CView2DGeometry::CreateNavigationBar(bool noFloat)
{
    m_editState = kEditNone;
    if (!m_navBar)
        m_navBar = MakeBar(kNavigationBarID);
    if (!m_navBar)
        return false;
    if (!noFloat)
        PlaceBars();
    UpdateCommandUI();
    return true;
}

// Looks through the bars that exist at the moment and returns null when none of them holds the
// command, so callers have to test the result.
QAction* CView2DGeometry::CommandAction(int id) const
{
    for (QToolBar* bar : {m_navBar, m_editBar, m_addBar})
        if (bar)
            for (QAction* a : bar->actions())
                if (a->data().toInt() == id && !a->isSeparator())
                    return a;
    return nullptr;
}

void CView2DGeometry::UpdateCommandUI()
{
    for (QToolBar* bar : {m_navBar, m_editBar, m_addBar}) {
        if (!bar)
            continue;
        for (QAction* a : bar->actions()) {
            const int id = a->data().toInt();
            if (id <= 0)
                continue;
            switch (id) {
            case kCmdShapeMode:
                // setChecked() does not emit triggered(), so updating the buttons here cannot run
                // their commands.
                a->setChecked(ShapeMode());
                break;
            case kCmdPlanMode:
                a->setChecked(!ShapeMode());
                break;
            case kCmdSelectMode:
            case kCmdZoomMode:
            case kCmdPanMode:
                a->setChecked((id == kCmdSelectMode && m_mouseMode == kMouseSelect) ||
                    (id == kCmdZoomMode && m_mouseMode == kMouseZoom) ||
                    (id == kCmdPanMode && m_mouseMode == kMousePan));
                break;
            case kCmdCadOnly:
                a->setChecked(m_cadOnly);
                break;
            default:
                break;
            }
            bool enabled = CommandEnabled(id);
            // Drawing properties and layers follow the rule of the drawing-only button: shape mode
            // and a drawing with layers.
            if (id == 32906 || id == 32907)
                enabled = CommandEnabled(kCmdCadOnly);
            if (id == 32923 || id == 32924 || id == 32925)
                enabled = false;
            // Two filled fields are enough to enable Add; whether they hold usable numbers is
            // checked in OnAddVertexCommand().
            if (id == kCmdAddVertex)
                enabled = enabled && m_addAngle && m_addDist && !m_addAngle->text().trimmed().isEmpty() &&
                    !m_addDist->text().trimmed().isEmpty();
            a->setEnabled(enabled);
        }
    }
}

void CView2DGeometry::OnAddVertexCommand()
{
    if (!m_addAngle || !m_addDist)
        return;
    bool okAngle = false, okDist = false;
    const double angle = m_addAngle->text().trimmed().toDouble(&okAngle);
    const double dist = m_addDist->text().trimmed().toDouble(&okDist);
    if (!okAngle || !okDist || !std::isfinite(angle) || !std::isfinite(dist) || std::abs(dist) > kMaxCoordinate) {
        ShowMessageBox(
            "Enter the angle in degrees and the distance in feet as numbers.", {}, mbox::kOk | mbox::kIconWarning);
        return;
    }
    OnAddVertex(static_cast<float>(angle), static_cast<float>(dist));
    // Setting the texts runs UpdateCommandUI() through their change signal.
    m_addAngle->setText(QStringLiteral("0"));
    m_addDist->setText(QStringLiteral("0"));
}

// Where the bars' buttons arrive. Ids without a case change nothing except that the buttons are
// refreshed.
void CView2DGeometry::RunCommand(int id)
{
    switch (id) {
    case kCmdShapeMode:
        SetShapeMode(true);
        break;
    case kCmdPlanMode:
        // Comes before the switch, so that unsaved edits are asked about while their shape is
        // still on the screen.
        ExitEditMode(true, false, nullptr);
        SetShapeMode(false);
        break;
    case kCmdSelectMode:
        SetMouseMode(kMouseSelect);
        break;
    case kCmdZoomMode:
        SetMouseMode(kMouseZoom);
        break;
    case kCmdPanMode:
        SetMouseMode(kMousePan);
        break;
    case kCmdCadOnly:
        m_cadOnly = !m_cadOnly;
        break;
    case kCmdOpenDrawing:
        OnOpenCADDrawing();
        break;
    case 32906:
        OnCADProperties();
        break;
    case 32907:
        OnCADLayers();
        break;
    case kCmdDeleteVertex:
        OnDeleteVertex();
        break;
    case kCmdUndo:
        OnUndo();
        break;
    case kCmdRedo:
        OnRedo();
        break;
    case kCmdAddVertex:
        OnAddVertexCommand();
        break;
    case kCmdEditDone:
        OnEditDone();
        break;
    case kCmdEditShape:
        OnEditShape();
        break;
    default:
        break;
    }
    // Clicking a checkable button flips its mark by itself, so the marks are set again from the
    // view's real state, which matters when a command did nothing.
    UpdateCommandUI();
    viewport()->update();
}
