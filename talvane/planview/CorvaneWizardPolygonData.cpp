/*
 * Carries the wizard's footprint and custom zone polygons to and from the building database.
 * Footprint calls act on the active ShellWiz and vertex calls for a zone on the active CustomZone,
 * so ActivateZone or CreateZone must come before them. Zones are numbered from 1 as children of
 * the shell, vertices from 0 as consecutive properties behind a base id. The helper functions
 * refuse a missing id, and the methods refuse a missing active object.
 */
#include "talvane/planview/CorvaneWizardPolygonData.h"

#include "platform/corvane32/Corvane32.h"
#include "platform/pravik32/Pravik32.h"

namespace talvane::planview {

namespace {
constexpr int kInteger = 0;
constexpr int kFloat = 1;

long idOf(const char* name)
{
    const long id = BDX_GetDatabaseID(name, 0, 0, 0);
    // Negative results become 0, so the constructor can test an id as true or false.
    return id > 0 ? id : 0;
}

bool readInt(long id, int object, int& value)
{
    return id > 0 && BDX_SetDataInteger(id, &value, 0, -1, object, nullptr, 0) != 0;
}

bool readFloat(long id, int object, float& value)
{
    return id > 0 && BDX_SetDataFloat(id, &value, 0, -1, object, nullptr, 0) != 0;
}

// A write stores the value (1) or meets a user value with a program default
// (0, left as it is); a negative result is a refusal.
bool writeInt(long id, int object, int value, int status)
{
    return id > 0 && BDX_SetBDData(id, kInteger, &value, 0, object, status, 0, 1, nullptr) >= 0;
}

bool writeFloat(long id, int object, float value, int status)
{
    return id > 0 && BDX_SetBDData(id, kFloat, &value, 0, object, status, 0, 1, nullptr) >= 0;
}
}

CorvaneWizardPolygonData::CorvaneWizardPolygonData()
{
    shell_ = BDX_GetDBComponentID("ShellWiz");
    zone_ = BDX_GetDBComponentID("CustomZone");
    numFloorVertices_ = idOf("ShellWiz:NumFloorVertices");
    floorVertX_ = idOf("ShellWiz:FloorVertX");
    floorVertY_ = idOf("ShellWiz:FloorVertY");
    zoningCurrent_ = idOf("ShellWiz:ZoningCurrent");
    bldgCoordReset_ = idOf("ShellWiz:BldgCoordReset");
    numVerts_ = idOf("CustomZone:NumVerts");
    zoneX_ = idOf("CustomZone:X");
    zoneY_ = idOf("CustomZone:Y");
    // One missing id turns off the whole object: both index methods then give -1 and the other
    // calls refuse, rather than working on half of the properties.
    valid_ = shell_ > 0 && zone_ > 0 && numFloorVertices_ && floorVertX_ && floorVertY_ && zoningCurrent_ &&
        bldgCoordReset_ && numVerts_ && zoneX_ && zoneY_;
}

// Asked anew at each call because the active object can change between calls.
int CorvaneWizardPolygonData::shellIndex() const { return valid_ ? BDX_GetActiveObjectIndex(shell_, 0) : -1; }

int CorvaneWizardPolygonData::zoneIndex() const { return valid_ ? BDX_GetActiveObjectIndex(zone_, 0) : -1; }

bool CorvaneWizardPolygonData::ReadFootprintCount(int& n) const
{
    return shellIndex() >= 0 && readInt(numFloorVertices_, shellIndex(), n);
}

bool CorvaneWizardPolygonData::ReadFootprintVertex(int i, float& x, float& y) const
{
    const int shell = shellIndex();
    // The limit keeps the sum within the vertex properties. X is read before Y, so after false x
    // may already have changed and neither value should be used.
    return shell >= 0 && i >= 0 && i < geometry::kVertexLimit && readFloat(floorVertX_ + i, shell, x) &&
        readFloat(floorVertY_ + i, shell, y);
}

bool CorvaneWizardPolygonData::WriteFootprintCount(int n, int status)
{
    return shellIndex() >= 0 && writeInt(numFloorVertices_, shellIndex(), n, status);
}

bool CorvaneWizardPolygonData::WriteFootprintVertex(int i, float x, float y, int status)
{
    const int shell = shellIndex();
    // Y is not written when X is refused.
    return shell >= 0 && i >= 0 && i < geometry::kVertexLimit && writeFloat(floorVertX_ + i, shell, x, status) &&
        writeFloat(floorVertY_ + i, shell, y, status);
}

// Meant to follow the writes of the count and vertices, since the rule list works on what the
// shell then holds.
bool CorvaneWizardPolygonData::AfterFootprintSave()
{
    const int shell = shellIndex();
    // Clearing ZoningCurrent comes first; if that is refused, neither the default nor the rule
    // list is run.
    if (shell < 0 || !writeInt(zoningCurrent_, shell, 0, kStatusUserDefined))
        return false;
    BDX_DefaultProperty(bldgCoordReset_, nullptr, shell, 0);
    // 0: the rule list found nothing to do; negative: it failed.
    return RuleProcEvalList("RESETRoofEndIsGableFlags", 0, shell_, shell, nullptr, nullptr) >= 0;
}

int CorvaneWizardPolygonData::ZoneCount() const
{
    // Counts the active shell's children only, so zones of another shell are not included.
    return shellIndex() >= 0 ? BDX_GetNumChildren(shell_, shellIndex(), 0, zone_) : 0;
}

bool CorvaneWizardPolygonData::ActivateZone(int zone)
{
    // With 3 zones the numbers 1 to 3 are accepted; 0 is refused, unlike with vertex numbers.
    if (zone < 1 || zone > ZoneCount())
        return false;
    const int index = BDX_GetChildObjectIndex(shell_, shellIndex(), zone_, zone);
    // Reads the active index back, so true means later zone calls really reach this zone.
    return index >= 0 && BDX_SetActiveObjectIndex(zone_, index, 0, 0) != 0 && zoneIndex() == index;
}

bool CorvaneWizardPolygonData::ReadZoneCount(int& n) const
{
    return zoneIndex() >= 0 && readInt(numVerts_, zoneIndex(), n);
}

bool CorvaneWizardPolygonData::ReadZoneVertex(int i, float& x, float& y) const
{
    const int zone = zoneIndex();
    return zone >= 0 && i >= 0 && i < geometry::kVertexLimit && readFloat(zoneX_ + i, zone, x) &&
        readFloat(zoneY_ + i, zone, y);
}

bool CorvaneWizardPolygonData::WriteZoneCount(int n, int status)
{
    return zoneIndex() >= 0 && writeInt(numVerts_, zoneIndex(), n, status);
}

bool CorvaneWizardPolygonData::WriteZoneVertex(int i, float x, float y, int status)
{
    const int zone = zoneIndex();
    return zone >= 0 && i >= 0 && i < geometry::kVertexLimit && writeFloat(zoneX_ + i, zone, x, status) &&
        writeFloat(zoneY_ + i, zone, y, status);
}

bool CorvaneWizardPolygonData::DefaultZoneVertex(int i)
{
    const int zone = zoneIndex();
    // Takes back the written values instead of storing zeros. Both coordinates have to succeed,
    // and Y is left alone if X fails.
    return zone >= 0 && i >= 0 && i < geometry::kVertexLimit && BDX_DefaultProperty(zoneX_ + i, nullptr, zone, 0) &&
        BDX_DefaultProperty(zoneY_ + i, nullptr, zone, 0);
}

bool CorvaneWizardPolygonData::ResetZoningCurrent()
{
    // Does the first step of AfterFootprintSave alone, without the coordinate default or the roof
    // rule list.
    return shellIndex() >= 0 && writeInt(zoningCurrent_, shellIndex(), 0, kStatusUserDefined);
}

bool CorvaneWizardPolygonData::HasShell() const
{
    // An index alone is not enough; the object itself must be there, as CreateZone passes it on as
    // the parent.
    return shellIndex() >= 0 && BDX_GetObject(shell_, nullptr, shellIndex(), 0, 0) != nullptr;
}

bool CorvaneWizardPolygonData::CanCreateZone() const { return HasShell() && ZoneCount() < kMaxCustomZones; }

bool CorvaneWizardPolygonData::CreateZone()
{
    BDObject* shell = HasShell() ? BDX_GetObject(shell_, nullptr, shellIndex(), 0, 0) : nullptr;
    if (!shell || !CanCreateZone())
        return false;
    // The count proves that the zone became a child of this shell: with 3 before, there must be 4
    // afterwards.
    const int before = ZoneCount();
    if (!BDX_CreateObject(zone_, nullptr, shell, 0, 1, 1, 0, 0, 0) || ZoneCount() != before + 1)
        return false;
    // Takes the new zone to be the last child. It starts with a vertex count of 0, written as a
    // user value, so it has no corners until they are saved.
    return ActivateZone(before + 1) && WriteZoneCount(0, kStatusUserDefined);
}

bool CorvaneWizardPolygonData::DeleteZone(int zone)
{
    if (zone < 1 || zone > ZoneCount())
        return false;
    // The child number is turned into an object index because the deletion needs the object.
    // Numbers run from 1 to the count, so look them up again afterwards. No other zone is made
    // active here, so call ActivateZone before the next vertex call.
    const int index = BDX_GetChildObjectIndex(shell_, shellIndex(), zone_, zone);
    BDObject* object = index >= 0 ? BDX_GetObject(zone_, nullptr, index, 0, 0) : nullptr;
    return object && BDX_DeleteObject(object, 0) != 0;
}

}
