// A packaged single-zone unit whose air follows its zone's load: the flow,
// its fan's power by its curve, the supply temperature and the outside air,
// worked by hand for an hour of each mode.
#include <gtest/gtest.h>

#include "HvacFixtures.h"
#include "engine/Hvac.h"
#include "engine/UnitAirFlow.h"

namespace zefsim::engine {
namespace {

using fixtures::curveOf;

// A 0.5 m3/s unit (500 W fan at full flow, a variable-speed fit) with 20 %
// outside air at design, 30 % minimum air, supply 12.8 C cooling and at most
// 40.6 C heating; a 20 kW DX coil and a 20 kW electric coil. Hours: cooling
// at half its design air; heating at minimum air; heating past the warm
// limit; the deadband.
struct VariableUnit
{
    HvacSystem system = fixtures::packagedUnit("PSZ-V", 0.2, 20000.0, 1.0);
    LoadsResults loads;
    WeatherYear weather = fixtures::weatherHours({30.0, -5.0, -5.0, 30.0}, 15.0, -10.0);
    VariableUnit()
    {
        system.supplyFan.partLoad = curveOf(static_cast<int>(CurveForm::cubic), {0.0013, 0.1470, 0.9506, -0.0998});
        system.minimumFlowFraction = 0.3;
        system.supplyFan.minimumFlowFraction = 0.3;
        system.coolingSupplyTemperature = 12.8;
        system.heatingSupplyTemperature = 40.6;
        system.heatingCoil.name = "PSZ-V ELECTRIC";
        system.heatingCoil.capacity = 20000.0;
        SpaceResults zone;
        zone.name = "ZONE-1";
        zone.coolingLoad = {3327.1, 0.0, 0.0, 0.0};
        zone.heatingLoad = {0.0, 1000.0, 5000.0, 0.0};
        zone.airTemperature = {24.0, 21.0, 21.0, 23.0};
        loads.spaces = {zone};
    }
};

TEST(UnitVariableAir, AnHourOfEachModeWorkedByHand)
{
    VariableUnit fx;
    const SystemResults r = simulateSystem(fx.system, fx.loads, fx.weather);
    ASSERT_EQ(r.supplyFlowFraction.size(), 4u);

    // Cooling, 3327.1 W at 24 C, outdoor 30 C (15 C dew point, W 0.010649),
    // the zone's air 0.0093 kg/kg. At half the design air the outside air is
    // 0.2 / 0.5 = 40 % of it: mixed 0.6 x 24 + 0.4 x 30 = 26.4 C, W =
    // 0.0098396; v = 287.042 x 299.55 x (1 + 1.607858 x 0.0098396) / 101325
    // = 0.862016 m3/kg; m cp = 0.25 / 0.862016 x (1006 + 1860 x 0.0098396)
    // = 297.066 W/K; at 12.8 C it meets 297.066 x 11.2 = 3327.1 W: x = 0.5.
    EXPECT_NEAR(r.supplyFlowFraction[0], 0.5, 2e-4);
    EXPECT_NEAR(r.outsideAirFraction[0], 0.4, 2e-4);
    EXPECT_NEAR(r.supplyTemperature[0], 12.8, 0.01);
    // Fan: 500 W x (0.0013 + 0.1470 x 0.5 + 0.9506 x 0.25 - 0.0998 x 0.125) = 149.99 W.
    EXPECT_NEAR(r.fanPower[0], 149.99, 0.1);
    // Outside air 297.066 x 0.4 x 6 = 712.96 W; the coil 3327.1 + 712.96 + 149.99.
    EXPECT_NEAR(r.outsideAirLoad[0], 712.96, 0.5);
    EXPECT_NEAR(r.coolingCoil[0], 3327.1 + 712.96 + 149.99, 0.6);

    // Heating 1000 W at 21 C: the minimum air (0.3), its outside air 0.2 /
    // 0.3 of it, the supply warmer (below 40.6 C); the fan at its curve's 0.3.
    EXPECT_DOUBLE_EQ(r.supplyFlowFraction[1], 0.3);
    EXPECT_NEAR(r.outsideAirFraction[1], 0.2 / 0.3, 1e-12);
    EXPECT_NEAR(r.fanPower[1], 500.0 * (0.0013 + 0.1470 * 0.3 + 0.9506 * 0.09 - 0.0998 * 0.027), 1e-9);
    EXPECT_GT(r.supplyTemperature[1], 21.0);
    EXPECT_LT(r.supplyTemperature[1], 40.6);
    // Heating 5000 W: past the warm limit at minimum air, the air rises to hold it.
    EXPECT_GT(r.supplyFlowFraction[2], 0.3);
    EXPECT_LT(r.supplyFlowFraction[2], 1.0);
    EXPECT_NEAR(r.supplyTemperature[2], 40.6, 0.01);
    // Deadband: minimum air, the supply at the zone's temperature (the coil takes the fan's and outside air's heat).
    EXPECT_DOUBLE_EQ(r.supplyFlowFraction[3], 0.3);
    EXPECT_NEAR(r.supplyTemperature[3], 23.0, 1e-9);

    for (std::size_t h = 0; h < 4; ++h) {
        SCOPED_TRACE(h);
        // The minimum outside air is kept whatever the flow.
        EXPECT_NEAR(r.outsideAirFraction[h] * r.supplyFlowFraction[h], 0.2, 1e-12);
        EXPECT_NEAR(r.unmet[h], 0.0, 1e-6);
        EXPECT_NEAR(r.coolingCoil[h] - r.heatingCoil[h], r.zoneLoadMet[h] + r.outsideAirLoad[h] + r.fanHeat[h], 1e-6);
        EXPECT_NEAR(r.zoneLoadMet[h] + r.unmet[h], r.zoneLoad[h], 1e-9);
    }
}

// The same unit at constant air supplies the same loads with more fan power
// every hour; its results carry no flow series (nor a cycling fan's at
// constant air); a zonal system's units vary theirs each. A minimum of no air
// is refused, with a cycling fan too.
TEST(UnitVariableAir, ConstantAirAndCyclingFansAreUntouched)
{
    VariableUnit fx;
    const HvacSystem variableUnit = fx.system;
    const SystemResults variable = simulateSystem(fx.system, fx.loads, fx.weather);
    fx.system.minimumFlowFraction = 1.0;
    fx.system.supplyFan.partLoad = unityCurve();
    const SystemResults constant = simulateSystem(fx.system, fx.loads, fx.weather);
    EXPECT_TRUE(constant.supplyFlowFraction.empty());
    for (std::size_t h = 0; h < 4; ++h) {
        SCOPED_TRACE(h);
        EXPECT_DOUBLE_EQ(constant.fanPower[h], 500.0);
        EXPECT_LT(variable.fanPower[h], constant.fanPower[h]);
        EXPECT_NEAR(variable.zoneLoadMet[h], constant.zoneLoadMet[h], 1e-6);
    }
    // A zonal system's units (fan coils here) vary their air alike; the
    // system's sums carry no one unit's flow.
    ZonalSystem fanCoils;
    fanCoils.name = "FC-V";
    fx.system.type = static_cast<int>(SystemType::FC);
    fanCoils.units = {fx.system, fx.system};
    fanCoils.units[0].minimumFlowFraction = 0.3;
    fanCoils.units[0].supplyFan.partLoad = variableUnit.supplyFan.partLoad;
    const SystemResults zonal = simulateZonalSystem(fanCoils, fx.loads, fx.weather);
    EXPECT_TRUE(zonal.supplyFlowFraction.empty());
    for (std::size_t h = 0; h < 4; ++h)
        EXPECT_NEAR(zonal.fanPower[h], variable.fanPower[h] + constant.fanPower[h], 1e-9) << h;
    fx.system.fanCycles = true; // a cycling fan at constant air
    EXPECT_TRUE(simulateSystem(fx.system, fx.loads, fx.weather).supplyFlowFraction.empty());
    fx.system.minimumFlowFraction = 0.0;
    EXPECT_THROW(simulateSystem(fx.system, fx.loads, fx.weather), std::invalid_argument);
}

// The unit whose fan cycles with its coils (INDOOR-FAN-MODE INTERMITTENT):
// a load below what its minimum air gives at its supply's limit runs it at
// the minimum air for that share of the hour; above, its air follows the
// load the whole hour as with a fan that runs on; in the deadband it is off.
TEST(UnitVariableAir, ACyclingFanCyclesAtItsMinimumAir)
{
    VariableUnit fx;
    SpaceResults& z = fx.loads.spaces[0];
    z.coolingLoad = {992.92, 0.0, 0.0, 0.0};
    z.heatingLoad = {0.0, 500.0, 5000.0, 0.0};
    const SystemResults runsOn = simulateSystem(fx.system, fx.loads, fx.weather);
    fx.system.fanCycles = true;
    const SystemResults r = simulateSystem(fx.system, fx.loads, fx.weather);
    ASSERT_EQ(r.supplyFlowFraction.size(), 4u);
    const double fanAtMinimum = 500.0 * (0.0013 + 0.1470 * 0.3 + 0.9506 * 0.09 - 0.0998 * 0.027); // 64.13 W

    // Cooling 992.92 W at 24 C, outdoor 30 C: at the minimum air (0.15 m3/s)
    // the outside air is 2/3 of it: mixed 28 C, W 0.0093 / 3 + 2 x 0.010649 / 3
    // = 0.0101993; v = 287.042 x 301.15 x (1 + 1.607858 x 0.0101993) / 101325
    // = 0.867114 m3/kg; m cp = 0.15 / 0.867114 x (1006 + 1860 x 0.0101993) =
    // 177.307 W/K, at 12.8 C it gives 177.307 x 11.2 = 1985.84 W: it runs
    // half the hour. Fan 0.5 x 64.13 W; outside air 0.5 x 177.307 x 2/3 x 6
    // = 354.61 W; the coil 992.92 + 354.61 + 32.06.
    EXPECT_NEAR(r.supplyFlowFraction[0], 0.5 * 0.3, 1e-4);
    EXPECT_NEAR(r.fanPower[0], 0.5 * fanAtMinimum, 0.02);
    EXPECT_NEAR(r.outsideAirLoad[0], 354.61, 0.15);
    EXPECT_NEAR(r.coolingCoil[0], 992.92 + 354.61 + 0.5 * fanAtMinimum, 0.2);
    EXPECT_NEAR(r.supplyTemperature[0], 12.8, 1e-9); // while it runs
    // Heating 500 W: a share of the hour at the minimum air, the supply at its warm limit.
    EXPECT_GT(r.supplyFlowFraction[1], 0.0);
    EXPECT_LT(r.supplyFlowFraction[1], 0.3);
    EXPECT_NEAR(r.fanPower[1], fanAtMinimum * r.supplyFlowFraction[1] / 0.3, 1e-9);
    EXPECT_NEAR(r.supplyTemperature[1], 40.6, 1e-9);
    // Heating 5000 W: above the minimum the air follows the load the whole hour, as the fan that runs on.
    for (const auto series : {&SystemResults::supplyFlowFraction, &SystemResults::supplyTemperature,
             &SystemResults::fanPower, &SystemResults::heatingCoil, &SystemResults::outsideAirLoad})
        EXPECT_DOUBLE_EQ((r.*series)[2], (runsOn.*series)[2]);
    EXPECT_GT(r.supplyFlowFraction[2], 0.3);
    // The deadband: the fan is off, no outside air, no air.
    EXPECT_EQ(r.fanPower[3], 0.0);
    EXPECT_EQ(r.outsideAirLoad[3], 0.0);
    EXPECT_EQ(r.supplyFlowFraction[3], 0.0);
    EXPECT_GT(runsOn.fanPower[3], 0.0);

    for (std::size_t h = 0; h < 4; ++h) {
        SCOPED_TRACE(h);
        EXPECT_LE(r.fanPower[h], runsOn.fanPower[h]);
        EXPECT_NEAR(r.unmet[h], 0.0, 1e-6);
        EXPECT_NEAR(r.zoneLoadMet[h], runsOn.zoneLoadMet[h], 1e-6);
        EXPECT_NEAR(r.coolingCoil[h] - r.heatingCoil[h], r.zoneLoadMet[h] + r.outsideAirLoad[h] + r.fanHeat[h], 1e-6);
    }
    EXPECT_LT(r.fanPower[0], runsOn.fanPower[0]);
    EXPECT_LT(r.fanPower[1], runsOn.fanPower[1]);
}

// Windows that carry a mild hour's cooling lock the unit's cooling out: its
// air stays at the minimum (its fan and outside air carried by the windows
// too); the hot hour they stay shut and the air rises with the load.
TEST(UnitVariableAir, OpenWindowsHoldTheAirAtItsMinimum)
{
    VariableUnit fx;
    fx.weather = fixtures::weatherHours({18.0, 30.0}, 12.0);
    SpaceResults& z = fx.loads.spaces[0];
    z.coolingLoad = {4000.0, 5000.0}; // by the load alone the air would be 0.55 of design
    z.heatingLoad = {0.0, 0.0};
    z.airTemperature = {25.0, 25.0};
    fx.system.naturalVentilation.method = NaturalVentilation::Method::airChange;
    fx.system.naturalVentilation.airChanges = 8.0;
    fx.system.naturalVentilation.volume = 300.0;
    const SystemResults r = simulateSystem(fx.system, fx.loads, fx.weather);
    EXPECT_GT(r.naturalVentilation[0], 0.0);
    EXPECT_EQ(r.coolingElectric[0], 0.0);
    EXPECT_DOUBLE_EQ(r.supplyFlowFraction[0], 0.3);
    EXPECT_NEAR(r.fanHeat[0], 500.0 * (0.0013 + 0.1470 * 0.3 + 0.9506 * 0.09 - 0.0998 * 0.027), 1e-9);
    EXPECT_EQ(r.naturalVentilation[1], 0.0);
    EXPECT_GT(r.supplyFlowFraction[1], 0.3);
    EXPECT_NEAR(r.supplyTemperature[1], 12.8, 0.01);
    for (std::size_t h = 0; h < 2; ++h) {
        SCOPED_TRACE(h);
        EXPECT_NEAR(r.unmet[h], 0.0, 1e-6);
        EXPECT_NEAR(r.coolingCoil[h] - r.heatingCoil[h] + r.naturalVentilation[h],
            r.zoneLoadMet[h] + r.outsideAirLoad[h] + r.fanHeat[h], 1e-6);
    }
}

// The DX coil runs at the hour's air: its EIR by its flow-fraction curve at
// the unit's mass flow over the coil's rated one (here EIR x (2 - ff)).
TEST(UnitVariableAir, DxCoilSeesTheHoursAir)
{
    VariableUnit fx;
    const SystemResults plain = simulateSystem(fx.system, fx.loads, fx.weather);
    fx.system.coolingCoil.eirFF = curveOf(static_cast<int>(CurveForm::linear), {2.0, -1.0});
    const SystemResults byFlow = simulateSystem(fx.system, fx.loads, fx.weather);
    // Hour 1 at half the design air: 0.25 m3/s at 0.862016 m3/kg (worked above).
    const double ff = 0.25 / 0.862016 / rateCoil(fx.system.coolingCoil).massFlow;
    EXPECT_LT(ff, 0.5);
    EXPECT_NEAR(byFlow.coolingElectric[0] / plain.coolingElectric[0], 2.0 - ff, 1e-4);
    EXPECT_NEAR(byFlow.coolingCoil[0], plain.coolingCoil[0], 1e-9);
}

// The flow by mode (W/K of the design air 600): the cooling rises to hold
// 12.8 C, the heating stays at the minimum until the supply reaches 40.6 C;
// the supply on the wrong side of the zone takes all the air.
TEST(UnitVariableAir, FlowFractionFollowsTheSequence)
{
    struct Case
    {
        double load, zone, expected;
    };
    for (const Case c : {Case{0.0, 24.0, 0.3}, Case{600.0, 24.0, 0.3}, Case{3360.0, 24.0, 0.5},
             Case{10000.0, 24.0, 1.0}, Case{-1000.0, 21.0, 0.3}, Case{-5880.0, 21.0, 0.5}, Case{-20000.0, 21.0, 1.0},
             Case{500.0, 12.0, 1.0}, Case{-500.0, 41.0, 1.0}}) {
        SCOPED_TRACE(c.load);
        EXPECT_NEAR(unitFlowFraction(c.load, c.zone, 600.0, 0.3, 12.8, 40.6), c.expected, 1e-12);
    }
}

} // namespace
} // namespace zefsim::engine
