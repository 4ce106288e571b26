// The main frame's simulation commands: Perform Simulation (the project's
// run through the run driver, its progress window and the completion
// dialog) and View Simulation Output (the listings of the project's runs in
// the viewer).
#pragma once

#include <string>
#include <utility>
#include <vector>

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
// Ky-Vis Export Settings: the site tags of the Ky-Vis export (the project's
// Ky_Vis component, made when missing) in the building-database dialog; the
// project is marked modified when they were stored.
void EditKyVisSettings(CMainFrame& frame);

// The Ky-Vis settings of the project as the export tags them: each property
// read with a data status above 0 and a text, by property name, in the tags'
// order. withDefaults: the component is made when missing and the rule list
// "Ky_VisExportDefaulting" fills what the person left open first; false
// with the reason in why when either failed.
bool ReadKyVisSettings(std::vector<std::pair<std::string, std::string>>& settings, bool withDefaults, std::string& why);

// The run driver's services over the program's model, building database and
// windows, for the project at projectPath. failures collects the run status
// lines of each failed run's listing.
void MakeProgramRunHost(
    talvane::runs::RunHost& host, CMainFrame* frame, const std::string& projectPath, std::string* failures);

} // namespace talvane::shell
