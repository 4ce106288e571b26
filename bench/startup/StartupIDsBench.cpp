// The ID steps of start-up, each and all together, against the program
// folder of the build: the building database opened with its user defaults,
// its IDs resolved, the BDL keyword IDs, both type-name files, the data
// status texts and the rule set. The keyword tables are loaded once beforehand (the engine's start
// loads them).
#include "talvane/services/DataStatus.h"
#include "talvane/services/GlobalIDs.h"

#include "common/MessageBox.h"
#include "common/ProgramSettings.h"
#include "common/UIStringData.h"
#include "platform/corvane32/Corvane32.h"
#include "platform/kevrin32/Kevrin32.h"
#include "platform/pravik32/Pravik32.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Times the loading steps of start-up one by one, then chained. Each benchmark first passes
// through prepare, whose set-up runs once, before the timed loop of whichever benchmark comes
// first; later callers get the remembered result, so one failed set-up skips them all. No handle
// passes between the steps: they work on state the libraries keep, such as the database that
// prepare or an earlier benchmark opened. A step that reports failure turns its benchmark into an
// error instead of a time.
bool prepare(benchmark::State& state)
{
    static const bool ready = [] {
        talvane::common::OverrideProgramPath(std::string(TALVANE_PROGRAM_DIR) + "/talvane");
        // Answers each message box with OK at once, so that no step waits for a user.
        SetMessageBoxHandler([](const MessageBoxRequest&) { return reply::kOk; });
        return RDKEY_LoadKeywordFile(TALVANE_BDLKEY_FILE) == 1 &&
            LoadUIStrings(GetINIString("files", "UIStringFile", DefaultNames::kUIStringFile, true)) == 1 &&
            BDX_InitCorvane(GetINIString("files", "CorvaneFile", DefaultNames::kCorvaneFile, true).c_str(), 1, 0, 0) ==
            1;
    }();
    if (!ready)
        state.SkipWithError("the program folder of the build is not complete");
    return ready;
}

bool openDatabase()
{
    // The defaults are read only when the database has opened with 1, since && stops at the first
    // failure.
    return BDX_InitCorvane(GetINIString("files", "CorvaneFile", DefaultNames::kCorvaneFile, true).c_str(), 1, 0, 0) ==
        1 &&
        BDX_ReadUserDefaults(GetINIString("files", "UserDefFile", DefaultNames::kUserDefFile, true));
}

void BM_OpenDatabase(benchmark::State& state)
{
    if (!prepare(state))
        return;
    for (auto _ : state)
        if (!openDatabase())
            state.SkipWithError("the building database did not open");
}
BENCHMARK(BM_OpenDatabase)->Unit(benchmark::kMillisecond);

void BM_LoadCorvaneIDs(benchmark::State& state)
{
    if (!prepare(state))
        return;
    for (auto _ : state) {
        // Made anew in each pass, so that a text reported as the error comes from that pass alone.
        std::string message;
        if (!LoadCorvaneIDs(message))
            state.SkipWithError(message.c_str());
    }
}
BENCHMARK(BM_LoadCorvaneIDs)->Unit(benchmark::kMillisecond);

void BM_LoadBDLKeywordDBIDs(benchmark::State& state)
{
    if (!prepare(state))
        return;
    for (auto _ : state) {
        std::string misses;
        // Zero means success here, whereas the neighbouring loaders report it as 1 or true.
        if (LoadBDLKeywordDBIDs(misses) != 0)
            state.SkipWithError(misses.c_str());
    }
}
BENCHMARK(BM_LoadBDLKeywordDBIDs)->Unit(benchmark::kMillisecond);

void BM_LoadComponentTypeNames(benchmark::State& state)
{
    if (!prepare(state))
        return;
    for (auto _ : state)
        if (!LoadComponentTypeNameFiles())
            state.SkipWithError("a type-name file did not load");
}
BENCHMARK(BM_LoadComponentTypeNames)->Unit(benchmark::kMillisecond);

void BM_LoadRulesetFile(benchmark::State& state)
{
    if (!prepare(state))
        return;
    for (auto _ : state)
        if (!LoadRulesetFile())
            state.SkipWithError("the rule set did not load");
}
BENCHMARK(BM_LoadRulesetFile)->Unit(benchmark::kMillisecond);

void BM_LoadDataStatusTexts(benchmark::State& state)
{
    if (!prepare(state))
        return;
    // Success is exactly 1; other results count as a failure.
    for (auto _ : state)
        if (LoadDataStatusTexts() != 1)
            state.SkipWithError("a data status text is missing");
}
BENCHMARK(BM_LoadDataStatusTexts)->Unit(benchmark::kMillisecond);

// Everything start-up resolves, in its order.
void BM_AllStartupIDSteps(benchmark::State& state)
{
    if (!prepare(state))
        return;
    for (auto _ : state) {
        std::string message, misses;
        // The && chain keeps the order and stops at the first failure, so a pass that fails leaves
        // the later steps undone. The database is opened again in each pass, and InitPravik32DLL
        // is timed only here, as it has no benchmark of its own.
        const bool ok = openDatabase() && LoadCorvaneIDs(message) && LoadBDLKeywordDBIDs(misses) == 0 &&
            LoadComponentTypeNameFiles() && LoadDataStatusTexts() == 1 && InitPravik32DLL() == 1 && LoadRulesetFile();
        if (!ok)
            state.SkipWithError("a start-up step failed");
    }
}
BENCHMARK(BM_AllStartupIDSteps)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
