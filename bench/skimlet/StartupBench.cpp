// Start-up of the viewer against a bare Qt window (empty, and drawing one
// line of text), each a process of its own on the offscreen platform, from
// its start to the first paint of its contents (the probes end there): the
// viewer with a small listing and with a 200 MB one; the probe's CPU time is
// the counter cpu_ms. Run with
// --benchmark_enable_random_interleaving=true --benchmark_repetitions=N to
// alternate the kinds and compare medians.
#include "skimlet/testing/ListingMaker.h"

#include "common/testing/TempDir.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

struct Listings
{
    talvane::testing::TempDir dir{"skimlet-startup"};
    std::string runtime = dir.folder() + "run";
    std::string small = dir.file("small.sim");
    std::string big = dir.file("big.sim");

    Listings()
    {
        std::filesystem::create_directory(runtime);
        std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
        std::ofstream(small, std::ios::binary) << talvane::skimlet::testing::makeListing(40, 48);
        std::ofstream out(big, std::ios::binary);
        talvane::skimlet::testing::writeListing(out, 200l * 1024 * 1024 / 5000, 48);
    }
};

const Listings& listings()
{
    static const auto made = std::make_unique<Listings>();
    return *made;
}

struct ProbeTimes
{
    double wall = -1; // seconds from spawning the probe to its end; negative when it failed
    double cpu = 0; // the probe's user and system time, every thread's, in seconds
};

// Runs the probe once.
ProbeTimes runProbe(const std::vector<std::string>& arguments)
{
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (!entry.starts_with("QT_QPA_PLATFORM=") && !entry.starts_with("XDG_RUNTIME_DIR="))
            environment.push_back(entry);
    }
    environment.push_back("QT_QPA_PLATFORM=offscreen");
    // A private runtime folder: no viewer the user runs answers the probe.
    environment.push_back("XDG_RUNTIME_DIR=" + listings().runtime);
    std::vector<char*> argv, envp;
    for (const auto& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (auto& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0)
        return {};
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec * 1e-6; };
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
        seconds(usage.ru_utime) + seconds(usage.ru_stime)};
}

void timeProbe(benchmark::State& state, const std::vector<std::string>& arguments)
{
    listings();
    double cpu = 0;
    for (auto _ : state) {
        const ProbeTimes times = runProbe(arguments);
        if (times.wall < 0) {
            state.SkipWithError("the probe did not reach its first paint");
            return;
        }
        state.SetIterationTime(times.wall);
        cpu += times.cpu;
    }
    // The probe's CPU time a start, in milliseconds.
    state.counters["cpu_ms"] = benchmark::Counter(cpu * 1e3 / static_cast<double>(state.iterations()));
}

// The viewer probe to start: SKIMLET_STARTUP_PROBE names another build's
// (to compare builds in one run), else this build's.
std::string viewerProbe()
{
    const char* other = std::getenv(SKIMLET_STARTUP_PROBE_ENV);
    return other && *other ? std::string(other) : std::string(SKIMLET_STARTUP_PROBE);
}

void BM_BareWindow(benchmark::State& state) { timeProbe(state, {SKIMLET_BARE_PROBE, "bare"}); }
void BM_BareWindowWithText(benchmark::State& state) { timeProbe(state, {SKIMLET_BARE_PROBE, "bare-text"}); }
void BM_ViewerSmallListing(benchmark::State& state) { timeProbe(state, {viewerProbe(), "viewer", listings().small}); }
void BM_Viewer200MBListing(benchmark::State& state) { timeProbe(state, {viewerProbe(), "viewer", listings().big}); }

BENCHMARK(BM_BareWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BareWindowWithText)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ViewerSmallListing)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Viewer200MBListing)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
