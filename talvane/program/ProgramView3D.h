// The 3-D view in the program: the project's 3-D objects built from the
// model the processor computed, the colour schemes and light sets of its
// building database, the camera kept in the project, the 3-D tab of the
// Building Shell and the Geometry Data Listing command.
#pragma once

#include "talvane/view3d/ColorSchemes.h"

#include <functional>
#include <memory>

class CQV2Doc;
class QWidget;

namespace talvane::geometry {
class GeometrySource;
}

namespace talvane::view3d {

// The schemes and light sets of the building database in force.
class CorvaneColorDatabase : public ColorDatabase
{
public:
    int FacetColorCount() const override;
    std::optional<int> FacetType(int i) const override;
    std::optional<int> ColorOption(int i) const override;
    std::string FacetTypeText(int i) const override;
    std::string ColorOptionText(int i) const override;
    int NumGridRows(int i) const override;
    void SetNumGridRows(int i, int rows) override;
    std::optional<std::string> RowLabel(int i, int row) const override;
    void SetRowLabel(int i, int row, const std::string& label) override;
    std::optional<double> Value(int i, ColorChannel channel, int row) const override;
    int Status(int i, ColorChannel channel, int row) const override;
    bool SetValue(int i, ColorChannel channel, int row, double value, int status) override;
    int LightSetCount() const override;
    std::optional<int> LightType(int j) const override;
    std::string LightTypeText(int j) const override;
    std::optional<int> Intensity(int j, int light) const override;
    int IntensityStatus(int j, int light) const override;
    bool SetIntensity(int j, int light, int percent, int status) override;
};

// The construction and glass-type names of the model in force.
class ModaxComponentNames : public ComponentNames
{
public:
    std::vector<std::string> ComponentsOf(int command) const override;
    std::optional<std::string> AssignedName(int command, int reference) const override;
    int ParentOf(int reference) const override;
    int CommandOf(int reference) const override;
};

// The program's 3-D document (the one project's).
CQV2Doc3D& Document3D();

// Registers the 3-D tab, the listing command and the document hooks.
// sources makes a geometry source over the model in force (after the
// processor computed the geometry).
void Install3DView(CQV2Doc* document, std::function<std::unique_ptr<geometry::GeometrySource>()> sources);

}
