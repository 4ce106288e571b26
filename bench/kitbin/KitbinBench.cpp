// Starting the library manager on the default library: reading the library
// text (and writing the cache) against reading the cache alone.
#include "LibraryManager.h"

#include "common/testing/TempDir.h"
#include "platform/kevrin32/Kevrin32.h"

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

namespace {

struct Setup
{
    Setup()
    {
        if (RDKEY_LoadKeywordFile(TALVANE_BDLKEY_FILE) != 1)
            throw std::runtime_error(RDKEY_GetLastError());
        dir.write("Kitbin32.INI",
            "[paths]\nzef2Path=" + std::string(TALVANE_ENGINE_DIR) +
                "/\n[files]\nbdlkeyfile=BDLKEY.BIN\nzazuvibinfile=ZAZUVI.BIN\n[libraries]\nLib1=ZAZUVI.DAT\n");
    }
    kitbin::LibraryManager manager() const { return kitbin::LibraryManager(dir.path() / "Kitbin32.INI", dir.folder()); }

    talvane::testing::TempDir dir{"kitbin-bench"};
};

const Setup& setup()
{
    static const Setup instance;
    return instance;
}

// A start that reads the text: every iteration forces the read, and the
// cache is written as at a real first start.
void BM_InitFromText(benchmark::State& state)
{
    for (auto _ : state) {
        auto kitbin = setup().manager();
        if (kitbin.InitLibraryData(1, 0, nullptr) != 1)
            state.SkipWithError("init failed");
        benchmark::DoNotOptimize(kitbin.GetNumberOfLibraries());
    }
}
BENCHMARK(BM_InitFromText)->Unit(benchmark::kMillisecond);

// A start with nothing changed: one archive read and the file status calls.
void BM_InitFromCache(benchmark::State& state)
{
    {
        auto first = setup().manager();
        if (first.InitLibraryData(0, 0, nullptr) != 1)
            state.SkipWithError("init failed");
    }
    for (auto _ : state) {
        auto kitbin = setup().manager();
        if (kitbin.InitLibraryData(0, 0, nullptr) != 1)
            state.SkipWithError("init failed");
        benchmark::DoNotOptimize(kitbin.GetNumberOfLibraries());
    }
}
BENCHMARK(BM_InitFromCache)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
