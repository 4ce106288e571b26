// The plan view's dialogs on the offscreen platform: the drawing's units
// shown and stored, the file list and what choosing its entries does, the
// layer list with its toggles, the floor question and Cancel; the view
// properties and what they do to the window.
#include "talvane/planview/DlgAcadProp.h"
#include "talvane/planview/DlgPolygonViewProp.h"

#include "common/MessageBox.h"
#include "talvane/geometry/tests/FakeGeometrySource.h"
#include "talvane/planview/CADFileLinks.h"
#include "talvane/planview/View2DGeometry.h"
#include "talvane/planview/tests/FakeDiagramDataModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include <cstdlib>

using namespace talvane::planview;
using namespace talvane::geometry;
using talvane::common::ScopedMessageBoxHandler;
using talvane::geometry::testing::FakeGeometrySource;

namespace {

// A 60 by 40 floor in a window of 400 by 300 pixels. The lambda keeps this and writes floorRef
// when the geometry source is made, so a View must stay where it was built. The view is declared
// after the document it works on and is therefore destroyed before it.
struct View
{
    CDocumentGeometry document;
    int floorRef = 0;
    std::unique_ptr<CView2DGeometry> view;
    View()
    {
        view = std::make_unique<CView2DGeometry>(document, [this]() -> std::unique_ptr<GeometrySource> {
            auto s = std::make_unique<FakeGeometrySource>();
            floorRef = s->add(kCmdFloor, "Floor 1");
            s->setBlock(kGeoFloor, floorRef, {{0, 0, 0}, {60, 0, 0}, {60, 40, 0}, {0, 40, 0}});
            return s;
        });
        // The tests read floorRef and the shared transform straight after construction, so the
        // view is brought up here, once, and not in each test.
        view->resize(400, 300);
        view->show();
        view->SetShapeMode(true);
        view->Grab();
    }
    // The transform is shared by the whole process and outlives this view. Without the reset the
    // next test would start in the mode this view left; scale and origin are not reset.
    ~View() { SharedShapeTransform().ShapeViewMode = 0; }
};

// The CADFile components and the floor's assignment, by hand.
struct Store : CADFileStore
{
    // names and placements run in parallel. Placement reads placements[i] without a check, so a
    // test that fills names has to give as many placements.
    std::vector<std::string> names;
    std::vector<CADPlacement> placements;
    std::string floorDrawing;
    // What SetPlacement was given, in call order, with the index of the component. Placement goes
    // on answering from placements, so a stored value is not read back.
    std::vector<std::pair<int, CADPlacement>> stored;
    std::vector<std::string> assigned;
    // Makes SetPlacement fail before it records anything; the other setters still succeed.
    bool refuse = false;
    bool hasDiagram = true;
    std::vector<int> layerFlags;
    bool FloorHasDiagramData(int) const override { return hasDiagram; }
    bool FloorLayerFlags(int, std::vector<int>& flags) const override
    {
        // With nothing kept, flags is emptied and the result is false. That tells a floor without
        // stored visibility from one whose layers are all hidden.
        flags = layerFlags;
        return !layerFlags.empty();
    }
    bool SetFloorLayerFlags(int, const std::vector<int>& flags) override
    {
        layerFlags = flags;
        return true;
    }
    int NumCADFiles() const override { return static_cast<int>(names.size()); }
    std::string Name(int i) const override { return names[i]; }
    std::string FileName(int) const override { return {}; }
    int FilePathOffset(int) const override { return 0; }
    bool Placement(int i, CADPlacement& p) const override
    {
        p = placements[i];
        return true;
    }
    bool SetFileLocation(int, const std::string&, int) override { return true; }
    std::string FloorCADFile(int) const override { return floorDrawing; }
    bool SetPlacement(int i, const CADPlacement& p) override
    {
        if (refuse)
            return false;
        stored.push_back({i, p});
        return true;
    }
    bool SetFloorCADFile(int, const std::string& name) override
    {
        // The list shows how often and with which names the dialog called; floorDrawing is what
        // FloorCADFile answers from then on. An empty name is recorded like any other.
        assigned.push_back(name);
        floorDrawing = name;
        return true;
    }
};

// With TALVANE_SHOT_DIR set, a picture of the dialog as it is shown.
void shot(QWidget& w, const char* name)
{
    if (const char* dir = std::getenv("TALVANE_SHOT_DIR")) {
        // The dialogs are grabbed without being shown, so they are first given the size their
        // layout asks for.
        w.adjustSize();
        w.grab().save(QString::fromUtf8(dir) + "/" + name + ".png");
    }
}

// Puts a store behind the project-wide links for one scope. The links take a plain pointer, so the
// Store has to be declared before this object: it is then still alive when the links are cleared.
struct StoreInstalled
{
    explicit StoreInstalled(Store& s) { ProjectCADFileLinks() = {&s, {}}; }
    ~StoreInstalled() { ProjectCADFileLinks() = {}; }
};

// Two layers with entities around an empty one, the third hidden.
const char* kLayers = "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n"
                      "0\nLAYER\n2\nWALLS\n70\n0\n62\n7\n"
                      "0\nLAYER\n2\nEMPTY\n70\n0\n62\n7\n"
                      "0\nLAYER\n2\nNOTES\n70\n0\n62\n-1\n"
                      "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
                      "0\nLINE\n8\nWALLS\n10\n0\n20\n0\n11\n60\n21\n0\n"
                      "0\nLINE\n8\nNOTES\n10\n1\n20\n1\n11\n2\n21\n2\n"
                      "0\nLINE\n8\nNOTES\n10\n3\n20\n3\n11\n4\n21\n4\n"
                      "0\nENDSEC\n0\nEOF\n";

// In DXF a negative colour number in group 62 turns a layer off, so NOTES starts hidden. WALLS has
// one line and NOTES two, a count the layer list is checked against. The component name is what
// ties the drawing to an entry of Store::names and to a floor.
std::unique_ptr<quillet::CadDrawing> layeredDrawing(const std::string& name = "Plan DXF")
{
    auto d = std::make_unique<quillet::CadDrawing>();
    // No test can go on without the drawing, so a text that cannot be read ends the whole run with
    // the reader's own message.
    if (!d->readText(kLayers, "layers.dxf"))
        qFatal("%s", d->lastError().c_str());
    d->setComponentName(name);
    return d;
}

} // namespace

// Qt Test runs each private slot as one test. There is no init or cleanup slot, so a test that
// installs something process-wide has to take it out again itself.
class PlanViewDialogsTest : public QObject
{
    Q_OBJECT
private slots:
    void showsTheUnitValueOfTheDrawingsScale();
    void storesUnitsAndPlacementOrRefusesWithAMessage();
    void fileListSelectsTheFloorsDrawingAndActsOnChoices();
    void layerListTogglesAndCancelRestores();
    void layerChangeAsksAboutTheActiveFloorOnly();
    void layerFlagsAreKeptByTheFloorsDiagramData();
    void aMissingDrawingIsLookedForOnlyWhenTheUserSays();
    void movingTheDrawingAloneIsKeptInItsComponent();
    void viewableExtentZooms();
    void viewPropertiesSetWindowGridAndSnaps();
};

// The scale counts drawing units per foot, and the dialog shows the inverse, the length of one
// drawing unit in the chosen unit. A scale of 0.5 in feet (index 1) shows 1 / 0.5 = 2, and a scale
// of 1 in metres (index 3) shows 0.3048. An unset scale of 0 shows 1 instead of dividing by zero.
void PlanViewDialogsTest::showsTheUnitValueOfTheDrawingsScale()
{
    struct Case
    {
        int unit;
        double scale;
        QString shown;
    };
    for (const Case& c :
        {Case{1, 0.0, "1"}, Case{0, 12.0, "1"}, Case{1, 1.0, "1"}, Case{3, 1.0, "0.3048"}, Case{1, 0.5, "2"}}) {
        auto d = layeredDrawing();
        d->setUnitIndex(c.unit);
        d->setScale(c.scale);
        CDlgAcadProp dialog(d.get(), nullptr, nullptr);
        QCOMPARE(dialog.ValueEdit()->text(), c.shown);
        QCOMPARE(dialog.UnitsCombo()->currentIndex(), c.unit);
    }
}

void PlanViewDialogsTest::storesUnitsAndPlacementOrRefusesWithAMessage()
{
    Store store;
    // The drawing made below is named Plan DXF, so its component has index 1. With another name in
    // front, a store that went to the first component would be noticed.
    store.names = {"Other", "Plan DXF"};
    store.placements.resize(2);
    StoreInstalled installed(store);
    auto d = layeredDrawing();
    CDlgAcadProp dialog(d.get(), nullptr, nullptr);
    std::vector<std::string> shown;
    // Answers in place of a modal box, which would wait for a click, and keeps the text for the
    // checks.
    ScopedMessageBoxHandler box([&](const MessageBoxRequest& r) {
        shown.push_back(r.text);
        return reply::kOk;
    });

    // A value that is not positive, or out of range, stores nothing.
    struct Bad
    {
        QLineEdit* edit;
        QString text;
        const char* message;
    };
    // One case for each way to be refused: a number that is not positive, no number at all, a
    // number out of range, and "nan", which many number parsers accept.
    for (const Bad& b : {Bad{dialog.ValueEdit(), "0", "The number of CAD drawing units must be positive."},
             Bad{dialog.ValueEdit(), "abc", "Please enter a number."},
             Bad{dialog.AzimuthEdit(), "400", "Please enter a number between -360 and 360."},
             Bad{dialog.OriginXEdit(), "nan", "Please enter a number."}}) {
        const QString old = b.edit->text();
        b.edit->setText(b.text);
        shown.clear();
        QVERIFY(!dialog.ValidateAndStore());
        QCOMPARE(shown, std::vector<std::string>{b.message});
        QVERIFY(store.stored.empty());
        // With the good text back, the next case meets its own error only.
        b.edit->setText(old);
    }

    // 1 drawing unit = 0.3048 m: the drawing counts 1 unit per 0.3048 ft.
    dialog.UnitsCombo()->setCurrentIndex(3);
    dialog.ValueEdit()->setText("0.3048");
    dialog.OriginXEdit()->setText("-10");
    dialog.OriginYEdit()->setText("5");
    // One drawing unit is 0.3048 m, or one foot, so the scale becomes 0.3048 / 0.3048 = 1. It
    // comes from a division and is compared with a tolerance.
    QVERIFY(dialog.ValidateAndStore());
    QCOMPARE(d->unitIndex(), 3);
    QVERIFY(std::abs(d->scale() - 1.0) < 1e-9);
    QCOMPARE(d->originX(), -10.0);
    // The drawing and its component must both get the values: the drawing for this session, the
    // component for the project. The refused attempts left the list empty, so this is the first
    // entry.
    QCOMPARE(store.stored.size(), std::size_t(1));
    QCOMPARE(store.stored[0].first, 1); // the drawing's own component
    QCOMPARE(store.stored[0].second.scaleUnits, 3);
    QCOMPARE(store.stored[0].second.scaleValue, 0.3048);
    QCOMPARE(store.stored[0].second.originY, 5.0);

    // A refused store is said and fails the dialog's close.
    store.refuse = true;
    shown.clear();
    // The fields are still valid, so this false comes from the store and not from a check of the
    // input.
    QVERIFY(!dialog.ValidateAndStore());
    QCOMPARE(shown.size(), std::size_t(1));
    QVERIFY(QString::fromStdString(shown[0]).contains("could not be stored"));
}

void PlanViewDialogsTest::fileListSelectsTheFloorsDrawingAndActsOnChoices()
{
    Store store;
    store.names = {"First", "Second"};
    // Units, value, origin x, origin y: First has 2 ft to a drawing unit and lies at (3, 4), the
    // numbers expected once it is chosen.
    store.placements = {{1, 2.0, 3.0, 4.0, 0.0}, {0, 12.0, 7.0, 8.0, 0.0}};
    store.floorDrawing = "Second";
    StoreInstalled installed(store);
    View v;
    int chooserCalls = 0;
    // An empty name stands for a file dialog that was cancelled; only the number of calls matters
    // here.
    const auto previous = SetDrawingFileChooser([&](QWidget*) {
        ++chooserCalls;
        return QString();
    });
    CDlgAcadProp dialog(nullptr, v.view.get(), nullptr);
    QComboBox* combo = dialog.FileCombo();
    // Two fixed entries come first, then one for each component: none, open, First, Second. A
    // component's entry carries its index in the store as item data, so row 3 carries 1.
    QCOMPARE(combo->count(), 4);
    QCOMPARE(combo->itemData(0).toInt(), kNoCADFileEntry);
    QCOMPARE(combo->itemData(1).toInt(), kNewCADFileEntry);
    QCOMPARE(combo->itemData(3).toInt(), 1);
    QCOMPARE(combo->currentText(), QString("Second"));
    shot(dialog, "drawing-properties");

    // The entry in use only re-attaches: nothing is assigned, no file asked.
    dialog.OnSelectCADFile();
    QVERIFY(store.assigned.empty());
    QCOMPARE(chooserCalls, 0);

    // Another entry is assigned and its units and placement are shown.
    combo->setCurrentIndex(2);
    dialog.OnSelectCADFile();
    QCOMPARE(store.assigned, std::vector<std::string>{"First"});
    QCOMPARE(dialog.ValueEdit()->text(), QString("2"));
    QCOMPARE(dialog.OriginXEdit()->text(), QString("3"));
    // The document has to follow the store, because the view takes the drawing of its floor from
    // there.
    QCOMPARE(v.document.DrawingOfFloor(v.floorRef), std::string("First"));

    // The "open" entry always asks for a file, also twice in a row.
    combo->setCurrentIndex(1);
    dialog.OnSelectCADFile();
    // Set again so that the second call does not depend on which entry the cancelled choice left
    // current.
    combo->setCurrentIndex(1);
    dialog.OnSelectCADFile();
    QCOMPARE(chooserCalls, 2);
    // Both cancelled choices left the assignment alone; the one record is still First.
    QCOMPARE(store.assigned.size(), std::size_t(1));

    // "- none -" takes the drawing away from the floor.
    combo->setCurrentIndex(0);
    dialog.OnSelectCADFile();
    QCOMPARE(store.assigned.back(), std::string());

    // A drawing read this session without a component is listed too; a
    // floor without diagram data takes its choice for the session only.
    v.document.Drawings().push_back(layeredDrawing("Session"));
    v.document.AssignDrawingToFloor(v.floorRef, "Session");
    store.hasDiagram = false;
    // Document and store were changed behind the dialog, so the list is filled again by hand: two
    // fixed entries, two components and Session. Session can only be preselected through the
    // document, since the store's assignment has been empty since "- none -".
    dialog.FillCADFileCombo();
    QCOMPARE(combo->count(), 5);
    QCOMPARE(combo->currentText(), QString("Session"));
    QCOMPARE(combo->itemData(4).toInt(), kSessionDrawingEntry);
    const std::size_t stored = store.assigned.size();
    combo->setCurrentIndex(2);
    dialog.OnSelectCADFile();
    // Without diagram data the choice reaches the document but not the store.
    QCOMPARE(store.assigned.size(), stored);
    QCOMPARE(v.document.DrawingOfFloor(v.floorRef), std::string("First"));
    SetDrawingFileChooser(previous);
}

void PlanViewDialogsTest::layerListTogglesAndCancelRestores()
{
    View v;
    auto d = layeredDrawing();
    CDlgAcadLayerList dialog(d.get(), v.view.get(), nullptr);
    QTreeWidget* list = dialog.List();
    // Layers without entities are not listed; each row keeps its layer index.
    QStringList names;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        auto* item = list->topLevelItem(i);
        names << item->text(0);
        // The row number is no layer index once empty layers are left out, so the index travels in
        // the item's user data.
        QCOMPARE(d->GetLayer(item->data(0, Qt::UserRole).toInt())->GetName(), item->text(0).toStdString());
    }
    QVERIFY(names.contains("WALLS") && names.contains("NOTES"));
    QVERIFY(!names.contains("EMPTY"));
    // Looked up by name, so the checks on NOTES do not rely on the order of the rows.
    const int notesRow = static_cast<int>(names.indexOf("NOTES"));
    auto* notes = list->topLevelItem(notesRow);
    QCOMPARE(notes->text(1), QString("2"));
    QCOMPARE(notes->text(2), QString("Invisible"));
    QCOMPARE(notes->checkState(0), Qt::Unchecked);
    shot(dialog, "drawing-layers");

    // Ticking a row shows its layer; un-checking all hides every layer.
    notes->setCheckState(0, Qt::Checked);
    QVERIFY(d->GetLayer(d->findLayer("NOTES"))->IsVisible());
    QCOMPARE(notes->text(2), QString("Visible"));
    QCOMPARE(dialog.NumToggled(), 1);
    // With NOTES ticked every row is checked, so the button's action unchecks them all, and its
    // text then offers the opposite.
    dialog.OnCheckAllLayers();
    QVERIFY(!d->GetLayer(d->findLayer("WALLS"))->IsVisible());
    QCOMPARE(dialog.CheckAllButton()->text(), QString("&Check All Layers"));

    // Selected rows flash in the view.
    list->topLevelItem(0)->setSelected(true);
    QCOMPARE(v.view->FlashLayers().size(), std::size_t(1));

    // Cancel gives every layer the visibility the dialog found.
    dialog.reject();
    // Both layers had been turned round, NOTES by its tick and WALLS by the button. Restoring
    // therefore has to use the state at opening, not just undo the last change. The flashing ends
    // with the dialog.
    QVERIFY(d->GetLayer(d->findLayer("WALLS"))->IsVisible());
    QVERIFY(!d->GetLayer(d->findLayer("NOTES"))->IsVisible());
    QVERIFY(!v.view->LayerFlashHighlighted());
}

void PlanViewDialogsTest::layerChangeAsksAboutTheActiveFloorOnly()
{
    QCOMPARE(ToggledLayersChangeText(1), std::string("The toggled CAD drawing layer corresponds to the active floor"));
    QCOMPARE(
        ToggledLayersChangeText(3), std::string("The 3 toggled CAD drawing layers correspond to the active floor"));

    View v;
    talvane::planview::testing::FakeDiagramModel model;
    model.diagData = {"Shared"};
    // Both floors use the same diagram data, so a change made for the active floor would reach
    // Floor 2 as well. That sharing is what brings up the question.
    model.addFloor(v.floorRef, "Floor 1", "Shared");
    model.addFloor(v.floorRef + 100, "Floor 2", "Shared");
    ProjectDiagramData() = &model;
    struct Reset
    {
        // A failing QVERIFY or QCOMPARE returns from the test at once. The scope object clears the
        // global pointer even then, and before the model it points to is destroyed.
        ~Reset() { ProjectDiagramData() = nullptr; }
    } reset;

    struct Case
    {
        int answer;
        bool walls; // WALLS visible afterwards
        bool ownCopy; // the active floor got a diagram data of its own
    };
    // Cancel gives the layer its visibility back. No keeps the change for all floors that share
    // the data. Yes keeps it too, but first gives the active floor a diagram data of its own.
    for (const Case& c :
        {Case{reply::kCancel, true, false}, Case{reply::kNo, false, false}, Case{reply::kYes, false, true}}) {
        auto d = layeredDrawing();
        // The Yes case moves the floor to its own data, so each case starts by sharing again.
        model.floorDiagData[v.floorRef] = "Shared";
        std::string question;
        ScopedMessageBoxHandler box([&](const MessageBoxRequest& r) {
            question = r.text;
            return c.answer;
        });
        CDlgAcadLayerList dialog(d.get(), v.view.get(), nullptr);
        // Row 0 is WALLS, visible in a fresh drawing. Unticking it is the single toggle that the
        // singular form of the question speaks of.
        dialog.List()->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
        dialog.accept();
        QVERIFY(question.find("The toggled CAD drawing layer corresponds to the active floor") != std::string::npos);
        QVERIFY(question.find("Floor 2") != std::string::npos);
        QCOMPARE(d->GetLayer(d->findLayer("WALLS"))->IsVisible(), c.walls);
        QCOMPARE(*model.FloorDiagData(v.floorRef) != "Shared", c.ownCopy);
    }
}

void PlanViewDialogsTest::layerFlagsAreKeptByTheFloorsDiagramData()
{
    Store store;
    StoreInstalled installed(store);
    View v;
    v.document.Drawings().push_back(layeredDrawing());
    quillet::CadDrawing& d = *v.document.Drawings().back();
    const int walls = d.findLayer("WALLS"), notes = d.findLayer("NOTES");
    // One flag for each layer, by layer index. They are the reverse of what the drawing's text
    // says for WALLS and NOTES, so a match below can only come from the store.
    store.layerFlags.assign(d.GetNumLayers(), 1);
    store.layerFlags[walls] = 0;
    v.document.AssignDrawingToFloor(v.floorRef, "Plan DXF");
    // Laid under the floor, the drawing shows the layers the floor keeps.
    v.view->AttachCADDrawing();
    QCOMPARE(v.view->Drawing(), &d);
    QVERIFY(!d.GetLayer(walls)->IsVisible());
    QVERIFY(d.GetLayer(notes)->IsVisible());

    // Done in the layer dialog keeps the new visibility there.
    CDlgAcadLayerList dialog(&d, v.view.get(), nullptr);
    for (int i = 0; i < dialog.List()->topLevelItemCount(); ++i)
        if (dialog.List()->topLevelItem(i)->text(0) == "WALLS")
            dialog.List()->topLevelItem(i)->setCheckState(0, Qt::Checked);
    dialog.accept();
    // Only WALLS was ticked, yet the whole list is written back; NOTES has to keep its 1.
    QCOMPARE(store.layerFlags[walls], 1);
    QCOMPARE(store.layerFlags[notes], 1);
}

void PlanViewDialogsTest::aMissingDrawingIsLookedForOnlyWhenTheUserSays()
{
    int chosen = 0;
    const auto previous = SetDrawingFileChooser([&](QWidget*) {
        ++chosen;
        return QString("/elsewhere/plan.dxf");
    });
    // The counter runs on through both answers: No must leave it at 0, and Yes must open the
    // chooser exactly once.
    for (const int answer : {reply::kNo, reply::kYes}) {
        std::string question;
        ScopedMessageBoxHandler box([&](const MessageBoxRequest& r) {
            question = r.text;
            return answer;
        });
        const std::string found = LocateDrawing("/projects/d/plan.dxf");
        QVERIFY(question.find("/projects/d/plan.dxf") != std::string::npos);
        QCOMPARE(found, answer == reply::kYes ? std::string("/elsewhere/plan.dxf") : std::string());
        QCOMPARE(chosen, answer == reply::kYes ? 1 : 0);
    }
    SetDrawingFileChooser(previous);
}

void PlanViewDialogsTest::movingTheDrawingAloneIsKeptInItsComponent()
{
    Store store;
    store.names = {"Plan DXF"};
    store.placements.resize(1);
    StoreInstalled installed(store);
    View v;
    v.document.Drawings().push_back(layeredDrawing());
    quillet::CadDrawing& d = *v.document.Drawings().back();
    d.setUnitIndex(1);
    // One drawing unit is one foot at the start, so the zoom factor can be read directly from the
    // stored value.
    d.setScale(1.0);
    v.document.AssignDrawingToFloor(v.floorRef, "Plan DXF");
    v.view->AttachCADDrawing();
    v.view->Grab();
    v.view->SetCadOnly(true);
    // In this mode zoom and pan change the drawing's placement and not the window's. Twice as
    // large means 1 x 2 = 2 ft to a drawing unit, stored at once without any dialog.
    v.view->ZoomBy(2.0f);
    QVERIFY(!store.stored.empty());
    QCOMPARE(store.stored.back().first, 0);
    QCOMPARE(store.stored.back().second.scaleValue, 2.0); // 1 drawing unit = 2 ft
    // A drag of 50 pixels to the right. The stored origin must be the one the drawing now has, or
    // the two would part when the project is next read.
    v.view->PanBy(QPoint(100, 100), QPoint(150, 100));
    QCOMPARE(store.stored.back().second.originX, d.originX());
    QVERIFY(d.originX() != 0.0);
}

// Each axis asks for old / new, and the larger request among the axes that changed wins. With x
// 100 to 50 and y 80 to 20 that is max(2, 4) = 4. An unchanged axis has no say: x 100 to 200 gives
// 0.5 although y alone would give 1.
void PlanViewDialogsTest::viewableExtentZooms()
{
    struct Case
    {
        double oldX, newX, oldY, newY, zoom;
    };
    for (const Case& c : {Case{100, 50, 80, 80, 2.0}, Case{100, 50, 80, 20, 4.0}, Case{100, 50, 80, 160, 2.0},
             Case{100, 100, 80, 40, 2.0}, Case{100, 100, 80, 80, 1.0}, Case{100, 200, 80, 80, 0.5}})
        QCOMPARE(ViewableZoomFactor(c.oldX, c.newX, c.oldY, c.newY), c.zoom);
}

void PlanViewDialogsTest::viewPropertiesSetWindowGridAndSnaps()
{
    View v;
    const PolygonViewSettings before = v.view->ViewSettings();
    QVERIFY(before.viewableX > 1.0 && before.totalX >= before.viewableX);
    CDlgPolygonViewProp dialog(before, nullptr);
    // The spin box keeps two decimals, so the expected value is rounded the same way before the
    // comparison.
    QCOMPARE(dialog.ViewableX()->value(), std::round(before.viewableX * 100) / 100);
    shot(dialog, "view-properties");
    // The viewable extent cannot pass the total.
    dialog.ViewableX()->setValue(before.totalX * 10);
    QCOMPARE(dialog.ViewableX()->value(), std::round(before.totalX * 100) / 100);

    // Two kinds with one priority are refused.
    std::vector<std::string> shown;
    ScopedMessageBoxHandler box([&](const MessageBoxRequest& r) {
        shown.push_back(r.text);
        return reply::kOk;
    });
    dialog.Priority(kSnapCad)->setCurrentIndex(1);
    dialog.Priority(kSnapGrid)->setCurrentIndex(1);
    dialog.accept();
    // A dialog starts out as Rejected, so this shows that accept left it open; the single message
    // is the reason given to the user.
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(shown.size(), std::size_t(1));

    // Grid first, then polygons, no drawing snap; half the width shown.
    dialog.Priority(kSnapCad)->setCurrentIndex(0);
    dialog.Priority(kSnapPolygon)->setCurrentIndex(2);
    dialog.ViewableX()->setValue(before.viewableX / 2);
    dialog.OriginX()->setValue(-20);
    dialog.OriginY()->setValue(-10);
    dialog.GridResolution()->setValue(5);
    dialog.PolygonRadius()->setValue(3);
    dialog.ShowGrid()->setChecked(false);
    const PolygonViewSettings chosen = dialog.Settings();
    QCOMPARE(chosen.snapOrder, (std::array<int, 3>{kSnapGrid, kSnapPolygon, 0}));
    // Taken before the settings are applied, because the transform is shared and changes in place.
    const float scale = SharedShapeTransform().ViewScale;
    v.view->ApplyViewSettings(chosen);
    // Half the width in the same window needs twice the scale. The tolerance covers the rounding
    // of the spin box.
    QVERIFY(std::abs(SharedShapeTransform().ViewScale / scale - 2.0f) < 0.01f);
    QCOMPARE(SharedShapeTransform().ViewOriginX, -20.0f);
    QCOMPARE(SharedShapeTransform().ViewOriginY, -10.0f);
    QCOMPARE(v.view->GridResolution(), 5.0f);
    // Nothing sets this radius directly: it follows from the grid as half its resolution, 5 / 2 =
    // 2.5.
    QCOMPARE(v.view->Snap().gridRadius, 2.5);
    QCOMPARE(v.view->Snap().polygonRadius, 3.0);
    QCOMPARE(v.view->Snap().order, chosen.snapOrder);
    QVERIFY(!v.view->GridShown());
    const PolygonViewSettings after = v.view->ViewSettings();
    // The view's own settings give back what was applied, so opening the dialog again would show
    // the same extent.
    QVERIFY(std::abs(after.viewableX - before.viewableX / 2) < 0.1);
}

// QTEST_MAIN supplies the main function and the application object that widgets need. The moc file
// is included here because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(PlanViewDialogsTest)
#include "PlanViewDialogsTest.moc"
