// One committed edit in the generated 1,000-space project, opened in the
// started program (offscreen): a space's HEIGHT set, the edit processed by
// the frame (processor errors, required values, the values kept, the project
// marked modified) and the program refreshed (the project tree, the geometry,
// the data-changed broadcast to the views and dialogs, the main view's
// refresh), with the posted messages delivered. And the import of 100 spaces
// into the open project as the Import command runs it (the read window, the
// finishing steps, the views rebuilt for the project).
#include "talvane/shell/DlgFileNew.h"
#include "talvane/shell/DlgStartLoad.h"
#include "talvane/shell/FilePrompts.h"
#include "talvane/shell/FrameDefinitions.h"
#include "talvane/shell/GlobalIDs.h"
#include "talvane/shell/ImportBDL.h"
#include "talvane/shell/MainFrame.h"
#include "talvane/shell/QV2App.h"
#include "talvane/shell/QV2Doc.h"

#include "common/MessageBox.h"
#include "common/ProgramSettings.h"
#include "common/testing/TempDir.h"
#include "modax/Modax32.h"
#include "parsek/GeneratedBuilding.h"
#include "platform/kevrin32/Kevrin32.h"
#include "platform/tamsel32/Tamsel32.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace {

namespace fs = std::filesystem;

constexpr int kSpaces = 1000;
constexpr int kImported = 100;
constexpr int kSpaceCommand = 8;

std::string importedSpaces()
{
    std::ostringstream in;
    for (int s = 0; s < kImported; ++s) {
        in << "\"Imported " << s << "\" = SPACE WIDTH = 30 DEPTH = 20 HEIGHT = 10 ..\n";
        for (int w = 0; w < 4; ++w)
            in << "\"Imported Wall " << s << "-" << w << "\" = EXTERIOR-WALL CONSTRUCTION = \"Wall\"\n"
               << "   WIDTH = " << (w % 2 ? 20 : 30) << " HEIGHT = 10 AZIMUTH = " << 90 * w << " ..\n"
               << "\"Imported Win " << s << "-" << w << "\" = WINDOW GLASS-TYPE = \"Double Clear 1/4in Air\"\n"
               << "   X = 2 Y = 3 WIDTH = 8 HEIGHT = 5 ..\n";
    }
    return in.str();
}

struct Program
{
    talvane::testing::TempDir dir{"editbench"};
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
            << "\n[preferences]\nShowSplash=0\nShowBDLReadProgress=1\n[paths]\nProjectPath=" << dir.folder()
            << "Projects/\n";
        talvane::common::OverrideProgramPath(root / "talvane");
        talvane::shell::ResetFrameDefinitions();
        talvane::shell::ResetGlobalIDs();
        document.InstallHooks(GetQV2App());
        if (!GetQV2App()->InitInstance() || !GetQV2App()->MainFrame())
            return;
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
        dir.write("spaces.inp", importedSpaces());
        ready = open() && document.BDLReadResult() == 0;
    }
    ~Program() { GetQV2App()->ExitInstance(); }

    bool open() { return document.OpenProject(project, true, true, 0, true, true, -1, -1) == 1; }
};

std::unique_ptr<Program> g_program;

Program& program(benchmark::State& state)
{
    if (!g_program)
        g_program = std::make_unique<Program>();
    if (!g_program->ready)
        state.SkipWithError("the generated project did not open");
    return *g_program;
}

void BM_EditPropagation(benchmark::State& state)
{
    Program& p = program(state);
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
    Program& p = program(state);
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

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    talvane::testing::TempDir state("editstate");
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
