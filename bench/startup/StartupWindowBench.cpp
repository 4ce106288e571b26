// Start-up to the shown main window, with warm caches, on the offscreen
// platform: the settings, the UI strings, the engine-family library, the
// type names and status texts, the frame's definition sets and the window.
// Each definition set's time is reported as a counter (milliseconds per
// start). The program folder mirrors the build's, so that the caches the
// first start writes stay in a scratch folder.
#include "talvane/shell/DlgStartLoad.h"
#include "talvane/shell/FrameDefinitions.h"
#include "talvane/shell/GlobalIDs.h"
#include "talvane/shell/QV2App.h"

#include "common/MessageBox.h"
#include "common/ProgramSettings.h"
#include "common/testing/TempDir.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace {

namespace fs = std::filesystem;

talvane::testing::TempDir& programFolder()
{
    static talvane::testing::TempDir dir("startupbench");
    static const bool made = [] {
        const fs::path bin = TALVANE_PROGRAM_DIR;
        const fs::path root = dir.path();
        fs::copy_file(bin / "talvane.INI", root / "talvane.INI");
        fs::create_directory_symlink(bin / "engine", root / "engine");
        fs::copy(bin / "Screens", root / "Screens", fs::copy_options::recursive);
        for (const char* folder : {"Projects", "Rates", "Window"})
            fs::create_directory(root / folder);
        std::ofstream(root / "talvane.INI", std::ios::app) << "\n[preferences]\nShowSplash=0\n";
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
    qputenv("QT_QPA_PLATFORM", "offscreen");
    talvane::testing::TempDir state("startupstate");
    qputenv("XDG_STATE_HOME", state.path().c_str());
    qputenv("XDG_CONFIG_HOME", state.path().c_str());
    SetMessageBoxHandler([](const MessageBoxRequest&) { return IDOK; });
    // The start-up options shown once the window is up: leave the program.
    CDlgStartLoad::SetModalHandler([](CDlgStartLoad& dialog) {
        dialog.OnExit();
        return IDCANCEL;
    });
    int qtArgc = 1;
    CQV2App app(qtArgc, argv);
    app.SetCommandLine({"talvane"});
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
