/*
 * Writes the input report of a project, system, zone or construction by evaluating named rule and
 * report lists, and returns the title to show with it. WriteInputReport chooses the case from the
 * request; tables for systems go through WriteSystemReport, which prepares the data with rule
 * lists before any report list prints it. Both work on two interfaces: the engine evaluates lists,
 * the building answers questions about systems and zones. ZEF2ReportEngine and ModelReportBuilding
 * implement them with calls to the engine library and the loaded model. Project path and text
 * scale are handed to the engine before the first list runs.
 */
#include "talvane/inputreport/InputReport.h"

#include "modax/Modax32.h"
#include "platform/andlow/Andlow.h"
#include "platform/tamsel32/Tamsel32.h"

#include <cstdio>
#include <ostream>

namespace talvane::inputreport {

void ZEF2ReportEngine::SetProjectPath(const std::string& path) { m_engine.SetProjectPath(path); }

int ZEF2ReportEngine::SetVariable(int command, int reference, const std::string& name, float value)
{
    return m_engine.SetRulesetVariable(command, reference, name.c_str(), 0, 1, &value);
}

// The engine's message text stays in the local string; the caller gets only the result number. The
// same holds for EvalReportList, whose report text goes to out.
int ZEF2ReportEngine::EvalRuleList(const std::string& list, int reference)
{
    std::string message;
    return m_engine.EvalRuleList(list.c_str(), 0, message, nullptr, 0, 0, nullptr, reference);
}

int ZEF2ReportEngine::EvalReportList(const std::string& list, std::ostream& out, int reference)
{
    std::string message;
    return m_engine.EvalReportList(list.c_str(), 0, message, out, nullptr, reference);
}

int ModelReportBuilding::NumSystems() { return BDLExpGetCommandNumOccurences(kSystemCommand); }
int ModelReportBuilding::FirstSystem() { return BDLExpGetFirstCommandReference(kSystemCommand); }
int ModelReportBuilding::ParentOf(int reference) { return BDLExpGetParentReference(reference); }

std::vector<int> ModelReportBuilding::ZonesOf(int system)
{
    // The model takes the system's position among the systems and gives
    // the zones' absolute references.
    const int position = system - BDLExpGetFirstCommandReference(kSystemCommand);
    if (position < 0 || position >= BDLExpGetCommandNumOccurences(kSystemCommand))
        return {};
    const int n = BDLGetNumChildrenAndOrAssignments(kSystemCommand, position, 0, 1, 0, kZoneCommand, 0);
    std::vector<int> zones(static_cast<std::size_t>(n > 0 ? n : 0));
    if (!zones.empty())
        BDLGetChildRefs(kSystemCommand, n, zones.data(), position, kZoneCommand, 0);
    return zones;
}

// The type is meaningful only when this returns true. It returns false when the TYPE keyword is
// unknown, when the value cannot be retrieved, and when the model sets the second output to
// something other than 0.
bool ModelReportBuilding::ZoneType(int zone, long& type)
{
    const int keyword = Modax_GetKeywordIndexByName(kZoneCommand, "TYPE");
    if (keyword <= 0)
        return false;
    const int position = zone - BDLExpGetFirstCommandReference(kZoneCommand);
    int reserved = 0;
    if (Modax_RetrieveLong(Modax_ComKeyArrToDBID(kZoneCommand, keyword, 0), type, reserved, position, -1, 0) == 0)
        return false;
    return reserved == 0;
}

// Without a name function the result is empty, and WriteInputReport then puts kNoTypeName in the
// title.
std::string ModelReportBuilding::TypeName(int command) { return m_names ? m_names(command) : std::string(); }

// Multiplies before the integer division, which cuts to whole hundredths: height 20 gives 125 and
// so 1.25, height 15 gives 93 and so 0.93. Dividing first would turn any height below 16 into 0.
float ResourceScale(int textHeight) { return static_cast<float>(textHeight * 100 / 16) * 0.01f; }

// The rule lists run in four passes: system, zones, system again, zones again. Each pass covers
// all zones before the next starts, so that system rules can build on the zones and the second
// zone pass on the system. Only then is anything printed.
void WriteSystemReport(ReportEngine& engine, ReportBuilding& building, std::ostream& out, int system, bool first)
{
    engine.EvalRuleList(kSystemDataFirst, system);
    const std::vector<int> zones = building.ZonesOf(system);
    for (int zone : zones)
        engine.EvalRuleList(kZoneData, zone);
    engine.EvalRuleList(kSystemDataAfterZone, system);
    for (int zone : zones)
        engine.EvalRuleList(kZoneDataSecondPass, zone);
    // The header is printed once per report, so only the first of several systems asks for it.
    if (first)
        engine.EvalReportList(kHeaderList, out, system);
    engine.EvalReportList(kTableHdrList, out, system);
    engine.EvalReportList(kSystemRecList, out, system);
    // Counts only the zones that are printed. For an ordinary zone, a plenum and another ordinary
    // zone the indices are 0, none and 1. A zone whose type cannot be read is left out like a
    // plenum.
    float index = 0;
    for (int zone : zones) {
        long type = 0;
        if (!building.ZoneType(zone, type) || type == kPlenumZoneType)
            continue;
        // Has to be set before the zone's record list is evaluated, which comes right after.
        engine.SetVariable(kZoneCommand, zone, kNonPlenumIndexVariable, index);
        index += 1;
        engine.EvalReportList(kZoneRecList, out, zone);
    }
    engine.EvalReportList(kTableFtrList, out, system);
}

std::string WriteInputReport(
    ReportEngine& engine, ReportBuilding& building, const ReportRequest& request, std::ostream& out)
{
    engine.SetProjectPath(request.projectPath);
    engine.SetVariable(0, 1, kResourceScaleVariable, ResourceScale(request.textHeight));
    std::string title = kUntitled;
    if (request.projectActive && request.reference == 0 && request.module == kAirHVACModule) {
        const int n = building.NumSystems();
        if (n >= 1) {
            // The systems are walked as consecutive references from the first one. That first
            // reference also serves for the footer after the totals.
            const int first = building.FirstSystem();
            for (int i = 0; i < n; ++i)
                WriteSystemReport(engine, building, out, first + i, i == 0);
            engine.EvalReportList(kProjectTotalsList, out, 0);
            engine.EvalReportList(kFooterList, out, first);
            title = kSystemTitle;
        } else {
            // The title stays kUntitled here, as it does below for a zone without a system.
            engine.EvalReportList(kNoInputReport, out, 0);
        }
    } else if (!request.projectActive && request.command == kConstructionCommand) {
        engine.EvalReportList(kConstructionInputReport, out, request.reference);
        title = kConstructionTitle;
    } else if (!request.projectActive && request.command == kSystemCommand) {
        // A single system is a whole report of its own, so it gets the header too.
        WriteSystemReport(engine, building, out, request.reference, true);
        engine.EvalReportList(kFooterList, out, request.reference);
        title = kSystemTitle;
    } else if (!request.projectActive && request.command == kZoneCommand) {
        // A zone outside any system (a damaged model) has no table to show.
        const int system = building.ParentOf(request.reference);
        if (system > 0) {
            // A zone is reported through its parent: the table shows the complete system with its
            // other zones.
            WriteSystemReport(engine, building, out, system, true);
            engine.EvalReportList(kFooterList, out, system);
            title = kSystemTitle;
        } else {
            engine.EvalReportList(kNoInputReport, out, 0);
        }
    } else {
        engine.EvalReportList(kNoInputReport, out, 0);
        std::string name = request.projectActive ? kProjectTypeName : building.TypeName(request.command);
        if (name.empty())
            name = kNoTypeName;
        char buf[256];
        // A name too long for the buffer is cut off and still terminated.
        std::snprintf(buf, sizeof buf, kTypeTitleFormat, name.c_str());
        title = buf;
    }
    return title;
}

} // namespace talvane::inputreport
