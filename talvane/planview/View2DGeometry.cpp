/*
 * Draws a building floor in a scrollable widget, either as a fitted plan with walls, windows and
 * doors, or in shape mode as polygons over a grid and an optional CAD drawing, and turns mouse,
 * wheel and key input into zooming, panning and editing. Painting drives the loading: it builds
 * the geometry if needed, loads the floor's polygons, computes the extents when they are marked
 * stale, and only then draws. Shape mode keeps origin, scale and totals in members and copies
 * origin and scale to a shared transform that the window conversions read, so code that changes
 * them must update both. Handlers mostly mark state as stale and ask for a repaint.
 */
#include "talvane/planview/View2DGeometry.h"

#include "talvane/planview/DlgAutoPlot.h"

#include "talvane/planview/CADFileLinks.h"
#include "talvane/planview/DlgAcadProp.h"
#include "talvane/planview/DlgPolygonViewProp.h"

#include "talvane/planview/CorvaneShapeViewSettings.h"
#include "talvane/planview/CorvaneWizardPolygonData.h"
#include "talvane/planview/PolygonVertexBar.h"
#include "talvane/planview/TamselPolygonModel.h"
#include "talvane/uikit/PrintPage.h"

#include "common/MessageBox.h"
#include "common/ProgramSettings.h"
#include "talvane/geometry/GeometryBitmaps.h"
#include "talvane/geometry/PolygonDraw.h"
#include "talvane/services/FrameMessages.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

using namespace talvane;
using namespace talvane::planview;
using talvane::geometry::PlanTransform;

namespace {

// Zoom of one wheel notch or one double click.
constexpr float kZoomStep = 1.25f;
const QColor kAxisColor(192, 192, 192);
const QColor kGridColor(128, 128, 128);
const QColor kDrawingHighlight(255, 0, 0);

// The shape polygons' window positions through the program's transform.
class SharedTransform : public talvane::geometry::ShapeTransform
{
public:
    // The namespace must be named here: without it the call would find this member itself and
    // recurse without end.
    int DiagXToWnd(double x) const override { return planview::DiagXToWnd(static_cast<float>(x)); }
    int DiagYToWnd(double y) const override { return planview::DiagYToWnd(static_cast<float>(y)); }
};

// Clamped because the result is used as a colour component, which has to lie between 0 and 255
// whatever the settings hold.
int colourPart(const char* key, int fallback) { return std::clamp(GetINIInt("preferences", key, fallback), 0, 255); }

// A drawing's lines on a painter.
class PainterCanvas : public quillet::CadCanvas
{
public:
    PainterCanvas(QPainter& painter, QColor colour) : painter_(painter), colour_(colour) { }
    void drawPolyline(const std::vector<quillet::WndPoint>& points, bool closed, int mode) override
    {
        // A pen of width 0 stays one pixel wide under any painter scale, so a print that scales
        // the window up does not thicken the drawing's lines. Mode 2 is the one used for flashed
        // layers.
        painter_.setPen(QPen(mode == 2 ? kDrawingHighlight : colour_, 0));
        // The polygon is a member so that its storage is reused from one polyline to the next.
        polygon_.resize(static_cast<int>(points.size()));
        for (std::size_t i = 0; i < points.size(); ++i)
            polygon_[static_cast<int>(i)] = QPoint(points[i].x, points[i].y);
        // A single point has no segment to draw, so it is set as a dot.
        if (points.size() == 1)
            painter_.drawPoint(polygon_[0]);
        else if (closed)
            painter_.drawPolygon(polygon_);
        else
            painter_.drawPolyline(polygon_);
    }

private:
    QPainter& painter_;
    QColor colour_;
    QPolygon polygon_;
};

// Holds the replacement printer in a function-local static, which is constructed at the first call
// and so is ready whenever SetPlanPrinter is used. It starts empty, which means the normal
// printing path.
PlanPrinter& printerHook()
{
    static PlanPrinter printer;
    return printer;
}

} // namespace

// Hands back the printer that was in force, so that a caller can put it back afterwards; an empty
// one restores normal printing.
PlanPrinter talvane::planview::SetPlanPrinter(PlanPrinter printer)
{
    PlanPrinter old = std::move(printerHook());
    printerHook() = std::move(printer);
    return old;
}

bool talvane::planview::PrintPlanPage(const QString& title, const PlanPagePainter& paint, bool preview)
{
    if (printerHook())
        return printerHook()(title, paint, preview);
    return talvane::PrintOnePage(title, paint, preview);
}

// Registers a factory and builds no view yet. The sources and the readiness test are copied into
// it, so they outlive this call and serve each view it makes.
void talvane::planview::RegisterPlanTab(GeometrySourceFactory sources, std::function<bool()> modelReady)
{
    using namespace talvane::workspace;
    RegisterMainTab(
        MainTabKind::Plan2D,
        [sources, modelReady](QWidget* parent, int) {
            auto* view = new CView2DGeometry(DocumentGeometry(), sources, parent);
            view->SetModelReady(modelReady);
            view->SetPolygonModel(
                std::make_shared<TamselPolygonModel>(PolygonKeywordsFromGlobalIDs()), PolygonKeywordsFromGlobalIDs());
            // The wizard's footprint and zones, for the footprint and zone
            // editing its polygon dialog asks of the view.
            if (auto wizard = std::make_shared<CorvaneWizardPolygonData>(); wizard->Valid())
                view->SetWizardData(std::move(wizard));
            return view;
        },
        ModuleBit(kModuleShell));
}

// Sets up the message handlers, timers and preferences; no geometry is read here, since the first
// paint does that.
CView2DGeometry::CView2DGeometry(CDocumentGeometry& document, GeometrySourceFactory sources, QWidget* parent)
    : QAbstractScrollArea(parent), m_document(document), m_sources(std::move(sources)),
      m_shapeTransform(std::make_unique<SharedTransform>()), m_settings(std::make_unique<CorvaneShapeViewSettings>())
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setCursor(Qt::CrossCursor);
    viewport()->setMouseTracking(false);
    // The polygons hold a plain pointer to the transform this view owns. A polygon that is
    // replaced needs the pointer set again, as the loading methods do.
    m_floorPolygon.view = m_shapeTransform.get();
    m_messages.on(msg::kRedrawGeometryView, [this](quintptr, qintptr) {
        OnGeometryChanged();
        return qintptr(1);
    });
    m_messages.on(msg::kActiveComponentChanged, [this](quintptr, qintptr) {
        OnDataChanged();
        return qintptr(1);
    });
    m_messages.on(msg::kBDLDataChanged, [this](quintptr, qintptr) {
        OnDataChanged();
        return qintptr(1);
    });
    // Printing draws the view straight onto the page, titled as the 2-D
    // geometry.
    for (const unsigned message : {msg::kPrintView, msg::kPrintPreviewView})
        m_messages.on(message, [this, message](quintptr, qintptr) {
            // The message is captured by value, so each of the two handlers keeps its own and can
            // tell preview from printing. The reply is 1 only when the page was printed.
            const bool printed = PrintPlanPage(
                tr("2-D Geometry"), [this](QPainter& painter, const QRect& page) { Print(painter, page); },
                message == msg::kPrintPreviewView);
            return qintptr(printed ? 1 : 0);
        });
    m_active.view = m_shapeTransform.get();
    // Without a drawing there is nothing of the CAD kind to snap to, so the third slot is 0, which
    // skips it. OpenCADDrawing puts the CAD kind first.
    m_snap.order = {kSnapPolygon, kSnapGrid, 0};
    // One step every 50 ms is at most 20 steps a second.
    m_autoScroll.setInterval(50);
    connect(&m_autoScroll, &QTimer::timeout, this, [this] { AutoScrollStep(); });
    setFocusPolicy(Qt::StrongFocus);
    m_drawingColor =
        QColor(colourPart("DWGLineColorR", 200), colourPart("DWGLineColorG", 150), colourPart("DWGLineColorB", 0));
    m_bufferedPreference = GetINIInt("preferences", "Buffered2DPolygonView", 1) != 0;
    m_flashTimer.setInterval(300);
    // Each tick flips the highlight, so a flashed layer is red for 300 ms and in its own colour
    // for the next 300 ms.
    connect(&m_flashTimer, &QTimer::timeout, this, [this] {
        m_flashOn = !m_flashOn;
        viewport()->update();
    });
    CreateNavigationBar(false);
}

CView2DGeometry::~CView2DGeometry()
{
    // The vertex listing lives in the frame: it must not edit through a
    // view that is gone.
    DestroyEditBars();
    // The dialog can outlive the view, so it is told to let go of it before the view's members are
    // destroyed.
    if (m_autoPlotDialog)
        m_autoPlotDialog->DetachView();
}

qintptr CView2DGeometry::Relay(unsigned message, quintptr wParam, qintptr lParam)
{
    return SendMessage(this, message, wParam, lParam);
}

bool CView2DGeometry::event(QEvent* event)
{
    // Registered messages are taken first and end here; everything else goes on to the scroll
    // area.
    if (m_messages.dispatch(event))
        return true;
    return QAbstractScrollArea::event(event);
}

bool CView2DGeometry::viewportEvent(QEvent* event) { return QAbstractScrollArea::viewportEvent(event); }

// ---- Modes ------------------------------------------------------------------

void CView2DGeometry::SetShapeMode(bool on)
{
    // The mode is kept in the shared transform and not in the view, which is why ShapeMode reads
    // it from there.
    SharedShapeTransform().ShapeViewMode = on ? 1 : 0;
    if (!on) {
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    } else {
        // The window may have changed size or floor while the plan was shown, so the next paint
        // lays the shapes out anew.
        m_needExtents = true;
    }
    SetMouseMode(m_mouseMode);
    UpdateCommandUI();
    viewport()->update();
}

bool CView2DGeometry::ShapeMode() const { return SharedShapeTransform().ShapeViewMode != 0; }

void CView2DGeometry::SetSpaceFilter(int mask)
{
    m_spaceFilter = mask;
    viewport()->update();
}

void CView2DGeometry::OnGeometryChanged()
{
    // Drops the built geometry together with its source. The reference of -1 makes
    // LoadShapePolygons copy the polygons again even when the same floor is active.
    m_document.Invalidate2DGeometry();
    m_source.reset();
    m_loadedFloor = -1;
    m_needExtents = true;
    viewport()->update();
}

// Returns true at once when the document already holds its 2-D geometry. Otherwise it asks the
// factory for a source and builds from it; a model that is not ready, a missing factory or a null
// source gives false, and a later paint tries again.
bool CView2DGeometry::BuildGeometry()
{
    if (m_document.Geometry2DBuilt())
        return true;
    if (m_modelReady && !m_modelReady())
        return false;
    if (!m_sources)
        return false;
    // Override cursors stack, so this has to be matched by exactly one restore; there is no return
    // between the two.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_source = m_sources();
    if (m_source)
        m_document.Build2DGeometry(*m_source);
    QApplication::restoreOverrideCursor();
    m_loadedFloor = -1;
    return m_source != nullptr;
}

// ---- Drawing ------------------------------------------------------------------

void CView2DGeometry::paintEvent(QPaintEvent* event)
{
    QPainter screen(viewport());
    // An event without an area repaints the whole viewport.
    const QRect area = event->rect().isEmpty() ? viewport()->rect() : event->rect();
    // Only shape mode goes through the off-screen buffer, and both the view's own switch and the
    // user's preference have to allow it. The bitmap is a member, so it is kept between paints.
    if (ShapeMode() && m_bufferedDraw && m_bufferedPreference) {
        CVMemDC dc(&screen, area, area, &m_buffer, false);
        DrawView(*dc.GetDrawDC(), area, false);
        dc.CopyToTarget(0);
        return;
    }
    DrawView(screen, area, false);
}

QImage CView2DGeometry::Grab()
{
    QImage image(viewport()->size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    DrawView(painter, image.rect(), false);
    return image;
}

void CView2DGeometry::Print(QPainter& painter, const QRect& page)
{
    painter.save();
    painter.setClipRect(page);
    if (ShapeMode() && !viewport()->rect().isEmpty()) {
        // The window as it is shown, scaled up to fill the page.
        const QRect window = viewport()->rect();
        // The smaller ratio keeps the proportions and fits both sides. A window of 800 by 600 on a
        // page of 4000 by 3600 gives factors 5 and 6; with 5 it prints 4000 by 3000.
        const double f =
            std::min(double(page.width()) / double(window.width()), double(page.height()) / double(window.height()));
        painter.translate(page.topLeft());
        painter.scale(f, f);
        DrawView(painter, window, true);
    } else {
        DrawView(painter, page, true);
    }
    painter.restore();
}

void CView2DGeometry::DrawView(QPainter& painter, const QRect& area, bool printing)
{
    // Built before the background is chosen, because BuildGeometry may be what sets m_source.
    // Shape mode goes on even when this fails, as the wizard's polygons do not come from the plan
    // geometry.
    const bool built = BuildGeometry();
    if (ShapeMode()) {
        // Only the area to repaint is drawn (all of it for a print).
        DrawShapeView(painter, area);
        return;
    }
    // Without a source the background is black, the same as for a source that reports 0.
    const QColor background = m_source && m_source->Background() != 0 ? Qt::white : Qt::black;
    painter.fillRect(printing ? area : viewport()->rect(), background);
    if (!built) {
        painter.setPen(background == Qt::black ? Qt::white : Qt::black);
        painter.drawText(viewport()->rect(), Qt::AlignCenter, tr("The plan is drawn once the building is read."));
        return;
    }
    DrawPlan(painter, area, printing);
}

PlanTransform CView2DGeometry::PlanView() const
{
    // Reads m_fit, so DrawPlan has to compute the fit for the current size before calling this.
    PlanTransform view;
    view.spaceFilter = m_spaceFilter;
    view.xMin = m_fit.xMin;
    view.yMin = m_fit.yMin;
    view.yMax = m_fit.yMax;
    view.scale = m_fit.planScale;
    view.background = m_source ? m_source->Background() : 0;
    const QFontMetrics metrics(font());
    // Text sizes relative to a character 7 pixels wide and 16 high: a font of 14 by 32 gives 2 in
    // both directions.
    view.tx = metrics.averageCharWidth() / 7.0;
    view.ty = metrics.height() / 16.0;
    return view;
}

void CView2DGeometry::DrawPlan(QPainter& painter, const QRect& area, bool printing)
{
    auto* floor = m_document.ActiveFloorObject();
    if (!floor) {
        // With floors but no active one, the first floor becomes the document's active floor, not
        // just the one drawn.
        if (!m_document.Floors().empty())
            m_document.SetActiveFloor(0);
        floor = m_document.ActiveFloorObject();
    }
    if (!floor)
        return;
    // The fit depends on the target's size, so a print computes its own and overwrites m_fit; the
    // next paint on screen computes it again.
    const QSize size = printing ? area.size() : viewport()->size();
    m_fit = FitPlan(floor->minX, floor->maxX, floor->minY, floor->maxY, size.width(), size.height());
    // Left before painter.save, so that saves and restores stay paired.
    if (m_fit.planScale <= 0.0f)
        return;
    painter.save();
    // The fit is computed from a corner at (0, 0), so a print area that starts elsewhere has to be
    // shifted to its place.
    if (printing)
        painter.translate(area.topLeft());
    painter.setRenderHint(QPainter::Antialiasing, false);
    DrawModel(painter, PlanView());
    // Drawn a second time after the whole model, so that neighbouring objects do not cover the
    // selection.
    if (auto* selected = m_document.SelectedObject(); selected && selected->selected)
        talvane::geometry::DrawObject(*selected, PlanView(), painter, true, false);
    painter.restore();
}

// Paints in layers, since later objects cover earlier ones: the floor, the spaces, the walls of
// all shown spaces, then reference points, windows and doors. Windows wait until every wall is
// down, because a wall of the next space could otherwise hide them.
void CView2DGeometry::DrawModel(QPainter& painter, const PlanTransform& view)
{
    using namespace talvane::geometry;
    auto* floor = m_document.ActiveFloorObject();
    if (!floor)
        return;
    LoadGeometryBitmaps();
    DrawObject(*floor, view, painter, true, false);
    for (auto& space : floor->spaces)
        DrawObject(*space, view, painter, true, false);
    // A negative kind bit is shown under any filter; otherwise one common bit is enough. Kind bit
    // 4 passes mask 5 and is hidden by mask 3.
    auto shown = [&](const C2DSpaceGeoData& space) { return space.kindBit < 0 || (space.kindBit & m_spaceFilter); };
    for (auto& space : floor->spaces)
        if (shown(*space))
            for (auto& wall : space->walls)
                DrawObject(*wall, view, painter, true, false);
    for (auto& space : floor->spaces) {
        // Placed before the filter test, so the reference points of a filtered space are drawn as
        // well; the filter hides only its walls, windows and doors.
        DrawReferencePoints(*space, view, painter);
        if (!shown(*space))
            continue;
        for (auto& wall : space->walls) {
            for (auto& window : wall->windows)
                DrawObject(*window, view, painter, true, false);
            for (auto& door : wall->doors)
                DrawObject(*door, view, painter, true, false);
        }
    }
}

// ---- Shape mode -----------------------------------------------------------------

void CView2DGeometry::LoadShapePolygons()
{
    if (m_editKind == kEditFootprint || m_editKind == kEditZones) {
        LoadWizardPolygons();
        return;
    }
    auto* floor = m_document.ActiveFloorObject();
    const int reference = floor ? floor->reference : -1;
    // Runs on each paint, so the copy is made only when the active floor has changed since the
    // last one.
    if (reference == m_loadedFloor)
        return;
    m_loadedFloor = reference;
    m_needExtents = true;
    auto load = [this](const talvane::geometry::C2DGeoData& object) {
        std::vector<talvane::geometry::Z2Vertex> vertices;
        // A two-point outline is a wall's bottom edge, not a shape.
        for (const auto& p : object.points)
            vertices.push_back({p.x, p.y, 0, 0});
        talvane::geometry::CZ2Polygon polygon(std::move(vertices));
        polygon.view = m_shapeTransform.get();
        return polygon;
    };
    m_floorPolygon = floor ? load(*floor) : talvane::geometry::CZ2Polygon();
    // Set once more because an empty polygon, used when there is no floor, comes without a
    // transform.
    m_floorPolygon.view = m_shapeTransform.get();
    m_spacePolygons.clear();
    if (floor)
        for (const auto& space : floor->spaces)
            m_spacePolygons.push_back(load(*space));
    AttachCADDrawing();
}

void CView2DGeometry::LoadWizardPolygons()
{
    // The footprint lies under the zones; in footprint editing it is the
    // edited polygon itself.
    constexpr int kWizardLoaded = -2;
    // The mark -2 differs from the -1 of nothing loaded, so leaving or entering wizard editing
    // loads again. A changed wizard sets m_wizardReload to force the same.
    if (!m_wizard || (m_loadedFloor == kWizardLoaded && !m_wizardReload))
        return;
    m_loadedFloor = kWizardLoaded;
    m_wizardReload = false;
    m_needExtents = true;
    m_floorPolygon = talvane::geometry::CZ2Polygon();
    m_spacePolygons.clear();
    // Index 0 is the footprint and zones count from 1. A failed load is reset so that no partial
    // outline remains.
    if (!LoadWizardPolygon(m_floorPolygon, *m_wizard, 0))
        m_floorPolygon.Reset();
    m_floorPolygon.view = m_shapeTransform.get();
    m_floorPolygon.closed = m_floorPolygon.GetVertexCount() > 2;
    if (m_editKind == kEditZones) {
        for (int zone = 1; zone <= m_wizard->ZoneCount(); ++zone) {
            // The zone being edited is drawn from m_active. Loading it here too would leave its
            // old outline under the one being changed.
            if (m_activeValid && m_active.source == zone)
                continue;
            talvane::geometry::CZ2Polygon polygon;
            if (LoadWizardPolygon(polygon, *m_wizard, zone)) {
                polygon.view = m_shapeTransform.get();
                polygon.closed = polygon.GetVertexCount() > 2;
                m_spacePolygons.push_back(std::move(polygon));
            }
        }
        // The edited zone stays the database's active one.
        if (m_activeZone >= 1 && m_activeZone <= m_wizard->ZoneCount())
            m_wizard->ActivateZone(m_activeZone);
    } else if (!m_activeValid || m_active.source != 0 || !m_active.fromDatabase) {
        // Loaded only when no footprint from the database is being edited yet, so a reload does
        // not discard the user's changes to it.
        m_activeValid = LoadWizardPolygon(m_active, *m_wizard, 0);
        m_active.view = m_shapeTransform.get();
        m_active.closed = m_active.GetVertexCount() > 2;
    }
    AttachCADDrawing();
}

// Chooses the window that shows all shapes, sets the transform from it, and then works out how far
// the scroll bars reach. The second part needs the scale and origin that InitShapeTransform sets,
// so the order matters.
void CView2DGeometry::ComputeShapeExtents()
{
    ShapeBounds bounds;
    if (m_floorPolygon.GetVertexCount() > 0)
        m_floorPolygon.GetBounds(&bounds.minX, &bounds.maxX, &bounds.minY, &bounds.maxY, true);
    for (const auto& space : m_spacePolygons)
        if (space.GetVertexCount() > 0) {
            // The flag is true while there are no bounds yet, so the first polygon starts them and
            // later ones widen them.
            if (bounds.empty())
                space.GetBounds(&bounds.minX, &bounds.maxX, &bounds.minY, &bounds.maxY, true);
            else
                space.GetBounds(&bounds.minX, &bounds.maxX, &bounds.minY, &bounds.maxY, false);
        }
    const int w = viewport()->width() - 1;
    const int h = viewport()->height() - 1;
    // When no window can be computed the previous one stays in use, and m_windowSet is left as it
    // was, so a view that has had none tries again at the next paint.
    if (const auto window = ComputeGridWindow(bounds, w, h)) {
        m_window = *window;
        m_windowSet = true;
        // Stored before InitShapeTransform, which reads the window back from the store; otherwise
        // an older stored window would replace the one just computed.
        WriteShapeWindow(m_settings.get(), m_window);
    }
    // Cleared before the scroll bars are updated: if showing or hiding them resizes the viewport,
    // resizeEvent sets it again and the next paint uses the new size.
    m_needExtents = false;
    InitShapeTransform();

    // The scrollable extent: twice the shapes, or the window, and the drawing.
    const float windowWidthUnits = m_viewScale > 0 ? (viewport()->width() - 0.5f) / m_viewScale : 0.0f;
    const float windowHeightUnits = m_viewScale > 0 ? (viewport()->height() - 0.5f) / m_viewScale : 0.0f;
    float left = m_originX, right = m_originX + windowWidthUnits;
    float bottom = m_originY, top = m_originY + windowHeightUnits;
    if (!bounds.empty()) {
        // Measuring a full width to each side of the centre gives twice the shape. From 0 to 40
        // the centre is 20, so the range runs from -20 to 60. Fractions of the width are dropped
        // first, so 40.7 counts as 40.
        const float pw = std::trunc(bounds.maxX - bounds.minX), ph = std::trunc(bounds.maxY - bounds.minY);
        const float cx = (bounds.minX + bounds.maxX) / 2, cy = (bounds.minY + bounds.maxY) / 2;
        left = std::min(left, cx - pw);
        right = std::max(right, cx + pw);
        bottom = std::min(bottom, cy - ph);
        top = std::max(top, cy + ph);
    }
    if (m_drawing && m_drawing->hasExtents()) {
        // All four corners are converted because a drawing can be turned: its lowest corner need
        // not be the lowest in the model.
        for (auto corner : {quillet::CadPoint{m_drawing->minX(), m_drawing->minY()},
                 quillet::CadPoint{m_drawing->maxX(), m_drawing->maxY()},
                 quillet::CadPoint{m_drawing->minX(), m_drawing->maxY()},
                 quillet::CadPoint{m_drawing->maxX(), m_drawing->minY()}}) {
            const auto m = m_drawing->CadToBldgModel(corner);
            left = std::min(left, static_cast<float>(m.x));
            right = std::max(right, static_cast<float>(m.x));
            bottom = std::min(bottom, static_cast<float>(m.y));
            top = std::max(top, static_cast<float>(m.y));
        }
    }
    // The range is kept by its top-left corner, since window rows and the vertical scroll bar
    // count downwards while model y grows upwards.
    m_totalLeft = left;
    m_totalTop = top;
    m_totalWidthUnits = right - left;
    m_totalHeightUnits = top - bottom;
    UpdateScrollBars();
}

void CView2DGeometry::InitShapeTransform()
{
    const int w = viewport()->width();
    const int h = viewport()->height();
    // The floor's diagram data keeps the window (a resolution the user
    // entered stands over the computed one) and the grid switch.
    StoredShapeView stored{m_window, m_gridWanted};
    // The present window and switch serve as the fallback, so without stored values nothing
    // changes here.
    stored = ReadShapeView(m_settings.get(), stored);
    m_window = stored.window;
    m_showGrid = m_gridWanted = stored.showGrid;
    m_originX = m_window.lowerLeftX;
    m_originY = m_window.lowerLeftY;
    float width = m_window.width;
    if (width > 0.0f && w > 0) {
        m_viewScale = w / width;
        // Fits the scale so that a grid cell covers whole pixels. At 805 pixels for 100 units and
        // resolution 1 the scale is 8.05 and the step 8; the width becomes 805 / 8 = 100.625 units
        // and the scale exactly 8. A cell under one pixel gives step 0, which is left out because
        // it would be divided by.
        m_gridPixelStep = static_cast<int>(m_viewScale * m_window.resolution);
        if (m_gridPixelStep > 0)
            width = static_cast<float>(w) / m_gridPixelStep * m_window.resolution;
        m_viewScale = w / width;
    } else {
        m_viewScale = 0.0f;
        m_gridPixelStep = 0;
    }
    auto& t = SharedShapeTransform();
    t.ViewOriginX = m_originX;
    t.ViewOriginY = m_originY;
    t.ViewScale = m_viewScale;
    // The last pixel row, from which y is measured upwards. Without a usable scale it is 0.
    t.ViewBottom = m_viewScale > 0.0f ? h - 1 : 0;
    // The snap radii follow the grid.
    ApplySnapDefaults(m_window.resolution * 0.5, m_window.resolution * 0.5);
    // Half a cell is just enough to reach a corner from anywhere. With resolution 2 the middle of
    // a cell is 1 away in x and in y, and GridSnap's measure sqrt((1 + 1) / 2) gives 1, which
    // equals the radius.
    m_snap.gridRadius = m_window.resolution * 0.5;
    RecomputeCentre();
}

void CView2DGeometry::RecomputeCentre()
{
    if (m_viewScale <= 0.0f)
        return;
    // The half pixel makes this the middle of the pixel grid: 801 pixels at scale 8 put the centre
    // (400.5 - 0.5) / 8 = 50 units from the origin. ZoomBy uses the same formula the other way
    // round, so the two must change together.
    m_centreX = m_originX + (viewport()->width() / 2.0f - 0.5f) / m_viewScale;
    m_centreY = m_originY + (viewport()->height() / 2.0f - 0.5f) / m_viewScale;
}

QPointF CView2DGeometry::Centre() const { return {m_centreX, m_centreY}; }

PolygonViewSettings CView2DGeometry::ViewSettings() const
{
    PolygonViewSettings s;
    s.originX = m_originX;
    s.originY = m_originY;
    s.totalX = m_totalWidthUnits;
    s.totalY = m_totalHeightUnits;
    // The viewable size keeps its default when there is no scale to divide by.
    if (m_viewScale > 0.0f) {
        s.viewableX = (viewport()->width() - 0.5) / m_viewScale;
        s.viewableY = (viewport()->height() - 0.5) / m_viewScale;
    }
    s.showGrid = m_gridWanted;
    s.gridResolution = m_window.resolution;
    s.cadSnapRadius = m_snap.cadRadius;
    s.polygonSnapRadius = m_snap.polygonRadius;
    s.snapOrder = m_snap.order;
    return s;
}

void CView2DGeometry::ApplyViewSettings(const PolygonViewSettings& s)
{
    if (m_viewScale <= 0.0f)
        return;
    // Taken before anything changes, because the zoom factor compares the old viewable size with
    // the new one.
    const PolygonViewSettings old = ViewSettings();
    m_viewScale *= static_cast<float>(ViewableZoomFactor(old.viewableX, s.viewableX, old.viewableY, s.viewableY));
    // A resolution of zero or less is ignored and the former one stays, as the grid divides by it.
    if (s.gridResolution > 0.0)
        m_window.resolution = static_cast<float>(s.gridResolution);
    m_snap.gridRadius = m_window.resolution * 0.5;
    m_snap.cadRadius = s.cadSnapRadius;
    m_snap.polygonRadius = s.polygonSnapRadius;
    m_snap.order = s.snapOrder;
    m_originX = static_cast<float>(s.originX);
    m_originY = static_cast<float>(s.originY);
    // The totals grow to hold the window where it now lies.
    const float viewW = (viewport()->width() - 0.5f) / m_viewScale;
    const float viewH = (viewport()->height() - 0.5f) / m_viewScale;
    // Computed from the old totals and the new origin before the totals are overwritten, so the
    // range can only grow here.
    const float left = std::min(m_totalLeft, m_originX);
    const float right = std::max(m_totalLeft + m_totalWidthUnits, m_originX + viewW);
    const float top = std::max(m_totalTop, m_originY + viewH);
    const float bottom = std::min(m_totalTop - m_totalHeightUnits, m_originY);
    m_totalLeft = left;
    m_totalTop = top;
    m_totalWidthUnits = right - left;
    m_totalHeightUnits = top - bottom;
    // Follows both the new scale and the new resolution. Unlike InitShapeTransform, this does not
    // adjust the scale to whole pixels per cell.
    m_gridPixelStep = static_cast<int>(m_viewScale * m_window.resolution);
    m_showGrid = m_gridWanted = s.showGrid;
    // The floor's diagram data keeps them as the user's.
    WriteEnteredSettings(m_settings.get(), m_window.resolution, m_gridWanted, m_snap);
    // The bottom row is not set here; DrawShapeView sets it at the repaint.
    auto& t = SharedShapeTransform();
    t.ViewOriginX = m_originX;
    t.ViewOriginY = m_originY;
    t.ViewScale = m_viewScale;
    RecomputeCentre();
    UpdateScrollBars();
    viewport()->update();
}

void CView2DGeometry::OnViewProperties()
{
    if (!ShapeMode())
        return;
    SyncTransform();
    CDlgPolygonViewProp dialog(ViewSettings(), this);
    if (dialog.exec() == QDialog::Accepted)
        ApplyViewSettings(dialog.Settings());
}

bool CView2DGeometry::ScrollBarsShown() const
{
    // Tells the bars from their policies, which UpdateScrollBars switches together.
    return horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff || verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
}

void CView2DGeometry::UpdateScrollBars()
{
    // Setting ranges and values makes Qt call scrollContentsBy. The flag makes that call return,
    // so the origin is not recomputed from bar values rounded to whole pixels. Both ways out of
    // this method have to clear it.
    m_scrolling = true;
    const int w = viewport()->width(), h = viewport()->height();
    const int totalW = static_cast<int>(std::max(0.0f, (m_totalWidthUnits - 0.5f) * m_viewScale));
    const int totalH = static_cast<int>(std::max(0.0f, (m_totalHeightUnits - 0.5f) * m_viewScale));
    // If one direction does not fit, both bars are shown.
    if (!ShapeMode() || m_viewScale <= 0.0f || (totalW <= w && totalH <= h)) {
        // Everything fits: no scroll bars.
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_scrolling = false;
        return;
    }
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    horizontalScrollBar()->setPageStep(w);
    verticalScrollBar()->setPageStep(h);
    horizontalScrollBar()->setRange(0, std::max(0, totalW - w));
    verticalScrollBar()->setRange(0, std::max(0, totalH - h));
    // Pixels from the left end of the range to the window: origin 10, left end -20 and scale 8
    // give 240.
    horizontalScrollBar()->setValue(static_cast<int>((m_originX - m_totalLeft) * m_viewScale));
    const float windowHeightUnits = h / m_viewScale;
    // Counted from the top. With the top at 60, the origin at 0 and a window of 400 pixels at
    // scale 8, the window is 50 units high and the bar stands at (60 - 50) * 8 = 80.
    verticalScrollBar()->setValue(static_cast<int>((m_totalTop - (m_originY + windowHeightUnits)) * m_viewScale));
    m_scrolling = false;
}

// Turns the bar positions back into an origin, the inverse of UpdateScrollBars: a value of 80 in a
// window of 400 pixels at scale 8 under a top of 60 gives 60 - 480 / 8 = 0.
void CView2DGeometry::scrollContentsBy(int, int)
{
    if (m_scrolling || m_viewScale <= 0.0f)
        return;
    m_originX = m_totalLeft + horizontalScrollBar()->value() / m_viewScale;
    m_originY = m_totalTop - (verticalScrollBar()->value() + viewport()->height()) / m_viewScale;
    auto& t = SharedShapeTransform();
    t.ViewOriginX = m_originX;
    t.ViewOriginY = m_originY;
    RecomputeCentre();
    viewport()->update();
}

void CView2DGeometry::ZoomBy(float f)
{
    // Written as a negated comparison so that a factor that is not a number is refused along with
    // zero and negative ones.
    if (!(f > 0.0f) || m_viewScale <= 0.0f)
        return;
    if (m_cadOnly) {
        if (!m_drawing)
            return;
        // The drawing point under the window centre stays in place.
        const quillet::CadPoint centreCad = m_drawing->BldgModelToCad({m_centreX, m_centreY});
        // The drawing's scale is divided by the factor, and the origin is then moved by the
        // distance the centre point has shifted. The point was converted with the old scale above
        // and is converted back with the new one, so the scale has to change in between.
        m_drawing->setScale(m_drawing->effectiveScale() / f);
        const quillet::CadPoint moved = m_drawing->CadToBldgModel(centreCad);
        m_drawing->setOrigin(
            m_drawing->originX() + (m_centreX - moved.x), m_drawing->originY() + (m_centreY - moved.y));
        StoreDrawingPlacement();
        viewport()->update();
        return;
    }
    m_viewScale *= f;
    m_gridPixelStep = static_cast<int>(m_viewScale * m_window.resolution);
    // Solves RecomputeCentre's formula for the origin, so the model point at the centre stays
    // there while the scale changes. The centre must therefore be up to date before a zoom.
    m_originX = m_centreX - (viewport()->width() / 2.0f - 0.5f) / m_viewScale;
    m_originY = m_centreY - (viewport()->height() / 2.0f - 0.5f) / m_viewScale;
    auto& t = SharedShapeTransform();
    t.ViewOriginX = m_originX;
    t.ViewOriginY = m_originY;
    t.ViewScale = m_viewScale;
    t.ViewBottom = viewport()->height() - 1;
    // The scroll range keeps the window inside it.
    const float windowWidthUnits = viewport()->width() / m_viewScale;
    const float windowHeightUnits = viewport()->height() / m_viewScale;
    // Right and bottom are taken from the old totals before left and top move; afterwards the sums
    // would no longer give the old edges.
    const float right = std::max(m_totalLeft + m_totalWidthUnits, m_originX + windowWidthUnits);
    const float bottom = std::min(m_totalTop - m_totalHeightUnits, m_originY);
    m_totalLeft = std::min(m_totalLeft, m_originX);
    m_totalTop = std::max(m_totalTop, m_originY + windowHeightUnits);
    m_totalWidthUnits = right - m_totalLeft;
    m_totalHeightUnits = m_totalTop - bottom;
    UpdateScrollBars();
    viewport()->update();
}

void CView2DGeometry::PanBy(QPoint p0, QPoint p1)
{
    if (m_viewScale <= 0.0f || p0 == p1)
        return;
    // Read before the origin changes, since the conversions use the shared transform. A drag 80
    // pixels to the right at scale 8 gives -10, and the lower origin makes the contents follow the
    // cursor.
    const float dx = WndXToDiag(p0.x()) - WndXToDiag(p1.x());
    const float dy = WndYToDiag(p0.y()) - WndYToDiag(p1.y());
    if (m_cadOnly) {
        if (m_drawing) {
            // In CAD-only mode the view stands still and the drawing moves, hence the opposite
            // sign.
            m_drawing->setOrigin(m_drawing->originX() - dx, m_drawing->originY() - dy);
            StoreDrawingPlacement();
        }
        viewport()->update();
        return;
    }
    m_originX += dx;
    m_originY += dy;
    auto& t = SharedShapeTransform();
    t.ViewOriginX = m_originX;
    t.ViewOriginY = m_originY;
    RecomputeCentre();
    // Panning past the scroll range widens it.
    const float windowWidthUnits = viewport()->width() / m_viewScale;
    const float windowHeightUnits = viewport()->height() / m_viewScale;
    // The old right and bottom edges have to be read before the totals below are replaced.
    const float right = std::max(m_totalLeft + m_totalWidthUnits, m_originX + windowWidthUnits);
    const float bottom = std::min(m_totalTop - m_totalHeightUnits, m_originY);
    m_totalLeft = std::min(m_totalLeft, m_originX);
    m_totalTop = std::max(m_totalTop, m_originY + windowHeightUnits);
    m_totalWidthUnits = right - m_totalLeft;
    m_totalHeightUnits = m_totalTop - bottom;
    UpdateScrollBars();
    viewport()->update();
}

void CView2DGeometry::DrawGrid(QPainter& painter, const QRect& area)
{
    const float r = m_window.resolution;
    // Cells of one or two pixels would fill the window with dots, so the grid appears from 3
    // pixels on, the same limit the grid snap has.
    if (!m_showGrid || m_gridPixelStep <= 2 || r <= 0.0f)
        return;
    const float x0 = WndXToDiag(area.left()), x1 = WndXToDiag(area.right());
    // Window rows count downwards, so the bottom of the area gives the lower y.
    const float y0 = WndYToDiag(area.bottom()), y1 = WndYToDiag(area.top());
    painter.setPen(QPen(kGridColor, 0));
    // Takes the grid lines inside the area: from 0.3 to 4.7 with resolution 1 the indexes run from
    // 1 to 4. Each position is index times resolution, so no rounding error builds up across the
    // window.
    const long long i0 = static_cast<long long>(std::ceil(x0 / r)), i1 = static_cast<long long>(std::floor(x1 / r));
    const long long j0 = static_cast<long long>(std::ceil(y0 / r)), j1 = static_cast<long long>(std::floor(y1 / r));
    std::vector<QPoint> points;
    // The lower limit of 0 matters because a negative count would turn into a huge unsigned size.
    points.reserve(static_cast<std::size_t>(std::max(0LL, (i1 - i0 + 1) * (j1 - j0 + 1))));
    for (long long i = i0; i <= i1; ++i)
        for (long long j = j0; j <= j1; ++j)
            points.emplace_back(DiagXToWnd(static_cast<float>(i * r)), DiagYToWnd(static_cast<float>(j * r)));
    painter.drawPoints(points.data(), static_cast<int>(points.size()));
}

void CView2DGeometry::DrawShapeView(QPainter& painter, const QRect& area)
{
    // Comes before the extents, because a change of floor sets m_needExtents, and before drawing,
    // because it may replace m_drawing.
    LoadShapePolygons();
    if (m_needExtents || !m_windowSet)
        ComputeShapeExtents();
    // The grid, the drawing and the polygons convert through the shared transform, so it has to
    // hold this view's values before any of them is drawn.
    auto& t = SharedShapeTransform();
    t.ViewOriginX = m_originX;
    t.ViewOriginY = m_originY;
    t.ViewScale = m_viewScale;
    t.ViewBottom = viewport()->height() - 1;
    painter.fillRect(area, Qt::white);
    if (m_viewScale <= 0.0f)
        return;
    // Axis lines through model x = 0 and y = 0.
    painter.setPen(QPen(kAxisColor, 1));
    // An axis is drawn only where it crosses the area being repainted.
    const int ax = DiagXToWnd(0.0f), ay = DiagYToWnd(0.0f);
    if (ax >= area.left() && ax <= area.right())
        painter.drawLine(ax, area.top(), ax, area.bottom());
    if (ay >= area.top() && ay <= area.bottom())
        painter.drawLine(area.left(), ay, area.right(), ay);
    DrawGrid(painter, area);
    if (m_drawing) {
        PainterCanvas canvas(painter, m_drawingColor);
        m_drawing->Draw(canvas);
        // Flashed layers over the others, highlighted every other tick.
        if (m_flashOn)
            for (int layer : m_flashLayers)
                if (const auto* l = m_drawing->GetLayer(layer); l && l->IsVisible())
                    l->Draw(*m_drawing, canvas, 2);
    }
    // Spaces come first, then the floor outline, and the edited polygon on top, so that its line
    // stays visible where they share an edge.
    for (auto& space : m_spacePolygons)
        talvane::geometry::DrawPolygon(space, painter, 0);
    talvane::geometry::DrawPolygon(m_floorPolygon, painter, 0);
    if (m_activeValid) {
        // Set at each paint from the view's state, so the polygon's own flag cannot lag behind it.
        m_active.editMode = m_editState == kEditing;
        talvane::geometry::DrawPolygon(m_active, painter, 1);
        if (m_vertexDrag)
            talvane::geometry::DrawPendingPoint(m_active, painter);
    }
    DrawTrace(painter);
}

// ---- The drawing under the plan ----------------------------------------------------

void CView2DGeometry::AttachCADDrawing()
{
    auto* floor = m_document.ActiveFloorObject();
    // With the BDL polygons the floor's diagram data holds the shape view's
    // settings; the footprint and zones keep the wizard's.
    if (floor && m_settings && m_editKind != kEditFootprint && m_editKind != kEditZones)
        m_settings->SelectFloor(floor->reference);
    // Kept to notice a change, as the floor may have another drawing or none since the last call.
    quillet::CadDrawing* previous = m_drawing;
    m_drawing = floor ? m_document.CADFile(m_document.DrawingOfFloor(floor->reference)) : nullptr;
    // The drawing commands follow the drawing the floor has now.
    if (m_drawing != previous) {
        // Posted to the event loop because this method is also reached from a paint, where
        // changing the command state directly could disturb the widgets being drawn.
        QTimer::singleShot(0, this, [this] { UpdateCommandUI(); });
        emit drawingChanged();
    }
    if (!m_drawing)
        return;
    // A drawing newly laid under a floor shows the layers the floor's
    // diagram data keeps.
    if (m_flagsAppliedFloor != floor->reference || m_flagsAppliedDrawing != m_drawing) {
        // Remembering the floor and drawing applies the stored flags once per pairing. Otherwise
        // each call would undo layer changes made since.
        m_flagsAppliedFloor = floor->reference;
        m_flagsAppliedDrawing = m_drawing;
        std::vector<int> flags;
        if (auto* store = ProjectCADFileLinks().store; store && store->FloorLayerFlags(floor->reference, flags)) {
            m_document.LayerFlags().setFlags(flags);
            m_document.LayerFlags().ApplyProjectDWGLayerVisibilityFlags(*m_drawing);
        }
    }
    // The drawing converts through the same functions as the polygons, so both move together when
    // the shared transform changes.
    m_drawing->SetDiagXToWndFunction(DiagXToWnd);
    m_drawing->SetDiagYToWndFunction(DiagYToWnd);
    m_drawing->SetWndXToDiagFunction(WndXToDiag);
    m_drawing->SetWndYToDiagFunction(WndYToDiag);
}

// Reads a drawing file and lays it under the active floor, replacing the one assigned before.
// False means that there is no active floor or that the file could not be read; the second case is
// reported in a message box.
bool CView2DGeometry::OpenCADDrawing(const QString& path)
{
    auto* floor = m_document.ActiveFloorObject();
    if (!floor)
        return false;
    const std::string file = path.toStdString();
    // With the project's building database the drawing gets a CADFile
    // component of its own, assigned to the floor's diagram data; the
    // component goes again when the drawing cannot be read.
    auto& links = ProjectCADFileLinks();
    // Kept for the failure path, which gives the floor its former drawing back.
    const std::string previous = m_document.DrawingOfFloor(floor->reference);
    std::string name;
    if (links.store)
        name = links.store->AssignNewCADFile(floor->reference, file);
    const bool stored = !name.empty();
    // Without a component to name it, the drawing is numbered after those already there: with two
    // present it becomes CAD File 3.
    if (!stored)
        name = "CAD File " + std::to_string(m_document.Drawings().size() + 1);
    auto drawing = std::make_unique<quillet::CadDrawing>();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool read = drawing->ReadFile(file, name);
    QApplication::restoreOverrideCursor();
    // The document is still untouched at this point, so only the new component has to be taken
    // back.
    if (!read) {
        if (stored)
            links.store->UndoNewCADFile(floor->reference, name, previous);
        ShowMessageBox("An error occurred while trying to read in the drawing file.\n\n" + drawing->lastError(), {},
            mbox::kOk | mbox::kIconError);
        return false;
    }
    drawing->CloseFile();
    // A drawing of the same name is replaced. m_drawing may still point to the erased one, so it
    // must not be used until AttachCADDrawing has looked the drawing up again.
    if (const int old = m_document.FindCADFile(name); old >= 0)
        m_document.Drawings().erase(m_document.Drawings().begin() + old);
    m_document.Drawings().push_back(std::move(drawing));
    if (stored && links.projectPath)
        StoreCADFilePath(*links.store, file, links.projectPath(), name);
    m_document.AssignDrawingToFloor(floor->reference, name);
    // The new drawing's own layer visibility becomes the floor's.
    m_flagsAppliedFloor = floor->reference;
    // Marks the pair as done before AttachCADDrawing runs, which would otherwise put the floor's
    // stored flags on the new drawing before RecordLayerFlags has read the drawing's own.
    m_flagsAppliedDrawing = m_document.Drawings().back().get();
    AttachCADDrawing();
    RecordLayerFlags();
    m_needExtents = true;
    // With a drawing its vertices are the first to snap to, unless the
    // diagram data's rules say otherwise; the radii follow the grid again
    // when the new extents are laid out.
    m_snap.order = {kSnapCad, kSnapPolygon, kSnapGrid};
    ApplySnapDefaults(0, 0);
    viewport()->update();
    return true;
}

void CView2DGeometry::OnOpenCADDrawing()
{
    const QString path = ChooseDrawingFile(this);
    // The properties are offered only after a successful read, so that units and position can be
    // set at once.
    if (!path.isEmpty() && OpenCADDrawing(path))
        OnCADProperties();
}

void CView2DGeometry::OnCADProperties()
{
    if (!m_drawing)
        return;
    CDlgAcadProp dialog(m_drawing, this, this);
    if (dialog.exec() == QDialog::Accepted) {
        // The dialog may have moved or scaled the drawing, which is part of the scroll range, so
        // the extents are computed again.
        m_needExtents = true;
        viewport()->update();
    }
}

void CView2DGeometry::OnCADLayers()
{
    if (!m_drawing || m_drawing->GetNumLayers() == 0)
        return;
    CDlgAcadLayerList dialog(m_drawing, this, this);
    dialog.exec();
    // Stopped after either way of closing the dialog, so no layer keeps flashing without it.
    StopLayerFlash();
    viewport()->update();
}

void CView2DGeometry::StoreDrawingPlacement()
{
    auto* store = ProjectCADFileLinks().store;
    // Gives -1 without a store or a drawing, and then the placement lives only in the drawing
    // object.
    const int index = store && m_drawing ? FindCADFileComponent(*store, m_drawing->componentName()) : -1;
    if (index < 0)
        return;
    const int unit = m_drawing->unitIndex();
    store->SetPlacement(index,
        {unit, DrawingUnitsValue(unit, m_drawing->effectiveScale()), m_drawing->originX(), m_drawing->originY(),
            m_drawing->azimuth()});
}

void CView2DGeometry::RecordLayerFlags()
{
    if (!m_drawing)
        return;
    // The document's flags follow the drawing even when there is no store to write to. A floor
    // without diagram data is passed over silently; the warning appears only when a write was
    // tried and failed.
    m_document.LayerFlags().InitializeDWGLayerVisibilityFlags(*m_drawing);
    auto* floor = m_document.ActiveFloorObject();
    if (auto* store = ProjectCADFileLinks().store; store && floor && store->FloorHasDiagramData(floor->reference) &&
        !store->SetFloorLayerFlags(floor->reference, m_document.LayerFlags().flags()))
        ShowMessageBox("The drawing's layer settings could not be kept in the floor's diagram data.", {},
            mbox::kOk | mbox::kIconWarning);
}

void CView2DGeometry::StartLayerFlash()
{
    // Starts unlit, so the first highlight comes with the first tick. An empty list of layers
    // starts no timer.
    m_flashOn = false;
    if (!m_flashLayers.empty())
        m_flashTimer.start();
}

void CView2DGeometry::StopLayerFlash()
{
    m_flashTimer.stop();
    // A repaint is needed only when the highlight is on screen at that moment.
    if (m_flashOn) {
        m_flashOn = false;
        viewport()->update();
    }
}

// ---- Mouse ------------------------------------------------------------------------

void CView2DGeometry::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        // In the plan a left click opens the menu for the clicked spot; the last argument tells it
        // apart from the context menu's call.
        if (ShapeMode())
            ShapePress(p);
        else
            ShowPlanMenu(event->globalPosition().toPoint(), p, false);
    }
    QAbstractScrollArea::mousePressEvent(event);
}

void CView2DGeometry::mouseMoveEvent(QMouseEvent* event)
{
    if (ShapeMode())
        ShapeMove(event->position().toPoint(), event->buttons() & Qt::LeftButton);
    QAbstractScrollArea::mouseMoveEvent(event);
}

void CView2DGeometry::mouseReleaseEvent(QMouseEvent* event)
{
    if (ShapeMode() && event->button() == Qt::LeftButton)
        ShapeRelease(event->position().toPoint());
    QAbstractScrollArea::mouseReleaseEvent(event);
}

// In pan and zoom modes it brings the clicked point to the centre, and in zoom mode enlarges by a
// quarter as well. In select mode, while a polygon is edited with inserting on, it adds a vertex.
// Other buttons and plan mode keep the base behaviour.
void CView2DGeometry::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (!ShapeMode() || event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mouseDoubleClickEvent(event);
    const QPoint p = event->position().toPoint();
    ClearStatusTexts();
    if ((m_mouseMode == kMousePan || m_mouseMode == kMouseZoom) && !m_cadOnly) {
        SyncTransform();
        PanBy(p, QPoint(viewport()->width() / 2, viewport()->height() / 2));
        RecomputeCentre();
        // The zoom comes after the pan because it holds the centre still, and the clicked point is
        // there by then.
        if (m_mouseMode == kMouseZoom)
            ZoomBy(kZoomStep);
    } else if (m_mouseMode == kMouseSelect && m_activeValid && m_editState == kEditing && m_active.insertMode) {
        // The vertex goes to the snapped point when one is in reach, otherwise to the cursor's own
        // position. It is set as the pending point before AddVertex is called.
        const auto hit = SnapAt(p);
        if (hit)
            m_active.SetPendingPoint(hit->x, hit->y, hit->wx, hit->wy);
        else
            m_active.SetPendingPoint(WndXToDiag(p.x()), WndYToDiag(p.y()), p.x(), p.y());
        m_active.AddVertex();
        // Two vertices make a line and not a shape, so the polygon closes from the third one on.
        m_active.closed = m_active.GetVertexCount() > 2;
        RefreshVertexBar(false);
    }
    viewport()->update();
}

void CView2DGeometry::leaveEvent(QEvent* event)
{
    RecomputeCentre();
    ClearStatusTexts();
    QAbstractScrollArea::leaveEvent(event);
}

void CView2DGeometry::keyPressEvent(QKeyEvent* event)
{
    // Undo, redo and delete act on the polygon only during editing; at other times the keys reach
    // the base class.
    if (m_editState == kEditing) {
        if (event->matches(QKeySequence::Undo))
            return OnUndo();
        if (event->matches(QKeySequence::Redo))
            return OnRedo();
        if (event->key() == Qt::Key_Delete)
            return OnDeleteVertex();
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void CView2DGeometry::wheelEvent(QWheelEvent* event)
{
    if (!ShapeMode())
        return QAbstractScrollArea::wheelEvent(event);
    // Qt reports 120 for one ordinary wheel notch, and the division drops anything less. A value
    // of 240 gives 2 notches and a factor of 1.25 squared, 1.5625; -120 gives 1 / 1.25 = 0.8.
    const int notches = event->angleDelta().y() / 120;
    if (notches != 0)
        ZoomBy(std::pow(kZoomStep, static_cast<float>(notches)));
    event->accept();
}

void CView2DGeometry::contextMenuEvent(QContextMenuEvent* event)
{
    if (ShapeMode())
        ShowShapeMenu(event->globalPos(), event->pos());
    else
        ShowPlanMenu(event->globalPos(), event->pos(), true);
}

void CView2DGeometry::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    m_navBarPos = QPoint(-1, -1);
    PlaceBars();
    // The next paint lays the window out again for the new size, which also replaces an origin and
    // scale reached by zooming or panning.
    if (ShapeMode())
        m_needExtents = true;
}
