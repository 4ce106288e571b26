// The heat-recovery exchanger's controls, each against a hand-worked hour:
// run control by schedule and by the outside and exhaust air's temperature
// and enthalpy differences; temperature control and the capacity controls
// that cut the exchange back; frost control by preheating the outside air or
// the exhaust, or by cutting the exchange back; the purge's fan energy. Then
// a packaged unit whose frost preheat comes from its furnace, every hour
// balanced.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "engine/AirHeatRecovery.h"
#include "engine/Hvac.h"
#include "engine/Psychrometrics.h"

#include "HvacFixtures.h"

namespace zefsim::engine {
namespace {

// A sensible plate of 0.7 with pressure drops of 100 Pa (outside air) and
// 150 Pa (exhaust), 0.5 m3/s of outside air, fans of 0.5: at full exchange
// its fans draw 0.5 x 250 / 0.5 = 250 W.
AirHeatRecovery plate()
{
    AirHeatRecovery r;
    r.present = true;
    r.sensibleEffectiveness = 0.7;
    r.outsidePressure = 100.0;
    r.exhaustPressure = 150.0;
    return r;
}

RecoveryHour hourOf(double zoneLoad = -1000.0)
{
    RecoveryHour h;
    h.zoneLoad = zoneLoad;
    h.fanEfficiency = 0.5;
    return h;
}

const AirState kRoom{22.0, 0.008}; // dew point near 10.7 C: frost below 0 C

// Run control. -15 C against 22 C: 37 K apart, enthalpies some 55 kJ/kg
// apart; a humid 24 C against 22 C: 2 K apart but some 27 kJ/kg.
TEST(AirHeatRecoveryControls, RunControlBySchedulesAndDifferences)
{
    using Run = AirHeatRecovery::Run;
    const AirState winter{-15.0, 0.001}, muggy{24.0, 0.018};
    struct Case
    {
        const char* what;
        Run run;
        double threshold; // K
        std::size_t hour;
        AirState outside;
        bool running;
    };
    const Case cases[] = {
        {"when the fans run", Run::whenFansOn, 0, 0, winter, true},
        {"schedule on", Run::scheduled, 0, 0, winter, true},
        {"schedule off", Run::scheduled, 0, 1, winter, false},
        {"hours past the schedule's run as the fans do", Run::scheduled, 0, 5, winter, true},
        {"temperature difference 37 K over 30 K", Run::temperatureDifference, 30, 0, winter, true},
        {"temperature difference 37 K under 40 K", Run::temperatureDifference, 40, 0, winter, false},
        {"temperature difference 2 K under 5 K", Run::temperatureDifference, 5, 0, muggy, false},
        {"enthalpy difference 27 kJ/kg over 5 K x cp", Run::enthalpyDifference, 5, 0, muggy, true},
        {"enthalpy difference 55 kJ/kg over 50 K x cp", Run::enthalpyDifference, 50, 0, winter, true},
        {"enthalpy difference 55 kJ/kg under 60 K x cp", Run::enthalpyDifference, 60, 0, winter, false},
    };
    for (const Case& c : cases) {
        AirHeatRecovery r = plate();
        r.run = c.run;
        r.temperatureThreshold = c.threshold;
        r.schedule = {1, 0, 1};
        RecoveryHour h = hourOf();
        h.hour = c.hour;
        const RecoveryResult out = recoverHeat(r, c.outside, kRoom, 0.5, h);
        EXPECT_EQ(out.running, c.running) << c.what;
        const double full = c.outside.t + 0.7 * (kRoom.t - c.outside.t);
        EXPECT_NEAR(out.leaving.t, c.running ? full : c.outside.t, 1e-12) << c.what;
        EXPECT_NEAR(out.fanPower, c.running ? 250.0 : 0.0, 1e-9) << c.what;
    }
}

// Temperature and capacity control at 10 C outside: the full exchange gives
// 10 + 0.7 x 12 = 18.4 C. A fixed set point of 12.8 C holds it there
// (x = 2.8 / 8.4); the mixed air at 30 % outside air with 22 C return and a
// target of 19 C bounds the outside air at (19 - 0.7 x 22) / 0.3 = 12 C
// (x = 2 / 8.4); a target of 14 C stops the exchange. The capacity control
// sets what the fans still push through the core.
TEST(AirHeatRecoveryControls, TemperatureControlModulatesTheExchangeToItsSetPoint)
{
    using T = AirHeatRecovery::Temperature;
    using K = AirHeatRecovery::Capacity;
    const AirState cool{10.0, 0.005}, summer{32.0, 0.012}, winter{-15.0, 0.0007};
    struct Case
    {
        const char* what;
        T temperature;
        K capacity;
        AirState outside;
        double zoneLoad, mixedTarget, leavingT, fanPower;
    };
    const double x1 = 2.8 / 8.4, x2 = 2.0 / 8.4;
    const Case cases[] = {
        {"float: the full exchange", T::floating, K::bypassOutside, cool, 1000, 19, 18.4, 250},
        {"fixed set point, outside air bypassed", T::fixedSetpoint, K::bypassOutside, cool, 1000, 19, 12.8,
            0.5 * (100 * x1 + 150) / 0.5},
        {"fixed set point, exhaust bypassed", T::fixedSetpoint, K::bypassExhaust, cool, 1000, 19, 12.8,
            0.5 * (100 + 150 * x1) / 0.5},
        {"fixed set point, wheel slowed", T::fixedSetpoint, K::modulate, cool, 1000, 19, 12.8, 250},
        {"fixed set point, not reached in winter", T::fixedSetpoint, K::bypassOutside, winter, -1000, 19,
            -15 + 0.7 * 37, 250},
        {"fixed set point, cooling the outside air in summer", T::fixedSetpoint, K::bypassOutside, summer, 1000, 19,
            32 - 0.7 * 10, 250},
        {"mixed-air reset to 19 C", T::mixedAirReset, K::bypassOutside, cool, 1000, 19, 12.0,
            0.5 * (100 * x2 + 150) / 0.5},
        {"mixed-air reset to 14 C: bypassed", T::mixedAirReset, K::bypassOutside, cool, 1000, 14, 10.0, 150},
        {"mixed-air reset to 14 C: the wheel stopped", T::mixedAirReset, K::modulate, cool, 1000, 14, 10.0, 250},
        {"trim economiser, zones cooling", T::floating, K::trimEconomiser, cool, 1000, 19, 12.0, 250},
        {"trim economiser, zones heating", T::floating, K::trimEconomiser, cool, -1000, 19, 18.4, 250},
    };
    for (const Case& c : cases) {
        AirHeatRecovery r = plate();
        r.temperature = c.temperature;
        r.capacity = c.capacity;
        r.setpoint = 12.8;
        RecoveryHour h = hourOf(c.zoneLoad);
        h.returnT = 22.0;
        h.outsideFraction = 0.3;
        h.mixedAirTarget = c.mixedTarget;
        h.mixedAirTargetGiven = true;
        const RecoveryResult out = recoverHeat(r, c.outside, kRoom, 0.5, h);
        EXPECT_NEAR(out.leaving.t, c.leavingT, 1e-9) << c.what;
        EXPECT_EQ(out.running, c.leavingT != c.outside.t) << c.what;
        EXPECT_NEAR(out.fanPower, c.fanPower, 1e-9) << c.what;
    }
}

// Frost at -15 C outside against 22 C exhaust (frost limit 0 C): at full
// exchange the exhaust leaves the core at 22 - 0.7 x 37 = -3.9 C.
//   USE-CAP-CTRL: 0.7 x = 22 / 37, the outside air leaves at -15 + 22 = 7 C;
//   PREHEAT-OA: to 22 - 22 / 0.7 = -9.43 C (5.57 K), leaving -9.43 + 22 = 12.57 C;
//   PREHEAT-EXHAUST: to (0 + 0.7 x 15) / 0.3 = 35 C (13 K), leaving -15 + 0.7 x 50 = 20 C.
// The exhaust leaves the core at 0 C in each.
TEST(AirHeatRecoveryControls, FrostControlKeepsTheExhaustLeavingTheCoreAtTheFrostLimit)
{
    using F = AirHeatRecovery::Frost;
    using K = AirHeatRecovery::Capacity;
    const AirState cold{-15.0, 0.0007}, mild{-5.0, 0.002};
    struct Case
    {
        const char* what;
        F frost;
        K capacity;
        AirState outside, exhaust;
        bool frosts;
        double leavingT, outsidePreheat, exhaustPreheat, fanPower;
    };
    const double x = 22.0 / 37.0 / 0.7;
    const AirState dryRoom{22.0, 0.002}; // frost point near -7.5 C
    const Case cases[] = {
        {"none: the core frosts unchecked", F::none, K::bypassOutside, cold, kRoom, false, -15 + 0.7 * 37, 0, 0, 250},
        {"cut back by an outside-air bypass", F::capacityControl, K::bypassOutside, cold, kRoom, true, 7.0, 0, 0,
            0.5 * (100 * x + 150) / 0.5},
        {"cut back by the wheel's speed", F::capacityControl, K::modulate, cold, kRoom, true, 7.0, 0, 0, 250},
        {"an exhaust bypass cannot: stopped", F::capacityControl, K::bypassExhaust, cold, kRoom, true, -15, 0, 0, 100},
        {"outside air preheated", F::preheatOutside, K::bypassOutside, cold, kRoom, true, 22 - 22 / 0.7 + 22,
            22 - 22 / 0.7 + 15, 0, 250},
        {"exhaust preheated", F::preheatExhaust, K::bypassOutside, cold, kRoom, true, 20.0, 0, 13.0, 250},
        {"mild: the exhaust leaves at 3.1 C", F::preheatOutside, K::bypassOutside, mild, kRoom, false, -5 + 0.7 * 27, 0,
            0, 250},
        {"dry exhaust: -3.9 C is above its frost point", F::preheatOutside, K::bypassOutside, cold, dryRoom, false,
            -15 + 0.7 * 37, 0, 0, 250},
    };
    for (const Case& c : cases) {
        AirHeatRecovery r = plate();
        r.frost = c.frost;
        r.capacity = c.capacity;
        const RecoveryResult out = recoverHeat(r, c.outside, c.exhaust, 0.5, hourOf());
        EXPECT_EQ(out.frost, c.frosts && c.frost != F::none) << c.what;
        EXPECT_NEAR(out.leaving.t, c.leavingT, 1e-9) << c.what;
        EXPECT_NEAR(out.outsidePreheat, c.outsidePreheat, 1e-9) << c.what;
        EXPECT_NEAR(out.exhaustPreheat, c.exhaustPreheat, 1e-9) << c.what;
        EXPECT_NEAR(out.fanPower, c.fanPower, 1e-9) << c.what;
        if (c.frosts && c.frost != F::capacityControl) {
            // The exhaust's balance: it leaves the core at the limit, having given
            // the outside air what the outside air took from the core.
            const double to = c.outside.t + out.outsidePreheat, tex = c.exhaust.t + out.exhaustPreheat;
            EXPECT_NEAR(tex - (out.leaving.t - to), 0.0, 1e-9) << c.what;
        }
    }
    EXPECT_NEAR(frostLimit(kRoom), 0.0, 1e-12);
    EXPECT_NEAR(frostLimit(dryRoom), -7.5, 0.2); // 325 Pa of vapour: between -8 C (310 Pa) and -7 C (338 Pa) over ice
}

// A wheel's purge (10 % of the outside air through the purge sector) adds
// to the outside-air side's pressure-drop power: 0.5 x (110 + 150) / 0.5.
TEST(AirHeatRecoveryControls, APurgeSectorMovesMoreAirThroughTheCore)
{
    AirHeatRecovery r = plate();
    r.purge = 0.1;
    const RecoveryResult out = recoverHeat(r, {-5.0, 0.002}, kRoom, 0.5, hourOf());
    EXPECT_NEAR(out.fanPower, 260.0, 1e-9);
    EXPECT_NEAR(out.leaving.t, -5 + 0.7 * 27, 1e-12); // the exchange is the same
}

// The preheat's draw on the system's heating source.
TEST(AirHeatRecoveryControls, FrostPreheatDrawsOnTheSystemsHeatingSource)
{
    HeatingCoil furnace{"F", HeatingSource::furnace, 10000.0, 0.8};
    HeatingCoil hotWater{"HW", HeatingSource::hotWater, 10000.0, 1.0};
    const HeatingCoilResult f = frostPreheat(&furnace, 1000.0), w = frostPreheat(&hotWater, 1000.0),
                            e = frostPreheat(nullptr, 1000.0), none = frostPreheat(&furnace, 0.0);
    EXPECT_NEAR(f.fuel, 1250.0, 1e-9);
    EXPECT_EQ(f.electric, 0.0);
    EXPECT_NEAR(w.hotWater, 1000.0, 1e-9);
    EXPECT_EQ(w.domesticWater, 0.0); // the plant's
    // A coil on the DHW loop: the preheat's water is the water heaters' to make.
    HeatingCoil domestic = hotWater;
    domestic.domesticWater = true;
    const HeatingCoilResult d = frostPreheat(&domestic, 1000.0);
    EXPECT_NEAR(d.hotWater, 1000.0, 1e-9);
    EXPECT_NEAR(d.domesticWater, 1000.0, 1e-9);
    EXPECT_NEAR(e.electric, 1000.0, 1e-9);
    EXPECT_EQ(none.fuel + none.electric + none.hotWater, 0.0);
}

// A packaged unit with a furnace heating a 21 C zone in -15 C weather, 30 %
// outside air, a plate of 0.7 preheating its outside air against frost: the
// outside air is preheated to 21 - 21 / 0.7 = -9 C (6 K of its 36 K below the
// zone), the plate gives it 0.7 x 30 = 21 K, the furnace the last 9 K.
// Preheat, exchange and coil add up to what the outside air needed without
// the plate; the preheat's fuel is on the unit's fuel at the furnace's 0.8.
TEST(AirHeatRecoveryControls, AUnitsFrostPreheatIsOnItsFuelAndTheHourBalances)
{
    LoadsResults loads;
    SpaceResults& z = loads.spaces.emplace_back();
    z.coolingLoad = {0, 0};
    z.heatingLoad = {5000, 5000};
    z.airTemperature = {21, 21};
    HvacSystem s = fixtures::packagedUnit("PSZ-FROST", 0.3, 15000.0, 0.8);
    s.heatingCoil.name = "furnace";
    s.heatingCoil.source = HeatingSource::furnace;
    s.heatingCoil.capacity = 40000.0;
    s.heatingCoil.efficiency = 0.8;
    const WeatherYear weather = fixtures::weatherHours(std::vector<double>(2, -15.0), -20.0);
    const SystemResults plain = simulateSystem(s, loads, weather);
    s.heatRecovery = plate();
    s.heatRecovery.outsidePressure = s.heatRecovery.exhaustPressure = 0.0;
    s.heatRecovery.frost = AirHeatRecovery::Frost::preheatOutside;
    const SystemResults frost = simulateSystem(s, loads, weather);
    for (std::size_t h = 0; h < 2; ++h) {
        const double cf = -plain.outsideAirLoad[h] / 36.0; // capacity rate of the outside air, W/K
        ASSERT_GT(cf, 0.0);
        EXPECT_NEAR(frost.recoveryPreheat[h], 6 * cf, 1e-9 * 5000) << h;
        EXPECT_NEAR(frost.heatRecovered[h], 21 * cf, 1e-9 * 5000) << h;
        EXPECT_NEAR(frost.outsideAirLoad[h], -9 * cf, 1e-9 * 5000) << h;
        EXPECT_NEAR(
            frost.heatingCoil[h] + frost.recoveryPreheat[h] + frost.heatRecovered[h], plain.heatingCoil[h], 1e-9 * 5000)
            << h;
        EXPECT_NEAR(frost.fuel[h], (frost.heatingCoil[h] + frost.recoveryPreheat[h]) / 0.8, 1e-9 * 5000) << h;
        EXPECT_NEAR(frost.coolingCoil[h] - frost.heatingCoil[h],
            frost.zoneLoadMet[h] + frost.baseboard[h] + frost.outsideAirLoad[h] + frost.fanHeat[h], 1e-9 * 5000)
            << h;
    }
}

// The same unit heating with hot water, its frost preheat's water kept
// apart: on the plant's loop it is the preheat's heat, within the unit's
// plant water; from a coil on the DHW loop the preheat's water is the water
// heaters' (none of it the plant's).
TEST(AirHeatRecoveryControls, AUnitsHotWaterFrostPreheatIsKeptApart)
{
    LoadsResults loads;
    SpaceResults& z = loads.spaces.emplace_back();
    z.coolingLoad = {0, 0};
    z.heatingLoad = {5000, 5000};
    z.airTemperature = {21, 21};
    const WeatherYear weather = fixtures::weatherHours(std::vector<double>(2, -15.0), -20.0);
    for (const bool domestic : {false, true}) {
        SCOPED_TRACE(domestic ? "a coil on the DHW loop" : "a coil on the plant's loop");
        HvacSystem s = fixtures::packagedUnit("PSZ-FROST", 0.3, 15000.0, 0.8);
        s.heatingCoil = {"hot water", HeatingSource::hotWater, 40000.0, 1.0};
        s.heatingCoil.domesticWater = domestic;
        s.heatRecovery = plate();
        s.heatRecovery.frost = AirHeatRecovery::Frost::preheatOutside;
        s.preheatWater = true;
        const SystemResults r = simulateSystem(s, loads, weather);
        ASSERT_EQ(r.unitPreheatWater.size(), 1u);
        for (std::size_t h = 0; h < 2; ++h) {
            ASSERT_GT(r.recoveryPreheat[h], 100.0);
            const double water = r.heatingCoil[h] + r.recoveryPreheat[h];
            EXPECT_NEAR(r.hotWater[h], water, 1e-9 * water) << h;
            EXPECT_NEAR(r.domesticWater[h], domestic ? water : 0.0, 1e-9 * water) << h;
            EXPECT_NEAR(r.unitPreheatWater[0][h], domestic ? 0.0 : r.recoveryPreheat[h], 1e-9 * water) << h;
        }
    }
}

} // namespace
} // namespace zefsim::engine
