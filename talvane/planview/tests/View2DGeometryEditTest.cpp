// Shape editing in the plan view on the offscreen platform: entering and
// leaving edit mode, picking and dragging vertices with the grid snap,
// saving with its checks, data changes, the right-click menus, the vertex
// bar and the program grid.
#include "talvane/planview/DlgAutoPlot.h"
#include "talvane/planview/DlgChildVertexLocation.h"
#include "talvane/planview/DlgPolygonView.h"
#include "talvane/planview/PolygonVertexBar.h"
#include "talvane/planview/ShapeBars.h"
#include "talvane/planview/View2DGeometry.h"
#include "talvane/planview/tests/MapShapeSettings.h"

#include "common/MessageBox.h"
#include "common/ProgramSettings.h"
#include "common/UIStringData.h"
#include "talvane/geometry/tests/FakeGeometrySource.h"
#include "talvane/planview/tests/FakePolygonModel.h"
#include "talvane/services/DisplayState.h"
#include "talvane/uikit/QVGridCtrl.h"

#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include <array>
#include <cstdlib>

#include <cmath>

using namespace talvane;
using namespace talvane::planview;
using namespace talvane::geometry;
using talvane::common::ScopedMessageBoxHandler;
using talvane::geometry::testing::FakeGeometrySource;
using talvane::planview::testing::FakeModel;

namespace {

// References used as keys in the fake model. They are kept apart from the ones floorWithSpace()
// gets back from add(), which the geometry source hands out itself.
constexpr int kSpaceRef = 4;
constexpr int kPolygonRef = 7;
constexpr int kWallRef = 20;

// A floor of 60 x 40 ft with a space, a wall and a window on its south side.
std::unique_ptr<FakeGeometrySource> floorWithSpace()
{
    // add() returns the new object's reference, which the next call takes as its parent, giving
    // the chain floor, space, wall, window. planMenuListsWindowWallSpace expects the objects under
    // one point in the reverse of that chain.
    auto s = std::make_unique<FakeGeometrySource>();
    const int floor = s->add(kCmdFloor, "Floor 1");
    const int space = s->add(kCmdSpace, "Office 1", floor);
    const int wall = s->add(kCmdExteriorWall, "South", space);
    const int window = s->add(kCmdWindow, "South Win", wall);
    // Floor and space are outlines of four corners. The wall is given by its two base ends and a
    // top corner at height 10, the window by two ends at height 3 running from x = 5 to x = 25.
    // The plan menu test relies on x = 15 being the window's middle.
    s->setBlock(kGeoFloor, floor, {{0, 0, 0}, {60, 0, 0}, {60, 40, 0}, {0, 40, 0}});
    s->setBlock(kGeoSpace, space, {{0, 0, 0}, {30, 0, 0}, {30, 40, 0}, {0, 40, 0}});
    s->setBlock(kGeoExteriorWall, wall, {{0, 0, 0}, {30, 0, 0}, {30, 0, 10}});
    s->setBlock(kGeoWindow, window, {{5, 0, 3}, {25, 0, 3}});
    return s;
}

// The space's POLYGON in the model: a 30 x 40 rectangle.
std::shared_ptr<FakeModel> spaceModel()
{
    auto m = std::make_shared<FakeModel>();
    m->commands[kSpaceRef] = kSpaceCommand;
    m->commands[kPolygonRef] = kPolygonCommand;
    m->commands[kWallRef] = kExteriorWallCommand;
    // The space's entry carries the polygon's reference with 500 added, here 507. The 7 has to
    // agree with the reference the vertices are stored under below.
    m->values[{11, kSpaceRef, 0}] = {500 + kPolygonRef, 5};
    // Counter-clockwise from the origin, the order the save check asks for. Many tests depend on
    // these indices: vertex 1 is (30, 0), vertex 2 is (30, 40) and vertex 3, the last, is (0, 40).
    const float pts[4][2] = {{0, 0}, {30, 0}, {30, 40}, {0, 40}};
    for (int i = 0; i < 4; ++i)
        m->setVertex(kPolygonRef, i, pts[i][0], pts[i][1]);
    return m;
}

// Takes the place of message boxes for the life of a test: it records each request and answers at
// once with the current answer, so a test sets the answer before the action that asks. Tests
// declare it before the editor or window, so that it is destroyed after them and still catches
// what they raise while closing. The handler captures this, so an object must stay where it was
// built.
struct Messages
{
    std::vector<MessageBoxRequest> boxes;
    int answer = reply::kNo;
    ScopedMessageBoxHandler handler{[this](const MessageBoxRequest& r) {
        boxes.push_back(r);
        return answer;
    }};
    // Compares the whole text, not a part of it, against the boxes recorded since the list was
    // last emptied.
    bool saw(const std::string& text) const
    {
        for (const auto& b : boxes)
            if (b.text == text)
                return true;
        return false;
    }
};

// A shown view in shape mode with the space's polygon active, plus helpers that turn model points
// into mouse events. The document is declared before the view that is built on it, so the view is
// destroyed first.
struct Editor
{
    CDocumentGeometry document;
    std::shared_ptr<FakeModel> model = spaceModel();
    std::unique_ptr<CView2DGeometry> view;
    Editor()
    {
        SetEnforceInterfaceMode(0); // no project: detailed edits allowed
        // The view gets a factory rather than a source, so each call of it builds a fresh floor.
        view = std::make_unique<CView2DGeometry>(
            document, []() -> std::unique_ptr<GeometrySource> { return floorWithSpace(); });
        view->SetPolygonModel(model, talvane::planview::testing::keywords());
        view->resize(400, 300);
        view->show();
        view->SetShapeMode(true);
        view->Grab(); // lays out the window and the transform
        view->SetActivePolygonSource(kSpaceRef);
    }
    // The shape transform and the active object are shared by the whole process. Without this
    // reset the next test would start with the mode and object this one left behind. The body runs
    // while the view still exists, since members are destroyed after it.
    ~Editor()
    {
        SharedShapeTransform().ShapeViewMode = 0;
        ClearActiveObject();
    }
    // Needs an active polygon, as the pointer is not checked. Call it again after a save, a zone
    // switch or leaving edit mode instead of keeping the reference, because the view may then have
    // another polygon.
    CZ2Polygon& polygon() { return *view->ActivePolygon(); }
    QPoint at(double x, double y) { return view->ModelToWindow(x, y); }
    // Sends the event straight to the viewport and returns once it has been handled. The point is
    // not clipped, so a test can also send positions outside the window, such as (-50, 500).
    void send(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QMouseEvent e(type, QPointF(p), view->viewport()->mapToGlobal(QPointF(p)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &e);
    }
    // The button arguments follow Qt's convention: a press names the left button and counts it as
    // held, a move names no button but has the left one held, and a release names the left button
    // with none held any more.
    void press(QPoint p) { send(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton); }
    void move(QPoint p) { send(QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton); }
    void release(QPoint p) { send(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton); }
    void click(QPoint p)
    {
        press(p);
        release(p);
    }
    // The stop half way gives the view two moves between press and release, as a real drag would,
    // so the gesture cannot be taken for a click.
    void drag(QPoint from, QPoint to)
    {
        press(from);
        move((from + to) / 2);
        move(to);
        release(to);
    }
    // Vertex n of the polygon is kept under 1000 + n, so storedX(1) reads key (1001, 7, 0). The
    // index operator adds an empty entry when the key is missing, so ask for vertices the model
    // has.
    float storedX(int vertex) { return model->values[std::make_tuple(1000 + vertex, kPolygonRef, 0)].value; }
};

} // namespace

// Qt Test runs the private slots as tests in the order they are declared. A test left out of this
// list is never run.
class View2DGeometryEditTest : public QObject
{
    Q_OBJECT
private slots:
    void enteringAndLeavingEditMode();
    void dragSnapsToTheGridAndSaves();
    void windowGridAndSnapsLiveInTheDiagramData();
    void clickingTheSelectedVertexTogglesInsertMode();
    void dragReleasedOutsideKeepsTheLastPointInside();
    void crossingMoveNeedsConfirmation();
    void saveChecksAndRefusedWrites();
    void undoRedoAndDeleteCommands();
    void dataChangesKeepOrLeaveEditMode();
    void shapeMenuTracerSection();
    void planMenuListsWindowWallSpace();
    void vertexBarRows();
    void gridCopiesKeepTheirTexts();
    void gridVertexEditing();
    void barsSwapWithEditMode();
    void leavingTheTabAsksAboutUnsavedShapes();
    void footprintAndZonesAreShownAndEdited();
    void polygonViewDialogHostsFootprintAndZones();
    void autoPlotTracesTheDrawingOutline();
    void autoPlotAsksBeforeLosingTheTrace();
    void autoPlotCommitsNoMoreThanAPolygonHolds();
    void autoPlotForwardWalksTheTypedSteps();
    void autoPlotTracesZones();
    void autoPlotHelpOpensTheGuideWhenThere();
    void zoneSwitchSavesTheEditedNewZoneFirst();
};

void View2DGeometryEditTest::enteringAndLeavingEditMode()
{
    Messages box;
    Editor e;
    QVERIFY(e.view->ActivePolygon());
    QVERIFY(e.view->CommandEnabled(kCmdEditShape));
    e.view->OnEditShape();
    QCOMPARE(e.view->EditState(), kEditing);
    // No vertex was selected beforehand, so entering picks the last one, index 3 of four, with
    // insert mode on: new points then continue the outline.
    QCOMPARE(e.polygon().selectedVertex, 3);
    QVERIFY(e.polygon().insertMode);
    QVERIFY(e.view->VertexBar());
    // Leaving without unsaved changes asks nothing.
    e.view->OnEditDone();
    QCOMPARE(e.view->EditState(), kEditNone);
    QVERIFY(box.boxes.empty());
    QVERIFY(!e.view->VertexBar());

    // A selected vertex stays selected.
    e.polygon().SelectVertex(1);
    e.view->OnEditShape();
    QCOMPARE(e.polygon().selectedVertex, 1);
    // With a vertex already chosen, entering leaves insert mode off, so the next drag moves that
    // vertex instead of adding one.
    QVERIFY(!e.polygon().insertMode);
}

void View2DGeometryEditTest::dragSnapsToTheGridAndSaves()
{
    Messages box;
    Editor e;
    e.view->OnEditShape();
    // The resolution comes from the view's fit, so the target is derived from it. With a
    // resolution of 2, 35 / 2 = 17.5 rounds to 18 and gx is 36; the drag then ends at (36.6, 0.4)
    // and has to snap back to (36, 0).
    const double r = e.view->GridResolution();
    // A grid drawn too finely in pixels is not snapped to, as the snap test with a step of 2
    // shows. Without this check a failure below could be mistaken for a fault in the drag.
    QVERIFY(e.view->GridPixelStep() >= 3);
    // 5 ft east of the corner (30, 0), a little off the grid corner.
    const double gx = r * std::round(35.0 / r);
    e.polygon().SelectVertex(1);
    // Vertex 1 was selected first because edit mode starts with the last vertex in insert mode.
    // The unchanged count of 4 shows the drag moved a corner and inserted none.
    e.drag(e.at(30, 0), e.at(gx + 0.3 * r, 0.2 * r));
    QCOMPARE(e.polygon().GetVertexCount(), 4);
    // Vertex coordinates are kept to multiples of 0.05, so the expected value goes through the
    // same rounding.
    QCOMPARE(e.polygon().Vertices()[1].x, RoundToTwentieth(gx));
    QCOMPARE(e.polygon().Vertices()[1].y, 0.0);
    QVERIFY(e.view->StatusText(4).startsWith("Length: "));

    // The question is answered inside ExitEditMode, so the answer has to be in place before the
    // call.
    box.answer = reply::kYes;
    QVERIFY(e.view->ExitEditMode(true, false));
    QCOMPARE(box.boxes.size(), size_t(1));
    QCOMPARE(QString::fromStdString(box.boxes[0].text), QString("Save changes to current polygon?"));
    QCOMPARE(e.storedX(1), static_cast<float>(RoundToTwentieth(gx)));
    // The written vertex is also marked as a user's value, not just changed in number.
    QCOMPARE(e.model->values[std::make_tuple(1000 + 1, kPolygonRef, 0)].status, kStatusUser);
    QCOMPARE(e.polygon().Vertices()[1].x, RoundToTwentieth(gx));
}

void View2DGeometryEditTest::windowGridAndSnapsLiveInTheDiagramData()
{
    using talvane::planview::ShapeSetting;
    Editor e;
    auto owned = std::make_unique<talvane::planview::testing::MapStore>();
    // Moving the pointer into the view does not move the store, so this reference stays good as
    // long as the view keeps the store. It lets the test look at and change the data from outside.
    auto& data = *owned;
    // The user typed a resolution; the rules answer with radii and an order.
    data.values[{ShapeSetting::GridResolution, 0}] = 0.5f;
    data.entered.insert(ShapeSetting::GridResolution);
    // The order is stored as the place of each kind, in the sequence CAD, polygon, grid. (i + 1) %
    // 3 + 1 gives 2, 3, 1 for i = 0, 1, 2, so CAD is second, polygon third and grid first.
    data.rules = [](talvane::planview::testing::MapStore& d, const std::string&) {
        d.Write(ShapeSetting::CadSnapRadius, 0.25f, 0);
        d.Write(ShapeSetting::PolygonSnapRadius, 0.75f, 0);
        for (int i = 0; i < 3; ++i)
            d.Write(ShapeSetting::SnapOrder, static_cast<float>((i + 1) % 3 + 1), i);
    };
    e.view->SetShapeSettings(std::move(owned));
    // The floor shown picks the diagram data.
    e.view->AttachFloorDrawing();
    QVERIFY(e.document.ActiveFloorObject());
    // Exactly one floor has been asked for, the active one. A second request for it would fail
    // here as well.
    QCOMPARE(data.floors, std::vector<int>{e.document.ActiveFloorObject()->reference});
    e.view->ComputeShapeExtents();
    // The fallback of -9999 cannot be confused with a real value. A missing background mark would
    // therefore fail the comparison with 0 below, which proves that the mark was written.
    const auto stored = [&data](ShapeSetting setting) { return data.Read(setting, 0).value_or(-9999.0f); };

    // The computed window is kept with the data, the typed resolution rules
    // the grid.
    QCOMPARE(e.view->GridResolution(), 0.5f);
    // The fit writes its window into the store but passes over a resolution marked as entered.
    // Width and left edge carry no such mark and take the computed values.
    QCOMPARE(stored(ShapeSetting::GridResolution), 0.5f);
    QCOMPARE(stored(ShapeSetting::Width), e.view->StoredWindow().width);
    QCOMPARE(stored(ShapeSetting::LowerLeftX), e.view->StoredWindow().lowerLeftX);
    QVERIFY(!data.lists.empty());
    // The view is not editing a footprint here, so the zoning rules are run.
    QCOMPARE(data.lists.back(), std::string(talvane::planview::kZoningSnapRules));
    QCOMPARE(stored(ShapeSetting::BackgroundShell), 0.0f);
    // Places CAD 2, polygon 3, grid 1: the grid is tried first.
    QCOMPARE(e.view->Snap().order,
        (std::array<int, 3>{
            talvane::planview::kSnapGrid, talvane::planview::kSnapCad, talvane::planview::kSnapPolygon}));
    QCOMPARE(e.view->Snap().cadRadius, 0.25);
    QCOMPARE(e.view->Snap().polygonRadius, 0.75);
    // The rules wrote no grid radius, so this 0.25 is not theirs, although it equals their CAD
    // radius.
    QCOMPARE(e.view->Snap().gridRadius, 0.25);

    // The data's grid switch is the view's.
    QVERIFY(e.view->GridShown());
    // Written behind the view's back; the view takes the switch over at the next
    // ComputeShapeExtents.
    data.Write(ShapeSetting::ShowGrid, 0.0f, 0);
    e.view->ComputeShapeExtents();
    QVERIFY(!e.view->GridShown());

    // What the view's properties set is the user's: the next fit keeps the
    // resolution, and the order is stored as the kinds' places.
    data.entered.clear();
    talvane::planview::PolygonViewSettings typed = e.view->ViewSettings();
    typed.gridResolution = 4.0;
    // CAD is left out of this order. Stored as places, that reads CAD 0, polygon 1, grid 2, where
    // 0 stands for a kind that is not tried.
    typed.snapOrder = {talvane::planview::kSnapPolygon, talvane::planview::kSnapGrid, 0};
    e.view->ApplyViewSettings(typed);
    // The mark was cleared just before, so it can only come from ApplyViewSettings. It is what
    // makes the resolution of 4 outlive the fit that follows.
    QVERIFY(data.EnteredByUser(ShapeSetting::GridResolution));
    QCOMPARE(stored(ShapeSetting::GridResolution), 4.0f);
    QCOMPARE(data.Read(ShapeSetting::SnapOrder, 0).value_or(-1), 0.0f);
    QCOMPARE(data.Read(ShapeSetting::SnapOrder, 1).value_or(-1), 1.0f);
    QCOMPARE(data.Read(ShapeSetting::SnapOrder, 2).value_or(-1), 2.0f);
    e.view->ComputeShapeExtents();
    QCOMPARE(e.view->GridResolution(), 4.0f);

    // Editing a footprint asks the footprint's rules.
    e.view->SetEditKind(talvane::planview::kEditFootprint);
    e.view->ComputeShapeExtents();
    QCOMPARE(data.lists.back(), std::string(talvane::planview::kFootprintSnapRules));
}

void View2DGeometryEditTest::clickingTheSelectedVertexTogglesInsertMode()
{
    Messages box;
    Editor e;
    e.view->OnEditShape();
    // The corner of vertex 2. Edit mode starts with vertex 3 selected, so the first click changes
    // the selection and only the later ones meet a vertex that is already selected.
    const QPoint corner = e.at(30, 40);
    e.click(corner); // selects vertex 2
    QCOMPARE(e.polygon().selectedVertex, 2);
    QVERIFY(!e.polygon().insertMode);
    e.click(corner); // the selected one again, without moving: toggles
    QVERIFY(e.polygon().insertMode);
    e.click(corner);
    QVERIFY(!e.polygon().insertMode);
    // A drag from the selected vertex moves it and leaves the mode alone.
    e.drag(corner, e.at(32, 42));
    // The toggle belongs to a press and release without movement. If the drag also toggled, insert
    // mode would be on here, and the count check would show whether a vertex had been added.
    QVERIFY(!e.polygon().insertMode);
    QCOMPARE(e.polygon().GetVertexCount(), 4);
    QVERIFY(box.boxes.empty());
}

void View2DGeometryEditTest::dragReleasedOutsideKeepsTheLastPointInside()
{
    Messages box;
    Editor e;
    e.view->OnEditShape();
    e.polygon().SelectVertex(1);
    // The last position inside the window before the pointer leaves it. The expected result is
    // worked out from this pixel, not from the release point.
    const QPoint inside = e.at(33.3, 3.3);
    e.press(e.at(30, 0));
    e.move(inside);
    // The viewport is at most 400 by 300, so this lies to the left of it and below it. The release
    // comes at the same place, so neither event offers a usable point.
    e.move(QPoint(-50, 500));
    e.release(QPoint(-50, 500));
    const QPointF m = e.view->WindowToModel(inside);
    const CZ2Polygon& p = e.polygon();
    // A snap may shift the vertex by less than one grid step from the inside point. The two checks
    // below rule out that it followed the pointer, which would have taken it far to the left and
    // down.
    QVERIFY(std::abs(p.Vertices()[1].x - m.x()) < e.view->GridResolution());
    QVERIFY(p.Vertices()[1].x > 20);
    QVERIFY(p.Vertices()[1].y > -10);
}

void View2DGeometryEditTest::crossingMoveNeedsConfirmation()
{
    Messages box;
    Editor e;
    e.view->OnEditShape();
    // A drag from the last vertex (insert mode) to (40, 20): the new edge
    // back to (0, 0) crosses (30, 0)-(30, 40).
    box.answer = reply::kNo;
    // At x = 30 the edge from (40, 20) back to (0, 0) is at y = 15, inside the side that runs from
    // 0 to 40. The edge arriving from (0, 40) passes x = 30 at y = 25, so it crosses the same
    // side.
    e.drag(e.at(0, 40), e.at(40, 20));
    QCOMPARE(e.polygon().GetVertexCount(), 4);
    // Answering No takes the point out without leaving a step behind: neither undo nor redo may
    // bring the crossing shape back.
    QVERIFY(!e.polygon().CanUndo());
    QVERIFY(!e.polygon().CanRedo());
    box.answer = reply::kYes;
    e.drag(e.at(0, 40), e.at(40, 20));
    QCOMPARE(e.polygon().GetVertexCount(), 5);
    QVERIFY(e.polygon().Vertices()[4].x > 35);
    // One question for each drag, the refused one included.
    QCOMPARE(box.boxes.size(), size_t(2));
}

void View2DGeometryEditTest::saveChecksAndRefusedWrites()
{
    Messages box;
    Editor e;
    e.view->OnEditShape();
    // Two vertices cannot be saved.
    e.polygon().SelectVertex(3);
    e.view->OnDeleteVertex();
    // The first deletion leaves a vertex selected, so a second call goes on from there and brings
    // the count from 4 to 2.
    e.view->OnDeleteVertex();
    QCOMPARE(e.polygon().GetVertexCount(), 2);
    QVERIFY(!e.view->SaveEditedShape());
    QVERIFY(box.saw("Error : Cannot allow less than three vertices."));
    QCOMPARE(box.boxes.back().caption, std::string("Shape Data Error"));
    // A refused save keeps the user in edit mode with the shape as drawn, so it can be put right.
    QCOMPARE(e.view->EditState(), kEditing);

    // Clockwise order is refused.
    e.view->OnUndo();
    e.view->OnUndo();
    // Reversing the list directly turns the counter-clockwise rectangle clockwise and adds no undo
    // step. It is reversed back afterwards, as the next save must get past this check to reach the
    // writes.
    std::reverse(e.polygon().Vertices().begin(), e.polygon().Vertices().end());
    QVERIFY(!e.view->SaveEditedShape());
    QVERIFY(box.saw("Error : Shape vertices must be ordered in a counter-clockwise direction."));
    std::reverse(e.polygon().Vertices().begin(), e.polygon().Vertices().end());

    // A write refused half way: the POLYGON is as it was, error 8.
    const auto before = e.model->values;
    for (auto& v : e.polygon().Vertices())
        v.x += 1;
    // The refusal is counted from the writes made so far, so it falls within this save however
    // many came before. Some values have already been changed when it strikes.
    e.model->refuseAtWrite = e.model->writes + 4;
    QVERIFY(!e.view->SaveEditedShape());
    QVERIFY(box.saw("Error : Unable to post data to BDL."));
    // Every value that existed before the save is compared, so the writes made ahead of the
    // refusal must have been taken back. Only values are compared here, not their status.
    for (const auto& [key, v] : before)
        QCOMPARE(e.model->values[key].value, v.value);
}

void View2DGeometryEditTest::undoRedoAndDeleteCommands()
{
    Messages box;
    Editor e;
    e.view->OnEditShape();
    e.polygon().SelectVertex(2);
    // The arguments are angle and distance, and the new vertex follows the selected one.
    e.view->OnAddVertex(90, 10);
    QCOMPARE(e.polygon().GetVertexCount(), 5);
    QVERIFY(e.view->CommandEnabled(kCmdUndo));
    QVERIFY(!e.view->CommandEnabled(kCmdRedo));
    e.view->OnUndo();
    QCOMPARE(e.polygon().GetVertexCount(), 4);
    QVERIFY(e.view->CommandEnabled(kCmdRedo));
    e.view->OnRedo();
    QCOMPARE(e.polygon().GetVertexCount(), 5);
    // Row 0 holds the headings and names count from 1, so the fifth vertex, index 4, stands in row
    // 5. The bar has to follow redo without being asked.
    QCOMPARE(e.view->VertexBar()->Grid().GetItemText(5, 0), QString("Vert. 5"));

    // Walls on edges 3 and 5: deleting a vertex would lose edge 5. The
    // dialog lists that wall alone and nothing changes.
    QCOMPARE(LoadUIStrings(TALVANE_SOURCE_DIR "/data/Screens/UIStrings.txt"), 1);
    // The last number of an entry is the edge the wall stands on. Going from five vertices to four
    // leaves edges 1 to 4, so the wall on edge 3 keeps its place and the one on edge 5 has nowhere
    // to go.
    e.polygon().references = {{kSpaceCommand, kSpaceRef, kExteriorWallCommand, 21, 3},
        {kSpaceCommand, kSpaceRef, kExteriorWallCommand, kWallRef, 5}};
    // Set by hand together with the list above, since the test fills the references itself. The
    // two have to agree.
    e.polygon().highestReferencedVertex = 5;
    e.view->OnDeleteVertex();
    QCOMPARE(e.polygon().GetVertexCount(), 5);
    // OnDeleteVertex has returned with the dialog still open, so it does not block. It is found as
    // a child of the view.
    auto* dialog = e.view->findChild<CDlgChildVertexLocation*>();
    QVERIFY(dialog);
    QCOMPARE(dialog->List()->topLevelItemCount(), 1);
    // The quoted 20 is the wall's reference and the next column its edge, which tells the two
    // walls apart.
    QCOMPARE(dialog->List()->topLevelItem(0)->text(1), QString("10:  '20'"));
    QCOMPARE(dialog->List()->topLevelItem(0)->text(2), QString("5"));
    QVERIFY(dialog->Line(0).contains("has 5 vertices"));
    QVERIFY(box.boxes.empty());
    dialog->accept();
}

void View2DGeometryEditTest::dataChangesKeepOrLeaveEditMode()
{
    Messages box;
    Editor e;
    e.view->OnEditShape();
    // The view reads the active object when OnDataChanged is called, so the object has to be set
    // first. The same space leaves editing untouched, while the wall below is another object and
    // ends it.
    SetActiveObject(kActiveObjectBDL, kSpaceCommand, kSpaceRef);
    e.view->OnDataChanged();
    QCOMPARE(e.view->EditState(), kEditing);
    QVERIFY(e.view->ActivePolygon());
    SetActiveObject(kActiveObjectBDL, kExteriorWallCommand, kWallRef);
    e.view->OnDataChanged();
    QCOMPARE(e.view->EditState(), kEditNone);
    // The shape had no unsaved change, so leaving it raises no question.
    QVERIFY(box.boxes.empty());
}

void View2DGeometryEditTest::shapeMenuTracerSection()
{
    QCOMPARE(LoadUIStrings(TALVANE_SOURCE_DIR "/data/Screens/UIStrings.txt"), 1);
    QCOMPARE(QString::fromUtf8(GetUIString(49, 88)), QString("Stop Flagging Colinear Corners"));
    // The result points into the vector passed in, so the menus are kept in named variables while
    // their entries are read. A menu built in place is fit only for asking whether an entry
    // exists.
    auto find = [](const std::vector<ShapeMenuItem>& items, int id) -> const ShapeMenuItem* {
        for (const auto& i : items)
            if (i.id == id)
                return &i;
        return nullptr;
    };
    ShapeMenuState s;
    // With a tracer, walked steps and a corner under the cursor, state 99 leaves entry 15 on and
    // switches off the other tracer entries. In state 3 entry 15 has a different text and entries
    // 12 and 13 come on.
    s.autoPlotState = 99;
    s.tracer.exists = true;
    s.tracer.hasSteps = true;
    s.tracer.cornerUnderCursor = true;
    const auto colinear = BuildShapeMenu(s);
    QVERIFY(find(colinear, 15));
    QVERIFY(find(colinear, 15)->enabled);
    QCOMPARE(find(colinear, 15)->text, QString::fromUtf8(GetUIString(49, 88)));
    for (int id : {12, 13, 14, 16, 17})
        QVERIFY2(!find(colinear, id)->enabled, qPrintable(QString::number(id)));
    s.autoPlotState = 3;
    const auto tracing = BuildShapeMenu(s);
    QCOMPARE(find(tracing, 15)->text, QString::fromUtf8(GetUIString(49, 85)));
    QVERIFY(find(tracing, 12)->enabled && find(tracing, 13)->enabled);
    // A finished trace has no tracer to ask: no tracer section.
    s.autoPlotState = 88;
    // The tracer is emptied along with the state, as happens when a trace is finished. Entry 15
    // must then be missing, not merely disabled.
    s.tracer = {};
    QVERIFY(!find(BuildShapeMenu(s), 15));
    // Without a drawing only "Open Drawing File..." of the drawing items is on.
    s = {};
    const auto plain = BuildShapeMenu(s);
    QVERIFY(find(plain, 5)->enabled && !find(plain, 6)->enabled && !find(plain, 7)->enabled);
    QVERIFY(find(plain, 1)->checked);
}

void View2DGeometryEditTest::planMenuListsWindowWallSpace()
{
    Editor e;
    e.view->SetShapeMode(false);
    e.view->Grab(); // builds the hit regions
    // Plan pixels count down from the top, so y = 0 lies (yMax - yMin) - (0 - yMin) = yMax units
    // below it. Taking one pixel off puts the point just inside the south edge, where window,
    // wall, space and floor meet. In x, 15 is the middle of a window running from 5 to 25.
    const auto& fit = e.view->Fit();
    // The middle of the window on the south wall, in plan pixels.
    const QPoint p(static_cast<int>((15 - fit.xMin) * fit.planScale),
        static_cast<int>(((fit.yMax - fit.yMin) - (0 - fit.yMin)) * fit.planScale) - 1);
    const auto objects = e.view->ObjectsUnderPoint(p);
    QCOMPARE(objects.size(), size_t(4));
    // The innermost object comes first and the floor last, so the menu starts with the smallest
    // thing under the cursor.
    QCOMPARE(objects[0]->command, kCmdWindow);
    QCOMPARE(objects[1]->command, kCmdExteriorWall);
    QCOMPARE(objects[2]->command, kCmdSpace);
    QCOMPARE(objects[3]->command, kCmdFloor);
}

void View2DGeometryEditTest::vertexBarRows()
{
    CPolygonVertexBar bar;
    auto& g = bar.Grid();
    // One heading row and 120 vertex rows, 120 being the most vertices a polygon holds.
    QCOMPARE(g.GetRowCount(), 121);
    // Vertex i lies at (i, i / 2), so a cell's text tells which vertex it shows: row 4 shows index
    // 3, that is 3.0 and 1.5.
    auto poly = [](int n) {
        CZ2Polygon p;
        for (int i = 0; i < n; ++i)
            p.AddVertex(i, i * 0.5);
        return p;
    };
    // Looks at the x column alone, as standing for the row.
    auto editable = [&](int row) { return !(g.GetItemState(row, 1) & GVIS_READONLY); };
    bar.ShowVertices(poly(4), true);
    QCOMPARE(g.GetItemText(4, 1), QString("3.0"));
    QCOMPARE(g.GetItemText(4, 2), QString("1.5"));
    // The rows of the vertices and the one after them can be edited. With four vertices that is up
    // to row 5, where a fifth can be typed in; row 6 stays locked.
    QVERIFY(editable(4) && editable(5) && !editable(6));
    QVERIFY(g.GetItemText(5, 1).isEmpty());
    bar.ShowVertices(poly(120), true);
    // A full polygon ends in the last row, so there is no empty row left to open.
    QVERIFY(editable(120));
    QCOMPARE(g.GetItemText(120, 0), QString("Vert. 120"));

    bar.ShowVertices(poly(5), true);
    // With false, rows beyond the new polygon keep their texts: row 5 still shows 4.0, the x of
    // index 4 in the earlier polygon. With true, as below, the leftover rows are emptied and only
    // row 4 stays open for a new vertex.
    bar.ShowVertices(poly(3), false);
    QCOMPARE(g.GetItemText(5, 1), QString("4.0"));
    bar.ShowVertices(poly(3), true);
    QVERIFY(g.GetItemText(4, 1).isEmpty() && g.GetItemText(5, 1).isEmpty());
    QVERIFY(editable(4) && !editable(5));
}

void View2DGeometryEditTest::gridCopiesKeepTheirTexts()
{
    Messages box;
    CQVGridCtrl g;
    g.SetRowCount(3);
    g.SetColumnCount(2);
    g.SetFixedRowCount(1);
    g.SetItemText(0, 0, "A");
    g.SetItemText(0, 1, "B");
    g.SetItemText(1, 0, "- ");
    g.SetItemText(1, 1, "0");
    g.SetItemText(2, 0, "7");
    g.SetItemText(2, 1, "- ");
    g.SetSelectedRange(1, 0, 2, 1);
    g.CopySelection();
    // A cell showing "- " goes to the clipboard as 0 while the grid keeps its own text. The
    // expected line break is adapted to what the clipboard gives back, since that differs between
    // platforms, and trimming drops a trailing one.
    QCOMPARE(QGuiApplication::clipboard()->text().trimmed(),
        QString("0\t0\n7\t0").replace("\n", QGuiApplication::clipboard()->text().contains("\r\n") ? "\r\n" : "\n"));
    QCOMPARE(g.GetItemText(1, 0), QString("- "));
    QCOMPARE(g.GetItemText(1, 1), QString("0")); // a real 0 stays a 0
    QCOMPARE(g.GetItemText(2, 1), QString("- "));
    QVERIFY(box.saw("Grid selection copied to Clipboard."));

    g.ResetSelectedRange();
    // Without a selection there is nothing to copy but the table, so that is the one command
    // offered.
    QCOMPARE(g.ContextMenuCommands(), std::vector<int>{kGridCopyTable});
    g.CopyTable();
    const QString table = QGuiApplication::clipboard()->text();
    // Copying the table takes the heading row along, unlike the selection above, which began at
    // row 1.
    QVERIFY2(table.startsWith("A\tB"), qPrintable(table));
    QVERIFY(table.contains("7\t0"));
    // Whatever the table copy does with the selection to gather its cells, none may be left
    // selected afterwards.
    QCOMPARE(g.GetSelectedCount(), 0);
    QCOMPARE(g.GetItemText(2, 1), QString("- "));
    QVERIFY(box.saw("Grid copied to Clipboard."));
}

void View2DGeometryEditTest::gridVertexEditing()
{
    Messages box;
    Editor e;
    e.view->OnEditShape();
    CQVGridCtrl& g = e.view->VertexBar()->Grid();
    // The cast is needed for the comparison: with several base classes the owner part of the view
    // can have another address than the view itself.
    QCOMPARE(g.VertexOwner(), static_cast<GridVertexOwner*>(e.view.get()));
    // Calls the end of an edit directly, without opening an editor. Row 2, column 1 is the x of
    // vertex index 1, so a refused entry has to put 30.0 back.
    g.OnEndEditCell(2, 1, "abc");
    QVERIFY(box.saw("Invalid numeric entry."));
    QCOMPARE(g.GetItemText(2, 1), QString("30.0"));
    g.OnEndEditCell(2, 1, "");
    QVERIFY(box.saw("You are not allowed to clear an entry via the grid.\nPlease use the delete key."));
    box.boxes.clear();
    // These can all be read as numbers, so a plain conversion check would let them through. The
    // first two are not finite and the last two are too large in size, at ten million and just
    // over a million. Each one must raise exactly one box.
    for (const char* bad : {"nan", "inf", "1e7", "-1000000.5"}) {
        g.OnEndEditCell(2, 1, bad);
        QVERIFY2(box.boxes.size() == 1, bad);
        box.boxes.clear();
        QCOMPARE(g.GetItemText(2, 1), QString("30.0"));
    }
    QCOMPARE(e.polygon().Vertices()[1].x, 30.0);
    // An existing row moves its vertex.
    g.OnEndEditCell(2, 1, "31");
    QCOMPARE(e.polygon().Vertices()[1].x, 31.0);
    // x and y in the first empty row add a vertex and open the next row.
    QVERIFY(g.GetItemState(6, 1) & GVIS_READONLY);
    // An x alone does not make a point, so the count stays at 4. The y typed next completes the
    // pair (-5, 20), which becomes index 4.
    g.OnEndEditCell(5, 1, "-5");
    QCOMPARE(e.polygon().GetVertexCount(), 4);
    g.OnEndEditCell(5, 2, "20");
    QCOMPARE(e.polygon().GetVertexCount(), 5);
    QCOMPARE(e.polygon().Vertices()[4].x, -5.0);
    QCOMPARE(g.GetItemText(5, 0), QString("Vert. 5"));
    QVERIFY(!(g.GetItemState(6, 1) & GVIS_READONLY));

    // Read-only: no editor opens.
    g.SetReadOnly(true);
    // This cell took an entry a moment ago, so it is the grid's own read-only switch that keeps
    // the editor shut, not the state of the cell.
    g.OnEditCell(2, 1, QPoint(-1, -1), 0);
    QVERIFY(!g.IsItemEditing(2, 1));
}

void View2DGeometryEditTest::barsSwapWithEditMode()
{
    // The bars' pictures: one 16 x 15 button per picture command.
    for (int bar : {kNavigationBarID, kEditingBarID}) {
        const QImage strip = ShapeBarStrip(bar);
        QCOMPARE(strip.height(), kToolButtonHeight);
        // The strip is a single row of pictures, so its width is the number of picture commands
        // times the width of a button.
        QCOMPARE(strip.width(), static_cast<int>(BarPictureCommands(bar).size()) * kToolButtonWidth);
        QVERIFY(!ShapeBarButton(bar, kCmdSelectMode).isNull());
    }
    QVERIFY(!ShapeBarStrip(kAddVertexBarID).isNull());

    Messages box;
    Editor e;
    // The navigation bar and the editing bars exclude each other: outside edit mode the first
    // exists and the others do not, and entering turns that round.
    QVERIFY(e.view->NavigationBar());
    QVERIFY(!e.view->EditingBar());
    QVERIFY(e.view->CommandAction(kCmdEditShape)->isEnabled());
    QVERIFY(!e.view->CommandAction(32924)->isEnabled());
    e.view->CommandAction(kCmdEditShape)->trigger();
    QCOMPARE(e.view->EditState(), kEditing);
    QVERIFY(!e.view->NavigationBar());
    QVERIFY(e.view->EditingBar() && e.view->AddVertexBar());
    QVERIFY(!e.view->CommandAction(kCmdUndo)->isEnabled());

    // Add by angle and distance from the typed values, which go back to 0.
    e.polygon().SelectVertex(1);
    e.view->AddAngleEdit()->setText("-90");
    e.view->AddDistanceEdit()->setText("10");
    e.view->CommandAction(kCmdAddVertex)->trigger();
    QCOMPARE(e.polygon().GetVertexCount(), 5);
    // From (30, 0), an angle of -90 and a distance of 10 lead to (30, 10), so a negative angle
    // goes towards larger y here. The new vertex follows the selected index 1 and becomes index 2.
    QCOMPARE(e.polygon().Vertices()[2].x, 30.0);
    QCOMPARE(e.polygon().Vertices()[2].y, 10.0);
    QCOMPARE(e.view->AddDistanceEdit()->text(), QString("0"));
    QVERIFY(e.view->CommandAction(kCmdUndo)->isEnabled());
    // Text that is no number adds nothing.
    e.view->AddAngleEdit()->setText("abc");
    e.view->AddDistanceEdit()->setText("10");
    e.view->CommandAction(kCmdAddVertex)->trigger();
    QCOMPARE(e.polygon().GetVertexCount(), 5);
    // The one box so far is the complaint about the text. The valid addition before it raised
    // none.
    QCOMPARE(box.boxes.size(), size_t(1));

    // Done asks about the unsaved change; No keeps the model as it was.
    box.answer = reply::kNo;
    e.view->CommandAction(kCmdEditDone)->trigger();
    QCOMPARE(e.view->EditState(), kEditNone);
    QVERIFY(e.view->NavigationBar());
    QVERIFY(!e.view->EditingBar());
    // Without the save, the polygon is back to the model's four vertices and the vertex at (30,
    // 10) is gone.
    QCOMPARE(e.polygon().GetVertexCount(), 4);
}

void View2DGeometryEditTest::leavingTheTabAsksAboutUnsavedShapes()
{
    Messages box;
    Editor e;
    e.view->OnEditShape();
    e.polygon().SelectVertex(1);
    // Adds (30, 10) between (30, 0) and (30, 40). The point lies on an existing side, so the
    // outline keeps its direction and can be saved.
    e.view->OnAddVertex(-90, 10);
    box.answer = reply::kYes;
    e.view->LeaveTab();
    QCOMPARE(box.boxes.size(), size_t(1));
    QCOMPARE(e.view->EditState(), kEditNone);
    // Read from the model and not from the view: with Yes, leaving the tab has written the fifth
    // vertex.
    QCOMPARE(e.model->NumPolygonVertices(kPolygonRef), 5);
    QVERIFY(!e.view->NavigationBar());
    e.view->EnterTab();
    QVERIFY(e.view->NavigationBar());

    // Put away while editing without changes: nothing is asked.
    e.view->OnEditShape();
    // Hiding the view ends edit mode too, not just leaving the tab. The count of boxes stays at
    // the one from the first part.
    e.view->hide();
    QCOMPARE(e.view->EditState(), kEditNone);
    QCOMPARE(box.boxes.size(), size_t(1));
}

// Three custom zones of a shell in memory.
class ThreeZones : public WizardPolygonData
{
public:
    // Three copies of the same triangle. The braces pick the constructor taking a count and a
    // value, because a bare 3 does not convert to a vector by itself.
    std::vector<std::vector<std::pair<float, float>>> zones{3, {{0, 0}, {10, 0}, {10, 10}}};
    // Counted from 1, with 0 for no zone yet. The zone readers and writers index with active - 1
    // and do not check it, so ActivateZone has to succeed before they are called.
    int active = 0;
    // This shell offers no footprint: the calls for it report failure and leave their outputs
    // alone. ShellWithZones overrides them.
    bool ReadFootprintCount(int&) const override { return false; }
    bool ReadFootprintVertex(int, float&, float&) const override { return false; }
    bool WriteFootprintCount(int, int) override { return false; }
    bool WriteFootprintVertex(int, float, float, int) override { return false; }
    bool AfterFootprintSave() override { return false; }
    int ZoneCount() const override { return static_cast<int>(zones.size()); }
    // The assignment is part of the condition: a zone in range is stored and, being at least 1,
    // makes the result true. Out of range, the test stops before it and the active zone stays as
    // it was.
    bool ActivateZone(int zone) override { return zone >= 1 && zone <= ZoneCount() && (active = zone); }
    // The comma sets the output first and then returns true. The write methods below are built the
    // same way.
    bool ReadZoneCount(int& n) const override { return n = static_cast<int>(zones[active - 1].size()), true; }
    bool ReadZoneVertex(int i, float& x, float& y) const override
    {
        x = zones[active - 1][i].first, y = zones[active - 1][i].second;
        return true;
    }
    // Sets the size of the zone's list, so it has to come before WriteZoneVertex, which stores at
    // an index without checking it. New places start at (0, 0).
    bool WriteZoneCount(int n, int) override { return zones[active - 1].resize(n), true; }
    bool WriteZoneVertex(int i, float x, float y, int) override { return zones[active - 1][i] = {x, y}, true; }
    bool DefaultZoneVertex(int) override { return true; }
    bool ResetZoningCurrent() override { return true; }
    bool HasShell() const override { return true; }
    bool CanCreateZone() const override { return true; }
    // Adds an empty zone at the end but does not make it active. The caller has to activate it
    // before writing vertices.
    bool CreateZone() override { return zones.emplace_back(), true; }
};

void View2DGeometryEditTest::zoneSwitchSavesTheEditedNewZoneFirst()
{
    Messages box;
    Editor e;
    auto zones = std::make_shared<ThreeZones>();
    e.view->SetWizardData(zones);
    e.view->SetEditKind(kEditZones);
    // Asking for zone -1 starts a new one. It gets the next number, 4 after three stored zones,
    // and an empty polygon.
    QVERIFY(e.view->SetActiveZone(-1));
    QCOMPARE(e.view->ActiveZone(), 4);
    QCOMPARE(e.polygon().GetVertexCount(), 0);
    e.view->OnEditShape();
    // Zone 4 drawn from three clicks.
    for (const auto& [x, y] : {std::pair{20.0, 0.0}, {30.0, 0.0}, {30.0, 10.0}}) {
        const QPoint w = e.at(x, y);
        // The pending point is given in model and in window coordinates, and AddVertex without
        // arguments then takes it up.
        e.polygon().SetPendingPoint(x, y, w.x(), w.y());
        e.polygon().AddVertex();
    }
    QVERIFY(e.polygon().CanUndo());
    QVERIFY(e.view->SetActiveZone(-1));
    // The switch has stored the drawn triangle as zone 4 without a question, and the view stands
    // at the next new zone, 5, which the shell does not hold yet.
    QCOMPARE(zones->ZoneCount(), 4);
    QCOMPARE(zones->zones[3].size(), size_t(3));
    QCOMPARE(e.view->ActiveZone(), 5);
    QVERIFY(box.boxes.empty());

    // A zone with two vertices is not saved, and the switch waits.
    QVERIFY(e.view->SetActiveZone(2));
    // Zone 2 is a triangle, so one deletion is enough to fall below three vertices.
    e.polygon().SelectVertex(2);
    e.view->OnDeleteVertex();
    // The save fails, so the switch reports false and the view stays on zone 2 with the shape
    // still there to be corrected.
    QVERIFY(!e.view->SetActiveZone(3));
    QCOMPARE(e.view->ActiveZone(), 2);
    QVERIFY(box.saw("Error : Cannot allow less than three vertices."));
}

// A shell's footprint with two zones in memory.
class ShellWithZones : public ThreeZones
{
public:
    // A rectangle of 40 x 30. The two zones below split it at x = 20.
    std::vector<std::pair<float, float>> footprint{{0, 0}, {40, 0}, {40, 30}, {0, 30}};
    // Counts the calls made after a footprint save, so a test can tell that a save ended properly
    // and ran once.
    int footprintSaves = 0;
    ShellWithZones() { zones = {{{0, 0}, {20, 0}, {20, 30}, {0, 30}}, {{20, 0}, {40, 0}, {40, 30}, {20, 30}}}; }
    bool ReadFootprintCount(int& n) const override { return n = static_cast<int>(footprint.size()), true; }
    bool ReadFootprintVertex(int i, float& x, float& y) const override
    {
        x = footprint[i].first, y = footprint[i].second;
        return true;
    }
    bool WriteFootprintCount(int n, int) override { return footprint.resize(n), true; }
    bool WriteFootprintVertex(int i, float x, float y, int) override { return footprint[i] = {x, y}, true; }
    bool AfterFootprintSave() override { return ++footprintSaves, true; }
    // Later zones move down by one number, and the active number is left alone. After a deletion
    // the caller has to activate a zone again before reading or writing one.
    bool DeleteZone(int zone) override
    {
        if (zone < 1 || zone > ZoneCount())
            return false;
        zones.erase(zones.begin() + (zone - 1));
        return true;
    }
};

void View2DGeometryEditTest::footprintAndZonesAreShownAndEdited()
{
    Messages box;
    Editor e;
    auto shell = std::make_shared<ShellWithZones>();
    e.view->SetWizardData(shell);
    // Footprint editing: the footprint is the edited polygon and the window
    // is fitted to it.
    e.view->SetEditKind(kEditFootprint);
    e.view->Grab();
    QVERIFY(e.view->ActivePolygon());
    QCOMPARE(e.polygon().GetVertexCount(), 4);
    // The footprint comes from the wizard data and not from an object of the model, so its source
    // is 0 instead of a reference such as kSpaceRef.
    QCOMPARE(e.polygon().source, 0);
    const QPoint far = e.at(40, 30);
    QVERIFY(e.view->viewport()->rect().contains(far));
    // The window is 400 pixels wide, so the far corner must lie in its right half. The transform
    // was renewed by Grab just before.
    QVERIFY(far.x() > 200); // it fills the window, not the old floor's
    e.view->OnEditShape();
    e.polygon().SelectVertex(2);
    e.polygon().SetPendingPoint(45, 30, e.at(45, 30).x(), e.at(45, 30).y());
    QVERIFY(e.polygon().AddVertex());
    QVERIFY(e.view->SaveEditedShape());
    // The point (45, 30) has reached the shell as index 2, where x was 40 before.
    QCOMPARE(shell->footprint[2].first, 45.0f);
    QCOMPARE(shell->footprintSaves, 1);

    // Zone editing: the other zones lie under the edited one, which stays
    // the building database's active zone after they are read.
    e.view->ExitEditMode(false, true);
    e.view->SetEditKind(kEditZones);
    QVERIFY(e.view->SetActiveZone(2));
    e.view->Grab();
    QCOMPARE(e.polygon().GetVertexCount(), 4);
    // Tells the zones apart: index 1 is at x = 40 in zone 2 and at x = 20 in zone 1.
    QCOMPARE(e.polygon().Vertices()[1].x, 40.0);
    // Reading the other zones means activating them in turn, so zone 2 has to be activated again
    // at the end. Otherwise a later save would go into the wrong zone.
    QCOMPARE(shell->active, 2);
    QVERIFY(box.boxes.empty());
}

// The footprint and zone window: editing starts at once, the zone buttons
// make and delete zones, Done leaves edit mode.
void View2DGeometryEditTest::polygonViewDialogHostsFootprintAndZones()
{
    Messages box;
    CDocumentGeometry document;
    // Both windows work on this one shell. The first is closed and destroyed at the end of its
    // block before the second opens.
    auto shell = std::make_shared<ShellWithZones>();
    auto sources = []() -> std::unique_ptr<GeometrySource> { return floorWithSpace(); };
    {
        CDlgPolygonView footprint(document, sources, "Custom Building Footprint", nullptr, kEditFootprint, shell);
        footprint.resize(800, 600);
        footprint.show();
        QCOMPARE(footprint.View()->EditState(), kEditing);
        QCOMPARE(footprint.View()->ActivePolygon()->GetVertexCount(), 4);
        QVERIFY(footprint.Action(32958) && !footprint.Action(32955));
        QVERIFY(!footprint.CreateZoneButton()->isVisible());
        footprint.accept();
        QCOMPARE(footprint.result(), int(QDialog::Accepted));
        QCOMPARE(footprint.View()->EditState(), kEditNone);
    }
    CDlgPolygonView zoning(document, sources, "Custom Building Zoning", nullptr, kEditZones, shell);
    zoning.resize(800, 600);
    zoning.show();
    QCOMPARE(zoning.View()->ActiveZone(), 1);
    QVERIFY(zoning.CreateZoneButton()->isVisible());
    // Writes a picture if the variable names a folder. The checks do not depend on it.
    if (const char* dir = std::getenv("TALVANE_SHOT_DIR"))
        zoning.grab().save(QString::fromUtf8(dir) + "/polygon-view-zoning.png");
    zoning.CreateZone();
    // The new zone is numbered after the two stored ones but exists in the view alone, which is
    // why the deletion that follows leaves the shell's count at 2.
    QCOMPARE(zoning.View()->ActiveZone(), 3);
    zoning.DeleteZone(); // the new zone is not stored: nothing goes
    QCOMPARE(shell->ZoneCount(), 2);
    QVERIFY(zoning.View()->SetActiveZone(2));
    zoning.DeleteZone();
    QCOMPARE(shell->ZoneCount(), 1);
    // Zone 2 no longer exists, so the view has gone over to the one that is left.
    QCOMPARE(zoning.View()->ActiveZone(), 1);
    QVERIFY(box.boxes.empty());
}

namespace {

using DrawnLine = std::array<double, 4>;

// A 50 x 30 outline cut by an inner wall at x = 20 that stands out 5 ft on
// either side.
const std::vector<DrawnLine> kCutOutline{
    {0, 0, 50, 0}, {50, 0, 50, 30}, {50, 30, 0, 30}, {0, 30, 0, 0}, {20, -5, 20, 35}};

// A closed staircase outline of 2 + 2 * treads corners from (0, 0) east.
std::vector<DrawnLine> staircase(int treads)
{
    // Climbs from the east end back to the west. Three treads give (0, 0), (15, 0), (15, 5), (10,
    // 5), (10, 10), (5, 10), (5, 15), (0, 15): eight corners, counter-clockwise.
    std::vector<std::array<double, 2>> p{{0, 0}, {5.0 * treads, 0}};
    for (int i = treads; i >= 1; --i) {
        p.push_back({5.0 * i, 5.0 * (treads - i + 1)});
        p.push_back({5.0 * (i - 1), 5.0 * (treads - i + 1)});
    }
    std::vector<DrawnLine> lines;
    for (std::size_t i = 0; i < p.size(); ++i) {
        // The remainder leads from the last corner back to the first, so the outline closes.
        const auto& b = p[(i + 1) % p.size()];
        lines.push_back({p[i][0], p[i][1], b[0], b[1]});
    }
    return lines;
}

// The footprint window with a drawing of lines under the plan.
struct TracingWindow
{
    // The folder holds the drawing file and is removed with this object. It is declared first and
    // the window last, so the window is destroyed before the folder, the document and the shell.
    QTemporaryDir dir;
    CDocumentGeometry document;
    std::shared_ptr<ShellWithZones> shell = std::make_shared<ShellWithZones>();
    std::unique_ptr<CDlgPolygonView> window;
    explicit TracingWindow(const std::vector<DrawnLine>& lines = kCutOutline, int mode = kEditFootprint)
    {
        QCOMPARE(LoadUIStrings(TALVANE_SOURCE_DIR "/data/Screens/UIStrings.txt"), 1);
        // The settings outlive a test, and others here leave 50 or 3 behind. Starting from fixed
        // values keeps the tests independent of their order.
        WriteINIInt("Autoplot", "ForwardStepNumber", 1);
        WriteINIInt("Autoplot", "BackwardStepNumber", 1);
        WriteINIInt("preferences", "MarkDeadEndSegments", 0);
        const QString path = dir.filePath("outline.dxf");
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        // A minimal drawing: in each LINE, group 8 is the layer, 10 and 20 the start point, 11 and
        // 21 the end point.
        QString dxf = "0\nSECTION\n2\nENTITIES\n";
        for (const auto& l : lines)
            dxf +=
                QString("0\nLINE\n8\nWALLS\n10\n%1\n20\n%2\n11\n%3\n21\n%4\n").arg(l[0]).arg(l[1]).arg(l[2]).arg(l[3]);
        dxf += "0\nENDSEC\n0\nEOF\n";
        file.write(dxf.toUtf8());
        // Closing writes out what is still buffered, so the view finds the whole drawing when it
        // opens the file.
        file.close();
        window = std::make_unique<CDlgPolygonView>(
            document, []() -> std::unique_ptr<GeometrySource> { return floorWithSpace(); }, "Custom Building Footprint",
            nullptr, mode, shell);
        window->resize(800, 600);
        window->show();
        QVERIFY(view()->OpenCADDrawing(path));
        view()->Grab();
    }
    CView2DGeometry* view() const { return window->View(); }
    // Null while no tracing is going on; tests use that to see that the control has closed.
    CDlgAutoPlot* control() const { return view()->AutoPlotDialog(); }
    void clickAt(double x, double y)
    {
        // Lays the view out again before the point is converted, as an earlier step may have
        // changed the fit.
        view()->Grab();
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, view()->ModelToWindow(x, y));
    }
    // Starts tracing and walks the outline from its south-west corner
    // eastwards until it closes.
    void traceAround()
    {
        // A failed check in here returns from this helper and not from the test. Callers therefore
        // look at currentTestFailed() before they go on and use the control or the tracer.
        QAction* autoPlot = window->Action(33087);
        QVERIFY(autoPlot && autoPlot->isEnabled());
        autoPlot->trigger();
        QVERIFY(control());
        // The states follow the picks: 1 waits for a start corner, 2 for one of the pieces leaving
        // it, and 3 means a walk is under way.
        QCOMPARE(view()->AutoPlotState(), 1);
        QCOMPARE(view()->ActivePolygon()->GetVertexCount(), 0); // the footprint is traced anew
        clickAt(0.5, 0.5); // near the corner
        QCOMPARE(view()->AutoPlotState(), 2);
        // Two lines meet at (0, 0), one going east and one going north, so there is a choice to
        // make.
        QCOMPARE(static_cast<int>(view()->TraceCandidates().size()), 2);
        QVERIFY(control()->CandidateTimerRunning()); // they flash until one is picked
        clickAt(10, 0.5); // the piece going east
        QCOMPARE(view()->AutoPlotState(), 3);
        QVERIFY(!control()->CandidateTimerRunning());
        // In this state OK walks on by itself until the outline is closed.
        QTest::mouseClick(control()->Button(CDlgAutoPlot::kOK), Qt::LeftButton);
    }
};

} // namespace

// A person traces the footprint from the drawing: picks the start corner
// and the first piece on the plan, lets the tracer walk round, commits the
// corners, finishes, and saves them as the footprint.
void View2DGeometryEditTest::autoPlotTracesTheDrawingOutline()
{
    Messages box;
    TracingWindow w;
    QVERIFY(!w.window->Action(33087)->isChecked());
    w.traceAround();
    if (QTest::currentTestFailed())
        return;
    CDlgAutoPlot* control = w.control();
    QCOMPARE(control->Message(), QString::fromUtf8(GetUIString(49, 2)));
    QVERIFY(control->Button(CDlgAutoPlot::kCommit)->isEnabled());
    // The outline is closed, so there is no further piece to step to.
    QVERIFY(!control->Button(CDlgAutoPlot::kForward)->isEnabled());
    // While tracing the host keeps its drawing and its Done.
    QVERIFY(w.window->Action(33087)->isChecked());
    QVERIFY(!w.window->Action(33087)->isEnabled());
    if (const char* dir = std::getenv("TALVANE_SHOT_DIR")) {
        w.view()->Grab();
        w.window->grab().save(QString::fromUtf8(dir) + "/autoplot-traced.png");
        control->grab().save(QString::fromUtf8(dir) + "/autoplot-control.png");
    }

    // The outline's corners, not the inner wall's.
    QTest::mouseClick(control->Button(CDlgAutoPlot::kCommit), Qt::LeftButton);
    // After the commit the same OK button stands for finishing, which is how it is used below.
    QCOMPARE(control->TraceTarget(), int(CDlgAutoPlot::kTargetFinish));
    std::vector<std::pair<double, double>> corners;
    for (const auto& v : w.view()->ActivePolygon()->Vertices())
        corners.emplace_back(v.x, v.y);
    // The inner wall cuts the long sides, so (20, 0) and (20, 30) are corners although the outline
    // runs straight on there. The wall's ends at y = -5 and y = 35 do not belong to it.
    std::vector<std::pair<double, double>> expected{{0, 0}, {20, 0}, {50, 0}, {50, 30}, {20, 30}, {0, 30}};
    QCOMPARE(corners, expected);

    // Finish: the tracer is gone, the plan's right-click menu no longer
    // asks it anything, and the footprint is saved with Done.
    QTest::mouseClick(control->Button(CDlgAutoPlot::kOK), Qt::LeftButton);
    QCOMPARE(w.view()->AutoPlotState(), 88);
    QVERIFY(!w.view()->Tracer() && !w.control());
    QVERIFY(w.window->Action(33087)->isEnabled());
    w.clickAt(10, 0.5); // a click after the finish does nothing
    QVERIFY(!w.view()->ShapeMenuItems().empty());
    // Accepting the window asks about the unsaved footprint, and Yes is what stores it.
    box.answer = reply::kYes;
    w.window->accept();
    QCOMPARE(static_cast<int>(w.shell->footprint.size()), 6);
    QCOMPARE(w.shell->footprint[2], std::make_pair(50.0f, 0.0f));
    // Neither text was shown, so the click after the finish was not treated as a failed pick.
    QVERIFY(!box.saw(GetUIString(49, 14)) && !box.saw(GetUIString(49, 15)));
}

// Closing with walked corners not committed asks first; Cancel keeps the
// tracing, OK ends it.
void View2DGeometryEditTest::autoPlotAsksBeforeLosingTheTrace()
{
    Messages box;
    TracingWindow w;
    // Has to come after the window is built, as its constructor sets this to 0, and before the
    // trace starts.
    WriteINIInt("preferences", "MarkDeadEndSegments", 1); // given-up pieces become dead ends
    w.traceAround();
    if (QTest::currentTestFailed())
        return;
    box.answer = reply::kCancel;
    w.control()->close();
    QVERIFY(box.saw(GetUIString(49, 17)));
    QVERIFY(w.control() && w.view()->Tracer());

    // The right-click menu's tracer entries: the last corner goes, the
    // dead-end marking switches.
    auto item = [&w](int id) {
        // Returns a copy, so the entry can be read after the list is gone. An unknown id gives a
        // default entry.
        for (const ShapeMenuItem& i : w.view()->ShapeMenuItems())
            if (i.id == id)
                return i;
        return ShapeMenuItem{};
    };
    QVERIFY(item(12).enabled);
    QVERIFY(item(18).checked);
    const std::size_t walked = w.view()->Tracer()->Steps().size();
    w.view()->RunTracerMenuCommand(12);
    QCOMPARE(w.view()->Tracer()->Steps().size(), walked - 1);
    w.view()->RunTracerMenuCommand(18);
    QVERIFY(!item(18).checked);
    // Switched back on, because the check for dead ends further down needs pieces that are given
    // up to be marked.
    w.view()->RunTracerMenuCommand(18);

    // Backward by more steps than were walked keeps the first one.
    w.control()->BackwardEdit()->setText("50");
    QTest::mouseClick(w.control()->Button(CDlgAutoPlot::kBackward), Qt::LeftButton);
    QCOMPARE(w.view()->Tracer()->Steps().size(), std::size_t(1));
    // With one step left the outline is open again, so stepping forward is possible once more.
    QVERIFY(w.control()->Button(CDlgAutoPlot::kForward)->isEnabled());
    const auto& pieces = w.view()->Tracer()->Pieces();
    QVERIFY(std::any_of(pieces.begin(), pieces.end(), [](const PlotPiece& p) { return p.deadEnd; }));

    // Reset Data: a new start is picked; clicking off the drawing finds
    // nothing and says so.
    QTest::mouseClick(w.control()->Button(CDlgAutoPlot::kReset), Qt::LeftButton);
    QCOMPARE(w.view()->AutoPlotState(), 1);
    QCOMPARE(w.control()->Message(), QString::fromUtf8(GetUIString(49, 4)));
    // The lowest point of the drawing is the inner wall's end at (20, -5), so this click is some
    // 35 ft away from any line.
    w.clickAt(25, -40);
    QVERIFY(box.saw(GetUIString(49, 14)));
    QCOMPARE(w.view()->AutoPlotState(), 1);

    box.answer = reply::kOk;
    // Emptied so that the check after closing sees new boxes and not the earlier questions.
    box.boxes.clear();
    w.control()->close();
    QVERIFY(box.boxes.empty()); // nothing walked: nothing asked
    QVERIFY(!w.control() && !w.view()->Tracer());
    QCOMPARE(w.view()->AutoPlotState(), 0);
    QCOMPARE(GetINIInt("Autoplot", "BackwardStepNumber", 1), 50); // kept for the next tracing
    QCOMPARE(GetINIInt("Autoplot", "MarkDeadEndSegments", 0), 1);
    // The settings are shared, so the marking is switched off again for the tests that follow.
    WriteINIInt("preferences", "MarkDeadEndSegments", 0);
}

// A trace commits only what a polygon can hold: 120 corners go in; 122
// steps are refused with their count and leave the footprint empty.
void View2DGeometryEditTest::autoPlotCommitsNoMoreThanAPolygonHolds()
{
    struct Case
    {
        int treads;
        int steps;
        bool committed;
    };
    // A staircase has 2 + 2 * treads corners: 59 treads give 120, exactly the limit, and 60 give
    // 122, the next possible count above it.
    for (const Case& c : {Case{59, 120, true}, Case{60, 122, false}}) {
        Messages box;
        TracingWindow w(staircase(c.treads));
        w.traceAround();
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(static_cast<int>(w.view()->Tracer()->Steps().size()), c.steps);
        QTest::mouseClick(w.control()->Button(CDlgAutoPlot::kCommit), Qt::LeftButton);
        const int vertices = w.view()->ActivePolygon()->GetVertexCount();
        if (c.committed) {
            QCOMPARE(vertices, 120);
            QVERIFY(box.boxes.empty());
        } else {
            // A refused trace is not cut down to fit: not one of its corners goes in.
            QCOMPARE(vertices, 0);
            const std::string refused = "122 " + std::string(GetUIString(49, 9));
            QVERIFY(box.saw(refused));
            QCOMPARE(w.control()->Message(), QString("122 ") + QString::fromUtf8(GetUIString(49, 10)));
        }
        // The refused trace is still uncommitted, so closing may ask; OK lets it end.
        box.answer = reply::kOk;
        w.control()->close();
    }
}

// Typing a step number makes Enter step forward by that many pieces instead
// of tracing to the end; Undo Last takes the steps back.
void View2DGeometryEditTest::autoPlotForwardWalksTheTypedSteps()
{
    Messages box;
    TracingWindow w(staircase(3));
    w.window->Action(33087)->trigger();
    w.clickAt(0.5, 0.5);
    w.clickAt(10, 0.5);
    // Picking the first piece already counts as one step. Three more make four of the eight in
    // this staircase, so the outline does not close and hide the effect of the typed number.
    QCOMPARE(w.view()->Tracer()->Steps().size(), std::size_t(1));
    QLineEdit* forward = w.control()->ForwardEdit();
    // Typing then replaces the 1 in the field; without this the 3 would be added to it.
    forward->selectAll();
    QTest::keyClicks(forward, "3");
    QVERIFY(w.control()->Button(CDlgAutoPlot::kForward)->isDefault());
    QVERIFY(!w.control()->Button(CDlgAutoPlot::kOK)->isDefault());
    QTest::keyClick(forward, Qt::Key_Return);
    QCOMPARE(w.view()->Tracer()->Steps().size(), std::size_t(4));
    QCOMPARE(w.control()->ForwardStepNumber(), 3);
    QVERIFY(w.control()->Button(CDlgAutoPlot::kUndoLast)->isEnabled());
    QTest::mouseClick(w.control()->Button(CDlgAutoPlot::kUndoLast), Qt::LeftButton);
    // Undo Last takes back the whole forward move of three pieces at once, not a single one, which
    // leaves the first step.
    QCOMPARE(w.view()->Tracer()->Steps().size(), std::size_t(1));
    box.answer = reply::kOk;
    w.control()->close();
    QCOMPARE(GetINIInt("Autoplot", "ForwardStepNumber", 1), 3);
}

// Zone tracing: a new zone is drawn from the trace; Create New Zone stores
// it and starts the next one; there is no Commit button.
void View2DGeometryEditTest::autoPlotTracesZones()
{
    Messages box;
    TracingWindow w(kCutOutline, kEditZones);
    QCOMPARE(w.shell->ZoneCount(), 2);
    w.window->Action(33087)->trigger();
    // Two zones are stored, so the trace is drawn into a new third one.
    QCOMPARE(w.view()->ActiveZone(), 3);
    QVERIFY(w.control()->Button(CDlgAutoPlot::kCommit)->isHidden());
    QVERIFY(!w.control()->Button(CDlgAutoPlot::kCreateZone)->isHidden());
    w.clickAt(0.5, 0.5);
    w.clickAt(10, 0.5);
    QTest::mouseClick(w.control()->Button(CDlgAutoPlot::kOK), Qt::LeftButton);
    QCOMPARE(w.control()->Message(), QString::fromUtf8(GetUIString(49, 21)));
    // Counted before the zone is created, as the tracer is emptied for the next zone.
    const std::size_t corners = w.view()->Tracer()->Corners().size();
    QVERIFY(corners >= 4);
    QTest::mouseClick(w.control()->Button(CDlgAutoPlot::kCreateZone), Qt::LeftButton);
    QCOMPARE(w.shell->ZoneCount(), 3);
    QCOMPARE(w.shell->zones[2].size(), corners);
    // Zone 3 is stored and the view has moved to a new fourth one, with the tracer waiting for a
    // start corner again.
    QCOMPARE(w.view()->ActiveZone(), 4);
    QCOMPARE(w.view()->AutoPlotState(), 1);
    QVERIFY(w.view()->Tracer()->Steps().empty());
    QCOMPARE(w.control()->Message(), QString::fromUtf8(GetUIString(49, 22)));
    QVERIFY(box.boxes.empty());
    w.control()->close();
    QVERIFY(!w.control());
}

// Help opens "Auto plot.pdf" of the screens folder, and nothing without it.
void View2DGeometryEditTest::autoPlotHelpOpensTheGuideWhenThere()
{
    Messages box;
    TracingWindow w;
    QTemporaryDir screens;
    // The path is a shared setting: it is kept here and written back at the end.
    const std::string before = GetINIString("paths", "ScreensPath", DefaultNames::kScreensPath, false);
    WriteINIString("paths", "ScreensPath", screens.path().toUtf8().constData());
    QStringList opened;
    // Replaces the opener for the whole process, so no real viewer starts. It refers to the local
    // list, so it must be reset before the test ends, as is done below.
    CDlgAutoPlot::HelpOpener() = [&opened](const QString& path) { return opened.push_back(path), true; };
    w.window->Action(33087)->trigger();
    QTest::mouseClick(w.control()->Button(CDlgAutoPlot::kHelp), Qt::LeftButton);
    QVERIFY(opened.isEmpty());
    // An empty file will do, since the test looks at whether the guide exists and not at what it
    // contains.
    QFile guide(screens.filePath("Auto plot.pdf"));
    QVERIFY(guide.open(QIODevice::WriteOnly));
    guide.close();
    QTest::mouseClick(w.control()->Button(CDlgAutoPlot::kHelp), Qt::LeftButton);
    QCOMPARE(opened.size(), 1);
    // Canonical paths resolve links, so a temporary folder reached by two names still compares
    // equal.
    QCOMPARE(QFileInfo(opened[0]).canonicalFilePath(), QFileInfo(guide).canonicalFilePath());
    CDlgAutoPlot::HelpOpener() = nullptr;
    WriteINIString("paths", "ScreensPath", before.c_str());
    QVERIFY(box.boxes.empty());
    w.control()->close();
}

// Creates the application object the widgets need and runs the test class. The include after it
// brings in the generated code for Q_OBJECT, which is needed here because the class is declared in
// a source file.
QTEST_MAIN(View2DGeometryEditTest)
#include "View2DGeometryEditTest.moc"
