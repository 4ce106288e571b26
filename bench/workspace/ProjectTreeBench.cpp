// The project tree of the generated 1,000-space building with its systems
// (about 10,000 components): filling the Building Shell tree, and refilling
// it keeping the selection, as the frame does after every change. Runs on
// the offscreen platform, so no display is needed.
#include "bench/QtBenchmarkMain.h"
#include "talvane/workspace/TreeViewProject.h"

#include "GeneratedBuilding.h"
#include "common/MessageBox.h"
#include "common/UIStringData.h"
#include "common/testing/TempDir.h"
#include "modax/Modax32.h"
#include "parsek/Parsek32.h"
#include "platform/corvane32/Corvane32.h"
#include "platform/kevrin32/Kevrin32.h"
#include "platform/tamsel32/Tamsel32.h"
#include "talvane/services/GlobalIDs.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>

namespace {

// Times filling a project tree from a generated building, and refilling it with the selection
// kept. ReadBuilding has to succeed before the tree is loaded, since it reads the texts, keywords,
// database and model; when it returns false, the benchmark reports an error and ends. Both
// benchmarks use the one tree that Tree() makes, and each counts the items after its timed loop.
constexpr int kBuildingShell = 1;

std::unique_ptr<CTreeViewProject> g_tree;
std::unique_ptr<talvane::testing::TempDir> g_dir;

// Reads the generated building once.
bool ReadBuilding()
{
    // Set only after the last step succeeds, so a failed attempt is made again by the next caller.
    static bool read = false;
    if (read)
        return true;
    SetMessageBoxHandler([](const MessageBoxRequest&) { return reply::kOk; });
    if (LoadUIStrings(TALVANE_SOURCE_DIR "/data/Screens/UIStrings.txt") != 1 ||
        RDKEY_LoadKeywordFile(TALVANE_BDLKEY_FILE) != 1 || BDX_InitCorvane(TALVANE_CORVANE_FILE, 1, 0, 0) != 1)
        return false;
    LoadComponentTypeNames(TALVANE_SOURCE_DIR "/data/Screens/BDLComponentTypes.txt", true);
    BDX_CreateObject(1, "Generated", nullptr, 0, 1, 1, 0, 0, 0);
    // Held at namespace scope, so that the folder outlasts this call.
    g_dir = std::make_unique<talvane::testing::TempDir>("treebench");
    std::ofstream(g_dir->path() / "big.inp") << parsek::bench::generatedBuilding(1000, true);
    TamselInitFileDirInfo(g_dir->path().c_str(), TALVANE_ENGINE_DIR, "big.inp", 0);
    // Only a negative result stops the set-up here; zero and positive ones go on.
    if (ReadParsekInputFile(0, 0, 0, 1, 0, nullptr) < 0)
        return false;
    // Registered before Modax32_Init, so that the source is in place when it runs.
    Modax_SetBlockSource(&GetBDLStruct);
    read = Modax32_Init("") == 1;
    return read;
}

CTreeViewProject& Tree()
{
    // Made on first use rather than as a static object, because a Qt widget may only be
    // constructed once the application object exists.
    if (!g_tree) {
        g_tree = std::make_unique<CTreeViewProject>();
        g_tree->SetTreeDataFile(TALVANE_SOURCE_DIR "/data/Screens/TreeData.txt");
    }
    return *g_tree;
}

// Counts the item itself and, by recursion, all its descendants: a root with two childless
// children gives 3.
int CountItems(const QTreeWidgetItem* item)
{
    int n = 1;
    for (int i = 0; i < item->childCount(); ++i)
        n += CountItems(item->child(i));
    return n;
}

void BM_FillBuildingShellTree(benchmark::State& state)
{
    if (!ReadBuilding()) {
        state.SkipWithError("the generated building could not be read");
        return;
    }
    CTreeViewProject& tree = Tree();
    for (auto _ : state)
        tree.LoadModuleTree(kBuildingShell, 0, 0, false);
    state.counters["items"] = CountItems(tree.RootItem());
}
BENCHMARK(BM_FillBuildingShellTree)->Unit(benchmark::kMillisecond);

void BM_RefillKeepingSelection(benchmark::State& state)
{
    if (!ReadBuilding()) {
        state.SkipWithError("the generated building could not be read");
        return;
    }
    CTreeViewProject& tree = Tree();
    tree.LoadModuleTree(kBuildingShell, 0, 0, false);
    // A window deep in the last floor.
    QTreeWidgetItem* item = tree.RootItem();
    // Follows the last child at each level down to an item without children.
    while (item->childCount() > 0)
        item = item->child(item->childCount() - 1);
    tree.setCurrentItem(item);
    // A copy of the text, not the item pointer, is kept for the check, as a refill may replace the
    // items.
    const QString selected = item->text(0);
    for (auto _ : state)
        tree.LoadModuleTree(kBuildingShell, 0, 0, true);
    // Checked once after all the refills, by text, so the check adds nothing to the time.
    if (!tree.currentItem() || tree.currentItem()->text(0) != selected)
        state.SkipWithError("the selection was lost");
    state.counters["items"] = CountItems(tree.RootItem());
}
BENCHMARK(BM_RefillKeepingSelection)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The tree is reset through the runner's callback because a namespace-scope pointer would
    // otherwise hold the widget until after main returns.
    return RunQtBenchmarks(argc, argv, {}, [] { g_tree.reset(); });
}
