// Sizing by coincident and non-coincident peaks, air-to-air heat recovery
// on the outside air and a gas-engine heat pump, worked by hand; the space
// air's humidity in the loads report and hourly files.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Tallex.h"
#include "common/testing/TempDir.h"
#include "engine/AirHeatRecovery.h"
#include "engine/Hvac.h"
#include "engine/LoadsReports.h"
#include "engine/Psychrometrics.h"
#include "engine/Sizing.h"
#include "engine/VavSystem.h"

#include "HvacFixtures.h"

namespace zefsim::engine {
namespace {

// Two zones whose cooling peaks come at different hours (W, hours 0-3):
//   A: 200, 1000, 300, 0    (its own peak 1000 at hour 1)
//   B: 100,  200, 800, 0    (its own peak  800 at hour 2)
// and heating at hour 3 of 500 and 400.
LoadsResults twoZones()
{
    LoadsResults r;
    const std::vector<std::vector<double>> cooling = {{200, 1000, 300, 0}, {100, 200, 800, 0}};
    const std::vector<std::vector<double>> heating = {{0, 0, 0, 500}, {0, 0, 0, 400}};
    for (std::size_t z = 0; z < 2; ++z) {
        SpaceResults& s = r.spaces.emplace_back();
        s.coolingLoad = cooling[z];
        s.heatingLoad = heating[z];
        s.peakCooling = s.sizingCooling = *std::ranges::max_element(cooling[z]);
        s.peakHeating = s.sizingHeating = *std::ranges::max_element(heating[z]);
    }
    return r;
}

TEST(Sizing, CoincidentPeaksAreTheLargestHourlySumNonCoincidentTheSumOfTheZonesOwn)
{
    LoadsResults loads = twoZones();
    // A cooling design day whose hottest hour puts 700 + 750 on the zones.
    DesignDayResults& dd = loads.designDays.emplace_back();
    dd.cooling = true;
    dd.spaces.resize(2);
    dd.spaces[0].coolingLoad = {600, 700};
    dd.spaces[1].coolingLoad = {750, 750};
    dd.spaces[0].heatingLoad = dd.spaces[1].heatingLoad = {0, 0};
    loads.spaces[1].sizingCooling = 800; // the design day's own peak of B is below its run peak

    struct Case
    {
        const char* what;
        bool designDay, coincident;
        double cooling, heating;
        int coolingHour, coolingDay;
    };
    const Case cases[] = {
        // By hand: the run's hourly sums are 300, 1200, 1100, 0; the zones' own peaks 1000 + 800.
        {"coincident, the run", false, true, 1200, 900, 1, -1},
        {"non-coincident", false, false, 1800, 900, -1, -1},
        // The design day's hour 1 sums to 1450, above the run's 1200.
        {"coincident, a design day", true, true, 1450, 900, 1, 0},
    };
    for (const Case& c : cases) {
        LoadsResults l = loads;
        if (!c.designDay)
            l.designDays.clear();
        const GroupPeaks p = groupPeaks(l, {0, 1}, c.coincident);
        EXPECT_DOUBLE_EQ(p.cooling, c.cooling) << c.what;
        EXPECT_DOUBLE_EQ(p.heating, c.heating) << c.what;
        EXPECT_EQ(p.coolingHour, c.coolingHour) << c.what;
        EXPECT_EQ(p.coolingDesignDay, c.coolingDay) << c.what;
    }
    // A space index the loads do not hold adds nothing.
    EXPECT_DOUBLE_EQ(groupPeaks(loads, {0, 7}, true).cooling, 1000.0);
}

TEST(Sizing, RatiosMultiplyTheEnginesMarginSideBySide)
{
    SizingOptions o;
    o.ratio = 1.2;
    o.coolRatio = 1.5;
    o.heatRatio = 0.5;
    EXPECT_DOUBLE_EQ(o.cooling(), kEngineSizingMargin * 1.2 * 1.5);
    EXPECT_DOUBLE_EQ(o.heating(), kEngineSizingMargin * 1.2 * 0.5);
    SystemSizingResult r;
    r.system = "S";
    r.options = o;
    r.options.coincident = false;
    r.peaks = {12000, 3000};
    r.supplyFlow = 1.5;
    r.flowGiven = true;
    const auto lines = sizingLines(r);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("SYSTEM S SIZING: NON-COINCIDENT, SIZING-RATIO 1.20"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("COOLING 12.00 KW, HEATING 3.00 KW"), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find("SUPPLY FLOW 1.5000 M3/S (GIVEN)"), std::string::npos) << lines[2];
}

// The exchanger's leaving air by hand: -10 C, 0.001 outside against 22 C,
// 0.008 exhaust, sensible 0.7 and latent 0.6:
//   T = -10 + 0.7 x 32 = 12.4 C, w = 0.001 + 0.6 x 0.007 = 0.0052.
TEST(AirHeatRecovery, TheOutsideAirLeavesTheExchangerByItsEffectivenesses)
{
    AirHeatRecovery wheel;
    wheel.present = true;
    wheel.sensibleEffectiveness = 0.7;
    wheel.latentEffectiveness = 0.6;
    wheel.outsidePressure = 100.0;
    wheel.exhaustPressure = 150.0;
    const AirState winter{-10.0, 0.001}, summer{32.0, 0.015}, room{22.0, 0.008};
    const RecoveryResult r = recoverHeat(wheel, winter, room, 0.5, -1000.0, true, 0.5);
    ASSERT_TRUE(r.running);
    EXPECT_NEAR(r.leaving.t, 12.4, 1e-12);
    EXPECT_NEAR(r.leaving.w, 0.0052, 1e-12);
    EXPECT_NEAR(r.fanPower, 0.5 * (100.0 + 150.0) / 0.5, 1e-9);

    struct Case
    {
        const char* what;
        AirHeatRecovery::Mode mode;
        AirState outside;
        double zoneLoad, exhaustRatio;
        bool minimumAir, running;
        double leavingT;
    };
    using M = AirHeatRecovery::Mode;
    const Case cases[] = {
        {"summer, cooling the outside air", M::heatAndCool, summer, 1000, 1, true, true, 32 - 0.7 * 10},
        {"heating only, in summer", M::heatOnly, summer, 1000, 1, true, false, 32},
        {"cooling only, in winter", M::coolOnly, winter, -1000, 1, true, false, -10},
        {"bypassed while the economiser takes more air", M::heatAndCool, winter, 1000, 1, false, false, -10},
        {"float: heats the outside air though the zone asks for cooling", M::heatAndCool, winter, 1000, 1, true, true,
            12.4},
        {"half the air leaves by the exhaust fans", M::heatAndCool, winter, -1000, 0.5, true, true,
            -10 + 0.7 * 0.5 * 32},
    };
    for (const Case& c : cases) {
        AirHeatRecovery x = wheel;
        x.mode = c.mode;
        x.exhaustRatio = c.exhaustRatio;
        const RecoveryResult out = recoverHeat(x, c.outside, room, 0.5, c.zoneLoad, c.minimumAir, 0.5);
        EXPECT_EQ(out.running, c.running) << c.what;
        EXPECT_NEAR(out.leaving.t, c.leavingT, 1e-12) << c.what;
        EXPECT_EQ(out.fanPower > 0, c.running) << c.what;
    }
}

// A DX coil's rated flow: 400 cfm a ton.
double ratedFlow(double capacity) { return capacity * 400.0 * 0.00047194745 / 3516.85; }

WeatherYear steady(double dryBulb, std::size_t hours)
{
    return fixtures::weatherHours(std::vector<double>(hours, dryBulb), -12.0);
}

// A packaged unit heating a zone at 21 C in -10 C weather, with and without a
// sensible wheel of 0.7: the wheel brings the outside air to
// -10 + 0.7 x 31 = 11.7 C, so the outside air's load falls to 0.3 of what it
// was and the furnace gives that much less; the hour still balances.
TEST(AirHeatRecovery, AWheelCutsTheUnitsHeatingByItsShareOfTheOutsideAirLoad)
{
    LoadsResults loads;
    SpaceResults& z = loads.spaces.emplace_back();
    z.coolingLoad = {0, 0};
    z.heatingLoad = {5000, 5000};
    z.airTemperature = {21, 21};
    HvacSystem s = fixtures::packagedUnit("PSZ-ERV", 0.3, 15000.0, 0.8);
    s.heatingCoil.name = "furnace";
    s.heatingCoil.source = HeatingSource::furnace;
    s.heatingCoil.capacity = 30000.0;
    s.heatingCoil.efficiency = 0.8;
    const WeatherYear weather = steady(-10.0, 2);
    const SystemResults plain = simulateSystem(s, loads, weather);
    s.heatRecovery.present = true;
    s.heatRecovery.sensibleEffectiveness = 0.7;
    s.heatRecovery.outsidePressure = 100.0;
    s.heatRecovery.exhaustPressure = 100.0;
    const SystemResults wheel = simulateSystem(s, loads, weather);
    for (std::size_t h = 0; h < 2; ++h) {
        ASSERT_LT(plain.outsideAirLoad[h], 0.0);
        EXPECT_NEAR(wheel.outsideAirLoad[h], 0.3 * plain.outsideAirLoad[h], 1e-9 * 5000);
        EXPECT_NEAR(wheel.heatRecovered[h], -0.7 * plain.outsideAirLoad[h], 1e-9 * 5000);
        EXPECT_NEAR(plain.heatingCoil[h] - wheel.heatingCoil[h], wheel.heatRecovered[h], 1e-9 * 5000);
        EXPECT_NEAR(wheel.zoneLoadMet[h], plain.zoneLoadMet[h], 1e-9);
        EXPECT_NEAR(wheel.coolingCoil[h] - wheel.heatingCoil[h],
            wheel.zoneLoadMet[h] + wheel.baseboard[h] + wheel.outsideAirLoad[h] + wheel.fanHeat[h], 1e-9 * 5000);
        // The wheel's pressure drops: 0.15 m3/s of outside air against 200 Pa at the fan's 0.5.
        EXPECT_NEAR(wheel.fanPower[h] - plain.fanPower[h], 0.15 * 200.0 / 0.5, 1e-9);
        EXPECT_NEAR(wheel.electric[h] - plain.electric[h], 0.15 * 200.0 / 0.5, 1e-9);
    }
}

// A gas-engine heat pump beside its electric twin, at the rated 8.33 C and
// at 30 C: the compressor's work is the twin's electric input (0.34 of its
// heat); the engine burns it at 0.30 shaft efficiency and gives half its fuel
// back as heat while heating, so the compressor meets need / (1 + k),
// k = 0.5 x 0.34 / 0.30, and fuel = twin's power / ((1 + k) x 0.30); while
// cooling, fuel = twin's power / 0.30 and no compressor electricity.
TEST(GasHeatPump, TheEngineBurnsTheCompressorsWorkAndGivesBackItsHeat)
{
    LoadsResults loads;
    SpaceResults& z = loads.spaces.emplace_back();
    z.coolingLoad = {0, 4000};
    z.heatingLoad = {6000, 0};
    z.airTemperature = {21, 24};
    WeatherYear weather = steady(8.33, 2);
    weather.hours[1].dryBulb = 30.0;
    HvacSystem s;
    s.name = "GHP";
    s.supplyFlow = 0.6;
    s.outsideAirFraction = 0.1;
    s.supplyFan = {"GHP FAN", 0.6, 400.0, 0.5};
    s.coolingCoil.name = "GHP DX";
    s.coolingCoil.ratedCapacity = 12000.0;
    s.coolingCoil.ratedAirFlow = ratedFlow(12000.0);
    s.coolingCoil.ratedEir = 0.34;
    s.heatPumpHeating = true;
    s.heatPump.name = "GHP heating";
    s.heatPump.ratedCapacity = 12000.0;
    s.heatPump.ratedCop = 1 / 0.34;
    s.heatPump.supplementaryCapacity = 5000.0;
    const SystemResults twin = simulateSystem(s, loads, weather);
    s.gasEngine.present = true;
    const SystemResults gas = simulateSystem(s, loads, weather);
    const double k = 0.5 * 0.34 / 0.30;
    // Heating: the same heat, from fuel, no compressor electricity.
    ASSERT_GT(twin.heatingElectric[0], 0.0);
    EXPECT_EQ(twin.supplementaryElectric[0], 0.0);
    EXPECT_NEAR(gas.heatingCoil[0], twin.heatingCoil[0], 1e-9 * twin.heatingCoil[0]);
    EXPECT_NEAR(gas.fuel[0], twin.heatingElectric[0] / ((1 + k) * 0.30), 1e-9 * gas.fuel[0]);
    EXPECT_EQ(gas.heatingElectric[0], 0.0);
    EXPECT_NEAR(gas.electric[0], gas.fanPower[0], 1e-9);
    // Cooling: the same coil, fuel for its work.
    ASSERT_GT(twin.coolingElectric[1], 0.0);
    EXPECT_NEAR(gas.coolingCoilTotal[1], twin.coolingCoilTotal[1], 1e-9 * twin.coolingCoilTotal[1]);
    EXPECT_NEAR(gas.coolingFuel[1], twin.coolingElectric[1] / 0.30, 1e-9 * gas.coolingFuel[1]);
    EXPECT_EQ(gas.coolingElectric[1], 0.0);
    for (std::size_t h = 0; h < 2; ++h)
        EXPECT_NEAR(gas.coolingCoil[h] - gas.heatingCoil[h],
            gas.zoneLoadMet[h] + gas.baseboard[h] + gas.outsideAirLoad[h] + gas.fanHeat[h], 1e-9 * 6000);
}

// A steam humidifier holding a zone at 30 % in dry -10 C weather (dew point
// -12 C): once the zone's air has come down to the minimum, each hour the
// supply (70 % zone air at the minimum, 30 % outside air) is brought back up
// to it, so the steam is m x 0.3 (w_min - w_o) x hfg; electric at 0.9, the
// draw is that over 0.9; the sensible hour still balances.
TEST(Humidifier, ItHoldsTheMinimumHumidityWithSteamOfMassFlowTimesTheLiftTimesHfg)
{
    const std::size_t hours = 72;
    LoadsResults loads;
    SpaceResults& z = loads.spaces.emplace_back();
    z.coolingLoad.assign(hours, 0.0);
    z.heatingLoad.assign(hours, 5000.0);
    z.airTemperature.assign(hours, 21.0);
    z.latentGain.assign(hours, 0.0f);
    HvacSystem s = fixtures::packagedUnit("PSZ-HUM", 0.3, 15000.0, 0.8);
    s.heatingCoil.name = "electric";
    s.heatingCoil.capacity = 30000.0;
    const WeatherYear weather = steady(-10.0, hours);
    const SystemResults dry = simulateSystem(s, loads, weather);
    s.humidifier.present = true;
    s.humidifier.minRelativeHumidity = 0.3;
    s.humidifier.efficiency = 0.9;
    const SystemResults held = simulateSystem(s, loads, weather);

    const double p = psychro::kStandardPressure;
    const double wMin = psychro::humidityRatioFromRh(21.0, 0.3, p);
    const double wo = psychro::humidityRatio(psychro::saturationPressure(-12.0), p);
    const std::size_t h = hours - 1;
    EXPECT_NEAR(held.returnHumidityRatio[h], wMin, 1e-12);
    EXPECT_LT(dry.returnHumidityRatio[h], 0.5 * wMin); // without it the zone dries out
    const double m = 0.5 / psychro::specificVolume(0.7 * 21.0 + 0.3 * -10.0, 0.7 * wMin + 0.3 * wo, p);
    const double steam = m * 0.3 * (wMin - wo) * psychro::kHfg0;
    EXPECT_NEAR(held.humidification[h], steam, 1e-9 * steam);
    // The electric coil's heat differs a little with the air's moisture; the rest is the humidifier's.
    EXPECT_NEAR(
        (held.electric[h] - held.heatingCoil[h]) - (dry.electric[h] - dry.heatingCoil[h]), steam / 0.9, 1e-6 * steam);
    EXPECT_NEAR(held.coolingCoil[h] - held.heatingCoil[h],
        held.zoneLoadMet[h] + held.baseboard[h] + held.outsideAirLoad[h] + held.fanHeat[h], 1e-9 * 5000);
    EXPECT_EQ(held.humidification[0], 0.0); // the zone starts above the minimum
}

// The space's air humidity month by month and hour by hour, read back
// through Tallex: 22 C air at 0.004 kg/kg in January (24.5 % by hand:
// pw = 0.004 x 101325 / (0.621945 + 0.004) = 647.5 Pa of the saturation
// pressure 2643.4 Pa at 22 C) and 0.010 from February on, but for one hour
// of March at 0.0165, near saturation.
TEST(ZoneHumidity, TheSpacesHumidityReachesTheMonthlyAndHourlyFiles)
{
    LoadsResults r;
    SpaceResults& s = r.spaces.emplace_back();
    s.name = "ROOM";
    s.airTemperature.assign(kHoursPerYear, 22.0);
    s.heatingLoad.assign(kHoursPerYear, 0.0);
    s.coolingLoad.assign(kHoursPerYear, 0.0);
    s.latentGain.assign(kHoursPerYear, 0.0f);
    s.humidityRatio.assign(kHoursPerYear, 0.010f);
    for (std::size_t h = 0; h < 31 * 24; ++h)
        s.humidityRatio.put(h, 0.004f);
    const int march = (31 + 28) * 24 + 12;
    s.humidityRatio.put(march, 0.0165f);
    talvane::testing::TempDir dir{"humidity"};
    const std::string base = (dir.path() / "run").string();
    const auto write = [](const std::string& path, const std::vector<uint8_t>& bytes) {
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    };
    write(base + ".lrp", loadsReportFile(r));
    write(base + ".lin", loadsHourlyFile(r, 2001));
    const std::string folder = std::string(TALVANE_PROGRAM_DIR) + "/";
    std::vector<float> w(12), mean(12), high(12);
    ASSERT_EQ(TLX_GetSingleResult(folder.c_str(), base.c_str(), 1101015, w.data(), 12, "ROOM", nullptr), 12);
    ASSERT_EQ(TLX_GetSingleResult(folder.c_str(), base.c_str(), 1101016, mean.data(), 12, "ROOM", nullptr), 12);
    ASSERT_EQ(TLX_GetSingleResult(folder.c_str(), base.c_str(), 1101017, high.data(), 12, "ROOM", nullptr), 12);
    EXPECT_NEAR(w[0], 0.004, 1e-7);
    EXPECT_NEAR(w[1], 0.010, 1e-7);
    EXPECT_NEAR(mean[0], 24.5, 0.05);
    EXPECT_NEAR(high[0], mean[0], 1e-4);
    const double rhMarch = 100.0 * psychro::relativeHumidity(22.0, 0.0165);
    EXPECT_GT(rhMarch, 95.0);
    EXPECT_NEAR(high[2], rhMarch, 1e-3);
    EXPECT_LT(mean[2], high[2]);

    std::vector<float> hourly(kHoursPerYear);
    ASSERT_EQ(TLX_GetSingleHourlyResult(folder.c_str(), base.c_str(), 3, kSpaceKeyType, kHourlyHumidityRatio,
                  hourly.data(), kHoursPerYear, "ROOM", nullptr, nullptr),
        kHoursPerYear);
    EXPECT_NEAR(hourly[0], 0.004, 1e-7);
    EXPECT_NEAR(hourly[march], 0.0165, 1e-7);
    ASSERT_EQ(TLX_GetSingleHourlyResult(folder.c_str(), base.c_str(), 3, kSpaceKeyType, kHourlyRelativeHumidity,
                  hourly.data(), kHoursPerYear, "ROOM", nullptr, nullptr),
        kHoursPerYear);
    EXPECT_NEAR(hourly[march], rhMarch, 1e-3);
    EXPECT_NEAR(hourly[0], mean[0], 1e-3);
}

} // namespace
} // namespace zefsim::engine
