// A year of hourly loads of test case 600 (one space, six surfaces, two
// windows) with its weather already read: the engine's own work per run.
#include <filesystem>

#include <benchmark/benchmark.h>

#include "BestestCases.h"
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
