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
#include <sys/resource.h>

#include <algorithm>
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

namespace {

namespace fs = std::filesystem;

double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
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
    auto ctx = std::make_unique<parsek::ParsekContext>();
    parsek::initBdl(*ctx);
    ctx->block.words[0] = 1; // no message boxes
    parsek::test::setRunNames(ctx->block, fs::path(TALVANE_BDLKEY_FILE).parent_path().string() + "/", folder, "big.inp",
        (dir.path() / "user.lib").string());
    Ostrel32_InitByName("ZEFSim32.dll");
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

} // namespace

BENCHMARK_MAIN();
