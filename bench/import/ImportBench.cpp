// Importing a file of 100 spaces, each with four walls and four windows, into
// the generated building of 1,000 spaces: the direct import (the components
// read into the model, the geometry recalculated) and the pre-processed one
// (the statements filtered into a file of their own with a log shown in the
// status window, then imported). Each run starts from the building as read.
#include "talvane/shell/ImportBDL.h"

#include "GeneratedBuilding.h"
#include "ImportedSpaces.h"
#include "QtBenchmarkMain.h"
#include "common/MessageBox.h"
#include "common/ProgramSettings.h"
#include "common/UIStringData.h"
#include "common/testing/TempDir.h"
#include "platform/kevrin32/Kevrin32.h"
#include "platform/tamsel32/Tamsel32.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace {

namespace fs = std::filesystem;

constexpr int kSpaces = 1000;
constexpr int kImported = 100;
constexpr int kSpaceCommand = 8;

std::unique_ptr<talvane::testing::TempDir> g_dir;

bool readBuilding()
{
    TamselInitFileDirInfo(g_dir->folder().c_str(), TALVANE_ENGINE_DIR, "big.inp", 0);
    return ReadParsekInputFile(0, 0, 12, 1, 0, nullptr) == 0;
}

void importSpaces(benchmark::State& state, bool preprocessed)
{
    const std::string file = (g_dir->path() / "spaces.inp").string();
    for (auto _ : state) {
        state.PauseTiming();
        if (!readBuilding()) {
            state.SkipWithError("the generated building did not read cleanly");
            return;
        }
        for (const auto& entry : fs::directory_iterator(g_dir->path()))
            if (entry.path().filename().string().starts_with("ImportFile "))
                fs::remove(entry.path());
        state.ResumeTiming();
        if (preprocessed)
            talvane::shell::ImportPreprocessedBuildingFile(file, g_dir->folder(), nullptr, nullptr);
        else
            talvane::shell::ImportBDLInputFile(file, g_dir->folder(), nullptr, nullptr);
        state.PauseTiming();
        if (BDLExpGetCommandNumOccurences(kSpaceCommand) != kSpaces + kImported) {
            state.SkipWithError("the spaces were not imported");
            return;
        }
        state.ResumeTiming();
    }
}

void BM_ImportDirect(benchmark::State& state) { importSpaces(state, false); }
void BM_ImportPreprocessed(benchmark::State& state) { importSpaces(state, true); }

BENCHMARK(BM_ImportDirect)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ImportPreprocessed)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    return RunQtBenchmarks(argc, argv, [] {
        SetMessageBoxHandler([](const MessageBoxRequest&) { return reply::kOk; });
        g_dir = std::make_unique<talvane::testing::TempDir>("importbench");
        talvane::common::OverrideProgramPath(g_dir->path() / "talvane");
        // The direct import's read window is measured as the program shows it.
        WriteINIInt("preferences", "ShowBDLReadProgress", 1);
        LoadUIStrings(TALVANE_SOURCE_DIR "/data/Screens/UIStrings.txt");
        RDKEY_LoadKeywordFile(TALVANE_BDLKEY_FILE);
        std::ofstream(g_dir->path() / "big.inp") << parsek::bench::generatedBuilding(kSpaces, true);
        std::ofstream(g_dir->path() / "spaces.inp") << ImportedSpaces(kImported);
    });
}
