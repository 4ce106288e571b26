// The water-side plant diagram without a window: building from loops and
// equipment, the links between loops and the arrangement.
#include "talvane/diagrams/PlantDiagram.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// The values index a loop's roles array, so their order has to match the order in which the plant
// reads it. Moving one would hand equipment to another role without a compile error.
enum { Supply = 0, Demand = 1, SecondarySupply = 2, SecondaryDemand = 3 };

// A small plant made by hand: loops by type and their equipment.
struct Fixture
{
    // Held by pointer, so the raw pointers handed out by Loop and stored in secondaryLoops stay
    // valid while the vector grows. The fixture owns the loops and has to outlive whatever follows
    // those pointers.
    std::vector<std::unique_ptr<CBDLCirculationLoop>> loops;
    std::vector<std::unique_ptr<CBDLPlantEquipment>> equipment;

    // Subtype 1 makes a loop that Source hands to the plant. With subtype 2 the plant can reach it
    // just through another loop's secondaryLoops.
    CBDLCirculationLoop* Loop(int type, int subtype = 1)
    {
        auto l = std::make_unique<CBDLCirculationLoop>();
        l->loopType = type;
        l->subtype = subtype;
        l->reference = static_cast<int>(loops.size()) + 1;
        loops.push_back(std::move(l));
        return loops.back().get();
    }
    CBDLPlantEquipment* Equipment(int command = 65, bool pump = false)
    {
        auto e = std::make_unique<CBDLPlantEquipment>();
        e->command = command;
        e->reference = static_cast<int>(equipment.size()) + 1;
        e->row = 0;
        // The equipment is entered as its own pump, which is enough to make the list non-empty;
        // the drawn supplier then has pump 1.
        if (pump)
            e->pumps.push_back(e.get());
        equipment.push_back(std::move(e));
        return equipment.back().get();
    }
    // The returned function captures the fixture by pointer, so it has to be called while the
    // fixture lives. Within a type the loops come in creation order.
    CPlant::LoopSource Source() const
    {
        return [this](int type) {
            std::vector<CBDLCirculationLoop*> out;
            for (const auto& l : loops)
                if (l->loopType == type && l->subtype == 1)
                    out.push_back(l.get());
            return out;
        };
    }
};

// Null when the loop has no entry of its own, as with a secondary loop, which is drawn inside its
// primary.
const CWaterLoop* Find(const CPlant& plant, const CBDLCirculationLoop* loop)
{
    for (const auto& l : plant.Loops())
        if (l->loop == loop)
            return l.get();
    return nullptr;
}

} // namespace

TEST(PlantDiagram, NoLoopsKeepTheInitialExtent)
{
    Fixture f;
    CPlant plant;
    plant.Build(f.Source());
    PlantExtent extent;
    plant.Arrange(extent);
    EXPECT_TRUE(plant.Empty());
    EXPECT_EQ(extent.width, 300);
    EXPECT_EQ(extent.height, 300);
}

TEST(PlantDiagram, ChilledWaterLoopsStandAboveTheHotWaterLoop)
{
    Fixture f;
    CBDLCirculationLoop* chw1 = f.Loop(1);
    CBDLCirculationLoop* chw2 = f.Loop(1);
    CBDLCirculationLoop* hw = f.Loop(4);
    for (CBDLCirculationLoop* l : {chw1, chw2, hw})
        l->roles[Supply].push_back(f.Equipment());
    CPlant plant;
    plant.Build(f.Source());
    ASSERT_EQ(plant.Loops().size(), 3u);
    // Newest first: each new loop 110 below the head, the earlier loops
    // pushed up by 110 and by 82 for every row of a later loop.
    EXPECT_EQ(plant.Loops()[0]->loop, hw);
    // chw1 starts at 0. Adding chw2 at 110 moves chw1 up by 110 + 82 to -192; adding hw at 220
    // moves chw2 to 110 - 192 = -82 and chw1 to -384.
    EXPECT_EQ(Find(plant, hw)->y, 220);
    EXPECT_EQ(Find(plant, chw2)->y, -82);
    EXPECT_EQ(Find(plant, chw1)->y, -384);
    // The first row of a loop is at -41 and a row takes 82, so after one row the next is due at
    // -123.
    EXPECT_EQ(Find(plant, hw)->nextRowY, -123);
}

TEST(PlantDiagram, RowsGoLeftColumnsStackAndCondenserRowsGoRight)
{
    Fixture f;
    CBDLCirculationLoop* chw = f.Loop(1);
    CBDLCirculationLoop* cw = f.Loop(9);
    CBDLPlantEquipment* pumped = f.Equipment(65, true);
    chw->roles[Supply] = {pumped, f.Equipment()};
    chw->roles[Demand] = {f.Equipment(), f.Equipment()};
    cw->roles[Supply] = {f.Equipment(), f.Equipment()};
    CBDLPlantEquipment* invalid = f.Equipment();
    invalid->row = -1;
    chw->roles[Demand].push_back(invalid);
    CPlant plant;
    plant.Build(f.Source());
    ASSERT_EQ(plant.Loops().size(), 2u);
    EXPECT_EQ(plant.Loops()[1]->loop, cw); // condenser loops come last
    const CWaterLoop& c = *Find(plant, chw);
    ASSERT_EQ(c.rows.size(), 1u);
    // Each further supplier is 82 further out: -70 - 82 = -152 to the left here, 38 + 82 = 120 to
    // the right in the condenser loop.
    EXPECT_EQ(c.rows[0][0]->x, -70);
    EXPECT_EQ(c.rows[0][1]->x, -152);
    EXPECT_EQ(c.rows[0][0]->pump, 1);
    EXPECT_EQ(c.rows[0][1]->pump, 0);
    ASSERT_EQ(c.columns.size(), 1u);
    EXPECT_EQ(c.columns[0].size(), 2u); // the invalid one is left out
    const CWaterLoop& w = *Find(plant, cw);
    EXPECT_EQ(w.rows[0][0]->x, 38);
    EXPECT_EQ(w.rows[0][1]->x, 120);
    EXPECT_EQ(plant.MaxRowWidth(), 184); // condenser rows do not count
}

TEST(PlantDiagram, SecondaryLoopEquipmentJoinsItsPrimaryLoop)
{
    Fixture f;
    CBDLCirculationLoop* primary = f.Loop(1);
    CBDLCirculationLoop* secondary = f.Loop(1, 2);
    primary->roles[Supply] = {f.Equipment()};
    primary->roles[Demand] = {f.Equipment()};
    secondary->roles[Supply] = {f.Equipment(), f.Equipment()};
    secondary->roles[Demand] = {f.Equipment()};
    primary->secondaryLoops = {secondary};
    CPlant plant;
    plant.Build(f.Source());
    ASSERT_EQ(plant.Loops().size(), 1u);
    const CWaterLoop& l = *plant.Loops()[0];
    ASSERT_EQ(l.rows.size(), 2u);
    ASSERT_EQ(l.columns.size(), 2u);
    // Both loops add a row and a column of their own, so their equipment is not mixed, and the
    // loop pointer keeps where an item came from.
    EXPECT_EQ(l.rows[1].size(), 2u);
    EXPECT_EQ(l.rows[1][0]->y, -123);
    EXPECT_EQ(l.rows[1][0]->loop, secondary);
    EXPECT_EQ(l.columns[1][0]->loop, secondary);
    EXPECT_EQ(l.nextRowY, -205);
    EXPECT_FALSE(l.cycle);
}

TEST(PlantDiagram, LoopWithoutSuppliersKeepsItsPipeTop)
{
    Fixture f;
    CBDLCirculationLoop* hw = f.Loop(4);
    hw->roles[Demand] = {f.Equipment()};
    CPlant plant;
    plant.Build(f.Source());
    EXPECT_TRUE(plant.Loops()[0]->rows.empty());
    // Demand equipment goes into columns and takes no row, so nextRowY stays at its start value.
    EXPECT_EQ(plant.Loops()[0]->nextRowY, -41);
}

TEST(PlantDiagram, CondenserDemandLinkMakesRoomAboveTheChiller)
{
    Fixture f;
    CBDLCirculationLoop* chw = f.Loop(1);
    CBDLCirculationLoop* hw = f.Loop(4);
    CBDLCirculationLoop* cw = f.Loop(9);
    CBDLPlantEquipment* chiller = f.Equipment();
    CBDLPlantEquipment* other = f.Equipment();
    chw->roles[Supply] = {other};
    CBDLCirculationLoop* second = f.Loop(1, 2);
    second->roles[Supply] = {chiller};
    chw->secondaryLoops = {second};
    hw->roles[Supply] = {f.Equipment()};
    // The chiller is drawn as a supplier in the second row of chw. Naming it as secondary demand
    // here ties that supplier to cw.
    cw->roles[SecondaryDemand] = {chiller};
    cw->roles[Supply] = {f.Equipment()};

    // This plant outlives its fixture g, so below its loops are taken by position (0 hot water, 1
    // chilled water, 2 condenser) and just their drawn numbers are read. Its pointers into the
    // model are dead by then.
    CPlant unlinked;
    {
        Fixture g; // the same plant without the link
        CBDLCirculationLoop* a = g.Loop(1);
        a->roles[Supply] = {g.Equipment()};
        CBDLCirculationLoop* s = g.Loop(1, 2);
        s->roles[Supply] = {g.Equipment()};
        a->secondaryLoops = {s};
        g.Loop(4)->roles[Supply] = {g.Equipment()};
        g.Loop(9)->roles[Supply] = {g.Equipment()};
        unlinked.Build(g.Source());
    }
    CPlant plant;
    plant.Build(f.Source());
    CWaterLoop* owner = nullptr;
    // The owner comes back as the loop the supplier is drawn in, chw, although the model lists the
    // chiller under second.
    CSupplier* s = plant.FindSupplier(chiller, &owner);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->demandsFrom.size(), 1u);
    EXPECT_EQ(s->demandsFrom[0], Find(plant, cw));
    EXPECT_EQ(s->DemandLinkIndex(Find(plant, cw)), 1);
    // From the chiller's row up everything moves 30 higher: the row itself,
    // the loop's pipe top and the loops after it (the condenser loop).
    const CWaterLoop& before = *unlinked.Loops()[1];
    EXPECT_EQ(owner->rows[0][0]->y, before.rows[0][0]->y);
    // For example, a second row at -123 without the link is at -153 with it.
    EXPECT_EQ(owner->rows[1][0]->y, before.rows[1][0]->y - 30);
    EXPECT_EQ(owner->nextRowY, before.nextRowY - 30);
    EXPECT_EQ(Find(plant, cw)->y, unlinked.Loops()[2]->y - 30);
    EXPECT_EQ(Find(plant, hw)->y, unlinked.Loops()[0]->y);
}

TEST(PlantDiagram, EveryLinkToOneSupplierIsKept)
{
    Fixture f;
    CBDLCirculationLoop* chw = f.Loop(1);
    CBDLPlantEquipment* chiller = f.Equipment();
    chw->roles[Supply] = {f.Equipment(), chiller};
    std::vector<CBDLCirculationLoop*> demanding;
    for (int i = 0; i < 3; ++i) {
        CBDLCirculationLoop* cw = f.Loop(9);
        cw->roles[SecondaryDemand] = {chiller};
        demanding.push_back(cw);
    }
    CPlant plant;
    plant.Build(f.Source());
    const CSupplier* s = plant.FindSupplier(chiller);
    ASSERT_EQ(s->demandsFrom.size(), 3u);
    // Links are numbered from 1, and the loop created last has the lowest number.
    EXPECT_EQ(s->DemandLinkIndex(Find(plant, demanding[0])), 3);
    EXPECT_EQ(s->DemandLinkIndex(Find(plant, demanding[2])), 1);
    EXPECT_EQ(s->SupplyLinkIndex(Find(plant, demanding[0])), 1);
}

TEST(PlantDiagram, EquipmentDrawnAsDemanderIsNotLinked)
{
    Fixture f;
    CBDLCirculationLoop* chw = f.Loop(1);
    CBDLCirculationLoop* hw = f.Loop(4);
    CBDLCirculationLoop* third = f.Loop(7);
    CBDLPlantEquipment* both = f.Equipment();
    chw->roles[Demand] = {both};
    hw->roles[Supply] = {both};
    // Because both is also drawn as a demander of chw, this supply link is dropped and its row in
    // hw gets no extra room.
    third->roles[SecondarySupply] = {both};
    CPlant plant;
    plant.Build(f.Source());
    EXPECT_TRUE(plant.FindSupplier(both)->suppliesTo.empty());
    EXPECT_EQ(Find(plant, hw)->nextRowY, -123);
}

TEST(PlantDiagram, LoopServingItselfIsDrawnOnceAndMarked)
{
    Fixture f;
    CBDLCirculationLoop* a = f.Loop(1);
    CBDLCirculationLoop* b = f.Loop(1, 2);
    a->roles[Supply] = {f.Equipment()};
    b->roles[Supply] = {f.Equipment()};
    // The loop names itself, names b twice, and b points back to it. Each is taken once, hence two
    // rows; without that check the walk would not end.
    a->secondaryLoops = {a, b, b};
    b->secondaryLoops = {a};
    CPlant plant;
    plant.Build(f.Source());
    ASSERT_EQ(plant.Loops().size(), 1u);
    EXPECT_EQ(plant.Loops()[0]->rows.size(), 2u);
    EXPECT_EQ(plant.CycleLoops().size(), 1u);
}

TEST(PlantDiagram, ArrangeCentresTheDiagram)
{
    Fixture f;
    CBDLCirculationLoop* chw = f.Loop(1);
    chw->roles[Supply] = {f.Equipment(), f.Equipment()};
    chw->roles[Demand] = {f.Equipment()};
    chw->roles[SecondarySupply] = {f.Equipment()};
    CPlant plant;
    plant.Build(f.Source());
    PlantExtent extent;
    plant.Arrange(extent);
    // Left 184 + 30 + 92, right 125 + 107; height 123 + 115.
    EXPECT_EQ(extent.width, 622);
    // The width is 306 + 232 + 84 = 622. The height of 238 is below the initial 300, so the
    // starting extent is no minimum.
    EXPECT_EQ(extent.height, 238);
    // Positions count from the centre of the extent: 311 + 79 = 390 from the left edge, which
    // leaves 232 for the right side.
    EXPECT_EQ(plant.Loops()[0]->x, 79);
    EXPECT_EQ(plant.Loops()[0]->y, 24);
    EXPECT_EQ(plant.SecondaryColumnX(plant.Loops()[0].get(), true, extent), 311 + 79 - 60 - 184);
    EXPECT_EQ(plant.SecondaryColumnX(plant.Loops()[0].get(), false, extent), 311 + 79 - 30 - 184);
    // Arranging again on the unchanged model keeps the extent.
    plant.Arrange(extent);
    EXPECT_EQ(extent.width, 622);
}

TEST(PlantDiagram, CondenserLoopsSitLeftOfTheOthers)
{
    Fixture f;
    CBDLCirculationLoop* chw = f.Loop(1);
    CBDLCirculationLoop* cw = f.Loop(9);
    chw->roles[Supply] = {f.Equipment()};
    cw->roles[Supply] = {f.Equipment(), f.Equipment()};
    cw->roles[Demand] = {f.Equipment()};
    CPlant plant;
    plant.Build(f.Source());
    PlantExtent extent;
    plant.Arrange(extent);
    // Left 102 + 60 + 92 = 254, right 107; C 1, R 2.
    EXPECT_EQ(extent.width, 125 + 164 + 254 + 107 + 84 + 125);
    // The width is 859 and its half 429 in whole numbers, so t is 322 and cw is at 322 - 418 =
    // -96. The 164 is room for the two condenser suppliers of 82 each, which run right towards the
    // other loops.
    const int t = extent.width / 2 - 107;
    EXPECT_EQ(Find(plant, chw)->x, t);
    EXPECT_EQ(Find(plant, cw)->x, t - (254 + 164));
}
