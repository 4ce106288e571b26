// A year of the reference office (packaged single-zone systems, a VAV system
// on a boiler, chiller and tower, meters and two rates; then with the VAV
// system changed to each of the other air-side types) with the Boston
// weather: its simulation data file, written once by the processor's
// READ_BDL, decoded; the building, its loads, the systems, plant, meters
// and rates, and the result files written.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <benchmark/benchmark.h>

#include "Parsek32.h"
#include "TestSupport.h"
#include "common/testing/TempDir.h"
#include "engine/Loads.h"
#include "engine/StdBuilding.h"
#include "engine/StdSystems.h"
#include "stdfile/StdFile.h"

namespace {

using namespace zefsim::engine;
namespace fs = std::filesystem;

// The floor-2 system of each air-side type the year runs with (the VAVS of
// the office as it stands first).
struct FloorSystem
{
    const char* label;
    const char* lines;
};
const FloorSystem kFloorSystems[] = {
    {"VAVS", "   TYPE         = VAVS\n   HEAT-SOURCE  = HOT-WATER\n   ZONE-HEAT-SOURCE = HOT-WATER\n"},
    {"PVAVS", "   TYPE         = PVAVS\n   HEAT-SOURCE  = FURNACE\n   ZONE-HEAT-SOURCE = ELECTRIC\n"},
    {"MZS", "   TYPE         = MZS\n   HEAT-SOURCE  = HOT-WATER\n"},
    {"DDS", "   TYPE         = DDS\n   HEAT-SOURCE  = HOT-WATER\n"},
    {"PMZS", "   TYPE         = PMZS\n"},
    {"FC", "   TYPE         = FC\n   HEAT-SOURCE  = HOT-WATER\n"},
    {"HP", "   TYPE         = HP\n"},
    {"UVT", "   TYPE         = UVT\n"},
    {"UHT", "   TYPE         = UHT\n"},
    {"FPH", "   TYPE         = FPH\n"},
    {"HVSYS", "   TYPE         = HVSYS\n"},
    {"PTGSD", "   TYPE         = PTGSD\n"},
    {"CBVAV", "   TYPE         = CBVAV\n"},
    {"PVVT", "   TYPE         = PVVT\n"},
    {"RESVVT", "   TYPE         = RESVVT\n"},
    {"SZCI", "   TYPE         = SZCI\n   HEAT-SOURCE  = HOT-WATER\n   ZONE-HEAT-SOURCE = HOT-WATER\n"},
    {"IU", "   TYPE         = IU\n"},
    {"FNSYS1", "   TYPE         = FNSYS1\n"},
    {"PIU", "   TYPE         = PIU\n"},
    {"EVAP-COOL", "   TYPE         = EVAP-COOL\n"},
};

void BM_ReferenceOfficeYear(benchmark::State& state)
{
    talvane::testing::TempDir dir("reference-office-bench");
    parsek::test::copyTestData("reference", dir.path());
    const FloorSystem& floor = kFloorSystems[std::size_t(state.range(0))];
    state.SetLabel(floor.label);
    if (state.range(0) != 0) {
        std::ifstream in(dir.path() / "reference.inp", std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        const std::string vav = kFloorSystems[0].lines;
        const auto at = text.find(vav);
        if (at == std::string::npos) {
            state.SkipWithError("the office's VAV system is not where it was");
            return;
        }
        text.replace(at, vav.size(), floor.lines);
        std::ofstream(dir.path() / "reference.inp", std::ios::binary | std::ios::trunc) << text;
    }
    std::ofstream(dir.path() / "user.lib") << "\n";
    BDLPointerBlock* block = INIT_BDL();
    if (!block) {
        state.SkipWithError("the processor did not start");
        return;
    }
    block->words[0] = 1; // no message boxes
    parsek::test::setRunNames(*block, fs::path(TALVANE_BDLKEY_FILE).parent_path().string() + "/",
        dir.path().string() + "/", "reference.inp", (dir.path() / "user.lib").string());
    const fs::path cwd = fs::current_path();
    fs::current_path(dir.path());
    READ_BDL();
    fs::current_path(cwd);
    std::string error;
    const auto bytes = stdfile::readFileBytes((dir.path() / "reference.STD").string(), error);
    if (!bytes) {
        state.SkipWithError("no simulation data file");
        return;
    }
    const fs::path epw = fs::path(TALVANE_WEATHER_DIR) / "USA_MA_Boston-Logan.Intl.AP.725090_TMY3.epw";
    fs::copy_file(epw, dir.path() / epw.filename());
    const std::string base = (dir.path() / "bench").string();
    for (auto _ : state) {
        const stdfile::StdFile data = stdfile::decodeStdFile(*bytes);
        StdTranslation t = buildingFromStd(data);
        if (!t.ok()) {
            state.SkipWithError(t.problems.front().c_str());
            break;
        }
        const WeatherYear weather = loadWeather(dir.path() / epw.filename());
        const LoadsResults loads = simulateLoads(t.building, weather);
        ResultFileSet files;
        Listing listing("reference office");
        if (!addStdHvacRun(data, t.building, loads, weather, base, files, listing).empty() || !files.commit(error))
            state.SkipWithError("the systems part did not run");
    }
}
BENCHMARK(BM_ReferenceOfficeYear)
    ->DenseRange(0, int(std::size(kFloorSystems)) - 1)
    ->ArgNames({"floorSystem"})
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
