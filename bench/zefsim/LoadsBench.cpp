// A year of hourly loads of test case 600 (one space, six surfaces, two
// windows) with its weather already read: the engine's own work per run.
#include <filesystem>

#include <benchmark/benchmark.h>

#include "BestestCases.h"
#include "CubeRoom.h"
#include "common/testing/TempDir.h"
#include "engine/Loads.h"

namespace {

using namespace zefsim::engine;

void BM_Case600Year(benchmark::State& state)
{
    WeatherYear weather = readEpw(std::filesystem::path(TALVANE_WEATHER_DIR) / "725650TYCST.epw");
    Building building = bestest::bestestCase(state.range(0) != 0, false, bestest::Edition::y2020);
    for (auto _ : state) {
        LoadsResults r = simulateLoads(building, weather);
        benchmark::DoNotOptimize(r.spaces[0].annualHeating);
    }
}
BENCHMARK(BM_Case600Year)->Arg(0)->Arg(1)->ArgNames({"highMass"})->Unit(benchmark::kMillisecond);

// Case 600 with the south overhang of case 610: the shadows on the south
// wall and its two windows every sunlit hour.
void BM_Case610Year(benchmark::State& state)
{
    WeatherYear weather = readEpw(std::filesystem::path(TALVANE_WEATHER_DIR) / "725650TYCST.epw");
    Building building = bestest::bestestCase(false, false, bestest::Edition::y2020);
    bestest::addSouthOverhang(building);
    for (auto _ : state) {
        LoadsResults r = simulateLoads(building, weather);
        benchmark::DoNotOptimize(r.spaces[0].annualHeating);
    }
}
BENCHMARK(BM_Case610Year)->Unit(benchmark::kMillisecond);

// Case 600 with daylighting: a reference point 3 m in from its two south
// windows dims the room's gain as lights, its glare index worked out every
// daylit hour.
void BM_Case600DaylitYear(benchmark::State& state)
{
    WeatherYear weather = readEpw(std::filesystem::path(TALVANE_WEATHER_DIR) / "725650TYCST.epw");
    Building building = bestest::bestestCase(false, false, bestest::Edition::y2020);
    Space& s = building.spaces.at(0);
    s.windows.at(0).polygon = {{0.5, 0, 0.2}, {3.5, 0, 0.2}, {3.5, 0, 2.2}, {0.5, 0, 2.2}};
    s.windows.at(1).polygon = {{4.5, 0, 0.2}, {7.5, 0, 0.2}, {7.5, 0, 2.2}, {4.5, 0, 2.2}};
    for (InternalGain& g : s.gains)
        g.name = "lights";
    Daylighting d;
    d.points = {{{4, 3, 0.8}, 1.0, 500, LightControl::continuous}};
    d.maxGlare = 22;
    s.daylighting = d;
    for (auto _ : state) {
        LoadsResults r = simulateLoads(building, weather);
        benchmark::DoNotOptimize(r.spaces[0].annualHeating);
    }
}
BENCHMARK(BM_Case600DaylitYear)->Unit(benchmark::kMillisecond);

// A row of 16 rooms sharing their east and west walls (each wall a
// 10 cm concrete layer): every other room heated to 20 C, the rest
// floating with a daytime gain, so that every hour the rooms' airs are
// solved together. One thread.
void BM_RoomRowYear(benchmark::State& state)
{
    WeatherYear weather = readEpw(std::filesystem::path(TALVANE_WEATHER_DIR) / "725650TYCST.epw");
    Construction outside, party;
    outside.layers = {{"concrete", 0.1, 1.13, 1400, 1000, 0}, {"insulation", 0, 0, 0, 0, 2.0}};
    party.layers = {{"concrete", 0.1, 1.13, 1400, 1000, 0}};
    const int n = 16;
    Building building;
    for (int k = 0; k < n; ++k) {
        Space s = testing::cubeRoom("ROOM " + std::to_string(k), outside, [](int) { return Boundary::outdoors; });
        s.surfaces[5].boundary = Boundary::constantTemperature;
        s.surfaces[5].boundaryTemperature = 10;
        for (int side : {1, 3}) {
            const int other = side == 1 ? k + 1 : k - 1;
            if (other < 0 || other >= n)
                continue;
            Surface& wall = s.surfaces[std::size_t(side)];
            wall.construction = party;
            wall.boundary = Boundary::adjacentSpace;
            wall.adjacentSpace = std::size_t(other);
            wall.sunExposed = wall.windExposed = false;
        }
        if (k % 2 == 0) {
            Thermostat t;
            t.heatingSetpoint = Schedule::constant(20.0);
            t.cooling = false;
            s.thermostat = t;
        } else {
            InternalGain g;
            g.name = "equipment";
            g.power = 500;
            g.schedule = Schedule::constant(0.0);
            for (auto& day : g.schedule.days)
                for (int h = 8; h < 18; ++h)
                    day[std::size_t(h)] = 1.0;
            s.gains = {g};
        }
        building.spaces.push_back(s);
    }
    LoadsOptions options;
    options.threads = 1;
    for (auto _ : state) {
        LoadsResults r = simulateLoads(building, weather, options);
        benchmark::DoNotOptimize(r.spaces[0].annualHeating);
    }
}
BENCHMARK(BM_RoomRowYear)->Unit(benchmark::kMillisecond);

void BM_ReadEpw(benchmark::State& state)
{
    std::filesystem::path path = std::filesystem::path(TALVANE_WEATHER_DIR) / "725650TYCST.epw";
    for (auto _ : state)
        benchmark::DoNotOptimize(readEpw(path).hours.size());
}
BENCHMARK(BM_ReadEpw)->Unit(benchmark::kMillisecond);

// The same file through the engine's cached hourly form (the usual case of
// a run: the cache beside the EPW is current).
void BM_LoadWeatherCached(benchmark::State& state)
{
    talvane::testing::TempDir dir("zefsim-bench");
    std::filesystem::path path = dir.path() / "site.epw";
    std::filesystem::copy_file(std::filesystem::path(TALVANE_WEATHER_DIR) / "725650TYCST.epw", path);
    loadWeather(path);
    for (auto _ : state)
        benchmark::DoNotOptimize(loadWeather(path).hours.size());
}
BENCHMARK(BM_LoadWeatherCached)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
