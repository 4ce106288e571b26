// What the parametric runs dialogs do to the run list, without a window:
// adding runs and component selections, the name, title and label edits
// with their refusals, choosing a component type, and the side-by-side grid
// of every run's keyword values.
#pragma once

#include "talvane/runs/ParametricRuns.h"

#include <functional>
#include <string>
#include <vector>

namespace talvane::runs {

// Adds a run named "Run #n" (n the new count) with the label after the last
// run's; returns its index.
int AddParametricRun(ParametricRunList& list);
// Adds a component-type selection titled "Parameter #n"; returns its index.
int AddParametricComponent(CParametricRun& run);

// A run's new name must differ (case-insensitively) from every other run's;
// false with the message to show when it does not.
bool ApplyRunNameEdit(ParametricRunList& list, int runIndex, const std::string& name, std::string& message);
// A component's new title must differ from the other titles of its run.
bool ApplyComponentTitleEdit(CParametricRun& run, int componentIndex, const std::string& title, std::string& message);
// Changes a run's label: refused (-1, message set) when another run has it,
// when it sorts before the label of the run's base run, or when it does not
// sort before every run based on this one; otherwise the run moves to its
// place in label order and its new index is returned.
int ApplyRunLabelEdit(ParametricRunList& list, int runIndex, const std::string& label, std::string& message);
// Chooses a component type: another type empties the names and keywords;
// every component is selected, except for the PARAMETER command.
void SetParametricComponentType(CParametricComponent& component, int command, const std::string& typeName);

// Text colours of the grid's value cells.
inline constexpr unsigned kOwnValueColour = 0xFF00FF; // MakeRgb(255, 0, 255) as 0xBBGGRR
inline constexpr unsigned kInheritedValueColour = 0xFF96C8; // MakeRgb(200, 150, 255)
inline constexpr unsigned kProjectValueColour = 0x999999; // MakeRgb(153, 153, 153)

enum class GridValueKind { None, Own, Inherited, Project };

struct ParamGridCell
{
    std::string text;
    GridValueKind kind = GridValueKind::None;
};

struct ParamGridRow
{
    std::string typeName;
    std::string description;
    std::string keywordName;
    std::string elementText;
    std::string projectValue;
    bool numeric = false;
    std::vector<ParamGridCell> runs; // one per run
};

// The project's value of a keyword (database ID) for one component
// (position within its command), as the grid shows it.
using ProjectValueReader = std::function<std::string(long databaseID, int command, int position)>;
ProjectValueReader ModelValueReader();

// One row per distinct (type, description, keyword, element), in order of
// discovery; each keyword remembers its row (gridRow, 1-based as the grid's
// rows below its header row).
std::vector<ParamGridRow> BuildParametricGrid(ParametricRunList& list, const ProjectValueReader& projectValue);

// The run, component and keyword a double-click on a grid cell chooses:
// columns 0-4 choose nothing (-1, -1, -1); run column c chooses run c - 5
// and the keyword shown on that row, if the run has one.
struct GridChoice
{
    int run = -1;
    int component = -1;
    int keyword = -1;
};
GridChoice ChooseFromGrid(const ParametricRunList& list, int row, int column);

} // namespace talvane::runs
