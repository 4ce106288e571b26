// Two plants sharing state hour by hour: a cold store charged by one plant's
// chillers and discharged into another plant's loop, and chillers rejecting
// to another plant's condenser water, against hand-worked hours.
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/CentralPlant.h"
#include "engine/Storage.h"

#include "HvacFixtures.h"

namespace zefsim::engine {
namespace {

using fixtures::kHour;

// The charging plant: `fixtures::icePlant`, its chiller CH-2.
CentralPlant chargingPlant() { return fixtures::icePlant("CH-2"); }

// The hand two-day case: 400 kWh of ice on coil charged by this plant's
// chiller at up to 50 kW by night (the hours ending 23 to 7), giving up to
// 60 kW by day, losing 2 kW (100 W/K at 20 C around a 0 C store), and
// discharging into the other plant's loop, whose load is 80 kW from 08:00
// to 17:00. The chiller makes 47.5 kW of ice for 47.5 / 5 x 1.2325 kW. Day
// 1 starts empty: 320.5 kWh by 07:00, 318.5 at 08:00; the store gives the
// other loop 60 kW (losing 2 kW) an hour till 13:00 (8.5 kWh left), 6.5 kW
// in the hour to 14:00, then nothing. This plant's own load (30 kW from
// 08:00 to 17:00) is its chiller's alone, the store never giving it; that
// night the store charges again, full in the hour to 07:00 with 36 kW.
TEST(SharedPlants, AStoreChargedHereDischargesIntoTheOtherPlantsLoad)
{
    CentralPlant p = chargingPlant();
    ThermalStorage ice = fixtures::handIce();
    ice.dischargesAway = true;
    ice.awayLoad.assign(48, 0.0);
    std::vector<double> own(48, 0.0);
    for (std::size_t h = 8; h < 17; ++h) {
        ice.awayLoad[h] = 80e3;
        own[h] = 30e3;
    }
    p.stores.push_back(ice);
    const PlantResults r = simulatePlant(p, own, {}, fixtures::mildWeather(48));
    ASSERT_EQ(r.stores.size(), 1u);
    const StorageResults& s = r.stores[0];
    const double icePower = 47.5e3 / 5 * 1.2325;
    const double chwPower = 0.9925 / 5; // per W of chilled water
    const struct
    {
        std::size_t hour;
        double charged, discharged, storedKwh;
    } hours[] = {
        {0, 47.5e3, 0, 47.5},
        {6, 47.5e3, 0, 320.5},
        {7, 0, 0, 318.5},
        {8, 0, 60e3, 256.5},
        {12, 0, 60e3, 8.5},
        {13, 0, 6.5e3, 0},
        {14, 0, 0, 0},
        {23, 47.5e3, 0, 93},
        {30, 36e3, 0, 400},
        {31, 0, 0, 398},
    };
    for (const auto& e : hours) {
        SCOPED_TRACE(e.hour);
        EXPECT_NEAR(s.charged[e.hour], e.charged, 1e-6);
        EXPECT_NEAR(s.discharged[e.hour], e.discharged, 1e-6);
        EXPECT_NEAR(s.stored[e.hour], e.storedKwh * 1e3 * kHour, 1e-3);
        const double charging = e.charged > 0 ? e.charged / 47.5e3 * icePower : 0.0;
        EXPECT_NEAR(r.chillerPower[e.hour], own[e.hour] * chwPower + charging, 1e-6);
    }
    double before = 0;
    for (std::size_t h = 0; h < 48; ++h) {
        // Its own loop met by its chiller alone; the store's books kept.
        ASSERT_NEAR(r.chillerCooling[h], own[h], 1e-6) << h;
        ASSERT_NEAR(r.coolingDelivered[h], own[h], 1e-6) << h;
        ASSERT_NEAR(r.coolingUnmet[h], 0.0, 1e-6) << h;
        ASSERT_LE(s.discharged[h], ice.awayLoad[h] + 1e-9) << h;
        ASSERT_NEAR(s.stored[h], before + (s.charged[h] - s.discharged[h] - s.loss[h]) * kHour, 1e-3) << h;
        before = s.stored[h];
    }
    EXPECT_NEAR(s.annualDischarged, (5 * 60e3 + 6.5e3) * 1.0, 1e-3);
}

// A hot store of this plant (50 kWh held of 100, giving up to 30 kW)
// discharging into the other plant's 30 kW load: 30 kW, then the 20 kWh
// left, then nothing; this plant's own 10 kW is its boiler's throughout.
TEST(SharedPlants, AHotStoreDischargesIntoTheOtherPlantsLoad)
{
    CentralPlant p;
    Boiler b;
    b.name = "B-2";
    b.capacity = 100e3;
    p.boilers.push_back(b);
    ThermalStorage hot = fixtures::storeOf("HOT", StorageKind::hotWater, 100e3 * kHour, 20e3, 30e3);
    hot.initialFraction = 0.5;
    hot.chargeSchedule.assign(4, 0.0);
    hot.dischargeSchedule.assign(4, 1.0);
    hot.dischargesAway = true;
    hot.awayLoad.assign(4, 30e3);
    p.stores.push_back(hot);
    const std::vector<double> own(4, 10e3);
    const PlantResults r = simulatePlant(p, {}, own, fixtures::weatherHours(std::vector<double>(4, 0.0), -5.0));
    const double gave[] = {30e3, 20e3, 0, 0};
    for (std::size_t h = 0; h < 4; ++h) {
        SCOPED_TRACE(h);
        EXPECT_NEAR(r.stores.at(0).discharged[h], gave[h], 1e-6);
        EXPECT_NEAR(r.heatingDelivered[h], own[h], 1e-6);
        EXPECT_NEAR(r.heatingUnmet[h], 0.0, 1e-6);
    }
    EXPECT_NEAR(r.boilers.at(0).delivered, 40e3, 1e-6 * 40e3);
}

// Chillers on another plant's condenser water: they run on the water given
// hour by hour (warmer water, more power for the same cooling), run no tower
// or condenser pump of their own, and hand on the heat they reject.
TEST(SharedPlants, ChillersOnAnotherPlantsWaterHandOnTheirHeat)
{
    CentralPlant p = chargingPlant();
    p.condenserPump.name = "CWP";
    p.condenserPump.designFlow = 0.005;
    p.condenserPump.head = 18;
    const std::vector<double> load{50e3, 50e3, 50e3};
    const double f85 = (85.0 - 32.0) / 1.8, f95 = (95.0 - 32.0) / 1.8;
    p.condenserWaterGiven = {f85, f95, f85};
    const PlantResults r = simulatePlant(p, load, {}, fixtures::mildWeather(3));
    ASSERT_EQ(r.condenserRejected.size(), 3u);
    // EIR at 44 F leaving: 0.9925 at 85 F, 0.9925 + 0.145 at 95 F entering.
    const double at85 = 50e3 * 0.9925 / 5, at95 = 50e3 * (0.9925 + 0.145) / 5;
    const double powers[] = {at85, at95, at85};
    for (std::size_t h = 0; h < 3; ++h) {
        SCOPED_TRACE(h);
        EXPECT_NEAR(r.condenserWater[h], p.condenserWaterGiven[h], 1e-12);
        EXPECT_NEAR(r.chillerPower[h], powers[h], 1e-6);
        EXPECT_NEAR(r.condenserRejected[h], 50e3 + powers[h], 1e-6);
        EXPECT_EQ(r.towerFanPower[h], 0.0);
    }
    // Its condenser pump does not run: the other plant's pump carries the water.
    for (double pump : r.pumpPower)
        EXPECT_EQ(pump, 0.0);
}

// A HOT-COLD-WATER tank across two plants turns only at the start of a day,
// to the side the day asks more of (cold until a day first asks for heat; a
// day asking nothing keeps the side), stepped as the run steps the year:
// from its first hour through the year's end.
TEST(SharedPlants, AHotColdWaterTanksSideTurnsOnlyAtTheStartOfADay)
{
    // Day 1: 40 kWh of cooling, 10 of heat in the hour to 04:00; day 2: 40 of
    // heat against 20 of cooling; day 3 asks nothing.
    std::vector<double> cooling(72, 0.0), heating(72, 0.0);
    cooling[8] = cooling[9] = 20e3;
    heating[3] = 10e3;
    heating[32] = heating[33] = 20e3;
    cooling[40] = 20e3;
    const struct
    {
        std::size_t firstHour;
        char day1, day2, day3;
    } cases[] = {
        {0, 1, 0, 0}, // day 3 keeps day 2's hot side
        {48, 1, 0, 1}, // stepped from day 3 (nothing asked: cold) into day 1, then day 2
    };
    for (const auto& c : cases) {
        const std::vector<char> sides = twoWaySides(cooling, heating, c.firstHour, 72);
        ASSERT_EQ(sides.size(), 72u);
        for (std::size_t h = 0; h < 72; ++h)
            ASSERT_EQ(sides[h], (h < 24 ? c.day1 : h < 48 ? c.day2 : c.day3)) << c.firstHour << " hour " << h;
    }
}

// The chilled side's copy of such a tank on a plant with a chiller and no
// boiler: 200 kWh, charged at up to 50 kW by night and giving up to 60 kW by
// day, no loss; 20 kW of cooling at 08:00 and 09:00 every day; the tank cold
// on days 1 and 3 and hot (the other plant's) on day 2. Day 1 it fills by
// 04:00 and gives the two hours' 40 kWh, made up from 22:00; at the start of
// day 2 it turns and its 200 kWh are lost: it holds, takes and gives nothing
// all day, the chiller meets the load; day 3 it starts empty and serves
// again. Without its sides the plant cannot run it, and says so.
TEST(SharedPlants, AHotColdWaterTanksChilledSideRunsOnlyOnItsDays)
{
    CentralPlant p = chargingPlant();
    ThermalStorage tank = fixtures::storeOf("TWO-WAY", StorageKind::hotColdWater, 200e3 * kHour, 50e3, 60e3);
    tank.acrossPlants = true;
    tank.otherSideLoop = "HW 2";
    tank.sides.assign(72, 1);
    std::fill(tank.sides.begin() + 24, tank.sides.begin() + 48, 0);
    p.stores.push_back(tank);
    std::vector<double> cooling(72, 0.0);
    for (std::size_t day = 0; day < 3; ++day)
        cooling[day * 24 + 8] = cooling[day * 24 + 9] = 20e3;
    const PlantResults r = simulatePlant(p, cooling, {}, fixtures::mildWeather(72));
    const StorageResults& s = r.stores.at(0);
    const auto kwh = [](const std::vector<double>& v, std::size_t from, std::size_t to) {
        double e = 0;
        for (std::size_t h = from; h < to; ++h)
            e += v[h];
        return e / 1e3;
    };
    const double charged[] = {240, 0, 240}, discharged[] = {40, 0, 40}, chiller[] = {0, 40, 0}, lost[] = {0, 200, 0};
    for (std::size_t day = 0; day < 3; ++day) {
        SCOPED_TRACE(day);
        EXPECT_NEAR(kwh(s.charged, day * 24, day * 24 + 24), charged[day], 1e-6);
        EXPECT_NEAR(kwh(s.discharged, day * 24, day * 24 + 24), discharged[day], 1e-6);
        EXPECT_NEAR(kwh(r.chillerCooling, day * 24, day * 24 + 24), chiller[day], 1e-6);
        EXPECT_NEAR(kwh(s.loss, day * 24, day * 24 + 24), lost[day], 1e-6);
    }
    for (std::size_t h = 24; h < 48; ++h)
        ASSERT_EQ(s.stored[h], 0.0) << h;
    EXPECT_NEAR(s.stored[71], 200e3 * kHour, 1e-3);
    EXPECT_EQ(r.unmetHours, 0);

    p.stores[0].sides.clear();
    try {
        simulatePlant(p, cooling, {}, fixtures::mildWeather(72));
        ADD_FAILURE() << "ran without its sides";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(
            std::string(e.what()).find("THERMAL-STORAGE TWO-WAY: its side across the two plants"), std::string::npos)
            << e.what();
    }
}

} // namespace
} // namespace zefsim::engine
