// The plan of the office test building, read through the component model
// and Modax32 the way the program reads it: the model, its context menus,
// an offscreen drawing of Floor 1 against its golden image, and the engine
// library's daylit areas.
#include "talvane/geometry/GeoData.h"
#include "talvane/geometry/GeoDraw.h"
#include "talvane/geometry/GeoMenu.h"
#include "talvane/geometry/GeometryBitmaps.h"
#include "talvane/geometry/ModaxGeometrySource.h"

#include "Andlow.h"
#include "platform/tamsel32/tests/OfficeFixture.h"

#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace talvane::geometry {
namespace {

// Fixture on top of the office model that adds name lookups, a fixed view and an offscreen
// drawing. The tests call readWithGeometry first and then build their own 2D model from a
// ModaxGeometrySource, because the geometry has to be calculated before it can be read.
class Office : public tamsel::testing::OfficeModel
{
protected:
    // An ASSERT that fails in here returns from this helper only, so the tests wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    void readWithGeometry()
    {
        ASSERT_NO_FATAL_FAILURE(readAndStartModax());
        ASSERT_EQ(BDLRecalcGeometry(), 1);
    }
    // Gives a pointer into the floor's own list, or null when no space has the name. The pointer
    // is good only while the floors it came from live, so callers keep the result of
    // Build2DGeometry in a local.
    static const C2DSpaceGeoData* space(const C2DFloorGeoData& floor, const std::string& name)
    {
        for (const auto& s : floor.spaces)
            if (s->name == name)
                return s.get();
        return nullptr;
    }
    static const C2DWallGeoData* wall(const C2DSpaceGeoData& space, const std::string& name)
    {
        for (const auto& w : space.walls)
            if (w->name == name)
                return w.get();
        return nullptr;
    }
    // Floor 1 fitted with a margin of 5 feet, 8 pixels a foot.
    static PlanTransform fit(const C2DFloorGeoData& floor)
    {
        // For Floor 1, whose x runs from -40 to 40, xMin becomes -45. There is no xMax to set:
        // render adds the right margin itself when it sizes the image.
        PlanTransform view;
        view.xMin = floor.minX - 5;
        view.yMin = floor.minY - 5;
        view.yMax = floor.maxY + 5;
        view.scale = 8;
        return view;
    }
    static QImage render(C2DFloorGeoData& floor, const PlanTransform& view)
    {
        LoadGeometryBitmaps();
        // The 5 here must match the margin in fit, or the right edge is cut off or padded. Floor 1
        // comes out (40 + 5 + 45) * 8 = 720 pixels wide. The casts drop any fraction of a pixel.
        QImage image(static_cast<int>((floor.maxX + 5 - view.xMin) * view.scale),
            static_cast<int>((view.yMax - view.yMin) * view.scale), QImage::Format_RGB32);
        // A new QImage holds uninitialised pixels. Without the fill, whatever the drawing leaves
        // uncovered would differ from run to run and break the golden comparison.
        image.fill(Qt::black);
        QPainter painter(&image);
        // The floor, the spaces, then the walls with their openings over
        // every space.
        DrawObject(floor, view, painter, true, false);
        for (auto& s : floor.spaces)
            DrawObject(*s, view, painter, true, false);
        for (auto& s : floor.spaces)
            for (auto& w : s->walls)
                DrawObject(*w, view, painter, true, true);
        // Drawn last so that walls and openings do not cover the points.
        for (auto& s : floor.spaces)
            DrawReferencePoints(*s, view, painter);
        // The painter is still alive at the return, so it is ended first and the image handed back
        // is finished and no longer being painted on.
        painter.end();
        return image;
    }
};

TEST_F(Office, EverySpaceAppearsOnItsFloorWithItsWallsAndOpenings)
{
    ASSERT_NO_FATAL_FAILURE(readWithGeometry());
    const auto floors = Build2DGeometry(ModaxGeometrySource());
    ASSERT_EQ(floors.size(), 2u);
    EXPECT_EQ(floors[0]->name, "Floor 1");
    EXPECT_EQ(floors[1]->name, "Floor 2");
    // The floors have no POLYGON: no outline of their own, the box of
    // their spaces, walls and openings.
    EXPECT_TRUE(floors[0]->points.empty());
    EXPECT_EQ(floors[0]->minX, -40);
    EXPECT_EQ(floors[0]->maxX, 40);
    EXPECT_EQ(floors[0]->maxY, 30);

    // One space with its walls in model order. A wall is written as its name, a colon, then its
    // windows followed by its doors, so one string comparison checks names, order and ownership
    // together.
    struct Expected
    {
        int floor;
        const char* space;
        std::vector<std::string> walls; // with their windows and doors
    };
    const Expected expected[] = {
        {0, "Office 1", {"Office 1 South: Office 1 S Win, Office 1 Door", "Office 1 North: Office 1 N Win"}},
        // The interior wall is given by its AREA only: no geometry, no object.
        {0, "Lobby", {"Lobby East: Lobby Entrance"}},
        {1, "Office 2", {"Office 2 South: Office 2 S Win", "Office 2 Roof: "}},
        {1, "Conference", {"Conference West: Conference W Win"}},
    };
    for (const Expected& e : expected) {
        // The lookup runs on the expected floor only, so a space attached to the wrong floor shows
        // up as null.
        const C2DSpaceGeoData* s = space(*floors[e.floor], e.space);
        ASSERT_NE(s, nullptr) << e.space;
        EXPECT_EQ(s->kindBit, kKindConditioned) << e.space;
        EXPECT_EQ(s->points.size(), 4u) << e.space;
        std::vector<std::string> walls;
        for (const auto& w : s->walls) {
            std::string text = w->name + ": ";
            for (const auto& o : w->windows)
                text += o->name + ", ";
            for (const auto& o : w->doors)
                text += o->name + ", ";
            // Each opening appended a trailing comma and blank, and these two characters are cut
            // off. A wall without openings has nothing to cut and keeps its colon and blank, which
            // is why the table expects "Office 2 Roof: ".
            walls.push_back(text.substr(0, text.size() - (w->windows.empty() && w->doors.empty() ? 0 : 2)));
        }
        EXPECT_EQ(walls, e.walls) << e.space;
    }

    // Bottom edges of three walls: a wall starts at the space's origin and
    // runs along its width turned by its azimuth (180 east, 0 west, 90
    // north in plan coordinates).
    const struct
    {
        const char* space;
        const char* wall;
        float x0, y0, x1, y1;
    } edges[] = {
        {"Office 1", "Office 1 South", 0, 0, 40, 0},
        {"Office 1", "Office 1 North", 0, 0, -40, 0},
        {"Lobby", "Lobby East", 0, 0, 0, 30},
    };
    for (const auto& e : edges) {
        const C2DWallGeoData* w = wall(*space(*floors[0], e.space), e.wall);
        ASSERT_NE(w, nullptr) << e.wall;
        // Fatal, because the lines below index both points. Each of these walls is reduced to the
        // two ends of its bottom edge.
        ASSERT_EQ(w->points.size(), 2u);
        EXPECT_NEAR(w->points[0].x, e.x0, 1e-3) << e.wall;
        EXPECT_NEAR(w->points[0].y, e.y0, 1e-3) << e.wall;
        EXPECT_NEAR(w->points[1].x, e.x1, 1e-3) << e.wall;
        EXPECT_NEAR(w->points[1].y, e.y1, 1e-3) << e.wall;
    }
}

// The source's one-pass child lists give what the component model gives,
// in its order, for the commands the plan shows.
TEST_F(Office, ChildrenAsTheComponentModelListsThem)
{
    ASSERT_NO_FATAL_FAILURE(readWithGeometry());
    const ModaxGeometrySource source;
    const struct
    {
        // Command number of the parent. Together with the name it picks one component, since
        // positionNamed searches within a command.
        int command;
        const char* name;
    } parents[] = {{41, "Floor 1"}, {8, "Office 1"}, {8, "Lobby"}, {10, "Office 1 South"}};
    for (const auto& p : parents) {
        const int position = tamsel::testing::positionNamed(p.command, p.name);
        ASSERT_GE(position, 0) << p.name;
        // The count is asked for first because BDLGetChildRefs fills an array that the caller must
        // have sized. A count of zero or less leaves the list empty and skips the second call.
        const int n = BDLGetNumChildrenAndOrAssignments(p.command, position, 0, 1, 0, -1, 0);
        std::vector<int> all(static_cast<size_t>(std::max(n, 0)));
        if (n > 0)
            BDLGetChildRefs(p.command, n, all.data(), position, -1, 0);
        // The model lists children of other commands too. The outer loop goes over the children,
        // so those kept stay in the model's order, and a different order in the source would fail
        // the comparison.
        std::vector<int> shown;
        for (const int child : all)
            for (const int c : {kCmdSpace, kCmdExteriorWall, kCmdWindow, kCmdInteriorWall, kCmdDoor})
                if (BDLExpGetCommandFromReference(child) == c)
                    shown.push_back(child);
        // Without this, two empty lists would compare equal and the test would prove nothing.
        EXPECT_FALSE(shown.empty()) << p.name;
        // BDLGetChildRefs takes the parent's position within its command, while Children takes its
        // reference, hence the conversion.
        EXPECT_EQ(source.Children(p.command, TamselGetReferenceIndex(p.command, position, 0)), shown) << p.name;
    }
}

TEST_F(Office, ModelIsRebuiltAfterTheGeometryChanges)
{
    ASSERT_NO_FATAL_FAILURE(readWithGeometry());
    // TamselSetData is given the window by reference, so the position found by name is converted
    // first. The check for a value above zero stops the test before it writes to a component that
    // was not found.
    const int window = TamselGetReferenceIndex(12, tamsel::testing::positionNamed(12, "Office 1 S Win"), 0);
    ASSERT_GT(window, 0);
    const float width = 20;
    ASSERT_NE(
        TamselSetData(12, tamsel::testing::keywordNamed(12, "WIDTH"), &width, window, 0, 0, -1, 5, 0, 0, 0, 0, 0, 0, 0),
        0);
    // Build2DGeometry is to show the new width, so the geometry is recalculated between the change
    // and the build.
    ASSERT_EQ(BDLRecalcGeometry(), 1);
    const auto floors = Build2DGeometry(ModaxGeometrySource());
    const auto& w = *wall(*space(*floors[0], "Office 1"), "Office 1 South")->windows[0];
    // The window starts 4 feet along the wall. With the width set to 20 its other end must be at 4
    // + 20 = 24, while the start stays put.
    EXPECT_NEAR(w.points[0].x, 4, 1e-3);
    EXPECT_NEAR(w.points[1].x, 24, 1e-3);
}

TEST_F(Office, ContextMenuOfAWindowOverItsWallOverItsSpace)
{
    ASSERT_NO_FATAL_FAILURE(readWithGeometry());
    auto floors = Build2DGeometry(ModaxGeometrySource());
    C2DFloorGeoData& floor = *floors[0];
    const PlanTransform view = fit(floor);
    // HitTest receives only an object and a pixel, no view. The floor is therefore drawn first,
    // with the same view that places the test point below; the image itself is not needed.
    render(floor, view);
    // 30 feet along the south wall, two pixels inside Office 1 (outside
    // the Lobby, which ends at 20 feet).
    const QPoint at(static_cast<int>(view.DevX(30)), static_cast<int>(view.DevY(0)) - 2);
    // Collected from the outside in: the space, then its wall, then the window. This order decides
    // both the order of the menu entries and the number each object gets.
    std::vector<C2DGeoData*> picked;
    for (auto& s : floor.spaces) {
        if (HitTest(*s, at))
            picked.push_back(s.get());
        for (auto& w : s->walls) {
            if (HitTest(*w, at))
                picked.push_back(w.get());
            for (auto& o : w->windows)
                if (HitTest(*o, at))
                    picked.push_back(o.get());
        }
    }
    // QApplication keeps references to argc and argv, so these locals have to outlive it; argv
    // ends with a null pointer as usual.
    int argc = 1;
    char name[] = "office";
    char* argv[] = {name, nullptr};
    // Qt picks its platform plugin when the application object is constructed, so this has to be
    // set before. The QMenu below is a widget and needs that application object.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QMenu menu;
    // Objects are numbered from 1, so the window, third in the list, gets 3. The command ID
    // checked at the end is built from that same 3.
    for (size_t i = 0; i < picked.size(); ++i)
        AppendToContextMenu(*picked[i], &menu, static_cast<int>(i) + 1);
    std::vector<std::string> titles;
    for (QAction* a : menu.actions())
        titles.push_back(a->text().toStdString());
    EXPECT_EQ(titles, (std::vector<std::string>{"Office 1", "Office 1 South", "Office 1 S Win"}));
    // Fatal, because the next line goes through this submenu.
    ASSERT_NE(menu.actions()[2]->menu(), nullptr);
    EXPECT_EQ(menu.actions()[2]->menu()->actions()[2]->data().toInt(), MenuCommandID(3, 2)); // its Select
}

TEST_F(Office, FloorOneMatchesItsGoldenImage)
{
    ASSERT_NO_FATAL_FAILURE(readWithGeometry());
    auto floors = Build2DGeometry(ModaxGeometrySource());
    const QImage image = render(*floors[0], fit(*floors[0]));
    const QString golden = QString(GOLDEN_DIR) + "/office-floor1.png";
    // With the variable set, the run writes the image and reports a skip, so that it cannot be
    // mistaken for a passed comparison.
    if (std::getenv("TALVANE_UPDATE_GOLDEN")) {
        ASSERT_TRUE(image.save(golden));
        GTEST_SKIP() << "golden image written";
    }
    // The PNG may load in another pixel format, so it is brought to the format of the drawing. A
    // file that fails to load stays a null image through the conversion and is caught by the next
    // check.
    const QImage expected = QImage(golden).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(expected.isNull()) << golden.toStdString();
    // The loops run over the drawing's size, so unequal sizes must stop the test before pixels
    // outside the golden image are read.
    ASSERT_EQ(image.size(), expected.size());
    // Counting instead of stopping at the first difference lets a failure tell how much of the
    // picture changed. No differing pixel is tolerated.
    int differing = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            differing += image.pixel(x, y) != expected.pixel(x, y);
    EXPECT_EQ(differing, 0);
}

TEST_F(Office, DaylitAreasOfASpaceFromTheEngineLibrary)
{
    ASSERT_NO_FATAL_FAILURE(readWithGeometry());
    const auto floors = Build2DGeometry(ModaxGeometrySource());
    const C2DSpaceGeoData* office = space(*floors[0], "Office 1");
    CZEF2BaseClass engine;
    std::vector<float> x, y;
    std::vector<int> codes;
    // The area comes back as the return value, and the three lists are filled with four entries
    // each, so that x, y and codes line up by index.
    EXPECT_FLOAT_EQ(engine.CalcDaylighting(office->reference, 0, 1, -1, 1, 1, 5, 1, &x, &y, &codes), 1200.0f);
    EXPECT_EQ(codes, (std::vector<int>{0, -1, -1, -1}));
    EXPECT_EQ(x.size(), 4u);
    EXPECT_EQ(y.size(), 4u);
    // A component without space geometry fails and leaves the lists alone.
    EXPECT_LT(engine.CalcDaylighting(floors[0]->reference, 0, 1, -1, 1, 1, 5, 1, &x, &y, &codes), 0.0f);
    EXPECT_EQ(codes.size(), 4u);
}

}
}
