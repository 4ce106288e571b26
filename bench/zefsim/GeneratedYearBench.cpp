// A year of the generated building along a user's whole road: its BDL text
// read by READ_BDL into the simulation data file, then the engine's run
// from that file (loads of every space, a VAV system a floor on a boiler,
// chiller and tower, meters, the rate, and the result files and listing
// written), at 10, 100 and 1,000 spaces; and the 1,000 spaces run from 1
// October to 31 March of the next year (BM_GeneratedBuildingOctoberToMarch:
// the calendar comes back to the year's first days).
//
// Counters: the CPU seconds of the reading and of the run, the peak
// resident memory of the process while the benchmark ran (its high-water
// mark is reset before each benchmark where the system allows; run one
// size a process, with --benchmark_filter, where it does not) and the
// bytes of result files the run wrote.
//
// BM_GeneratedBuildingScaling measures how the whole road scales against the
// spaces' own work: the road from BDL text to result files on every
// processor the process may run on (wall and CPU seconds), then the loads
// pass of the same building alone on one thread (the sum of its spaces'
// loads passes: the spaces of the generated building do not meet), the
// ratio of the two CPU times, and the peak memory; the 100 spaces on one
// thread give the CPU seconds of the road without threads.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "GeneratedBuilding.h"
#include "Ostrel32.h"
#include "TestSupport.h"
#include "control/RunSetup.h"
#include "engine/Loads.h"
#include "engine/StdBuilding.h"
#include "engine/Weather.h"
#include "stdfile/StdFile.h"

namespace {

namespace fs = std::filesystem;

double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double wallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Starts the process's resident high-water mark afresh; false when the
// system does not let it (the mark is then the process's whole life).
bool resetPeakMemory()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return bool(clear);
}

// The resident high-water mark, in MiB.
double peakMemoryMiB()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0; // kB
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

std::uintmax_t resultBytes(const fs::path& dir)
{
    std::uintmax_t total = 0;
    for (const char* extension : {".lrp", ".lin", ".bin", ".srp", ".sin", ".erp", ".SIM", ".NHK"}) {
        std::error_code error;
        const auto size = fs::file_size(dir / (std::string("big") + extension), error);
        if (!error)
            total += size;
    }
    return total;
}

// A processor context set to read big.inp in the given folder, its engine loaded,
// asking nothing on screen.
std::unique_ptr<parsek::ParsekContext> openBigRun(const fs::path& dir, const std::string& folder)
{
    auto ctx = std::make_unique<parsek::ParsekContext>();
    parsek::initBdl(*ctx);
    ctx->block.words[0] = 1; // no message boxes
    parsek::test::setRunNames(ctx->block, fs::path(TALVANE_BDLKEY_FILE).parent_path().string() + "/", folder, "big.inp",
        (dir / "user.lib").string());
    Ostrel32_InitByName("ZEFSim32.dll");
    return ctx;
}

void runGeneratedBuilding(benchmark::State& state, bool across)
{
    const int spaces = static_cast<int>(state.range(0));
    talvane::testing::TempDir dir("generated-year-bench");
    std::string input = parsek::bench::generatedBuilding(spaces, true, true);
    if (across) {
        const std::string year = "RUN-PERIOD JAN 1 2025 THRU DEC 31 2025";
        const std::size_t at = input.find(year);
        if (at == std::string::npos) {
            state.SkipWithError("the generated building has no run period to change");
            return;
        }
        input.replace(at, year.size(), "RUN-PERIOD OCT 1 2025 THRU MAR 31 2026");
    }
    std::ofstream(dir.path() / "big.inp") << input;
    std::ofstream(dir.path() / "user.lib") << "";
    const fs::path epw = fs::path(TALVANE_WEATHER_DIR) / "USA_MA_Boston-Logan.Intl.AP.725090_TMY3.epw";
    fs::copy_file(epw, dir.path() / "site.epw");
    const std::string folder = dir.folder(), weather = (dir.path() / "site.epw").string();

    const bool peakReset = resetPeakMemory();
    auto ctx = openBigRun(dir.path(), folder);
    double reading = 0, running = 0;
    for (auto _ : state) {
        const fs::path cwd = fs::current_path();
        fs::current_path(dir.path());
        const double start = cpuSeconds();
        const int errors = parsek::readBdl(*ctx);
        const double read = cpuSeconds();
        fs::current_path(cwd);
        if (errors != 0) {
            // The first fault named, so that a change that breaks the
            // generated input is easy to find.
            std::string fault = "the generated building did not read cleanly";
            const auto lines = parsek::test::readLines(dir.path() / "big.BDL");
            for (std::size_t i = 0; i < lines.size(); ++i)
                if (lines[i].find("*ERROR*") != std::string::npos) {
                    for (std::size_t j = i > 0 ? i - 1 : 0; j < std::min(lines.size(), i + 3); ++j)
                        fault += " / " + lines[j];
                    break;
                }
            state.SkipWithError(fault.c_str());
            break;
        }
        const int result = Ostrel32_RunSimulation(folder.c_str(), "", "big.inp", weather.c_str(), 1, nullptr);
        const double ran = cpuSeconds();
        if (result != OSTREL32_COMPLETED) {
            std::ifstream listing(dir.path() / "big.SIM");
            std::string why = "the run did not complete:", line;
            for (int n = 0; n < 12 && std::getline(listing, line); ++n)
                why += " / " + line;
            state.SkipWithError(why.c_str());
            break;
        }
        reading += read - start;
        running += ran - read;
    }
    const double n = state.iterations() > 0 ? double(state.iterations()) : 1.0;
    state.counters["read_cpu_s"] = reading / n;
    state.counters["run_cpu_s"] = running / n;
    state.counters[peakReset ? "peak_MiB" : "process_peak_MiB"] = peakMemoryMiB();
    state.counters["results_MB"] = double(resultBytes(dir.path())) / 1e6;
}

void BM_GeneratedBuildingYear(benchmark::State& state) { runGeneratedBuilding(state, false); }
BENCHMARK(BM_GeneratedBuildingYear)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->ArgNames({"spaces"})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

void BM_GeneratedBuildingOctoberToMarch(benchmark::State& state) { runGeneratedBuilding(state, true); }
BENCHMARK(BM_GeneratedBuildingOctoberToMarch)->Arg(1000)->ArgNames({"spaces"})->Iterations(1)->Unit(benchmark::kSecond);

// The CPU seconds of the loads pass of the run's building alone, on one
// thread, from the simulation data file the road wrote; negative when it
// cannot be made.
double loadsAloneCpuSeconds(const fs::path& simulationData, const fs::path& weatherFile)
{
    using namespace zefsim::engine;
    std::string error;
    auto bytes = stdfile::readFileBytes(simulationData.string(), error);
    if (!bytes)
        return -1;
    const StdTranslation model = buildingFromStd(stdfile::decodeStdFile(*bytes));
    if (!model.ok())
        return -1;
    WeatherYear weather = loadWeather(weatherFile);
    placeWeatherAtSite(weather, model.building.site);
    LoadsOptions options;
    options.threads = 1;
    const double start = cpuSeconds();
    const LoadsResults results = simulateLoads(model.building, weather, options);
    const double used = cpuSeconds() - start;
    benchmark::DoNotOptimize(results.spaces.size());
    return used;
}

// The road from BDL text to result files with the engine's own thread count
// (TALVANE_THREADS unset) or one thread, then the loads alone.
void BM_GeneratedBuildingScaling(benchmark::State& state)
{
    const int spaces = static_cast<int>(state.range(0));
    const bool oneThread = state.range(1) != 0;
    talvane::testing::TempDir dir("generated-scaling-bench");
    std::ofstream(dir.path() / "big.inp") << parsek::bench::generatedBuilding(spaces, true, true);
    std::ofstream(dir.path() / "user.lib") << "";
    const fs::path epw = fs::path(TALVANE_WEATHER_DIR) / "USA_MA_Boston-Logan.Intl.AP.725090_TMY3.epw";
    fs::copy_file(epw, dir.path() / "site.epw");
    const std::string folder = dir.folder(), weather = (dir.path() / "site.epw").string();
    const char* const chosen = std::getenv("TALVANE_THREADS");
    const std::string kept = chosen ? chosen : "";
    if (oneThread)
        ::setenv("TALVANE_THREADS", "1", 1);
    else
        ::unsetenv("TALVANE_THREADS");

    const bool peakReset = resetPeakMemory();
    auto ctx = openBigRun(dir.path(), folder);
    double wall = 0, cpu = 0;
    for (auto _ : state) {
        const fs::path cwd = fs::current_path();
        const double startWall = wallSeconds(), startCpu = cpuSeconds();
        fs::current_path(dir.path());
        const int errors = parsek::readBdl(*ctx);
        fs::current_path(cwd);
        const int result = errors == 0
            ? Ostrel32_RunSimulation(folder.c_str(), "", "big.inp", weather.c_str(), 1, nullptr)
            : OSTREL32_FAILED;
        wall += wallSeconds() - startWall;
        cpu += cpuSeconds() - startCpu;
        if (result != OSTREL32_COMPLETED) {
            state.SkipWithError("the generated building's road did not complete");
            break;
        }
    }
    if (chosen)
        ::setenv("TALVANE_THREADS", kept.c_str(), 1);
    else
        ::unsetenv("TALVANE_THREADS");
    const double n = state.iterations() > 0 ? double(state.iterations()) : 1.0;
    state.counters["threads"] = oneThread ? 1 : zefsim::engine::allowedProcessorCount();
    state.counters["road_wall_s"] = wall / n;
    state.counters["road_cpu_s"] = cpu / n;
    state.counters[peakReset ? "peak_MiB" : "process_peak_MiB"] = peakMemoryMiB();
    if (!oneThread) {
        const double loads = loadsAloneCpuSeconds(dir.path() / "big.STD", dir.path() / "site.epw");
        state.counters["loads_alone_cpu_s"] = loads;
        if (loads > 0)
            state.counters["road_to_loads"] = cpu / n / loads;
    }
}
BENCHMARK(BM_GeneratedBuildingScaling)
    ->Args({1000, 0})
    ->Args({100, 1})
    ->ArgNames({"spaces", "one_thread"})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
