// The run driver: turns the open project into one or more simulations. For
// each selected run it checks the weather file and the input, writes the
// run's BDL input and simulation data file, runs the engine, and after a
// completed run stores what later steps read. The program's services (the
// model, the engine, the windows) come through RunHost, so that the whole
// road runs in tests with stand-ins.
#pragma once

#include "talvane/runs/RunFiles.h"

#include <functional>
#include <string>
#include <vector>

namespace talvane::runs {

// The name of the single run of a project without a wizard's baseline name.
inline constexpr const char* kBaselineRunName = "Baseline Design";
// The engine library the program runs.
inline constexpr const char* kEngineLibrary = "ZEFSim32.dll";

// How the runs of one invocation ended; the caller owns the counters.
struct RunCounters
{
    int completed = 0;
    int failed = 0;
    int aborted = 0;
};

struct PlannedRun
{
    std::string name; // empty for run 0: the baseline name is given to it
    bool selected = true;
};

struct RunRequest
{
    std::string projectPath; // the project file ('/' separators)
    std::string engineDir; // ends in '/'
    std::vector<PlannedRun> runs; // run 0 first
    int selectedCount = 1; // the total of "run x of y"
    bool batch = false;
    int batchIndex = 0; // batch record and count, 0 outside batch
    int batchTotal = 0;
    bool deleteSimOutput = false; // delete each run's listing after the run
    int option = 1; // the engine option, passed unchanged
    // Parametric runs: run n >= 1 of runs is parametric run n, applied to the
    // model (applyParametricRun) before its input is written; the project is
    // re-opened after the series.
    bool parametric = false;
};

// One engine run as the host performs it.
struct EngineRun
{
    std::string projectDir; // ends in '/'
    std::string engineDir;
    std::string inputFileName; // the run's input file name, no folder
    std::string weatherFile; // full path
    std::string caption; // the progress window's caption
    std::string firstLine; // its first text line
    int option = 1;
    int steps = 0; // the progress bar's range
};

// A completed run, as the after-run steps see it.
struct CompletedRun
{
    std::string runName;
    std::string runFileName; // the input file name without ".inp"
    std::string runBase; // folder + run file name
    long long time = 0; // seconds since 1970
};

struct RunHost
{
    MessageShower show; // message box with the program caption
    std::function<void(const std::string& text)> status; // empty text: idle
    // The remaining-runs question after an aborted run (Yes = true).
    std::function<bool(const std::string& question)> askYesNo;
    WeatherHost weather;
    // The number of errors the component check finds in the model, with
    // the errors (their components named) in why.
    std::function<int(std::string& why)> reviewInput;
    // Writes the run's BDL input file; false with the reason in why.
    std::function<bool(const std::string& runInput, std::string& why)> writeRunInput;
    // Writes the simulation data file of the run: 0, or the error count with
    // the reasons in why.
    std::function<int(const std::string& projectDir, const std::string& engineDir, const std::string& inputFileName,
        std::string& why)>
        writeEngineInput;
    // Writes the run's key-object file from the model: true, or false with
    // the reason in why (the run goes on; its results then name only the
    // components the engine keeps by itself).
    std::function<bool(const std::string& projectDir, const std::string& engineDir, const std::string& inputFileName,
        std::string& why)>
        writeKeyFile;
    std::function<int()> estimateSteps;
    // Chooses the engine (once per program run); 1 when known.
    std::function<int(const char* engineLibrary)> initEngine;
    // Runs the engine with the progress window: 0 completed, 1 failed, 2 aborted.
    std::function<int(const EngineRun& run)> runEngine;
    // The after-run exports; they report their own failures and never
    // change the run's count.
    std::function<void(const CompletedRun& run, bool batch, std::string* messages)> storeResults;
    // Adds the run to the runs-with-results list and stamps the project.
    std::function<void(const CompletedRun& run)> recordRun;
    std::function<long long()> now;
    // Parametric mode: brings the model to run n (1-based) from the run
    // applied before it (0-based index, -1 none); false with the reason.
    std::function<bool(int runNumber, int previousIndex, std::string& why)> applyParametricRun;
    // Parametric mode: re-opens the project after the series.
    std::function<void()> reopenProject;
    // After a series in which a run completed and none was aborted: the
    // series' CSV rows and results table.
    std::function<void(const RunCounters& counters, std::string* messages)> storeSeries;
};

// Runs the requested runs. messages collects the run-time messages in
// batch mode. The counters are zeroed first.
void RunSimulations(std::string* messages, RunCounters& counters, const RunRequest& request, RunHost& host);

// The completion text: for each counter above 0, in the order completed,
// failed, aborted, its UI string formatted with the count.
std::string CompletionMessage(const RunCounters& counters);

// The first lines of a listing's run status page (at most maxLines), empty
// when the listing has none.
std::vector<std::string> RunStatusLines(const std::string& listingPath, int maxLines);

// The engine is chosen once while the program runs (also when the first run
// came from a batch).
bool EngineInitialised();
// Tests start a program run anew.
void ResetEngineInitialised();

} // namespace talvane::runs
