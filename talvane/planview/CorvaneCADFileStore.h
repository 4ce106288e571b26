// The drawing links of the project in the building database: the CADFile
// components and, through each FLOOR's C-DIAGRAM-DATA, the DiagData whose
// CADFileComp names the floor's drawing.
#pragma once

#include "talvane/planview/CADFileLinks.h"

namespace talvane::planview {

class CorvaneCADFileStore : public CADFileStore
{
public:
    int NumCADFiles() const override;
    std::string Name(int i) const override;
    std::string FileName(int i) const override;
    int FilePathOffset(int i) const override;
    bool Placement(int i, CADPlacement& placement) const override;
    bool SetFileLocation(int i, const std::string& fileName, int offset) override;
    std::string FloorCADFile(int floorReference) const override;
    std::string AssignNewCADFile(int floorReference, const std::string& drawingPath) override;
    void UndoNewCADFile(int floorReference, const std::string& created, const std::string& previous) override;
    bool SetPlacement(int i, const CADPlacement& placement) override;
    bool SetFloorCADFile(int floorReference, const std::string& name) override;
    bool FloorHasDiagramData(int floorReference) const override { return FloorDiagData(floorReference) >= 0; }
    bool FloorLayerFlags(int floorReference, std::vector<int>& flags) const override;
    bool SetFloorLayerFlags(int floorReference, const std::vector<int>& flags) override;

    // The index of the DiagData the floor's C-DIAGRAM-DATA names, -1 for none.
    static int FloorDiagData(int floorReference);
};

}
