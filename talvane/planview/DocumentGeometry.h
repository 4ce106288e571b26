// The geometry a project document keeps for its plan views: one 2-D floor
// object per floor of the BDL model with the active floor and the selected
// object, and the drawings laid under the plans, whose file locations the
// building database stores relative to the project file.
#pragma once

#include "platform/quillet/CadDrawing.h"
#include "talvane/geometry/GeoData.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace talvane::planview {

// Drawing units per foot of the CADFile's ScaleUnits 0-3 (inches, feet,
// centimetres, metres), and the drawing's scale from its ScaleUnits and
// ScaleValue (0, unset, for units out of range or a value not above 0).
double DrawingScaleFromUnits(int scaleUnits, double scaleValue);
// The other way: the value shown after "1 CAD Unit = " for a drawing's unit
// index and scale; an unset scale (0 or below) shows 1.
double DrawingUnitsValue(int unitIndex, double scale);

// Where a drawing is stored for a project: the path relative to the
// project's folder (or one of the folders above it) and how many levels
// above the project file that base lies; offset 0 and the full path when
// the two share no folder but the root.
struct StoredCADFilePath
{
    std::string fileName;
    int offset = 0;
};
// False when the drawing does not exist or the project has no real path yet.
bool MakeStoredCADFilePath(const std::string& drawingPath, const std::string& projectPath, StoredCADFilePath& stored);
// The full path of a stored drawing path ('/' and '\' both separate).
std::string FullCADFilePath(const std::string& fileName, int offset, const std::string& projectPath);

class CDocumentGeometry
{
public:
    // Rebuilds the floors unless they are built; an active floor out of
    // range becomes 0.
    void Build2DGeometry(const geometry::GeometrySource& source);
    // Forgets the floors so that the next Build2DGeometry reads them again.
    // (The floors point into the model's geometry blocks, which a rebuild of
    // the model frees, so they go at once.)
    void Invalidate2DGeometry()
    {
        built2D_ = false;
        FreeFloors();
    }
    bool Geometry2DBuilt() const { return built2D_; }
    void FreeFloors();

    std::vector<std::unique_ptr<geometry::C2DFloorGeoData>>& Floors() { return floors_; }
    int ActiveFloor() const { return activeFloor_; }
    void SetActiveFloor(int index) { activeFloor_ = index; }
    geometry::C2DFloorGeoData* ActiveFloorObject();
    geometry::C2DGeoData* SelectedObject() const { return selected_; }
    // Selects the object of that command and reference on any floor and
    // makes its floor active; false when none was found.
    bool SelectGeometryObject(int reference, int command);

    // The drawings laid under the plans (owned).
    std::vector<std::unique_ptr<quillet::CadDrawing>>& Drawings() { return drawings_; }
    // The index of the drawing of that CADFile component name, -1 for none.
    int FindCADFile(const std::string& name) const;
    quillet::CadDrawing* CADFile(const std::string& name);
    // Frees the drawings and forgets which floor had which.
    void FreeCADFiles()
    {
        drawings_.clear();
        floorDrawings_.clear();
    }
    // The project's layer flags of the drawing in use.
    quillet::CadLayerFlags& LayerFlags() { return layerFlags_; }
    // The drawing laid under a floor (by the floor's reference): its CADFile
    // component name, empty for none.
    void AssignDrawingToFloor(int floorReference, const std::string& name) { floorDrawings_[floorReference] = name; }
    // A floor assigned none this session asks the lookup (the floor's
    // DiagData in the building database) when one is set.
    std::string DrawingOfFloor(int floorReference) const
    {
        const auto it = floorDrawings_.find(floorReference);
        if (it != floorDrawings_.end())
            return it->second;
        return floorDrawingLookup_ ? floorDrawingLookup_(floorReference) : std::string();
    }
    void SetFloorDrawingLookup(std::function<std::string(int)> lookup) { floorDrawingLookup_ = std::move(lookup); }

private:
    std::vector<std::unique_ptr<geometry::C2DFloorGeoData>> floors_;
    int activeFloor_ = 0;
    geometry::C2DGeoData* selected_ = nullptr;
    bool built2D_ = false;
    std::vector<std::unique_ptr<quillet::CadDrawing>> drawings_;
    quillet::CadLayerFlags layerFlags_;
    std::map<int, std::string> floorDrawings_;
    std::function<std::string(int)> floorDrawingLookup_;
};

// The program's document geometry (the one project document's).
CDocumentGeometry& DocumentGeometry();

}
