// The moisture the air through an opening carries between zones of two
// systems: the run settles the zones' air over passes of those systems, so
// that each zone takes the other's air of the same hour.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/CentralPlant.h"
#include "engine/HvacRun.h"
#include "engine/PhysicalConstants.h"
#include "engine/Psychrometrics.h"
#include "engine/VavSystem.h"

#include "HvacFixtures.h"

namespace zefsim::engine {
namespace {

using fixtures::kTs;
using fixtures::kWr;

constexpr int kHours = 120;
constexpr double kOpening = 0.15; // kg/s each way
constexpr double kGain = 3000.0; // W latent, in the humid zone alone
constexpr double kOutside = 28.0, kDewPoint = 20.0;

// Two zones cooling at 24 C, the first with a humid gain.
LoadsResults twoZones()
{
    LoadsResults loads;
    loads.spaces.resize(2);
    for (std::size_t i = 0; i < 2; ++i) {
        SpaceResults& s = loads.spaces[i];
        s.coolingLoad = std::vector<double>(kHours, 6000.0);
        s.heatingLoad = std::vector<double>(kHours, 0.0);
        s.airTemperature = std::vector<double>(kHours, 24.0);
        s.humidityRatio = std::vector<float>(kHours, 0.018f); // the loads' air with no system: never used
        s.latentGain = std::vector<float>(kHours, i == 0 ? float(kGain) : 0.0f);
    }
    return loads;
}

void joinByAnOpening(LoadsResults& loads)
{
    for (std::size_t i = 0; i < 2; ++i)
        loads.spaces[i].openingAir.push_back({1 - i, std::vector<float>(kHours, float(kOpening))});
}

// A fan-coil unit of 0.5 m3/s on chilled water, 20 % outside air.
HvacSystem fanCoil(std::size_t zone)
{
    HvacSystem s = fixtures::packagedUnit("FC-" + std::to_string(zone + 1), 0.2, 0.0, 0.5);
    s.type = static_cast<int>(SystemType::FC);
    s.zone = zone;
    s.chilledWaterCapacity = 60000.0;
    return s;
}

VavSystem vavOf(std::size_t zone)
{
    VavSystem s;
    s.name = "VAV-1";
    s.supplyTemperature = kTs;
    s.returnHumidityRatio = kWr;
    s.supplyFan = {"VAV-1 FAN", 1.0, 750.0, 0.6};
    s.chilledWaterCapacity = 60000.0;
    s.minOutsideAirFlow = 0.1;
    HeatingCoil box;
    box.name = "BOX";
    box.source = HeatingSource::hotWater;
    box.capacity = 20000.0;
    s.preheat = box;
    s.zones.push_back({zone, 1.0, 0.3, box});
    return s;
}

CentralPlant plantOf()
{
    CentralPlant p;
    p.chillers = {fixtures::plainChiller("CH-1", 200000.0, 5.0)};
    p.boilers = {Boiler{"B-1", 150000.0, 0.8}};
    p.tower = {"CT-1", 300000.0, 4.0, 5000.0, 29.44, 18.0};
    p.chilledWaterPump = {"CHW PUMP", 0.01, 20.0, 0.7, 0.9};
    return p;
}

HvacRunResults run(HvacModel model, const LoadsResults& loads, const WeatherYear& weather)
{
    model.plant = plantOf();
    markServedSpaces(model, loads);
    return simulateHvac(model, loads, weather);
}

double latent(const SystemResults& s, std::size_t h) { return s.coolingCoilTotal[h] - s.coolingCoil[h]; }
double latent(const VavResults& s, std::size_t h) { return s.coolingCoilTotal[h] - s.coolingCoil[h]; }

// Three pairs of systems: the humid zone on a fan coil, a VAV
// system or a unit of the same zonal system as the dry zone's fan coil.
std::vector<std::pair<const char*, HvacModel>> pairsOfSystems()
{
    std::vector<std::pair<const char*, HvacModel>> pairs(3);
    pairs[0].first = "fan coils";
    pairs[0].second.singleZone = {fanCoil(0), fanCoil(1)};
    pairs[1].first = "VAV and fan coil";
    pairs[1].second.vav = {vavOf(0)};
    pairs[1].second.singleZone = {fanCoil(1)};
    pairs[2].first = "units of one zonal system";
    pairs[2].second.zonal.resize(1);
    pairs[2].second.zonal[0].name = "FC-SYS";
    pairs[2].second.zonal[0].units = {fanCoil(0), fanCoil(1)};
    return pairs;
}

// The humid zone on one system, its neighbour on another: through the
// opening the neighbour's air takes the humid zone's moisture, its coil's
// latent load rises and the humid zone's falls. The dry zone is a fan coil
// whose moisture balance holds by hand at the steady hours, with the humid
// zone's air of the same hour (the passes settled): the supply air (from the
// coil's condensate) and the neighbour's air mix with the zone's.
TEST(OtherSystemsAir, TheNeighbourSystemsZoneTakesTheHumidZonesMoisture)
{
    const WeatherYear weather = fixtures::weatherHours(std::vector<double>(kHours, kOutside), kDewPoint);
    for (const auto& [pair, model] : pairsOfSystems()) {
        SCOPED_TRACE(pair);
        LoadsResults loads = twoZones();
        const HvacRunResults sealed = run(model, loads, weather);
        joinByAnOpening(loads);
        const HvacRunResults open = run(model, loads, weather);
        ASSERT_TRUE(open.cautions.empty()) << open.cautions.front();
        const std::size_t last = kHours - 1;
        const double wHumid = open.zoneHumidityRatio[0][last], wDry = open.zoneHumidityRatio[1][last];
        EXPECT_GT(wDry, sealed.zoneHumidityRatio[1][last] + 2e-4);
        EXPECT_LT(wHumid, sealed.zoneHumidityRatio[0][last] - 2e-4);
        EXPECT_GT(wHumid, wDry);
        if (!model.zonal.empty())
            continue; // its units' coils are summed: the zones' air above is what tells
        // The dry zone's fan coil condenses more, the humid zone's coil less.
        const SystemResults& dry = open.singleZone.back();
        EXPECT_GT(latent(dry, last), latent(sealed.singleZone.back(), last) + 100.0);
        const double humidOpen = model.vav.empty() ? latent(open.singleZone[0], last) : latent(open.vav[0], last);
        const double humidSealed = model.vav.empty() ? latent(sealed.singleZone[0], last) : latent(sealed.vav[0], last);
        EXPECT_LT(humidOpen, humidSealed - 100.0);
        // The dry fan coil at the steady last hour, kg/s of water:
        //   condensed = m (w_mixed - w_supply), w_mixed = 0.8 w_zone + 0.2 w_out,
        //   supply mass (w_zone - w_supply) = opening (w_humid - w_zone).
        const double wo = psychro::humidityRatio(psychro::saturationPressure(kDewPoint), psychro::kStandardPressure);
        const double mixedW = 0.8 * wDry + 0.2 * wo, mixedT = 0.8 * 24.0 + 0.2 * kOutside;
        const double coilMass = 0.5 / psychro::specificVolume(mixedT, mixedW);
        const double supplyW = mixedW - latent(dry, last) / (coilMass * constants::kMoistureLatentHeat);
        const double supplyMass = 0.5 / psychro::specificVolume(24.0, supplyW);
        EXPECT_NEAR(supplyMass * (wDry - supplyW), kOpening * (wHumid - wDry), 1e-7);
    }
}

// Settled, each system's year run alone against the other's final zone air
// gives the same zone air: the two zones agree hour by hour (neither lags a
// pass behind). Without the shared air (the systems unaware of each other)
// the dry zone takes nothing through the opening.
TEST(OtherSystemsAir, EachSystemAloneAgainstTheOthersFinalAirGivesTheSameYear)
{
    std::vector<double> outside(kHours);
    for (int h = 0; h < kHours; ++h)
        outside[std::size_t(h)] = 26.0 + 4.0 * std::sin(h * 0.26); // the zones' air moves hour by hour
    const WeatherYear weather = fixtures::weatherHours(outside, kDewPoint);
    LoadsResults loads = twoZones();
    joinByAnOpening(loads);
    HvacModel model;
    model.vav = {vavOf(0)};
    model.singleZone = {fanCoil(1)};
    const HvacRunResults r = run(model, loads, weather);
    ASSERT_TRUE(r.cautions.empty());

    HvacModel alone = model;
    markServedSpaces(alone, loads);
    ASSERT_TRUE(alone.otherSystemsAir);
    for (std::size_t space = 0; space < 2; ++space)
        for (std::size_t h = 0; h < kHours; ++h)
            alone.otherSystemsAir->bySpace[space][h] = r.zoneHumidityRatio[space][h];
    const SystemResults unit = simulateSystem(alone.singleZone[0], loads, weather);
    const VavResults vav = simulateVavSystem(alone.vav[0], loads, weather);
    for (std::size_t h = 0; h < kHours; ++h) {
        ASSERT_NEAR(unit.returnHumidityRatio[h], r.zoneHumidityRatio[1][h], 2e-6) << h;
        ASSERT_NEAR(vav.zones[0].humidityRatio[h], r.zoneHumidityRatio[0][h], 2e-6) << h;
        ASSERT_NEAR(unit.chilledWater[h], r.singleZone[0].chilledWater[h], 0.5) << h;
    }

    HvacModel unaware = model;
    unaware.singleZone[0].servedSpaces =
        std::make_shared<const std::vector<unsigned char>>(std::vector<unsigned char>{1, 1});
    LoadsResults sealed = twoZones();
    const SystemResults shut = simulateSystem(unaware.singleZone[0], sealed, weather);
    const SystemResults blind = simulateSystem(unaware.singleZone[0], loads, weather);
    EXPECT_EQ(blind.returnHumidityRatio[kHours - 1], shut.returnHumidityRatio[kHours - 1]);
    EXPECT_GT(r.zoneHumidityRatio[1][kHours - 1], shut.returnHumidityRatio[kHours - 1] + 2e-4);
}

using Reports = std::vector<std::pair<HvacPass, std::size_t>>;

// The systems' reports cut into runs through the days (a new run where the
// day does not follow on).
std::vector<std::vector<std::size_t>> systemsRuns(const Reports& seen)
{
    std::vector<std::vector<std::size_t>> runs;
    for (const auto& [pass, day] : seen)
        if (pass == HvacPass::systems) {
            if (runs.empty() || runs.back().back() + 1 != day)
                runs.emplace_back();
            runs.back().push_back(day);
        }
    return runs;
}

// While the passes settle the zones' air the run reports each of their days
// as the systems' days, once each and in order through the pass, and the
// reports follow the work: by the last day of a pass the systems ahead in
// it (or the zonal system's first unit) have already left their air.
TEST(OtherSystemsAir, EachPassIsReportedDayByDay)
{
    const WeatherYear weather = fixtures::weatherHours(std::vector<double>(kHours, kOutside), kDewPoint);
    constexpr std::size_t kDays = kHours / 24;
    const std::vector<std::size_t> aYear = {0, 1, 2, 3, 4};
    for (auto& [name, model] : pairsOfSystems()) {
        SCOPED_TRACE(name);
        LoadsResults loads = twoZones();
        joinByAnOpening(loads);
        model.plant = plantOf();
        markServedSpaces(model, loads);
        ASSERT_TRUE(model.otherSystemsAir);
        Reports seen;
        std::vector<std::vector<float>> atFirstDay;
        double movedByLastDay = 0;
        const HvacRunResults r = simulateHvac(model, loads, weather, [&](HvacPass pass, std::size_t day) {
            const std::size_t runs = systemsRuns(seen).size() + (day == 0 ? 1 : 0);
            seen.emplace_back(pass, day);
            const auto& air = model.otherSystemsAir->bySpace;
            if (pass == HvacPass::systems && runs == 2 && day == 0)
                atFirstDay = air;
            if (pass == HvacPass::systems && runs == 2 && day == kDays - 1)
                for (std::size_t k = 0; k < air.size(); ++k)
                    for (std::size_t h = 0; h < air[k].size(); ++h)
                        movedByLastDay = std::max(movedByLastDay, double(std::abs(air[k][h] - atFirstDay[k][h])));
            return false;
        });
        ASSERT_FALSE(r.stopped);
        ASSERT_TRUE(r.cautions.empty()) << r.cautions.front();
        // At least two passes and the results' year, each once through the days.
        const std::vector<std::vector<std::size_t>> runs = systemsRuns(seen);
        ASSERT_GE(runs.size(), 3u);
        for (const std::vector<std::size_t>& run : runs)
            EXPECT_EQ(run, aYear);
        EXPECT_GT(movedByLastDay, 1e-5);
    }
}

// A stop asked on a day of a pass ends the run there, as stopped and with no
// systems' results: no report comes after the one that asked.
TEST(OtherSystemsAir, AStopDuringThePassesEndsTheRunThatDay)
{
    const WeatherYear weather = fixtures::weatherHours(std::vector<double>(kHours, kOutside), kDewPoint);
    for (auto& [name, model] : pairsOfSystems()) {
        for (const std::size_t stopDay : {std::size_t(0), std::size_t(2), std::size_t(kHours / 24 - 1)}) {
            SCOPED_TRACE(std::string(name) + ", day " + std::to_string(stopDay));
            LoadsResults loads = twoZones();
            joinByAnOpening(loads);
            HvacModel m = model;
            m.plant = plantOf();
            markServedSpaces(m, loads);
            Reports seen;
            const HvacRunResults r = simulateHvac(m, loads, weather, [&](HvacPass pass, std::size_t day) {
                seen.emplace_back(pass, day);
                return pass == HvacPass::systems && systemsRuns(seen).size() == 2 && day == stopDay;
            });
            EXPECT_TRUE(r.stopped);
            ASSERT_EQ(systemsRuns(seen).size(), 2u);
            EXPECT_EQ(seen.back(), std::make_pair(HvacPass::systems, stopDay));
            EXPECT_TRUE(r.singleZone.empty() && r.vav.empty() && r.zonal.empty());
            EXPECT_TRUE(r.zoneHumidityRatio.empty());
        }
    }
}

} // namespace
} // namespace zefsim::engine
