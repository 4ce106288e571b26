// Natural ventilation of a unit's zone: the windows' flow by each method,
// the unit's cooling locked out while they carry the zone, shut on a hot
// hour, the whole-house fan on the meters, and the zone's energy and
// moisture balances with the windows open.
#include <gtest/gtest.h>

#include <cmath>

#include "HvacFixtures.h"
#include "engine/Hvac.h"
#include "engine/NaturalVentilation.h"

namespace zefsim::engine {
namespace {

NaturalVentilation airChanges(double perHour, double volume)
{
    NaturalVentilation n;
    n.method = NaturalVentilation::Method::airChange;
    n.airChanges = perHour;
    n.volume = volume;
    return n;
}

// The flow each method and schedule gives: air changes of the volume times
// the open share; Sherman-Grimsrud on 0.65 of the open window area, e.g.
// 2 m2 half open, 6 K and 3 m/s: 6500 cm2 x sqrt(0.000145 x 6 + 0.000174 x 9)
// = 6500 x 0.04936 = 320.8 L/s.
TEST(NaturalVentilation, FlowByMethodSchedulesAndTemperatures)
{
    NaturalVentilation ac = airChanges(4.0, 300.0);
    VentHour at{0, 26.0, 20.0, 0.008, 101325.0, 3.0};
    EXPECT_NEAR(ventilationFlow(ac, at), 4.0 * 300.0 / 3600.0, 1e-12);

    NaturalVentilation sg;
    sg.method = NaturalVentilation::Method::shermanGrimsrud;
    sg.windowArea = 2.0;
    sg.schedules = std::make_shared<const VentSchedules>(VentSchedules{{}, {}, {0.5f, 0.0f}});
    EXPECT_NEAR(ventilationFlow(sg, at), 6500.0 * std::sqrt(0.000145 * 6 + 0.000174 * 9) / 1000.0, 1e-9);
    EXPECT_NEAR(ventilationFlow(sg, at), 0.3208, 1e-4);

    struct Case
    {
        const char* what;
        std::vector<unsigned char> available;
        std::vector<float> openAbove, openFraction;
        double zoneT, outdoorT;
        double share; // of the full air changes
    } cases[] = {
        {"no schedules", {}, {}, {}, 26.0, 20.0, 1.0},
        {"availability off", {0}, {}, {}, 26.0, 20.0, 0.0},
        {"availability on", {1}, {}, {}, 26.0, 20.0, 1.0},
        {"outside warmer", {}, {}, {}, 26.0, 27.0, 0.0},
        {"outside as warm", {}, {}, {}, 26.0, 26.0, 0.0},
        {"zone below the venting temperature", {}, {26.5}, {}, 26.0, 20.0, 0.0},
        {"zone above the venting temperature", {}, {25.0}, {}, 26.0, 20.0, 1.0},
        {"a quarter open", {}, {}, {0.25}, 26.0, 20.0, 0.25},
        {"shut", {}, {}, {0.0}, 26.0, 20.0, 0.0},
    };
    for (const Case& c : cases) {
        NaturalVentilation n = ac;
        n.schedules = std::make_shared<const VentSchedules>(VentSchedules{c.available, c.openAbove, c.openFraction});
        EXPECT_NEAR(
            ventilationFlow(n, {0, c.zoneT, c.outdoorT, 0.008, 101325.0, 0.0}), c.share * 4.0 * 300.0 / 3600.0, 1e-12)
            << c.what;
    }
    EXPECT_EQ(ventilationFlow(NaturalVentilation{}, at), 0.0);
}

// One zone of 300 m3 at 25 C asking 2 kW of cooling, a cycling PSZ unit with
// ample DX and 4 air changes through the windows (0.333 m3/s, about 2.2 kW
// a kelvin):
// hour 0, 18 C outside: the windows meet it (throttled to 2 kW), no
//   compressor, no supply fan, the 300 W whole-house fan for 2 kW / capacity
//   of the hour;
// hour 1, 23 C outside: the windows give only ~0.8 kW, so they stay shut
//   and the compressor meets the load;
// hour 2, 30 C outside: shut, the compressor runs;
// hour 3, 18 C but the zone asks for heat: shut.
struct MildAndHot : ::testing::Test
{
    LoadsResults loads;
    WeatherYear weather = fixtures::weatherHours({18.0, 23.0, 30.0, 18.0}, 12.0);
    HvacSystem unit = fixtures::packagedUnit("PSZ-1", 0.15, 12000.0, 0.6);

    MildAndHot()
    {
        SpaceResults& z = loads.spaces.emplace_back();
        z.coolingLoad = {2000, 2000, 2000, 0};
        z.heatingLoad = {0, 0, 0, 1500};
        z.airTemperature = {25, 25, 25, 21};
        z.latentGain = {300, 300, 300, 300};
        z.infiltrationAir = {0.02f, 0.02f, 0.02f, 0.02f};
        unit.fanCycles = true;
        unit.heatingCoil.name = "PSZ-1 heat";
        unit.heatingCoil.capacity = 10000.0;
        unit.naturalVentilation = airChanges(4.0, 300.0);
        unit.naturalVentilation.fanPower = 300.0;
    }
};

TEST_F(MildAndHot, WindowsMeetTheMildHourWithNoCompressorAndStayShutOnTheHotOne)
{
    const SystemResults r = simulateSystem(unit, loads, weather);
    // Mild: the windows carry it all, nothing of the unit runs but the whole-house fan.
    EXPECT_NEAR(r.naturalVentilation[0], 2000.0, 1e-6);
    EXPECT_EQ(r.coolingElectric[0], 0.0);
    EXPECT_EQ(r.coolingCoil[0], 0.0);
    EXPECT_EQ(r.fanHeat[0], 0.0);
    EXPECT_NEAR(r.unmet[0], 0.0, 1e-6);
    // The whole-house fan's share: 2 kW of the windows' capacity at 7 K.
    const double wo = psychro::humidityRatio(psychro::saturationPressure(12.0));
    const double capacity =
        4.0 * 300.0 / 3600.0 / psychro::specificVolume(18.0, wo) * (psychro::kCpAir + psychro::kCpVapour * wo) * 7.0;
    EXPECT_NEAR(r.fanPower[0], 300.0 * 2000.0 / capacity, 1e-6);
    EXPECT_NEAR(r.electric[0], r.fanPower[0], 1e-9);
    // Too warm to meet it, and hot: shut, the compressor meets the load.
    for (std::size_t h : {1u, 2u}) {
        EXPECT_EQ(r.naturalVentilation[h], 0.0) << h;
        EXPECT_GT(r.coolingElectric[h], 0.0) << h;
        EXPECT_NEAR(r.zoneLoadMet[h], 2000.0, 1e-6) << h;
    }
    // Heating: shut.
    EXPECT_EQ(r.naturalVentilation[3], 0.0);
    EXPECT_NEAR(r.zoneLoadMet[3], -1500.0, 1e-6);
    // The same unit without windows runs its compressor in the mild hour.
    HvacSystem shut = unit;
    shut.naturalVentilation = {};
    const SystemResults s = simulateSystem(shut, loads, weather);
    EXPECT_GT(s.coolingElectric[0], 0.0);
    EXPECT_LT(r.annualElectric, s.annualElectric);
}

// Every hour, with the windows as a cooling source: coil net cooling +
// ventilation = zone load met + baseboard + outside air + fan heat, and met +
// unmet = load; a constant fan keeps running with the windows open, which
// then carry its heat and its outside air too.
TEST_F(MildAndHot, EnergyBalanceEveryHourCyclingAndConstantFan)
{
    for (bool cycles : {true, false}) {
        unit.fanCycles = cycles;
        const SystemResults r = simulateSystem(unit, loads, weather);
        EXPECT_GT(r.naturalVentilation[0], 0.0) << cycles;
        if (!cycles) {
            EXPECT_NEAR(r.naturalVentilation[0], 2000.0 + r.fanHeat[0] + r.outsideAirLoad[0], 1e-6);
        }
        for (std::size_t h = 0; h < 4; ++h) {
            const double net = r.coolingCoil[h] - r.heatingCoil[h] + r.naturalVentilation[h];
            EXPECT_NEAR(net + r.unmet[h], r.zoneLoad[h] + r.baseboard[h] + r.outsideAirLoad[h] + r.fanHeat[h], 1e-6)
                << cycles << " " << h;
            EXPECT_NEAR(r.zoneLoadMet[h] + r.unmet[h], r.zoneLoad[h], 1e-6) << cycles << " " << h;
            if (r.naturalVentilation[h] > 0) {
                EXPECT_EQ(r.coolingElectric[h], 0.0) << cycles << " " << h;
            }
        }
    }
}

// The zone's moisture with the windows open and the unit's fan off: the
// outdoor air let in (by the windows and infiltration) carries away the
// gains' water, m (w_zone - w_out) = water.
TEST_F(MildAndHot, MoistureBalanceWithTheWindowsOpen)
{
    const SystemResults r = simulateSystem(unit, loads, weather);
    ASSERT_GT(r.naturalVentilation[0], 0.0);
    const double wo = psychro::humidityRatio(psychro::saturationPressure(12.0));
    const double vented = r.naturalVentilation[0] / ((psychro::kCpAir + psychro::kCpVapour * wo) * (25.0 - 18.0));
    const double water = 300.0 / psychro::kHfg0;
    EXPECT_NEAR((vented + 0.02) * (r.returnHumidityRatio[0] - wo), water, 1e-12);
    EXPECT_GT(r.returnHumidityRatio[0], wo);
}

// A unit that cannot cool opens the windows whenever they help: the
// warm-but-cooler hour's 0.8 kW is met by them, the rest unmet.
TEST_F(MildAndHot, AHeatingOnlyUnitOpensThemForWhatTheyGive)
{
    unit.cools = false;
    unit.type = int(SystemType::UVT);
    const SystemResults r = simulateSystem(unit, loads, weather);
    EXPECT_NEAR(r.naturalVentilation[0], 2000.0, 1e-6);
    EXPECT_GT(r.naturalVentilation[1], 700.0);
    EXPECT_LT(r.naturalVentilation[1], 900.0);
    EXPECT_NEAR(r.unmet[1], 2000.0 - r.naturalVentilation[1], 1e-6);
    EXPECT_NEAR(r.fanPower[1], 300.0, 1e-9); // wide open: the whole-house fan all the hour
    EXPECT_EQ(r.naturalVentilation[2], 0.0);
}

} // namespace
} // namespace zefsim::engine
