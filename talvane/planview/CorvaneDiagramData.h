// The floors' diagram data in the building database and the BDL model: the
// DiagData and CADFile components, and each FLOOR's C-DIAGRAM-DATA.
#pragma once

#include "talvane/planview/DiagramData.h"

namespace talvane::planview {

class CorvaneDiagramData : public DiagramDataModel
{
public:
    std::vector<std::string> CADFiles() const override;
    std::vector<std::string> DiagDataNames() const override;
    std::string CreateDiagData(const std::string& proposed) override;
    void DeleteDiagData(const std::string& name) override;
    void DefaultDiagData(const std::string& name) override;
    void SetDiagDataCADFile(const std::string& name, const std::string& cadFile) override;
    bool CopyDiagData(const std::string& target, const std::string& source) override;
    std::string UniqueDiagDataName(const std::string& proposed) const override;
    std::vector<int> Floors() const override;
    std::string FloorName(int floor) const override;
    std::optional<std::string> FloorDiagData(int floor) const override;
    bool SetFloorDiagData(int floor, const std::string& name) override;
};

}
