// Where a thermal store naming loops of several plants goes: the plant
// charging each side holds it, discharging into another plant's loop where
// that side's DCHRG-LOOP is there; a two-way tank is split into a copy for
// each side; a loop without the water its side needs is named.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/LoopPlants.h"
#include "engine/Storage.h"
#include "engine/TwoPlantTanks.h"

namespace zefsim::engine {
namespace {

using K = StoreLoop::Keyword;

// The further plants: CHW 2 and CHW 3 chilled only, HW 2 hot, CHW 4 run
// with HW 4 as one plant.
std::vector<LoopPlant> furtherPlants()
{
    std::vector<LoopPlant> plants(4);
    plants[0].loop = "CHW 2";
    plants[1].loop = "HW 2";
    plants[1].chilled = false;
    plants[2].loop = "CHW 3";
    plants[3].loop = "CHW 4";
    plants[3].hotLoop = "HW 4";
    return plants;
}

// A loop of the first plant (-1) or a further one.
StoreLoop chw(K k, const char* loop, int plant) { return {k, loop, plant, true, false}; }
StoreLoop hw(K k, const char* loop, int plant) { return {k, loop, plant, false, true}; }

// A copy as placed: its plant, its water, the loop it discharges into
// (nullptr: its own plant's), and for a side of a two-way tank across plants
// the loop its other side serves (nullptr: one plant's tank).
struct Expected
{
    int plant;
    bool cold;
    const char* away;
    const char* otherSide;
};

TEST(TwoPlantStores, EachSideGoesToThePlantChargingIt)
{
    const struct
    {
        const char* what;
        StorageKind kind;
        std::vector<StoreLoop> loops;
        std::vector<Expected> copies; // empty: a problem
        const char* named; // in the problem or the one note; nullptr: none
    } cases[] = {
        {"two-way, chilled side CHW 2 into the first, no hot loop: the hot side the first's", StorageKind::hotColdWater,
            {chw(K::charge, "CHW 2", 0), chw(K::discharge, "CHW Loop", -1)},
            {{0, true, "", ""}, {-1, false, nullptr, ""}}, nullptr},
        {"two-way, chilled side CHW 4 (with HW 4) into the first: the hot side CHW 4's", StorageKind::hotColdWater,
            {chw(K::charge, "CHW 4", 3), chw(K::discharge, "CHW Loop", -1)},
            {{3, true, "", "HW 4"}, {3, false, nullptr, ""}}, nullptr},
        {"two-way, chilled side CHW 2 into CHW 3, no hot loop: neither has hot water", StorageKind::hotColdWater,
            {chw(K::charge, "CHW 2", 0), chw(K::discharge, "CHW 3", 2)}, {},
            "THERMAL-STORAGE T: a HOT-COLD-WATER tank naming no hot-water loop has that side on the plant of its "
            "other side's loops, but CHW 2 and CHW 3 have no hot water; name its hot-water loop."},
        {"two-way, chilled side CHW 2 into the first, hot side HW 2", StorageKind::hotColdWater,
            {chw(K::charge, "CHW 2", 0), chw(K::discharge, "CHW Loop", -1), hw(K::freeze, "HW 2", 1)},
            {{0, true, "", "HW 2"}, {1, false, nullptr, ""}}, nullptr},
        {"two-way, hot side the first beside HW 2 (FREEZE-LOOP), chilled side CHW 2", StorageKind::hotColdWater,
            {hw(K::charge, "HW Loop", -1), chw(K::discharge, "CHW 2", 0), hw(K::freeze, "HW 2", 1)},
            {{0, true, nullptr, ""}, {-1, false, nullptr, "CHW 2"}},
            "THERMAL-STORAGE T: its FREEZE-LOOP HW 2 is another plant's loop beside the CHRG-LOOP HW Loop that "
            "charges it; the FREEZE-LOOP has no part in it."},
        {"two-way on CHW 4 and HW 4, one plant", StorageKind::hotColdWater,
            {chw(K::charge, "CHW 4", 3), hw(K::discharge, "HW 4", 3)}, {{3, true, nullptr, nullptr}}, nullptr},
        {"hot, charged by CHW 2 (no hot water)", StorageKind::hotWater,
            {chw(K::charge, "CHW 2", 0), hw(K::discharge, "HW Loop", -1)}, {},
            "THERMAL-STORAGE T: its CHRG-LOOP CHW 2 is a loop without hot water, which cannot charge a hot store."},
        {"ice, discharged into HW 2", StorageKind::iceOnCoil, {chw(K::charge, "CHW 2", 0), hw(K::discharge, "HW 2", 1)},
            {},
            "THERMAL-STORAGE T: its DCHRG-LOOP HW 2 is a loop without chilled water, which cannot take a cold "
            "store's discharge."},
        {"ice, CHW 2 into CHW 3 beside the first loop (FREEZE-LOOP)", StorageKind::iceOnCoil,
            {chw(K::charge, "CHW 2", 0), chw(K::discharge, "CHW 3", 2), chw(K::freeze, "CHW Loop", -1)},
            {{0, true, "CHW 3", nullptr}},
            "THERMAL-STORAGE T: its FREEZE-LOOP CHW Loop is another plant's loop beside the CHRG-LOOP CHW 2"},
        {"ice, made by CHW 2 (FREEZE-LOOP) for the first loop", StorageKind::iceOnCoil,
            {chw(K::discharge, "CHW Loop", -1), chw(K::freeze, "CHW 2", 0)}, {{0, true, "", nullptr}}, nullptr},
        {"hot, the first HW loop into HW 4 (CHW 4's hot side)", StorageKind::hotWater,
            {hw(K::charge, "HW Loop", -1), chw(K::discharge, "CHW 4", 3)}, {{-1, false, "HW 4", nullptr}}, nullptr},
    };
    const std::vector<LoopPlant> plants = furtherPlants();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ThermalStorage t;
        t.name = "T";
        t.kind = c.kind;
        const StorePlacement placed = placeStore(t, c.loops, plants);
        if (c.copies.empty()) {
            EXPECT_EQ(placed.problem, std::string("ERROR: ") + c.named);
            EXPECT_TRUE(placed.copies.empty());
            continue;
        }
        EXPECT_EQ(placed.problem, "");
        if (c.named) {
            ASSERT_EQ(placed.notes.size(), 1u);
            EXPECT_EQ(placed.notes[0].rfind(c.named, 0), 0u) << placed.notes[0];
        } else
            EXPECT_TRUE(placed.notes.empty());
        ASSERT_EQ(placed.copies.size(), c.copies.size());
        for (std::size_t k = 0; k < c.copies.size(); ++k) {
            const Expected& e = c.copies[k];
            const ThermalStorage& s = placed.copies[k].store;
            EXPECT_EQ(placed.copies[k].plant, e.plant) << k;
            EXPECT_EQ(s.cold(), e.cold) << k;
            EXPECT_EQ(s.dischargesAway, e.away != nullptr) << k;
            EXPECT_EQ(s.dischargeLoop, e.away ? e.away : "") << k;
            EXPECT_EQ(s.acrossPlants, e.otherSide != nullptr) << k;
            EXPECT_EQ(s.otherSideLoop, e.otherSide ? e.otherSide : "") << k;
        }
    }
}

} // namespace
} // namespace zefsim::engine
