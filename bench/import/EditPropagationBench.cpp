// One committed edit in the generated 1,000-space project, opened in the
// started program (offscreen): a space's HEIGHT set, the edit processed by
// the frame (processor errors, required values, the values kept, the project
// marked modified) and the program refreshed (the project tree, the geometry,
// the data-changed broadcast to the views and dialogs, the main view's
// refresh), with the posted messages delivered. And the import of 100 spaces
// into the open project as the Import command runs it (the read window, the
// finishing steps, the views rebuilt for the project).
#include "talvane/shell/ImportBDL.h"
#include "talvane/shell/MainFrame.h"

#include "ImportedSpaces.h"
#include "ProgramBench.h"
#include "modax/Modax32.h"
#include "platform/kevrin32/Kevrin32.h"
#include "platform/tamsel32/Tamsel32.h"

#include <benchmark/benchmark.h>

namespace {

using talvane::bench::GeneratedProject;

constexpr int kSpaces = 1000;
constexpr int kImported = 100;
constexpr int kSpaceCommand = 8;

GeneratedProject& program(benchmark::State& state)
{
    return talvane::bench::SharedProject(state, [] {
        auto project = std::make_unique<GeneratedProject>("editbench", kSpaces, "ShowBDLReadProgress=1\n");
        project->dir.write("spaces.inp", ImportedSpaces(kImported));
        return project;
    });
}

void BM_EditPropagation(benchmark::State& state)
{
    GeneratedProject& p = program(state);
    CMainFrame* frame = GetQV2App()->MainFrame();
    if (!p.ready || !frame)
        return;
    // The Building Shell module, whose tree shows the spaces.
    frame->SetActiveModule(1, true);
    QApplication::processEvents();
    const int height = RDKEYGetBDLKeywordIndex("HEIGHT", kSpaceCommand, -1);
    const int reference = TamselGetReferenceIndex(kSpaceCommand, kSpaces / 2, 0);
    float value = 10;
    for (auto _ : state) {
        value = value == 10 ? 11 : 10;
        BDLSetData(kSpaceCommand, height, &value, reference, 0, 1, 0, 5, 0, 1, 0, 0, 1, 1, 1);
        if (!frame->ProcessBDLModifications(nullptr, true)) {
            state.SkipWithError("the edit was refused");
            return;
        }
        // Argument 1: the geometry recalculated and the tree reloaded as well,
        // the most an edit can cost.
        frame->RefreshAfterBDLModifications(state.range(0) != 0, state.range(0) != 0);
        QApplication::processEvents();
        BDLExpResetModStruct();
    }
}
BENCHMARK(BM_EditPropagation)->Unit(benchmark::kMillisecond)->Arg(0)->Arg(1);

void BM_ImportIntoProject(benchmark::State& state)
{
    GeneratedProject& p = program(state);
    CMainFrame* frame = GetQV2App()->MainFrame();
    if (!p.ready || !frame)
        return;
    const std::string file = p.dir.folder() + "spaces.inp";
    const std::string folder = p.dir.folder() + "Projects/Gen";
    for (auto _ : state) {
        state.PauseTiming();
        if (!p.open()) {
            state.SkipWithError("the project did not open again");
            return;
        }
        QApplication::processEvents();
        state.ResumeTiming();
        talvane::shell::ImportBDLInputFile(file, folder, frame, &p.document);
        frame->SetInterfaceMode(-1, -1, true);
        QApplication::processEvents();
        state.PauseTiming();
        if (BDLExpGetCommandNumOccurences(kSpaceCommand) != kSpaces + kImported) {
            state.SkipWithError("the spaces were not imported");
            return;
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ImportIntoProject)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) { return talvane::bench::RunProgramBenchmarks(argc, argv); }
