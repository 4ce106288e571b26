// Start-up to the shown main window, with warm caches, on the offscreen
// platform: the settings, the UI strings, the engine-family library, the
// type names and status texts, the frame's definition sets and the window.
// Each definition set's time is reported as a counter (milliseconds per
// start). The program folder mirrors the build's, so that the caches the
// first start writes stay in a scratch folder.
#include "ProgramBench.h"

#include <benchmark/benchmark.h>

#include <map>

namespace {

talvane::testing::TempDir& programFolder()
{
    static talvane::testing::TempDir dir("startupbench");
    static const bool made = [] {
        talvane::bench::MirrorProgramFolder(dir.path(), "\n[preferences]\nShowSplash=0\n");
        return true;
    }();
    (void)made;
    return dir;
}

bool startOnce(std::map<std::string, double>* setTimes)
{
    talvane::shell::ResetFrameDefinitions();
    talvane::shell::ResetGlobalIDs();
    CQV2App* app = GetQV2App();
    const bool shown = app->InitInstance() && app->MainFrame() && app->MainFrame() != nullptr;
    QApplication::processEvents();
    if (setTimes)
        for (const auto& timing : talvane::shell::DefinitionSetTimings())
            (*setTimes)[timing.name] += timing.milliseconds;
    app->ExitInstance();
    return shown;
}

void BM_StartupToShownWindow(benchmark::State& state)
{
    talvane::common::OverrideProgramPath(programFolder().path() / "talvane");
    if (!startOnce(nullptr)) { // writes the caches: later starts are warm
        state.SkipWithError("start-up did not show the main window");
        return;
    }
    std::map<std::string, double> setTimes;
    for (auto _ : state)
        if (!startOnce(&setTimes)) {
            state.SkipWithError("start-up did not show the main window");
            return;
        }
    for (const auto& [name, total] : setTimes)
        state.counters[name + " (ms)"] = total / static_cast<double>(state.iterations());
}
BENCHMARK(BM_StartupToShownWindow)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The start-up options shown once the window is up: leave the program.
    return talvane::bench::RunProgramBenchmarks(argc, argv, [] {
        CDlgStartLoad::SetModalHandler([](CDlgStartLoad& dialog) {
            dialog.OnExit();
            return reply::kCancel;
        });
    });
}
