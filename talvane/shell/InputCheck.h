// The check of the building description before a run, and Check Building
// Description: the processor builds the simulation data of the model as a
// run would (into a scratch folder, so that no run's files are touched) and
// what it refuses is what the person sees, each error with its component.
#pragma once

#include "talvane/services/OpenProject.h"

#include <string>
#include <vector>

class CMainFrame;

namespace talvane::shell {

// The errors the processor finds when it builds the simulation data of the
// model in force; empty when it would run. The model names the project's own
// files again afterwards (projectPath: the project file, '/' separators).
std::vector<BDLErrorStore> CheckRunInput(const std::string& projectPath);

// One line per error: "SPACE \"Storage\" (after the input): the message",
// at most maxLines, then how many more there are.
std::string DescribeInputErrors(const std::vector<BDLErrorStore>& errors, std::size_t maxLines);

// Keeps the errors of a check in the store: those of the check before are
// replaced, the errors of the last read stay, and none is listed twice.
void KeepCheckErrors(std::vector<BDLErrorStore>& store, const std::vector<BDLErrorStore>& found);

// Check Building Description: checks the project's model and opens the
// error manager on its errors, or says that there are none (the manager
// never opens empty).
void CheckBuildingDescription(CMainFrame& frame);

} // namespace talvane::shell
