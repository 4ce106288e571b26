// A heat-pump system split over water loops: each loop's units as a system
// of their own on that loop's fields, and the system's results joined again
// from its loops' in its units' order.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Hvac.h"
#include "engine/LoopParts.h"
#include "engine/Plant.h"
#include "engine/WaterLoops.h"

namespace zefsim::engine {
namespace {

// Three units, the middle one on the second loop, each loop with water of its own.
ZonalSystem splitSystem()
{
    ZonalSystem s;
    s.name = "HP";
    s.type = int(SystemType::HP);
    for (std::size_t zone : {0u, 1u, 2u}) {
        HvacSystem& u = s.units.emplace_back();
        u.zone = zone;
        u.waterLoop = true;
    }
    s.loopName = "First";
    s.loopCoolerEir = 0.01;
    s.loopPumpPower = 300;
    s.loopProcess = {5.0};
    s.unitLoopPart = {0, 1, 0};
    ZonalSystem::LoopPart& p = s.loopParts.emplace_back();
    p.name = "Second";
    p.coolerEir = 0.03;
    p.pumpPower = 100;
    p.band = std::make_shared<WaterLoopBand>();
    p.groundLoop.boreLength = 50;
    p.fieldCoolerAbove = 25;
    p.dryCooler = std::make_shared<CoolingTower>();
    p.process = {7.0};
    return s;
}

// Each loop's system holds that loop's fields and units, and nothing of the other's.
TEST(LoopParts, EachLoopRunsItsOwnUnitsOnItsOwnFields)
{
    const ZonalSystem s = splitSystem();
    const std::vector<ZonalSystem> parts = loopPartSystems(s, nullptr);
    ASSERT_EQ(parts.size(), 2u);
    const ZonalSystem &first = parts[0], &second = parts[1];
    ASSERT_EQ(first.units.size(), 2u);
    EXPECT_EQ(first.units[0].zone, 0u);
    EXPECT_EQ(first.units[1].zone, 2u);
    ASSERT_EQ(second.units.size(), 1u);
    EXPECT_EQ(second.units[0].zone, 1u);
    for (const ZonalSystem& p : parts) {
        EXPECT_EQ(p.name, "HP");
        EXPECT_TRUE(p.loopParts.empty());
        EXPECT_TRUE(p.unitLoopPart.empty());
    }
    EXPECT_EQ(first.loopName, "First");
    EXPECT_EQ(first.loopCoolerEir, 0.01);
    EXPECT_EQ(first.loopPumpPower, 300);
    EXPECT_EQ(first.loopProcess, std::vector<double>{5.0});
    EXPECT_FALSE(first.loopBand || first.groundLoop.present() || first.loopDryCooler);
    EXPECT_EQ(second.loopName, "Second");
    EXPECT_EQ(second.loopCoolerEir, 0.03);
    EXPECT_EQ(second.loopPumpPower, 100);
    EXPECT_EQ(second.loopProcess, std::vector<double>{7.0});
    EXPECT_EQ(second.loopBand, s.loopParts[0].band);
    EXPECT_TRUE(second.groundLoop.present());
    EXPECT_EQ(second.loopFieldCoolerAbove, 25);
    EXPECT_EQ(second.loopDryCooler, s.loopParts[0].dryCooler);
}

// The loops' results add up, each unit's series back in the system's order
// (the second loop's unit in the middle), each loop's heat kept; a loop run
// again takes its units' series fresh and the others keep the joined ones.
TEST(LoopParts, TheSystemsResultsAreItsLoopsJoinedInItsUnitsOrder)
{
    const ZonalSystem s = splitSystem();
    const auto loop = [](double heat, double hot, std::vector<double> units) {
        SystemResults r;
        r.loopHeat = {heat, -heat};
        r.hotWater = {hot, hot};
        r.electric = {1.0, 2.0};
        r.annualElectric = 3;
        r.unmetHours = 1;
        for (double u : units) {
            r.unitHotWater.push_back({u, u});
            r.unitLoopHeat.push_back({-u, u});
        }
        return r;
    };
    std::vector<SystemResults> parts{loop(10, 4, {1, 3}), loop(-6, 2, {2})};
    SystemResults r = joinLoopParts(s, parts);
    EXPECT_EQ(r.name, "HP");
    EXPECT_EQ(r.loopHeat, (std::vector<double>{4, -4}));
    EXPECT_EQ(r.hotWater, (std::vector<double>{6, 6}));
    EXPECT_EQ(r.electric, (std::vector<double>{2, 4}));
    EXPECT_EQ(r.annualElectric, 6);
    EXPECT_EQ(r.unmetHours, 2);
    ASSERT_EQ(r.unitHotWater.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(r.unitHotWater[i][0], double(i + 1)) << i;
        EXPECT_EQ(r.unitLoopHeat[i][0], -double(i + 1)) << i;
    }
    ASSERT_EQ(r.loopPartHeat.size(), 2u);
    EXPECT_EQ(r.loopPartHeat[0], (std::vector<double>{10, -10}));
    EXPECT_EQ(r.loopPartHeat[1], (std::vector<double>{-6, 6}));
    ASSERT_EQ(r.loopParts.size(), 2u);
    EXPECT_TRUE(r.loopParts[1].unitHotWater.empty()); // moved into the system's

    // The second loop run again (its units' series fresh), the first not.
    std::vector<SystemResults> again = std::move(r.loopParts);
    again[1] = loop(-6, 2, {20});
    const SystemResults joined = joinLoopParts(s, std::move(again), &r);
    ASSERT_EQ(joined.unitHotWater.size(), 3u);
    EXPECT_EQ(joined.unitHotWater[0][0], 1.0);
    EXPECT_EQ(joined.unitHotWater[1][0], 20.0);
    EXPECT_EQ(joined.unitHotWater[2][0], 3.0);
    EXPECT_EQ(joined.loopHeat, (std::vector<double>{4, -4}));
}

// The loop's make-up shared by the units' draws in the hour; in an hour none
// draws it stays the system's.
TEST(LoopParts, AUnitsShareOfItsLoopsMakeUpIsItsShareOfTheDraws)
{
    SystemResults r;
    r.unitLoopHeat = {{-300, 100}, {-100, 50}, {200, 0}};
    r.unitHotWater = {{0, 0}, {10, 0}, {0, 0}};
    shareMakeUpToUnits(r, 0, 200);
    EXPECT_DOUBLE_EQ(r.unitHotWater[0][0], 150);
    EXPECT_DOUBLE_EQ(r.unitHotWater[1][0], 10 + 50);
    EXPECT_DOUBLE_EQ(r.unitHotWater[2][0], 0);
    shareMakeUpToUnits(r, 1, 80); // none draws: nothing to the units
    for (const auto& w : r.unitHotWater)
        EXPECT_EQ(w[1], 0.0);
}

} // namespace
} // namespace zefsim::engine
