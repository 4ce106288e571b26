// The systems and plant step the hours in the run's calendar order: a run
// across the year's end steps 31 December before 1 January, so what they
// carry from hour to hour (a store's charge) goes on across the year's end.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "engine/HourSeries.h"
#include "engine/HvacRun.h"
#include "engine/RunCalendar.h"
#include "engine/VavSystem.h"
#include "engine/WaterLoopFields.h"

#include "HvacFixtures.h"

namespace zefsim::engine {
namespace {

using fixtures::kHour;

// Days of the year as run periods: the first stepped hour.
TEST(CalendarOrder, TheFirstSteppedHourFollowsTheRunPeriods)
{
    const struct
    {
        const char* what;
        std::vector<RunPeriod> periods;
        std::size_t firstHour;
    } cases[] = {
        {"the whole year", {}, 0},
        {"one period inside the year", {{151, 242, 2026, false}}, 0},
        {"two periods in the year's order", {{0, 30, 2026, false}, {59, 89, 2026, false}}, 0},
        {"design days alone", {{0, -1, 2026, false}}, 0},
        // October to March: April to September (outside the run) first, then
        // October to December and January to March.
        {"October to March", {{273, 364, 2026, false}, {0, 89, 2027, false}}, 90 * 24},
        {"31 December to 31 March", {{364, 364, 2026, false}, {0, 89, 2027, false}}, 90 * 24},
        {"June 2026 and January 2028", {{151, 180, 2026, false}, {0, 30, 2028, false}}, 31 * 24},
        {"a year from 1 October", {{273, 364, 2026, false}, {0, 272, 2027, false}}, 273 * 24},
    };
    for (const auto& c : cases)
        EXPECT_EQ(systemsFirstHour(c.periods), c.firstHour) << c.what;

    WeatherYear w = fixtures::weatherHours(std::vector<double>(48, 20.0));
    w.firstHour = 30;
    std::vector<std::size_t> stepped;
    for (std::size_t step = 0; step < 48; ++step)
        stepped.push_back(steppedHour(w, step, 48));
    EXPECT_EQ(stepped.front(), 30u);
    EXPECT_EQ(stepped[17], 47u);
    EXPECT_EQ(stepped[18], 0u);
    EXPECT_EQ(stepped.back(), 29u);
    // A first hour beyond the hours stepped (a part of a year) steps from 0.
    EXPECT_EQ(steppedHour(w, 5, 24), 5u);
}

// A two-day year with an ice store and an office's cooling on its first
// day only. Run as a period across the year's end (its second day, then its
// first), the store charges through the second day and meets the first
// day's load from that charge: the hours are those of a plant run from the
// start on the days in that order, exactly. In the year's order the first
// day starts from the empty store.
TEST(CalendarOrder, ThePlantsStoreCarriesAcrossTheYearsEnd)
{
    HvacModel model;
    CentralPlant& p = model.plant;
    p.chillers.push_back(fixtures::plainChiller("CH-1", 100e3, 5));
    p.chilledWaterSupply = (44.0 - 32.0) / 1.8;
    p.tower.name = "TWR";
    p.tower.designHeat = 10e6;
    p.tower.setpoint = (85.0 - 32.0) / 1.8;
    p.stores.push_back(fixtures::storeOf("ICE", StorageKind::iceOnCoil, 400e3 * kHour, 50e3, 60e3));
    std::vector<double> firstDay(24, 0.0);
    for (std::size_t h = 8; h < 17; ++h)
        firstDay[h] = 80e3;
    const std::vector<double> none(24, 0.0);
    const auto twoDays = [](const std::vector<double>& a, const std::vector<double>& b) {
        std::vector<double> v(a);
        v.insert(v.end(), b.begin(), b.end());
        return v;
    };
    const WeatherYear weather = fixtures::weatherHours(std::vector<double>(48, 20.0), 10.0);

    model.processCooling = twoDays(firstDay, none);
    LoadsResults across;
    across.runPeriods = {{1, 1, 2026, false}, {0, 0, 2027, false}};
    const HvacRunResults calendar = simulateHvac(model, across, weather);
    LoadsResults inOrder;
    inOrder.runPeriods = {{0, 1, 2026, false}};
    const HvacRunResults yearOrder = simulateHvac(model, inOrder, weather);
    const PlantResults swapped = simulatePlant(p, twoDays(none, firstDay), {}, weather);

    const PlantResults& c = calendar.plant;
    ASSERT_EQ(c.stores.size(), 1u);
    ASSERT_EQ(c.chillerPower.size(), 48u);
    for (std::size_t h = 0; h < 48; ++h) {
        const std::size_t s = (h + 24) % 48; // the same hour in the swapped run
        EXPECT_EQ(c.stores[0].stored[h], swapped.stores[0].stored[s]) << h;
        EXPECT_EQ(c.stores[0].discharged[h], swapped.stores[0].discharged[s]) << h;
        EXPECT_EQ(c.chillerPower[h], swapped.chillerPower[s]) << h;
        EXPECT_EQ(c.coolingUnmet[h], swapped.coolingUnmet[s]) << h;
    }
    // The carried charge: full before the first day's load (the nine night
    // hours of the day before fill it), against the seven night hours of a
    // store that starts the day empty.
    const double capacity = 400e3 * kHour;
    EXPECT_NEAR(c.stores[0].stored[7], capacity, 1e-6 * capacity);
    EXPECT_LT(yearOrder.plant.stores[0].stored[7], 0.9 * capacity);
    double calendarDischarged = 0, yearOrderDischarged = 0;
    for (std::size_t h = 0; h < 24; ++h) {
        calendarDischarged += c.stores[0].discharged[h];
        yearOrderDischarged += yearOrder.plant.stores[0].discharged[h];
    }
    EXPECT_GT(calendarDischarged, yearOrderDischarged);
}

// The heat pumps' ground field steps in the same order: a day of heat
// rejected to the field (the two-day year's first) after a day of none
// leaves the water of a field run from the start on the days in that order;
// in the year's order the second day's water is still warm from the first.
TEST(CalendarOrder, TheGroundFieldCarriesItsHeatAcrossTheYearsEnd)
{
    ZonalSystem wlhp;
    wlhp.name = "HP-1";
    wlhp.loopName = "WLHP";
    wlhp.groundLoop.boreLength = 100;
    wlhp.groundLoop.bores = 4;
    SystemResults rejected;
    rejected.loopHeat.assign(48, 0.0);
    std::fill_n(rejected.loopHeat.begin(), 24, 5e3);
    SystemResults swapped = rejected;
    std::rotate(swapped.loopHeat.begin(), swapped.loopHeat.begin() + 24, swapped.loopHeat.end());
    WeatherYear weather = fixtures::weatherHours(std::vector<double>(48, 10.0));
    const std::vector<WaterLoopFieldResults> year = runWaterLoopFields({wlhp}, {rejected}, weather);
    const std::vector<WaterLoopFieldResults> fromStart = runWaterLoopFields({wlhp}, {swapped}, weather);
    weather.firstHour = 24;
    const std::vector<WaterLoopFieldResults> calendar = runWaterLoopFields({wlhp}, {rejected}, weather);
    ASSERT_EQ(calendar.size(), 1u);
    ASSERT_EQ(calendar[0].water.size(), 48u);
    for (std::size_t h = 0; h < 48; ++h)
        EXPECT_EQ(calendar[0].water[h], fromStart[0].water[(h + 24) % 48]) << h;
    // The day of no heat: at the ground's temperature when stepped first,
    // warmer after the day of heat.
    EXPECT_NEAR(calendar[0].water[47], wlhp.groundLoop.groundTemperature, 1e-9);
    EXPECT_GT(year[0].water[47], wlhp.groundLoop.groundTemperature + 0.1);
}

// An air handler stepped from 1 April through the year's end and on from
// 1 January writes its zones' hourly air to the loads' temporary file, each
// hour at its place in the year: the hours are those of the same run with
// the loads' hours held in memory (and so its own).
TEST(CalendarOrder, AnAirHandlersZoneAirGoesToTheFileAcrossTheYearsEnd)
{
    constexpr std::size_t kYear = 8760;
    const auto loadsIn = [&](const std::shared_ptr<HourScratch>& scratch) {
        LoadsResults loads;
        for (double peak : {8000.0, 20000.0}) {
            SpaceResults& s = loads.spaces.emplace_back();
            s.name = "Z" + std::to_string(loads.spaces.size());
            for (auto* v : {&s.coolingLoad, &s.heatingLoad, &s.airTemperature})
                v->startWriting(scratch, kYear);
            for (auto* v : {&s.humidityRatio, &s.latentGain})
                v->startWriting(scratch, kYear);
            for (std::size_t h = 0; h < kYear; ++h) {
                const double hourOfDay = double(h % 24), day = double(h / 24);
                s.coolingLoad.put(
                    h, hourOfDay >= 8 && hourOfDay < 18 ? peak * (1.0 + 0.3 * std::sin(day / 58.0)) : 0.0);
                s.heatingLoad.put(h, hourOfDay < 6 ? 0.2 * peak : 0.0);
                s.airTemperature.put(h, 22.0 + 0.1 * hourOfDay);
                s.humidityRatio.put(h, float(0.007 + 0.002 * std::sin(day / 40.0 + hourOfDay / 7.0)));
                s.latentGain.put(h, hourOfDay >= 8 && hourOfDay < 18 ? 600.0f : 0.0f);
                for (auto* v : {&s.coolingLoad, &s.heatingLoad, &s.airTemperature})
                    v->flushThrough(h + 1);
                for (auto* v : {&s.humidityRatio, &s.latentGain})
                    v->flushThrough(h + 1);
            }
        }
        return loads;
    };
    VavSystem vav;
    vav.name = "VAV-1";
    vav.type = static_cast<int>(SystemType::VAVS);
    vav.supplyTemperature = fixtures::kTs;
    vav.returnHumidityRatio = fixtures::kWr;
    vav.supplyFan = {"VAV-1 FAN", 6.0, 1000.0, 0.6};
    vav.minOutsideAirFlow = 0.5;
    vav.chilledWaterCapacity = 500000.0;
    vav.preheat.name = "preheat";
    vav.preheat.source = HeatingSource::hotWater;
    vav.preheat.capacity = 100000.0;
    for (std::size_t h = 0; h < kYear; ++h)
        vav.controls.fanSchedule.push_back(h % 24 >= 7 && h % 24 < 19 ? 1 : 0);
    for (std::size_t i = 0; i < 2; ++i) {
        VavZone z;
        z.zone = i;
        z.maxFlow = 2.0;
        z.minFlowFraction = 0.3;
        vav.zones.push_back(z);
    }
    std::vector<double> dryBulbs(kYear);
    for (std::size_t h = 0; h < kYear; ++h)
        dryBulbs[h] = 10.0 - 12.0 * std::cos(double(h) / kYear * 6.2832) + 4.0 * std::sin(double(h % 24) / 3.82);
    WeatherYear weather = fixtures::weatherHours(dryBulbs, 14.0);
    weather.firstHour = 90 * 24; // October to March: April's first hour stepped first

    const LoadsResults inFile = loadsIn(HourScratch::open()), inMemory = loadsIn(nullptr);
    ASSERT_TRUE(inFile.spaces[0].humidityRatio.inScratch());
    const VavResults a = simulateVavSystem(vav, inFile, weather), b = simulateVavSystem(vav, inMemory, weather);
    ASSERT_EQ(a.zones.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const HourSeries<float>&x = a.zones[i].humidityRatio, &y = b.zones[i].humidityRatio;
        EXPECT_TRUE(x.inScratch()) << i;
        EXPECT_FALSE(y.inScratch()) << i;
        ASSERT_EQ(x.size(), kYear);
        std::size_t differ = 0;
        for (std::size_t h = 0; h < kYear; ++h) {
            ASSERT_EQ(x[h], y[h]) << "zone " << i << " hour " << h;
            differ += x[h] != inMemory.spaces[i].humidityRatio[h] ? 1 : 0;
        }
        EXPECT_GT(differ, 0u) << "the handler's own balance shows in zone " << i;
    }
    EXPECT_EQ(a.annualElectric, b.annualElectric);
}

} // namespace
} // namespace zefsim::engine
