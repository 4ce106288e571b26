/*
 * Creates, assigns, copies and looks up the floors' diagram data through the DiagramDataModel the
 * caller passes in, and words the question put before a shared one is changed. Nothing is kept
 * between calls: names and floor links are read from the model each time. After CreateDiagData the
 * code goes on with the name it returns, not the one proposed. AskModifyOnlyActiveFloor checks the
 * arguments that ModifyOnlyActiveFloorQuestion takes for granted.
 */
#include "talvane/planview/DiagramData.h"

#include "common/MessageBox.h"

#include <algorithm>

namespace talvane::planview {

namespace {
constexpr int kMaxListedFloors = 5;

bool contains(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}
}

std::string CreateDefaultDiagramData(
    DiagramDataModel& model, const std::string& defaultName, const std::string& cadFile)
{
    const std::string name = model.CreateDiagData(defaultName);
    if (name.empty())
        return {};
    // The rule list runs first, so the drawing set below is the last value written.
    model.DefaultDiagData(name);
    if (!cadFile.empty())
        model.SetDiagDataCADFile(name, cadFile);
    return name;
}

DiagramDataAssignment AssignDiagramDataToAllFloors(DiagramDataModel& model, const std::string& defaultName)
{
    DiagramDataAssignment result;
    const auto cadFiles = model.CADFiles();
    // With no drawing or several, candidate stays empty and a new DiagData gets no drawing link.
    const std::string candidate = cadFiles.size() == 1 ? cadFiles.front() : std::string();
    auto names = model.DiagDataNames();
    std::string name;
    // An existing DiagData is preferred to a new one: the default by name, else a sole one of
    // whatever name. With two others and no default, name stays empty until a floor needs it.
    if (contains(names, defaultName))
        name = defaultName;
    else if (names.size() == 1)
        name = names.front();
    for (int floor : model.Floors()) {
        const auto current = model.FloorDiagData(floor);
        if (current && !current->empty() && contains(names, *current))
            continue;
        if (name.empty()) {
            name = CreateDefaultDiagramData(model, defaultName, candidate);
            // No floor has been written yet here, because name is filled before the first write
            // and never emptied.
            if (name.empty()) {
                result.ok = false;
                return result;
            }
            // Keeps the list current, so a later floor that already names the new DiagData is left
            // alone.
            names.push_back(name);
        }
        if (!model.SetFloorDiagData(floor, name))
            result.refusedFloors.push_back(floor);
    }
    return result;
}

std::vector<int> GetFloorsUsingDiagData(const DiagramDataModel& model, const std::string& diagData)
{
    std::vector<int> floors;
    // Without this, floors whose link reads as an empty string would count as sharing.
    if (diagData.empty())
        return floors;
    for (int floor : model.Floors()) {
        const auto current = model.FloorDiagData(floor);
        if (current && *current == diagData)
            floors.push_back(floor);
    }
    return floors;
}

bool MakeFloorDiagDataUnique(DiagramDataModel& model, int floor)
{
    const auto current = model.FloorDiagData(floor);
    if (!current || current->empty() || !contains(model.DiagDataNames(), *current))
        return false;
    const std::string floorName = model.FloorName(floor);
    if (floorName.empty())
        return false;
    const std::string name = model.CreateDiagData(model.UniqueDiagDataName(floorName + " UI DiagData"));
    if (name.empty())
        return false;
    // The copy is filled before the floor is linked to it, so a failed copy leaves the floor on
    // its old DiagData.
    if (!model.CopyDiagData(name, *current) || !model.SetFloorDiagData(floor, name)) {
        // No DiagData is left behind that no floor uses.
        model.DeleteDiagData(name);
        return false;
    }
    return true;
}

std::string ModifyOnlyActiveFloorQuestion(
    const std::string& changeText, const std::vector<std::string>& floors, int activeIndex)
{
    const int count = static_cast<int>(floors.size());
    // The index is not checked here; it must lie within floors.
    const std::string& active = floors[static_cast<std::size_t>(activeIndex)];
    std::string text = changeText + ", '" + active + "', in addition to " + std::to_string(count - 1) + " other floor";
    if (count == 2) {
        text += ", '" + floors[static_cast<std::size_t>(activeIndex == 0 ? 1 : 0)] + "'";
    } else if (count >= 3) {
        text += "s, including";
        int listed = 0;
        // Example: of 8 floors with the first active, indices 1 to 5 are listed, stoppedAt becomes
        // 5, and 5 < 7 adds "(and others)". With 3 floors the loop runs out, stoppedAt stays 2 and
        // nothing is added.
        int stoppedAt = count - 1;
        for (int i = 0; i < count; ++i) {
            const std::string& name = floors[static_cast<std::size_t>(i)];
            if (i == activeIndex || name.empty())
                continue;
            const char* separator = listed == 0 ? " " : (i == count - 1 ? " and " : ", ");
            text += std::string(separator) + "'" + name + "'";
            if (++listed == kMaxListedFloors) {
                stoppedAt = i;
                break;
            }
        }
        if (stoppedAt < count - 1)
            text += " (and others)";
    }
    text += ".\n\nChoose 'Yes' to install these changes only to the currently active floor ('" + active +
        "'),\nchoose 'No' to install these changes to ALL floors with this CAD file assignment,\nor choose "
        "'Cancel' to abort these changes altogether.";
    return text;
}

bool AskModifyOnlyActiveFloor(
    int* answer, const std::string& changeText, const std::vector<std::string>& floors, int activeIndex)
{
    if (!answer || floors.size() < 2 || activeIndex < 0 || activeIndex >= static_cast<int>(floors.size()))
        return false;
    *answer = ShowMessageBox(ModifyOnlyActiveFloorQuestion(changeText, floors, activeIndex),
        kModifyOnlyActiveFloorCaption, mbox::kYesNoCancel);
    return true;
}

}
