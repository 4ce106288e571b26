// The plant's pump auxiliaries (PLANT-PARAMETERS PUMP-AUX-KW) beside
// further loops' plants, against hand-worked hours.
#include <vector>

#include <gtest/gtest.h>

#include "engine/CentralPlant.h"
#include "engine/EnergyMeters.h"
#include "engine/HvacRun.h"
#include "engine/LoopPlants.h"
#include "engine/Plant.h"

#include "HvacFixtures.h"

namespace zefsim::engine {
namespace {

// The first loops' plant (a 100 kW chiller, a 100 kW boiler) with 2 kW of
// pump auxiliaries, a further chilled-water loop CHW 2 and a further
// hot-water loop HW 2 of their own machines; no loop has a pump, so the
// plants' pumps draw the auxiliaries alone. Each loop's process load runs
// it in the hours marked:
//   hour   first CHW   CHW 2   HW 2    auxiliaries
//     0       x                          2 kW
//     1                  x               2 kW  (only a further loop runs)
//     2       x          x       x       2 kW  (once, not once a plant)
//     3                                  0
//     4                          x       2 kW
// Every hour the auxiliaries draw on the central plant's pumps (and so on
// the building meter's pumps), never on a further plant's.
TEST(PlantAuxiliaries, DrawOnceInEveryHourAnyPlantsLoopRuns)
{
    const std::size_t hours = 8760;
    const double aux = 2e3;
    const auto loadIn = [&](std::vector<std::size_t> on) {
        std::vector<double> q(hours, 0.0);
        for (std::size_t h : on)
            q[h] = 30e3;
        return q;
    };
    const CoolingTower tower{"CT", 300e3, 4.0, 3000.0, 29.44, 18.0};
    HvacModel model;
    CentralPlant& c = model.plant;
    c.chillers = {fixtures::plainChiller("CH-1", 100e3, 5)};
    c.boilers = {Boiler{"B-1", 100e3, 0.8}};
    c.tower = tower;
    c.auxiliaryPower = aux;
    model.processCooling = loadIn({0, 2});
    LoopPlant& chw2 = model.loopPlants.emplace_back();
    chw2.loop = "CHW 2";
    chw2.plant.chillers = {fixtures::plainChiller("CH-2", 100e3, 5)};
    chw2.plant.tower = tower;
    chw2.plant.chilledWaterOperation.process = loadIn({1, 2});
    LoopPlant& hw2 = model.loopPlants.emplace_back();
    hw2.loop = "HW 2";
    hw2.chilled = false;
    hw2.plant.boilers = {Boiler{"B-2", 100e3, 0.8}};
    hw2.plant.hotWaterOperation.process = loadIn({2, 4});
    const WeatherYear weather = fixtures::weatherHours(std::vector<double>(hours, 25.0), 15.0);
    const HvacRunResults r = simulateHvac(model, LoadsResults{}, weather);
    ASSERT_EQ(r.loopPlants.size(), 2u);

    const double drawn[] = {aux, aux, aux, 0, aux};
    const std::vector<double> pumps = r.meters.hourly(Fuel::electricity, EndUse::pumps);
    for (std::size_t h = 0; h < std::size(drawn); ++h) {
        SCOPED_TRACE(h);
        EXPECT_NEAR(r.plant.pumpPower.at(h), drawn[h], 1e-9);
        EXPECT_NEAR(pumps.at(h), drawn[h], 1e-9);
        for (const LoopPlantResults& l : r.loopPlants)
            EXPECT_EQ(l.plant.pumpPower.at(h), 0.0);
    }
    EXPECT_NEAR(r.plant.annualPumps, 4 * aux, 1e-6);
    for (std::size_t h = 5; h < hours; ++h)
        ASSERT_EQ(pumps[h], 0.0) << h;
    // The loops' hours as each plant ran them.
    EXPECT_EQ(
        std::vector<char>(r.plant.loopsRan.begin(), r.plant.loopsRan.begin() + 5), (std::vector<char>{1, 0, 1, 0, 0}));
    EXPECT_EQ(std::vector<char>(r.loopPlants[0].plant.loopsRan.begin(), r.loopPlants[0].plant.loopsRan.begin() + 5),
        (std::vector<char>{0, 1, 1, 0, 0}));

    // A central plant asked nothing at all (not run) still draws them for the further loops.
    HvacModel idle = model;
    idle.processCooling.clear();
    const HvacRunResults i = simulateHvac(idle, LoadsResults{}, weather);
    EXPECT_TRUE(i.plant.loopsRan.empty());
    const double idleDrawn[] = {0, aux, aux, 0, aux};
    for (std::size_t h = 0; h < std::size(idleDrawn); ++h)
        EXPECT_NEAR(i.meters.hourly(Fuel::electricity, EndUse::pumps).at(h), idleDrawn[h], 1e-9) << h;
}

} // namespace
} // namespace zefsim::engine
