// The program's own work around one run of the reference office that the
// engine does not do: the key-object file from the model before the run, and
// after it the hourly storage (energy-shape table and the packed Ky-Vis
// export) and the HVAC summary CSV. The engine's year is run once, untimed.
#include <benchmark/benchmark.h>

#include "modax/Modax32.h"
#include "parsek/Parsek32.h"
#include "platform/ostrel32/Ostrel32.h"
#include "platform/tamsel32/Tamsel32.h"
#include "talvane/runs/HourlyModelReader.h"
#include "talvane/runs/HvacSummaryCsv.h"

#include "common/testing/TempDir.h"

#include <chrono>
#include <cstdio>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Everything happens in the constructor, and ok turns true only when the engine reports
// completion. A failed step returns early and leaves it false, so a benchmark tests ok before
// using the folder. A file copy that fails throws instead.
struct ReferenceRun
{
    talvane::testing::TempDir dir{"after-run-bench"};
    // Both paths derive from dir, which has to stay declared above them because members are
    // initialized in declaration order. folder ends in a slash, while base is the run's path
    // without an extension.
    std::string folder = dir.path().string() + "/", base = (dir.path() / "reference").string();
    bool ok = false;

    ReferenceRun()
    {
        for (const char* f : {"reference.inp", "office-materials.inc", "user.lib"})
            fs::copy_file(fs::path(REFERENCE_DATA) / f, dir.path() / f);
        const fs::path weather = fs::path(TALVANE_WEATHER_DIR) / "USA_MA_Boston-Logan.Intl.AP.725090_TMY3.epw";
        fs::copy_file(weather, dir.path() / weather.filename());
        // The read below is passed no file name, so the folder and input name are registered
        // first.
        TamselInitFileDirInfo(folder.c_str(), TALVANE_ENGINE_DIR, "reference.inp", 0);
        if (ReadParsekInputFile(0, 0, 0, 1, 0, nullptr) != 0)
            return;
        Modax_SetBlockSource(&GetBDLStruct);
        Modax32_Init("");
        // The two calls signal success differently, 0 for the write and 1 for the engine's start;
        // the engine is not loaded when the write fails.
        if (WriteBDLStdFile() != 0 || Ostrel32_InitByName("ZEFSim32.dll") != 1)
            return;
        const auto start = std::chrono::steady_clock::now();
        const std::string w = (dir.path() / weather.filename()).string();
        ok = Ostrel32_RunSimulation(folder.c_str(), "", "reference.inp", w.c_str(), 1, nullptr) == OSTREL32_COMPLETED;
        std::fprintf(stderr, "engine year: %.0f ms\n",
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
};

ReferenceRun& run()
{
    // Built on the first call and shared by the benchmarks, so the year is simulated once per
    // process.
    static ReferenceRun r;
    return r;
}

void BM_KeyObjectFile(benchmark::State& state)
{
    // Asking here, ahead of the loop, keeps the engine's year out of the measured time for
    // whichever benchmark comes first.
    if (!run().ok) {
        state.SkipWithError("the reference office did not run");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(TamselWriteNHKFile(run().folder.c_str(), TALVANE_ENGINE_DIR, "reference.inp"));
}
BENCHMARK(BM_KeyObjectFile)->Unit(benchmark::kMillisecond);

void BM_HourlyStorage(benchmark::State& state)
{
    if (!run().ok) {
        state.SkipWithError("the reference office did not run");
        return;
    }
    int problems = 0;
    // The model data and the results reader are made anew inside the loop, so their cost counts as
    // part of each pass.
    for (auto _ : state)
        talvane::runs::StoreHourlyResults(talvane::runs::kHourlyEnergyShapeCsv | talvane::runs::kHourlyKyVis,
            run().base, talvane::runs::ReadHourlyModelData({}),
            talvane::runs::TallexHourlyResults(TALVANE_DATA_DIR, run().base), [&](const std::string&) { ++problems; });
    if (problems)
        state.SkipWithError("the hourly storage reported a problem");
}
BENCHMARK(BM_HourlyStorage)->Unit(benchmark::kMillisecond);

void BM_HvacSummaryCsv(benchmark::State& state)
{
    if (!run().ok) {
        state.SkipWithError("the reference office did not run");
        return;
    }
    for (auto _ : state)
        talvane::runs::WriteHVACSummaryCsv(
            TALVANE_DATA_DIR, run().base, 0, "", [](int) { return std::string("Loop"); }, [](const std::string&) {});
}
BENCHMARK(BM_HvacSummaryCsv)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
