// What the plant diagram draws: arrow heads by zoom, name labels, loop
// colours, coil stacks and click regions.
#include "talvane/diagrams/PlantDrawing.h"

#include <gtest/gtest.h>

using namespace talvane::diagrams;

// The head shrinks in steps: largest at 0.5 and 0.7, a middle size at 1.0, smallest at 1.3 and
// 3.0. The last case shows that printing gives the smallest head even at 0.5.
TEST(PlantDrawing, ArrowHeadsShrinkWithZoomAndOnPaper)
{
    struct Case
    {
        double zoom;
        bool printing;
        int w, h, t;
    } cases[] = {{0.5, false, 4, 8, 2}, {0.7, false, 4, 8, 2}, {1.0, false, 3, 5, 1}, {1.3, false, 2, 4, 1},
        {3.0, false, 2, 4, 1}, {0.5, true, 2, 4, 1}};
    for (const Case& c : cases) {
        const ArrowHead head = ArrowHeadAt(c.zoom, c.printing);
        EXPECT_EQ(head.w, c.w) << c.zoom;
        EXPECT_EQ(head.h, c.h) << c.zoom;
        EXPECT_EQ(head.t, c.t) << c.zoom;
    }
    Point end, poly[4];
    // A line without length gives the head no direction, so no shape is made.
    EXPECT_FALSE(ArrowShape(5, 5, 5, 5, {}, end, poly));
    ASSERT_TRUE(ArrowShape(0, 0, 20, 0, {3, 5, 1}, end, poly));
    // With the tip at 20 the shaft stops short at 18. The base of the head is h = 5 back, at 15,
    // and its corner is w = 3 off the line.
    EXPECT_EQ(end.x, 18);
    EXPECT_EQ(poly[1].x, 15);
    EXPECT_EQ(poly[1].y, -3);
}

TEST(PlantDrawing, LongNamesBreakOntoTwoLines)
{
    const TextWidth width = [](const std::string& s) { return 6 * static_cast<int>(s.size()); }; // 76: 12 chars
    struct Case
    {
        const char* text;
        const char* first;
        const char* second;
    } cases[] = {
        {"Chiller 1", "Chiller 1", ""},
        {"Main Plant Chiller", "Main Plant", "Chiller"},
        {"Condenser-Water-Pump", "Condenser-", "Water-Pump"},
        {"ABCDEFGHIJKLMNOPQR", "ABCDEFGHIJK-", "LMNOPQR"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "ABCDEFGHIJK-", "LMNOPQRST..."},
    };
    // A space at the break is dropped, while a hyphen stays on the first line. A word with neither
    // is cut after 11 letters to leave room for the added hyphen, and a second line that is still
    // too long keeps 9 letters and three dots, 12 characters again.
    for (const Case& c : cases) {
        const LabelLines lines = SplitLabel(c.text, 76, width);
        EXPECT_EQ(lines.first, c.first) << c.text;
        EXPECT_EQ(lines.second, c.second) << c.text;
    }
    // A width of 0 turns splitting off.
    EXPECT_EQ(SplitLabel("ABCDEFGHIJKLMNOPQR", 0, width).first, "ABCDEFGHIJKLMNOPQR");
}

TEST(PlantDrawing, IconsAndMenuBitmapsByKind)
{
    EXPECT_EQ(PlantIconID(55, 1, 0, true), 351);
    EXPECT_EQ(PlantIconID(48, 9, 0, false), 426);
    EXPECT_EQ(PlantIconID(65, 0, 7, true), 353);
    EXPECT_EQ(PlantIconID(71, 0, 8, true), 450);
    EXPECT_EQ(PlantIconID(71, 0, 3, false), 447);
    EXPECT_EQ(PlantIconID(64, 6, 0, false), 432);
    EXPECT_EQ(PlantIconID(99, 0, 0, true), 128);
    EXPECT_EQ(PlantBitmapIndex(447), 0);
    EXPECT_EQ(PlantBitmapIndex(400), 5);
    EXPECT_EQ(PlantBitmapIndex(999), 0);
}

TEST(PlantDrawing, LongStacksAreOfferedInGroupsOfTwentyAndFourHundred)
{
    EXPECT_TRUE(MenuGroupsOf(5, 19).empty());
    std::vector<std::pair<int, int>> captions;
    for (int i = 0; i < 45; ++i) {
        // The index counts from 0 and the captions from 1. Neighbours share a group, so one pair
        // is kept per group; the last one ends at the count, 45 and not 60.
        const auto groups = MenuGroupsOf(i, 45);
        ASSERT_EQ(groups.size(), 1u);
        if (captions.empty() || captions.back().first != groups[0].first)
            captions.emplace_back(groups[0].first, groups[0].last);
    }
    EXPECT_EQ(captions, (std::vector<std::pair<int, int>>{{1, 20}, {21, 40}, {41, 45}}));
    // A stack this long has two levels, the outer one first. Index 805 falls in the group of 400
    // from 801 to 1200 and in the group of 20 from 801 to 820, and both are cut to 810.
    const auto deep = MenuGroupsOf(805, 810);
    ASSERT_EQ(deep.size(), 2u);
    EXPECT_EQ(deep[0].first, 801);
    EXPECT_EQ(deep[0].last, 810);
    EXPECT_EQ(deep[1].first, 801);
    EXPECT_EQ(deep[1].last, 810);
}

namespace {

struct Plant
{
    std::vector<std::unique_ptr<CBDLCirculationLoop>> loops;
    std::vector<std::unique_ptr<CBDLPlantEquipment>> equipment;
    CBDLCirculationLoop* Loop(int type)
    {
        loops.push_back(std::make_unique<CBDLCirculationLoop>());
        loops.back()->loopType = type;
        loops.back()->subtype = 1;
        loops.back()->reference = static_cast<int>(loops.size());
        return loops.back().get();
    }
    CBDLPlantEquipment* Equipment(int command)
    {
        equipment.push_back(std::make_unique<CBDLPlantEquipment>());
        equipment.back()->command = command;
        // References rise from 101 in creation order, apart from the loops' small numbers; the
        // label 55/105 looked for in the coil test depends on this.
        equipment.back()->reference = 100 + static_cast<int>(equipment.size());
        equipment.back()->row = 0;
        return equipment.back().get();
    }
    CPlant::LoopSource Source()
    {
        return [this](int type) {
            std::vector<CBDLCirculationLoop*> out;
            for (const auto& l : loops)
                if (l->loopType == type)
                    out.push_back(l.get());
            return out;
        };
    }
};

PlantNames Names()
{
    PlantNames n;
    // Command and reference as text show which component a label was made for, with no model
    // loaded.
    n.name = [](int command, int reference) { return std::to_string(command) + "/" + std::to_string(reference); };
    return n;
}

} // namespace

TEST(PlantDrawing, LoopsWithoutColourOfTheirOwnTakeThePreviousOne)
{
    Plant p;
    p.Loop(1);
    p.Loop(3);
    p.Loop(4);
    p.Loop(7);
    CPlant plant;
    plant.Build(p.Source());
    PlantExtent extent;
    plant.Arrange(extent);
    // List order: newest first (7, 4, 3, 1); type 7 comes first, so blue.
    const PlantScene scene = ComposePlant(plant, extent, Names());
    // Type 3 takes the red of type 4 before it. Type 1 has a blue of its own, so the red does not
    // carry on.
    EXPECT_EQ(scene.loopColours, (std::vector<int>{0x0000FF, 0xFF0000, 0xFF0000, 0x0000FF}));
}

TEST(PlantDrawing, CoilStacksAndClickRegions)
{
    Plant p;
    CBDLCirculationLoop* chw = p.Loop(1);
    CBDLPlantEquipment* chiller = p.Equipment(65);
    chw->roles[0] = {chiller};
    CBDLPlantEquipment* coil = p.Equipment(48);
    // The chiller is 101 and coil 102; these two become 103 and 104, and the hot-water coil 105.
    // The coil is in the middle so that the search below has to look past the first of the stack.
    chw->roles[1] = {p.Equipment(48), coil, p.Equipment(48)};
    CBDLCirculationLoop* hw = p.Loop(4);
    hw->roles[1] = {p.Equipment(55)};
    CPlant plant;
    plant.Build(p.Source());
    PlantExtent extent;
    plant.Arrange(extent);
    const PlantScene scene = ComposePlant(plant, extent, Names());
    int multiple = 0, single = 0;
    for (const PlantLabel& l : scene.labels) {
        // Three coils share one label, while the single coil of hw keeps its name.
        multiple += l.text == "Multiple Coils";
        single += l.text == "55/105";
    }
    EXPECT_EQ(multiple, 1);
    EXPECT_EQ(single, 1);
    // A coil inside the stack finds its column; a click on the chiller's
    // icon finds the chiller; empty space finds nothing.
    const HotSpot* column = nullptr;
    for (const HotSpot& h : scene.hotSpots)
        if (h.Matches(48, coil->reference))
            column = &h;
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(column->type, 1);
    const CSupplier* s = plant.FindSupplier(chiller);
    const HotSpot* hit = nullptr;
    // Adding 16 both ways aims at the middle of the 32 by 32 icon.
    for (const PlantIcon& icon : scene.icons)
        if (icon.command == 65)
            hit = scene.HitTest(icon.x + 16, icon.y + 16);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->supplier, s);
    EXPECT_EQ(scene.HitTest(1, 1), nullptr);
    int command = 0, reference = 0;
    ASSERT_TRUE(hit->Target(command, reference));
    EXPECT_EQ(reference, chiller->reference);
    HotSpot bad;
    // No component belongs to this type, so Target has to report failure.
    bad.type = 7;
    EXPECT_FALSE(bad.Target(command, reference));
}
