// Fan coils on a two-pipe loop: each hour one water for all the units.
#include <gtest/gtest.h>

#include "HvacFixtures.h"
#include "engine/Hvac.h"

namespace zefsim::engine {
namespace {

HvacSystem fanCoil(const std::string& name, std::size_t zone)
{
    HvacSystem u = fixtures::packagedUnit(name, 0.0, 0.0, 0.5);
    u.type = int(SystemType::FC);
    u.zone = zone;
    u.chilledWaterCapacity = 20000.0;
    u.heatingCoil.name = name + " HW";
    u.heatingCoil.source = HeatingSource::hotWater;
    u.heatingCoil.capacity = 20000.0;
    return u;
}

// Two zones, one cooling and one heating, each unit's fan adding 500 W to
// its air and no outside air. Hour 0 the cooling (3 kW) is the larger: the
// loop carries chilled water and of the heating zone's 1 kW only the fan's
// 0.5 kW is met; hour 1 the heating (4 kW) is: hot water, and the cooling
// zone's 0.5 kW with the fan's 0.5 kW is unmet. On four pipes both are met.
TEST(TwoPipeFanCoils, TheLoopCarriesWhatTheZonesAskTogetherAndTheOtherLoadIsUnmet)
{
    LoadsResults loads;
    loads.spaces = {fixtures::spaceLoads({3000, 500}, {0, 0}, 24), fixtures::spaceLoads({0, 0}, {1000, 4000}, 21)};
    const WeatherYear weather = fixtures::weatherHours({20.0, 20.0}, 10.0);
    ZonalSystem s = fixtures::fanCoils({fanCoil("FC-A", 0), fanCoil("FC-B", 1)});
    const SystemResults four = simulateZonalSystem(s, loads, weather);
    s.twoPipe = true;
    const SystemResults two = simulateZonalSystem(s, loads, weather);
    for (std::size_t h = 0; h < 2; ++h)
        EXPECT_NEAR(four.unmet[h], 0.0, 1e-6) << h;
    EXPECT_NEAR(two.unmet[0], -500.0, 1e-6); // heating unmet under chilled water
    EXPECT_GT(two.chilledWater[0], 0.0);
    EXPECT_EQ(two.hotWater[0], 0.0);
    EXPECT_NEAR(two.unmet[1], 1000.0, 1e-6); // cooling unmet under hot water
    EXPECT_GT(two.hotWater[1], 0.0);
    EXPECT_EQ(two.chilledWater[1], 0.0);
    EXPECT_NEAR(two.chilledWater[0], four.chilledWater[0], 1e-9);
    EXPECT_NEAR(two.hotWater[1], four.hotWater[1], 1e-9);
    for (std::size_t h = 0; h < 2; ++h)
        EXPECT_NEAR(two.zoneLoadMet[h] + two.unmet[h], two.zoneLoad[h], 1e-6) << h;
}

} // namespace
} // namespace zefsim::engine
