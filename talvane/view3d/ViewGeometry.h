// The 3-D view of the building: the document's 3-D objects in VTK, turned
// with Ctrl + left drag and zoomed with Ctrl + right drag, components picked
// with a click, colour schemes, light sets, a compass, snapshots, printing
// and copying, and the floating colour legend.
#pragma once

#include "talvane/uikit/WindowMessage.h"
#include "talvane/view3d/ColorSchemes.h"
#include "talvane/view3d/SceneActors.h"
#include "talvane/view3d/ViewMath.h"
#include "talvane/view3d/VtkView.h"
#include "talvane/workspace/ViewMainTab.h"

#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QMenu;
class QPainter;
class QPrinter;
class QTableWidget;
class vtkActor;
class vtkCamera;
class vtkFollower;
class vtkLight;
class vtkPicker;
class vtkPolyData;

namespace talvane::view3d {

class CViewGeometry;

// The floating colour legend: one row per colour row of the schemes shown.
class C3DColorLegendBar : public QWidget
{
    Q_OBJECT
public:
    explicit C3DColorLegendBar(CViewGeometry* view, QWidget* parent = nullptr);
    void Refresh(bool clear);
    QTableWidget* Grid() const { return m_grid; }
    int RowCount() const;

private:
    CViewGeometry* m_view;
    QTableWidget* m_grid;
};

// What the view needs of the program.
struct ViewServices
{
    // Builds the document's 3-D objects when they are not built; true when
    // it built them now.
    std::function<bool()> load;
    // The project file's path (empty while untitled) and, for an untitled
    // project, a folder the user picks for snapshots (empty: cancelled).
    std::function<std::string()> projectPath;
    std::function<std::string()> askFolder;
    // Shows a menu at a global position and gives the chosen command ID (0
    // none). Tests answer it.
    std::function<int(QMenu*, QPoint)> runMenu;
    // The building's AZIMUTH; nullopt when it cannot be read.
    std::function<std::optional<double>()> azimuth;
    // The colour schemes and the names they match; null: the kinds' colours.
    ColorDatabase* colors = nullptr;
    const ComponentNames* names = nullptr;
    double windowShadeShare = 0.55;
    LightDefaults lights;
    // Modal dialogs of the colour and lighting menus (true on OK).
    std::function<bool(int facetType, int option)> defineColors;
    std::function<bool(int lightSet)> defineLights;
};

class CViewGeometry : public VtkView, public workspace::MainTabPage
{
    Q_OBJECT
public:
    CViewGeometry(CQV2Doc3D& document, ViewServices services, QWidget* parent = nullptr);
    ~CViewGeometry() override;

    // Builds or rebuilds the scene when the document's objects changed.
    void UpdateScene();
    CQV2Doc3D& Document() { return m_doc; }
    vtkCamera* Camera() const { return m_camera; }
    SceneActors& Scene() { return m_scene; }
    const SchemeChoice& Choice() const { return m_choice; }
    SchemeChoice& Choice() { return m_choice; }
    C3DColorLegendBar* LegendBar() const { return m_legend.get(); }
    bool LegendVisible() const { return m_legendVisible; }
    int AxisMode() const { return m_axisMode; }
    void SetAxisMode(int mode);
    bool CompassVisible() const;
    // The centre of the compass's lines.
    std::array<double, 2> CompassCentre() const { return m_compassCentre; }
    bool Wireframe() const { return m_wireframe; }
    bool Dragging() const { return m_leftDrag || m_rightDrag; }
    std::array<double, kLightCount> LightIntensitiesNow() const;
    // The legend's rows as the chosen schemes stand.
    std::vector<ColorRow> LegendRowsNow() const;

    bool SetMovingDisplay(bool moving);
    void ApplyFacetColors();
    void ApplyLights();
    void ResetCamera();
    // The camera as the document keeps it.
    void SaveCameraSettings();
    void ApplyCameraSettings();
    // Renders the scene at the wanted size (offscreen when it differs from
    // the window's).
    QImage RenderImage(int width, int height);
    // Writes the snapshot files; the message shown when one was not
    // written, empty when it was.
    std::string WriteBitmapSnapshot();
    std::string WriteJpegSnapshot();
    void Print(QPrinter& printer);
    void CopyToClipboard();
    void ShowColorLegendBar(bool show);
    // Runs a context-menu command (group x 1000 + subgroup x 100 + item).
    void RunMenuCommand(int id);
    // The context menu as it stands (for the right button).
    std::unique_ptr<QMenu> BuildContextMenu();
    // Picks at a window position; the number of components picked.
    int PickAt(int x, int y);

    void LeaveTab() override;
    void EnterTab() override;
    qintptr Relay(unsigned message, quintptr wParam, qintptr lParam);

protected:
    bool event(QEvent* event) override;
    void paintGL() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildScene();
    void placeLights();
    void buildCompass(bool addLetters);
    void placeCompassLabels();
    void onActiveObjectChanged();
    void redraw();
    std::string snapshotFolder();
    void appendColorMenus(QMenu& menu);
    void appendLightingMenu(QMenu& menu);

    CQV2Doc3D& m_doc;
    ViewServices m_services;
    SceneActors m_scene;
    vtkCamera* m_camera;
    vtkLight* m_lights[kLightCount]; // camera, top, bottom, left, right
    vtkPicker* m_picker;
    vtkPolyData* m_compassLines;
    vtkActor* m_compassActor;
    vtkFollower* m_letters[4]; // N, S, E, W
    std::array<double, 2> m_compassCentre{0, 0};
    double m_compassPoints[4][3] = {};
    double m_bounds[6] = {1e38, -1e38, 1e38, -1e38, 1e38, -1e38};
    SchemeChoice m_choice;
    std::unique_ptr<C3DColorLegendBar> m_legend;
    bool m_legendVisible = false;
    bool m_legendWanted = true;
    bool m_leftDrag = false, m_rightDrag = false, m_wireframe = false;
    int m_lastX = 0, m_lastY = 0;
    int m_axisMode = kAxisCenterOrigin;
    bool m_firstDraw = true;
    bool m_compassBuilt = false;
    unsigned m_generation = 0; // of the document's objects the actors show
    talvane::MessageMap m_messages;
};

// The main tab of the Building Shell that shows the view; document and
// services are the program's.
void RegisterGeometry3DTab(CQV2Doc3D& document, std::function<ViewServices()> services);

}
