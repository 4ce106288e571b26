// The building database's diagram data and the floors' C-DIAGRAM-DATA, by
// hand, for the tests of the floors' diagram data and of the drawing dialogs.
#pragma once

#include "talvane/planview/DiagramData.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace talvane::planview::testing {

// Keeps everything in public fields that a test fills beforehand and reads afterwards. Diagram
// data is known by its name alone, so the lists, the drawings and the floors' links are tied
// together by exact string comparison.
class FakeDiagramModel : public DiagramDataModel
{
public:
    std::vector<std::string> cadFiles;
    std::vector<std::string> diagData;
    std::map<std::string, std::string> diagCADFile;
    // Records each call in order, so a second defaulting of the same name would show up.
    std::vector<std::string> defaulted;
    std::vector<int> floors;
    std::map<int, std::string> floorNames;
    // An empty optional is a floor with no value, which is not the same as a floor linked to an
    // empty name.
    std::map<int, std::optional<std::string>> floorDiagData;
    bool createFails = false;
    bool copyFails = false;
    std::vector<int> refuseFloors;

    std::vector<std::string> CADFiles() const override { return cadFiles; }
    std::vector<std::string> DiagDataNames() const override { return diagData; }
    std::string CreateDiagData(const std::string& proposed) override
    {
        // An empty name tells the caller that nothing was made.
        if (createFails)
            return {};
        // Added without a check for duplicates; a caller that needs a free name gets it from
        // UniqueDiagDataName first.
        diagData.push_back(proposed);
        return proposed;
    }
    void DeleteDiagData(const std::string& name) override { std::erase(diagData, name); }
    void DefaultDiagData(const std::string& name) override { defaulted.push_back(name); }
    void SetDiagDataCADFile(const std::string& name, const std::string& cad) override { diagCADFile[name] = cad; }
    bool CopyDiagData(const std::string& target, const std::string& source) override
    {
        if (copyFails)
            return false;
        // The drawing is all that is copied here. A source without one gives the target an empty
        // drawing name.
        diagCADFile[target] = diagCADFile[source];
        return true;
    }
    std::string UniqueDiagDataName(const std::string& proposed) const override
    {
        std::string name = proposed;
        // Tries the bare name first, then numbers from 1: with "A" and "A 1" taken the result is
        // "A 2".
        for (int n = 1; std::find(diagData.begin(), diagData.end(), name) != diagData.end(); ++n)
            name = proposed + " " + std::to_string(n);
        return name;
    }
    std::vector<int> Floors() const override { return floors; }
    std::string FloorName(int floor) const override { return floorNames.at(floor); }
    std::optional<std::string> FloorDiagData(int floor) const override
    {
        const auto it = floorDiagData.find(floor);
        return it == floorDiagData.end() ? std::nullopt : it->second;
    }
    bool SetFloorDiagData(int floor, const std::string& name) override
    {
        // A refused floor keeps the link it had.
        if (std::find(refuseFloors.begin(), refuseFloors.end(), floor) != refuseFloors.end())
            return false;
        floorDiagData[floor] = name;
        return true;
    }

    void addFloor(int ref, const std::string& name, std::optional<std::string> diag = std::nullopt)
    {
        floors.push_back(ref);
        floorNames[ref] = name;
        floorDiagData[ref] = diag;
    }
};

}
