// The air-side system types and zone equipment worked by hand: the decks of
// the multizone and dual-duct systems, baseboards of both controls on a
// packaged unit and in a VAV zone, the packaged unit's economiser, a packaged
// VAV heating with its heat pump, and a block charge's holiday hours.
#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include <gtest/gtest.h>

#include "HvacFixtures.h"
#include "engine/Economics.h"
#include "engine/Hvac.h"
#include "engine/HvacRun.h"
#include "engine/Psychrometrics.h"
#include "engine/VavSystem.h"

namespace zefsim::engine {
namespace {

using namespace fixtures;

WeatherYear weatherOf(const std::vector<double>& dryBulbs) { return weatherHours(dryBulbs, 5.0); }

// One zone with a load an hour (W, cooling positive) at the given air temperatures.
LoadsResults oneZone(const std::vector<double>& loads, const std::vector<double>& temperatures)
{
    LoadsResults r;
    SpaceResults& s = r.spaces.emplace_back();
    s.name = "Z1";
    for (double l : loads) {
        s.coolingLoad.push_back(std::max(0.0, l));
        s.heatingLoad.push_back(std::max(0.0, -l));
    }
    s.airTemperature = temperatures;
    return r;
}

HeatingCoil coil(HeatingSource source, double capacity)
{
    HeatingCoil c;
    c.name = "coil";
    c.source = source;
    c.capacity = capacity;
    return c;
}

VavSystem dualDeckOf(SystemType type)
{
    VavSystem s;
    s.name = "MZ-1";
    s.type = static_cast<int>(type);
    s.supplyTemperature = kTs;
    s.hotDeckTemperature = 35.0;
    s.returnHumidityRatio = kWr;
    s.supplyFan = {"MZ-1 FAN", 1.0, 750.0, 0.6};
    s.minOutsideAirFlow = 0.2;
    s.chilledWaterCapacity = 100000.0;
    s.dxCoil.name = "MZ-1 DX";
    s.dxCoil.ratedCapacity = 30000.0;
    s.dxCoil.ratedAirFlow = 1.6;
    s.preheat = coil(HeatingSource::hotWater, 50000.0);
    VavZone z;
    z.maxFlow = 1.0;
    s.zones.push_back(z);
    return s;
}

// Each zone mixes the decks to the supply temperature its load asks: a
// cooling hour in summer, a heating hour in winter; the coils of the decks
// carry the mixed air (outside air and the fan's heat) to their temperatures.
TEST(SystemTypes, DualDeckZonesMixTheDecksAsWorkedByHand)
{
    for (SystemType type : {SystemType::MZS, SystemType::DDS, SystemType::PMZS}) {
        SCOPED_TRACE(systemTypeName(static_cast<int>(type)));
        const VavResults r =
            simulateVavSystem(dualDeckOf(type), oneZone({6000, -4000}, {24, 21}), weatherOf({30, -10}));
        const double c = rhoCp(), fanRise = 750.0 / 0.6 / c; // 1 m3/s through the fan
        // Hour 1: 6 kW at 24 C asks 24 - 6000 / c; the entering air is 24 +
        // 0.2 (30 - 24) + the fan's rise.
        const double te0 = 24 + 0.2 * 6 + fanRise, supply0 = 24 - 6000 / c, x0 = (35 - supply0) / (35 - kTs);
        const VavZoneResults& z = r.zones[0];
        EXPECT_NEAR(z.coldDeckFraction[0], x0, 1e-9);
        EXPECT_NEAR(z.airCooling[0], 6000, 1e-6);
        EXPECT_NEAR(z.unmet[0], 0, 1e-6);
        EXPECT_NEAR(r.preheat[0], c * (1 - x0) * (35 - te0), 1e-6); // the hot deck heats its share
        if (type != SystemType::PMZS) { // a water coil meets its need; a DX coil by its own model
            EXPECT_NEAR(r.coolingCoil[0], c * x0 * (te0 - kTs), 1e-6);
        }
        // Hour 2: 4 kW of heating at 21 C asks 21 + 4000 / c of the decks.
        const double te1 = 21 + 0.2 * -31 + fanRise, x1 = (35 - (21 + 4000 / c)) / (35 - kTs);
        EXPECT_NEAR(z.coldDeckFraction[1], x1, 1e-9);
        EXPECT_NEAR(z.airCooling[1], -4000, 1e-6);
        EXPECT_NEAR(r.preheat[1], c * (1 - x1) * (35 - te1), 1e-6);
        // The mixed air (15.8 C) is still above the cold deck: its share is
        // cooled and the hot deck's heated, the multizone's price for mixing.
        if (type != SystemType::PMZS) {
            EXPECT_NEAR(r.coolingCoil[1], c * x1 * (te1 - kTs), 1e-6);
        }
        // The air handler's balance, every hour.
        for (std::size_t h = 0; h < 2; ++h)
            EXPECT_NEAR(r.coolingCoil[h] - r.preheat[h] + r.coolingShortfall[h],
                z.airCooling[h] + r.outsideAirLoad[h] + r.fanHeat[h], 1e-6)
                << h;
        EXPECT_NEAR(r.fanPower[0], 1250, 1e-9); // constant volume
    }
}

// A dual-duct system with its own hot-deck fan (0.5 kW at 1 m3/s): the supply
// fan moves the cold deck's air, the hot-deck fan the hot deck's, each (by
// its curve, here in proportion to its air) at its power per unit of air and
// warming its own deck's air; the hour balances.
TEST(SystemTypes, DualFanDualDuctRunsEachDecksFanAsWorkedByHand)
{
    VavSystem dual = dualDeckOf(SystemType::DDS);
    dual.supplyFan.partLoad = proportionalFanCurve();
    dual.hotDeckFan = {"MZ-1 HOT FAN", 1.0, 500.0, 0.5};
    dual.hotDeckFan.partLoad = proportionalFanCurve();
    const VavResults r = simulateVavSystem(dual, oneZone({6000, -4000}, {24, 21}), weatherOf({30, -10}));
    const double c = rhoCp(), coldRise = 1250.0 / c, hotRise = 1000.0 / c;
    // Hour 1: the mixed air 24 + 0.2 (30 - 24); the zone asks 24 - 6000 / c of the decks.
    const double mixed = 24 + 0.2 * 6, supply = 24 - 6000 / c, x = (35 - supply) / (35 - kTs);
    const VavZoneResults& z = r.zones[0];
    EXPECT_NEAR(z.coldDeckFraction[0], x, 1e-9);
    EXPECT_NEAR(z.airCooling[0], 6000, 1e-6);
    EXPECT_NEAR(r.fanPower[0], 1250 * x + 1000 * (1 - x), 1e-6);
    EXPECT_NEAR(r.fanHeat[0], r.fanPower[0], 1e-6); // motors in the air
    EXPECT_NEAR(r.preheat[0], c * (1 - x) * (35 - (mixed + hotRise)), 1e-6);
    EXPECT_NEAR(r.coolingCoil[0], c * x * (mixed + coldRise - kTs), 1e-6);
    // Hour 2: heating; every hour the air handler balances and the fans are on the electricity.
    EXPECT_NEAR(z.airCooling[1], -4000, 1e-6);
    for (std::size_t h = 0; h < 2; ++h) {
        EXPECT_NEAR(r.coolingCoil[h] - r.preheat[h] + r.coolingShortfall[h],
            z.airCooling[h] + r.outsideAirLoad[h] + r.fanHeat[h], 1e-6)
            << h;
        EXPECT_NEAR(r.electric[h], r.fanPower[h] + r.heatingElectric[h] + r.coolingElectric[h], 1e-6) << h;
    }
}

// Each deck's fan follows its own part-load curve: the hot-deck fan given
// 0.2 + 0.8 x^2 of its 1 kW at its deck's share x of 1 m3/s, the cold-deck
// fan at full power (its curve 1); each fan's heat warms its own deck, so the
// hot deck's coil heats the mixed air plus that fan's heat per unit of its
// air to 35 C, and the hour still balances.
TEST(SystemTypes, DualFanDecksFollowTheirOwnPartLoadCurves)
{
    VavSystem dual = dualDeckOf(SystemType::DDS);
    dual.hotDeckFan = {"MZ-1 HOT FAN", 1.0, 500.0, 0.5};
    dual.hotDeckFan.partLoad.type = 3; // quadratic
    dual.hotDeckFan.partLoad.c = {0.2, 0.0, 0.8, 0, 0, 0};
    const VavResults r = simulateVavSystem(dual, oneZone({6000, -4000}, {24, 21}), weatherOf({30, -10}));
    const double c = rhoCp();
    const double mixed = 24 + 0.2 * 6, supply = 24 - 6000 / c, x = (35 - supply) / (35 - kTs);
    const double hotFlow = 1 - x, hotPower = 1000 * (0.2 + 0.8 * hotFlow * hotFlow);
    const VavZoneResults& z = r.zones[0];
    EXPECT_NEAR(z.coldDeckFraction[0], x, 1e-9);
    EXPECT_NEAR(r.fanPower[0], 1250 + hotPower, 1e-6);
    EXPECT_LT(hotPower, 1000.0 * hotFlow); // less than in proportion to its air at this share (0.28)
    EXPECT_NEAR(r.preheat[0], c * hotFlow * (35 - mixed) - hotPower, 1e-6);
    EXPECT_NEAR(r.coolingCoil[0], c * x * (mixed - kTs) + 1250, 1e-6);
    for (std::size_t h = 0; h < 2; ++h)
        EXPECT_NEAR(r.coolingCoil[h] - r.preheat[h] + r.coolingShortfall[h],
            z.airCooling[h] + r.outsideAirLoad[h] + r.fanHeat[h], 1e-6)
            << h;
}

HvacSystem packagedUnit()
{
    HvacSystem s = fixtures::packagedUnit("PSZ-1", 0.2, 15000.0, 0.8);
    s.heatingCoil = coil(HeatingSource::furnace, 20000.0);
    s.heatingCoil.efficiency = 0.8;
    return s;
}

// Thermostatic baseboards meet the heating up to their rating and the unit
// the rest; outdoor-reset baseboards give their share of the rating by the
// outdoor temperature whatever the zone asks, and the unit cools it away.
TEST(SystemTypes, BaseboardsHeatTheZoneBeforeTheUnit)
{
    HvacSystem s = packagedUnit();
    s.baseboard.heater = coil(HeatingSource::electric, 1500.0);
    const auto loads = oneZone({-2000, -1000, 1000}, {21, 21, 24});
    const auto weather = weatherOf({0.25, 0.25, 0.25});
    const SystemResults r = simulateSystem(s, loads, weather);
    EXPECT_NEAR(r.baseboard[0], 1500, 1e-9);
    EXPECT_NEAR(r.baseboard[1], 1000, 1e-9);
    EXPECT_NEAR(r.baseboard[2], 0, 1e-9);
    // Outdoor reset: 0.25 C is halfway from -17.8 C (full) to 18.3 C (none).
    s.baseboard.outdoorReset = true;
    const SystemResults reset = simulateSystem(s, loads, weather);
    for (std::size_t h = 0; h < 3; ++h) {
        EXPECT_NEAR(reset.baseboard[h], 750, 1e-9) << h;
        // The zone's balance and the unit's: met + unmet = load; coils = met
        // + baseboard heat + outside air + fan heat.
        EXPECT_NEAR(reset.zoneLoadMet[h] + reset.unmet[h], reset.zoneLoad[h], 1e-9);
        EXPECT_NEAR(reset.coolingCoil[h] - reset.heatingCoil[h],
            reset.zoneLoadMet[h] + reset.baseboard[h] + reset.outsideAirLoad[h] + reset.fanHeat[h], 1e-6);
        EXPECT_NEAR(reset.heatingElectric[h], 750, 1e-9); // the furnace's auxiliaries are none
    }
    // The baseboards' electricity is space heating on the meters.
    HvacModel m;
    m.singleZone = {s};
    const HvacRunResults run = simulateHvac(m, loads, weather);
    EXPECT_NEAR(run.meters.hourly(Fuel::electricity, EndUse::spaceHeating)[2], 750, 1e-9);

    // In a VAV zone: a hot-water baseboard meets the heating; the box stays at its minimum without reheat.
    VavSystem v = dualDeckOf(SystemType::VAVS);
    v.zones[0].minFlowFraction = 0.3;
    v.zones[0].reheat = coil(HeatingSource::hotWater, 20000.0);
    v.zones[0].baseboard.heater = coil(HeatingSource::hotWater, 10000.0);
    const VavResults vr = simulateVavSystem(v, oneZone({-3000}, {21}), weatherOf({-5}));
    const double minimumCooling = rhoCp() * 0.3 * (21 - kTs);
    EXPECT_NEAR(vr.zones[0].baseboard[0], 3000, 1e-9);
    EXPECT_NEAR(vr.zones[0].reheat[0], minimumCooling, 1e-6); // the minimum air's cooling only
    EXPECT_NEAR(vr.zones[0].unmet[0], 0, 1e-6);
    EXPECT_NEAR(vr.hotWater[0], 3000 + minimumCooling + vr.preheat[0], 1e-6);
}

// A zone's exhaust fan runs with the unit's fan, a cycling fan's share of
// the hour included; its power is the unit's fan energy, its heat leaves.
TEST(SystemTypes, ZoneExhaustFanRunsWithTheUnit)
{
    HvacSystem s = packagedUnit();
    s.exhaustFanPower = 300.0;
    const auto loads = oneZone({2000, 0}, {24, 24});
    const SystemResults r = simulateSystem(s, loads, weatherOf({30, 30}));
    EXPECT_NEAR(r.fanPower[0], 500 + 300, 1e-9);
    EXPECT_NEAR(r.fanHeat[0], 500, 1e-9);
    EXPECT_NEAR(r.electric[0], r.fanPower[0] + r.coolingElectric[0], 1e-6);
    s.fanCycles = true;
    const SystemResults cycling = simulateSystem(s, loads, weatherOf({30, 30}));
    ASSERT_GT(cycling.fanHeat[0], 0);
    EXPECT_NEAR(cycling.fanPower[0], cycling.fanHeat[0] / 500 * 800, 1e-6); // the same share of the hour
    EXPECT_NEAR(cycling.fanPower[1], 0, 1e-12); // no load: off
}

// The zone's latent gain comes back to the unit in its return air: held
// steady, the cooling coil removes as much moisture as the gain adds (no
// outside air brings any), and the zone's air settles above the supply air.
TEST(SystemTypes, CoilRemovesTheMoistureTheZoneGains)
{
    HvacSystem s = packagedUnit();
    s.outsideAirFraction = 0.0;
    const std::size_t hours = 48;
    LoadsResults loads = oneZone(std::vector<double>(hours, 4000.0), std::vector<double>(hours, 24.0));
    loads.spaces[0].latentGain.assign(hours, 800.0f);
    const SystemResults r = simulateSystem(s, loads, weatherOf(std::vector<double>(hours, 30.0)));
    const std::size_t last = hours - 1;
    EXPECT_NEAR(r.coolingCoilTotal[last] - r.coolingCoil[last], 800.0, 0.02 * 800.0);
    EXPECT_GT(r.returnHumidityRatio[last], 0.005);
    EXPECT_LT(r.returnHumidityRatio[last], psychro::saturationHumidityRatio(24.0));
    // So does a VAV system's chilled-water coil, and a dual-deck system's cold deck.
    for (SystemType type : {SystemType::VAVS, SystemType::MZS}) {
        VavSystem v = dualDeckOf(type);
        v.minOutsideAirFlow = 0.0;
        const VavResults vr = simulateVavSystem(v, loads, weatherOf(std::vector<double>(hours, 30.0)));
        EXPECT_NEAR(vr.coolingCoilTotal[last] - vr.coolingCoil[last], 800.0, 0.02 * 800.0) << systemTypeName(int(type));
    }
    // Without latent gains from the loads, the fixed return humidity ratio.
    const SystemResults dry = simulateSystem(s, oneZone({4000}, {24}), weatherOf({30}));
    EXPECT_DOUBLE_EQ(dry.returnHumidityRatio[0], s.returnHumidityRatio);
}

// With a dry-bulb economiser the unit meets a cooling load with outside air
// alone below its limit, and keeps to its minimum above it.
TEST(SystemTypes, PackagedEconomiserCoolsWithOutsideAirBelowItsLimit)
{
    HvacSystem s = packagedUnit();
    s.economiser = true;
    s.economiserLimit = 18.3;
    const SystemResults r = simulateSystem(s, oneZone({2000, 5000, 2000}, {24, 24, 24}), weatherOf({10, 18, 20}));
    // 10 C: f cr (24 - 10) = 2000 + 500 W of fan heat.
    ASSERT_GT(r.outsideAirFraction[0], 0.2);
    ASSERT_LT(r.outsideAirFraction[0], 1.0);
    EXPECT_NEAR(r.coolingCoil[0], 0, 1e-6);
    EXPECT_NEAR(r.unmet[0], 0, 1e-6);
    EXPECT_NEAR(-r.outsideAirLoad[0], 2000 + 500, 1e-6);
    EXPECT_NEAR(r.coolingElectric[0], 0, 1e-9);
    // 18 C: all of the air outside air, which falls short; the coil does the rest.
    EXPECT_NEAR(r.outsideAirFraction[1], 1.0, 1e-12);
    EXPECT_GT(r.coolingCoil[1], 0);
    // 20 C: above the limit, the minimum.
    EXPECT_NEAR(r.outsideAirFraction[2], 0.2, 1e-12);
    for (std::size_t h = 0; h < 3; ++h)
        EXPECT_NEAR(r.coolingCoil[h] - r.heatingCoil[h], r.zoneLoadMet[h] + r.outsideAirLoad[h] + r.fanHeat[h], 1e-6);
}

// An enthalpy economiser takes outside air cooler than the zone only while
// its enthalpy is below the zone air's: cool, humid air (18 C saturated) is
// kept out where a dry-bulb economiser takes it; cool, dry air is taken.
TEST(SystemTypes, EnthalpyEconomiserKeepsHumidAirOut)
{
    HvacSystem s = packagedUnit();
    s.economiser = true;
    s.economiserLimit = 18.3;
    WeatherYear w = weatherOf({18, 18});
    w.hours[0].dewPoint = 18.0; // 0.0130 kg/kg, 51 kJ/kg: above the zone air's 48 kJ/kg at 24 C and 0.0093
    w.hours[1].dewPoint = 0.0;
    const auto loads = oneZone({2000, 2000}, {24, 24});
    const SystemResults dryBulb = simulateSystem(s, loads, w);
    EXPECT_GT(dryBulb.outsideAirFraction[0], 0.2);
    s.enthalpyEconomiser = true;
    const SystemResults enthalpy = simulateSystem(s, loads, w);
    EXPECT_NEAR(enthalpy.outsideAirFraction[0], 0.2, 1e-12);
    EXPECT_GT(enthalpy.coolingCoil[0], 0);
    EXPECT_NEAR(enthalpy.outsideAirFraction[1], dryBulb.outsideAirFraction[1], 1e-12);
    EXPECT_GT(enthalpy.outsideAirFraction[1], 0.2);
}

// A packaged VAV system heats its air with its heat pump, with resistance heat
// below the compressor's lockout; both on the meters.
TEST(SystemTypes, PackagedVavHeatsWithItsHeatPump)
{
    VavSystem v = dualDeckOf(SystemType::PVAVS);
    v.zones[0].minFlowFraction = 0.3;
    v.heatPumpHeating = true;
    v.heatPump.name = "PVAV heat pump";
    v.heatPump.ratedCapacity = 20000.0;
    v.heatPump.ratedCop = 3.0;
    v.heatPump.supplementaryCapacity = 20000.0;
    const VavResults r = simulateVavSystem(v, oneZone({0, 0}, {21, 21}), weatherOf({-5, -25}));
    // Hour 1: the compressor heats at a COP of 3; hour 2 (below -17.8 C): resistance heat only.
    EXPECT_GT(r.preheat[0], 0);
    EXPECT_NEAR(r.heatingElectric[0], r.preheat[0] / 3.0, 1e-6);
    EXPECT_NEAR(r.supplementaryElectric[0], 0, 1e-9);
    EXPECT_NEAR(r.supplementaryElectric[1], r.preheat[1], 1e-6);
    HvacModel m;
    m.vav = {v};
    const HvacRunResults run = simulateHvac(m, oneZone({0, 0}, {21, 21}), weatherOf({-5, -25}));
    EXPECT_NEAR(run.meters.hourly(Fuel::electricity, EndUse::heatPumpSupplemental)[1], r.preheat[1], 1e-6);
}

// A fan-coil system: a unit in each zone, each cooling with its chilled-water
// coil and heating with its hot-water coil; the system adds its units' hours.
TEST(SystemTypes, FanCoilUnitsCoolAndHeatWithWaterAsWorkedByHand)
{
    ZonalSystem fc;
    fc.name = "FC-1";
    fc.type = static_cast<int>(SystemType::FC);
    for (std::size_t z = 0; z < 2; ++z) {
        HvacSystem u = packagedUnit();
        u.type = fc.type;
        u.zone = z;
        u.outsideAirFraction = 0.0;
        u.chilledWaterCapacity = 10000.0;
        u.heatingCoil = coil(HeatingSource::hotWater, 8000.0);
        fc.units.push_back(u);
    }
    LoadsResults loads = oneZone({3000, -2000}, {24, 21});
    loads.spaces.push_back(oneZone({1000, 20000}, {24, 24}).spaces.front());
    const SystemResults r = simulateZonalSystem(fc, loads, weatherOf({30, -5}));
    // Hour 1: 3000 + 1000 W of load and 2 x 500 W of fan heat on the coils,
    // no outside air; the return air at 24 C and 0.0093 dries only below its
    // dew point (13.1 C): the coils leave the air at 24 + 1 - 3500 / (0.5 cr)
    // and 24 + 1 - 1500 / (0.5 cr), both above it, so all sensible.
    EXPECT_NEAR(r.coolingCoil[0], 3000 + 1000 + 1000, 1e-6);
    EXPECT_NEAR(r.chilledWater[0], r.coolingCoilTotal[0], 1e-9);
    EXPECT_NEAR(r.coolingCoilTotal[0], r.coolingCoil[0], 1e-6);
    EXPECT_NEAR(r.coolingElectric[0], 0, 1e-9); // the chiller's, not the unit's
    EXPECT_NEAR(r.fanPower[0], 1000, 1e-9);
    // Hour 2: the first unit heats 2000 + ... less its fan's 500 W; the second
    // cools 20000 + 500 W with its 10 kW coil, the rest unmet.
    EXPECT_NEAR(r.heatingCoil[1], 2000 - 500, 1e-6);
    EXPECT_NEAR(r.hotWater[1], 1500, 1e-6);
    EXPECT_NEAR(r.chilledWater[1], 10000, 1e-6);
    EXPECT_NEAR(r.unmet[1], 20500 - r.coolingCoil[1], 1e-6);
    EXPECT_EQ(r.unmetHours, 1);
    for (std::size_t h = 0; h < 2; ++h) {
        EXPECT_NEAR(r.zoneLoadMet[h] + r.unmet[h], r.zoneLoad[h], 1e-6);
        EXPECT_NEAR(r.coolingCoil[h] - r.heatingCoil[h], r.zoneLoadMet[h] + r.outsideAirLoad[h] + r.fanHeat[h], 1e-6);
    }
}

// Water-loop heat pumps: a unit cooling puts its heat and its compressor's
// power into the loop; a unit heating takes its heat less its power from it;
// the loop's net heat goes to the fluid cooler or is made up by hot water.
// The units see the loop, not the outdoor air: at -30 C outdoors, below an
// air-source unit's lockout, the compressors still heat.
TEST(SystemTypes, WaterLoopHeatPumpsShareTheirLoop)
{
    ZonalSystem hp;
    hp.name = "HP-1";
    hp.type = static_cast<int>(SystemType::HP);
    hp.loopCoolerEir = 0.02;
    hp.loopPumpPower = 150.0;
    for (std::size_t z = 0; z < 2; ++z) {
        HvacSystem u = packagedUnit();
        u.type = hp.type;
        u.zone = z;
        u.outsideAirFraction = 0.0;
        u.waterLoop = true;
        u.heatPumpHeating = true;
        u.heatPump.name = "HP";
        u.heatPump.ratedCapacity = 15000.0;
        u.heatPump.ratedCop = 4.0;
        u.heatPump.supplementaryCapacity = 5000.0;
        hp.units.push_back(u);
    }
    LoadsResults loads = oneZone({4000, 4000}, {24, 24});
    loads.spaces.push_back(oneZone({-3000, -14000}, {21, 21}).spaces.front());
    const SystemResults r = simulateZonalSystem(hp, loads, weatherOf({-30, -30}));
    // The heating unit: 3000 and 14000 W less its fan's 500 W, at a COP of 4.
    EXPECT_NEAR(r.heatingCoil[0], 2500, 1e-6);
    EXPECT_NEAR(r.heatingElectric[0], 2500 / 4.0, 1e-6);
    EXPECT_NEAR(r.heatingCoil[1], 13500, 1e-6);
    for (std::size_t h = 0; h < 2; ++h) {
        EXPECT_NEAR(r.supplementaryElectric[h], 0, 1e-9);
        const double net = r.coolingCoilTotal[h] + r.coolingElectric[h] - (r.heatingCoil[h] - r.heatingElectric[h]);
        EXPECT_NEAR(r.loopHeat[h], net, 1e-6) << h;
        EXPECT_NEAR(r.heatRejectionElectric[h], 0.02 * std::max(0.0, net), 1e-9) << h;
        EXPECT_NEAR(r.hotWater[h], std::max(0.0, -net), 1e-6) << h;
    }
    EXPECT_GT(r.loopHeat[0], 0); // more rejected than taken: the fluid cooler runs
    EXPECT_LT(r.loopHeat[1], 0); // more taken: the plant makes it up
    // On the meters: the fluid cooler as heat rejection, the make-up as hot water asked of the plant.
    HvacModel m;
    m.zonal = {hp};
    m.plant.boilers.push_back({"loop boiler", 50000.0});
    const HvacRunResults run = simulateHvac(m, loads, weatherOf({-30, -30}));
    EXPECT_NEAR(run.meters.hourly(Fuel::electricity, EndUse::heatRejection)[0], r.heatRejectionElectric[0], 1e-9);
    EXPECT_NEAR(run.hotWaterDemand[1], r.hotWater[1], 1e-9);
    // The loop's pump runs with the units' fans, on the pumps' meter.
    EXPECT_NEAR(r.pumpElectric[0], 150.0, 1e-12);
    EXPECT_NEAR(run.meters.hourly(Fuel::electricity, EndUse::pumps)[1], 150.0, 1e-12);
}

// A changeover unit heats through its boxes while its zones ask for heat in
// all: each box takes the warm air that meets its zone; its fan runs at full
// flow whatever the boxes take (the rest bypasses them).
TEST(SystemTypes, ChangeoverUnitHeatsThroughItsBoxesAsWorkedByHand)
{
    VavSystem v = dualDeckOf(SystemType::CBVAV);
    v.changeover = v.constantFan = true;
    v.heatingSupplyTemperature = 40.0;
    v.zones[0].minFlowFraction = 0.1;
    v.minOutsideAirFlow = 0.1;
    v.preheat = coil(HeatingSource::electric, 50000.0);
    const VavResults r = simulateVavSystem(v, oneZone({-3000, 2000}, {21, 24}), weatherOf({0, 30}));
    const double c = rhoCp();
    // Hour 1: 3000 W at 21 C by air at 40 C.
    const double flow = 3000 / (c * 19);
    EXPECT_EQ(r.heatingMode[0], 1.0);
    EXPECT_NEAR(r.zones[0].flow[0], flow, 1e-12);
    EXPECT_NEAR(r.zones[0].airCooling[0], -3000, 1e-6);
    EXPECT_NEAR(r.fanPower[0], 1250, 1e-9); // at full flow
    const double f = 0.1 / flow, te = 21 + f * (0 - 21) + 1250 / (c * flow);
    EXPECT_NEAR(r.preheat[0], c * flow * (40 - te), 1e-6);
    EXPECT_NEAR(r.heatingElectric[0], r.preheat[0], 1e-6);
    // Hour 2: cooling, as a VAV box.
    EXPECT_EQ(r.heatingMode[1], 0.0);
    EXPECT_NEAR(r.zones[0].flow[1], 2000 / (c * (24 - kTs)), 1e-12);
    EXPECT_NEAR(r.fanPower[1], 1250, 1e-9);
    for (std::size_t h = 0; h < 2; ++h)
        EXPECT_NEAR(r.coolingCoil[h] - r.preheat[h] + r.coolingShortfall[h],
            r.zones[0].airCooling[h] + r.outsideAirLoad[h] + r.fanHeat[h], 1e-6);
}

// A direct evaporative cooler brings the air entering it toward its wet
// bulb by its effectiveness: the most it can cool, and no more than asked;
// above its outdoor limit it does not run.
TEST(SystemTypes, EvaporativeCoolerAsWorkedByHand)
{
    HvacSystem s = packagedUnit();
    s.type = static_cast<int>(SystemType::EVAP_COOL);
    s.outsideAirFraction = 0.0;
    s.evaporative = HvacSystem::Evaporative::direct;
    s.directEffectiveness = 0.85;
    s.evaporativeLimit = 40.0;
    const SystemResults r = simulateSystem(s, oneZone({1000, 20000, 1000}, {24, 24, 24}), weatherOf({30, 30, 41}));
    // The return air at 24 C and 0.0093 warmed by the fan's 500 W.
    const double v = psychro::specificVolume(24.0, kWr);
    const double cr = 0.5 / v * (psychro::kCpAir + psychro::kCpVapour * kWr), te = 24 + 500 / cr;
    const double most = cr * 0.85 * (te - psychro::wetBulb(te, kWr));
    EXPECT_NEAR(r.coolingCoil[0], 1500, 1e-6); // 1000 W and the fan's heat
    EXPECT_NEAR(r.coolingCoil[1], most, 1e-6);
    EXPECT_NEAR(r.unmet[1], 20500 - most, 1e-6);
    EXPECT_NEAR(r.coolingCoil[2], 0, 1e-9); // 41 C outdoors: off
    EXPECT_NEAR(r.coolingElectric[0], 0, 1e-9);
}

// Boxes whose minimum flow is 0 take no air in an hour without load: the
// air handler idles (no fan, no coil) and the hour's figures stay numbers.
TEST(SystemTypes, AirHandlerIdlesWhenNoBoxTakesAir)
{
    VavSystem v = dualDeckOf(SystemType::VAVS);
    v.zones[0].minFlowFraction = 0.0;
    v.zones[0].reheat = coil(HeatingSource::hotWater, 20000.0);
    const VavResults r = simulateVavSystem(v, oneZone({0, 3000}, {22, 24}), weatherOf({10, 30}));
    EXPECT_EQ(r.flow[0], 0.0);
    EXPECT_EQ(r.fanPower[0], 0.0);
    EXPECT_EQ(r.coolingCoil[0], 0.0);
    EXPECT_EQ(r.outsideAirLoad[0], 0.0);
    EXPECT_EQ(r.coolingShortfall[0], 0.0);
    EXPECT_EQ(r.outsideAirFraction[0], 0.0);
    EXPECT_GT(r.flow[1], 0.0);
    EXPECT_GT(r.annualElectric, 0.0);
}

// A reset to the warmest zone: the supply rises until the warmest zone's box
// at its full flow just meets its load, within the reset's range.
TEST(SystemTypes, SupplyResetToTheWarmestZone)
{
    VavSystem v = dualDeckOf(SystemType::VAVS);
    v.warmestReset = true;
    v.maxResetTemperature = 20.0;
    v.zones.push_back(v.zones[0]);
    v.zones[1].zone = 1;
    for (VavZone& z : v.zones)
        z.minFlowFraction = 0.3;
    v.supplyFan.designFlow = 2.0;
    LoadsResults loads = oneZone({6000, 2000, 0}, {24, 24, 24});
    loads.spaces.push_back(oneZone({1000, 2000, 0}, {24, 24, 24}).spaces.front());
    const VavResults r = simulateVavSystem(v, loads, weatherOf({30, 30, 30}));
    const double c = rhoCp();
    // Hour 1: the first zone's 6 kW at 1 m3/s asks 24 - 6000 / c.
    EXPECT_NEAR(r.supplyTemperature[0], 24 - 6000 / c, 1e-9);
    EXPECT_NEAR(r.zones[0].flow[0], 1.0, 1e-9);
    EXPECT_NEAR(r.zones[0].airCooling[0], 6000, 1e-6);
    // Hour 2: both zones could take warmer air than the reset's top: 20 C.
    EXPECT_NEAR(r.supplyTemperature[1], 20.0, 1e-12);
    EXPECT_NEAR(r.zones[1].flow[1], 2000 / (c * 4), 1e-9);
    // Hour 3: no zone asks for cooling: the top of the range.
    EXPECT_NEAR(r.supplyTemperature[2], 20.0, 1e-12);
    for (std::size_t h = 0; h < 3; ++h)
        EXPECT_NEAR(r.coolingCoil[h] - r.preheat[h] + r.coolingShortfall[h],
            r.zones[0].airCooling[h] + r.zones[1].airCooling[h] + r.outsideAirLoad[h] + r.fanHeat[h], 1e-6);
}

// A curve fit used past its range (an EIR fit of the outdoor temperature
// that turns negative above 40 C): its value is taken as 0, never a negative
// energy, and the run names the curve once with the hours it was clamped.
TEST(SystemTypes, CurveOutOfItsRangeIsClampedAndNamedOnce)
{
    HvacSystem s = packagedUnit();
    s.coolingCoil.eirFT.name = "hot EIR fit";
    s.coolingCoil.eirFT.type = 6; // bi-linear of two temperatures (F): 1 at 95 F outdoors, 0 at 104 F
    s.coolingCoil.eirFT.c = {1.0 + 95.0 / 9.0, 0.0, 0.0, -1.0 / 9.0, 0.0, 0.0};
    HvacModel m;
    m.singleZone = {s};
    const auto loads = oneZone({5000, 5000, 5000}, {24, 24, 24});
    const HvacRunResults r = simulateHvac(m, loads, weatherOf({35, 45, 50}));
    const SystemResults& u = r.singleZone.front();
    EXPECT_GT(u.coolingElectric[0], 0);
    EXPECT_EQ(u.coolingElectric[1], 0); // 113 F: the fit gives -1, taken as 0
    EXPECT_EQ(u.coolingElectric[2], 0);
    ASSERT_EQ(r.cautions.size(), 1u);
    EXPECT_NE(r.cautions[0].find("curve hot EIR fit gave a negative value"), std::string::npos) << r.cautions[0];
    // A run without such hours has no caution; outside a run nothing is counted.
    EXPECT_TRUE(simulateHvac(m, loads, weatherOf({35, 35, 35})).cautions.empty());
    EXPECT_EQ(s.coolingCoil.eirFT.evaluateSi(0.0, 50.0), 0.0);
}

// A block charge on a schedule whose holiday day selects no hours: a
// holiday on a weekday takes its holiday day, not its weekday's.
TEST(SystemTypes, BlockChargesTakeTheHolidayDay)
{
    UtilityRate rate;
    rate.name = "TOU";
    BlockCharge bc;
    bc.name = "weekday";
    Schedule sch;
    for (int kind = 1; kind <= 5; ++kind)
        sch.days[std::size_t(kind)].fill(1.0); // Monday to Friday; holidays and weekends 0
    bc.schedule = sch;
    bc.runs.push_back({BlockType::energy, {kAllAbove}, {1.0}});
    rate.blockCharges.push_back(bc);
    const std::vector<double> use(8760, 1.0);
    // 1 January 2001 is a Monday: 23 weekdays in January.
    EXPECT_NEAR(priceYear(rate, use, 2001).months[0].blockCost, 23 * 24.0, 1e-9);
    EXPECT_NEAR(priceYear(rate, use, 2001, {1}).months[0].blockCost, 22 * 24.0, 1e-9);
    EXPECT_NEAR(priceYear(rate, use, 2001, {6}).months[0].blockCost, 23 * 24.0, 1e-9); // a Saturday
}

} // namespace
} // namespace zefsim::engine
