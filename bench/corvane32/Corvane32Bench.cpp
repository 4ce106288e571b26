// A project of 1,000 objects: the project, 400 CAD files, 300 diagrams that
// reference them and 296 custom zones under three shells, each with a few
// dozen values set by the user, written to a project file and read back.
#include "platform/corvane32/Corvane32.h"

#include "common/testing/TempDir.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// The property is looked up within its component, so the same property name can be asked for in
// different components. Callers add an offset to the result to reach the later elements of an
// array property, as in id("CustomZone", "X") + v.
long id(const char* component, const char* property)
{
    return BDX_GetDatabaseID(property, BDX_GetDBComponentID(component), 0, 0);
}

// Needs the database opened by BDX_InitCorvane, since every create and set goes through its ids.
// Existing objects are deleted first, so the counts start from zero.
void buildProject()
{
    BDX_DeleteAllObjects(-1, 1);
    // The objects get no name here (nullptr). The set calls below name no object either, so each
    // one has to follow the creation of the object it is meant for, before the next create.
    const auto create = [](const char* c, BDObject* parent = nullptr) {
        return BDX_CreateObject(BDX_GetDBComponentID(c), nullptr, parent, 0, 1, 1, 0, 0, 0);
    };
    create("Project");
    const std::string name = "Benchmark project";
    // The second argument goes with the type behind the pointer: 0 for an int, 1 for a float, 3
    // and 4 for a std::string. The two must be changed together.
    BDX_SetBDData(id("Project", "Name"), 3, &name, 0, -1, 7, 0, 1, nullptr);
    for (int i = 0; i < 400; ++i) {
        create("CADFile");
        const std::string file = "Drawings/plan " + std::to_string(i) + ".dwg";
        BDX_SetBDData(id("CADFile", "FileName"), 3, &file, 0, -1, 7, 0, 1, nullptr);
        const float scale = 48.f + i;
        BDX_SetBDData(id("CADFile", "ScaleValue"), 1, &scale, 0, -1, 7, 0, 1, nullptr);
    }
    for (int i = 0; i < 300; ++i) {
        create("DiagData");
        // References count from 1, so diagram 0 names "CADFile 1" and diagram 299 names "CADFile
        // 300". There must be at least as many CAD files as diagrams; the last 100 files stay
        // unreferenced.
        const std::string cad = "CADFile " + std::to_string(i + 1);
        BDX_SetBDData(id("DiagData", "CADFileComp"), 4, &cad, 0, -1, 7, 0, 1, nullptr);
        for (int v = 0; v < 24; ++v) {
            const float x = 0.5f * v + i, y = 1.25f * v;
            BDX_SetBDData(id("DiagData", "PolyWndPolyX") + v, 1, &x, 0, -1, 7, 0, 1, nullptr);
            BDX_SetBDData(id("DiagData", "PolyWndPolyY") + v, 1, &y, 0, -1, 7, 0, 1, nullptr);
        }
    }
    for (int s = 0; s < 3; ++s) {
        BDObject* shell = create("ShellWiz");
        // 99 + 99 + 98 zones make 296, which brings the total to 1 + 400 + 300 + 3 + 296 = 1,000
        // objects.
        for (int z = 0; z < (s < 2 ? 99 : 98); ++z) {
            create("CustomZone", shell);
            // NumVerts and the loop below share n, so the stated count matches the X and Y pairs
            // that are set.
            const int n = 12;
            BDX_SetBDData(id("CustomZone", "NumVerts"), 0, &n, 0, -1, 7, 0, 1, nullptr);
            for (int v = 0; v < n; ++v) {
                const float x = 3.f * v + z, y = 2.f * v - z;
                BDX_SetBDData(id("CustomZone", "X") + v, 1, &x, 0, -1, 7, 0, 1, nullptr);
                BDX_SetBDData(id("CustomZone", "Y") + v, 1, &y, 0, -1, 7, 0, 1, nullptr);
            }
        }
    }
}

// Sums the five components that buildProject creates; another component added there has to be
// listed here too.
int objectCount()
{
    int n = 0;
    for (const char* c : {"Project", "CADFile", "DiagData", "ShellWiz", "CustomZone"})
        n += BDX_GetNumObjects(BDX_GetDBComponentID(c), 0, nullptr);
    return n;
}

void BM_WriteProject1000(benchmark::State& state)
{
    if (!BDX_InitCorvane(TALVANE_CORVANE_FILE, 1, 0, 0)) {
        state.SkipWithError("no database file");
        return;
    }
    // Built before the timed loop, so only the writing is measured.
    buildProject();
    talvane::testing::TempDir dir{"corvane-bench"};
    const std::string path = dir.file("project.qv2");
    for (auto _ : state)
        if (!BDX_WriteProjectFile(path.c_str(), 1, 0, 0, 0))
            state.SkipWithError("write failed");
    state.counters["objects"] = objectCount();
    BDX_CloseCorvane();
}
BENCHMARK(BM_WriteProject1000)->Unit(benchmark::kMillisecond);

void BM_ReadProject1000(benchmark::State& state)
{
    if (!BDX_InitCorvane(TALVANE_CORVANE_FILE, 1, 0, 0)) {
        state.SkipWithError("no database file");
        return;
    }
    buildProject();
    talvane::testing::TempDir dir{"corvane-bench"};
    const std::string path = dir.file("project.qv2");
    BDX_WriteProjectFile(path.c_str(), 1, 0, 0, 0);
    for (auto _ : state)
        if (!BDX_ReadProjectFile(
                path.c_str(), 1, 0, 0, ".qvl", 0, 0, 0, nullptr, 0, nullptr, nullptr, 0, nullptr, nullptr))
            state.SkipWithError("read failed");
    // Counted after the last read, so it reports what reading left in the database.
    state.counters["objects"] = objectCount();
    BDX_CloseCorvane();
}
BENCHMARK(BM_ReadProject1000)->Unit(benchmark::kMillisecond);

// A file of N small objects (a name, a parent and one value each: the
// shells' window openings under 20 shells). Reading is linear in the file:
// ten times the objects take about ten times as long (the per-object time
// is the "per object" counter).
void BM_ReadSmallObjects(benchmark::State& state)
{
    if (!BDX_InitCorvane(TALVANE_CORVANE_FILE, 1, 0, 0)) {
        state.SkipWithError("no database file");
        return;
    }
    const int n = static_cast<int>(state.range(0));
    std::string text = "TALVANE-PROJECT 17\n";
    for (int s = 0; s < 20; ++s)
        text += "OBJECT ShellWiz \"Shell " + std::to_string(s) + "\"\nEND\n";
    // Zone 25, for example, gets parent "Shell 5" and NumVerts 3 + 25 % 9 = 10; the values run
    // from 3 to 11. The shells these parents name are already written above.
    for (int i = 0; i < n; ++i)
        text += "OBJECT CustomZone \"Zone " + std::to_string(i) + "\" PARENT \"Shell " + std::to_string(i % 20) +
            "\"\nNumVerts 7 " + std::to_string(3 + i % 9) + "\nEND\n";
    // The closing number counts the 20 shells as well: 3,020 for 3,000 zones.
    text += "END-OF-FILE " + std::to_string(n + 20) + "\n";
    talvane::testing::TempDir dir{"corvane-bench"};
    const std::string path = dir.write("small.qv2", text);
    for (auto _ : state)
        if (!BDX_ReadProjectFile(
                path.c_str(), 1, 0, 0, ".qvl", 0, 0, 0, nullptr, 0, nullptr, nullptr, 0, nullptr, nullptr))
            state.SkipWithError("read failed");
    state.counters["objects"] = n;
    // The rate is n times the iterations over the time, and kInvert turns it into time per object:
    // 3,000 zones read in 30 ms would show 10 microseconds.
    state.counters["per object"] = benchmark::Counter(
        static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    BDX_CloseCorvane();
}
BENCHMARK(BM_ReadSmallObjects)->Arg(3000)->Arg(30000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
