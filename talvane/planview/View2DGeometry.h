// The plan tab of the Building Shell module: one floor of the building seen
// from above. In plan mode the floor's 2-D objects (floor, spaces, walls,
// windows, doors) are fitted to the window; in shape mode the floor's
// polygons lie over a grid with axis lines and an optional drawing from a
// DXF file under them, with scroll bars, zoom and pan. The view owns the
// program's shape transform while it draws and hands its four conversion
// functions to the drawing it shows.
#pragma once

#include "talvane/planview/AutoPlot.h"
#include "talvane/planview/BufferMemDC.h"
#include "talvane/planview/DocumentGeometry.h"
#include "talvane/planview/PlanViewMath.h"
#include "talvane/planview/PolygonStore.h"
#include "talvane/planview/ShapeSnap.h"
#include "talvane/planview/ShapeViewSettings.h"

#include "talvane/geometry/GeoDraw.h"
#include "talvane/geometry/Z2Polygon.h"
#include "talvane/planview/AutoPlotHost.h"
#include "talvane/planview/PlanDrawingHost.h"
#include "talvane/planview/PolygonViewModel.h"
#include "talvane/uikit/QVGridCtrl.h"
#include "talvane/uikit/WindowMessage.h"
#include "talvane/workspace/ViewMainTab.h"

#include <QAbstractScrollArea>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CDlgAutoPlot;

namespace talvane::planview {

// Where the view takes the BDL model's geometry from (a new source after
// each rebuild of the model).
using GeometrySourceFactory = std::function<std::unique_ptr<geometry::GeometrySource>()>;

// How the view's page goes to the printer: paint draws it on a page; false
// when the user cancelled. Tests install their own; empty: the print (or
// print preview) dialog.
using PlanPagePainter = std::function<void(QPainter&, const QRect& page)>;
using PlanPrinter = std::function<bool(const QString& title, const PlanPagePainter& paint, bool preview)>;
PlanPrinter SetPlanPrinter(PlanPrinter printer);
bool PrintPlanPage(const QString& title, const PlanPagePainter& paint, bool preview);

// Registers the plan view as the plan tab of the Building Shell module.
// modelReady (may be empty) says whether the BDL model may be read now.
void RegisterPlanTab(GeometrySourceFactory sources, std::function<bool()> modelReady = {});

// Mouse modes of the shape view.
inline constexpr int kMouseSelect = 1;
inline constexpr int kMousePan = 2;
inline constexpr int kMouseZoom = 3;
// Edit states and kinds.
inline constexpr int kEditNone = 0;
inline constexpr int kEditing = 2;
inline constexpr int kEditBDL = 0;
inline constexpr int kEditFootprint = 1;
inline constexpr int kEditZones = 2;
// The command IDs of the view.
inline constexpr int kCmdShapeMode = 32897;
inline constexpr int kCmdPlanMode = 32898;
inline constexpr int kCmdSelectMode = 32899;
inline constexpr int kCmdZoomMode = 32900;
inline constexpr int kCmdPanMode = 32901;
inline constexpr int kCmdCadOnly = 32902;
inline constexpr int kCmdOpenDrawing = 32903;
inline constexpr int kCmdDeleteVertex = 32909;
inline constexpr int kCmdUndo = 32910;
inline constexpr int kCmdRedo = 32911;
inline constexpr int kCmdAddVertex = 32921;
inline constexpr int kCmdEditDone = 32922;
inline constexpr int kCmdEditShape = 32926;
// Shape data error codes.
inline constexpr int kShapeTooFewVertices = 3;
inline constexpr int kShapeIntersects = 6;
inline constexpr int kShapeClockwise = 7;
inline constexpr int kShapeNotPosted = 8;
inline constexpr int kShapeNoNewZone = 9;
// Texts of the shape data errors (empty for an unknown code).
const char* ShapeDataErrorText(int code);

// The items of the shape view's right-click menu, with the tracer section
// while automatic tracing runs. The tracer (Part of the polygon dialog) is
// not there: its corrections are offered only while one exists, and a
// finished trace (state 88) never reaches for it.
struct ShapeMenuItem
{
    int id = 0; // 0: a separator
    QString text;
    bool enabled = true;
    bool checked = false;
    bool checkable = false;
};
// The tracer as the menu asks it; every answer false without a tracer.
struct TracerQueries
{
    bool exists = false;
    bool hasSteps = false;
    bool cornerUnderCursor = false;
    bool deadEndUnderCursor = false;
    bool freePieceUnderCursor = false;
    bool ignoredPieceUnderCursor = false;
    bool markDeadEnds = false;
};
struct ShapeMenuState
{
    int mouseMode = kMouseSelect;
    bool drawingHasLayers = false;
    bool cadOnly = false;
    bool hosted = false;
    int autoPlotState = 0;
    TracerQueries tracer;
};
std::vector<ShapeMenuItem> BuildShapeMenu(const ShapeMenuState& state);

}

class CPolygonVertexBar;
class QAction;
class QLineEdit;
class QToolBar;

class CView2DGeometry : public QAbstractScrollArea,
                        public talvane::workspace::MainTabPage,
                        public talvane::GridVertexOwner,
                        public talvane::planview::PlanDrawingHost,
                        public talvane::planview::AutoPlotHost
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
    // Where the window, the grid switch and the snaps are kept: the active
    // diagram data of the building database unless replaced (tests); null
    // keeps them in the view alone.
    void SetShapeSettings(std::unique_ptr<talvane::planview::ShapeSettingsStore> store)
    {
        m_settings = std::move(store);
    }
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
    // "View Properties...": the window, grid and snaps in their dialog.
    void OnViewProperties();
    talvane::planview::PolygonViewSettings ViewSettings() const;
    // Takes the dialog's settings: zooms to the viewable extent, moves the
    // window to the origin, sets the grid and the snaps.
    void ApplyViewSettings(const talvane::planview::PolygonViewSettings& settings);
    bool GridShown() const { return m_showGrid; }

    // ---- Drawing under the plan --------------------------------------------
    // Attaches the drawing of the active floor (none when the floor has no
    // drawing assigned).
    void AttachCADDrawing();
    quillet::CadDrawing* Drawing() const { return m_drawing; }
    // Reads a drawing file and lays it under the active floor; false (the
    // previous drawing stays) when it cannot be read.
    bool OpenCADDrawing(const QString& path);
    // The command "Open Drawing File..." with its file dialog; a drawing
    // read is then placed in the properties dialog.
    void OnOpenCADDrawing();
    // "Drawing Properties..." and "Drawing Layers..." (with a drawing).
    void OnCADProperties();
    void OnCADLayers();
    // The layers the layer dialog makes flash: every 300 ms their drawing
    // switches between highlighted and normal until stopped.
    std::vector<int>& FlashLayers() { return m_flashLayers; }
    void StartLayerFlash();
    void StopLayerFlash();
    // The drawing's layer visibility becomes the project's flags and those
    // the floor's diagram data keeps.
    void RecordLayerFlags();
    // The drawing's units, scale, origin and azimuth into its CADFile, after
    // the drawing alone was zoomed or moved.
    void StoreDrawingPlacement();
    bool LayerFlashHighlighted() const { return m_flashOn; }
    talvane::planview::CDocumentGeometry& Document() { return m_document; }
    // The colour the drawing's lines are drawn in ([preferences]
    // DWGLineColorR/G/B).
    QColor DrawingColor() const { return m_drawingColor; }

    qintptr Relay(unsigned message, quintptr wParam, qintptr lParam);

    // ---- Shape editing -----------------------------------------------------
    void SetMouseMode(int mode);
    int MouseMode() const { return m_mouseMode; }
    int EditState() const { return m_editState; }
    int EditKind() const { return m_editKind; }
    void SetEditKind(int kind)
    {
        m_editKind = kind;
        m_wizardReload = true;
    }
    // The model the edited polygons are read from and written to.
    void SetPolygonModel(
        std::shared_ptr<talvane::planview::BDLPolygonModel> model, talvane::planview::PolygonKeywords keywords);
    // Makes the polygon of a FLOOR, SPACE or POLYGON (reference) the active
    // one, placed on its floor; false (no active polygon) when it has none.
    bool SetActivePolygonSource(int reference);
    // The wizard data that footprint and zone editing (EditKind 1 and 2)
    // read and write.
    void SetWizardData(std::shared_ptr<talvane::planview::WizardPolygonData> data) { m_wizard = std::move(data); }
    // Zone editing: makes zone (from 1; -1 the next new one) the edited one,
    // saving the edited zone first when it has unsaved changes; false (no
    // change) when that save fails.
    bool SetActiveZone(int zone);
    int ActiveZone() const { return m_activeZone; }
    talvane::geometry::CZ2Polygon* ActivePolygon() { return m_activeValid ? &m_active : nullptr; }
    int ActiveSource() const { return m_activeSource; }
    talvane::planview::SnapSettings& Snap() { return m_snap; }
    void ApplySnapDefaults(double cadRadius, double polygonRadius);

    void OnEditShape();
    void OnEditDone();
    // Leaves edit mode, asking first about unsaved changes when ask is set;
    // true when the shape was saved. With cancel, a Cancel button is offered
    // and *cancel tells whether it was chosen (edit mode stays).
    bool ExitEditMode(bool ask, bool closeAllBars, bool* cancel = nullptr);
    bool SaveEditedShape();
    void OnDeleteVertex();
    void OnUndo();
    void OnRedo();
    // Adds a vertex at an angle (degrees, clockwise from the previous edge)
    // and distance from the selected one.
    void OnAddVertex(float angleDegrees, float distance);
    // The data or the active component changed.
    void OnDataChanged();
    // Whether the command can be used now.
    bool CommandEnabled(int id) const;
    // The status texts: 0 the status bar's, 1 and 2 the vertex bar's lines,
    // 3 and 4 the segment texts.
    QString StatusText(int i) const { return i >= 0 && i < 5 ? m_status[i] : QString(); }
    CPolygonVertexBar* VertexBar() const { return m_vertexBar; }
    // The bars: the navigation bar while not editing, the editing and
    // add-vertex bars while editing (null when not shown).
    bool CreateNavigationBar(bool noFloat);
    QToolBar* NavigationBar() const { return m_navBar; }
    QToolBar* EditingBar() const { return m_editBar; }
    QToolBar* AddVertexBar() const { return m_addBar; }
    QLineEdit* AddAngleEdit() const { return m_addAngle; }
    QLineEdit* AddDistanceEdit() const { return m_addDist; }
    // Runs a command of the view's command table (as its bar button does).
    void RunCommand(int id);
    // The bar action of a command (null when no bar shows it).
    QAction* CommandAction(int id) const;
    void UpdateCommandUI();
    // Leaving the plan tab (or the module) leaves edit mode, asking first
    // about unsaved shape changes; coming back brings the navigation bar.
    void LeaveTab() override;
    void EnterTab() override;
    // The shape menu's current items (what a right click shows).
    std::vector<talvane::planview::ShapeMenuItem> ShapeMenuItems() const;
    // Plan mode: the objects under a point, in the order the menus list
    // them (windows and doors, walls, spaces, the floor).
    std::vector<talvane::geometry::C2DGeoData*> ObjectsUnderPoint(QPoint point);
    // Grid-cell edits of the vertex bar: a vertex moved or typed.
    void ApplyTypedVertex(int row, double x, double y);
    void RefreshVertexBar(bool clear);
    // Model <-> window through the view's transform as last drawn.
    QPointF WindowToModel(QPoint p);
    QPoint ModelToWindow(double x, double y);
    int GridVertexCount() const override;
    double GridVertexX(int i) const override;
    double GridVertexY(int i) const override;
    int GridSelectedVertex() const override;
    void GridPlaceVertex(int index, double x, double y, bool append) override;
    void GridOwnerInvalidate() override;
    int AutoPlotState() const { return m_autoPlotState; }
    // The window area a vertex drag repaints: the dragged vertex, its
    // neighbours and the pending point.
    QRect DragBand() const;
    void SetAutoPlotState(int state) { m_autoPlotState = state; }

    // ---- Tracing over the drawing ------------------------------------------
    // Starts tracing the drawing's outline: the control window just below
    // anchor (the host's tool bar) and the tracer over the drawing. False
    // (with its message) when there is no drawing to trace.
    bool StartAutoPlot(QWidget* anchor = nullptr);
    // Ends tracing: the tracer goes and the state returns to 0 (a finished
    // trace keeps 88 until the next start).
    void EndAutoPlot();
    talvane::planview::C2DAutoPlot* Tracer() const { return m_tracer.get(); }
    CDlgAutoPlot* AutoPlotDialog() const { return m_autoPlotDialog; }
    void ForgetAutoPlotDialog(CDlgAutoPlot* dialog);
    // The start candidates shown while the first piece is picked.
    const std::vector<int>& TraceCandidates() const { return m_traceCandidates; }
    // The walked corners become the edited polygon's vertices (false when
    // not all of them could be placed); clearing takes them out again.
    bool CommitTracedVertices();
    void ClearTracedVertices();
    // A new tracer over the drawing; the trace starts again at a corner.
    void ResetTrace();
    // The host window's zone commands, which zone tracing uses.
    void SetHostZoneCommands(std::function<void()> create, std::function<void()> remove)
    {
        m_hostCreateZone = std::move(create);
        m_hostDeleteZone = std::move(remove);
    }
    void HostCreateZone()
    {
        if (m_hostCreateZone)
            m_hostCreateZone();
    }
    void HostDeleteZone()
    {
        if (m_hostDeleteZone)
            m_hostDeleteZone();
    }
    // The trace changed: the plan shows it again.
    void TraceChanged();
    // The tracer's entries of the right-click menu: 12 removes the last
    // corner, 18 switches the marking of dead ends.
    void RunTracerMenuCommand(int id);

    // ---- What the drawing dialogs ask of the plan ---------------------------
    bool EditsProjectFloors() const override;
    int ActiveFloorReference() override;
    const std::vector<std::unique_ptr<quillet::CadDrawing>>& SessionDrawings() override;
    std::string SessionDrawingOfFloor(int floorReference) const override;
    void AssignSessionDrawing(int floorReference, const std::string& name) override;
    const quillet::CadDrawing* FindSessionDrawing(const std::string& name) const override;
    bool OpenDrawingFile(const std::string& path) override;
    void AttachFloorDrawing() override;
    quillet::CadDrawing* AttachedDrawing() const override;
    void RepaintPlan() override;
    void RequestGeometryRedraw() override;
    void SetFlashedLayers(const std::vector<int>& layers) override;
    void StartFlashingLayers() override;
    void StopFlashingLayers() override;
    void StoreLayerSwitches() override;

    // ---- What the tracing control window asks of the plan ------------------
    bool TracesZones() const override;
    int TraceState() const override;
    void SetTraceState(int state) override;
    void ShowTrace() override;
    bool CommitTrace() override;
    void ClearCommittedTrace() override;
    void RestartTrace() override;
    void CreateZone() override;
    void DeleteZone() override;
    void FinishTracing() override;
    void ForgetControlWindow(CDlgAutoPlot* window) override;

signals:
    // Tracing started or ended (the host's buttons follow).
    void autoPlotChanged();
    // Another drawing (or none) lies under the plan.
    void drawingChanged();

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
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;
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
    void LoadWizardPolygons();
    void InitShapeTransform();
    void UpdateScrollBars();
    void RecomputeCentre();
    talvane::geometry::PlanTransform PlanView() const;
    void SyncTransform();
    std::optional<talvane::planview::SnapHit> SnapAt(QPoint p);
    void UpdateStatusTexts(QPoint p);
    void ClearStatusTexts();
    void ShapePress(QPoint p);
    void ShapeMove(QPoint p, bool leftDown);
    void ShapeRelease(QPoint p);
    void AutoScrollStep();
    void ShowShapeMenu(QPoint global, QPoint local);
    void ShowPlanMenu(QPoint global, QPoint local, bool rightButton);
    int AskSave(bool withCancel);
    void ShowShapeError(int code);
    void CreateEditBars();
    void DestroyEditBars();
    QToolBar* MakeBar(int barID);
    void PlaceBars();
    void OnAddVertexCommand();
    void AfterVertexCommand();
    void AutoPlotClick(QPoint p);
    void DrawTrace(QPainter& painter);
    int NearestTracePiece(double x, double y, double radius) const;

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
    bool m_gridWanted = true; // what the grid returns to after a drag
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
    std::vector<int> m_flashLayers;
    QTimer m_flashTimer;
    bool m_flashOn = false;
    QColor m_drawingColor;
    int m_flagsAppliedFloor = -1; // the floor and drawing last given the kept flags
    const quillet::CadDrawing* m_flagsAppliedDrawing = nullptr;

    // Shape editing.
    int m_mouseMode = talvane::planview::kMouseSelect;
    int m_editState = talvane::planview::kEditNone;
    int m_editKind = talvane::planview::kEditBDL;
    int m_autoPlotState = 0;
    std::unique_ptr<talvane::planview::C2DAutoPlot> m_tracer;
    CDlgAutoPlot* m_autoPlotDialog = nullptr;
    std::vector<int> m_traceCandidates;
    std::vector<int> m_traceCandidateEnds;
    bool m_clickConsumed = false; // the last press was a tracing click
    int m_tracedVertices = 0;
    std::function<void()> m_hostCreateZone;
    std::function<void()> m_hostDeleteZone;
    std::shared_ptr<talvane::planview::BDLPolygonModel> m_model;
    std::shared_ptr<talvane::planview::WizardPolygonData> m_wizard;
    int m_activeZone = 0;
    talvane::planview::PolygonKeywords m_keywords;
    talvane::geometry::CZ2Polygon m_active;
    bool m_activeValid = false;
    int m_activeSource = 0;
    bool m_needRebuild = false;
    bool m_wizardReload = true; // the footprint and zones are read again
    talvane::planview::SnapSettings m_snap;
    std::unique_ptr<talvane::planview::ShapeSettingsStore> m_settings;
    QPoint m_prev;
    bool m_leftDown = false;
    bool m_moved = false;
    bool m_selectionChanged = false;
    bool m_clickedSelected = false;
    bool m_vertexDrag = false;
    std::optional<talvane::planview::SnapHit> m_snapped;
    QPoint m_lastInside; // the last cursor point inside the view during a drag
    QRect m_dragBand; // the area the last drag step drew
    QTimer m_autoScroll;
    QString m_status[5];
    CPolygonVertexBar* m_vertexBar = nullptr;
    QToolBar* m_navBar = nullptr;
    QToolBar* m_editBar = nullptr;
    QToolBar* m_addBar = nullptr;
    QLineEdit* m_addAngle = nullptr;
    QLineEdit* m_addDist = nullptr;
    QPoint m_navBarPos{-1, -1};
};
