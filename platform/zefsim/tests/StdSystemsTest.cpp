// The electricity of lights and equipment on the meters, hour by hour, as
// worked by hand from their schedules and the day kinds of the year.
#include <gtest/gtest.h>

#include "engine/StdSystems.h"

namespace zefsim::engine {
namespace {

TEST(StdSystems, LightsAndEquipmentGoOnTheMetersByTheirSchedules)
{
    Building b;
    b.year = 2001; // 1 January 2001 is a Monday
    Space& s = b.spaces.emplace_back();
    Schedule byDay; // 0.1 x the day kind (Sunday 0 .. Saturday 0.6)
    for (int kind = 0; kind < 8; ++kind)
        byDay.days[std::size_t(kind)].fill(0.1 * kind);
    s.gains.push_back({"lights", 1000.0, 0.6, byDay});
    s.gains.push_back({"task lights", 200.0, 0.6, Schedule::constant(1.0)});
    s.gains.push_back({"equipment 1", 500.0, 0.6, Schedule::constant(1.0)});
    s.gains.push_back({"people", 300.0, 0.6, Schedule::constant(1.0)}); // no electricity
    EnergyMeters m;
    meterInternalGains(m, b, 8760);
    const auto& lights = m.hourly(Fuel::electricity, EndUse::areaLighting);
    EXPECT_NEAR(lights[0], 100.0, 1e-9); // Monday
    EXPECT_NEAR(lights[24 + 5], 200.0, 1e-9); // Tuesday 6:00
    EXPECT_NEAR(lights[6 * 24], 0.0, 1e-9); // Sunday 7 January
    EXPECT_NEAR(lights[5 * 24 + 23], 600.0, 1e-9); // Saturday 6 January, last hour
    EXPECT_NEAR(m.hourly(Fuel::electricity, EndUse::taskLighting)[100], 200.0, 1e-9);
    const FuelSummary e = m.summary(Fuel::electricity);
    // A week of lights: 24 h x 100 W x (0 + 1 + ... + 6) = 50.4 kWh; 52 weeks and Monday 31 December.
    EXPECT_NEAR(e.annual[std::size_t(EndUse::areaLighting)], 52 * 50.4 + 2.4, 1e-6);
    EXPECT_NEAR(e.annual[std::size_t(EndUse::miscEquipment)], 8760 * 0.5, 1e-6);
    EXPECT_NEAR(e.annualTotal, 52 * 50.4 + 2.4 + 8760 * 0.7, 1e-6);
}

} // namespace
} // namespace zefsim::engine
