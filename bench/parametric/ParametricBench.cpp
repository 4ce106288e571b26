// Parametric runs on a generated 1,000-space building (about 9,000
// components): applying one run that changes 50 spaces, and reading and
// writing a definitions file of 100 runs.
#include "bench/parsek/GeneratedBuilding.h"
#include "talvane/runs/ParametricRuns.h"

#include "common/MessageBox.h"
#include "common/testing/TempDir.h"
#include "modax/Modax32.h"
#include "parsek/Parsek32.h"
#include "platform/kevrin32/Kevrin32.h"
#include "platform/tamsel32/Tamsel32.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using namespace talvane::runs;

namespace {

// Created on the first call and kept until the process ends, so the building's input and the
// definitions files of both benchmarks share one directory.
talvane::testing::TempDir& folder()
{
    static talvane::testing::TempDir dir{"bench-parametric"};
    return dir;
}

// The lambda runs once, on the first call, and its result is kept: later calls reuse the loaded
// model, and after a failure they return false again without a retry.
bool loadModel()
{
    static const bool loaded = [] {
        if (RDKEY_LoadKeywordFile(TALVANE_BDLKEY_FILE) != 1)
            return false;
        // The temporary stream is closed at the end of this statement, so the text is complete on
        // disk before the read below opens it.
        std::ofstream(folder().path() / "big.inp") << parsek::bench::generatedBuilding(1000);
        TamselInitFileDirInfo(folder().path().c_str(), TALVANE_ENGINE_DIR, "big.inp", 0);
        // A negative result fails. A positive one is accepted as long as BDLDataValid() holds.
        if (ReadParsekInputFile(0, 0, 12, 1, 0, nullptr) < 0 || !BDLDataValid())
            return false;
        Modax_SetBlockSource(&GetBDLStruct);
        Modax32_Init("");
        return true;
    }();
    return loaded;
}

// Builds the list part of a component line, count first: listOf(3, 3) gives LIST , 3, "Space 3",
// "Space 4", "Space 5", with a closing comma. The names must match those of
// generatedBuilding(1000), so first + count may not exceed 1000.
std::string listOf(int first, int count)
{
    std::string text = " LIST , " + std::to_string(count) + ",";
    for (int i = 0; i < count; ++i)
        text += " \"Space " + std::to_string(first + i) + "\",";
    return text;
}

void BM_ApplyRunWithFiftySpaces(benchmark::State& state)
{
    if (!loadModel()) {
        state.SkipWithError("the generated building could not be read");
        return;
    }
    const fs::path prd = folder().path() / "fifty.prd";
    std::ofstream(prd) << "       1,\n PARAMETRIC_RUN , \"Low Lights\", \"1\", \"\", TRUE , \"\",\n"
                       << "  PARAMETRIC_COMPONENT , \"Lights\", BDLCOMKEY , SPACE ," << listOf(100, 50) << "\n"
                       << "   PARAMETRIC_KEYWORD , LIGHTING-W/AREA , -1, 0.8,\nPARAMETRIC_END ,";
    ParametricRunList list;
    // Run(0) is looked at only after a successful read. The name count confirms that all 50 spaces
    // arrived, since a shorter list would time less work.
    if (list.Read(prd.string(), ParametricHost{}) != 1 || list.Run(0).components[0]->componentNames.size() != 50) {
        state.SkipWithError("the run could not be read");
        return;
    }
    float value = 0.8f;
    for (auto _ : state) {
        // Alternates 0.7, 0.8, 0.7 and so on, so that within the loop no iteration applies the
        // value the one before it applied. The exact comparison holds because value is only ever
        // set from these same two float literals.
        value = value == 0.8f ? 0.7f : 0.8f;
        list.Run(0).components[0]->keywords[0]->numericValue = value;
        std::string why;
        if (!list.Run(0).ApplyToModel(ParametricHost{}, 1, -1, &why)) {
            state.SkipWithError(why.c_str());
            return;
        }
    }
}
BENCHMARK(BM_ApplyRunWithFiftySpaces)->Unit(benchmark::kMillisecond);

void BM_ReadAndWriteHundredRuns(benchmark::State& state)
{
    if (!loadModel()) {
        state.SkipWithError("the generated building could not be read");
        return;
    }
    std::ostringstream text;
    text << "       1,";
    for (int r = 0; r < 100; ++r) {
        // Run r names run r - 1 in its last field, which run 0 leaves empty. Run 5 is numbered
        // "6", follows "Run 4" and lists spaces 15 to 17; the last run ends at space 299.
        text << "\n PARAMETRIC_RUN , \"Run " << r << "\", \"" << r + 1 << "\", \"\", TRUE , \""
             << (r > 0 ? "Run " + std::to_string(r - 1) : std::string()) << "\",\n"
             << "  PARAMETRIC_COMPONENT , \"Lights\", BDLCOMKEY , SPACE ," << listOf(3 * r, 3) << "\n"
             << "   PARAMETRIC_KEYWORD , LIGHTING-W/AREA , -1, 0.8,\n"
             << "   PARAMETRIC_KEYWORD , EQUIPMENT-W/AREA , -1, 1.5,";
    }
    text << "\nPARAMETRIC_END ,";
    const fs::path prd = folder().path() / "project.prd";
    std::ofstream(prd) << text.str();
    const std::string project = (folder().path() / "project.qv2").string();
    ParametricRunList list;
    for (auto _ : state) {
        // The same list is read into on every iteration, so Read must replace the runs it holds:
        // if it added to them, the second pass would count 200 and stop here.
        if (list.Read(prd.string(), ParametricHost{}) != 1 || list.Count() != 100) {
            state.SkipWithError("the definitions file could not be read");
            return;
        }
        // Write is given the project's path, where Read takes that of the .prd file.
        if (list.Write(project) != kParametricWritten) {
            state.SkipWithError("the definitions file could not be written");
            return;
        }
    }
}
BENCHMARK(BM_ReadAndWriteHundredRuns)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
