/*
 * Shows the document's object sets in a Qt widget through VTK, and turns mouse, keys and menus
 * into camera moves, selections and colour changes. Painting drives the building: paintGL calls
 * UpdateScene when the data is not loaded or its generation has changed, and that loads the data
 * and calls buildScene. Later changes go into the components first, then m_scene.Sync carries them
 * to the actors and redraw asks for a frame. A pick fills the document's pickList, and menu ids
 * refer to it by position, so the list must stay the same between making a menu and running its
 * command.
 */
#include "talvane/view3d/ViewGeometry.h"

#include "common/AtomicFile.h"
#include "common/MessageBox.h"
#include "common/TextFunctions.h"
#include "talvane/services/DisplayState.h"
#include "talvane/services/FrameMessages.h"
#include "talvane/services/SharedDisplay.h"
#include "talvane/uikit/PrintPage.h"
#include "talvane/view3d/ViewDefaults.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QTableWidget>
#include <QVBoxLayout>

#include <vtkActor.h>
#include <vtkActorCollection.h>
#include <vtkCamera.h>
#include <vtkCellArray.h>
#include <vtkFollower.h>
#include <vtkGenericOpenGLRenderWindow.h>
#include <vtkLight.h>
#include <vtkMatrix4x4.h>
#include <vtkPicker.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkProp3DCollection.h>
#include <vtkProperty.h>
#include <vtkRenderer.h>
#include <vtkSmartPointer.h>
#include <vtkTransform.h>
#include <vtkVectorText.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace talvane::view3d {

namespace {

// The colour group has to stay the highest, because a facet type is added to it: type 2 has group
// 6, and RunMenuCommand takes every group from 4 up as a facet type.
constexpr int kGroupPicked = 0, kGroupResetCamera = 1, kGroupAxis = 2, kGroupLighting = 3, kGroupColors = 4;
constexpr double kPickTolerance = 0.001;
constexpr unsigned kMenuGrayed = 0x1, kMenuSeparator = 0x800;

// Takes the parts from the widest to the narrowest, whereas MakePopupCommandID wants the group
// last.
int commandID(int group, int subgroup, int item) { return static_cast<int>(MakePopupCommandID(subgroup, item, group)); }

// Qt stacks override cursors, so these may be nested; each one removes the cursor it put on, also
// on an early return.
class WaitCursor
{
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

QColor toColor(const Rgb& c)
{
    // Fractions are cut, not rounded: 0.7 gives 178. Values outside 0 to 1 end at 0 or 255.
    auto byte = [](double v) { return std::clamp(static_cast<int>(v * 255), 0, 255); };
    return QColor(byte(c.r), byte(c.g), byte(c.b));
}

// Writes an image through a temporary file renamed over the target.
std::string writeImage(const QImage& image, const std::filesystem::path& path, const char* format, int quality)
{
    if (image.isNull())
        return "The 3-D picture could not be made, so " + path.string() + " was not written.";
    // The picture is encoded in memory first, so an encoding failure is found before the target
    // file is touched.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format, quality))
        return "The picture could not be encoded for " + path.string() + ".";
    try {
        common::AtomicFile file(path);
        file.Write(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
        file.Commit();
    } catch (const std::exception& e) {
        // Failures are returned as text and success as an empty string, which is what the callers
        // of the snapshot methods test.
        return "The snapshot could not be written to " + path.string() + ": " + e.what();
    }
    return {};
}

}

// ---- C3DColorLegendBar ----

C3DColorLegendBar::C3DColorLegendBar(CViewGeometry* view, QWidget* parent)
    : QWidget(parent, Qt::Tool), m_view(view), m_grid(new QTableWidget(this))
{
    setWindowTitle("Color Legend");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(m_grid);
    m_grid->setColumnCount(2);
    m_grid->horizontalHeader()->hide();
    m_grid->verticalHeader()->hide();
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->setColumnWidth(1, 25);
    m_grid->setObjectName("legendGrid");
}

int C3DColorLegendBar::RowCount() const { return m_grid->rowCount(); }

// Rebuilds the rows from the view's current scheme and background, then fits the window to them.
// Painting of the grid is held back until the end, so the half-filled state is not shown.
void C3DColorLegendBar::Refresh(bool clear)
{
    m_grid->setUpdatesEnabled(false);
    if (clear)
        m_grid->clearContents();
    const bool white = m_view->Document().settings.background == 1;
    const std::vector<ColorRow> rows = m_view->LegendRowsNow();
    m_grid->setRowCount(static_cast<int>(rows.size()));
    QPalette palette = m_grid->palette();
    palette.setColor(QPalette::Base, white ? Qt::white : Qt::black);
    palette.setColor(QPalette::Text, white ? Qt::black : Qt::white);
    m_grid->setPalette(palette);
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        auto* label = new QTableWidgetItem(QString::fromStdString(rows[r].label));
        label->setForeground(white ? Qt::black : Qt::white);
        // The grid owns its items and deletes the one that a new item replaces, so nothing has to
        // be freed here.
        m_grid->setItem(r, 0, label);
        // A swatch of the fill framed in the border colour.
        QPixmap swatch(20, 14);
        swatch.fill(toColor(rows[r].frame));
        QPainter painter(&swatch);
        painter.fillRect(swatch.rect().adjusted(3, 3, -3, -3), toColor(rows[r].fill));
        painter.end();
        auto* colour = new QTableWidgetItem;
        colour->setData(Qt::DecorationRole, swatch);
        // The plain colours are stored beside the swatch, so they can be read back without looking
        // at its pixels.
        colour->setData(Qt::UserRole, toColor(rows[r].fill));
        colour->setData(Qt::UserRole + 1, toColor(rows[r].frame));
        m_grid->setItem(r, 1, colour);
    }
    m_grid->resizeColumnToContents(0);
    m_grid->setColumnWidth(1, 25);
    // The height follows the rows between 20 and 600. With sections of 24, 10 rows give 246, while
    // 30 rows would give 726 and are cut to 600.
    const int height = std::min(rows.size() * m_grid->verticalHeader()->defaultSectionSize() + 6, std::size_t(600));
    resize(m_grid->columnWidth(0) + 25 + 29, std::max(height, 20));
    m_grid->setUpdatesEnabled(true);
}

// ---- CViewGeometry ----

CViewGeometry::CViewGeometry(CQV2Doc3D& document, ViewServices services, QWidget* parent)
    : VtkView(parent), m_doc(document), m_services(std::move(services)), m_scene(Renderer())
{
    setObjectName("CViewGeometry");
    // The VTK objects made with New here and below are held by raw pointer, each with one
    // reference that the destructor gives back with Delete.
    m_camera = vtkCamera::New();
    for (auto*& light : m_lights)
        light = vtkLight::New();
    // The lights' intensities until a light set gives its own.
    const LightDefaults& l = m_services.lights;
    // This is the index order of m_lights: camera, top, bottom, left, right. It differs from the
    // member order of LightDefaults, and placeLights relies on it.
    const double intensities[kLightCount] = {l.camera, l.top, l.bottom, l.left, l.right};
    for (int i = 0; i < kLightCount; ++i)
        m_lights[i]->SetIntensity(intensities[i]);
    m_picker = vtkPicker::New();
    m_compassLines = vtkPolyData::New();
    m_compassActor = vtkActor::New();
    auto mapper = vtkSmartPointer<vtkPolyDataMapper>::New();
    mapper->SetInputData(m_compassLines);
    m_compassActor->SetMapper(mapper);
    m_compassActor->PickableOff();
    // The order N, S, E, W is the one the index tables in placeCompassLabels are written for.
    static const char* kLetters[4] = {"N", "S", "E", "W"};
    for (int i = 0; i < 4; ++i) {
        auto text = vtkSmartPointer<vtkVectorText>::New();
        text->SetText(kLetters[i]);
        auto letterMapper = vtkSmartPointer<vtkPolyDataMapper>::New();
        letterMapper->SetInputConnection(text->GetOutputPort());
        // A follower turns its face to the camera given to it, so the letters stay readable from
        // any side. They need the same camera object that the renderer is given later.
        m_letters[i] = vtkFollower::New();
        m_letters[i]->SetMapper(letterMapper);
        m_letters[i]->SetScale(3);
        m_letters[i]->GetProperty()->SetColor(0.7, 0, 0);
        m_letters[i]->SetCamera(m_camera);
        m_letters[i]->PickableOff();
    }
    if (m_services.colors)
        m_choice = SchemeChoice::FromDatabase(*m_services.colors);
    m_messages.on(kActiveObjectChangedMessage, [this](quintptr, qintptr) {
        onActiveObjectChanged();
        return qintptr(1);
    });
    m_messages.on(msg::kRedrawGeometryView, [this](quintptr, qintptr) {
        UpdateScene();
        redraw();
        return qintptr(1);
    });
    // The message number is captured by value, since one handler body serves both messages and
    // tells preview from printing by it.
    for (const unsigned message : {msg::kPrintView, msg::kPrintPreviewView})
        m_messages.on(message, [this, message](quintptr, qintptr) {
            const bool printed = RunPrintJob(
                this, tr("3-D Geometry"), [this](QPrinter& printer) { Print(printer); },
                message == msg::kPrintPreviewView);
            return qintptr(printed ? 1 : 0);
        });
    // Without tracking, move events arrive only while a button is held, which is all that
    // mouseMoveEvent needs.
    setMouseTracking(false);
}

CViewGeometry::~CViewGeometry()
{
    // The actors leave the renderer while the base class still holds it. When m_scene is destroyed
    // afterwards, its own Clear finds nothing left to do.
    m_scene.Clear();
    for (auto* letter : m_letters)
        letter->Delete();
    m_compassActor->Delete();
    m_compassLines->Delete();
    m_picker->Delete();
    for (auto* light : m_lights)
        light->Delete();
    m_camera->Delete();
}

qintptr CViewGeometry::Relay(unsigned message, quintptr wParam, qintptr lParam)
{
    return SendMessage(this, message, wParam, lParam);
}

bool CViewGeometry::event(QEvent* event)
{
    // The view's own messages are tried first; whatever no handler takes goes on to the usual Qt
    // handling.
    if (m_messages.dispatch(event))
        return true;
    return VtkView::event(event);
}

void CViewGeometry::LeaveTab()
{
    // The visibility has to be noted before the legend is hidden, since EnterTab uses it to decide
    // whether to show the legend again.
    m_legendWanted = m_legend && m_legend->isVisible();
    ShowColorLegendBar(false);
}

void CViewGeometry::EnterTab()
{
    if (m_legend && m_legendWanted && m_legend->RowCount() > 0)
        ShowColorLegendBar(true);
}

void CViewGeometry::ShowColorLegendBar(bool show)
{
    // The legend window is made at the first draw, so before that there is nothing to show or
    // hide.
    if (!m_legend)
        return;
    m_legend->setVisible(show);
    m_legendVisible = show;
}

std::vector<ColorRow> CViewGeometry::LegendRowsNow() const
{
    if (!m_services.colors)
        return {};
    std::vector<ColorRow> rows = LegendRows(*m_services.colors, m_choice, m_doc.settings.background);
    // The kinds drawn in their default colours (the floors, the spaces, the
    // shades) follow the scheme's rows.
    std::vector<int> shown;
    // A kind gets a row only when at least one of its components has its surface or outline
    // switched on.
    for (int kind = 0; kind < kGeometryKindCount; ++kind)
        if (const CBDLObjectData* set = m_doc.Find3DObjectSet(kind))
            if (std::any_of(set->components.begin(), set->components.end(),
                    [](const auto& c) { return c->surfaceVisible || c->outlineVisible; }))
                shown.push_back(kind);
    for (ColorRow& row : DefaultColourRows(shown, DefaultViewSettings(), m_doc.settings.background))
        rows.push_back(std::move(row));
    return rows;
}

// Drops stale actors, loads the data if needed and builds the scene when one of three things
// holds: the data was built just now, nothing was drawn yet, or the document has polygons but the
// scene has no actors. The first draw builds even an empty document, because the camera, lights
// and legend are set up there.
void CViewGeometry::UpdateScene()
{
    if (m_generation != m_doc.Generation())
        m_scene.Clear(); // the objects the actors showed are gone
    const bool builtNow = m_services.load ? m_services.load() : false;
    if (builtNow || m_firstDraw || (m_scene.Empty() && m_doc.Present()))
        buildScene();
}

void CViewGeometry::buildScene()
{
    WaitCursor wait;
    m_scene.Build(m_doc);
    m_generation = m_doc.Generation();
    double bounds[6];
    // These bounds also serve later: for resetting the camera, for the clipping range during a
    // drag and for the size of the compass.
    Renderer()->ComputeVisiblePropBounds(bounds);
    std::copy(bounds, bounds + 6, m_bounds);
    // Outline-only sets show their outlines only while the view turns.
    for (auto& set : m_doc.objectSets)
        for (auto& c : set->components)
            if (set->outlineOnly) {
                c->outlineVisible = false;
                ++c->revision;
            }
    // The order matters here. The camera is made active before the renderer fits it to the bounds,
    // a saved camera is then laid over that view, and the lights are placed from the camera that
    // results.
    if (m_firstDraw) {
        Renderer()->SetActiveCamera(m_camera);
        ResetCamera();
        ApplyCameraSettings();
        placeLights();
        for (auto* light : m_lights)
            Renderer()->AddLight(light);
        m_legend = std::make_unique<C3DColorLegendBar>(this, window());
        m_legend->move(mapToGlobal(QPoint(0, 0)));
        m_firstDraw = false;
    }
    const int background = m_doc.settings.background;
    if (background == 1)
        Renderer()->SetBackground(1, 1, 1);
    else
        Renderer()->SetBackground(0, 0, 0);
    if (m_doc.Present() && m_axisMode != kAxisNone)
        buildCompass(true);
    // New components need the scheme's colours before the first frame; this also fills the legend
    // made above.
    ApplyFacetColors();
    ApplyLights();
    // The highlight goes on after the colouring, so that it is not painted over by the scheme's
    // colours.
    if (m_doc.selected)
        m_doc.selected->Highlight();
    m_scene.Sync();
    if (m_legend && m_legendWanted && m_legend->RowCount() > 0 && isVisible())
        ShowColorLegendBar(true);
}

void CViewGeometry::paintGL()
{
    if (m_firstDraw || !m_doc.Loaded() || m_generation != m_doc.Generation())
        UpdateScene();
    // The place and size of the letters depend on the camera, so they are worked out for each
    // frame.
    if (m_doc.Present() && m_axisMode != kAxisNone)
        placeCompassLabels();
    // Catches component changes made since the last frame by code that did not call Sync itself.
    m_scene.Sync();
    VtkView::paintGL();
}

void CViewGeometry::redraw() { update(); }

// Puts the camera back to a fixed direction, looking from (1, 1, 1) to the origin with z up, then
// lets the renderer move it so that the bounds fill the view. The saved camera in the document is
// left alone.
void CViewGeometry::ResetCamera()
{
    m_camera->SetViewAngle(30);
    m_camera->SetParallelProjection(false);
    m_camera->SetParallelScale(1);
    m_camera->SetPosition(1, 1, 1);
    m_camera->SetFocalPoint(0, 0, 0);
    m_camera->SetViewUp(0, 0, 1);
    m_camera->ComputeViewPlaneNormal();
    // VTK gives a minimum above the maximum when nothing is visible; the fixed position then
    // stays.
    if (m_bounds[0] <= m_bounds[1])
        Renderer()->ResetCamera(m_bounds);
}

// Copies the camera into the document and clears noSavedCamera, so the next ApplyCameraSettings
// restores this view. Parallel projection is not among the values kept.
void CViewGeometry::SaveCameraSettings()
{
    SavedCamera& c = m_doc.camera;
    m_camera->GetClippingRange(c.clipping);
    m_camera->GetPosition(c.position);
    m_camera->GetFocalPoint(c.focalPoint);
    m_camera->GetViewUp(c.viewUp);
    c.viewAngle = m_camera->GetViewAngle();
    m_doc.noSavedCamera = false;
    if (m_doc.markModified)
        m_doc.markModified();
}

// Restores the saved camera if there is one, and in either case aims the lights at the focal
// point. Only the camera light is moved as well; the other four get their positions from
// placeLights, which the callers run afterwards.
void CViewGeometry::ApplyCameraSettings()
{
    if (!m_doc.noSavedCamera) {
        const SavedCamera& c = m_doc.camera;
        m_camera->SetClippingRange(c.clipping);
        m_camera->SetFocalPoint(c.focalPoint);
        m_camera->SetPosition(c.position);
        m_camera->ComputeViewPlaneNormal();
        m_camera->SetViewUp(c.viewUp);
        m_camera->SetViewAngle(c.viewAngle);
    }
    m_lights[0]->SetPosition(m_camera->GetPosition());
    m_lights[0]->SetFocalPoint(m_camera->GetFocalPoint());
    for (int i = 1; i < kLightCount; ++i)
        m_lights[i]->SetFocalPoint(m_camera->GetFocalPoint());
}

// Puts the camera light at the camera and the other four a quarter turn away around the focal
// point. With the focal point at the origin, the camera at (0, -10, 0) and z up, the horizontal
// axis is x: the top light lands at (0, 0, 10) and the left one at (-10, 0, 0).
void CViewGeometry::placeLights()
{
    double focal[3], position[3], up[3];
    m_camera->GetFocalPoint(focal);
    m_camera->GetPosition(position);
    m_camera->GetViewUp(up);
    vtkMatrix4x4* view = m_camera->GetViewTransformMatrix();
    // The first row of the view matrix is the camera's rightward axis in world coordinates.
    const double horizontal[3] = {view->GetElement(0, 0), view->GetElement(0, 1), view->GetElement(0, 2)};
    auto place = [&](vtkLight* light, double angle, const double* axis) {
        auto t = vtkSmartPointer<vtkTransform>::New();
        // VTK applies the step given last to the point first: the focal point is moved to the
        // origin, the turn is made there, and the result is moved back.
        t->Translate(focal);
        t->RotateWXYZ(angle, axis[0], axis[1], axis[2]);
        t->Translate(-focal[0], -focal[1], -focal[2]);
        double moved[3];
        t->TransformPoint(position, moved);
        light->SetPosition(moved);
        light->SetFocalPoint(focal);
    };
    m_lights[0]->SetPosition(position);
    m_lights[0]->SetFocalPoint(focal);
    place(m_lights[1], -90, horizontal); // top
    place(m_lights[2], 90, horizontal); // bottom
    place(m_lights[3], -90, up); // left
    place(m_lights[4], 90, up); // right
}

std::array<double, kLightCount> CViewGeometry::LightIntensitiesNow() const
{
    std::array<double, kLightCount> result{};
    for (int i = 0; i < kLightCount; ++i)
        result[i] = m_lights[i]->GetIntensity();
    return result;
}

void CViewGeometry::ApplyLights()
{
    // Without a colour database, or when no intensities are found for the chosen set, the lights
    // keep the ones they have.
    std::optional<std::array<double, kLightCount>> set;
    if (m_services.colors)
        set = LightIntensities(*m_services.colors, m_choice.lightSet);
    if (set)
        for (int i = 0; i < kLightCount; ++i)
            m_lights[i]->SetIntensity((*set)[i]);
}

// Recolours the components by the chosen scheme, then refreshes the legend, which has to show the
// result. Without both the database and the names, the components keep their colours.
void CViewGeometry::ApplyFacetColors()
{
    // The qualified name reaches the free function; the plain name would find this method.
    if (m_services.colors && m_services.names)
        view3d::ApplyFacetColors(m_doc, *m_services.colors, *m_services.names, m_choice, m_services.windowShadeShare);
    if (m_legend)
        m_legend->Refresh(true);
    m_scene.Sync();
}

// Switches between the full display and the lighter one for turning, in which surfaces are hidden.
// With method 0 a drag also hides the outlines, except those of walls and roofs, and shows the
// outline-only sets; the W key, with no drag on, shows the ordinary outlines instead. Other
// methods leave outlines alone. The argument is returned so that the key handler can store it as
// m_wireframe.
bool CViewGeometry::SetMovingDisplay(bool moving)
{
    const int method = m_doc.settings.manipMethod;
    // The drag flags are read here, so a caller must set them before starting a drag and clear
    // them only after ending it; otherwise the outlines are not switched.
    const bool drag = Dragging();
    for (auto& set : m_doc.objectSets) {
        const bool wallsOrRoofs = set->kind == kKindExteriorWall || set->kind == kKindRoof;
        for (auto& c : set->components) {
            if (moving) {
                c->surfaceVisible = false;
                if (method == 0) {
                    if (!wallsOrRoofs)
                        c->outlineVisible = !drag;
                    if (drag && set->outlineOnly)
                        c->outlineVisible = true;
                }
            } else {
                c->surfaceVisible = !set->outlineOnly;
                if (method == 0 && drag) {
                    if (!wallsOrRoofs)
                        c->outlineVisible = true;
                    if (set->outlineOnly)
                        c->outlineVisible = false;
                }
            }
        }
    }
    m_scene.Sync();
    redraw();
    return moving;
}

// ---- Compass ----

bool CViewGeometry::CompassVisible() const { return m_compassBuilt && m_compassActor->GetVisibility(); }

// Works out the two crossing lines on the ground and places the letters at their ends. It may run
// again for a new scene or axis mode: the points are replaced, while the actors are added to the
// renderer only once.
void CViewGeometry::buildCompass(bool addLetters)
{
    const double azimuth = CompassAzimuth(m_services.azimuth ? m_services.azimuth() : std::nullopt);
    double focal[3];
    m_camera->GetFocalPoint(focal);
    // In the mode around the view's centre, the lines are laid through the focal point of this
    // moment and stay there until the next build.
    m_compassCentre =
        m_axisMode == kAxisBuildingOrigin ? std::array<double, 2>{0, 0} : std::array<double, 2>{focal[0], focal[1]};
    const CompassPoints c = BuildCompassPoints(
        m_compassCentre[0], m_compassCentre[1], m_bounds[0], m_bounds[1], m_bounds[2], m_bounds[3], azimuth);
    auto points = vtkSmartPointer<vtkPoints>::New();
    for (int i = 0; i < 4; ++i) {
        m_compassPoints[i][0] = c.p[i][0];
        m_compassPoints[i][1] = c.p[i][1];
        m_compassPoints[i][2] = 0;
        points->InsertNextPoint(m_compassPoints[i]);
    }
    auto lines = vtkSmartPointer<vtkCellArray>::New();
    // Points 0 and 1 end one line (west to east), and 2 and 3 the other (south to north).
    const vtkIdType a[2] = {0, 1}, b[2] = {2, 3};
    lines->InsertNextCell(2, a);
    lines->InsertNextCell(2, b);
    m_compassLines->SetPoints(points);
    m_compassLines->SetLines(lines);
    m_compassLines->Modified();
    const int background = m_doc.settings.background;
    const double grey = background == 0 ? 0.7 : background == 1 ? 0.25 : 0.6;
    m_compassActor->GetProperty()->SetColor(grey, grey, grey);
    // SceneActors::Clear puts props that are not its own back into the renderer, so the compass
    // survives a rebuild and must not be added twice.
    if (addLetters && !m_compassBuilt) {
        for (auto* letter : m_letters)
            Renderer()->AddActor(letter);
        Renderer()->AddActor(m_compassActor);
    }
    m_compassBuilt = true;
    placeCompassLabels();
}

// Keeps the four letters in sight and of a suitable size. A letter whose end of the line falls
// outside the window is moved to the border, brought back to the ground and then scaled for its
// distance from the camera.
void CViewGeometry::placeCompassLabels()
{
    if (!m_compassBuilt)
        return;
    vtkRenderer* renderer = Renderer();
    double camera[3], focal[3], clip[2];
    m_camera->GetPosition(camera);
    m_camera->GetFocalPoint(focal);
    m_camera->GetClippingRange(clip);
    const std::array<double, 3> centre =
        m_axisMode == kAxisCenterOrigin ? std::array<double, 3>{focal[0], focal[1], 0} : std::array<double, 3>{0, 0, 0};
    const auto toDisplay = [renderer](const double* w) {
        renderer->SetWorldPoint(w[0], w[1], w[2], 1);
        renderer->WorldToDisplay();
        double d[3];
        renderer->GetDisplayPoint(d);
        return DisplayPoint{d[0], d[1]};
    };
    // A display point back on the ground: the point of the ray from it
    // towards the camera at height 0.
    const auto toGround = [renderer, &camera](DisplayPoint d) {
        renderer->SetDisplayPoint(d.x, d.y, 0);
        renderer->DisplayToWorld();
        double w[4];
        renderer->GetWorldPoint(w);
        // The world point comes back in homogeneous coordinates and is divided by its fourth value
        // before use.
        if (w[3] != 0)
            for (int i = 0; i < 3; ++i)
                w[i] /= w[3];
        // The factor at which the line reaches height 0. With the point at height 8 and the camera
        // at 10 it is -8 / 2 = -4, a step away from the camera: 8 + 2 * -4 = 0. At equal heights
        // no such factor exists, so 0 keeps x and y.
        const double f = camera[2] != w[2] ? (0 - w[2]) / (camera[2] - w[2]) : 0;
        return std::array<double, 3>{w[0] + (camera[0] - w[0]) * f, w[1] + (camera[1] - w[1]) * f, 0};
    };
    const int* size = renderer->GetSize();
    const DisplayPoint c = toDisplay(centre.data());
    // N at p3, S at p2, E at p1, W at p0, each against its opposite letter.
    static constexpr int kAt[4] = {3, 2, 1, 0};
    // These are indices into the compass points, not into the letters: N stands at point 3, and
    // its opposite is point 2, where S stands.
    static constexpr int kOpposite[4] = {2, 3, 0, 1};
    for (int i = 0; i < 4; ++i) {
        const double* world = m_compassPoints[kAt[i]];
        std::array<double, 3> at{world[0], world[1], world[2]};
        const DisplayPoint p = toDisplay(world);
        const int px = static_cast<int>(p.x), py = static_cast<int>(p.y);
        // A letter counts as inside only when a margin of 5 pixels around its point is inside too.
        const bool inside = renderer->IsInViewport(px - 5, py - 5) && renderer->IsInViewport(px + 5, py + 5);
        if (!inside && size[0] > 0 && size[1] > 0) {
            const DisplayPoint q = toDisplay(m_compassPoints[kOpposite[i]]);
            // Without a border point the letter stays at its place in the world.
            if (const auto border = ClampCompassLabel(c, p, q, size[0], size[1])) {
                at = toGround(*border);
                m_letters[i]->SetVisibility(ClampedCompassLabelVisible(c, *border, q));
            }
        } else {
            m_letters[i]->SetVisibility(true);
        }
        const CompassLabelPlace place = ScaleCompassLabel({camera[0], camera[1], camera[2]},
            {focal[0], focal[1], focal[2]}, at, centre, clip[0], clip[1], m_camera->GetViewAngle());
        if (place.position != at)
            m_letters[i]->SetVisibility(true);
        m_letters[i]->SetPosition(place.position[0], place.position[1], place.position[2]);
        // A scale that is not positive falls back to 3, the size given in the constructor.
        m_letters[i]->SetScale(place.scale > 0 ? place.scale : 3);
    }
}

void CViewGeometry::SetAxisMode(int mode)
{
    // The range test relies on the centre mode being the lowest value and the building origin the
    // highest. The Axis menu uses the same values as item numbers.
    if (mode == m_axisMode || mode < kAxisCenterOrigin || mode > kAxisBuildingOrigin)
        return;
    // The mode is stored before the build, because buildCompass and placeCompassLabels choose the
    // centre by it.
    m_axisMode = mode;
    if (mode != kAxisNone && m_doc.Present())
        buildCompass(!m_compassBuilt);
    if (m_compassBuilt) {
        for (auto* letter : m_letters)
            letter->SetVisibility(mode != kAxisNone);
        m_compassActor->SetVisibility(mode != kAxisNone);
    }
    redraw();
}

// ---- Picking and menus ----

int CViewGeometry::PickAt(int x, int y)
{
    const qreal ratio = devicePixelRatioF();
    // Qt counts logical pixels from the top, VTK device pixels from the bottom. With a height of
    // 400 and a ratio of 2, the top row y = 0 becomes (400 - 0 - 1) * 2 = 798.
    const int px = static_cast<int>(x * ratio), py = static_cast<int>((height() - y - 1) * ratio);
    m_picker->SetTolerance(kPickTolerance);
    std::vector<CQV2Doc3D::Pick> picks;
    makeCurrent();
    if (m_picker->Pick(px, py, 0, Renderer())) {
        vtkProp3DCollection* props = m_picker->GetProp3Ds();
        vtkPoints* positions = m_picker->GetPickedPositions();
        double at[3];
        m_picker->GetPickPosition(at);
        props->InitTraversal();
        for (vtkIdType i = 0; i < props->GetNumberOfItems(); ++i) {
            // The prop is fetched before any skip, so that it stays paired with the picked
            // position of the same index.
            vtkProp3D* prop = props->GetNextProp3D();
            CVtkComponentData* c = m_scene.ComponentOf(prop);
            // Compass parts and merged outlines have no component and are passed over, as are
            // components that are switched off.
            if (!c || !prop->GetVisibility())
                continue;
            double p[3] = {at[0], at[1], at[2]};
            if (i < positions->GetNumberOfPoints())
                positions->GetPoint(i, p);
            // The squared distance is enough for ordering the hits and saves the root.
            const double d2 =
                (p[0] - at[0]) * (p[0] - at[0]) + (p[1] - at[1]) * (p[1] - at[1]) + (p[2] - at[2]) * (p[2] - at[2]);
            // A component picked by both its surface and its outline once.
            bool seen = false;
            for (const auto& q : picks)
                seen = seen || q.component == c;
            if (!seen)
                picks.push_back({c, d2});
        }
    }
    doneCurrent();
    // This is also called when nothing was hit, with an empty list.
    return m_doc.CollectPickedObjects(std::move(picks));
}

// Makes one submenu per picked component, followed by the commands of the view itself. Each action
// carries its id as data, and RunMenuCommand takes that id apart again.
std::unique_ptr<QMenu> CViewGeometry::BuildContextMenu()
{
    auto menu = std::make_unique<QMenu>(this);
    for (int i = 0; i < static_cast<int>(m_doc.pickList.size()); ++i) {
        CVtkComponentData* c = m_doc.pickList[i];
        QMenu* popup = menu->addMenu(QString::fromStdString(c->name));
        for (int item = 0; item < static_cast<int>(c->owner->menuItems.size()); ++item) {
            const geometry::CMenuItem& m = c->owner->menuItems[item];
            if (m.flags & kMenuSeparator) {
                popup->addSeparator();
                continue;
            }
            QAction* a = popup->addAction(QString::fromStdString(m.text));
            // The subgroup is the place in the pick list plus 1. The item is the place in
            // menuItems with separators counted, so it can index that list directly.
            a->setData(commandID(kGroupPicked, i + 1, item));
            a->setEnabled(!(m.flags & kMenuGrayed));
        }
    }
    if (!m_doc.pickList.empty())
        menu->addSeparator();
    menu->addAction("Reset Camera")->setData(commandID(kGroupResetCamera, 0, 1));
    appendColorMenus(*menu);
    appendLightingMenu(*menu);
    QMenu* axis = menu->addMenu("Axis");
    const char* kAxisNames[3] = {"Center Origin", "None", "Building Origin"};
    for (int i = 0; i < 3; ++i) {
        QAction* a = axis->addAction(kAxisNames[i]);
        a->setData(commandID(kGroupAxis, 0, i));
        a->setCheckable(true);
        a->setChecked(i == m_axisMode);
    }
    return menu;
}

void CViewGeometry::appendColorMenus(QMenu& menu)
{
    ColorDatabase* db = m_services.colors;
    if (!db)
        return;
    for (std::size_t t = 0; t < m_choice.facetTypes.size(); ++t) {
        const int type = m_choice.facetTypes[t];
        QMenu* popup = nullptr;
        for (int i = 0; i < db->FacetColorCount(); ++i) {
            if (db->FacetType(i) != type)
                continue;
            // The submenu is made at the first colour found for the type, so a type without
            // colours gets none.
            if (!popup)
                popup = menu.addMenu(QString::fromStdString(db->FacetTypeText(i)));
            const int option = db->ColorOption(i).value_or(-1);
            QAction* a = popup->addAction(QString::fromStdString(db->ColorOptionText(i)));
            // Items 0 and 1 are taken by Define and ShowLegend, so options start at 2: option 3
            // has item 5, and RunMenuCommand takes the 2 off again.
            a->setData(commandID(kGroupColors + type, 0, option + 2));
            a->setCheckable(true);
            a->setChecked(option == m_choice.chosenOption[t]);
        }
        if (!popup)
            continue;
        popup->addSeparator();
        popup->addAction("Define...")->setData(commandID(kGroupColors + type, 0, 0));
        QAction* legend = popup->addAction("ShowLegend");
        legend->setData(commandID(kGroupColors + type, 0, 1));
        legend->setCheckable(true);
        legend->setChecked(m_choice.legendFlag[t] != 0);
    }
}

void CViewGeometry::appendLightingMenu(QMenu& menu)
{
    QMenu* popup = menu.addMenu("Lighting");
    if (ColorDatabase* db = m_services.colors)
        for (int j = 0; j < db->LightSetCount(); ++j) {
            const auto type = db->LightType(j);
            if (!type)
                continue;
            QAction* a = popup->addAction(QString::fromStdString(db->LightTypeText(j)));
            // Light sets are numbered from 1 here because item 0 is Define.
            a->setData(commandID(kGroupLighting, 0, *type + 1));
            a->setCheckable(true);
            a->setChecked(*type == m_choice.lightSet);
        }
    popup->addSeparator();
    popup->addAction("Define...")->setData(commandID(kGroupLighting, 0, 0));
}

// Takes the id apart and acts by group. The branches change the document, the camera or the
// scheme, and the shared Sync and redraw at the end bring the result to the screen.
void CViewGeometry::RunMenuCommand(int id)
{
    const int group = GetPopupCommandGroup(id), subgroup = GetPopupCommandSubGroup(id), item = GetPopupCommandItem(id);
    if (group == kGroupPicked) {
        if (subgroup < 1 || subgroup > static_cast<int>(m_doc.pickList.size()))
            return;
        m_doc.SetCurrentPickedObject(subgroup - 1);
        if (m_doc.selected) {
            m_doc.selected->DoMenuCommand(item);
            // Tested again because the command just run may have changed the selection.
            if (m_doc.selected)
                m_doc.selected->Highlight();
        }
    } else if (group == kGroupResetCamera) {
        // The flag is raised first; otherwise ApplyCameraSettings would lay the saved camera over
        // the view that was just reset.
        m_doc.noSavedCamera = true;
        ResetCamera();
        ApplyCameraSettings();
        placeLights();
    } else if (group == kGroupAxis) {
        SetAxisMode(item);
    } else if (group == kGroupLighting) {
        if (item == 0) {
            if (!m_services.defineLights)
                ShowMessageBox("The dialog that defines the light sets is not built yet; the light sets keep their "
                               "intensities.",
                    "Lighting");
            else if (m_services.defineLights(m_choice.lightSet))
                ApplyLights();
        } else if (item - 1 != m_choice.lightSet) {
            m_choice.lightSet = item - 1;
            ApplyLights();
        }
    } else if (group >= kGroupColors) {
        // Turns the facet type back into its place in the scheme's lists; a negative answer means
        // that the type is not among them.
        const int t = m_choice.IndexOf(group - kGroupColors);
        if (t < 0)
            return;
        if (item == 0) {
            if (!m_services.defineColors)
                ShowMessageBox("The dialog that defines the colour schemes is not built yet; the schemes keep their "
                               "colours.",
                    "3D Facet Coloring");
            else if (m_services.defineColors(m_choice.facetTypes[t], m_choice.chosenOption[t]))
                ApplyFacetColors();
        } else if (item == 1) {
            // The flag takes part in choosing the legend rows, so the rows are rebuilt first, and
            // the window is shown only when some remain.
            m_choice.legendFlag[t] = !m_choice.legendFlag[t];
            if (m_legend) {
                m_legend->Refresh(false);
                m_legendWanted = m_legend->RowCount() > 0;
                ShowColorLegendBar(m_legendWanted);
            }
        } else if (item - 2 != m_choice.chosenOption[t]) {
            m_choice.chosenOption[t] = item - 2;
            ApplyFacetColors();
        }
    }
    m_scene.Sync();
    redraw();
}

// Follows a change of the program's active object. An object found in this view is selected and
// highlighted; for anything else, a component still selected goes back to its ordinary border.
void CViewGeometry::onActiveObjectChanged()
{
    int source = 0, type = 0, index = 0;
    if (GetActiveObject(source, type, index) && source == kActiveObjectBDL && m_doc.SelectGeometryObject(index, type))
        m_doc.selected->Highlight();
    else if (m_doc.selected)
        m_doc.selected->ApplyBorderSettings();
    m_scene.Sync();
    redraw();
}

// ---- Mouse and keys ----

void CViewGeometry::mousePressEvent(QMouseEvent* event)
{
    if (!m_doc.Present())
        return VtkView::mousePressEvent(event);
    const QPoint at = event->position().toPoint();
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    // Ctrl with either button starts a drag and makes no pick. The start position is stored, since
    // each later move is measured from the last one.
    if (ctrl && (event->button() == Qt::LeftButton || event->button() == Qt::RightButton)) {
        m_lastX = at.x();
        m_lastY = at.y();
        (event->button() == Qt::LeftButton ? m_leftDrag : m_rightDrag) = true;
        if (m_doc.settings.manipMethod != 2)
            SetMovingDisplay(true);
        return;
    }
    // Runs a menu and gives the chosen number, or 0 when it is closed without a choice. A runner
    // among the services takes the place of the real menu.
    const auto runMenu = [this](QMenu* menu, QPoint global) {
        if (m_services.runMenu)
            return m_services.runMenu(menu, global);
        QAction* chosen = menu->exec(global);
        return chosen ? chosen->data().toInt() : 0;
    };
    if (event->button() == Qt::LeftButton) {
        PickAt(at.x(), at.y());
        QMenu menu(this);
        // The numbers start at 1, which leaves 0 free for no choice.
        for (int i = 0; i < static_cast<int>(m_doc.pickList.size()); ++i)
            menu.addAction(QString::fromStdString(m_doc.pickList[i]->name))->setData(i + 1);
        const int chosen = runMenu(&menu, event->globalPosition().toPoint());
        if (chosen > 0 && chosen <= static_cast<int>(m_doc.pickList.size())) {
            m_doc.SetCurrentPickedObject(chosen - 1);
            WaitCursor wait;
            m_doc.selected->MakeActive(3);
            m_doc.selected->Highlight();
            m_scene.Sync();
            redraw();
        }
    } else if (event->button() == Qt::RightButton) {
        PickAt(at.x(), at.y());
        std::unique_ptr<QMenu> menu = BuildContextMenu();
        if (const int chosen = runMenu(menu.get(), event->globalPosition().toPoint()); chosen > 0 || chosen == 0)
            if (chosen != 0)
                RunMenuCommand(chosen);
    }
}

// Applies the step since the last event to the camera: the left button turns it around the focal
// point, the right one zooms and moves it nearer or farther.
void CViewGeometry::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    if (at.x() == m_lastX && at.y() == m_lastY)
        return;
    if (m_leftDrag && (event->buttons() & Qt::LeftButton)) {
        const TurnStep step = TurnStepOf(m_lastX, m_lastY, at.x(), at.y());
        m_camera->Elevation(step.elevation);
        m_camera->Azimuth(step.azimuth);
        // Repeated turns tilt the up vector towards the viewing direction; it is made square to it
        // again before the two can line up.
        m_camera->OrthogonalizeViewUp();
        // Only the camera light follows during the drag; the other four are placed anew at the
        // release.
        m_lights[0]->SetFocalPoint(m_camera->GetFocalPoint());
        m_lights[0]->SetPosition(m_camera->GetPosition());
        // The near and far planes are set anew from the bounds, or parts of the building could be
        // cut off after the move.
        Renderer()->ResetCameraClippingRange(m_bounds);
    } else if (m_rightDrag && (event->buttons() & Qt::RightButton)) {
        const ZoomStep step = ZoomStepOf(m_lastX, m_lastY, at.x(), at.y());
        m_camera->Zoom(step.zoom);
        m_camera->Dolly(step.dolly);
        Renderer()->ResetCameraClippingRange(m_bounds);
    }
    m_lastX = at.x();
    m_lastY = at.y();
    if (Dragging())
        update();
}

// Ends a drag by saving the camera, placing the lights and bringing back the display used at rest.
// Releases without a drag go to the base class.
void CViewGeometry::mouseReleaseEvent(QMouseEvent* event)
{
    bool& drag = event->button() == Qt::LeftButton ? m_leftDrag : m_rightDrag;
    if (!drag || (event->button() != Qt::LeftButton && event->button() != Qt::RightButton))
        return VtkView::mouseReleaseEvent(event);
    SaveCameraSettings();
    placeLights();
    // In wireframe the flag is cleared early, so that SetMovingDisplay sees no drag and shows the
    // ordinary outlines. Otherwise it stays set through that call, because the branch that
    // restores the outlines asks for it.
    if (m_wireframe)
        drag = false;
    if (m_doc.settings.manipMethod != 2)
        SetMovingDisplay(m_wireframe);
    drag = false;
    redraw();
}

// S shows the surfaces, W the wireframe, which then lasts beyond a drag, and P toggles parallel
// projection; these take either case. The snapshot keys b and j work in lower case only.
void CViewGeometry::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        CopyToClipboard();
        return;
    }
    const QString text = event->text();
    if (text.size() != 1)
        return VtkView::keyPressEvent(event);
    const QChar c = text[0];
    if (c == 'p' || c == 'P') {
        m_camera->SetParallelProjection(!m_camera->GetParallelProjection());
        update();
    } else if (c == 's' || c == 'S') {
        WaitCursor wait;
        m_wireframe = SetMovingDisplay(false);
    } else if (c == 'w' || c == 'W') {
        WaitCursor wait;
        m_wireframe = SetMovingDisplay(true);
    } else if (c == 'b') {
        if (const std::string problem = WriteBitmapSnapshot(); !problem.empty())
            ShowMessageBox(problem, "3-D Snapshot");
    } else if (c == 'j') {
        if (const std::string problem = WriteJpegSnapshot(); !problem.empty())
            ShowMessageBox(problem, "3-D Snapshot");
    } else {
        VtkView::keyPressEvent(event);
    }
}

// ---- Pictures ----

QImage CViewGeometry::RenderImage(int width, int height)
{
    // A null image stands for no picture; writeImage turns it into a message.
    if (width <= 0 || height <= 0)
        return {};
    // The window's own picture at its size; another size is rendered anew
    // (the camera's aspect follows the wanted size).
    if (QSize(width, height) == size())
        return GrabImage().convertToFormat(QImage::Format_RGB32);
    return RenderImageAt(width, height);
}

// Uses the folder of the open project and asks only when there is none. An empty answer stops the
// bitmap snapshot.
std::string CViewGeometry::snapshotFolder()
{
    const std::string project = m_services.projectPath ? m_services.projectPath() : std::string();
    if (!project.empty())
        return std::filesystem::path(project).parent_path().string();
    return m_services.askFolder ? m_services.askFolder() : std::string();
}

std::string CViewGeometry::WriteBitmapSnapshot()
{
    const std::string folder = snapshotFolder();
    if (folder.empty())
        return "No folder was chosen, so the snapshot was not written.";
    const auto path = BitmapSnapshotPath(folder);
    if (!path)
        return "out.bmp already exists in " + folder + "; the snapshot was not written over it.";
    WaitCursor wait;
    return writeImage(RenderImage(width(), height()), *path, "BMP", -1);
}

std::string CViewGeometry::WriteJpegSnapshot()
{
    std::string project = m_services.projectPath ? m_services.projectPath() : std::string();
    if (project.empty()) {
        const std::string folder = m_services.askFolder ? m_services.askFolder() : std::string();
        if (folder.empty())
            return "No folder was chosen, so the snapshot was not written.";
        // A stand-by project name in the chosen folder lets the numbered names be formed in the
        // same way as for a saved project.
        project = (std::filesystem::path(folder) / "Untitled").string();
    }
    const auto path = NextJpegSnapshotPath(project);
    if (!path)
        return "Every snapshot name up to 10000 is taken beside " + project + "; the snapshot was not written.";
    WaitCursor wait;
    return writeImage(RenderImage(width(), height()), *path, "JPG", 100);
}

void CViewGeometry::CopyToClipboard()
{
    WaitCursor wait;
    const QImage image = RenderImage(width(), height());
    if (!image.isNull())
        QGuiApplication::clipboard()->setImage(image);
}

// Puts the picture on one page, with the legend when it is showing. The picture is rendered anew
// for the layout's proportions and then stretched to its place.
void CViewGeometry::Print(QPrinter& printer)
{
    WaitCursor wait;
    QPainter painter;
    if (!painter.begin(&printer)) {
        ShowMessageBox("No Default printer has been assigned. Aborting Print...", "3-D Geometry");
        return;
    }
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    const int dpi = printer.resolution();
    const bool legend = m_legend && m_legendVisible;
    const int rows = legend ? m_legend->RowCount() : 0;
    const PrintLayout layout =
        LayoutPrintedPage(page.width(), page.height(), dpi, dpi, width(), height(), legend, rows);
    // Rendered at 100 dots an inch and scaled to the printer's.
    const double scale = std::max(dpi / 100, 1);
    QImage image = RenderImage(std::max(1, static_cast<int>(layout.imageWidth / scale)),
        std::max(1, static_cast<int>(layout.imageHeight / scale)));
    if (m_doc.settings.background != 1) {
        // Printed on white paper: the black background becomes white.
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            // The test leaves out the alpha byte and takes pure black only, so black parts of the
            // model turn white as well.
            for (int x = 0; x < image.width(); ++x)
                if ((line[x] & 0xFFFFFF) == 0)
                    line[x] = qRgb(255, 255, 255);
        }
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(layout.imageX, layout.imageY, layout.imageWidth, layout.imageHeight), image);
    if (legend && rows > 0) {
        const std::vector<ColorRow> legendRows = LegendRowsNow();
        // A row is a quarter of an inch. At 600 dots that is 150, with letters of 90 and a swatch
        // of 112 inside which the fill starts 18 in from the frame.
        const int r = std::max(dpi / 4, 1);
        // Rows that do not fit the legend's height are left out at the end.
        const int shown = std::min<int>(static_cast<int>(legendRows.size()), layout.legendHeight / r);
        QFont font = painter.font();
        font.setPixelSize(r * 6 / 10);
        painter.setFont(font);
        for (int i = 0; i < shown; ++i) {
            const int y = layout.legendY + i * r;
            painter.setPen(Qt::black);
            painter.drawText(QRect(layout.legendX, y, layout.legendWidth - r, r), Qt::AlignVCenter | Qt::AlignLeft,
                QString::fromStdString(legendRows[i].label));
            const QRect swatch(layout.legendX + layout.legendWidth - r, y + r / 8, r * 3 / 4, r * 3 / 4);
            painter.fillRect(swatch, toColor(legendRows[i].frame));
            painter.fillRect(swatch.adjusted(r / 8, r / 8, -r / 8, -r / 8), toColor(legendRows[i].fill));
        }
    }
    painter.end();
}

}

void talvane::view3d::RegisterGeometry3DTab(CQV2Doc3D& document, std::function<ViewServices()> services)
{
    using namespace talvane::workspace;
    // The document is captured by reference and must outlive the registered tab, while the
    // services are fetched anew for each view made. A null result means that no view was made
    // because OpenGL is not available.
    RegisterMainTab(
        MainTabKind::Geometry3D,
        [&document, services](QWidget* parent, int) -> QWidget* {
            QString reason;
            if (!OpenGLAvailable(&reason))
                return nullptr;
            return new CViewGeometry(document, services(), parent);
        },
        ModuleBit(kModuleShell));
}
