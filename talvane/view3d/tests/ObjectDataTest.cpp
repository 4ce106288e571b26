// The object sets built from hand-built geometry blocks: class flags, the
// cells and offsets of each polygon, highlighting, menus, and the polygons
// left out for bad geometry.
#include "talvane/view3d/ObjectData.h"

#include "talvane/geometry/tests/FakeGeometrySource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <sstream>

namespace talvane::view3d {
namespace {

using geometry::testing::FakeGeometrySource;
using geometry::testing::makeBlock;
using geometry::testing::Vertex;

// Follows geometry from raw blocks to drawable sets and checks each stage on the way.
// CollectGeometryPolygons selects the polygons of one kind and gives them class flags,
// BuildPolygonCells turns a block into points, cells and an outline, and Load3DGeometry runs a
// whole source into a document whose sets are found by kind and whose components by command and
// reference. A component must be added to the fake source first, since its block is stored under
// the reference it gets. A document builds once and needs Invalidate before it builds again.
const std::vector<Vertex> kSquareInWall = {{0, 0, 0}, {10, 0, 0}, {10, 0, 8}, {0, 0, 8}}; // plane y = 0

// Records what a component's menu commands ask of the application, so a test can read it back. The
// document holds only a pointer to it, so the host must live as long as the document uses it.
struct Host : ObjectHost
{
    std::vector<std::tuple<int, int, int>> activated;
    std::vector<std::string> messages;
    int SetActiveObject(int command, int reference, int wParam) override
    {
        activated.emplace_back(command, reference, wParam);
        return 1;
    }
    void ShowHelpTopic(unsigned) override { }
    bool ShowTabbedProperties(int, int, int, int) override { return true; }
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    void SetWaitCursor(bool) override { }
};

// Gives the flags of the at-th polygon with this reference, counting from 0. The countdown sits
// behind the && and so runs on matching polygons only: at = 1 passes over the first match and
// returns the second.
unsigned flagsOf(const std::vector<CollectedPolygon>& polygons, int reference, int at = 0)
{
    for (const auto& p : polygons)
        if (p.reference == reference && at-- == 0)
            return p.flags;
    // A value none of the checks expects, so a polygon that was not collected makes the comparison
    // fail.
    return 0xFFFF;
}

// A companion is a second block of the same component under index 1. With companions drawn, the
// window keeps its plane and the companion gets 0x12; without them, the window gets 0x21 just like
// one that never had a companion. What the two values do to the points is checked in
// OpeningsAreDrawnOffTheirWall.
TEST(CollectGeometryPolygons, WindowWithCompanionKeepsItsPlaneOnlyWhenTheCompanionIsDrawn)
{
    FakeGeometrySource source;
    const int wall = source.add(geometry::kCmdExteriorWall, "South");
    const int window = source.add(geometry::kCmdWindow, "South Win", wall);
    const int lone = source.add(geometry::kCmdWindow, "Lone Win", wall);
    source.setBlock(kKindWindow, window, kSquareInWall, 0);
    source.setBlock(kKindWindow, window, kSquareInWall, 1);
    source.setBlock(kKindWindow, lone, kSquareInWall, 0);

    std::vector<CollectedPolygon> polygons;
    ASSERT_EQ(CollectGeometryPolygons(source, kKindWindow, polygons, true), 3);
    EXPECT_EQ(flagsOf(polygons, window, 0), kFlagPlain);
    EXPECT_EQ(flagsOf(polygons, window, 1), 0x12u);
    EXPECT_EQ(flagsOf(polygons, lone), 0x21u);

    // The same vector goes in again and has to be replaced, not extended: an entry left from the
    // first call would make flagsOf find kFlagPlain for the window.
    ASSERT_EQ(CollectGeometryPolygons(source, kKindWindow, polygons, false), 2);
    EXPECT_EQ(flagsOf(polygons, window), 0x21u);
    EXPECT_EQ(flagsOf(polygons, lone), 0x21u);
}

// Anything smaller than 0.01 in size becomes 0, while 0.01 itself is kept. The float 0.01f is
// slightly below 0.01 as a double, so a comparison in mixed precision could wrongly zero it.
TEST(BuildPolygonCells, SmallCoordinatesBecomeZero)
{
    const struct
    {
        float in;
        double out;
    } cases[] = {{0.005f, 0.0}, {-0.009f, 0.0}, {0.01f, 0.01}, {-0.01f, -0.01}, {3.5f, 3.5}};
    for (const auto& c : cases) {
        // The value is placed in x of the first vertex, y of the second and z of the third, so
        // each axis gets tested while the triangle keeps its area.
        const auto block = makeBlock({{c.in, 0, 0}, {10, c.in, 0}, {10, 10, c.in}});
        const PolygonCells cells = BuildPolygonCells(block.data(), 0, kFlagPlain);
        EXPECT_NEAR(cells.points[0].x, c.out, 1e-7) << c.in;
        EXPECT_NEAR(cells.points[1].y, c.out, 1e-7) << c.in;
        EXPECT_NEAR(cells.points[2].z, c.out, 1e-7) << c.in;
    }
}

TEST(BuildPolygonCells, OutlinesCloseAndOnlyPolygonsAboveFourVerticesAreTriangulated)
{
    const auto quad = makeBlock({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}});
    const auto pentagon = makeBlock({{0, 0, 0}, {4, 0, 0}, {5, 3, 0}, {2, 5, 0}, {-1, 3, 0}});
    for (const auto* block : {&quad, &pentagon}) {
        // A block starts with its vertex count, so n is 4 for the first and 5 for the second.
        const int n = (*block)[0];
        const PolygonCells cells = BuildPolygonCells(block->data(), 4, kFlagPlain);
        EXPECT_EQ(cells.triangulate, n > 4);
        // The outline repeats the first point to close itself, giving n + 1 entries. The polygon
        // stays a single cell of n points even for the pentagon: triangulation is only asked for
        // by the flag and not done here.
        ASSERT_EQ(cells.outline.size(), static_cast<std::size_t>(n + 1));
        EXPECT_EQ(cells.outline.front(), cells.outline.back());
        ASSERT_EQ(cells.polygons.size(), 1u);
        EXPECT_EQ(cells.polygons[0].size(), static_cast<std::size_t>(n));
    }
}

// Surfaces lying in the same plane flicker through each other when drawn, so an opening is moved
// 0.01 along its normal, away from the wall at y = 0. With plain flags it stays in the plane.
TEST(BuildPolygonCells, OpeningsAreDrawnOffTheirWall)
{
    const auto block = makeBlock(kSquareInWall); // normal along -y
    const PolygonCells plain = BuildPolygonCells(block.data(), kKindWindow, kFlagPlain);
    EXPECT_DOUBLE_EQ(plain.points[0].y, 0);

    const PolygonCells front = BuildPolygonCells(block.data(), kKindWindow, 0x12);
    ASSERT_EQ(front.points.size(), 4u);
    EXPECT_NEAR(std::abs(front.points[2].y), 0.01, 1e-9);

    // Both sides get a copy: points 0 to 3 lie at one side of the wall and 4 to 7 at the other, at
    // y values of 0.01 with opposite signs.
    const PolygonCells both = BuildPolygonCells(block.data(), kKindWindow, 0x21);
    ASSERT_EQ(both.points.size(), 8u);
    ASSERT_EQ(both.polygons.size(), 2u);
    EXPECT_NEAR(both.points[0].y, -both.points[4].y, 1e-9);
    EXPECT_NEAR(std::abs(both.points[0].y), 0.01, 1e-9);
    // The outline stays on the first points.
    EXPECT_EQ(both.outline.size(), 5u);
}

// A door with its companion polygon and three side faces, in its wall.
struct DoorBuilding
{
    // The document points to the host, so the host is declared before it and destroyed after it.
    // For the same reason an instance must not be copied: the copy's document would still point to
    // the first one's host.
    FakeGeometrySource source;
    Host host;
    CQV2Doc3D doc;
    int wall, roof, door;
    DoorBuilding()
    {
        wall = source.add(geometry::kCmdExteriorWall, "South");
        // A roof is a component of the exterior wall command but is drawn under a kind of its own,
        // so its kind does not tell its command.
        roof = source.add(geometry::kCmdExteriorWall, "Roof");
        door = source.add(geometry::kCmdDoor, "Front Door", wall);
        source.setBlock(kKindExteriorWall, wall, {{0, 0, 0}, {20, 0, 0}, {20, 0, 10}, {0, 0, 10}});
        source.setBlock(kKindRoof, roof, {{0, 0, 10}, {20, 0, 10}, {20, 20, 10}, {0, 20, 10}});
        source.setBlock(kKindDoor, door, {{2, 0, 0}, {5, 0, 0}, {5, 0, 7}, {2, 0, 7}}, 0);
        source.setBlock(kKindDoor, door, {{2, 0, 0}, {5, 0, 0}, {5, 0, 7}, {2, 0, 7}}, 1);
        std::vector<int> faces;
        for (int f = 0; f < 3; ++f) {
            // f raises the last corner to 7, 8 and 9, which makes the three faces differ while all
            // stay in the plane x = 2.
            const auto face = makeBlock({{2, 0, 0}, {2, -1, 0}, {2, -1, 7}, {2, 0, 7 + static_cast<float>(f)}});
            faces.insert(faces.end(), face.begin(), face.end());
        }
        // The three faces lie end to end under one key, each starting with its own count, so the
        // list entry and the block are written directly. This one entry has to yield three
        // components.
        source.lists[kKindDoorSetback].push_back({door, 0});
        source.blocks[{kKindDoorSetback, door, 0}] = faces;
        // Only the exterior wall command gets an entry. Walls and roofs can therefore open
        // Properties, and a door cannot.
        source.dialogs[geometry::kCmdExteriorWall] = {300, 0};
        doc.host = &host;
        // Comes last because the sets are built from what the source holds at this moment.
        doc.Load3DGeometry(source, {});
    }
};

// Highlighting works across components that share a reference, so the door's companion follows.
// The side faces have the same reference but carry kFlagSideFace, which must keep them out.
TEST(ObjectSets, SideFacesCarryTheDoorAndIgnoreItsHighlight)
{
    DoorBuilding b;
    CBDLObjectData* faces = b.doc.Find3DObjectSet(kKindDoorSetback);
    ASSERT_NE(faces, nullptr);
    ASSERT_EQ(faces->components.size(), 3u);
    for (const auto& f : faces->components) {
        EXPECT_EQ(f->reference, b.door);
        EXPECT_EQ(f->classFlags, kFlagSideFace);
    }
    // Taken before the highlight, as the value the faces must still have afterwards.
    const double faceRadius = faces->components[0]->radius;
    CBDLObjectData* doors = b.doc.Find3DObjectSet(kKindDoor);
    ASSERT_EQ(doors->components.size(), 2u);
    doors->components[0]->Highlight();
    // The companion follows, the side faces do not.
    EXPECT_TRUE(doors->components[1]->highlighted);
    EXPECT_EQ(doors->components[1]->outlineColor, (Rgb{1, 0, 0}));
    EXPECT_DOUBLE_EQ(doors->components[1]->radius, 3 * 0.1);
    for (const auto& f : faces->components) {
        EXPECT_FALSE(f->highlighted);
        EXPECT_DOUBLE_EQ(f->radius, faceRadius);
    }
    // Going back to the border settings also ends the highlight, and again for the companion too.
    doors->components[0]->ApplyBorderSettings();
    EXPECT_FALSE(doors->components[1]->highlighted);
}

// Menu commands are numbered by position, so 0 is Properties and 2 is Select. Select must hand on
// the command the roof was added under together with the roof's own reference, not anything
// derived from its drawing kind.
TEST(ObjectSets, SelectOnARoofMakesTheExteriorWallComponentActive)
{
    DoorBuilding b;
    CBDLObjectData* roofs = b.doc.Find3DObjectSet(kKindRoof);
    ASSERT_NE(roofs, nullptr);
    ASSERT_EQ(roofs->menuItems.size(), 4u);
    EXPECT_EQ(roofs->menuItems[0].text, "Properties...");
    EXPECT_EQ(roofs->menuItems[0].flags, 0u); // a tabbed screen exists
    EXPECT_NE(roofs->menuItems[3].flags, 0u); // no help topic
    roofs->components[0]->DoMenuCommand(2); // Select
    ASSERT_EQ(b.host.activated.size(), 1u);
    EXPECT_EQ(b.host.activated[0], std::make_tuple(geometry::kCmdExteriorWall, b.roof, 3));
    EXPECT_EQ(roofs->components[0]->name, "Roof");
    // A door has no tabbed screen: Properties says so and opens nothing.
    b.doc.Find3DObjectSet(kKindDoor)->components[0]->DoMenuCommand(0);
    ASSERT_EQ(b.host.messages.size(), 1u);
    EXPECT_EQ(b.host.messages[0], "Present Modal (non-tabbed) Dialog.");
}

TEST(ObjectSets, OutlineOnlySetsForWallsAndRoofsNotShown)
{
    FakeGeometrySource source;
    const int wall = source.add(geometry::kCmdExteriorWall, "South");
    source.setBlock(kKindExteriorWall, wall, {{0, 0, 0}, {20, 0, 0}, {20, 0, 10}, {0, 0, 10}});
    CQV2Doc3D doc;
    // The filter says which kinds are shown. A hidden exterior wall is still built, but as
    // outlines with invisible surfaces, so its set can be found while Present reports nothing to
    // show.
    EXPECT_TRUE(doc.Load3DGeometry(source, {}, [](int kind) { return kind != kKindExteriorWall; }));
    const CBDLObjectData* walls = doc.Find3DObjectSet(kKindExteriorWall);
    ASSERT_NE(walls, nullptr);
    EXPECT_TRUE(walls->outlineOnly);
    EXPECT_FALSE(walls->components[0]->surfaceVisible);
    EXPECT_FALSE(doc.Present());
    // Built once until invalidated.
    EXPECT_FALSE(doc.Load3DGeometry(source, {}));
    // The load just before was refused although its filter had changed: a new filter takes effect
    // only after this call.
    doc.Invalidate();
    EXPECT_TRUE(doc.Load3DGeometry(source, {}));
    EXPECT_TRUE(doc.Present());
}

// The question is put before anything is built, and it is given the number of polygons the build
// would have.
TEST(ObjectSets, ABuildTooLargeForTheFreeMemoryAsksFirst)
{
    FakeGeometrySource source;
    for (const char* name : {"South", "North"})
        source.setBlock(kKindExteriorWall, source.add(geometry::kCmdExteriorWall, name),
            {{0, 0, 0}, {20, 0, 0}, {20, 0, 10}, {0, 0, 10}});
    EXPECT_EQ(CountGeometryPolygons(source), 2u);
    // Hidden kinds are left out of the count, even though walls still get their outlines when
    // hidden.
    EXPECT_EQ(CountGeometryPolygons(source, [](int kind) { return kind != kKindExteriorWall; }), 0u);
    // Refused: nothing is built, and the data counts as loaded.
    CQV2Doc3D doc;
    std::size_t asked = 0;
    EXPECT_FALSE(doc.Load3DGeometry(source, {}, {}, [&](std::size_t polygons) {
        asked = polygons;
        return false;
    }));
    EXPECT_EQ(asked, 2u);
    // Counting a refusal as loaded keeps the next load from asking the same question again;
    // Invalidate opens the way for a new attempt.
    EXPECT_TRUE(doc.Loaded());
    EXPECT_FALSE(doc.Present());
    doc.Invalidate();
    EXPECT_TRUE(doc.Load3DGeometry(source, {}, {}, [](std::size_t) { return true; }));
    EXPECT_TRUE(doc.Present());
    // The free memory: what is available plus the free swap; nothing when
    // the text names neither.
    std::istringstream meminfo("MemTotal:       16000000 kB\nMemFree:         1000 kB\n"
                               "MemAvailable:    2000 kB\nSwapTotal:       4000 kB\nSwapFree:        3000 kB\n");
    // 2000 kB available plus 3000 kB free swap make 5000 kB, times 1024 for bytes. MemFree is not
    // added, since the available memory already takes it into account.
    EXPECT_EQ(FreeMemoryBytes(meminfo), std::optional<std::uint64_t>(5000 * 1024));
    std::istringstream other("MemTotal: 100 kB\nnot a line\n");
    // No answer is kept apart from 0 bytes, which would mean that no memory is free.
    EXPECT_EQ(FreeMemoryBytes(other), std::nullopt);
}

TEST(ObjectSets, BadPolygonsAreLeftOutAndListed)
{
    FakeGeometrySource source;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    std::map<std::string, int> refs;
    // Stores the reference under the name as well, because setBlock needs the one that add has
    // just handed out.
    auto add = [&](const std::string& name, const std::vector<Vertex>& v) {
        refs[name] = source.add(geometry::kCmdExteriorWall, name);
        source.setBlock(kKindExteriorWall, refs[name], v);
    };
    add("Good", {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}});
    add("Two", {{0, 0, 0}, {1, 0, 0}});
    add("NaN", {{0, 0, 0}, {nan, 0, 0}, {1, 0, 1}});
    add("Inf", {{0, 0, 0}, {1, 0, 0}, {1, 0, inf}});
    // Three distinct points on one line span no plane, so there is no normal to be had although
    // the count is sufficient.
    add("Flat", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    // A count above what a block holds (the words after it are not read).
    refs["Huge"] = source.add(geometry::kCmdExteriorWall, "Huge");
    source.lists[kKindExteriorWall].push_back({refs["Huge"], 0});
    // The block is a single word that claims 100000 vertices, so the count has to be rejected
    // before any coordinate is read.
    source.blocks[{kKindExteriorWall, refs["Huge"], 0}] = {100000};
    // No vertices at all is no geometry, not an error.
    refs["Empty"] = source.add(geometry::kCmdExteriorWall, "Empty");
    source.lists[kKindExteriorWall].push_back({refs["Empty"], 0});
    source.blocks[{kKindExteriorWall, refs["Empty"], 0}] = {0};

    CQV2Doc3D doc;
    doc.Load3DGeometry(source, {});
    const CBDLObjectData* walls = doc.Find3DObjectSet(kKindExteriorWall);
    ASSERT_EQ(walls->components.size(), 1u);
    EXPECT_EQ(walls->components[0]->name, "Good");
    std::vector<std::string> listed;
    for (const auto& g : doc.invalidGeometry) {
        EXPECT_EQ(g.kind, kKindExteriorWall);
        EXPECT_FALSE(g.reason.empty());
        listed.push_back(g.name);
    }
    // The comparison includes the order, which is that of the source. "Empty" appears neither here
    // nor among the components.
    EXPECT_EQ(listed, (std::vector<std::string>{"Two", "NaN", "Inf", "Flat", "Huge"}));
}

TEST(ObjectSets, PickListIsNearestFirstAndSelectionMovesTheHighlight)
{
    DoorBuilding b;
    CVtkComponentData* wall = b.doc.Find3DComponent(geometry::kCmdExteriorWall, b.wall);
    CVtkComponentData* door = b.doc.Find3DComponent(geometry::kCmdDoor, b.door);
    // The pointers belong to the document and may be null when nothing matches, so the test has to
    // stop here before using them.
    ASSERT_TRUE(wall && door);
    // Each pick pairs a component with its distance. The wall at 9 is given first, but the door at
    // 4 is nearer and must lead the list.
    EXPECT_EQ(b.doc.CollectPickedObjects({{wall, 9}, {door, 4}}), 2);
    EXPECT_EQ(b.doc.pickList[0], door);
    // A pick that hits nothing reports 0 objects instead of the two found before.
    EXPECT_EQ(b.doc.CollectPickedObjects({}), 0);

    ASSERT_TRUE(b.doc.SelectGeometryObject(b.door, geometry::kCmdDoor));
    b.doc.selected->Highlight();
    // With -1 as the command, the reference alone decides. Choosing the wall must also take the
    // highlight off the door, or two objects would look selected.
    ASSERT_TRUE(b.doc.SelectGeometryObject(b.wall, -1));
    EXPECT_EQ(b.doc.selected, wall);
    EXPECT_FALSE(door->highlighted);
    EXPECT_FALSE(b.doc.SelectGeometryObject(9999, -1));
}

}
}
