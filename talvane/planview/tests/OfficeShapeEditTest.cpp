// Shape editing on the office test building, as a person does it: Office 1
// on the plan of Floor 1, edit mode, a corner dragged 5 ft east onto the
// grid, undo and redo, the save into the component model, the input file
// written and read again; and a corner snapped to a drawing's vertex.
#include "talvane/planview/CorvaneDiagramData.h"
#include "talvane/planview/PlanDaylighting.h"
#include "talvane/planview/TamselPolygonModel.h"
#include "talvane/planview/View2DGeometry.h"

#include "modax/BdlWriter.h"
#include "platform/andlow/Andlow.h"
#include "platform/corvane32/Corvane32.h"
#include "platform/pravik32/Pravik32.h"
#include "platform/tamsel32/tests/OfficeFixture.h"
#include "talvane/geometry/ModaxGeometrySource.h"
#include "talvane/services/GlobalIDs.h"

#include "common/MessageBox.h"
#include "talvane/services/DisplayState.h"

#include <QApplication>
#include <QMainWindow>
#include <QMouseEvent>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace talvane::planview {
namespace {

using geometry::CZ2Polygon;
using talvane::common::ScopedMessageBoxHandler;

PolygonKeywords keywordsByName()
{
    using tamsel::testing::keywordNamed;
    PolygonKeywords kw;
    for (int i = 0; i < geometry::kVertexLimit; ++i)
        kw.vertex[i] = keywordNamed(kPolygonCommand, "V" + std::to_string(i + 1));
    kw.floorPolygon = keywordNamed(kFloorCommand, "POLYGON");
    kw.floorWidth = keywordNamed(kFloorCommand, "WIDTH");
    kw.floorDepth = keywordNamed(kFloorCommand, "DEPTH");
    kw.floorShape = keywordNamed(kFloorCommand, "SHAPE");
    kw.spacePolygon = keywordNamed(kSpaceCommand, "POLYGON");
    kw.spaceWidth = keywordNamed(kSpaceCommand, "WIDTH");
    kw.spaceDepth = keywordNamed(kSpaceCommand, "DEPTH");
    kw.spaceShape = keywordNamed(kSpaceCommand, "SHAPE");
    kw.spaceX = keywordNamed(kSpaceCommand, "X");
    kw.spaceY = keywordNamed(kSpaceCommand, "Y");
    kw.spaceAzimuth = keywordNamed(kSpaceCommand, "AZIMUTH");
    kw.spaceLocation = keywordNamed(kSpaceCommand, "LOCATION");
    kw.exteriorWallLocation = keywordNamed(kExteriorWallCommand, "LOCATION");
    kw.interiorWallLocation = keywordNamed(kInteriorWallCommand, "LOCATION");
    kw.undergroundWallLocation = keywordNamed(kUndergroundWallCommand, "LOCATION");
    return kw;
}

QApplication& app()
{
    static int argc = 1;
    static char name[] = "office-shape";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: it outlives every window and static of the process.
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

class OfficeShape : public tamsel::testing::OfficeModel
{
protected:
    void SetUp() override
    {
        OfficeModel::SetUp();
        app();
        SetEnforceInterfaceMode(0);
        ASSERT_NO_FATAL_FAILURE(readAndStartModax());
        ASSERT_EQ(BDLRecalcGeometry(), 1);
        office1 = TamselGetReferenceIndex(kSpaceCommand, tamsel::testing::positionNamed(kSpaceCommand, "Office 1"), 0);
        ASSERT_GT(office1, 0);
        kw = keywordsByName();
        model = std::make_shared<TamselPolygonModel>(kw);
        view = std::make_unique<CView2DGeometry>(document, []() -> std::unique_ptr<geometry::GeometrySource> {
            return std::make_unique<geometry::ModaxGeometrySource>();
        });
        view->SetPolygonModel(model, kw);
        // In a main window, as in the program: the vertex listing docks at
        // its left.
        frame = std::make_unique<QMainWindow>();
        frame->setCentralWidget(view.get());
        frame->resize(860, 520);
        frame->show();
        view->SetShapeMode(true);
        view->Grab();
    }
    void TearDown() override
    {
        view->ExitEditMode(false, true); // what a test left unsaved is dropped
        view.release(); // the frame owns it now
        frame.reset();
        SharedShapeTransform().ShapeViewMode = 0;
        ClearActiveObject();
    }
    // The office with Lobby and Office 2 given Office 1's values as their
    // own instead of LIKE "Office 1", read in place of the original.
    void readWithoutLikeOffice1()
    {
        std::ifstream in(dir.path() / "office.inp");
        std::stringstream text;
        text << in.rdbuf();
        std::string input = text.str();
        const std::pair<const char*, const char*> swaps[] = {
            {"\"Lobby\" = SPACE\n   LIKE \"Office 1\"",
                "\"Lobby\" = SPACE\n   DEPTH = 30\n   HEIGHT = 10\n   TEMPERATURE = 72\n"
                "   LIGHTING-W/AREA = 1.0\n   EQUIPMENT-W/AREA = 0.75"},
            {"\"Office 2\" = SPACE\n   LIKE \"Office 1\"",
                "\"Office 2\" = SPACE\n   WIDTH = 40\n   HEIGHT = 10\n   TEMPERATURE = 72\n   AREA/PERSON = 200\n"
                "   LIGHTING-W/AREA = 1.0\n   EQUIPMENT-W/AREA = 0.75"},
        };
        for (const auto& [from, to] : swaps) {
            const auto at = input.find(from);
            ASSERT_NE(at, std::string::npos) << from;
            input.replace(at, std::string(from).size(), to);
        }
        std::ofstream(dir.path() / "variant.inp") << input;
        ASSERT_EQ(read("variant.inp"), 0);
        ASSERT_EQ(BDLRecalcGeometry(), 1);
        office1 = TamselGetReferenceIndex(kSpaceCommand, tamsel::testing::positionNamed(kSpaceCommand, "Office 1"), 0);
        view->OnGeometryChanged();
        view->Grab();
    }
    void send(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QMouseEvent e(type, QPointF(p), view->viewport()->mapToGlobal(QPointF(p)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &e);
    }
    void drag(QPoint from, QPoint to)
    {
        send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    }
    // Office 1's vertices as the model holds them.
    std::vector<std::pair<float, float>> storedVertices()
    {
        CZ2Polygon p;
        EXPECT_TRUE(LoadBDLPolygon(p, *model, kw, office1, false));
        std::vector<std::pair<float, float>> out;
        for (const auto& v : p.Vertices())
            out.emplace_back(static_cast<float>(v.x), static_cast<float>(v.y));
        return out;
    }

    int office1 = 0;
    PolygonKeywords kw;
    std::shared_ptr<TamselPolygonModel> model;
    CDocumentGeometry document;
    std::unique_ptr<CView2DGeometry> view;
    std::unique_ptr<QMainWindow> frame;
    // With TALVANE_SHOT_DIR set, the window is saved there as it is now.
    void shot(const char* name)
    {
        if (const char* dirName = std::getenv("TALVANE_SHOT_DIR"))
            frame->grab().save(QString::fromUtf8(dirName) + "/" + name + ".png");
    }
};

TEST_F(OfficeShape, ARectangleOthersAreLikeIsNotSwitchedToAPolygon)
{
    std::vector<std::string> boxes;
    ScopedMessageBoxHandler box([&](const MessageBoxRequest& r) {
        boxes.push_back(r.text);
        return reply::kYes;
    });
    ASSERT_TRUE(view->SetActivePolygonSource(office1));
    view->OnEditShape();
    view->ActivePolygon()->SelectVertex(1);
    view->OnAddVertex(-45, 5);
    const int polygons = BDLExpGetCommandNumOccurences(kPolygonCommand);
    EXPECT_FALSE(view->SaveEditedShape());
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes.back().find("\"Lobby\", \"Office 2\" are LIKE it"), std::string::npos) << boxes.back();
    EXPECT_EQ(BDLExpGetCommandNumOccurences(kPolygonCommand), polygons);
    EXPECT_EQ(view->EditState(), kEditing);
    EXPECT_EQ(view->ActivePolygon()->GetVertexCount(), 5);
}

TEST_F(OfficeShape, DragACornerEastSaveWriteAndReadAgain)
{
    std::vector<std::string> boxes;
    ScopedMessageBoxHandler box([&](const MessageBoxRequest& r) {
        boxes.push_back(r.text);
        return reply::kYes;
    });
    ASSERT_NO_FATAL_FAILURE(readWithoutLikeOffice1());
    ASSERT_TRUE(view->SetActivePolygonSource(office1));
    CZ2Polygon& p = *view->ActivePolygon();
    ASSERT_EQ(p.GetVertexCount(), 4);
    // The south-west corner (0, 0), with room east of it in the window.
    const double west = p.Vertices()[0].x, south = p.Vertices()[0].y;
    EXPECT_EQ(west, 0);
    view->OnEditShape();
    ASSERT_EQ(view->EditState(), kEditing);
    p.SelectVertex(0);
    const double r = view->GridResolution();
    const double target = r * std::round((west + 5) / r);
    drag(view->ModelToWindow(west, south), view->ModelToWindow(target + 0.3 * r, south + 0.2 * r));
    ASSERT_EQ(p.Vertices()[0].x, geometry::RoundToTwentieth(target));
    ASSERT_EQ(p.Vertices()[0].y, south);
    EXPECT_EQ(target, 5);
    shot("office-edit");

    // Undo and redo take the move back and repeat it.
    view->OnUndo();
    EXPECT_EQ(view->ActivePolygon()->Vertices()[0].x, west);
    view->OnRedo();
    EXPECT_EQ(view->ActivePolygon()->Vertices()[0].x, 5);

    ASSERT_TRUE(view->SaveEditedShape()) << (boxes.empty() ? "" : boxes.back());
    const auto stored = storedVertices();
    ASSERT_EQ(stored.size(), 4u);
    EXPECT_EQ(stored[0], std::make_pair(5.0f, 0.0f));
    EXPECT_EQ(stored[1], std::make_pair(40.0f, 0.0f));
    EXPECT_EQ(view->EditState(), kEditing);
    EXPECT_FALSE(view->ActivePolygon()->CanUndo());
    const int polygon = view->ActivePolygon()->polygonReference;
    EXPECT_EQ(BDLExpGetNumPolygonVertices(polygon), 4);

    // The input file written from the model holds the new vertex, and the
    // processor reads it without error.
    const std::string written = (dir.path() / "edited.inp").string();
    ASSERT_EQ(WriteBDLToFile(written.c_str(), 0, 0), kModaxWriteDone);
    std::ifstream in(written);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("POLYGON"), std::string::npos);
    EXPECT_NE(text.str().find("( 5"), std::string::npos) << text.str().substr(0, 4000);
    const int errors = read("edited.inp");
    ASSERT_EQ(errors, 0);
    office1 = TamselGetReferenceIndex(kSpaceCommand, tamsel::testing::positionNamed(kSpaceCommand, "Office 1"), 0);
    EXPECT_EQ(storedVertices()[0], std::make_pair(5.0f, 0.0f));

    // Cut to a triangle: V4 is unset again.
    view->OnGeometryChanged();
    ASSERT_TRUE(view->SetActivePolygonSource(office1));
    view->OnEditShape();
    view->ActivePolygon()->SelectVertex(3);
    view->OnDeleteVertex();
    ASSERT_TRUE(view->SaveEditedShape());
    EXPECT_EQ(storedVertices().size(), 3u);
    EXPECT_EQ(BDLExpGetNumPolygonVertices(view->ActivePolygon()->polygonReference), 3);
}

TEST_F(OfficeShape, ACornerSnapsToTheDrawingsVertex)
{
    ScopedMessageBoxHandler box([](const MessageBoxRequest&) { return reply::kYes; });
    // A drawing in feet with one line whose end lies at (6.35, 3.2).
    const std::string dxf = (dir.path() / "outline.dxf").string();
    std::ofstream(dxf) << "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nWalls\n10\n0\n20\n0\n30\n0\n11\n6.35\n21\n3.2\n31\n0\n"
                          "0\nENDSEC\n0\nEOF\n";
    view->SetShapeMode(true);
    view->Grab();
    ASSERT_TRUE(view->OpenCADDrawing(QString::fromStdString(dxf)));
    view->Grab();
    ASSERT_TRUE(view->SetActivePolygonSource(office1));
    view->OnEditShape();
    CZ2Polygon& p = *view->ActivePolygon();
    p.SelectVertex(0);
    drag(view->ModelToWindow(0, 0), view->ModelToWindow(6.3, 3.15));
    EXPECT_NEAR(p.Vertices()[0].x, 6.35, 1e-6);
    EXPECT_NEAR(p.Vertices()[0].y, 3.2, 1e-6);
    shot("office-drawing-snap");
}

// "Default Daylighting..." of Office 1: refused while it has no SHAPE; as a
// BOX the engine library gives its daylit area and the space's geometry is
// computed again; a height of 0 is refused with its reason.
TEST_F(OfficeShape, DefaultDaylightingOfAnOfficeFromThePlan)
{
    // Office 1 is given by WIDTH and DEPTH without a SHAPE: refused.
    EXPECT_EQ(BDLSpaceDaylightingRefusal(office1),
        "This Space's 'Shape' must be set to either 'Box' or 'Use a POLYGON' in order to default daylighting "
        "information.");
    const int shape = tamsel::testing::keywordNamed(kSpaceCommand, "SHAPE");
    const std::int32_t box = BDLExpSymbolNameToIndex("BOX", -1, 0);
    ASSERT_GT(box, 0);
    ASSERT_NE(TamselSetData(kSpaceCommand, shape, &box, office1, 0, 0, 0, 5, 0, 0, 0, 0, 1, 1, 1), 0);
    EXPECT_EQ(BDLSpaceDaylightingRefusal(office1), "");
    CZEF2BaseClass engine;
    int modified = 0;
    const auto hooks = BDLPlanDaylighting([&] { return &engine; }, [&] { ++modified; });
    geometry::DaylitAreas areas;
    const float area = hooks.calc(office1, areas);
    EXPECT_GT(area, 0.0f);
    ASSERT_GE(areas.codes.size(), 3u);
    EXPECT_EQ(areas.codes[0], 0);
    EXPECT_EQ(areas.x.size(), areas.codes.size());
    hooks.done(office1);
    EXPECT_EQ(modified, 1);

    // Without the engine library the calculation fails instead of passing.
    const auto none = BDLPlanDaylighting([] { return static_cast<CZEF2BaseClass*>(nullptr); }, {});
    EXPECT_LT(none.calc(office1, areas), 0.0f);

    // A height of 0 is refused with the reason.
    const int height = tamsel::testing::keywordNamed(kSpaceCommand, "HEIGHT");
    const float zero = 0.0f;
    ASSERT_NE(TamselSetData(kSpaceCommand, height, &zero, office1, 0, 0, 0, 5, 0, 1, 0, 0, 1, 1, 1), 0);
    EXPECT_EQ(BDLSpaceDaylightingRefusal(office1),
        "This Space's 'Height' must be greater than 0 in order to default daylighting information.");
}

// The floors' diagram data over the building database and the model: two
// floors share one; the active floor gets a copy of its own, the other keeps
// the shared one, and the question names the sharing floors.
TEST_F(OfficeShape, AFloorGetsItsOwnDiagramDataInTheBuildingDatabase)
{
    ASSERT_EQ(BDX_InitCorvane(TALVANE_CORVANE_FILE, 1, 0, 0), 1) << corvane::LastError();
    struct Close
    {
        ~Close() { BDX_CloseCorvane(); }
    } close;
    shell::ResetGlobalIDs();
    std::string message;
    LoadCorvaneIDs(message);
    pravik::SetDatabase(nullptr);
    InitPravik32DLL();
    ASSERT_NE(RuleProcRead(TALVANE_RULESET_FILE, 1), 0) << pravik::LastError();

    CorvaneDiagramData model;
    const auto floors = model.Floors();
    ASSERT_EQ(floors.size(), 2u);
    EXPECT_EQ(model.FloorName(floors[0]), "Floor 1");
    const std::string shared = model.CreateDiagData("Shared");
    ASSERT_EQ(shared, "Shared");
    for (int floor : floors)
        ASSERT_TRUE(model.SetFloorDiagData(floor, shared));
    EXPECT_EQ(model.FloorDiagData(floors[1]), std::optional<std::string>("Shared"));
    EXPECT_EQ(GetFloorsUsingDiagData(model, shared), floors);

    ASSERT_TRUE(MakeFloorDiagDataUnique(model, floors[0]));
    const auto own = model.FloorDiagData(floors[0]);
    ASSERT_TRUE(own.has_value());
    EXPECT_NE(*own, shared);
    EXPECT_EQ(model.FloorDiagData(floors[1]), std::optional<std::string>("Shared"));
    const auto names = model.DiagDataNames();
    EXPECT_NE(std::find(names.begin(), names.end(), *own), names.end());
}

}
}
