// Component commands in the generated 1,000-space building (floors of 100
// spaces, each with four exterior walls and a window in each): copying a
// space with its walls and windows, and deleting a floor with its 100 spaces
// and their walls and windows, children before their parents, each through
// the deletion's analysis and its whole-or-nothing deletion.
#include "talvane/components/ComponentCreation.h"
#include "talvane/components/ComponentLinks.h"

#include "GeneratedBuilding.h"
#include "common/MessageBox.h"
#include "common/UIStringData.h"
#include "common/testing/TempDir.h"
#include "kitbin/Kitbin32.h"
#include "modax/Modax32.h"
#include "parsek/Parsek32.h"
#include "platform/kevrin32/Kevrin32.h"
#include "platform/tamsel32/Tamsel32.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace talvane::components;

namespace {

std::unique_ptr<talvane::testing::TempDir> g_dir;

bool ReadBuilding()
{
    static bool prepared = false;
    if (!prepared) {
        SetMessageBoxHandler([](const MessageBoxRequest&) { return IDOK; });
        if (LoadUIStrings(TALVANE_SOURCE_DIR "/data/Screens/UIStrings.txt") != 1 ||
            RDKEY_LoadKeywordFile(TALVANE_BDLKEY_FILE) != 1)
            return false;
        Kitbin_InitLibraryData(1, 0, TALVANE_ENGINE_DIR "/");
        g_dir = std::make_unique<talvane::testing::TempDir>("componentbench");
        std::ofstream(g_dir->path() / "big.inp") << parsek::bench::generatedBuilding(1000);
        prepared = true;
    }
    TamselInitFileDirInfo(g_dir->path().c_str(), TALVANE_ENGINE_DIR, "big.inp", 0);
    if (ReadParsekInputFile(0, 0, 12, 1, 0, nullptr) < 0)
        return false;
    Modax_SetBlockSource(&GetBDLStruct);
    BDLExpResetModStruct();
    return Modax32_Init("") == 1;
}

int referenceNamed(int command, const std::string& name)
{
    for (int i = 0; i < BDLExpGetCommandNumOccurences(command); ++i)
        if (const char* n = Modax_GetComponentName(command, i); n && name == n)
            return BDLExpGetFirstCommandReference(command) + i;
    return 0;
}

void CopySpaceWithWallsAndWindows(benchmark::State& state)
{
    if (!ReadBuilding()) {
        state.SkipWithError("the generated building could not be read");
        return;
    }
    const int space = RDKEYGetBDLCommandIndex("SPACE", 0);
    const int source = referenceNamed(space, "Space 500");
    int copies = 0;
    for (auto _ : state) {
        int children = 0, assignments = 0;
        BDLLoadChildAndOrAssignmentRecreationInfo(
            space, source - BDLExpGetFirstCommandReference(space), 1, 0, &children, &assignments);
        CreateChoice choice;
        choice.command = space;
        choice.name = "Copy " + std::to_string(++copies);
        choice.mode = kCreateCopy;
        choice.sourceReference = source;
        choice.parentReference = BDLExpGetParentReference(source);
        choice.children = children;
        CreationUi ui;
        ui.nameComponents = [](int, std::vector<ComponentCreationRecord>&) { return true; };
        const CreateResult result = CreateComponentFamily(choice, ui);
        if (!result.created || result.records.size() != 9) {
            state.SkipWithError(("the copy was not made whole: " + result.error).c_str());
            return;
        }
        benchmark::DoNotOptimize(result.reference);
    }
}
BENCHMARK(CopySpaceWithWallsAndWindows)->Unit(benchmark::kMillisecond)->Iterations(20);

// The floor's family, deepest first: windows, walls, spaces, the floor.
std::vector<std::pair<int, std::string>> FamilyBottomUp(int command, int reference)
{
    std::vector<std::pair<int, std::string>> out;
    const int position = reference - BDLExpGetFirstCommandReference(command);
    const int n = BDLGetNumChildrenAndOrAssignments(command, position, 0, 1, 0, -1, 0);
    if (n > 0) {
        std::vector<int> refs(static_cast<std::size_t>(n));
        BDLGetChildRefs(command, n, refs.data(), position, -1, 0);
        for (const int child : refs)
            for (const auto& c : FamilyBottomUp(BDLExpGetCommandFromReference(child), child))
                out.push_back(c);
    }
    const char* name = BDLExpSymbolIndexToName(BDLExpGetSymbolIndexOfReference(reference));
    out.emplace_back(command, name ? name : "");
    return out;
}

void DeleteFloorOfHundredSpaces(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        if (!ReadBuilding()) {
            state.SkipWithError("the generated building could not be read");
            return;
        }
        const int floorCommand = RDKEYGetBDLCommandIndex("FLOOR", 0);
        // By name: every deletion renumbers the references and symbols after it.
        const auto family = FamilyBottomUp(floorCommand, referenceNamed(floorCommand, "Floor 5"));
        state.ResumeTiming();
        for (const auto& [command, name] : family) {
            const int reference = referenceNamed(command, name);
            const DeletionResult r = PerformDeletion(AnalyseDeletion(command, reference), DeletionChoice{}, {});
            if (!r.deleted) {
                state.SkipWithError(("a deletion was refused: " + name + ": " + r.message).c_str());
                return;
            }
        }
        state.counters["components"] = static_cast<double>(family.size());
    }
}
BENCHMARK(DeleteFloorOfHundredSpaces)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
