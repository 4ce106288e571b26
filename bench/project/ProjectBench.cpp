// A generated building of 1,000 spaces with its systems opened as a project
// (the project file read, the BDL input read, the frame switched to the
// project) and saved (the BDL input written, the project file and its log),
// in the started program on the offscreen platform. The BDL read alone is
// measured too, to give its share of the open.
#include "ProgramBench.h"

#include <benchmark/benchmark.h>

namespace {

using talvane::bench::GeneratedProject;

constexpr int kSpaces = 1000;

GeneratedProject& program(benchmark::State& state)
{
    return talvane::bench::SharedProject(
        state, [] { return std::make_unique<GeneratedProject>("projectbench", kSpaces); });
}

void BM_OpenProject(benchmark::State& state)
{
    GeneratedProject& p = program(state);
    if (!p.ready)
        return;
    for (auto _ : state) {
        if (!p.open()) {
            state.SkipWithError("the project did not open");
            return;
        }
        QApplication::processEvents();
    }
}
BENCHMARK(BM_OpenProject)->Unit(benchmark::kMillisecond);

void BM_ReadProjectBDL(benchmark::State& state)
{
    GeneratedProject& p = program(state);
    if (!p.ready)
        return;
    for (auto _ : state)
        if (p.document.ReadBDLInputFile(0, false, p.project.c_str(), true, 1, -1, -1) != 0) {
            state.SkipWithError("the BDL input read with errors");
            return;
        }
}
BENCHMARK(BM_ReadProjectBDL)->Unit(benchmark::kMillisecond);

void BM_SaveProject(benchmark::State& state)
{
    GeneratedProject& p = program(state);
    if (!p.ready)
        return;
    const std::string target = p.dir.folder() + "Projects/Saved/Saved.qv2";
    for (auto _ : state)
        if (!p.document.SaveProject(target, true)) {
            state.SkipWithError(("the project was not saved: " + p.document.LastSaveFailure().reason).c_str());
            return;
        }
}
BENCHMARK(BM_SaveProject)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return talvane::bench::RunProgramBenchmarks(argc, argv); }
