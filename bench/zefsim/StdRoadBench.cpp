// A year of test case 600 along the run's whole road from its simulation
// data file: the file read and decoded, the building built from it, the
// weather (its cached hourly form), the loads, and the result files and
// listing written.
#include <filesystem>
#include <fstream>

#include <benchmark/benchmark.h>

#include "BestestCases.h"
#include "Ostrel32.h"
#include "StdTestFile.h"
#include "common/testing/TempDir.h"
#include "engine/StdBuilding.h"

namespace {

using namespace zefsim::engine;

std::vector<std::uint8_t> case600Std(bool highMass)
{
    return testing::stdPartsOf(bestest::bestestCase(highMass, false, bestest::Edition::y2020), 2001).bytes();
}

void BM_Case600RunFromStd(benchmark::State& state)
{
    talvane::testing::TempDir dir("zefsim-road-bench");
    std::filesystem::copy_file(std::filesystem::path(TALVANE_WEATHER_DIR) / "725650TYCST.epw", dir.path() / "site.epw");
    const auto bytes = case600Std(state.range(0) != 0);
    std::ofstream(dir.path() / "case.STD", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    Ostrel32_InitByName("ZEFSim32.dll");
    const std::string folder = dir.path().string() + "/", weather = (dir.path() / "site.epw").string();
    for (auto _ : state) {
        const int result = Ostrel32_RunSimulation(folder.c_str(), "", "case.inp", weather.c_str(), 1, nullptr);
        if (result != OSTREL32_COMPLETED)
            state.SkipWithError("the run did not complete");
    }
}
BENCHMARK(BM_Case600RunFromStd)->Arg(0)->Arg(1)->ArgNames({"highMass"})->Unit(benchmark::kMillisecond);

// The file's decoding and the building made from it alone.
void BM_BuildingFromStd(benchmark::State& state)
{
    const auto bytes = case600Std(false);
    for (auto _ : state)
        benchmark::DoNotOptimize(buildingFromStd(stdfile::decodeStdFile(bytes)).building.spaces.size());
}
BENCHMARK(BM_BuildingFromStd)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
