// A SECONDARY chilled- or hot-water loop's own supply worked by hand: the
// water it mixes from its primary's supply and its return, and what a
// chilled- or hot-water coil on it can do with that water.
#include <cstddef>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "HvacFixtures.h"
#include "engine/Hvac.h"
#include "engine/PlantLoops.h"

namespace zefsim::engine {
namespace {

SupplyReset fixedAt(double t) { return {SupplyControl::fixed, t, t, 0, 0, {}}; }

// The secondary's water is its own set point where its primary's supply
// lets it mix to it, else the primary's: never colder than the primary's
// (chilled), never hotter (hot). A scheduled secondary crossing its
// primary's supply takes the primary's in the hours it would pass it; an
// outdoor reset follows the hour's dry bulb; a load reset the coils' load.
TEST(SecondarySupply, TheLoopMixesToItsOwnSetPointButNeverPastItsPrimarysSupply)
{
    const SupplyReset outdoor{SupplyControl::outdoorReset, 7.0, 12.0, 26.7, 15.6, {}};
    const SupplyReset load{SupplyControl::loadReset, 7.0, 12.0, 0, 0, {}};
    const SupplyReset scheduled{SupplyControl::scheduled, 10.0, 10.0, 0, 0, {5.0, 7.0, 9.0}};
    const struct
    {
        const char* what;
        SecondarySupply s;
        double outdoor, fraction;
        std::size_t hour;
        double supply, primary;
    } cases[] = {
        {"chilled, warmer than its primary", {true, fixedAt(12.0), fixedAt(7.0)}, 30, 1, 0, 12.0, 7.0},
        {"chilled, colder than its primary", {true, fixedAt(5.0), fixedAt(7.0)}, 30, 1, 0, 7.0, 7.0},
        {"chilled, equal", {true, fixedAt(7.0), fixedAt(7.0)}, 30, 1, 0, 7.0, 7.0},
        {"chilled, scheduled below its primary", {true, scheduled, fixedAt(7.0)}, 30, 1, 0, 7.0, 7.0},
        {"chilled, scheduled at its primary", {true, scheduled, fixedAt(7.0)}, 30, 1, 1, 7.0, 7.0},
        {"chilled, scheduled above its primary", {true, scheduled, fixedAt(7.0)}, 30, 1, 2, 9.0, 7.0},
        {"chilled, scheduled past its end", {true, scheduled, fixedAt(7.0)}, 30, 1, 3, 10.0, 7.0},
        {"chilled, outdoor reset on a mild day", {true, outdoor, fixedAt(7.0)}, 15.6, 1, 0, 12.0, 7.0},
        {"chilled, outdoor reset on a hot day", {true, outdoor, fixedAt(7.0)}, 30, 1, 0, 7.0, 7.0},
        {"chilled, load reset at half load", {true, load, fixedAt(7.0)}, 30, 0.5, 0, 9.5, 7.0},
        {"chilled, its primary on an outdoor reset", {true, fixedAt(9.0), outdoor}, 15.6, 1, 0, 12.0, 12.0},
        {"hot, cooler than its primary", {false, fixedAt(60.0), fixedAt(82.2)}, 0, 1, 0, 60.0, 82.2},
        {"hot, hotter than its primary", {false, fixedAt(90.0), fixedAt(82.2)}, 0, 1, 0, 82.2, 82.2},
    };
    for (const auto& c : cases) {
        const SecondaryWater w = secondarySupplyTemperature(c.s, c.outdoor, c.fraction, c.hour);
        EXPECT_DOUBLE_EQ(w.supply, c.supply) << c.what;
        EXPECT_DOUBLE_EQ(w.primary, c.primary) << c.what;
    }
}

// A 10 kW coil asked 12 kW (8 kW of it sensible), its air entering at
// 25 C. On its primary's 7 C water (or a secondary's equal to it) it meets
// 10 / 12 of it; on a secondary's 13 C its capacity is 10 x (25 - 13) /
// (25 - 7) = 6.67 kW, 0.556 of the load; with only 300 W/K of air the air
// cannot leave colder than the water: 300 x 12 / 8000 = 0.45; air entering
// at the water's temperature gets nothing.
TEST(SecondarySupply, AChilledWaterCoilOnWarmerWaterMeetsLess)
{
    const SecondarySupply equal{true, fixedAt(7.0), fixedAt(7.0)};
    const SecondarySupply warmer{true, fixedAt(13.0), fixedAt(7.0)};
    const SecondarySupply colder{true, fixedAt(5.0), fixedAt(7.0)};
    EXPECT_EQ(chilledCoilShare(10e3, 12e3, 8e3, 25.0, 1000.0, nullptr, 30.0, 0), 10.0 / 12.0);
    for (const SecondarySupply* s : {&equal, &colder})
        EXPECT_EQ(chilledCoilShare(10e3, 12e3, 8e3, 25.0, 1000.0, s, 30.0, 0), 10.0 / 12.0);
    EXPECT_NEAR(chilledCoilShare(10e3, 12e3, 8e3, 25.0, 1000.0, &warmer, 30.0, 0), 10.0 * 12 / 18 / 12, 1e-12);
    EXPECT_NEAR(chilledCoilShare(10e3, 12e3, 8e3, 25.0, 300.0, &warmer, 30.0, 0), 0.45, 1e-12);
    EXPECT_EQ(chilledCoilShare(10e3, 12e3, 8e3, 13.0, 1000.0, &warmer, 30.0, 0), 0.0);
    // A small load on warmer water is still met in full.
    EXPECT_EQ(chilledCoilShare(10e3, 2e3, 1.5e3, 25.0, 1000.0, &warmer, 30.0, 0), 1.0);
}

// A fan coil with 40 % outside air at 30 C and a 20 C dew point cooling a
// 24 C zone: on a secondary loop held at 15 C its coil cools less and
// condenses less of the air's moisture than on its primary's 7 C water,
// and the zone's load it cannot meet is unmet; on a secondary held at the
// primary's 7 C it runs exactly as on the primary's water.
TEST(SecondarySupply, AFanCoilOnASecondaryLoopsWarmerWaterRemovesLessMoisture)
{
    LoadsResults loads;
    loads.spaces = {fixtures::spaceLoads({6000, 2000}, {0, 0}, 24)};
    const WeatherYear weather = fixtures::weatherHours({30.0, 30.0}, 20.0);
    const auto run = [&](std::shared_ptr<const SecondarySupply> water) {
        HvacSystem u = fixtures::packagedUnit("FC-1", 0.4, 0.0, 0.5);
        u.type = int(SystemType::FC);
        u.chilledWaterCapacity = 12000.0;
        u.chilledWaterSecondary = std::move(water);
        return simulateZonalSystem(fixtures::fanCoils({u}), loads, weather);
    };
    const SystemResults primary = run(nullptr);
    const SystemResults same = run(std::make_shared<SecondarySupply>(SecondarySupply{true, fixedAt(7), fixedAt(7)}));
    const SystemResults warm = run(std::make_shared<SecondarySupply>(SecondarySupply{true, fixedAt(15), fixedAt(7)}));
    for (std::size_t h = 0; h < 2; ++h) {
        EXPECT_EQ(same.chilledWater[h], primary.chilledWater[h]) << h;
        EXPECT_EQ(same.coolingCoil[h], primary.coolingCoil[h]) << h;
        EXPECT_EQ(same.unmet[h], primary.unmet[h]) << h;
    }
    // The big hour: the coil on the warmer water falls short.
    ASSERT_GT(primary.coolingCoilTotal[0] - primary.coolingCoil[0], 0.0); // it condenses on the primary's water
    EXPECT_NEAR(primary.unmet[0], 0.0, 1e-6);
    EXPECT_LT(warm.coolingCoil[0], primary.coolingCoil[0]);
    EXPECT_LT(warm.coolingCoilTotal[0] - warm.coolingCoil[0], primary.coolingCoilTotal[0] - primary.coolingCoil[0]);
    EXPECT_LT(warm.chilledWater[0], primary.chilledWater[0]);
    EXPECT_NEAR(warm.chilledWater[0], warm.coolingCoilTotal[0], 1e-9); // the plant sees what the coil took
    EXPECT_GT(warm.unmet[0], 0.0);
    for (const SystemResults* r : {&primary, &warm})
        for (std::size_t h = 0; h < 2; ++h)
            EXPECT_NEAR(r->zoneLoadMet[h] + r->unmet[h], r->zoneLoad[h], 1e-6) << h;
}

// A 10 kW hot-water coil asked 9 kW, its air entering at 15 C. On its
// primary's 82.2 C water (a secondary's equal to it, or hotter: it mixes
// down to the primary's at most) it meets all of it; on a secondary's
// 60 C its capacity is 10 x (60 - 15) / (82.2 - 15) kW; air entering at or
// above the secondary's water gets nothing, whatever its primary's; a small
// load is still met in full.
TEST(SecondarySupply, AHotWaterCoilOnCoolerWaterMeetsLess)
{
    HeatingCoil coil;
    coil.name = "HW-1";
    coil.source = HeatingSource::hotWater;
    coil.capacity = 10e3;
    const auto hot = [](double own) {
        return std::make_shared<SecondarySupply>(SecondarySupply{false, fixedAt(own), fixedAt(82.2)});
    };
    const struct
    {
        const char* what;
        std::shared_ptr<const SecondarySupply> water;
        double load, entering, delivered;
    } cases[] = {
        {"its primary's water", nullptr, 9e3, 15.0, 9e3},
        {"a secondary at its primary's", hot(82.2), 9e3, 15.0, 9e3},
        {"a secondary set hotter", hot(90.0), 9e3, 15.0, 9e3},
        {"a secondary's cooler water", hot(60.0), 9e3, 15.0, 10e3 * 45.0 / 67.2},
        {"a small load on cooler water", hot(60.0), 3e3, 15.0, 3e3},
        {"air entering at the water's", hot(60.0), 9e3, 60.0, 0.0},
        {"air entering between the waters", hot(60.0), 9e3, 70.0, 0.0},
        {"air entering above both waters", hot(60.0), 9e3, 85.0, 0.0},
        {"a coil on its primary's water: air above it", hot(82.2), 9e3, 85.0, 9e3},
    };
    for (const auto& c : cases) {
        coil.secondary = c.water;
        const HeatingCoilResult r = operateHeatingCoil(coil, c.load, {c.entering, 0.0, 0});
        EXPECT_NEAR(r.delivered, c.delivered, 1e-9) << c.what;
        EXPECT_EQ(r.hotWater, r.delivered) << c.what; // the plant's boilers see the coil's heat
    }
}

// A fan coil with its hot-water baseboards heating a 20 C zone from 10 C
// outside air: on a secondary at the primary's 82.2 C both run exactly as
// on the primary's water; on a secondary at 40 C both deliver less (the
// baseboards by the zone's air, the coil by its entering air), the rest is
// unmet, and the water asked is the heat they gave.
TEST(SecondarySupply, AFanCoilAndItsBaseboardsOnCoolerWaterHeatLess)
{
    LoadsResults loads;
    loads.spaces = {fixtures::spaceLoads({0, 0}, {12000, 1000}, 20)};
    const WeatherYear weather = fixtures::weatherHours({10.0, 10.0}, 0.0);
    const auto run = [&](std::shared_ptr<const SecondarySupply> water) {
        HvacSystem u = fixtures::packagedUnit("FC-1", 0.4, 0.0, 0.5);
        u.type = int(SystemType::FC);
        u.chilledWaterCapacity = 12000.0;
        for (HeatingCoil* c : {&u.heatingCoil, &u.baseboard.heater}) {
            c->source = HeatingSource::hotWater;
            c->secondary = water;
        }
        u.heatingCoil.capacity = 12000.0;
        u.baseboard.heater.capacity = 4000.0;
        return simulateZonalSystem(fixtures::fanCoils({u}), loads, weather);
    };
    const SystemResults primary = run(nullptr);
    const SystemResults same =
        run(std::make_shared<SecondarySupply>(SecondarySupply{false, fixedAt(82.2), fixedAt(82.2)}));
    const SystemResults cool =
        run(std::make_shared<SecondarySupply>(SecondarySupply{false, fixedAt(40), fixedAt(82.2)}));
    for (std::size_t h = 0; h < 2; ++h) {
        EXPECT_EQ(same.hotWater[h], primary.hotWater[h]) << h;
        EXPECT_EQ(same.heatingCoil[h], primary.heatingCoil[h]) << h;
        EXPECT_EQ(same.baseboard[h], primary.baseboard[h]) << h;
        EXPECT_EQ(same.unmet[h], primary.unmet[h]) << h;
    }
    EXPECT_NEAR(primary.unmet[0], 0.0, 1e-6);
    EXPECT_NEAR(primary.baseboard[0], 4000.0, 1e-9);
    EXPECT_NEAR(cool.baseboard[0], 4000.0 * (40 - 20) / (82.2 - 20), 1e-9);
    EXPECT_LT(cool.heatingCoil[0], primary.heatingCoil[0]);
    EXPECT_LT(cool.unmet[0], 0.0); // heating left unmet
    // The small hour is met on the cooler water too.
    EXPECT_NEAR(cool.unmet[1], 0.0, 1e-6);
    EXPECT_EQ(cool.heatingCoil[1] + cool.baseboard[1], primary.heatingCoil[1] + primary.baseboard[1]);
    for (const SystemResults* r : {&primary, &cool})
        for (std::size_t h = 0; h < 2; ++h) {
            EXPECT_NEAR(r->hotWater[h], r->heatingCoil[h] + r->baseboard[h], 1e-9) << h;
            EXPECT_NEAR(r->zoneLoadMet[h] + r->unmet[h], r->zoneLoad[h], 1e-6) << h;
        }
}

} // namespace
} // namespace zefsim::engine
