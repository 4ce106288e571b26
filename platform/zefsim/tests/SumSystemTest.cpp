// The ideal system SUM with its zone's windows: they carry what they can of
// the zone's cooling, the ideal system the rest, never below zero and never
// a heating load; the whole-house fan is the only energy, on the fans.
#include <cmath>
#include <memory>
#include <numeric>
#include <vector>

#include <gtest/gtest.h>

#include "HvacFixtures.h"
#include "engine/HvacRun.h"
#include "engine/Psychrometrics.h"
#include "engine/SumSystem.h"

namespace zefsim::engine {
namespace {

// A zone of 360 m3 at its set points, its windows 4 air changes an hour with
// a 300 W whole-house fan.
HvacSystem sumZone()
{
    HvacSystem s;
    s.name = "SUM-1 (Z1)";
    s.type = static_cast<int>(SystemType::SUM);
    s.hasFan = false;
    s.supplyFlow = 0;
    s.naturalVentilation.method = NaturalVentilation::Method::airChange;
    s.naturalVentilation.airChanges = 4.0;
    s.naturalVentilation.volume = 360.0;
    s.naturalVentilation.fanPower = 300.0;
    return s;
}

// Hour by hour, the zone at 24 C (cooling) or 21 C (heating):
// a small cooling load the windows meet, throttled; a large one they meet
// in part; a hot hour (shut); a heating hour (shut, no heating made); an
// hour the availability schedule keeps them shut.
TEST(SumSystem, TheWindowsCarryWhatTheyCanAndTheIdealSystemTheRest)
{
    const std::vector<double> cooling = {1000, 9000, 4000, 0, 1000};
    const std::vector<double> heating = {0, 0, 0, 2500, 0};
    const std::vector<double> outside = {16, 16, 30, 5, 16};
    LoadsResults loads;
    loads.spaces.resize(1);
    SpaceResults& z = loads.spaces[0];
    z.coolingLoad = cooling;
    z.heatingLoad = heating;
    z.airTemperature = std::vector<double>{24, 24, 24, 21, 24};
    z.humidityRatio = std::vector<float>(5, 0.009f);
    const WeatherYear weather = fixtures::weatherHours(outside, 10.0);
    HvacSystem s = sumZone();
    s.naturalVentilation.schedules = std::make_shared<const VentSchedules>(VentSchedules{{1, 1, 1, 1, 0}, {}, {}});
    const SystemResults r = simulateSystem(s, loads, weather);

    // The most the windows give at 16 C outside: 0.4 m3/s of outdoor air over 8 K.
    const double wo = psychro::humidityRatio(psychro::saturationPressure(10.0), psychro::kStandardPressure);
    const double capacity = 0.4 / psychro::specificVolume(16.0, wo) * (psychro::kCpAir + psychro::kCpVapour * wo) * 8.0;
    ASSERT_GT(capacity, 1000.0);
    ASSERT_LT(capacity, 9000.0);
    const double vented[] = {1000.0, capacity, 0, 0, 0};
    for (std::size_t h = 0; h < 5; ++h) {
        SCOPED_TRACE(h);
        EXPECT_NEAR(r.naturalVentilation[h], vented[h], 1e-6);
        EXPECT_NEAR(r.coolingCoil[h], cooling[h] - vented[h], 1e-6);
        EXPECT_GE(r.coolingCoil[h], 0.0);
        EXPECT_NEAR(r.heatingCoil[h], heating[h], 1e-9);
        EXPECT_NEAR(r.fanPower[h], 300.0 * vented[h] / capacity, 1e-6);
        EXPECT_EQ(r.electric[h], r.fanPower[h]);
        // Met in full; the hour balances with the windows' share.
        EXPECT_EQ(r.unmet[h], 0.0);
        EXPECT_NEAR(r.coolingCoil[h] - r.heatingCoil[h] + r.naturalVentilation[h], r.zoneLoadMet[h], 1e-6);
        EXPECT_NEAR(r.zoneLoadMet[h], cooling[h] - heating[h], 1e-9);
        // No energy of the ideal system's own, no moisture of its own.
        EXPECT_EQ(r.coolingElectric[h] + r.heatingElectric[h] + r.fuel[h] + r.chilledWater[h] + r.hotWater[h], 0.0);
        EXPECT_EQ(r.returnRelativeHumidity[h], 0.0);
    }

    // Through the run, a system of two such zones: the whole-house fans on
    // the fans' meter, nothing else.
    LoadsResults two = loads;
    two.spaces.push_back(loads.spaces[0]);
    HvacModel model;
    model.zonal.resize(1);
    model.zonal[0].name = "SUM-1";
    model.zonal[0].type = s.type;
    model.zonal[0].units = {s, s};
    model.zonal[0].units[1].zone = 1;
    const HvacRunResults run = simulateHvac(model, two, weather);
    const auto& fans = run.meters.hourly(Fuel::electricity, EndUse::fans);
    double metered = 0, other = 0;
    for (int u = 0; u < kEndUses; ++u) {
        const auto& e = run.meters.hourly(Fuel::electricity, static_cast<EndUse>(u));
        (static_cast<EndUse>(u) == EndUse::fans ? metered : other) += std::accumulate(e.begin(), e.end(), 0.0);
    }
    EXPECT_NEAR(metered, 2 * std::accumulate(r.fanPower.begin(), r.fanPower.end(), 0.0), 1e-6);
    EXPECT_NEAR(fans[1], 2 * 300.0, 1e-6);
    EXPECT_EQ(other, 0.0);
    EXPECT_NEAR(run.zonal[0].coolingCoil[1], 2 * (9000.0 - capacity), 1e-6);
}

} // namespace
} // namespace zefsim::engine
