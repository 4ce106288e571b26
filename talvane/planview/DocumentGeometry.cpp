/*
 * Holds the plan views' floors and drawings, and converts drawing scales and file paths between
 * their stored and working forms. Floors are built once and kept until they are invalidated; the
 * selection is a bare pointer into them, so both are dropped together. The two path functions are
 * a pair: one stores a path with a level count, the other climbs that many levels from the project
 * file to restore it.
 */
#include "talvane/planview/DocumentGeometry.h"

#include <algorithm>
#include <filesystem>

namespace talvane::planview {

// Its own inverse with DrawingUnitsValue: at 12 units per foot, a value of 2 gives scale 6, and 12
// / 6 gives 2 again.
double DrawingScaleFromUnits(int scaleUnits, double scaleValue)
{
    // Written as a negated comparison so that NaN is refused too.
    if (scaleUnits < 0 || scaleUnits > 3 || !(scaleValue > 0.0))
        return 0.0;
    return quillet::kCadUnitsPerFoot[scaleUnits] / scaleValue;
}

double DrawingUnitsValue(int unitIndex, double scale)
{
    if (unitIndex < 0 || unitIndex > 3 || !(scale > 0.0))
        return 1.0;
    return quillet::kCadUnitsPerFoot[unitIndex] / scale;
}

namespace {
std::string slashes(std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}
}

bool MakeStoredCADFilePath(
    const std::string& drawingPathIn, const std::string& projectPathIn, StoredCADFilePath& stored)
{
    const std::string drawingPath = slashes(drawingPathIn);
    std::string project = slashes(projectPathIn);
    std::error_code ec;
    // On false, stored is left untouched. The error code overload keeps exists from throwing.
    if (!std::filesystem::exists(drawingPath, ec) || project.size() <= 4 || project.rfind("/untitled/", 0) == 0)
        return false;
    stored = {drawingPath, 0};
    int level = 0;
    // Climbs one folder per turn. For project /work/a/p.x and drawing /work/cad/d.y, /work/a/
    // fails at level 1 and /work/ matches at level 2, storing cad/d.y with offset 2.
    while (true) {
        const auto cut = project.rfind('/');
        if (cut == std::string::npos || cut == 0)
            break; // only the root is left in common
        // The slash stays on for the comparison, so folder /work/a does not match a drawing under
        // /work/ab.
        project.resize(cut + 1);
        ++level;
        if (drawingPath.compare(0, project.size(), project) == 0) {
            stored = {drawingPath.substr(project.size()), level};
            break;
        }
        project.pop_back();
    }
    return true;
}

std::string FullCADFilePath(const std::string& fileNameIn, int offset, const std::string& projectPathIn)
{
    const std::string fileName = slashes(fileNameIn);
    std::string base = slashes(projectPathIn);
    if (offset <= 0 || base.empty())
        return fileName;
    // The first turn drops the project's file name. With offset 2, /work/a/p.x becomes /work,
    // giving /work/cad/d.y. Climbing past the top returns the stored name as it is.
    for (int i = 0; i < offset; ++i) {
        const auto cut = base.rfind('/');
        if (cut == std::string::npos)
            return fileName;
        base.resize(cut);
        if (base.empty())
            return fileName;
    }
    return base + "/" + fileName;
}

void CDocumentGeometry::Build2DGeometry(const geometry::GeometrySource& source)
{
    if (built2D_)
        return;
    built2D_ = true;
    FreeFloors();
    floors_ = geometry::Build2DGeometry(source);
    // The active floor survives a rebuild if its index still exists. With no floors it is 0, and
    // ActiveFloorObject returns null.
    if (activeFloor_ < 0 || activeFloor_ >= static_cast<int>(floors_.size()))
        activeFloor_ = 0;
}

void CDocumentGeometry::FreeFloors()
{
    // The floors own the objects, so the selection would dangle if it were kept.
    floors_.clear();
    selected_ = nullptr;
}

geometry::C2DFloorGeoData* CDocumentGeometry::ActiveFloorObject()
{
    if (activeFloor_ < 0 || activeFloor_ >= static_cast<int>(floors_.size()))
        return nullptr;
    return floors_[static_cast<std::size_t>(activeFloor_)].get();
}

bool CDocumentGeometry::SelectGeometryObject(int reference, int command)
{
    bool found = false;
    auto hit = [&](geometry::C2DGeoData& object, int floorIndex) {
        if (object.reference != reference || object.command != command)
            return;
        // The old selection is cleared only on a match, so a failed search leaves it and the
        // active floor alone.
        if (selected_)
            selected_->selected = false;
        selected_ = &object;
        object.selected = true;
        activeFloor_ = floorIndex;
        found = true;
    };
    for (std::size_t f = 0; f < floors_.size(); ++f) {
        auto& floor = *floors_[f];
        const int index = static_cast<int>(f);
        hit(floor, index);
        for (auto& space : floor.spaces) {
            hit(*space, index);
            for (auto& wall : space->walls) {
                hit(*wall, index);
                for (auto& window : wall->windows)
                    hit(*window, index);
                for (auto& door : wall->doors)
                    hit(*door, index);
            }
        }
    }
    return found;
}

int CDocumentGeometry::FindCADFile(const std::string& name) const
{
    for (std::size_t i = 0; i < drawings_.size(); ++i)
        if (drawings_[i]->componentName() == name)
            return static_cast<int>(i);
    return -1;
}

quillet::CadDrawing* CDocumentGeometry::CADFile(const std::string& name)
{
    const int index = FindCADFile(name);
    return index < 0 ? nullptr : drawings_[static_cast<std::size_t>(index)].get();
}

CDocumentGeometry& DocumentGeometry()
{
    // Created at the first call and shared by every caller.
    static CDocumentGeometry geometry;
    return geometry;
}

}
