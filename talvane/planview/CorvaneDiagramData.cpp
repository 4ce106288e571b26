/*
 * Edits diagram data by component name and floors by reference, turning these into the indexes and
 * positions the database and the BDL model work with. A DiagData is made with CreateDiagData and
 * filled by the defaulting rules, a CADFile link or a copy of another one. No floor uses it until
 * SetFloorDiagData writes its name into the floor's keyword. Nothing is cached, so each call sees
 * the present state.
 */
#include "talvane/planview/CorvaneDiagramData.h"

#include "talvane/planview/PolygonStore.h"

#include "modax/Modax32.h"
#include "platform/corvane32/Corvane32.h"
#include "platform/pravik32/Pravik32.h"
#include "platform/tamsel32/Tamsel32.h"
#include "talvane/services/GlobalIDs.h"

#include <algorithm>

namespace talvane::planview {

namespace {
constexpr int kTextKeyword = 4;
constexpr int kObjectType = 4;

const shell::CorvaneIDs& ids() { return shell::GlobalIDs().corvane; }

// Objects the database does not return are skipped, so a position in this list need not be an
// object index.
std::vector<std::string> namesOf(int component)
{
    std::vector<std::string> names;
    if (component <= 0)
        return names;
    for (int i = 0; i < BDX_GetNumObjects(component, 0, nullptr); ++i)
        if (const BDObject* object = BDX_GetObject(component, nullptr, i, 0, 0))
            names.push_back(object->GetName());
    return names;
}

// Gives -1 for an unknown name, which callers must stop before using it as an object index.
int diagIndex(const std::string& name)
{
    const BDObject* object = BDX_GetObjectByName(ids().DiagData, nullptr, name.c_str(), 0, 0, 0);
    return object ? BDX_GetObjectIndex(ids().DiagData, object, 0) : -1;
}

// Gives the place of the reference in the command's order, or -1 when no floor has it.
int floorPosition(int reference)
{
    for (int i = 0; i < BDLExpGetCommandNumOccurences(kFloorCommand); ++i)
        if (TamselGetReferenceIndex(kFloorCommand, i, 0) == reference)
            return i;
    return -1;
}
}

std::vector<std::string> CorvaneDiagramData::CADFiles() const { return namesOf(ids().CADFile); }

std::vector<std::string> CorvaneDiagramData::DiagDataNames() const { return namesOf(ids().DiagData); }

std::string CorvaneDiagramData::CreateDiagData(const std::string& proposed)
{
    // The result is read from the new object, so go on with that name and not with the proposed
    // one. It is empty when nothing was created.
    const BDObject* object =
        ids().DiagData > 0 ? BDX_CreateObject(ids().DiagData, proposed.c_str(), nullptr, 0, 1, 1, 0, 0, 0) : nullptr;
    return object ? object->GetName() : std::string();
}

void CorvaneDiagramData::DeleteDiagData(const std::string& name)
{
    // An unknown name does nothing. Floors that name this DiagData are not changed here.
    if (BDObject* object = BDX_GetObjectByName(ids().DiagData, nullptr, name.c_str(), 0, 0, 0))
        BDX_DeleteObject(object, 0);
}

void CorvaneDiagramData::DefaultDiagData(const std::string& name)
{
    const int index = diagIndex(name);
    if (index >= 0)
        RuleProcEvalList("DiagDataDefaulting", 0, ids().DiagData, index, nullptr, nullptr);
}

void CorvaneDiagramData::SetDiagDataCADFile(const std::string& name, const std::string& cadFile)
{
    const int index = diagIndex(name);
    // The link is passed as the CADFile's name with the object type, so no object has to be looked
    // up first.
    if (index >= 0 && ids().DiagData_CADFileComp > 0)
        BDX_SetBDData(ids().DiagData_CADFileComp, kObjectType, &cadFile, 0, index, kStatusUserDefined, 0, 1, nullptr);
}

bool CorvaneDiagramData::CopyDiagData(const std::string& target, const std::string& source)
{
    BDObject* to = BDX_GetObjectByName(ids().DiagData, nullptr, target.c_str(), 0, 0, 0);
    const BDObject* from = BDX_GetObjectByName(ids().DiagData, nullptr, source.c_str(), 0, 0, 0);
    // The target comes first and the source second; both must exist already, as no component is
    // created here.
    return to && from && BDX_CopyComponent(to, from) > 0;
}

std::string CorvaneDiagramData::UniqueDiagDataName(const std::string& proposed) const
{
    const auto names = DiagDataNames();
    std::string name = proposed;
    // The number is put after the proposed name each time, not after the last try: with "Plan" and
    // "Plan (2)" taken the result is "Plan (3)". Names are compared exactly, so a difference in
    // case makes them distinct. The name is not reserved until a component is created with it.
    for (int n = 2; std::find(names.begin(), names.end(), name) != names.end(); ++n)
        name = proposed + " (" + std::to_string(n) + ")";
    return name;
}

std::vector<int> CorvaneDiagramData::Floors() const
{
    std::vector<int> floors;
    for (int i = 0; i < BDLExpGetCommandNumOccurences(kFloorCommand); ++i)
        floors.push_back(TamselGetReferenceIndex(kFloorCommand, i, 0));
    return floors;
}

std::string CorvaneDiagramData::FloorName(int floor) const
{
    const int position = floorPosition(floor);
    const char* name = position >= 0 ? Modax_GetComponentName(kFloorCommand, position) : nullptr;
    // A null pointer must not reach std::string, so an unknown floor or a missing name becomes an
    // empty text.
    return name ? name : "";
}

std::optional<std::string> CorvaneDiagramData::FloorDiagData(int floor) const
{
    const int position = floorPosition(floor);
    if (position < 0)
        return std::nullopt;
    char buffer[4096] = {};
    int reserved = 0;
    const int keyword = Modax_GetKeywordIndexByName(kFloorCommand, "C-DIAGRAM-DATA");
    if (keyword <= 0 ||
        !Modax_RetrieveLiteral(
            Modax_ComKeyArrToDBID(kFloorCommand, keyword, 0), buffer, reserved, position, kTextKeyword) ||
        reserved != 0 || buffer[0] == 0)
        return std::nullopt;
    // This is the text as the floor holds it; whether a DiagData of that name exists is not
    // checked.
    return std::string(buffer);
}

bool CorvaneDiagramData::SetFloorDiagData(int floor, const std::string& name)
{
    const int keyword = Modax_GetKeywordIndexByName(kFloorCommand, "C-DIAGRAM-DATA");
    // BDLSetData is given the floor's reference itself, whereas the read above needs its position.
    return keyword > 0 &&
        BDLSetData(kFloorCommand, keyword, name.c_str(), floor, 0, 0, 0, kStatusUser, 0, 0, 0, 0, 1, 1, 1) != 0;
}

}
