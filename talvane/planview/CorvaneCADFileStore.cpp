/*
 * Answers the store's calls from the building database, using the property ids in GlobalIDs. Calls
 * about a CADFile go straight to its object index. Calls about a floor first pass through
 * FloorDiagData, which turns the reference into a position, reads the name kept there and finds
 * the DiagData of that name. The class holds no data of its own, so indexes are looked up again at
 * each call and follow components that are created or deleted in between.
 */
#include "talvane/planview/CorvaneCADFileStore.h"

#include "modax/Modax32.h"
#include "platform/corvane32/Corvane32.h"
#include "platform/pravik32/Pravik32.h"
#include "platform/tamsel32/Tamsel32.h"
#include "talvane/services/GlobalIDs.h"

namespace talvane::planview {

namespace {
constexpr int kTextKeyword = 4;
constexpr int kTextType = 3;
constexpr int kUserDefined = 7;

const shell::CorvaneIDs& ids() { return shell::GlobalIDs().corvane; }

// A failed read and an empty stored text give the same result, so callers treat both as not set.
std::string readText(long id, int object)
{
    std::string text;
    if (id <= 0 || !BDX_SetDataString(id, &text, 0, 0, -1, object, 0, 0, 0, nullptr))
        return {};
    return text;
}

bool writeText(long id, int object, const std::string& text, int status)
{
    return id > 0 && BDX_SetBDData(id, kTextType, &text, 0, object, status, 0, 1, nullptr) > 0;
}

// Keyword texts are read by position among the floors, while callers hold a reference. If the
// third floor listed has reference 17, then 17 gives 2.
int floorPosition(int reference)
{
    for (int i = 0; i < BDLExpGetCommandNumOccurences(41); ++i)
        if (TamselGetReferenceIndex(41, i, 0) == reference)
            return i;
    return -1;
}
}

int CorvaneCADFileStore::NumCADFiles() const
{
    return ids().CADFile > 0 ? BDX_GetNumObjects(ids().CADFile, 0, nullptr) : 0;
}

std::string CorvaneCADFileStore::Name(int i) const
{
    std::string name = readText(ids().CADFile_Name, i);
    // A component whose Name property is empty or unreadable goes by its object name, so it can
    // still be found by name.
    if (name.empty())
        if (const BDObject* object = BDX_GetObject(ids().CADFile, nullptr, i, 0, 0))
            name = object->GetName();
    return name;
}

std::string CorvaneCADFileStore::FileName(int i) const { return readText(ids().CADFile_FileName, i); }

int CorvaneCADFileStore::FilePathOffset(int i) const
{
    int offset = 0;
    if (ids().CADFile_FilePathOffset > 0)
        BDX_SetDataInteger(ids().CADFile_FilePathOffset, &offset, 0, -1, i, nullptr, 0);
    return offset;
}

bool CorvaneCADFileStore::Placement(int i, CADPlacement& p) const
{
    // The values are read into locals and copied only when all five reads succeed, so a failed
    // read leaves the caller's placement as it was.
    float value = 0, x = 0, y = 0, azimuth = 0;
    int units = 0;
    const bool read = ids().CADFile_ScaleUnits > 0 &&
        BDX_SetDataInteger(ids().CADFile_ScaleUnits, &units, 0, -1, i, nullptr, 0) &&
        BDX_SetDataFloat(ids().CADFile_ScaleValue, &value, 0, -1, i, nullptr, 0) &&
        BDX_SetDataFloat(ids().CADFile_OriginX, &x, 0, -1, i, nullptr, 0) &&
        BDX_SetDataFloat(ids().CADFile_OriginY, &y, 0, -1, i, nullptr, 0) &&
        BDX_SetDataFloat(ids().CADFile_Azimuth, &azimuth, 0, -1, i, nullptr, 0);
    if (read)
        p = {units, value, x, y, azimuth};
    return read;
}

bool CorvaneCADFileStore::SetFileLocation(int i, const std::string& fileName, int offset)
{
    if (!writeText(ids().CADFile_FileName, i, fileName, kUserDefined) || ids().CADFile_FilePathOffset <= 0)
        return false;
    return BDX_SetBDData(ids().CADFile_FilePathOffset, 0, &offset, 0, i, kUserDefined, 0, 1, nullptr) > 0;
}

int CorvaneCADFileStore::FloorDiagData(int floorReference)
{
    const int position = floorPosition(floorReference);
    if (position < 0 || ids().DiagData <= 0)
        return -1;
    char buffer[4096] = {};
    int reserved = 0;
    // A nonzero reserved value or an empty text counts as no DiagData, just as a failed read does.
    if (!Modax_RetrieveLiteral(shell::GlobalIDs().bdl.dbFloorCDiagramData, buffer, reserved, position, kTextKeyword) ||
        reserved != 0 || buffer[0] == 0)
        return -1;
    const BDObject* object = BDX_GetObjectByName(ids().DiagData, nullptr, buffer, 0, 0, 0);
    return object ? BDX_GetObjectIndex(ids().DiagData, object, 0) : -1;
}

std::string CorvaneCADFileStore::FloorCADFile(int floorReference) const
{
    const int diagram = FloorDiagData(floorReference);
    if (diagram < 0 || ids().DiagData_CADFileComp <= 0)
        return {};
    BDObject* cadFile = nullptr;
    if (!BDX_SetDataObject(ids().DiagData_CADFileComp, &cadFile, 0, diagram, 0, 0) || !cadFile)
        return {};
    // Goes back through the index so that the result is the same text FindCADFileComponent
    // compares with, including the fallback to the object name.
    const int index = BDX_GetObjectIndex(ids().CADFile, cadFile, 0);
    return index >= 0 ? Name(index) : std::string();
}

std::string CorvaneCADFileStore::AssignNewCADFile(int floorReference, const std::string& drawingPath)
{
    const int diagram = FloorDiagData(floorReference);
    if (diagram < 0 || ids().Project <= 0 || BDX_GetNumObjects(ids().Project, 0, nullptr) < 1)
        return {};
    // The rule list names the drawing after Project:DWGFileName and gives it
    // to the active diagram.
    BDX_SetActiveObjectIndex(ids().DiagData, diagram, 0, 0);
    // A write that is not accepted is still good enough when the property already holds this very
    // path; only a different text stops the creation.
    if (!writeText(ids().Project_DWGFileName, 0, drawingPath, 1) &&
        readText(ids().Project_DWGFileName, 0) != drawingPath)
        return {};
    // The count must grow as well as the rule list report 1, for instance from 2 to 3, before a
    // component is taken as created.
    const int before = NumCADFiles();
    if (RuleProcEvalList("CreateAssignAndDefaultCADFile", 0, ids().DiagData, diagram, nullptr, nullptr) != 1 ||
        NumCADFiles() <= before)
        return {};
    // Relies on the rule list leaving the new CADFile as the active one.
    return Name(BDX_GetActiveObjectIndex(ids().CADFile, 0));
}

void CorvaneCADFileStore::UndoNewCADFile(int floorReference, const std::string& created, const std::string& previous)
{
    // An empty or unknown created name deletes nothing, and the floor's link is still restored
    // below.
    const int index = FindCADFileComponent(*this, created);
    if (index >= 0)
        if (BDObject* object = BDX_GetObject(ids().CADFile, nullptr, index, 0, 0))
            BDX_DeleteObject(object, 0);
    const int diagram = FloorDiagData(floorReference);
    if (diagram < 0)
        return;
    // Looked up after the deletion, so that the index fits the list as it then stands.
    const int previousIndex = FindCADFileComponent(*this, previous);
    // With no previous CADFile, or one that is gone, the link returns to its default instead.
    BDObject* object = previousIndex >= 0 ? BDX_GetObject(ids().CADFile, nullptr, previousIndex, 0, 0) : nullptr;
    if (object)
        BDX_SetBDDataObject(ids().DiagData_CADFileComp, object, diagram, kUserDefined);
    else
        BDX_DefaultProperty(ids().DiagData_CADFileComp, nullptr, diagram, 0);
}

bool CorvaneCADFileStore::SetPlacement(int i, const CADPlacement& p)
{
    if (i < 0 || i >= NumCADFiles() || ids().CADFile_ScaleUnits <= 0)
        return false;
    int units = p.scaleUnits;
    // The properties are written as floats, so a large origin loses digits: 1234567.89 is stored
    // as 1234567.875.
    float value = static_cast<float>(p.scaleValue), x = static_cast<float>(p.originX),
          y = static_cast<float>(p.originY), azimuth = static_cast<float>(p.azimuth);
    constexpr int kInteger = 0, kFloat = 1;
    return BDX_SetBDData(ids().CADFile_ScaleUnits, kInteger, &units, 0, i, kUserDefined, 0, 1, nullptr) > 0 &&
        BDX_SetBDData(ids().CADFile_ScaleValue, kFloat, &value, 0, i, kUserDefined, 0, 1, nullptr) > 0 &&
        BDX_SetBDData(ids().CADFile_OriginX, kFloat, &x, 0, i, kUserDefined, 0, 1, nullptr) > 0 &&
        BDX_SetBDData(ids().CADFile_OriginY, kFloat, &y, 0, i, kUserDefined, 0, 1, nullptr) > 0 &&
        BDX_SetBDData(ids().CADFile_Azimuth, kFloat, &azimuth, 0, i, kUserDefined, 0, 1, nullptr) > 0;
}

bool CorvaneCADFileStore::SetFloorCADFile(int floorReference, const std::string& name)
{
    const int diagram = FloorDiagData(floorReference);
    if (diagram < 0 || ids().DiagData_CADFileComp <= 0)
        return false;
    // A zero from the default call is still a success when the floor turns out to name no CADFile
    // afterwards.
    if (name.empty())
        return BDX_DefaultProperty(ids().DiagData_CADFileComp, nullptr, diagram, 0) != 0 ||
            FloorCADFile(floorReference).empty();
    const int index = FindCADFileComponent(*this, name);
    BDObject* object = index >= 0 ? BDX_GetObject(ids().CADFile, nullptr, index, 0, 0) : nullptr;
    return object && BDX_SetBDDataObject(ids().DiagData_CADFileComp, object, diagram, kUserDefined) > 0;
}

namespace {
constexpr int kLayerFlagCount = 256;
}

bool CorvaneCADFileStore::FloorLayerFlags(int floorReference, std::vector<int>& flags) const
{
    const int diagram = FloorDiagData(floorReference);
    if (diagram < 0 || ids().DiagData_ShowCADLayer <= 0)
        return false;
    // The vector gets its full size first because each read writes straight into an element. It is
    // changed even when a later read fails, so use it only after true.
    flags.assign(kLayerFlagCount, 1);
    // The flags are consecutive properties: layer 5 is at the base id plus 5.
    for (int i = 0; i < kLayerFlagCount; ++i)
        if (!BDX_SetDataInteger(ids().DiagData_ShowCADLayer + i, &flags[i], 0, -1, diagram, nullptr, 0))
            return false;
    return true;
}

bool CorvaneCADFileStore::SetFloorLayerFlags(int floorReference, const std::vector<int>& flags)
{
    const int diagram = FloorDiagData(floorReference);
    if (diagram < 0 || ids().DiagData_ShowCADLayer <= 0)
        return false;
    // All 256 flags are written whatever the vector's size. With 10 flags given, 10 to 255 are set
    // to 1, which replaces anything a drawing with more layers left there. Entries past 256 are
    // ignored.
    for (int i = 0; i < kLayerFlagCount; ++i) {
        // Layers past the drawing's are shown, as a new drawing's are.
        int flag = i < static_cast<int>(flags.size()) ? (flags[i] != 0 ? 1 : 0) : 1;
        if (BDX_SetBDData(ids().DiagData_ShowCADLayer + i, 0, &flag, 0, diagram, kUserDefined, 0, 1, nullptr) <= 0)
            return false;
    }
    return true;
}

}
