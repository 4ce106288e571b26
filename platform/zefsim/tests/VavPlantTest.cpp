// VAV systems and the central plant: the box logic worked by hand, the
// hourly balances of the air handler and of each loop, and a year of a VAV
// system on its plant.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ResultFileWriter.h"
#include "Tallex.h"
#include "common/testing/TempDir.h"

#include "engine/CentralPlant.h"
#include "engine/HvacReports.h"
#include "engine/HvacRun.h"
#include "engine/LoadsReports.h"
#include "engine/Psychrometrics.h"
#include "engine/RunPeriodHours.h"
#include "engine/SystemReports.h"
#include "engine/VavSystem.h"

#include "HvacFixtures.h"

namespace zefsim::engine {
namespace {

constexpr double kTs = 12.8;
constexpr double kWr = 0.0093;

// The heat carried per kelvin by 1 m3/s of supply air, as the system reckons it.
double rhoCp() { return (psychro::kCpAir + psychro::kCpVapour * kWr) / psychro::specificVolume(kTs, kWr); }

SpaceResults zoneOf(const char* name, std::vector<double> cooling, std::vector<double> heating, std::vector<double> t)
{
    SpaceResults s;
    s.name = name;
    s.coolingLoad = std::move(cooling);
    s.heatingLoad = std::move(heating);
    s.airTemperature = std::move(t);
    return s;
}

WeatherYear weatherOf(const std::vector<double>& dryBulbs, double dewPoint = 10.0)
{
    return fixtures::weatherHours(dryBulbs, dewPoint);
}

HeatingCoil hotWaterCoil(const char* name, double capacity)
{
    HeatingCoil c;
    c.name = name;
    c.source = HeatingSource::hotWater;
    c.capacity = capacity;
    return c;
}

VavSystem vavOf(std::size_t zones)
{
    VavSystem s;
    s.name = "VAV-1";
    s.supplyTemperature = kTs;
    s.returnHumidityRatio = kWr;
    s.supplyFan = {"VAV-1 FAN", 2.0 * static_cast<double>(zones), 750.0, 0.6};
    s.supplyFan.partLoad.type = 5; // cubic: the fan laws
    s.supplyFan.partLoad.c = {0.0, 0.0, 0.0, 1.0, 0.0, 0.0};
    s.chilledWaterCapacity = 200000.0;
    s.preheat = hotWaterCoil("VAV-1 PREHEAT", 100000.0);
    for (std::size_t i = 0; i < zones; ++i)
        s.zones.push_back({i, 1.0, 0.3, hotWaterCoil("BOX", 20000.0)});
    return s;
}

// Zones whose loads swing with `swing(hour, zone)` (W, cooling positive),
// at 24 C while cooling and 21 C while heating.
template <class Swing> LoadsResults swingingZones(int zones, int hours, Swing swing)
{
    LoadsResults loads;
    loads.spaces.resize(static_cast<std::size_t>(zones));
    for (int h = 0; h < hours; ++h)
        for (int i = 0; i < zones; ++i) {
            const double load = swing(h, i);
            loads.spaces[i].coolingLoad.push_back(std::max(0.0, load));
            loads.spaces[i].heatingLoad.push_back(std::max(0.0, -load));
            loads.spaces[i].airTemperature.push_back(load > 0 ? 24.0 : 21.0);
        }
    return loads;
}

// One zone at 24 C, hour by hour: a load the throttled flow meets; a small
// load below the minimum flow's cooling (reheat makes up the difference); a
// heating load (minimum flow and reheat); a load beyond the maximum flow.
TEST(VavSystem, BoxesThrottleReheatAndRunShortAsWorkedByHand)
{
    LoadsResults loads;
    loads.spaces = {zoneOf("Z1", {5000, 2000, 0, 20000}, {0, 0, 3000, 0}, {24, 24, 24, 24})};
    const VavResults r = simulateVavSystem(vavOf(1), loads, weatherOf({30, 30, -5, 30}));
    const double c = rhoCp(), lift = 24.0 - kTs, atMinimum = c * 0.3 * lift, atMaximum = c * 1.0 * lift;
    ASSERT_GT(5000 / (c * lift), 0.3); // the first load is within the box's range
    const VavZoneResults& z = r.zones[0];
    EXPECT_NEAR(z.flow[0], 5000 / (c * lift), 1e-12);
    EXPECT_NEAR(z.reheat[0], 0.0, 1e-9);
    EXPECT_NEAR(z.unmet[0], 0.0, 1e-9);
    EXPECT_NEAR(z.flow[1], 0.3, 1e-12);
    EXPECT_NEAR(z.reheat[1], atMinimum - 2000, 1e-9);
    EXPECT_NEAR(z.reheat[2], atMinimum + 3000, 1e-9);
    EXPECT_NEAR(z.unmet[2], 0.0, 1e-9);
    EXPECT_NEAR(z.flow[3], 1.0, 1e-12);
    EXPECT_NEAR(z.unmet[3], 20000 - atMaximum, 1e-9);
    EXPECT_EQ(z.unmetHours, 1);
    // Reheat is asked of the hot-water loop with the preheat.
    for (std::size_t h = 0; h < 4; ++h)
        EXPECT_NEAR(r.hotWater[h], z.reheat[h] + r.preheat[h], 1e-9) << h;
}

// A reverse-acting damper, its air at most 19.4 K above the 12.8 C supply: a
// small heating load is met at the minimum flow as by any box; a larger one
// opens the damper to V = H / (rho cp (19.4 - (21 - 12.8))), the same heat
// delivered with more air; the air handler's hours still balance.
TEST(VavSystem, ReverseActingDamperOpensInHeatingAsWorkedByHand)
{
    LoadsResults loads;
    loads.spaces = {zoneOf("Z1", {0, 0, 4000}, {3000, 9000, 0}, {21, 21, 24})};
    VavSystem plain = vavOf(1);
    VavSystem reverse = vavOf(1);
    reverse.zones[0].reverseAction = true;
    reverse.zones[0].maxReheatRise = 19.4;
    const VavResults a = simulateVavSystem(plain, loads, weatherOf({-5, -5, 30}));
    const VavResults b = simulateVavSystem(reverse, loads, weatherOf({-5, -5, 30}));
    const double c = rhoCp(), lift = 21.0 - kTs;
    const VavZoneResults& za = a.zones[0];
    const VavZoneResults& zb = b.zones[0];
    ASSERT_LT(lift + 3000 / (c * 0.3), 19.4); // within the rise at the minimum flow
    EXPECT_NEAR(zb.flow[0], 0.3, 1e-12);
    EXPECT_NEAR(zb.reheat[0], za.reheat[0], 1e-9);
    const double v = 9000 / (c * (19.4 - lift));
    ASSERT_GT(v, 0.3);
    EXPECT_NEAR(za.flow[1], 0.3, 1e-12);
    EXPECT_NEAR(zb.flow[1], v, 1e-12);
    EXPECT_NEAR(zb.reheat[1], c * v * lift + 9000, 1e-6);
    EXPECT_NEAR(zb.reheat[1] / (c * v), 19.4, 1e-9); // the air leaves the coil at its largest rise
    for (const VavZoneResults* z : {&za, &zb}) {
        EXPECT_NEAR(z->reheat[1] - z->airCooling[1], 9000, 1e-6); // the same heat to the zone
        EXPECT_NEAR(z->unmet[1], 0.0, 1e-9);
    }
    // Cooling is the same whatever the damper's action.
    EXPECT_NEAR(zb.flow[2], za.flow[2], 1e-12);
    for (std::size_t h = 0; h < 3; ++h)
        EXPECT_NEAR(b.coolingCoil[h] - b.preheat[h] + b.coolingShortfall[h],
            zb.airCooling[h] + b.outsideAirLoad[h] + b.fanHeat[h], 1e-6)
            << h;
    EXPECT_GT(b.fanPower[1], a.fanPower[1]); // the fan moves the more air
}

// Every hour of several zones: per zone air cooling - reheat + unmet = load;
// for the air handler the coil's net cooling and its shortfall equal the
// zones' air cooling, the outside air's load and the fan's heat.
TEST(VavSystem, EveryHourBalancesAndTheEconomiserCoolsWithOutsideAir)
{
    std::vector<double> outside;
    for (int h = 0; h < 240; ++h)
        outside.push_back(12 + 14 * std::sin(2 * M_PI * h / 24.0));
    const LoadsResults loads =
        swingingZones(3, 240, [](int h, int i) { return 9000 * std::sin(2 * M_PI * h / 24.0 + i) + 2000 * i; });
    VavSystem system = vavOf(3);
    system.minOutsideAirFlow = 0.6;
    system.economiser = true;
    const VavResults r = simulateVavSystem(system, loads, weatherOf(outside));
    bool economised = false;
    for (std::size_t h = 0; h < outside.size(); ++h) {
        double air = 0;
        for (const VavZoneResults& z : r.zones) {
            EXPECT_NEAR(z.airCooling[h] - z.reheat[h] + z.unmet[h], z.load[h], 1e-6) << h;
            air += z.airCooling[h];
        }
        const double net = r.coolingCoil[h] - r.preheat[h];
        EXPECT_NEAR(net + r.coolingShortfall[h], air + r.outsideAirLoad[h] + r.fanHeat[h], 1e-6) << h;
        EXPECT_GE(r.outsideAirFraction[h], std::min(1.0, 0.6 / r.flow[h]) - 1e-12);
        if (r.outsideAirFraction[h] > std::min(1.0, 0.6 / r.flow[h]) + 1e-6) {
            economised = true;
            EXPECT_LE(outside[h], system.economiserLimit);
            // Outside air alone brings the air to the supply temperature, or all of it is outside air.
            EXPECT_TRUE(std::abs(r.coolingCoil[h] - r.preheat[h]) < 1e-6 || r.outsideAirFraction[h] == 1.0) << h;
        }
        EXPECT_NEAR(r.chilledWater[h], r.coolingCoilTotal[h], 1e-9);
        EXPECT_GE(r.coolingCoilTotal[h], r.coolingCoil[h]);
    }
    EXPECT_TRUE(economised);
}

// A run keeps only the last hour of each zone's results: the system's hours
// and the zones' unmet hours are the same as with every zone's year kept.
TEST(VavSystem, ZonesWithoutTheirHoursGiveTheSameSystemResults)
{
    const LoadsResults loads =
        swingingZones(3, 96, [](int h, int i) { return 9000 * std::sin(2 * M_PI * h / 24.0 + i) + 2000 * i; });
    std::vector<double> outside;
    for (int h = 0; h < 96; ++h)
        outside.push_back(12 + 14 * std::sin(2 * M_PI * h / 24.0));
    VavSystem kept = vavOf(3);
    kept.minOutsideAirFlow = 0.6;
    kept.economiser = true;
    VavSystem rolling = kept;
    rolling.zoneHours = false;
    const VavResults a = simulateVavSystem(kept, loads, weatherOf(outside));
    const VavResults b = simulateVavSystem(rolling, loads, weatherOf(outside));
    EXPECT_EQ(a.flow, b.flow);
    EXPECT_EQ(a.coolingCoil, b.coolingCoil);
    EXPECT_EQ(a.preheat, b.preheat);
    EXPECT_EQ(a.hotWater, b.hotWater);
    EXPECT_EQ(a.electric, b.electric);
    EXPECT_EQ(a.returnHumidityRatio, b.returnHumidityRatio);
    EXPECT_EQ(a.unmetHours, b.unmetHours);
    ASSERT_EQ(b.zones.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(a.zones[i].unmetHours, b.zones[i].unmetHours);
        ASSERT_EQ(b.zones[i].flow.size(), 1u);
        EXPECT_EQ(b.zones[i].flow[0], a.zones[i].flow.back());
    }
}

// A constant-volume reheat system keeps every box at its full flow: the
// air's cooling beyond the load is reheated, whatever the box's own minimum.
TEST(VavSystem, ConstantVolumeReheatRunsAtFullFlow)
{
    LoadsResults loads;
    loads.spaces = {zoneOf("Z1", {5000, 0}, {0, 2000}, {24, 21})};
    VavSystem system = vavOf(1);
    system.type = 2; // SZRH
    const VavResults r = simulateVavSystem(system, loads, weatherOf({30, -5}));
    const double c = rhoCp();
    EXPECT_DOUBLE_EQ(r.zones[0].flow[0], 1.0);
    EXPECT_NEAR(r.zones[0].reheat[0], c * (24 - kTs) - 5000, 1e-9);
    EXPECT_NEAR(r.zones[0].reheat[1], c * (21 - kTs) + 2000, 1e-9);
}

// A changeover unit with reheat boxes, two zones at 24 kW of air each
// (1 m3/s, minimum 0.3), warm air at most 40 C. Hour 1: one zone asks for
// 2 kW of heat, the other for nothing: warm air would over-warm the second
// at its minimum flow, so the unit cools and the first box reheats, as a VAV
// system's. Hour 2: both ask for heat (2 kW, 0.8 kW at 21 C): the unit heats,
// its air cooled from 40 C to what the second box's minimum flow carries as
// 0.8 kW, 21 + 800 / (0.3 rho cp) = 23.2 C; the first box takes the flow that
// gives it 2 kW at that air. Hour 3: one asks for heat, the other for
// 1.5 kW of cooling: warm air would leave the second unmet, so it cools.
TEST(VavSystem, ChangeoverUnitHeatsOnlyWhenItsWarmAirMeetsEveryZoneAsWorkedByHand)
{
    LoadsResults loads;
    loads.spaces = {zoneOf("Z1", {0, 0, 0}, {2000, 2000, 2000}, {21, 21, 21}),
        zoneOf("Z2", {0, 0, 1500}, {0, 800, 0}, {22, 21, 24})};
    VavSystem system = vavOf(2);
    system.type = static_cast<int>(SystemType::CBVAV);
    system.changeover = system.constantFan = true;
    system.heatingSupplyTemperature = 40.0;
    system.dxCoil = {"CBVAV DX", 60000.0};
    system.dxCoil.ratedAirFlow = 4.0;
    const VavResults r = simulateVavSystem(system, loads, weatherOf({-5, -5, 5}));
    const double c = rhoCp(), warm = 21 + 800 / (c * 0.3);
    const VavZoneResults &z1 = r.zones[0], &z2 = r.zones[1];
    EXPECT_EQ(r.heatingMode, (std::vector<double>{0, 1, 0}));
    EXPECT_NEAR(r.supplyTemperature[1], warm, 1e-9);
    EXPECT_NEAR(r.supplyTemperature[0], kTs, 1e-12);
    // Hour 1 and 3: the cold air at the minimum flows, reheated in the first box.
    for (std::size_t h : {0u, 2u}) {
        EXPECT_NEAR(z1.flow[h], 0.3, 1e-12) << h;
        EXPECT_NEAR(z1.reheat[h], c * 0.3 * (21 - kTs) + 2000, 1e-6) << h;
    }
    EXPECT_NEAR(z2.reheat[0], c * 0.3 * (22 - kTs), 1e-6);
    EXPECT_NEAR(z2.flow[2], 0.3, 1e-12); // 1.5 kW needs less than the minimum
    EXPECT_NEAR(z2.reheat[2], c * 0.3 * (24 - kTs) - 1500, 1e-6);
    // Hour 2: warm air, no reheat.
    EXPECT_NEAR(z1.flow[1], 2000 / (c * (warm - 21)), 1e-9);
    EXPECT_NEAR(z2.flow[1], 0.3, 1e-12);
    EXPECT_NEAR(z1.airCooling[1], -2000, 1e-6);
    EXPECT_NEAR(z2.airCooling[1], -800, 1e-6);
    EXPECT_EQ(z1.reheat[1] + z2.reheat[1], 0.0);
    for (const VavZoneResults* z : {&z1, &z2})
        for (std::size_t h = 0; h < 3; ++h)
            EXPECT_NEAR(z->unmet[h], 0.0, 1e-6) << h;
    EXPECT_EQ(r.unmetHours, 0);
}

TEST(VavSystem, RefusesWhatItCannotSimulate)
{
    LoadsResults loads;
    loads.spaces = {zoneOf("Z1", {1000}, {0}, {24})};
    const WeatherYear w = weatherOf({30});
    struct Case
    {
        const char* what;
        void (*spoil)(VavSystem&);
    };
    for (const Case& c : std::initializer_list<Case>{{"PSZ type", [](VavSystem& s) { s.type = 19; }},
             {"no zones", [](VavSystem& s) { s.zones.clear(); }},
             {"zone index", [](VavSystem& s) { s.zones[0].zone = 5; }},
             {"box flow", [](VavSystem& s) { s.zones[0].maxFlow = 0; }},
             {"coil capacity", [](VavSystem& s) { s.chilledWaterCapacity = 0; }}}) {
        VavSystem s = vavOf(1);
        c.spoil(s);
        EXPECT_THROW(simulateVavSystem(s, loads, w), std::invalid_argument) << c.what;
    }
}

ElectricChiller chiller(const char* name, double capacity)
{
    ElectricChiller c;
    c.name = name;
    c.referenceCapacity = capacity;
    c.referenceCop = 5.0;
    c.minimumUnloadRatio = 0.0;
    return c;
}

CentralPlant plantOf()
{
    CentralPlant p;
    p.chillers = {chiller("CH-1", 100000.0), chiller("CH-2", 100000.0)};
    p.boilers = {Boiler{"B-1", 150000.0, 0.8}};
    p.tower = {"CT-1", 300000.0, 4.0, 5000.0, 29.44, 18.0};
    p.chilledWaterPump = {"CHW PUMP", 0.01, 20.0, 0.7, 0.9};
    return p;
}

// With curves of 1 the plant works by hand: a chiller draws its load over its
// COP, the tower rejects load + power, a boiler burns its load over its
// efficiency, and loads are shared in order.
TEST(CentralPlant, SharesLoadsInOrderAsWorkedByHand)
{
    const CentralPlant p = plantOf();
    const std::vector<double> cooling = {50000.0, 150000.0, 250000.0, 0.0};
    const std::vector<double> heating = {0.0, 60000.0, 0.0, 200000.0};
    const PlantResults r = simulatePlant(p, cooling, heating, weatherOf({30, 30, 30, 0}));
    EXPECT_NEAR(r.chillerPower[0], 50000.0 / 5.0, 1e-9);
    EXPECT_NEAR(r.condenserHeat[0], 60000.0, 1e-9);
    EXPECT_NEAR(r.chillerPower[1], 150000.0 / 5.0, 1e-9); // 100 kW on the first, 50 on the second
    EXPECT_NEAR(r.coolingUnmet[2], 50000.0, 1e-9);
    EXPECT_NEAR(r.boilerFuel[1], 60000.0 / 0.8, 1e-9);
    EXPECT_NEAR(r.heatingUnmet[3], 50000.0, 1e-9);
    EXPECT_EQ(r.unmetHours, 2);
    // The pump runs with its loop, at the demand's share of the loop's capacity (a curve of 1).
    EXPECT_NEAR(r.pumpPower[0], p.chilledWaterPump.designPower(), 1e-9);
    EXPECT_EQ(r.pumpPower[3], 0.0);
    for (std::size_t h = 0; h < cooling.size(); ++h) {
        EXPECT_NEAR(r.coolingDelivered[h] + r.coolingUnmet[h], cooling[h], 1e-9);
        EXPECT_NEAR(r.heatingDelivered[h] + r.heatingUnmet[h], heating[h], 1e-9);
    }
    EXPECT_THROW(simulatePlant(CentralPlant{}, cooling, heating, weatherOf({30, 30, 30, 0})), std::invalid_argument);
}

// A year of a chilled-water loop asking 60 % of its flow for 10 hours a day
// and 10 % for 2 more (3,650 and 730 hours), its pump 0.01 m3/s against
// 20 m at 0.7 x 0.9: design power 998.2 x 9.80665 x 20 x 0.01 / 0.63 =
// 3,107.6 W. A one-speed pump runs at full power whenever its loop runs:
// 4,380 h x 3,107.6 W = 13,611 kWh. A two-speed pump runs at half speed (an
// eighth of the power) for the 10 % hours: (3,650 + 730 / 8) x 3,107.6 W =
// 11,626 kWh. A variable-speed pump follows its curve, never below 30 % of
// its flow: (3,650 x 0.41016 + 730 x 0.12826) x 3,107.6 W = 4,943 kWh.
TEST(CentralPlant, APumpDrawsByItsControlAsWorkedByHand)
{
    std::vector<double> cooling(kHoursPerYear, 0.0);
    for (std::size_t h = 0; h < cooling.size(); ++h)
        cooling[h] = h % 24 >= 8 && h % 24 < 18 ? 60000.0 : h % 24 >= 18 && h % 24 < 20 ? 10000.0 : 0.0;
    const WeatherYear weather = weatherOf(std::vector<double>(kHoursPerYear, 25.0));
    const struct
    {
        PumpControl control;
        double kwh;
    } cases[] = {
        {PumpControl::oneSpeed, 13611.4}, {PumpControl::twoSpeed, 11626.4}, {PumpControl::variableSpeed, 4943.3}};
    for (const auto& c : cases) {
        CentralPlant p;
        p.chillers = {chiller("CH-1", 100000.0)};
        p.tower = {"CT-1", 150000.0, 4.0, 2000.0, 29.44, 18.0};
        p.chilledWaterPump = {"CHW PUMP", 0.01, 20.0, 0.7, 0.9};
        p.chilledWaterPump.control = c.control;
        if (c.control == PumpControl::variableSpeed) {
            p.chilledWaterPump.partLoad = {"variable speed", 5, {0.0013, 0.1470, 0.9506, -0.0998, 0, 0}, 0.0, 1.0};
            p.chilledWaterPump.minimumSpeed = 0.3;
        }
        const PlantResults r = simulatePlant(p, cooling, {}, weather);
        EXPECT_NEAR(r.annualPumps / 1000.0, c.kwh, 0.1) << int(c.control);
    }
}

// A year-long run of a VAV system on its plant: everything the coils ask of
// the plant is delivered (the plant is big enough), so the plant's delivered
// energy equals the coils' demand within 0.1 %.
TEST(CentralPlant, ServesAVavSystemForAYearInBalance)
{
    const auto season = [](int h) { return std::cos(2 * M_PI * (h / 24.0 - 200) / 365.0); };
    const auto day = [](int h) { return std::sin(2 * M_PI * (h % 24 - 9) / 24.0); };
    std::vector<double> outside;
    for (int h = 0; h < 8760; ++h)
        outside.push_back(10 + 15 * season(h) + 6 * day(h));
    const LoadsResults loads =
        swingingZones(2, 8760, [&](int h, int i) { return 6000 * season(h) + 4000 * day(h) + 1500 * i; });
    VavSystem system = vavOf(2);
    system.minOutsideAirFlow = 0.4;
    system.economiser = true;
    const WeatherYear weather = weatherOf(outside, 14.0);
    const VavResults air = simulateVavSystem(system, loads, weather);
    const PlantResults plant = simulatePlant(plantOf(), air.chilledWater, air.hotWater, weather);
    ASSERT_GT(air.annualChilledWater, 0);
    ASSERT_GT(air.annualHotWater, 0);
    EXPECT_NEAR(plant.annualCooling, air.annualChilledWater, 1e-3 * air.annualChilledWater);
    EXPECT_NEAR(plant.annualHeating, air.annualHotWater, 1e-3 * air.annualHotWater);
    EXPECT_EQ(plant.unmetHours, 0);
    EXPECT_GT(plant.annualTowerFan, 0);
    // The tower never sends the chillers water colder than its set point.
    for (std::size_t h = 0; h < 8760; ++h)
        if (plant.coolingDemand[h] > 0) {
            EXPECT_GE(plant.condenserWater[h], 29.44 - 1e-9) << h;
        }
}

// Two zones over a year whose loads and outside air follow the season alone.
struct SeasonalYear
{
    static double season(int h) { return std::cos(2 * M_PI * (h / 24.0 - 200) / 365.0); }
    std::vector<double> outside;
    LoadsResults loads = swingingZones(2, 8760, [](int h, int i) { return 7000 * season(h) + 1500 * i; });
    SeasonalYear()
    {
        for (int h = 0; h < 8760; ++h)
            outside.push_back(10 + 15 * season(h));
    }
};

// Three systems run one after another over the year; the systems pass
// reports each day once and in order, then the plant each of its days, and a
// stop asked for on a day ends the year as stopped.
TEST(HvacRun, DaysAreReportedOnceThroughTheYearAndAStopEndsIt)
{
    const SeasonalYear year;
    HvacModel model;
    model.vav = {vavOf(2), vavOf(2), vavOf(2)};
    model.plant = plantOf();
    const WeatherYear weather = weatherOf(year.outside, 14.0);
    std::vector<std::pair<HvacPass, std::size_t>> seen;
    const HvacRunResults r = simulateHvac(model, year.loads, weather, [&](HvacPass pass, std::size_t day) {
        seen.emplace_back(pass, day);
        return false;
    });
    EXPECT_FALSE(r.stopped);
    ASSERT_EQ(seen.size(), 2 * 365u);
    for (std::size_t d = 0; d < 365; ++d) {
        ASSERT_EQ(seen[d], std::make_pair(HvacPass::systems, d));
        ASSERT_EQ(seen[365 + d], std::make_pair(HvacPass::plant, d));
    }

    for (const auto& [pass, day] :
        {std::pair{HvacPass::systems, std::size_t(150)}, {HvacPass::plant, std::size_t(3)}}) {
        seen.clear();
        const HvacRunResults stopped = simulateHvac(model, year.loads, weather, [&](HvacPass p, std::size_t d) {
            seen.emplace_back(p, d);
            return p == pass && d == day;
        });
        EXPECT_TRUE(stopped.stopped);
        EXPECT_EQ(seen.back(), std::make_pair(pass, day));
    }
}

// A year of a VAV system on its plant through the whole HVAC run: every watt
// the machines draw is on a meter, under its end use.
TEST(HvacRun, EveryMachineIsMeteredUnderItsEndUse)
{
    const SeasonalYear year;
    const LoadsResults& loads = year.loads;
    const std::vector<double>& outside = year.outside;
    HvacModel model;
    model.vav = {vavOf(2)};
    model.vav[0].minOutsideAirFlow = 0.4;
    model.plant = plantOf();
    model.plant.boilers[0].auxiliaryPower = 200.0;
    const WeatherYear weather = weatherOf(outside, 14.0);
    const HvacRunResults r = simulateHvac(model, loads, weather);

    const auto annual = [&](Fuel f, EndUse e) {
        const auto& v = r.meters.hourly(f, e);
        return std::accumulate(v.begin(), v.end(), 0.0);
    };
    const auto sum = [](const std::vector<double>& v) { return std::accumulate(v.begin(), v.end(), 0.0); };
    EXPECT_NEAR(annual(Fuel::electricity, EndUse::fans), sum(r.vav[0].fanPower), 1e-6);
    EXPECT_NEAR(annual(Fuel::electricity, EndUse::spaceCooling), r.plant.annualChillerPower, 1e-6);
    EXPECT_NEAR(annual(Fuel::electricity, EndUse::heatRejection), r.plant.annualTowerFan, 1e-6);
    EXPECT_NEAR(annual(Fuel::electricity, EndUse::pumps), r.plant.annualPumps + r.plant.annualBoilerElectric, 1e-6);
    EXPECT_NEAR(annual(Fuel::naturalGas, EndUse::spaceHeating), r.plant.annualBoilerFuel, 1e-6);
    EXPECT_GT(r.plant.annualBoilerFuel, 0);
    EXPECT_GT(r.plant.annualChillerPower, 0);
    // What the plant delivered is what the coils asked for.
    EXPECT_NEAR(r.plant.annualCooling, sum(r.chilledWaterDemand), 1e-3 * sum(r.chilledWaterDemand));
    EXPECT_NEAR(r.plant.annualHeating, sum(r.hotWaterDemand), 1e-3 * sum(r.hotWaterDemand));
}

// A year of a VAV system on a plant whose chiller and boiler are each half
// the coils' peak: in the hours the plant falls short the coils give only
// what it delivered, and the system counts those hours unmet, no others.
TEST(HvacRun, APlantShortOfTheCoilsLeavesTheSystemUnmetInItsShortHours)
{
    const SeasonalYear year;
    HvacModel model;
    model.vav = {vavOf(2)};
    model.vav[0].minOutsideAirFlow = 0.4;
    model.plant = plantOf();
    const WeatherYear weather = weatherOf(year.outside, 14.0);
    const HvacRunResults full = simulateHvac(model, year.loads, weather);
    ASSERT_EQ(full.plant.unmetHours, 0);
    ASSERT_EQ(full.vav[0].unmetHours, 0);
    const auto peak = [](const std::vector<double>& v) { return *std::ranges::max_element(v); };
    model.plant.chillers = {chiller("CH-1", peak(full.chilledWaterDemand) / 2)};
    model.plant.boilers[0].capacity = peak(full.hotWaterDemand) / 2;
    const HvacRunResults r = simulateHvac(model, year.loads, weather);
    ASSERT_GT(r.plant.coolingUnmetHours, 0);
    ASSERT_GT(r.plant.heatingUnmetHours, 0);
    EXPECT_EQ(r.vav[0].unmetHours, r.plant.unmetHours);
    // The coils took what the plant gave, the rest of the air handler's load unmet.
    const auto sum = [](const std::vector<double>& v) { return std::accumulate(v.begin(), v.end(), 0.0); };
    EXPECT_NEAR(sum(r.vav[0].coolingCoilTotal), r.plant.annualCooling, 1e-2 * r.plant.annualCooling);
    EXPECT_LT(sum(r.vav[0].coolingCoilTotal), sum(r.vav[0].chilledWater));
    EXPECT_GT(sum(r.vav[0].coolingShortfall), 0.0);
    int zoneHours = 0;
    for (const VavZoneResults& z : r.vav[0].zones)
        zoneHours += z.unmetHours;
    EXPECT_GT(zoneHours, 0); // the boxes' reheat fell short in the zones
}

// A gas water heater by hand: 0.1 L/s drawn from 10 C mains to 60 C is
// 0.0001 x 998.2 x 4182 x 50 = 20,872.4 W, and a 2 W/K tank at 60 C in a
// 21 C room loses 78 W; at 80 % the gas is 26,188 W. Beyond the capacity the
// rest is unmet.
TEST(HvacRun, WaterHeatersGoOnTheDomesticHotWaterMeter)
{
    DomesticWaterHeater heater;
    heater.name = "DHW";
    heater.capacity = 25000.0;
    heater.tankUA = 2.0;
    heater.flow = {0.0001, 0.0, 0.0002};
    heater.inletTemperature = {10.0, 10.0, 10.0};
    const DomesticWaterResults w = simulateWaterHeater(heater);
    EXPECT_NEAR(w.heat[0], 0.0001 * 998.2 * 4182 * 50 + 78.0, 1e-6);
    EXPECT_NEAR(w.fuel[0], w.heat[0] / 0.8, 1e-9);
    EXPECT_NEAR(w.heat[1], 78.0, 1e-9);
    EXPECT_NEAR(w.heat[2], 25000.0, 1e-9);
    EXPECT_NEAR(w.unmet[2], 0.0002 * 998.2 * 4182 * 50 + 78.0 - 25000.0, 1e-6);

    HvacModel model;
    model.waterHeaters = {heater};
    model.waterHeaters[0].kind = WaterHeaterKind::electric;
    model.waterHeaters[0].electricInputRatio = 1.0;
    const HvacRunResults r = simulateHvac(model, LoadsResults{}, weatherOf({20, 20, 20}));
    EXPECT_NEAR(r.meters.hourly(Fuel::electricity, EndUse::domesticHotWater)[0], w.heat[0], 1e-9);
    heater.inletTemperature.pop_back();
    EXPECT_THROW(simulateWaterHeater(heater), std::invalid_argument);
}

// The system summary read back by system name: its type, zones, capacities
// and the year's coil load and fan energy as the run computed them.
TEST(HvacRun, SystemSummaryReadsBackByName)
{
    const LoadsResults loads = swingingZones(2, 48, [](int h, int i) { return 6000 * std::sin(h / 4.0) + 500 * i; });
    std::vector<double> outside(48, 28.0);
    HvacModel model;
    model.vav = {vavOf(2)};
    model.vav[0].floorArea = 420.0;
    model.vav[0].minOutsideAirFlow = 0.8;
    model.plant = plantOf();
    const HvacRunResults r = simulateHvac(model, loads, weatherOf(outside));

    talvane::testing::TempDir dir{"systems"};
    const std::string base = (dir.path() / "run").string();
    zefsim::ReportFileWriter srp(kEngineVersion);
    addSystemReports(srp, model, r);
    ASSERT_TRUE(srp.write(base + ".srp"));
    const std::string folder = std::string(TALVANE_PROGRAM_DIR) + "/";
    const auto result = [&](int word) {
        float v = -1;
        EXPECT_EQ(TLX_GetSingleResult(folder.c_str(), base.c_str(), 2201000 + word, &v, 1, "VAV-1", nullptr), 1)
            << word;
        return v;
    };
    EXPECT_EQ(result(1), 13.0f);
    EXPECT_EQ(result(2), 2.0f);
    EXPECT_EQ(result(3), 420.0f);
    EXPECT_FLOAT_EQ(result(5), 0.8f / 4.0f);
    EXPECT_FLOAT_EQ(result(6), 200.0f);
    EXPECT_NEAR(result(7),
        std::accumulate(r.vav[0].coolingCoilTotal.begin(), r.vav[0].coolingCoilTotal.end(), 0.0) / 1e3, 1e-2);
    EXPECT_FLOAT_EQ(result(8), -100.0f);
    EXPECT_NEAR(result(13), std::accumulate(r.vav[0].fanPower.begin(), r.vav[0].fanPower.end(), 0.0) / 1e3, 1e-3);
    EXPECT_FLOAT_EQ(result(16), 750.0f);
}

// The systems part of a run writes its files as one set: the system summary,
// the building energy, the meters and the bills all read back.
TEST(HvacRun, ResultFilesReadBackAsOneSet)
{
    const SeasonalYear year;
    const LoadsResults& loads = year.loads;
    const std::vector<double>& outside = year.outside;
    HvacModel model;
    model.vav = {vavOf(2)};
    model.plant = plantOf();
    const HvacRunResults r = simulateHvac(model, loads, weatherOf(outside, 14.0));
    std::vector<RateOnMeter> rates(2);
    rates[0].rate.name = "ELEC RATE";
    rates[0].rate.energyCharge = 0.1;
    rates[1].rate.name = "GAS RATE";
    rates[1].rate.type = 2;
    rates[1].rate.energyCharge = 1.0;
    rates[1].fuel = Fuel::naturalGas;
    const Pricing pricing = priceRates(rates, r.meters, 2001);
    ASSERT_TRUE(pricing.complete);

    talvane::testing::TempDir dir{"hvac-files"};
    const std::string base = (dir.path() / "run").string();
    ResultFileSet files;
    zefsim::KeyObjectFileWriter keys;
    addHvacResultFiles(files, base, model, r, pricing, keys, 2001);
    std::string error;
    ASSERT_TRUE(files.commit(error)) << error;
    ASSERT_TRUE(keys.write(base + ".NHK"));

    const std::string folder = std::string(TALVANE_PROGRAM_DIR) + "/";
    float v = 0;
    ASSERT_EQ(TLX_GetSingleResult(folder.c_str(), base.c_str(), 2305001, &v, 1, nullptr, nullptr), 1);
    double electric = 0;
    for (int e = 0; e < kEndUses; ++e)
        for (double w : r.meters.hourly(Fuel::electricity, static_cast<EndUse>(e)))
            electric += w / 1e3;
    EXPECT_NEAR(v, electric, 1e-4 * electric);
    ASSERT_EQ(TLX_GetSingleResult(folder.c_str(), base.c_str(), 2201002, &v, 1, "VAV-1", nullptr), 1);
    EXPECT_EQ(v, 2.0f);
    ASSERT_EQ(TLX_LoadNHKData(base.c_str()), 0);
    ASSERT_EQ(TLX_GetSingleResult(folder.c_str(), base.c_str(), 3005013, &v, 1, "ELEC RATE", nullptr), 1);
    EXPECT_NEAR(v, 0.1 * electric, 1e-4 * electric);
    std::vector<float> hourly(8760);
    HourlyKeyType* noKey = nullptr;
    ASSERT_EQ(TLX_VBGetSingleHourlyResult(folder.c_str(), base.c_str(), 4, kElectricMeterKey, kWholeBuildingCode,
                  hourly.data(), 8760, "EM1", noKey),
        8760);
    EXPECT_NEAR(std::accumulate(hourly.begin(), hourly.end(), 0.0), electric, 1e-4 * electric);
}

// A file the set writes itself at its commit, piece by piece: the pieces
// land in order; a writer that fails or throws fails the commit and leaves
// the earlier set in place.
TEST(HvacRun, AFileWrittenAtTheCommitLandsWholeOrNotAtAll)
{
    talvane::testing::TempDir dir{"streamed-files"};
    const std::filesystem::path listing = dir.path() / "run.SIM", hourly = dir.path() / "run.lin";
    {
        ResultFileSet files;
        files.add(hourly, [](const zefsim::ByteSink& sink) {
            const std::string pieces[] = {"first ", "second ", "third"};
            for (const std::string& p : pieces)
                if (!sink({reinterpret_cast<const uint8_t*>(p.data()), p.size()}))
                    return false;
            return true;
        });
        files.add(listing, std::string("index"));
        std::string error;
        ASSERT_TRUE(files.commit(error)) << error;
    }
    const auto read = [](const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_EQ(read(hourly), "first second third");
    for (const bool throws : {false, true}) {
        ResultFileSet files;
        files.add(hourly, [throws](const zefsim::ByteSink& sink) -> bool {
            const uint8_t byte = 'x';
            sink({&byte, 1});
            if (throws)
                throw std::length_error("record too long");
            return false;
        });
        files.add(listing, std::string("new index"));
        std::string error;
        EXPECT_FALSE(files.commit(error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(read(hourly), "first second third") << throws;
        EXPECT_EQ(read(listing), "index") << throws;
    }
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path()))
        ++entries;
    EXPECT_EQ(entries, 2u); // no temporary file left behind
}

// Winter, held steady: the only moisture leaving is the return air
// exhausted as the minimum outside air comes in, so the zone's air settles
// at W_out + latent / (m_outside x h_fg), whatever the supply flow. The
// zone's own hourly humidity is that air; each zone of two takes its own
// latent gain on the same supply air.
TEST(VavSystem, WinterZoneAirSettlesAtTheOutsideAirPlusTheLatentOverTheOutsideAirMass)
{
    constexpr int kHours = 200;
    LoadsResults loads = swingingZones(2, kHours, [](int, int) { return -3000.0; }); // heating, 21 C
    loads.spaces[0].latentGain.assign(kHours, 300.0f);
    loads.spaces[1].latentGain.assign(kHours, 100.0f);
    VavSystem s = vavOf(2);
    s.minOutsideAirFlow = 0.1;
    const WeatherYear weather = weatherOf(std::vector<double>(kHours, -5.0), -10.0);
    const VavResults r = simulateVavSystem(s, loads, weather);
    const std::size_t last = kHours - 1;
    ASSERT_NEAR(r.coolingCoilTotal[last], r.coolingCoil[last], 1e-9); // the coil, if on, stays dry
    const double density = 1.0 / psychro::specificVolume(kTs, kWr);
    const double wo = psychro::humidityRatio(psychro::saturationPressure(-10.0), psychro::kStandardPressure);
    const double expected = wo + 400.0 / (density * 0.1 * constants::kMoistureLatentHeat);
    EXPECT_NEAR(r.returnHumidityRatio[last], expected, 1e-7);
    EXPECT_GT(r.returnHumidityRatio[last], wo + 0.0009); // by hand: 1.6 g/kg outside, 1.1 g/kg from 400 W
    // Each zone: the supply air with its own gain over its own flow (0.3 m3/s at minimum).
    const double supplied = r.returnHumidityRatio[last] - 400.0 / (density * 0.6 * constants::kMoistureLatentHeat);
    EXPECT_NEAR(
        r.zones[0].humidityRatio[last], supplied + 300.0 / (density * 0.3 * constants::kMoistureLatentHeat), 1e-6);
    EXPECT_NEAR(
        r.zones[1].humidityRatio[last], supplied + 100.0 / (density * 0.3 * constants::kMoistureLatentHeat), 1e-6);
    EXPECT_EQ(r.zones[0].humidityRatio.size(), std::size_t(kHours)); // every hour, zoneHours or not
}

// The zones' hourly air written a week at a time to the loads' scratch
// file, hour by hour as simulated, holds the same bits as in memory: the
// loads' figure in the hours the fans are off, the zone's own balance
// otherwise, across the weeks' edges. Hours outside the run periods are
// zeroed in the file, the series staying there.
TEST(VavSystem, ZoneAirInTheScratchFileIsTheSameHourByHourAsInMemory)
{
    constexpr int kHours = 400; // two weeks' edges and a part week
    const auto scratch = HourScratch::open();
    ASSERT_TRUE(scratch);
    LoadsResults inMemory =
        swingingZones(2, kHours, [](int h, int i) { return (h % 24 < 12 ? 4000.0 : -2000.0) * (i + 1); });
    for (int i = 0; i < 2; ++i) {
        std::vector<float> w(kHours), latent(kHours);
        for (int h = 0; h < kHours; ++h) {
            w[std::size_t(h)] = 0.006f + 0.00001f * float((h * 7 + i) % 50);
            latent[std::size_t(h)] = float(100 + (h * 13 + 40 * i) % 300);
        }
        inMemory.spaces[std::size_t(i)].humidityRatio = w;
        inMemory.spaces[std::size_t(i)].latentGain = latent;
    }
    LoadsResults inFile = inMemory;
    for (SpaceResults& space : inFile.spaces) {
        const std::vector<float> w = space.humidityRatio.toVector();
        space.humidityRatio.startWriting(scratch, w.size());
        for (std::size_t h = 0; h < w.size(); ++h) {
            space.humidityRatio.flushThrough(h);
            space.humidityRatio.put(h, w[h]);
        }
        space.humidityRatio.flushThrough(w.size());
        ASSERT_TRUE(space.humidityRatio.inScratch());
    }
    VavSystem s = vavOf(2);
    s.controls.fanSchedule.assign(kHours, 1);
    for (int h = 0; h < kHours; ++h)
        if (h % 24 >= 20 || h % 24 < 4)
            s.controls.fanSchedule[std::size_t(h)] = 0; // off at night: the loads' figure
    const WeatherYear weather = weatherOf(std::vector<double>(kHours, 12.0), 8.0);
    VavResults a = simulateVavSystem(s, inMemory, weather);
    VavResults b = simulateVavSystem(s, inFile, weather);
    std::vector<char> in(kHours, 1);
    std::fill(in.begin() + 150, in.begin() + 350, 0);
    for (std::size_t i = 0; i < 2; ++i) {
        const HourSeries<float>& m = a.zones[i].humidityRatio;
        const HourSeries<float>& f = b.zones[i].humidityRatio;
        EXPECT_FALSE(m.inScratch());
        EXPECT_TRUE(f.inScratch());
        ASSERT_EQ(f.size(), std::size_t(kHours));
        int off = 0, on = 0;
        for (std::size_t h = 0; h < std::size_t(kHours); ++h) {
            EXPECT_EQ(std::bit_cast<std::uint32_t>(m[h]), std::bit_cast<std::uint32_t>(f[h])) << i << " hour " << h;
            (s.controls.fanSchedule[h] ? on : off) += f[h] == inMemory.spaces[i].humidityRatio[h];
        }
        EXPECT_EQ(off, 16 * 8 + 4); // every fan-off hour: 8 a day for 16 days, then 0-3 of the 17th
        EXPECT_LT(on, kHours / 4); // the zone's own air while the fans run
        keepRunPeriodHours(a.zones[i], in);
        keepRunPeriodHours(b.zones[i], in);
        EXPECT_TRUE(b.zones[i].humidityRatio.inScratch());
        EXPECT_EQ(a.zones[i].humidityRatio, b.zones[i].humidityRatio);
        EXPECT_EQ(b.zones[i].humidityRatio[200], 0.0f);
        EXPECT_NE(b.zones[i].humidityRatio[100], 0.0f);
    }
    // A zonal system's units (and a single-zone unit's zone air, the same
    // function) go the same way: into the loads' file, bit for bit the same.
    ZonalSystem zonal;
    zonal.name = "FC-1";
    for (std::size_t i = 0; i < 2; ++i) {
        zonal.units.push_back(fixtures::packagedUnit("FC-1 UNIT", 0.2, 15000.0, 0.8));
        zonal.units.back().zone = i;
        zonal.units.back().controls.fanSchedule = s.controls.fanSchedule;
    }
    const SystemResults zm = simulateZonalSystem(zonal, inMemory, weather);
    const SystemResults zf = simulateZonalSystem(zonal, inFile, weather);
    ASSERT_EQ(zf.unitHumidityRatio.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_FALSE(zm.unitHumidityRatio[i].inScratch());
        EXPECT_TRUE(zf.unitHumidityRatio[i].inScratch());
        ASSERT_EQ(zf.unitHumidityRatio[i].size(), std::size_t(kHours));
        int off = 0;
        for (std::size_t h = 0; h < std::size_t(kHours); ++h) {
            EXPECT_EQ(std::bit_cast<std::uint32_t>(zm.unitHumidityRatio[i][h]),
                std::bit_cast<std::uint32_t>(zf.unitHumidityRatio[i][h]))
                << i << " hour " << h;
            off += !s.controls.fanSchedule[h] && zf.unitHumidityRatio[i][h] == inMemory.spaces[i].humidityRatio[h];
        }
        EXPECT_EQ(off, 16 * 8 + 4);
    }
}

// With infiltration the outdoor air let in carries moisture out as well:
// held steady, W_zone = W_out + latent / ((m_outside + m_infiltration) x h_fg),
// for a VAV system's zone and a packaged unit's alike, in winter and on a
// mild day whose cooling coil runs dry.
TEST(VavSystem, ZoneMoistureBalancesTheGainAgainstTheOutsideAndInfiltratedAir)
{
    constexpr int kHours = 300;
    constexpr double kLatent = 300.0, kInfiltration = 0.05; // W, kg/s
    struct Case
    {
        double dryBulb, dewPoint;
    };
    for (const Case c : {Case{-5.0, -10.0}, Case{15.0, 8.0}}) {
        const WeatherYear weather = weatherOf(std::vector<double>(kHours, c.dryBulb), c.dewPoint);
        const double wo = psychro::humidityRatio(psychro::saturationPressure(c.dewPoint), psychro::kStandardPressure);
        LoadsResults loads = swingingZones(1, kHours, [](int, int) { return -3000.0; }); // heating, 21 C
        loads.spaces[0].latentGain.assign(kHours, float(kLatent));
        loads.spaces[0].infiltrationAir.assign(kHours, float(kInfiltration));
        const std::size_t last = kHours - 1;

        VavSystem v = vavOf(1);
        v.minOutsideAirFlow = 0.1;
        const VavResults vr = simulateVavSystem(v, loads, weather);
        ASSERT_NEAR(vr.coolingCoilTotal[last], vr.coolingCoil[last], 1e-9) << c.dryBulb;
        const double outside = 0.1 / psychro::specificVolume(kTs, kWr);
        EXPECT_NEAR(vr.returnHumidityRatio[last],
            wo + kLatent / ((outside + kInfiltration) * constants::kMoistureLatentHeat), 1e-7)
            << c.dryBulb;

        HvacSystem unit = fixtures::packagedUnit("PSZ-1", 0.2, 15000.0, 0.8);
        const SystemResults ur = simulateSystem(unit, loads, weather);
        ASSERT_NEAR(ur.coolingCoilTotal[last], ur.coolingCoil[last], 1e-9) << c.dryBulb;
        const double w = ur.returnHumidityRatio[last], supplied = 0.8 * w + 0.2 * wo;
        const double unitOutside = 0.2 * 0.5 / psychro::specificVolume(21.0, supplied);
        EXPECT_NEAR(w, wo + kLatent / ((unitOutside + kInfiltration) * constants::kMoistureLatentHeat), 1e-7)
            << c.dryBulb;
    }
}

// Two zones of one system joined by an opening (an AIR interior wall) that
// carries 0.2 kg/s each way, the latent gain in the first alone: both zones'
// air rises above the supply air, the second by what the opening brings; the
// gain is only shared, so the return air is what it is without the opening.
// Held steady, with a = the supply's mass and m the opening's,
//   (a + m) d0 = m d1 + g,  (a + m) d1 = m d0  (d: rise over the supply air).
TEST(VavSystem, ZonesJoinedByAnOpeningShareTheirMoisture)
{
    constexpr int kHours = 200;
    constexpr double kOpening = 0.2, kGain = 300.0;
    LoadsResults loads = swingingZones(2, kHours, [](int, int) { return -3000.0; }); // heating, 21 C
    loads.spaces[0].latentGain.assign(kHours, float(kGain));
    loads.spaces[1].latentGain.assign(kHours, 0.0f);
    VavSystem s = vavOf(2);
    s.minOutsideAirFlow = 0.1;
    const WeatherYear weather = weatherOf(std::vector<double>(kHours, -5.0), -10.0);
    const VavResults sealed = simulateVavSystem(s, loads, weather);
    for (std::size_t i = 0; i < 2; ++i)
        loads.spaces[i].openingAir.push_back({1 - i, std::vector<float>(kHours, float(kOpening))});
    const VavResults r = simulateVavSystem(s, loads, weather);
    const std::size_t last = kHours - 1;
    const double density = 1.0 / psychro::specificVolume(kTs, kWr), a = density * 0.3;
    const double g = kGain / constants::kMoistureLatentHeat;
    EXPECT_NEAR(r.returnHumidityRatio[last], sealed.returnHumidityRatio[last], 1e-9);
    const double supplied = r.returnHumidityRatio[last] - g / (2 * a);
    const double d0 = g / (a + kOpening - kOpening * kOpening / (a + kOpening)), d1 = kOpening * d0 / (a + kOpening);
    EXPECT_NEAR(r.zones[0].humidityRatio[last], supplied + d0, 1e-7);
    EXPECT_NEAR(r.zones[1].humidityRatio[last], supplied + d1, 1e-7);
    EXPECT_GT(
        r.zones[1].humidityRatio[last], sealed.zones[1].humidityRatio[last] + 5e-5); // it rises (by hand 0.09 g/kg)
    EXPECT_LT(r.zones[0].humidityRatio[last], sealed.zones[0].humidityRatio[last]); // by what it gives away
    EXPECT_GT(r.zones[0].humidityRatio[last], r.zones[1].humidityRatio[last]);
}

// A VAV zone open to a space outside its system: a space no system serves
// brings its loads air (wetter here), a zone another system serves nothing.
TEST(VavSystem, AZoneTakesNothingThroughAnOpeningFromAnotherSystemsZone)
{
    constexpr int kHours = 100;
    LoadsResults loads = swingingZones(3, kHours, [](int, int) { return -3000.0; });
    for (SpaceResults& space : loads.spaces)
        space.latentGain.assign(kHours, 100.0f);
    loads.spaces[2].humidityRatio = std::vector<float>(kHours, 0.012f);
    VavSystem s = vavOf(2);
    s.minOutsideAirFlow = 0.1;
    const WeatherYear weather = weatherOf(std::vector<double>(kHours, -5.0), -10.0);
    const VavResults sealed = simulateVavSystem(s, loads, weather);
    loads.spaces[0].openingAir.push_back({2, std::vector<float>(kHours, 0.1f)});
    const VavResults open = simulateVavSystem(s, loads, weather);
    s.servedSpaces = std::make_shared<const std::vector<unsigned char>>(std::vector<unsigned char>{1, 1, 1});
    const VavResults served = simulateVavSystem(s, loads, weather);
    const std::size_t last = kHours - 1;
    EXPECT_GT(open.zones[0].humidityRatio[last], sealed.zones[0].humidityRatio[last] + 1e-3);
    EXPECT_EQ(served.zones[0].humidityRatio[last], sealed.zones[0].humidityRatio[last]);
    EXPECT_EQ(served.returnHumidityRatio[last], sealed.returnHumidityRatio[last]);
}

// A packaged unit's zone takes the neighbour's air of the hour (the loads
// part's, no system serving the neighbour) through the opening; from a zone
// another system serves (whose loads figure is its air with no system) it
// takes nothing.
TEST(VavSystem, AUnitsZoneTakesTheNeighboursAirThroughAnOpening)
{
    constexpr int kHours = 100;
    LoadsResults loads = swingingZones(2, kHours, [](int, int) { return -3000.0; });
    loads.spaces[0].latentGain.assign(kHours, 0.0f);
    loads.spaces[1].humidityRatio = std::vector<float>(kHours, 0.012f);
    const WeatherYear weather = weatherOf(std::vector<double>(kHours, -5.0), -10.0);
    const HvacSystem unit = fixtures::packagedUnit("PSZ-1", 0.2, 15000.0, 0.8);
    const SystemResults sealed = simulateSystem(unit, loads, weather);
    loads.spaces[0].openingAir.push_back({1, std::vector<float>(kHours, 0.1f)});
    const SystemResults open = simulateSystem(unit, loads, weather);
    const std::size_t last = kHours - 1;
    const double wo = psychro::humidityRatio(psychro::saturationPressure(-10.0), psychro::kStandardPressure);
    ASSERT_NEAR(sealed.returnHumidityRatio[last], wo, 1e-9); // no gain: the outside air's
    // W = (m0 Ws + 0.1 x 0.012) / (m0 + 0.1), Ws = 0.8 W + 0.2 wo, m0 the supply's mass.
    const double w = open.returnHumidityRatio[last], supplied = 0.8 * w + 0.2 * wo;
    const double m0 = 0.5 / psychro::specificVolume(21.0, supplied);
    EXPECT_NEAR(w, (m0 * supplied + 0.1 * 0.012) / (m0 + 0.1), 1e-9);
    EXPECT_GT(w, wo + 1e-3);
    HvacModel model;
    model.singleZone = {unit, unit};
    model.singleZone[1].zone = 1;
    markServedSpaces(model, loads);
    ASSERT_TRUE(model.singleZone[0].servedSpaces);
    const SystemResults served = simulateSystem(model.singleZone[0], loads, weather);
    EXPECT_EQ(served.returnHumidityRatio[last], sealed.returnHumidityRatio[last]);
}

// A wet chilled-water coil leaves its air saturated at the supply
// temperature at the hour's air pressure: at a high site's 83.5 kPa the
// air holds a fifth more water than at sea level, and the zone's air is
// that supply with its gain.
TEST(VavSystem, WetCoilLeavesAirSaturatedAtTheHoursPressure)
{
    constexpr int kHours = 100;
    for (const double pressure : {psychro::kStandardPressure, 83500.0}) {
        WeatherYear weather = weatherOf(std::vector<double>(kHours, 30.0), 25.0);
        for (WeatherHour& h : weather.hours)
            h.pressure = pressure;
        LoadsResults loads = swingingZones(1, kHours, [](int, int) { return 5000.0; }); // cooling, 24 C
        loads.spaces[0].latentGain.assign(kHours, 3000.0f);
        VavSystem v = vavOf(1);
        v.minOutsideAirFlow = 0.0;
        const VavResults r = simulateVavSystem(v, loads, weather);
        const std::size_t last = kHours - 1;
        ASSERT_GT(r.coolingCoilTotal[last], r.coolingCoil[last] + 100.0) << pressure; // it condenses
        const double flow = r.zones[0].flow[last], density = 1.0 / psychro::specificVolume(kTs, kWr);
        const double supplied =
            r.zones[0].humidityRatio[last] - 3000.0 / (density * flow * constants::kMoistureLatentHeat);
        EXPECT_NEAR(supplied, psychro::saturationHumidityRatio(kTs, pressure), 1e-6) << pressure;
    }
}

} // namespace
} // namespace zefsim::engine
