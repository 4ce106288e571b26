// What the benchmarks of the started program (offscreen) share: a scratch
// program folder that mirrors the build's, the generated building opened as
// a project in it, and the main that makes the application around them.
// The program folder mirrors the build's so that the caches and settings the
// program writes stay in the scratch folder.
#pragma once

#include "talvane/services/GlobalIDs.h"
#include "talvane/shell/DlgFileNew.h"
#include "talvane/shell/DlgStartLoad.h"
#include "talvane/shell/FilePrompts.h"
#include "talvane/shell/FrameDefinitions.h"
#include "talvane/shell/QV2App.h"
#include "talvane/shell/QV2Doc.h"

#include "common/MessageBox.h"
#include "common/ProgramSettings.h"
#include "common/testing/TempDir.h"
#include "parsek/GeneratedBuilding.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

namespace talvane::bench {

// Fills root as the build's program folder: its settings with `settings`
// appended, the engine folder (linked), the screens and the empty user folders.
inline void MirrorProgramFolder(const std::filesystem::path& root, const std::string& settings)
{
    namespace fs = std::filesystem;
    const fs::path bin = TALVANE_PROGRAM_DIR;
    fs::copy_file(bin / "talvane.INI", root / "talvane.INI");
    fs::create_directory_symlink(bin / "engine", root / "engine");
    fs::copy(bin / "Screens", root / "Screens", fs::copy_options::recursive);
    for (const char* folder : {"Projects", "Rates", "Window"})
        fs::create_directory(root / folder);
    std::ofstream(root / "talvane.INI", std::ios::app) << settings;
}

// The generated building of `spaces` spaces with its systems, as the project
// Projects/Gen/Gen.qv2 of a scratch program folder, opened in the started
// program. `preferences` are lines added to the [preferences] section.
struct GeneratedProject
{
    talvane::testing::TempDir dir;
    CQV2Doc document;
    std::string project;
    bool ready = false;

    GeneratedProject(const std::string& scratch, int spaces, const std::string& preferences = {}) : dir(scratch)
    {
        MirrorProgramFolder(dir.path(),
            "\n[preferences]\nShowSplash=0\n" + preferences + "[paths]\nProjectPath=" + dir.folder() + "Projects/\n");
        talvane::common::OverrideProgramPath(dir.path() / "talvane");
        talvane::shell::ResetFrameDefinitions();
        talvane::shell::ResetGlobalIDs();
        document.InstallHooks(GetQV2App());
        if (!GetQV2App()->InitInstance() || !GetQV2App()->MainFrame())
            return;
        // The start-up options choose an existing project, whose prompt and
        // the New it turns into are cancelled.
        CDlgStartLoad::SetModalHandler([](CDlgStartLoad& dialog) {
            dialog.SelectOption(CDlgStartLoad::kIdSelectExisting);
            return reply::kOk;
        });
        talvane::shell::SetFileDialogHandler([](const talvane::shell::FileDialogRequest&) { return std::nullopt; });
        CDlgFileNew::SetModalHandler([](CDlgFileNew&) { return reply::kCancel; });
        for (int round = 0; round < 4; ++round)
            QApplication::processEvents();
        project = dir.write("Projects/Gen/Gen.qv2",
            "TALVANE-PROJECT 17\nOBJECT Project \"Gen\"\nInterfaceMode 7 1\nAllowWizard 7 0\nEND\nEND-OF-FILE 1\n");
        dir.write("Projects/Gen/Gen.inp", parsek::bench::generatedBuilding(spaces, true));
        ready = open() && document.BDLReadResult() == 0;
    }
    ~GeneratedProject() { GetQV2App()->ExitInstance(); }
    GeneratedProject(const GeneratedProject&) = delete;
    GeneratedProject& operator=(const GeneratedProject&) = delete;

    bool open() { return document.OpenProject(project, true, true, 0, true, true, -1, -1) == 1; }
};

// The one project of a benchmark program: made by the first benchmark that
// asks, ended before the application.
inline std::unique_ptr<GeneratedProject>& SharedProjectSlot()
{
    static std::unique_ptr<GeneratedProject> project;
    return project;
}

template <typename Make> GeneratedProject& SharedProject(benchmark::State& state, Make make)
{
    auto& project = SharedProjectSlot();
    if (!project)
        project = make();
    if (!project->ready)
        state.SkipWithError("the generated project did not open");
    return *project;
}

// The main: the registered benchmarks run inside the program's application
// on the offscreen platform, with its state and configuration in a scratch
// folder and every message box answered OK.
inline int RunProgramBenchmarks(int argc, char** argv, const std::function<void()>& before = {})
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    talvane::testing::TempDir state("benchstate");
    qputenv("XDG_STATE_HOME", state.path().c_str());
    qputenv("XDG_CONFIG_HOME", state.path().c_str());
    SetMessageBoxHandler([](const MessageBoxRequest&) { return reply::kOk; });
    int qtArgc = 1;
    CQV2App app(qtArgc, argv);
    app.SetCommandLine({"talvane"});
    if (before)
        before();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    SharedProjectSlot().reset();
    return 0;
}

} // namespace talvane::bench
