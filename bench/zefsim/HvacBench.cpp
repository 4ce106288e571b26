// A year of the systems part of a run: three VAV systems of ten zones each on
// a central plant of two chillers, a tower and a boiler, with real weather and
// zone loads that swing with the season and the day, then the meters and a
// rate: the engine's work after the loads.
#include <cmath>
#include <filesystem>

#include <benchmark/benchmark.h>

#include "engine/EconomicsReports.h"
#include "engine/HvacRun.h"

namespace {

using namespace zefsim::engine;

HeatingCoil hotWater(double capacity)
{
    HeatingCoil c;
    c.name = "HW";
    c.source = HeatingSource::hotWater;
    c.capacity = capacity;
    return c;
}

void BM_VavBuildingYear(benchmark::State& state)
{
    const WeatherYear weather =
        readEpw(std::filesystem::path(TALVANE_WEATHER_DIR) / "USA_MA_Boston-Logan.Intl.AP.725090_TMY3.epw");
    constexpr int kSystems = 3, kZones = 10;
    LoadsResults loads;
    loads.spaces.resize(kSystems * kZones);
    for (int h = 0; h < kHoursPerYear; ++h) {
        const double season = std::cos(2 * M_PI * (h / 24.0 - 200) / 365.0);
        const double day = std::sin(2 * M_PI * (h % 24 - 9) / 24.0);
        for (int i = 0; i < kSystems * kZones; ++i) {
            const double load = 4000 * season + 3000 * day + 100 * i;
            loads.spaces[i].coolingLoad.push_back(std::max(0.0, load));
            loads.spaces[i].heatingLoad.push_back(std::max(0.0, -load));
            loads.spaces[i].airTemperature.push_back(load > 0 ? 24.0 : 21.0);
        }
    }
    HvacModel model;
    for (int s = 0; s < kSystems; ++s) {
        VavSystem v;
        v.name = "VAV-" + std::to_string(s + 1);
        v.supplyFan = {"FAN", 0.6 * kZones, 750.0, 0.6};
        v.supplyFan.partLoad.type = 5;
        v.supplyFan.partLoad.c = {0.0, 0.0, 0.0, 1.0, 0.0, 0.0};
        v.chilledWaterCapacity = 90000.0;
        v.preheat = hotWater(60000.0);
        v.minOutsideAirFlow = 0.15 * kZones;
        v.economiser = true;
        for (int z = 0; z < kZones; ++z)
            v.zones.push_back({static_cast<std::size_t>(s * kZones + z), 0.6, 0.3, hotWater(8000.0)});
        model.vav.push_back(v);
    }
    ElectricChiller chiller;
    chiller.name = "CH";
    chiller.referenceCapacity = 200000.0;
    model.plant.chillers = {chiller, chiller};
    model.plant.boilers = {Boiler{"B", 400000.0, 0.8}};
    model.plant.tower = {"CT", 600000.0, 4.0, 8000.0, 29.44, 18.0};
    model.plant.chilledWaterPump = {"P", 0.02, 20.0, 0.7, 0.9};
    std::vector<RateOnMeter> rates(1);
    rates[0].rate.name = "ELEC";
    rates[0].rate.energyCharge = 0.1;
    rates[0].rate.demandCharge = 10.0;
    for (auto _ : state) {
        const HvacRunResults r = simulateHvac(model, loads, weather);
        const Pricing p = priceRates(rates, r.meters, 2001);
        benchmark::DoNotOptimize(p.priced.size());
    }
}
BENCHMARK(BM_VavBuildingYear)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
