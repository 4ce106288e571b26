// The dialog-definition cache of a generated set of 100 windows with 3,000
// controls (30 each, in a root case and two CASE groups, with labels and
// lines beside them): written to a file and read back through the loading
// path, as at the program's start with a current cache.
#include "formbook/Definitions.h"
#include "formbook/Formbook.h"

#include "common/QVArchive.h"
#include "common/testing/TempDir.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Makes a tree of dialog definitions in memory and times storing it as a cache file and loading it
// again. Files registers CopyGenerated as the reader of the dialog definitions, so a read that
// goes to the text receives the generated tree. Both benchmarks create a Files and make one read
// with the fifth argument 1 before their loops; the timed writes and loads depend on that read.
CSKControl Control(int window, int n)
{
    CSKControl c;
    c.kind = n % 3 == 0 ? SK_COMBO : SK_EDIT;
    c.id = 1000 + n;
    // Stays within 1 to 90, so windows 90 to 99 use the indexes 1 to 10 again.
    c.commandIndex = 1 + window % 90;
    c.keywordIndex = 100 + n;
    // The first control of window 0 gets 10001000. The largest value, 900030000 for command 90 and
    // n = 29, still fits a 32-bit int.
    c.databaseId = c.commandIndex * 10000000 + (n + 1) * 1000;
    c.x = 10 + (n % 2) * 200;
    c.y = 10 + n * 14;
    c.width = 120;
    c.height = 12;
    c.labelText = "Keyword label " + std::to_string(n);
    c.toolTipText = "Tool tip of keyword " + std::to_string(n);
    return c;
}

CScrnKeyData Generated()
{
    CScrnKeyData root;
    for (int w = 0; w < 100; ++w) {
        CSKDlgWin win;
        win.id = 100 + w;
        win.commandIndex = 1 + w % 90;
        win.caption = "Window " + std::to_string(w);
        win.rootCase.isRootCase = 1;
        win.rootCase.hasNestedCases = 1;
        CSKCase groups[2];
        for (int n = 0; n < 30; ++n) {
            // The first ten go to the root case, and the rest alternate: 10 to groups[0], 11 to
            // groups[1], which gives ten to each. The reference matters, since a copy would lose
            // the controls added to it.
            CSKCase& into = n < 10 ? win.rootCase : groups[n % 2];
            into.controls.Add(Control(w, n));
            CSKLabel label;
            label.text = "Label " + std::to_string(n);
            label.y = n * 14;
            into.labels.Add(label);
        }
        for (CSKCase& group : groups) {
            group.expression.values = {1.0f, 2.0f};
            CSKLine line;
            line.endX = 300;
            line.penWidth = 1;
            group.lines.Add(line);
            // A group is added only once its controls, labels, expression and line are complete.
            win.rootCase.nestedCases.Add(group);
        }
        root.dlgWins.Add(win);
    }
    return root;
}

bool CopyGenerated(CScrnKeyData& root, const std::string&, int)
{
    // The tree is generated at the first call only; later calls pay just for the assignment. The
    // path and the number are ignored, so the content of the text file has no effect on the
    // result.
    static const CScrnKeyData generated = Generated();
    root = generated;
    return true;
}

struct Files
{
    Files()
    {
        SetDefinitionKindEntry(kDialogDefinitions, MakeDefinitionKindEntry<CScrnKeyData, CopyGenerated>("Bench"));
        key = dir.write("BDLKey.bin", "keyword table");
        text = dir.write("BDLDialogs.txt", "generated");
        cache = dir.file("BDLDialogs.bin");
    }
    // Members are initialised before the constructor's body runs, so the directory exists when the
    // files are written into it.
    talvane::testing::TempDir dir{"formbook-bench"};
    std::string key, text, cache;
};

void BM_WriteCache(benchmark::State& state)
{
    Files files;
    if (!Formbook_ReadDialogDefinitions(nullptr, files.key.c_str(), files.text.c_str(), files.cache.c_str(), 1, 0)) {
        state.SkipWithError("the definitions were not read");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(WriteDefinitionCache(kDialogDefinitions));
    // The size is taken after the loop and so describes the last cache written.
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(files.cache));
}
BENCHMARK(BM_WriteCache)->Unit(benchmark::kMillisecond);

void BM_LoadCache(benchmark::State& state)
{
    Files files;
    Formbook_ReadDialogDefinitions(nullptr, files.key.c_str(), files.text.c_str(), files.cache.c_str(), 1, 0);
    const CScrnKeyData* root = nullptr;
    for (auto _ : state) {
        // Differs from the read above only in the fifth argument, 0 in place of 1, which lets the
        // cache serve the request.
        if (!Formbook_ReadDialogDefinitions(nullptr, files.key.c_str(), files.text.c_str(), files.cache.c_str(), 0, 0))
            state.SkipWithError("the cache was not read");
        Formbook_GetScrnkeyData(&root);
        benchmark::DoNotOptimize(root);
    }
    // Confirms that the loop measured loading from a current cache. With an outdated one the time
    // would not stand for the path under test.
    if (!IsCacheCurrent(files.key, files.text, files.cache, kCacheStructureVersion))
        state.SkipWithError("the cache was not current");
    // Each window brings ten controls from the root case and ten from each group, so 3,000 are
    // expected.
    int controls = 0;
    for (const CSKDlgWin& win : root->dlgWins) {
        controls += win.rootCase.controls.GetSize();
        for (const CSKCase& group : win.rootCase.nestedCases)
            controls += group.controls.GetSize();
    }
    state.counters["controls"] = controls;
}
BENCHMARK(BM_LoadCache)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
