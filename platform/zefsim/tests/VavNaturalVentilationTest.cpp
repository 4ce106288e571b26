// Natural ventilation in the zones of one air handler: a zone's windows open
// only when they carry what its box's minimum air leaves, the box then held
// at that minimum and the coil's cooling going down; a zone they cannot
// carry stays shut; in the fan schedule's off hours they give what they can.
// Every zone's and the handler's energy balance, and the moisture the
// windows let in.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "HvacFixtures.h"
#include "engine/NaturalVentilation.h"
#include "engine/Psychrometrics.h"
#include "engine/VavSystem.h"

namespace zefsim::engine {
namespace {

using namespace fixtures;

constexpr double kZoneT = 24.0;
constexpr double kMild = 16.0; // C outside
constexpr double kVolume = 1000.0; // m3 of each windowed zone
constexpr double kAirChanges = 6.0;
constexpr double kFan = 500.0; // W, the whole-house fan

NaturalVentilation windows()
{
    NaturalVentilation n;
    n.method = NaturalVentilation::Method::airChange;
    n.airChanges = kAirChanges;
    n.volume = kVolume;
    n.fanPower = kFan;
    return n;
}

// Three zones at 24 C: A (10 kW, windows), B (10 kW, none), C (30 kW,
// windows). Hour 0 mild, hour 1 hot, hour 2 mild with the fan schedule off.
LoadsResults threeZones()
{
    LoadsResults r;
    for (double load : {10000.0, 10000.0, 30000.0}) {
        SpaceResults& s = r.spaces.emplace_back();
        s.name = "Z" + std::to_string(r.spaces.size());
        s.coolingLoad = {load, load, load};
        s.heatingLoad = {0, 0, 0};
        s.airTemperature = {kZoneT, kZoneT, kZoneT};
        s.latentGain = {1000, 1000, 1000};
    }
    return r;
}

VavSystem vavOf(SystemType type, bool withWindows)
{
    VavSystem s;
    s.name = "VAV-1";
    s.type = static_cast<int>(type);
    s.supplyTemperature = kTs;
    s.returnHumidityRatio = kWr;
    s.supplyFan = {"VAV-1 FAN", 6.0, 1000.0, 0.6};
    s.minOutsideAirFlow = 0.5;
    s.chilledWaterCapacity = 500000.0;
    s.preheat.name = "preheat";
    s.preheat.source = HeatingSource::hotWater;
    s.preheat.capacity = 100000.0;
    s.controls.fanSchedule = {1, 1, 0};
    for (std::size_t i = 0; i < 3; ++i) {
        VavZone z;
        z.zone = i;
        z.maxFlow = i == 2 ? 3.0 : 1.5;
        z.minFlowFraction = 0.3;
        if (withWindows && i != 1)
            z.naturalVentilation = windows();
        s.zones.push_back(z);
    }
    return s;
}

// The most cooling a windowed zone's windows give at an outdoor dry bulb.
double windowCapacity(double outdoorT, double wo)
{
    const double massFlow = kAirChanges * kVolume / 3600.0 / psychro::specificVolume(outdoorT, wo);
    return massFlow * (psychro::kCpAir + psychro::kCpVapour * wo) * (kZoneT - outdoorT);
}

TEST(VavNaturalVentilation, AMildHourVentsTheZonesTheWindowsCarryAndTheCoilCoolsLess)
{
    const WeatherYear weather = weatherHours({kMild, 32.0, kMild}, 5.0);
    const double wo = psychro::humidityRatio(psychro::saturationPressure(5.0), psychro::kStandardPressure);
    const LoadsResults loads = threeZones();
    const VavResults open = simulateVavSystem(vavOf(SystemType::VAVS, true), loads, weather);
    const VavResults shut = simulateVavSystem(vavOf(SystemType::VAVS, false), loads, weather);
    const double c = rhoCp(), capacity = windowCapacity(kMild, wo);

    // Hour 0: A's box at its minimum (0.45 m3/s), the windows the rest; B
    // has none; C's 30 kW beyond its minimum is more than they give: shut.
    const double minimumAir = c * 0.3 * 1.5 * (kZoneT - kTs);
    const VavZoneResults& a = open.zones[0];
    EXPECT_NEAR(a.flow[0], 0.45, 1e-12);
    EXPECT_NEAR(a.naturalVentilation[0], 10000 - minimumAir, 1e-6);
    EXPECT_NEAR(a.unmet[0], 0, 1e-6);
    EXPECT_EQ(open.zones[2].naturalVentilation[0], 0.0);
    EXPECT_NEAR(open.zones[2].flow[0], shut.zones[2].flow[0], 1e-12);
    EXPECT_NEAR(open.zones[1].flow[0], shut.zones[1].flow[0], 1e-12);
    EXPECT_LT(open.coolingCoil[0], shut.coolingCoil[0] - 0.5 * (10000 - minimumAir));
    EXPECT_NEAR(open.naturalVentilation[0], a.naturalVentilation[0], 1e-9);
    // The whole-house fan for its throttled share, on the system's fans.
    EXPECT_NEAR(open.fanPower[0] - shut.fanPower[0],
        kFan * a.naturalVentilation[0] / capacity + (open.fanHeat[0] - shut.fanHeat[0]), 1e-6); // motor in the air

    // The air let in enters A's moisture balance at the outdoor state:
    // m_supply w_supply + m_windows w_out + water = (m_supply + m_windows) w_zone.
    const double density = 1.0 / psychro::specificVolume(kTs, kWr);
    const double vented = a.naturalVentilation[0] / ((psychro::kCpAir + psychro::kCpVapour * wo) * (kZoneT - kMild));
    const double water = 1000.0 / constants::kMoistureLatentHeat;
    EXPECT_NEAR(a.humidityRatio[0], (density * 0.45 * kWr + vented * wo + water) / (density * 0.45 + vented), 1e-6);
    EXPECT_LT(a.humidityRatio[0], shut.zones[0].humidityRatio[0]);

    // Hour 1, hot: every window shut, the system as without them.
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(open.zones[i].naturalVentilation[1], 0.0) << i;
    EXPECT_NEAR(open.coolingCoil[1], shut.coolingCoil[1], 1e-6);

    // Hour 2, the handler off: the windows give what they can, the rest unmet.
    EXPECT_NEAR(a.naturalVentilation[2], 10000, 1e-6);
    EXPECT_NEAR(a.unmet[2], 0, 1e-6);
    EXPECT_NEAR(open.zones[2].naturalVentilation[2], capacity, 1e-6);
    EXPECT_NEAR(open.zones[2].unmet[2], 30000 - capacity, 1e-6);
    EXPECT_NEAR(open.zones[1].unmet[2], 10000, 1e-6);
    EXPECT_NEAR(open.fanPower[2], kFan * 10000 / capacity + kFan, 1e-6);
    EXPECT_EQ(open.coolingCoil[2], 0.0);
    EXPECT_NEAR(open.annualElectric - shut.annualElectric,
        open.fanPower[0] - shut.fanPower[0] + open.fanPower[2] - shut.fanPower[2], 1e-6);
}

// A run keeps a zone's last hour only: an hour the fan schedule keeps the
// handler off lands in that one hour (it was written past the zone's
// arrays), its windows' share with it.
TEST(VavNaturalVentilation, TheHandlersOffHourIsKeptAsTheZonesLastHour)
{
    LoadsResults loads = threeZones();
    loads.spaces[0].coolingLoad = {10000, 10000, 7000};
    VavSystem s = vavOf(SystemType::VAVS, true);
    s.zoneHours = false;
    const VavResults r = simulateVavSystem(s, loads, weatherHours({kMild, 32.0, kMild}, 5.0));
    const VavZoneResults& a = r.zones[0];
    ASSERT_EQ(a.load.size(), 1u);
    ASSERT_EQ(a.naturalVentilation.size(), 1u);
    EXPECT_EQ(a.load[0], 7000.0);
    EXPECT_NEAR(a.naturalVentilation[0], 7000.0, 1e-6);
    EXPECT_NEAR(a.unmet[0], 0.0, 1e-6);
    EXPECT_EQ(r.zones[1].unmet[0], 10000.0);
}

// Every hour, for a VAV, a constant-volume reheat, a multizone and a
// changeover system: per zone, load = air - reheat - baseboard - box fan
// heat + windows + unmet; and for the handler, coil net + shortfall = the
// zones' air + outside air + fan heat (the windows' cooling is not the
// coil's).
TEST(VavNaturalVentilation, EveryHourBalancesPerZoneAndAtTheHandler)
{
    const WeatherYear weather = weatherHours({kMild, 32.0, kMild, 10.0}, 5.0);
    LoadsResults loads = threeZones();
    for (SpaceResults& s : loads.spaces) {
        s.coolingLoad.push_back(3000);
        s.heatingLoad.push_back(0);
        s.airTemperature.push_back(kZoneT);
        s.latentGain = {1000, 1000, 1000, 1000};
    }
    for (SystemType type : {SystemType::VAVS, SystemType::RHFS, SystemType::MZS, SystemType::CBVAV}) {
        SCOPED_TRACE(systemTypeName(static_cast<int>(type)));
        VavSystem s = vavOf(type, true);
        s.controls.fanSchedule = {1, 1, 0, 1};
        s.hotDeckTemperature = 35.0;
        s.dxCoil.name = "DX";
        s.dxCoil.ratedCapacity = 100000.0;
        s.dxCoil.ratedAirFlow = 8.0;
        for (VavZone& z : s.zones) {
            z.reheat.name = "reheat";
            z.reheat.source = HeatingSource::electric;
            z.reheat.capacity = 50000.0;
        }
        const VavResults r = simulateVavSystem(s, loads, weather);
        double vented = 0;
        for (std::size_t h = 0; h < 4; ++h) {
            double air = 0;
            for (const VavZoneResults& z : r.zones) {
                EXPECT_NEAR(z.load[h],
                    z.airCooling[h] - z.reheat[h] - z.baseboard[h] - z.boxFanHeat[h] + z.naturalVentilation[h] +
                        z.unmet[h],
                    1e-6)
                    << h;
                air += z.airCooling[h];
                vented += z.naturalVentilation[h];
            }
            if (r.flow[h] > 0) {
                EXPECT_NEAR(r.coolingCoil[h] - r.preheat[h] + r.coolingShortfall[h],
                    air + r.outsideAirLoad[h] + r.fanHeat[h], 1e-6)
                    << h;
            }
        }
        EXPECT_GT(vented, 0.0); // the mild hours vent somewhere
    }
}

} // namespace
} // namespace zefsim::engine
