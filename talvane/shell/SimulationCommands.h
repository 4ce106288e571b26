// The main frame's simulation commands: Perform Simulation (the project's
// run through the run driver, its progress window and the completion
// dialog) and View Simulation Output (the listings of the project's runs in
// the viewer).
#pragma once

#include <string>

class CMainFrame;

namespace talvane::runs {
struct RunHost;
}

namespace talvane::shell {

void PerformSimulation(CMainFrame& frame);
void ViewSimulationOutput(CMainFrame& frame);
// The Parametric Runs command: the runs dialog on the project's runs; the
// project is marked modified when it had or has runs.
void EditParametricRuns(CMainFrame& frame);

// The run driver's services over the program's model, building database and
// windows, for the project at projectPath. failures collects the run status
// lines of each failed run's listing.
void MakeProgramRunHost(
    talvane::runs::RunHost& host, CMainFrame* frame, const std::string& projectPath, std::string* failures);

} // namespace talvane::shell
