// The conversion tables of project files of version 5: the wizard components
// of that version and where their properties went.
#include "talvane/shell/QV2Doc.h"

#include "platform/corvane32/Corvane32.h"

namespace talvane::shell {

namespace {

// Holds two constant tables that describe how the wizard components of version 5 projects map to
// later ones, and hands them out as bare pointers. The first lists, for each old component number,
// its old name and up to four components that take its place, with null in the unused places. The
// second sends single properties of those components to a target component, using the same version
// and component numbers. Both end in an empty row, because a pointer carries no length.
constexpr BDXComponentRename kRenames[] = {
    {5, 1, "Wizard", {"MainWiz", "ShellWiz", "HVACWiz", nullptr}},
    {5, 2, "ZoneWiz", {"ShellWiz", nullptr, nullptr, nullptr}},
    {5, 3, "WinDoorWiz", {"ShellWiz", nullptr, nullptr, nullptr}},
    {5, 4, "SkyWiz", {"ShellWiz", nullptr, nullptr, nullptr}},
    {5, 5, "DayWiz", {"ShellWiz", nullptr, nullptr, nullptr}},
    {5, 6, "AreaWiz", {"ShellWiz", nullptr, nullptr, nullptr}},
    {5, 7, "EndUseWiz", {"ShellWiz", nullptr, nullptr, nullptr}},
    {5, 8, "HVAC2Wiz", {"HVACWiz", nullptr, nullptr, nullptr}},
    {5, 9, "BldgOpWiz", {"MainWiz", "ShellWiz", "HVACWiz", "PrimWiz"}},
    {5, 10, "PostWiz", {"MainWiz", "ShellWiz", "HVACWiz", "PrimWiz"}},
    {5, 11, "Comply", {"MainWiz", nullptr, nullptr, nullptr}},
    {},
};

// Rows are grouped by component number, and within a group those naming single properties stand
// before the one for the rest. Keep that order when adding a row, so that a search from the top
// meets the specific row first. For component 4, Coverage goes to SkyltCoverage in ShellWiz ahead
// of the general row to ShellWiz. The bookkeeping rows that are dropped carry 0 in the last
// column, the others 1.
constexpr BDXPropertyMove kMoves[] = {
    // The first wizard component: its screen bookkeeping is dropped, its
    // project-wide data go to MainWiz, the rest to ShellWiz.
    {5, 1, "ScreenIdx", "MainWiz", "DummyInt1", 0},
    {5, 1, "ScreenID", "MainWiz", "DummyInt1", 0},
    {5, 1, "PrevScreenID", "MainWiz", "DummyInt40", 0},
    {5, 1, "NextScreenID", "MainWiz", "DummyInt1", 0},
    {5, 1, "ScreenIDArrIdx", "MainWiz", "DummyInt1", 0},
    {5, 1, "ScreenIDArrID", "MainWiz", "DummyInt1", 0},
    {5, 1, "ProductCode", "MainWiz", "", 1},
    {5, 1, "DebugID", "MainWiz", "", 1},
    {5, 1, "Compliance", "MainWiz", "", 1},
    {5, 1, "Ruleset", "MainWiz", "", 1},
    {5, 1, "RuleFile", "MainWiz", "", 1},
    {5, 1, "Coverage", "MainWiz", "", 1},
    {5, 1, "State", "MainWiz", "", 1},
    {5, 1, "Location", "MainWiz", "", 1},
    {5, 1, "ElecUtility", "MainWiz", "", 1},
    {5, 1, "GasUtility", "MainWiz", "", 1},
    {5, 1, "ElecRate", "MainWiz", "", 1},
    {5, 1, "GasRate", "MainWiz", "", 1},
    {5, 1, "BldgType", "MainWiz", "", 1},
    {5, 1, "AnalysisYear", "MainWiz", "", 1},
    {5, 1, "CoolSource", "MainWiz", "", 1},
    {5, 1, "HeatSource", "MainWiz", "", 1},
    {5, 1, "WeatherFile", "MainWiz", "", 1},
    {5, 1, "WizardType", "MainWiz", "", 1},
    {5, 1, "WeatherType", "MainWiz", "", 1},
    {5, 1, "HrlyRptOption", "MainWiz", "", 1},
    {5, 1, "EnduseDetails", "MainWiz", "", 1},
    {5, 1, "", "ShellWiz", "", 1},
    {5, 2, "", "ShellWiz", "", 1},
    {5, 3, "", "ShellWiz", "", 1},
    {5, 4, "Coverage", "ShellWiz", "SkyltCoverage", 1},
    {5, 4, "", "ShellWiz", "", 1},
    {5, 5, "", "ShellWiz", "", 1},
    {5, 6, "ILSchedulesOK", "MainWiz", "DummyInt1", 0},
    {5, 6, "", "ShellWiz", "", 1},
    {5, 7, "", "ShellWiz", "", 1},
    {5, 8, "", "HVACWiz", "", 1},
    // The building operation component: fan and plant seasons to the HVAC
    // and plant wizards, the calendar to MainWiz.
    {5, 9, "DfltSysSchShift", "HVACWiz", "", 1},
    {5, 9, "SysSchedShift", "HVACWiz", "", 1},
    {5, 9, "Sys1FanOnSeas1", "HVACWiz", "", 1},
    {5, 9, "Sys1FanOnSeas2", "HVACWiz", "", 1},
    {5, 9, "Sys1FanOffSeas1", "HVACWiz", "", 1},
    {5, 9, "Sys1FanOffSeas2", "HVACWiz", "", 1},
    {5, 9, "Sys2FanOnSeas1", "HVACWiz", "", 1},
    {5, 9, "Sys2FanOnSeas2", "HVACWiz", "", 1},
    {5, 9, "Sys2FanOffSeas1", "HVACWiz", "", 1},
    {5, 9, "Sys2FanOffSeas2", "HVACWiz", "", 1},
    {5, 9, "CHWOnSeas1", "PrimWiz", "", 1},
    {5, 9, "CHWOnSeas2", "PrimWiz", "", 1},
    {5, 9, "CHWOffSeas1", "PrimWiz", "", 1},
    {5, 9, "CHWOffSeas2", "PrimWiz", "", 1},
    {5, 9, "HWOnSeas1", "PrimWiz", "", 1},
    {5, 9, "HWOnSeas2", "PrimWiz", "", 1},
    {5, 9, "HWOffSeas1", "PrimWiz", "", 1},
    {5, 9, "HWOffSeas2", "PrimWiz", "", 1},
    {5, 9, "ActiveHoliday", "MainWiz", "", 1},
    {5, 9, "HolidayAvail", "MainWiz", "", 1},
    {5, 9, "HolidayChecked", "MainWiz", "", 1},
    {5, 9, "HolidayOrder", "MainWiz", "", 1},
    {5, 9, "HaveSecSeas", "MainWiz", "", 1},
    {5, 9, "SecSeasStartMoDa", "MainWiz", "", 1},
    {5, 9, "SecSeasEndMoDa", "MainWiz", "", 1},
    {5, 9, "", "ShellWiz", "", 1},
    {5, 10, "", "ShellWiz", "", 1},
    {5, 11, "", "MainWiz", "", 1},
    {},
};

// Eleven components and the closing row. The check stops the build when a row is added or lost
// without this number being changed on purpose.
static_assert(std::size(kRenames) == 12);
// Counts the closing row too, so 65 moves are described.
static_assert(std::size(kMoves) == 66);

} // namespace

// The table has static storage: the pointer stays valid for the whole run and must not be freed.
// Walk it up to the empty row.
const BDXComponentRename* Version5ComponentRenames() { return kRenames; }
// The same terms hold here: static storage, read-only, ended by the empty row.
const BDXPropertyMove* Version5PropertyMoves() { return kMoves; }

} // namespace talvane::shell
