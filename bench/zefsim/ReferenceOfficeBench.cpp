// A year of the reference office (packaged single-zone systems, a VAV system
// on a boiler, chiller and tower, meters and two rates; then with the VAV
// system changed to each of the other air-side types) with the Boston
// weather: its simulation data file, written once by the processor's
// READ_BDL, decoded; the building, its loads, the systems, plant, meters
// and rates, and the result files written.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "Parsek32.h"
#include "TestSupport.h"
#include "common/testing/TempDir.h"
#include "engine/HvacRun.h"
#include "engine/Loads.h"
#include "engine/StdBuilding.h"
#include "engine/StdSystems.h"
#include "stdfile/StdFile.h"

namespace {

using namespace zefsim::engine;
namespace fs = std::filesystem;

// Both benchmarks load the weather by this path's filename from the scratch folder, so the copy
// made in officeDataFile and the later loads agree on the name from this one constant.
const fs::path kWeather = fs::path(TALVANE_WEATHER_DIR) / "USA_MA_Boston-Logan.Intl.AP.725090_TMY3.epw";

// The floor-2 system of each air-side type the year runs with (the VAVS of
// the office as it stands first).
struct FloorSystem
{
    // Shown beside the timing through SetLabel; it plays no part in the edit of the input.
    const char* label;
    // The whole block of input lines, ending in a newline, that takes the place of entry 0's
    // block.
    const char* lines;
};
// Entry 0 does double duty: it is the run on the unedited office, and its lines are the text
// searched for when another entry is put in. They must therefore match reference.inp byte for
// byte, spaces and line ends included, and stay first. With argument 1, for example, the three
// VAVS lines are found and the three PVAVS lines written in their place. A new type can be added
// anywhere after entry 0; the registration below takes its range from the array's size.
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

// The reference office read through the processor in a scratch folder, its
// input's first `from` replaced by `to` (as it stands without `from`), and
// the Boston weather copied beside it: the simulation data file's bytes, or
// nothing (the benchmark skipped) when a step fails.
std::optional<std::vector<std::uint8_t>> officeDataFile(
    benchmark::State& state, const talvane::testing::TempDir& dir, const std::string& from, const std::string& to)
{
    // The edit below is made to this scratch copy, so the next benchmark again starts from the
    // office as it stands.
    parsek::test::copyTestData("reference", dir.path());
    if (!from.empty()) {
        std::ifstream in(dir.path() / "reference.inp", std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Closed here because the same path is opened again below with truncation.
        in.close();
        const auto at = text.find(from);
        // Without this stop the unchanged office would be timed under another variant's label.
        if (at == std::string::npos) {
            state.SkipWithError(("the office's input has no line \"" + from + "\"").c_str());
            return std::nullopt;
        }
        // Only the first match is changed; a later occurrence of the same text in the input stays
        // as it is.
        text.replace(at, from.size(), to);
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the file before READ_BDL reads it.
        std::ofstream(dir.path() / "reference.inp", std::ios::binary | std::ios::trunc) << text;
    }
    // A user library holding one empty line, named to the processor in setRunNames below.
    std::ofstream(dir.path() / "user.lib") << "\n";
    BDLPointerBlock* block = INIT_BDL();
    if (!block) {
        state.SkipWithError("the processor did not start");
        return std::nullopt;
    }
    block->words[0] = 1; // no message boxes
    parsek::test::setRunNames(*block, fs::path(TALVANE_BDLKEY_FILE).parent_path().string() + "/",
        dir.path().string() + "/", "reference.inp", (dir.path() / "user.lib").string());
    // The working folder belongs to the whole process, so it is changed just for READ_BDL and put
    // back before anything else runs.
    const fs::path cwd = fs::current_path();
    fs::current_path(dir.path());
    READ_BDL();
    fs::current_path(cwd);
    std::string error;
    // Success is judged by whether reference.STD can be read afterwards, not by a result of
    // READ_BDL.
    auto bytes = stdfile::readFileBytes((dir.path() / "reference.STD").string(), error);
    if (!bytes) {
        state.SkipWithError("no simulation data file");
        return std::nullopt;
    }
    // loadWeather keeps its cached hourly form beside the EPW, so working on a copy keeps that
    // cache in the scratch folder.
    fs::copy_file(kWeather, dir.path() / kWeather.filename());
    return bytes;
}

// The processor runs once, before the loop; each timed pass starts from the data file's bytes in
// memory and goes on to the committed result files.
void BM_ReferenceOfficeYear(benchmark::State& state)
{
    talvane::testing::TempDir dir("reference-office-bench");
    const FloorSystem& floor = kFloorSystems[std::size_t(state.range(0))];
    state.SetLabel(floor.label);
    // Argument 0 passes an empty `from`, which makes officeDataFile leave the input alone and
    // ignore floor.lines.
    const auto bytes = officeDataFile(state, dir, state.range(0) != 0 ? kFloorSystems[0].lines : "", floor.lines);
    if (!bytes)
        return;
    std::string error;
    const std::string base = (dir.path() / "bench").string();
    for (auto _ : state) {
        // Decoded anew in every pass, so the decoding is part of the measured time.
        const stdfile::StdFile data = stdfile::decodeStdFile(*bytes);
        StdTranslation t = buildingFromStd(data);
        if (!t.ok()) {
            // SkipWithError only marks the benchmark as failed; the break is what leaves the loop
            // before the unusable building reaches simulateLoads.
            state.SkipWithError(t.problems.front().c_str());
            break;
        }
        // Inside the loop, so loading the weather counts towards the time here, unlike in the
        // plant variants below.
        const WeatherYear weather = loadWeather(dir.path() / kWeather.filename());
        const LoadsResults loads = simulateLoads(t.building, weather);
        ResultFileSet files;
        Listing listing("reference office");
        // The order matters: commit is reached only when addStdHvacRun returns an empty list of
        // problems, so a failed systems part commits no result files. Each pass uses the same base
        // name.
        if (!addStdHvacRun(data, t.building, loads, weather, base, files, listing).empty() || !files.commit(error))
            state.SkipWithError("the systems part did not run");
    }
}
// DenseRange includes both ends, hence the minus one: 20 entries give arguments 0 to 19.
BENCHMARK(BM_ReferenceOfficeYear)
    ->DenseRange(0, int(std::size(kFloorSystems)) - 1)
    ->ArgNames({"floorSystem"})
    ->Unit(benchmark::kMillisecond);

// The office with its chiller or boiler changed: the year's energy by end use
// and the plant's unmet hours as counters, one variant an argument.
struct PlantVariant
{
    const char* label;
    // Text to find in reference.inp, or null to leave the input unedited.
    const char* from;
    // Its replacement, null together with `from`.
    const char* to;
};
// Three kinds of edit share the one replacement. A plain swap changes a type name. A swap with a
// second line, such as the HW-LOOP ones, also adds a keyword to the same object. An insertion
// searches for the "Tower 1" heading and repeats it at the end of the new text, so the new objects
// land ahead of the tower and the tower's own lines still follow their heading; dropping that last
// line would leave them without one.
constexpr PlantVariant kPlantVariants[] = {
    {"as given (ELEC-HERM-REC, HW-BOILER)", nullptr, nullptr},
    {"ELEC-OPEN-CENT", "ELEC-HERM-REC", "ELEC-OPEN-CENT"},
    {"ELEC-HERM-CENT", "ELEC-HERM-REC", "ELEC-HERM-CENT"},
    {"ELEC-OPEN-REC", "ELEC-HERM-REC", "ELEC-OPEN-REC"},
    {"ELEC-SCREW", "ELEC-HERM-REC", "ELEC-SCREW"},
    {"ABSOR-1", "ELEC-HERM-REC", "ABSOR-1"},
    {"ABSOR-2", "ELEC-HERM-REC", "ABSOR-2"},
    {"GAS-ABSOR", "ELEC-HERM-REC", "GAS-ABSOR"},
    {"ENGINE", "ELEC-HERM-REC", "ENGINE"},
    {"STM-BOILER", "TYPE         = HW-BOILER", "TYPE         = STM-BOILER"},
    {"HW-BOILER-W/DRAFT", "TYPE         = HW-BOILER", "TYPE         = HW-BOILER-W/DRAFT"},
    {"ELEC-HW-BOILER", "TYPE         = HW-BOILER", "TYPE         = ELEC-HW-BOILER"},
    {"ICE-ON-COIL store, roof photovoltaics, staging, demand limit", "\"Tower 1\" = HEAT-REJECTION",
        "\"Ice Tank\" = THERMAL-STORAGE\n   TYPE = ICE-ON-COIL\n   CAPACITY = 0.6\n   CHARGE-RATE = 0.06\n"
        "   DISCHARGE-RATE = 0.08\n   TANK-UA = 20 ..\n"
        "\"Roof PV\" = ELEC-GENERATOR\n   TYPE = PHOTOVOLTAIC\n   PV-AREA = 600\n   PV-EFF = 0.18\n"
        "   EXTERIOR-WALL = \"Office 2 Roof\" ..\n"
        "\"Chiller Staging\" = EQUIP-CTRL\n   EQUIPMENT = ( \"Chiller 1\" )\n   LOAD-RANGES = ( 10 ) ..\n"
        "\"Plant Params\" = PLANT-PARAMETERS\n   PUMP-AUX-KW = 0.5\n   PIPE-LOSS-FRAC = 0.02 ..\n"
        "\"Demand Limit\" = LOAD-MANAGEMENT\n   MAX-DEMAND = 500 ..\n"
        "\"Tower 1\" = HEAT-REJECTION"},
    {"ELEC-HTREC on the HW loop", "ELEC-HERM-REC", "ELEC-HTREC\n   HW-LOOP      = \"HW Loop\""},
    {"HEAT-PUMP on the HW loop", "ELEC-HERM-REC", "HEAT-PUMP\n   HW-LOOP      = \"HW Loop\""},
    {"LOOP-TO-LOOP-HP", "ELEC-HERM-REC", "LOOP-TO-LOOP-HP\n   HW-LOOP      = \"HW Loop\""},
    {"ENGINE with jacket recovery", "ELEC-HERM-REC", "ENGINE\n   HTREC-LOOP   = \"HW Loop\""},
    {"water economiser", "\"Tower 1\" = HEAT-REJECTION",
        "\"WSE HX\" = HEAT-EXCHANGER\n   TYPE         = PLATE-FRAME\n   EFFECTIVENESS = 0.7 ..\n"
        "\"WSE\" = CHILLER\n   TYPE         = WATER-ECONOMIZER\n   CHW-LOOP     = \"CHW Loop\"\n"
        "   CW-LOOP      = \"CW Loop\" ..\n\"Tower 1\" = HEAT-REJECTION"},
    {"ice store, heat recovery, water economiser, staging, demand limit", "\"Tower 1\" = HEAT-REJECTION",
        "\"HR Chiller\" = CHILLER\n   TYPE = ELEC-HTREC\n   CHW-LOOP = \"CHW Loop\"\n   CW-LOOP = \"CW Loop\"\n"
        "   HW-LOOP = \"HW Loop\" ..\n"
        "\"WSE HX\" = HEAT-EXCHANGER\n   TYPE = PLATE-FRAME\n   EFFECTIVENESS = 0.7 ..\n"
        "\"WSE\" = CHILLER\n   TYPE = WATER-ECONOMIZER\n   CHW-LOOP = \"CHW Loop\"\n   CW-LOOP = \"CW Loop\" ..\n"
        "\"Ice Tank\" = THERMAL-STORAGE\n   TYPE = ICE-ON-COIL\n   CAPACITY = 0.6\n   CHARGE-RATE = 0.06\n"
        "   DISCHARGE-RATE = 0.08\n   TANK-UA = 20 ..\n"
        "\"Chiller Staging\" = EQUIP-CTRL\n   EQUIPMENT = ( \"HR Chiller\", \"Chiller 1\" )\n"
        "   LOAD-RANGES = ( 0.05, 10 ) ..\n"
        "\"Plant Params\" = PLANT-PARAMETERS\n   PUMP-AUX-KW = 0.5\n   PIPE-LOSS-FRAC = 0.02 ..\n"
        "\"Demand Limit\" = LOAD-MANAGEMENT\n   MAX-DEMAND = 500 ..\n"
        "\"Tower 1\" = HEAT-REJECTION"},
};

// Follows the same path as the year above up to the loads, then takes the model from hvacFromStd
// and calls simulateHvac directly, so the meters, plant and generators can be read as counters; no
// result files are written.
void BM_ReferenceOfficePlantVariant(benchmark::State& state)
{
    const PlantVariant& v = kPlantVariants[state.range(0)];
    state.SetLabel(v.label);
    talvane::testing::TempDir dir("reference-office-plant-bench");
    // A std::string may not be made from a null pointer, so null becomes empty, which
    // officeDataFile takes as no edit.
    const auto bytes = officeDataFile(state, dir, v.from ? v.from : "", v.to ? v.to : "");
    if (!bytes)
        return;
    const WeatherYear weather = loadWeather(dir.path() / kWeather.filename());
    for (auto _ : state) {
        const stdfile::StdFile data = stdfile::decodeStdFile(*bytes);
        StdTranslation t = buildingFromStd(data);
        if (!t.ok()) {
            state.SkipWithError(t.problems.front().c_str());
            break;
        }
        const LoadsResults loads = simulateLoads(t.building, weather);
        // Needs the finished loads and the weather as well as the decoded file, so it can't be
        // moved ahead of simulateLoads.
        const StdHvac hvac = hvacFromStd(data, t.building, loads, weather);
        if (!hvac.ok()) {
            state.SkipWithError(hvac.problems.front().c_str());
            break;
        }
        const HvacRunResults r = simulateHvac(hvac.model, loads, weather);
        const FuelSummary elec = r.meters.summary(Fuel::electricity), gas = r.meters.summary(Fuel::naturalGas);
        // Electricity in kWh, gas in MBtu.
        const auto kwh = [&](EndUse u) { return elec.annual[std::size_t(u)]; };
        // 2,500,000 on the gas meter is shown as 2.5.
        const auto mbtu = [&](EndUse u) { return gas.annual[std::size_t(u)] / 1e6; };
        // Cooling and heating are each counted in both fuels, so a variant that moves one from
        // electricity to gas shows as a shift between two counters, not as a saving.
        state.counters["coolKWh"] = kwh(EndUse::spaceCooling);
        state.counters["coolMBtu"] = mbtu(EndUse::spaceCooling);
        state.counters["heatKWh"] = kwh(EndUse::spaceHeating);
        state.counters["heatMBtu"] = mbtu(EndUse::spaceHeating);
        state.counters["rejectKWh"] = kwh(EndUse::heatRejection);
        state.counters["pumpKWh"] = kwh(EndUse::pumps);
        state.counters["elecKWh"] = elec.annualTotal;
        state.counters["gasMBtu"] = gas.annualTotal / 1e6;
        state.counters["unmetHours"] = r.plant.unmetHours;
        double generated = 0;
        // Summed over the generators, each scaled by 1000: 1,500 adds 1.5 to the counter.
        for (const GeneratorResults& g : r.generators)
            generated += g.annualElectric / 1000.0;
        // Without generators the counter is left out, which keeps that case apart from generators
        // that produced nothing.
        if (!r.generators.empty())
            state.counters["generatedKWh"] = generated;
    }
}
// The counters are assigned, not added up, so the single pass gives them in full; the time shown
// is that of one run. The 19 entries give arguments 0 to 18.
BENCHMARK(BM_ReferenceOfficePlantVariant)
    ->DenseRange(0, int(std::size(kPlantVariants)) - 1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
