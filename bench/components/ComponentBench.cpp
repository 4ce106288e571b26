// Component commands in the generated 1,000-space building (floors of 100
// spaces, each with four exterior walls and a window in each): copying a
// space with its walls and windows, and deleting a floor with its 100 spaces
// and their walls and windows, children before their parents, each through
// the deletion's analysis and its whole-or-nothing deletion; the geometry is
// updated once after the floor, and, to compare, after each deletion.
#include "talvane/components/ComponentCreation.h"
#include "talvane/components/ComponentLinks.h"

#include "GeneratedBuilding.h"
#include "common/MessageBox.h"
#include "common/UIStringData.h"
#include "common/testing/TempDir.h"
#include "kitbin/Kitbin32.h"
#include "modax/BdlWriter.h"
#include "modax/Modax32.h"
#include "parsek/Parsek32.h"
#include "platform/kevrin32/Kevrin32.h"
#include "platform/tamsel32/Tamsel32.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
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
        SetMessageBoxHandler([](const MessageBoxRequest&) { return reply::kOk; });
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

// What a deletion left behind, to compare the two ways of updating the
// geometry: the model written with its computed values, and the first value
// word and data status of every keyword of every component.
std::string ModelAfter()
{
    const auto path = g_dir->path() / "after.inp";
    std::string out;
    if (WriteBDLToFile(path.c_str(), 0, 1) != kModaxWriteFailed) {
        std::ifstream in(path, std::ios::binary);
        out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const int commands = RDKEYGetNumCommands();
    const int keywords = Modax_GetTotalNumKeywords();
    for (int c = 1; c <= commands; ++c) {
        const int first = Modax_GetFirstKeywordIndex(c);
        const int next = c < commands ? Modax_GetFirstKeywordIndex(c + 1) : keywords + 1;
        const int base = BDLExpGetFirstCommandReference(c);
        for (int p = 0; p < BDLExpGetCommandNumOccurences(c); ++p)
            for (int k = first; first > 0 && k < next; ++k) {
                std::vector<char> buffer(8192, '\0');
                std::int32_t word = 0;
                if (BDLRetrieveData(c, k, buffer.data(), base + p, 0, 0, -1, -1, -1, 0, 1) == 0)
                    continue;
                std::memcpy(&word, buffer.data(), sizeof word);
                out += std::to_string(c) + ' ' + std::to_string(p) + ' ' + std::to_string(k) + ' ' +
                    std::to_string(word) + ' ' + std::to_string(BDLExpGetBDLDataType(c, k, 0, base + p)) + '\n';
            }
    }
    return out;
}

// The model after the floor's deletion, updated after each deletion.
std::string g_eachDeletion;

// Deletes "Floor 5" with its family, children first, each through the
// deletion's analysis and its whole-or-nothing deletion. With
// geometryEachTime the whole model's geometry is updated after every
// deletion of a component with geometry (as the delete command did);
// otherwise once, after the last deletion (as it does now).
void DeleteFloor(benchmark::State& state, bool geometryEachTime)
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
        bool geometry = false;
        for (const auto& [command, name] : family) {
            // Finding the component by its name is the benchmark's own work.
            state.PauseTiming();
            const int reference = referenceNamed(command, name);
            state.ResumeTiming();
            const DeletionResult r = PerformDeletion(AnalyseDeletion(command, reference), DeletionChoice{}, {});
            if (!r.deleted) {
                state.SkipWithError(("a deletion was refused: " + name + ": " + r.message).c_str());
                return;
            }
            geometry = geometry || r.geometryChanged;
            if (geometryEachTime && r.geometryChanged)
                BDLRecalcGeometry();
        }
        if (!geometryEachTime && geometry)
            BDLRecalcGeometry();
        state.counters["components"] = static_cast<double>(family.size());
        state.PauseTiming();
        if (geometryEachTime) {
            g_eachDeletion = ModelAfter();
            state.counters["compared_bytes"] = static_cast<double>(g_eachDeletion.size());
        } else if (!g_eachDeletion.empty() && ModelAfter() != g_eachDeletion) {
            state.SkipWithError("one geometry update left a different model than one per deletion");
            return;
        }
        state.ResumeTiming();
    }
}

void DeleteFloorGeometryEachDeletion(benchmark::State& state) { DeleteFloor(state, true); }
BENCHMARK(DeleteFloorGeometryEachDeletion)->Unit(benchmark::kMillisecond)->Iterations(3);

void DeleteFloorGeometryOnce(benchmark::State& state) { DeleteFloor(state, false); }
BENCHMARK(DeleteFloorGeometryOnce)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
