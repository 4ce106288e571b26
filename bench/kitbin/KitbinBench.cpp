// Starting the library manager on the default library: reading the library
// text (and writing the cache) against reading the cache alone.
#include "LibraryManager.h"

#include "common/testing/TempDir.h"
#include "platform/kevrin32/Kevrin32.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <malloc.h>
#include <optional>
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

// A real first start: no cache yet, so the one written replaces nothing (a
// file system may write out a file's data when it replaces another by
// renaming, as ext4 does, which the start above pays). freeAside: the
// previous round's libraries are freed while the clock is stopped and the
// allocator's free chunks merged and trimmed, as in a program that starts
// once; otherwise (the figure compared across sessions) they are freed in the
// round, which also leaves the allocator's small free lists full, so that
// the round's first large allocation merges them and the later ones split
// the merged chunks.
void firstStart(benchmark::State& state, bool freeAside)
{
    const std::string cache = setup().dir.folder() + "ZAZUVI.BIN";
    std::optional<kitbin::LibraryManager> previous;
    for (auto _ : state) {
        state.PauseTiming();
        if (freeAside) {
            previous.reset();
            ::malloc_trim(0);
        }
        std::remove(cache.c_str());
        state.ResumeTiming();
        previous.reset();
        auto& kitbin = previous.emplace(setup().dir.path() / "Kitbin32.INI", setup().dir.folder());
        if (kitbin.InitLibraryData(0, 0, nullptr) != 1)
            state.SkipWithError("init failed");
        benchmark::DoNotOptimize(kitbin.GetNumberOfLibraries());
    }
}
void BM_InitFromTextFirstStart(benchmark::State& state) { firstStart(state, false); }
BENCHMARK(BM_InitFromTextFirstStart)->Unit(benchmark::kMillisecond);
void BM_InitFromTextFirstStartFreedAside(benchmark::State& state) { firstStart(state, true); }
BENCHMARK(BM_InitFromTextFirstStartFreedAside)->Unit(benchmark::kMillisecond);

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

// For scale: reading the bytes of the files a start from the text reads (the
// settings and the library text), as one read each.
void BM_ReadLibraryTextBytes(benchmark::State& state)
{
    const std::string files[] = {
        setup().dir.folder() + "Kitbin32.INI", std::string(TALVANE_ENGINE_DIR) + "/ZAZUVI.DAT"};
    std::size_t total = 0;
    for (auto _ : state) {
        total = 0;
        for (const std::string& file : files) {
            std::ifstream in(file, std::ios::binary | std::ios::ate);
            std::string bytes(static_cast<std::size_t>(in.tellg()), '\0');
            in.seekg(0);
            in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            total += static_cast<std::size_t>(in.gcount());
            benchmark::DoNotOptimize(bytes.data());
        }
    }
    state.counters["bytes"] = static_cast<double>(total);
}
BENCHMARK(BM_ReadLibraryTextBytes)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
