// A generated building of 1,000 spaces with its systems opened as a project
// (the project file read, the BDL input read, the frame switched to the
// project) and saved (the BDL input written, the project file and its log),
// in the started program on the offscreen platform. The BDL read alone is
// measured too, to give its share of the open.
#include "talvane/shell/DlgFileNew.h"
#include "talvane/shell/DlgStartLoad.h"
#include "talvane/shell/FilePrompts.h"
#include "talvane/shell/FrameDefinitions.h"
#include "talvane/shell/GlobalIDs.h"
#include "talvane/shell/QV2App.h"
#include "talvane/shell/QV2Doc.h"

#include "common/MessageBox.h"
#include "common/ProgramSettings.h"
#include "common/testing/TempDir.h"
#include "parsek/GeneratedBuilding.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace {

namespace fs = std::filesystem;

constexpr int kSpaces = 1000;

struct Program
{
    talvane::testing::TempDir dir{"projectbench"};
    CQV2Doc document;
    std::string project;
    bool ready = false;

    Program()
    {
        const fs::path bin = TALVANE_PROGRAM_DIR;
        const fs::path root = dir.path();
        fs::copy_file(bin / "talvane.INI", root / "talvane.INI");
        fs::create_directory_symlink(bin / "engine", root / "engine");
        fs::copy(bin / "Screens", root / "Screens", fs::copy_options::recursive);
        for (const char* folder : {"Projects", "Rates", "Window"})
            fs::create_directory(root / folder);
        std::ofstream(root / "talvane.INI", std::ios::app)
            << "\n[preferences]\nShowSplash=0\n[paths]\nProjectPath=" << dir.folder() << "Projects/\n";
        talvane::common::OverrideProgramPath(root / "talvane");
        talvane::shell::ResetFrameDefinitions();
        talvane::shell::ResetGlobalIDs();
        document.InstallHooks(GetQV2App());
        if (!GetQV2App()->InitInstance() || !GetQV2App()->MainFrame())
            return;
        // The start-up options choose an existing project, whose prompt and
        // the New it turns into are cancelled.
        CDlgStartLoad::SetModalHandler([](CDlgStartLoad& dialog) {
            dialog.SelectOption(CDlgStartLoad::kIdSelectExisting);
            return IDOK;
        });
        talvane::shell::SetFileDialogHandler([](const talvane::shell::FileDialogRequest&) { return std::nullopt; });
        CDlgFileNew::SetModalHandler([](CDlgFileNew&) { return IDCANCEL; });
        for (int round = 0; round < 4; ++round)
            QApplication::processEvents();
        project = dir.write("Projects/Gen/Gen.qv2",
            "TALVANE-PROJECT 17\nOBJECT Project \"Gen\"\nInterfaceMode 7 1\nAllowWizard 7 0\nEND\nEND-OF-FILE 1\n");
        dir.write("Projects/Gen/Gen.inp", parsek::bench::generatedBuilding(kSpaces, true));
        ready = open() && document.BDLReadResult() == 0;
    }
    ~Program() { GetQV2App()->ExitInstance(); }

    bool open() { return document.OpenProject(project, true, true, 0, true, true, -1, -1) == 1; }
};

// Made at the first benchmark, ended before the application.
std::unique_ptr<Program> g_program;

Program& program(benchmark::State& state)
{
    if (!g_program)
        g_program = std::make_unique<Program>();
    if (!g_program->ready)
        state.SkipWithError("the generated project did not open");
    return *g_program;
}

void BM_OpenProject(benchmark::State& state)
{
    Program& p = program(state);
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
    Program& p = program(state);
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
    Program& p = program(state);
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

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    talvane::testing::TempDir state("projectstate");
    qputenv("XDG_STATE_HOME", state.path().c_str());
    qputenv("XDG_CONFIG_HOME", state.path().c_str());
    SetMessageBoxHandler([](const MessageBoxRequest&) { return IDOK; });
    int qtArgc = 1;
    CQV2App app(qtArgc, argv);
    app.SetCommandLine({"talvane"});
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_program.reset();
    return 0;
}
