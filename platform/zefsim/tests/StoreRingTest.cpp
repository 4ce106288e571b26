// Stores discharging into another plant's loop settled by the run's passes:
// stores in a ring between further loops' plants, each charged by the loop
// the last discharges into (no loop can run first on what the stores before
// it gave), against hand-worked hours; and a first-loop store whose
// discharge moved after the loop it discharges into last ran.
#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/CentralPlant.h"
#include "engine/Storage.h"
#include "engine/StoresAway.h"

#include "HvacFixtures.h"

namespace zefsim::engine {
namespace {

using fixtures::kHour;

// Loops "L0" … "Ln-1", each a plant of one 100 kW ice chiller whose ice
// store (`fixtures::handIce`, "ICE k") discharges into the next loop round,
// the last into the first; `given` lists the loops in the order the model
// gives them.
HvacModel ringOf(const std::vector<std::size_t>& given)
{
    HvacModel model;
    const std::size_t n = given.size();
    for (const std::size_t k : given) {
        LoopPlant& l = model.loopPlants.emplace_back();
        l.loop = "L" + std::to_string(k);
        l.plant = fixtures::icePlant(("CH-" + std::to_string(k)).c_str());
        ThermalStorage ice = fixtures::handIce();
        ice.name = "ICE " + std::to_string(k);
        ice.dischargesAway = true;
        ice.dischargeLoop = "L" + std::to_string((k + 1) % n);
        l.plant.stores.push_back(ice);
    }
    return model;
}

// The run's passes over the loops discharged into, as the year's run makes
// them: the loops in their order (a ring's on their coils), then each pass
// every loop discharged into on its coils less the stores' discharge of the
// pass before, until that settles. Returns the passes.
int settle(const HvacModel& model, HvacRunResults& r)
{
    const WeatherYear weather = fixtures::mildWeather(kHoursPerYear);
    StoresBetweenLoops between(model, r);
    between.arrange(std::vector<char>(model.loopPlants.size(), 0), false);
    const auto run = [&](std::size_t k) {
        CentralPlant plant = model.loopPlants[k].plant;
        between.ask(k, plant);
        r.loopPlants[k].plant = simulatePlant(plant, r.loopPlants[k].demand, {}, weather);
    };
    EXPECT_TRUE(between.passing());
    EXPECT_EQ(between.order().size(), model.loopPlants.size());
    for (const std::size_t k : between.order()) {
        between.leave(k, r);
        run(k);
    }
    int passes = 1;
    for (; !between.check(r); ++passes) {
        const std::vector<char> again = between.rerun(r);
        for (std::size_t k = 0; k < again.size(); ++k)
            if (again[k])
                run(k);
    }
    between.finish(r);
    return passes;
}

// Each loop's coils ask 80 kW from 08:00 to 17:00 on the first day. Every
// store charges as the hand case of one store does (47.5 kW of ice from the
// first hour, its own loop asking nothing by night), so its discharge moves
// with nothing the loops run on: 60 kW an hour till 13:00, 6.5 kW in the hour
// to 14:00. The first pass runs every loop on its coils; the second on its
// coils less what the store before it gave, which the third finds unmoved.
// Every hour each loop's chiller, unmet load and the store into it meet its
// coils, and each store's books close, the same for a ring of two and of
// three whatever order the model gives the loops in.
TEST(StoreRing, StoresInARingSettleOverPassesWhateverTheOrder)
{
    const std::vector<std::vector<std::size_t>> rings = {{0, 1}, {1, 0}, {0, 1, 2}, {2, 0, 1}};
    std::vector<double> coils(kHoursPerYear, 0.0);
    for (std::size_t h = 8; h < 17; ++h)
        coils[h] = 80e3;
    std::vector<double> gave(kHoursPerYear, 0.0);
    for (std::size_t h = 8; h < 13; ++h)
        gave[h] = 60e3;
    gave[13] = 6.5e3;
    for (const std::vector<std::size_t>& given : rings) {
        SCOPED_TRACE(testing::PrintToString(given));
        const HvacModel model = ringOf(given);
        HvacRunResults r;
        r.loopPlants.resize(given.size());
        for (LoopPlantResults& lr : r.loopPlants)
            lr.demand = coils;
        ASSERT_EQ(settle(model, r), 2);
        const std::size_t n = given.size();
        for (std::size_t i = 0; i < n; ++i) {
            // The store discharging into this loop: the loop before it round the ring.
            const std::size_t from = std::size_t(std::ranges::find(given, (given[i] + n - 1) % n) - given.begin());
            const StorageResults& into = r.loopPlants[from].plant.stores.at(0);
            const StorageResults& own = r.loopPlants[i].plant.stores.at(0);
            const PlantResults& p = r.loopPlants[i].plant;
            EXPECT_EQ(r.loopPlants[i].demand, coils);
            double before = 0;
            for (std::size_t h = 0; h < kHoursPerYear; ++h) {
                ASSERT_NEAR(into.discharged[h], gave[h], 1e-6) << h;
                ASSERT_NEAR(p.coolingDelivered[h] + p.coolingUnmet[h] + into.discharged[h], coils[h], 1e-6) << h;
                ASSERT_NEAR(p.chillerCooling[h], coils[h] - gave[h], 1e-6) << h;
                ASSERT_NEAR(own.stored[h], before + (own.charged[h] - own.discharged[h] - own.loss[h]) * kHour,
                    1e-6 * (1 + before))
                    << h;
                before = own.stored[h];
            }
            EXPECT_EQ(r.loopPlants[i].awayPasses, 2);
            EXPECT_LE(r.loopPlants[i].awayChange, StoresBetweenLoops::kTolerance);
        }
    }
}

// A ring whose stores' discharge swings between two values every pass never
// settles: the run fails at the passes' end naming a store of the ring, as
// much as it still moved.
TEST(StoreRing, ARingThatDoesNotSettleFailsNamingAStore)
{
    const HvacModel model = ringOf({0, 1});
    HvacRunResults r;
    r.loopPlants.resize(2);
    for (LoopPlantResults& lr : r.loopPlants) {
        lr.demand.assign(kHoursPerYear, 50e3);
        lr.plant.stores.resize(1);
    }
    StoresBetweenLoops between(model, r);
    between.arrange({0, 0}, false);
    ASSERT_TRUE(between.passing());
    for (const std::size_t k : between.order())
        between.leave(k, r);
    try {
        for (int pass = 0; pass <= model.settlingPasses; ++pass) {
            for (LoopPlantResults& lr : r.loopPlants)
                lr.plant.stores[0].discharged.assign(kHoursPerYear, pass % 2 == 0 ? 20e3 : 10e3);
            if (!between.check(r))
                between.rerun(r);
        }
        ADD_FAILURE() << "the ring settled";
    } catch (const std::invalid_argument& e) {
        const std::string what = e.what();
        EXPECT_EQ(what.rfind("THERMAL-STORAGE ICE ", 0), 0u) << what;
        EXPECT_NE(
            what.find("did not settle with the plants in 12 passes (it still moved 10000.0 W)"), std::string::npos)
            << what;
    }
}

// A store of the first plant discharging into the further loop "L0", run
// ahead of the first plant (beside a limit on the building's meter): the
// passes ran the loop on 30 kW taken off its 50 kW coils. Where the store
// still gave that when the run ended, the loop's demand is its coils' again
// and its passes are recorded; where it then gave 10 W more in an hour, the
// loop ran on what the store did not give, and the run fails naming it.
TEST(StoresAhead, AFirstLoopStoreThatMovedAfterItsLoopRanIsNamed)
{
    HvacModel model;
    LoopPlant& l = model.loopPlants.emplace_back();
    l.loop = "L0";
    ThermalStorage ice = fixtures::handIce();
    ice.dischargesAway = true;
    ice.dischargeLoop = "L0";
    model.plant.stores.push_back(ice);
    for (const double moved : {0.0, 10.0}) {
        SCOPED_TRACE(moved);
        HvacRunResults r;
        r.loopPlants.resize(1);
        r.loopPlants[0].demand.assign(kHoursPerYear, 50e3);
        r.plant.stores.resize(1);
        r.plant.stores[0].discharged.assign(kHoursPerYear, 30e3);
        StoresAway first(model, {1}, true, r);
        ASSERT_TRUE(first.ahead());
        ASSERT_FALSE(first.check(r));
        first.rerun(r);
        EXPECT_EQ(r.loopPlants[0].demand, std::vector<double>(kHoursPerYear, 20e3));
        ASSERT_TRUE(first.check(r));
        r.plant.stores[0].discharged[100] += moved;
        if (moved == 0) {
            first.finish(r);
            EXPECT_EQ(r.loopPlants[0].demand, std::vector<double>(kHoursPerYear, 50e3));
            EXPECT_EQ(r.loopPlants[0].awayPasses, 2);
            continue;
        }
        try {
            first.finish(r);
            ADD_FAILURE() << "the run went through";
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(),
                "THERMAL-STORAGE ICE: its discharge into the further loop L0 moved in hour 100 after that loop ran; "
                "this engine does not settle the two.");
        }
    }
}

} // namespace
} // namespace zefsim::engine
