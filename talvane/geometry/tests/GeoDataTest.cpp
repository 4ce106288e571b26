// The 2-D geometry model built from hand-built geometry records.
#include "talvane/geometry/GeoData.h"

#include "talvane/geometry/tests/FakeGeometrySource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace talvane::geometry {
namespace {

using testing::FakeGeometrySource;
using testing::makeBlock;
using testing::Vertex;

// Floor 1 with one space; the space has an exterior wall with a window and
// a door, an interior wall and an underground wall.
struct Building
{
    FakeGeometrySource source;
    int floor, space, ext, window, door, inner, under;
    Building()
    {
        // add() hands out references from 1 in call order, so the floor is 1, the space 2 and the
        // south wall 3. A parent has to be added before its children, because add() pushes the new
        // reference into the parent's child list.
        floor = source.add(kCmdFloor, "Floor 1");
        space = source.add(kCmdSpace, "Office", floor);
        ext = source.add(kCmdExteriorWall, "South", space);
        window = source.add(kCmdWindow, "South Win", ext);
        door = source.add(kCmdDoor, "South Door", ext);
        inner = source.add(kCmdInteriorWall, "Partition", space);
        under = source.add(kCmdUndergroundWall, "Basement", space);
        // setBlock() both lists a reference under its kind and stores its block at slot 0. Later
        // cases undo one half or the other, so the two must be thought of separately.
        source.setBlock(kGeoFloor, floor, {{0, 0, 0}, {40, 0, 0}, {40, 30, 0}, {0, 30, 0}});
        source.setBlock(kGeoSpace, space, {{0, 0, 0}, {40, 0, 0}, {40, 30, 0}, {0, 30, 0}});
        source.setBlock(kGeoExteriorWall, ext, {{0, 0, 0}, {40, 0, 0}, {40, 0, 10}, {0, 0, 10}});
        source.setBlock(kGeoWindow, window, {{4, 0, 3}, {34, 0, 3}, {34, 0, 8}, {4, 0, 8}});
        source.setBlock(kGeoDoor, door, {{36, 0, 0}, {39, 0, 0}, {39, 0, 7}, {36, 0, 7}});
        source.setBlock(kGeoInteriorWall, inner, {{40, 0, 0}, {40, 30, 0}, {40, 30, 10}, {40, 0, 10}});
        // This record is complete, listed and with a block of two vertices, so its absence from
        // the built walls is due to its kind and not to missing data.
        source.setBlock(6, under, {{0, 30, -10}, {40, 30, -10}});
    }
};

TEST(GeoData, BuildsTheTreeWithItsOutlinesAndColours)
{
    Building b;
    const auto floors = Build2DGeometry(b.source);
    ASSERT_EQ(floors.size(), 1u);
    const C2DFloorGeoData& floor = *floors[0];
    EXPECT_EQ(floor.name, "Floor 1");
    EXPECT_EQ(floor.command, kCmdFloor);
    ASSERT_EQ(floor.spaces.size(), 1u);
    const C2DSpaceGeoData& space = *floor.spaces[0];
    EXPECT_EQ(space.points.size(), 4u);
    EXPECT_EQ(space.kindBit, kKindConditioned);
    // The underground wall shows no object.
    ASSERT_EQ(space.walls.size(), 2u);
    const C2DWallGeoData& ext = *space.walls[0];
    EXPECT_EQ(ext.wallKind, 0);
    EXPECT_EQ(space.walls[1]->wallKind, 1);
    EXPECT_EQ(ext.parent, &space);
    // The wall's block has four vertices, but its outline keeps two: the edge at z = 0, from (0,
    // 0) to (40, 0).
    ASSERT_EQ(ext.points.size(), 2u);
    EXPECT_EQ(ext.points[1].x, 40);
    ASSERT_EQ(ext.windows.size(), 1u);
    ASSERT_EQ(ext.doors.size(), 1u);
    // Windows and doors belong to the space, not the wall.
    EXPECT_EQ(ext.windows[0]->parent, &space);
    EXPECT_EQ(ext.windows[0]->points[0].x, 4);
    EXPECT_EQ(ext.windows[0]->points[1].x, 34);
    // The extra parentheses keep the commas inside Rgb{...} from being read as macro argument
    // separators.
    EXPECT_EQ((ext.doors[0]->normalColor), (Rgb{128, 12, 128}));
    EXPECT_EQ((ext.windows[0]->selectedColor), (Rgb{12, 12, 200}));
    EXPECT_EQ((space.normalColor), (Rgb{192, 192, 192})); // black background
    EXPECT_EQ((space.refPointNormalColor), (Rgb{255, 255, 0}));
    EXPECT_EQ(floor.minX, 0);
    EXPECT_EQ(floor.maxX, 40);
    EXPECT_EQ(floor.maxY, 30);

    // The space's menu, with the daylighting item after the first separator.
    const char* texts[] = {"Properties...", "", "Default Daylighting...", "", "Select", "Help"};
    // Runs parallel to texts. The daylighting item and its separator push Select to index 4 and
    // Help to index 5, where a wall has them at 2 and 3.
    const int actions[] = {4, 3, 6, 5, 1, 2};
    ASSERT_EQ(space.menuItems.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(space.menuItems[i].text, texts[i]);
        EXPECT_EQ(space.menuItems[i].action, actions[i]);
    }
    EXPECT_EQ(ext.menuItems.size(), 4u);
}

TEST(GeoData, MissingOrInvalidRecordsGiveNoObject)
{
    Building b;
    // The window's block is missing; the door is not listed in its kind at
    // all; a second floor is listed without geometry.
    b.source.blocks.erase({kGeoWindow, b.window, 0});
    // The door's block stays and the wall still names it as a child; being unlisted in its kind is
    // enough to drop it.
    b.source.lists[kGeoDoor].clear();
    const int empty = b.source.add(kCmdFloor, "Floor 2");
    b.source.setBlock(kGeoFloor, empty, {});
    const auto floors = Build2DGeometry(b.source);
    ASSERT_EQ(floors.size(), 1u);
    const auto& wall = *floors[0]->spaces[0]->walls[0];
    EXPECT_TRUE(wall.windows.empty());
    EXPECT_TRUE(wall.doors.empty());

    // A space without a block: no space, and nothing below it.
    b.source.blocks.erase({kGeoSpace, b.space, 0});
    const auto again = Build2DGeometry(b.source);
    // The floor survives since its own block is untouched; the walls go with the space although
    // their records are still complete.
    ASSERT_EQ(again.size(), 1u);
    EXPECT_TRUE(again[0]->spaces.empty());
}

TEST(GeoData, FloorExtents)
{
    FakeGeometrySource source;
    const int floor = source.add(kCmdFloor, "Bare");
    // Without spaces: the extents of its own outline.
    const auto outline = makeBlock({{-0.7f, 5.9f, 0}, {50.2f, -3.5f, 0}});
    const C2DFloorGeoData bare(source, outline.data(), floor);
    EXPECT_EQ(bare.minX, 0); // truncated toward zero, not -1
    EXPECT_EQ(bare.maxX, 50);
    EXPECT_EQ(bare.minY, -3);
    EXPECT_EQ(bare.maxY, 5);
    // Outline and children empty: the box 100..200.
    const auto none = makeBlock({});
    const C2DFloorGeoData empty(source, none.data(), floor);
    EXPECT_EQ(empty.minX, 100);
    EXPECT_EQ(empty.maxX, 200);
    EXPECT_EQ(empty.minY, 100);
    EXPECT_EQ(empty.maxY, 200);
    // Children widen the floor's box.
    Building b;
    // Only the window's stored block is replaced; it is already listed. No other vertex has a
    // negative y, so -12 can reach the floor only from the window, which hangs below the wall and
    // the space.
    b.source.blocks[{kGeoWindow, b.window, 0}] = makeBlock({{4, -12, 3}, {34, 0, 3}});
    const auto floors = Build2DGeometry(b.source);
    EXPECT_EQ(floors[0]->minY, -12);
}

TEST(GeoData, WallOutlineIsTheBottomEdge)
{
    struct Case
    {
        const char* what;
        std::vector<Vertex> vertices;
        // A slot that no vertex fills is expected at (0, 0). In the falling row each vertex is
        // lower than the last, so point 0 moves from (1, 1) to (2, 2) to (3, 3) and point 1 is
        // never set.
        QV2DPoint p0, p1;
    };
    const Case cases[] = {
        {"bottom edge first", {{0, 0, 0}, {10, 0, 0}, {10, 0, 5}, {0, 0, 5}}, {0, 0}, {10, 0}},
        // Top edge first: point 0 is the first low vertex met, point 1 the
        // next vertex not higher.
        {"top edge first", {{0, 0, 5}, {10, 0, 5}, {10, 0, 0}, {0, 0, 0}}, {10, 0}, {0, 0}},
        {"one vertex", {{3, 4, 0}}, {3, 4}, {0, 0}},
        // A lower vertex replaces point 0 without moving it to point 1.
        {"falling", {{1, 1, 3}, {2, 2, 2}, {3, 3, 1}}, {3, 3}, {0, 0}},
    };
    for (const Case& c : cases) {
        FakeGeometrySource source;
        const int space = source.add(kCmdSpace, "S");
        const int wall = source.add(kCmdExteriorWall, "W", space);
        const auto block = makeBlock(c.vertices);
        const C2DWallGeoData w(source, block.data(), wall, kCmdExteriorWall, nullptr);
        // ASSERT stops the whole function, which keeps the indexing below in range; the streamed
        // text names the failing row.
        ASSERT_EQ(w.points.size(), 2u) << c.what;
        EXPECT_EQ(w.points[0].x, c.p0.x) << c.what;
        EXPECT_EQ(w.points[0].y, c.p0.y) << c.what;
        EXPECT_EQ(w.points[1].x, c.p1.x) << c.what;
        EXPECT_EQ(w.points[1].y, c.p1.y) << c.what;
    }
}

TEST(GeoData, ReferencePointsFollowDaylighting)
{
    struct Case
    {
        const char* what;
        // Unset and 0 are different inputs: 0 hides the points, while unset leaves both counted
        // even though the second point's inputs are missing.
        std::optional<long> daylighting;
        bool second;
        bool secondGiven;
        int count;
    };
    const Case cases[] = {
        {"DAYLIGHTING 0 hides both", 0L, true, true, 0},
        {"DAYLIGHTING unset keeps the geometry's count", std::nullopt, true, false, 2},
        {"second point's inputs missing", 1L, true, false, 1},
        {"both given", 1L, true, true, 2},
        {"one block", 1L, false, true, 1},
    };
    for (const Case& c : cases) {
        Building b;
        auto& comp = b.source.components[b.space];
        comp.daylighting = c.daylighting;
        comp.secondPointGiven = c.secondGiven;
        comp.refPoint1 = {10, 10, 2.5f, 0.5f};
        if (c.second)
            comp.refPoint2 = {30, 20, 2.5f, 1.5f};
        const auto floors = Build2DGeometry(b.source);
        const auto& space = *floors[0]->spaces[0];
        EXPECT_EQ(space.referencePointCount, c.count) << c.what;
        EXPECT_FLOAT_EQ(space.viewAzimuth, 0.5f) << c.what; // the first block's angle
    }
}

TEST(GeoData, SpaceKindFromConditioning)
{
    // Values 1, 2 and 3 become the single bits 1, 2 and 4, which can be combined into a filter
    // mask. Unset and 0 both give -1.
    const std::pair<std::optional<int>, int> cases[] = {{1, 1}, {2, 2}, {3, 4}, {std::nullopt, -1}, {0, -1}};
    for (const auto& [value, bit] : cases) {
        Building b;
        b.source.components[b.space].conditioning = value;
        EXPECT_EQ(Build2DGeometry(b.source)[0]->spaces[0]->kindBit, bit);
    }
}

TEST(GeoData, MenuStatesCompareTextsWithoutCase)
{
    Building b;
    // Set before building, because the item states are worked out while the objects are built.
    b.source.dialogs[kCmdSpace] = {3005, 0};
    b.source.helpIDs[kCmdSpace] = 77;
    auto floors = Build2DGeometry(b.source);
    auto& space = *floors[0]->spaces[0];
    EXPECT_EQ(space.menuItems[0].flags, kMenuEnabled);
    EXPECT_EQ(space.menuItems[5].flags, kMenuEnabled);
    EXPECT_EQ(space.helpID, 77u);
    // The wall's command type has neither: both stay grayed.
    EXPECT_EQ(space.walls[0]->menuItems[0].flags, kMenuGrayed);
    EXPECT_EQ(space.walls[0]->menuItems[3].flags, kMenuGrayed);

    auto& wall = *space.walls[0];
    wall.menuItems[0].text = "PROPERTIES...";
    // The wall was built without a dialog, so its item stays grayed until UpdateMenuItemStates()
    // asks the source again. The item is found by its text, here in capitals.
    b.source.dialogs[kCmdExteriorWall] = {3010, -1};
    wall.UpdateMenuItemStates(b.source);
    EXPECT_EQ(wall.menuItems[0].flags, kMenuEnabled);
    EXPECT_EQ(wall.propertyDialogID, 3010);
    EXPECT_EQ(wall.propertyDialogTab, -1);
}

TEST(GeoData, BrokenCoordinatesLeaveTheBoxAlone)
{
    FakeGeometrySource source;
    const int space = source.add(kCmdSpace, "Broken");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const auto block = makeBlock({{nan, 0, 0}, {5, inf, 0}, {1e30f, -1e30f, 0}, {2, 3, 0}});
    const C2DSpaceGeoData s(source, block.data(), space);
    EXPECT_EQ(s.points.size(), 4u); // kept, so the object is listed and can be fixed
    EXPECT_EQ(s.minX, 2);
    // 1e30 does not fit an int, and converting it directly would be undefined, so the box expects
    // it held at 2000000000. The NaN leaves no trace in minX, which is 2 from the last vertex.
    EXPECT_EQ(s.maxX, 2000000000);
    EXPECT_EQ(s.minY, -2000000000);
}

TEST(GeoData, DeselectClearsTheParentToo)
{
    Building b;
    auto floors = Build2DGeometry(b.source);
    auto& space = *floors[0]->spaces[0];
    auto& window = *space.walls[0]->windows[0];
    // The window's parent is the space, not the wall it sits on, so clearing the parent reaches
    // the space directly.
    space.selected = window.selected = true;
    window.Deselect();
    EXPECT_FALSE(window.selected);
    EXPECT_FALSE(space.selected);
}

}
}
