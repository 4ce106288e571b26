#include "engine/GroundPond.h"
#include "engine/CentralPlant.h"
#include "engine/HeatExchangers.h"
#include "engine/Weather.h"

#include "HvacFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

namespace zefsim::engine {
namespace {

// A sunny spring afternoon: 20 C air, 10 C dew point, 500 W/m2 on the
// horizontal, 2 m/s of wind, 350 W/m2 of sky infrared.
WeatherHour afternoon()
{
    WeatherHour w;
    w.dryBulb = 20;
    w.dewPoint = 10;
    w.globalHorizontal = 500;
    w.windSpeed = 2;
    w.horizontalInfrared = 350;
    w.pressure = 101325;
    return w;
}

// By hand, water at 15 C, W/m2: sun 0.93 x 500 = 465; long-wave
// 0.95 x (350 - 5.6704e-8 x 288.15^4 = 390.91) = -38.87; hc = 5.7 + 3.8 x 2
// = 13.3, convection 13.3 x 5 = 66.5; evaporation with the saturation
// pressures of ASHRAE's table (1228.2 Pa at 10 C, 1705.7 Pa at 15 C):
// w = 0.007630 and 0.010649, 13.3 / 1006 x (-0.003019) x 2.45e6 = -97.75;
// the ground 1.73 x (12.8 - 15) / 1 = -3.81. Net 391.08 W/m2 warms 2.5 m of
// water (998.2 x 4182 x 2.5 J/(m2 K)) by 0.1349 K in the hour.
TEST(GroundPond, TheBalanceOfAnHourAsWorkedByHand)
{
    PondData pond;
    pond.area = 100;
    pond.depth = 2.5;
    pond.groundConductivity = 1.73;
    pond.groundTemperature = 12.8;
    const PondBalance b = pondBalance(pond, 15.0, afternoon());
    EXPECT_NEAR(b.solar, 465.0, 1e-9);
    EXPECT_NEAR(b.longWave, -38.87, 0.01);
    EXPECT_NEAR(b.convection, 66.5, 1e-9);
    EXPECT_NEAR(b.evaporation, -97.75, 0.3);
    EXPECT_NEAR(b.ground, -3.806, 1e-9);
    EXPECT_NEAR(pondHour(pond, 15.0, 0.0, afternoon()), 15.1349, 1e-3);
    // 10 kW from the coil into 100 m2 adds 100 W/m2: 0.0345 K more.
    EXPECT_NEAR(pondHour(pond, 15.0, 10e3, afternoon()) - pondHour(pond, 15.0, 0.0, afternoon()),
        100.0 * 3600 / (998.2 * 4182 * 2.5), 1e-9);

    // Without a sky infrared the sky is Berdahl and Martin's: emissivity
    // 0.711 + 0.56 x 0.1 + 0.73 x 0.01 = 0.7743 of the air's black body.
    WeatherHour noSky = afternoon();
    noSky.horizontalInfrared = 0;
    EXPECT_NEAR(pondBalance(pond, 15.0, noSky).longWave,
        0.95 * (0.7743 * 5.670374419e-8 * std::pow(293.15, 4) - 5.670374419e-8 * std::pow(288.15, 4)), 1e-6);

    PondData flat = pond;
    flat.area = 0;
    EXPECT_THROW(pondHour(flat, 15.0, 0.0, afternoon()), std::invalid_argument);
}

// Held in the same weather the pond settles where the weather takes away
// what the coil puts in; a heat pump drawing from it in a frost stops at
// 0 C (ice); a lake does not feel the coil at all.
TEST(GroundPond, APondSettlesFreezesNoLowerThanIceAndALakeIgnoresTheCoil)
{
    GroundLoop g;
    g.name = "POND";
    g.kind = GroundLoopKind::pond;
    g.boreLength = 100; // m of pipe in each of two coils: a pond of 200 m2
    g.bores = 2;
    g.groundTemperature = 12.8;
    GroundLoopField pond(g);
    EXPECT_NEAR(pond.leavingWater(20e3), 12.8 + 20e3 / 200 * kPondCoilResistance, 1e-12);
    EXPECT_THROW(pond.endHour(20e3), std::invalid_argument); // no weather

    const WeatherHour w = afternoon();
    for (int h = 0; h < 3000; ++h)
        pond.endHour(20e3, &w);
    PondData data{200, kPondDepth, g.conductivity, g.groundTemperature};
    const PondBalance b = pondBalance(data, pond.pondWater(), w);
    EXPECT_NEAR(b.solar + b.longWave + b.convection + b.evaporation + b.ground + 20e3 / 200, 0.0, 0.5);
    GroundLoopField idle(g);
    for (int h = 0; h < 3000; ++h)
        idle.endHour(0.0, &w);
    EXPECT_GT(pond.pondWater(), idle.pondWater() + 1.0); // the rejected heat warms it

    WeatherHour frost = w;
    frost.dryBulb = -15;
    frost.dewPoint = -20;
    frost.globalHorizontal = 0;
    frost.horizontalInfrared = 200;
    GroundLoopField frozen(g);
    for (int h = 0; h < 2000; ++h)
        frozen.endHour(-20e3, &frost);
    EXPECT_EQ(frozen.pondWater(), 0.0);

    GroundLoop l = g;
    l.kind = GroundLoopKind::surfaceWater;
    GroundLoopField lake(l), loaded(l);
    for (int h = 0; h < 500; ++h) {
        lake.endHour(0.0, &w);
        loaded.endHour(50e3, &w);
    }
    EXPECT_EQ(lake.pondWater(), loaded.pondWater());
    EXPECT_NEAR(loaded.leavingWater(50e3) - loaded.pondWater(), 50e3 / 200 * kPondCoilResistance, 1e-12);
}

// On the plant the pond takes the condenser heat in place of the tower:
// the water the chillers see is the pond's plus the coil's rise, and the
// pond's next hour follows its balance with the heat it took.
TEST(GroundPond, ThePlantRejectsToThePond)
{
    CentralPlant p;
    p.chillers = {fixtures::plainChiller("CH-1", 100e3, 5)};
    p.tower = {"CT-1", 300e3, 4.0, 5000.0, 29.44, 18.0};
    GroundLoop g;
    g.name = "POND";
    g.kind = GroundLoopKind::pond;
    g.boreLength = 150;
    g.bores = 4;
    g.groundTemperature = 14.0;
    p.groundLoop = g;
    const WeatherYear weather = fixtures::weatherHours(std::vector<double>(2, 25.0), 15.0);
    const PlantResults r = simulatePlant(p, std::vector<double>{40e3, 40e3}, std::vector<double>(2, 0.0), weather);
    EXPECT_NEAR(r.towerFanPower[0], 0.0, 1e-12);
    EXPECT_GT(r.groundHeat[0], 40e3); // the load and the compressor's heat
    EXPECT_NEAR(r.condenserWater[0], 14.0 + r.groundHeat[0] / 600 * kPondCoilResistance, 1e-9);
    PondData data{600, kPondDepth, g.conductivity, 14.0};
    const double next = pondHour(data, 14.0, r.groundHeat[0], weather.hours[0]);
    EXPECT_NEAR(r.condenserWater[1], next + r.groundHeat[1] / 600 * kPondCoilResistance, 1e-9);
}

// A hybrid field: the ground takes the condenser heat until its water would
// leave above the towers' set point, the towers the rest. A pond coil of
// 200 m leaves 12.8 C + heat x 0.12 / 200, so it reaches 29.44 C at
// (29.44 - 12.8) / 0.0006 = 27 733 W; a bore field is cut at its own limit.
TEST(GroundLoopBesideTowers, TheTowersTakeWhatTheFieldCannot)
{
    GroundLoop g;
    g.name = "POND";
    g.kind = GroundLoopKind::pond;
    g.boreLength = 200;
    g.groundTemperature = 12.8;
    const GroundLoopField pond(g);
    const double room = (29.44 - 12.8) / 0.0006;
    const struct
    {
        double heat, field;
    } cases[] = {{10e3, 10e3}, {room, room}, {50e3, room}, {-20e3, -20e3}};
    for (const auto& c : cases)
        EXPECT_NEAR(fieldHeatWithin(pond, c.heat, 29.44), c.field, 1e-6) << c.heat;
    EXPECT_EQ(fieldHeatWithin(pond, 50e3, 10.0), 0.0); // already past the set point

    GroundLoop b;
    b.name = "BORES";
    b.boreLength = 100;
    b.bores = 2;
    b.groundTemperature = 12.0;
    GroundLoopField bores(b);
    for (int h = 0; h < 100; ++h)
        bores.endHour(15e3);
    const double taken = fieldHeatWithin(bores, 60e3, 29.44);
    EXPECT_LT(taken, 60e3);
    EXPECT_NEAR(bores.leavingWater(taken), 29.44, 1e-9);

    // On the plant: a 100 kW chiller at COP 5 (curves of 1) rejects 1.2 x
    // the load; 40 kW of cooling rejects 48 kW, of which the towers take
    // 48 000 - 27 733; 10 kW rejects 12 kW, all to the pond, the fan off.
    CentralPlant p;
    p.chillers = {fixtures::plainChiller("CH-1", 100e3, 5)};
    p.tower = {"CT-1", 300e3, 4.0, 5000.0, 29.44, 18.0};
    p.groundLoop = g;
    p.groundLoopWithTowers = true;
    const WeatherYear weather = fixtures::weatherHours(std::vector<double>(1, 25.0), 15.0);
    const PlantResults hot = simulatePlant(p, std::vector<double>{40e3}, std::vector<double>{0.0}, weather);
    EXPECT_NEAR(hot.groundHeat[0], room, 1e-6);
    EXPECT_GT(hot.towerFanPower[0], 0.0);
    EXPECT_NEAR(hot.coolingDelivered[0], 40e3, 1e-6);
    const PlantResults mild = simulatePlant(p, std::vector<double>{10e3}, std::vector<double>{0.0}, weather);
    EXPECT_NEAR(mild.groundHeat[0], 12e3, 1e-6);
    EXPECT_EQ(mild.towerFanPower[0], 0.0);
    EXPECT_NEAR(mild.condenserWater[0], 12.8 + 12e3 * 0.0006, 1e-9);
}

// Fields in parallel share the heat so their water leaves at one
// temperature: two fields of two bores are one of four, two ponds of 100 m
// of coil one of 200 m; a bore field beside a lake, both at 12 C in their
// first hour, leave at 12 + Q / (1 / b_bores + 1 / b_lake), b each one's
// rise per W.
TEST(GroundLoopBesideTowers, FieldsInParallelLeaveAtOneTemperature)
{
    GroundLoop two;
    two.name = "A";
    two.boreLength = 100;
    two.bores = 2;
    two.groundTemperature = 12.0;
    GroundLoop pair = two;
    pair.parallel = {two};
    pair.parallel[0].name = "B";
    GroundLoop four = two;
    four.bores = 4;
    GroundLoopField a(pair), b(four);
    const WeatherHour w = afternoon();
    for (int h = 0; h < 200; ++h) {
        const double q = h % 24 < 10 ? 30e3 : -8e3;
        ASSERT_NEAR(a.leavingWater(q), b.leavingWater(q), 1e-9) << h;
        a.endHour(q, &w);
        b.endHour(q, &w);
    }
    EXPECT_NEAR(a.leavingWaterPerWatt(), b.leavingWaterPerWatt(), 1e-15);

    GroundLoop pond;
    pond.name = "P1";
    pond.kind = GroundLoopKind::pond;
    pond.boreLength = 100;
    pond.groundTemperature = 12.0;
    GroundLoop ponds = pond;
    ponds.parallel = {pond};
    GroundLoop big = pond;
    big.boreLength = 200;
    GroundLoopField c(ponds), d(big);
    for (int h = 0; h < 200; ++h) {
        ASSERT_NEAR(c.leavingWater(20e3), d.leavingWater(20e3), 1e-9) << h;
        c.endHour(20e3, &w);
        d.endHour(20e3, &w);
    }

    GroundLoop lake = pond;
    lake.kind = GroundLoopKind::surfaceWater;
    GroundLoop mixed = two;
    mixed.parallel = {lake};
    const double bBores = GroundLoopField(two).leavingWaterPerWatt();
    const double bLake = GroundLoopField(lake).leavingWaterPerWatt();
    EXPECT_NEAR(bLake, 0.12 / 100, 1e-15);
    EXPECT_NEAR(GroundLoopField(mixed).leavingWater(40e3), 12.0 + 40e3 / (1 / bBores + 1 / bLake), 1e-9);
}

} // namespace
} // namespace zefsim::engine
