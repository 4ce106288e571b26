// Corvane32 stand-in: the building database. Components (Project, MainWiz,
// ShellWiz, ...) hold objects; each object holds the typed values of its
// component's properties, every element with a data status. The schema is
// read from the compiled database file ([files] CorvaneFile); projects are
// read from and written to ".qv2" files (README.md describes the format).
//
// Database IDs: component x 1,000,000 + property x 1000 + element; element n
// of an array property is the property's ID + n. Property 0 holds the
// object's own items: element 1 the active object, 2 its name, 3 its parent
// (read and written by name or as an object), 4 its parent again, read only.
// IDs of 1,000,000 and below are never valid. Object index -1 means the
// component's active object.
//
// Data statuses: 0 undefined, 1 program default, 7 user-defined (2 to 8 are
// stored as given). A write with status 1 never replaces a status-7 value.
//
// The reads named BDX_SetData* deliver into the caller's variable and return
// nonzero; when nothing is delivered they return 0 and leave it untouched.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace corvane {
struct PropertyDef;
class BDObject;
struct BDSymbolList;
struct BDSymbolDepList;
} // namespace corvane
using corvane::BDObject;
using corvane::BDSymbolDepList;
using corvane::BDSymbolList;

// The schema's record of a property, as BDX_GetPropertyTypeFromDBID gives it.
struct BDPropertyType
{
    short numValues = 0; // element count
    int dataType = -1; // 0 int, 1 float, 2 symbol, 3 text, 4 object reference
    short refComponent = 0; // referenced component of an object reference
    long firstID = 0; // the ID of element 0
    const corvane::PropertyDef* definition = nullptr;
};

// What BDX_GetBDData gives back for a value.
struct BDDataRecord
{
    int dataType = -1;
    long integer = 0; // integer and symbol values; object references: the object's index
    float number = 0; // float values (integer and symbol values as well)
    std::string firstText; // display text: symbol text, number text, text, object name
    std::string secondText; // object references: the referenced component's name
    int objectType = 0; // object references: the referenced object's type
};

// Version-5 conversion tables of BDX_ReadProjectFile. Each table ends with a
// row of version 0.
struct BDXComponentRename
{
    int version = 0;
    int oldNumber = 0;
    const char* oldName = nullptr;
    const char* newComponents[4] = {};
};
struct BDXPropertyMove
{
    int version = 0;
    int oldNumber = 0;
    const char* oldProperty = nullptr; // null or empty: every other property of the old component
    const char* targetComponent = nullptr;
    const char* newProperty = nullptr; // null or empty: the old name
    int flag = 0; // 1 moves the value; 0 drops it (the target is a placeholder)
};

namespace corvane {

// The project file version this library writes.
inline constexpr int kProjectFileVersion = 17;
// The oldest project file version it reads.
inline constexpr int kOldestProjectFileVersion = 5;
// The name the program's settings give the database file by default.
inline constexpr const char* kDefaultDatabaseFile = "Screens/Corvane.bin";
// Data statuses.
inline constexpr int kStatusUndefined = 0;
inline constexpr int kStatusProgramDefault = 1;
inline constexpr int kStatusUser = 7;
// Result of the wizard's geometry services until they are built.
inline constexpr int kGeometryNotAvailable = 0;

// Splits an ID into its parts (no check against the schema).
struct IDParts
{
    int component = 0;
    int property = 0;
    int element = 0;
};
constexpr IDParts SplitDatabaseID(long id)
{
    return {static_cast<int>(id / 1000000L), static_cast<int>(id % 1000000L / 1000L), static_cast<int>(id % 1000L)};
}
constexpr long MakeDatabaseID(int component, int property, int element)
{
    return long{component} * 1000000L + long{property} * 1000L + element;
}

// The text of the last failure of a file call (project read or write, user
// defaults, database file): file, line and reason. Empty after a success.
const std::string& LastError();

class BDObject
{
public:
    short GetComponentType() const { return m_component; }
    const std::string& GetName() const { return m_name; }
    BDObject* GetParent() const { return m_parent; }
    int GetObjectType() const { return m_objectType; }

private:
    friend struct Access;
    short m_component = 0;
    std::string m_name;
    BDObject* m_parent = nullptr;
    int m_objectType = 0; // 0 user; 1 and 2 further kinds
};

} // namespace corvane

// Life.
int BDX_InitCorvane(const char* databaseFile, int, int, int);
int BDX_ReInitCorvane(const char* databaseFile, int, int, int);
void BDX_CloseCorvane();
// Reads a user-defaults file (lines "Component:Property[i] = value"): the
// defaults replace the schema's for the values of new objects.
bool BDX_ReadUserDefaults(const std::string& file);

// IDs.
short BDX_GetDBComponentID(const char* name);
// A property of the component, or with component 0 a reference text
// "Component:Property" with optional "[i]" (element i). 0 or less when unknown.
long BDX_GetDatabaseID(const char* name, int component, int, int);
// "Component:Property" (with "[i]" for an element above 0 of an array).
bool BDX_DBIDToDBCompParamString(long id, std::string& text);
const BDPropertyType* BDX_GetPropertyTypeFromDBID(long id, short* status);
const char* BDX_GetClass(int component);
// The component whose objects are the parents of the component's objects, 0
// when its objects stand alone.
short BDX_GetParentComponentID(int component);
int BDX_GetNumPropertyTypes(int component);

// Values. value points to an int (type 0 and 2), a float (1), a std::string
// (3) or a std::string naming an object of the referenced component (4; empty
// clears the reference). A float property also takes type 0. Returns 1 when
// stored, 0 when a program default (status 1) met a user value (status 7)
// and left it, negative on failure. The parent item (property 0, element 3)
// takes type 3 or 4, the name of an object of the parent component: the
// object moves under it with its children (a child always has a parent, so
// an empty name is refused, as is the read-only element 4).
int BDX_SetBDData(long id, int dataType, const void* value, int, int objectIndex, int status, int, int, void*);
// The same for an object reference given as an object.
int BDX_SetBDDataObject(long id, BDObject* object, int objectIndex, int status);
int BDX_SetDataInteger(long id, int* value, int, int, int objectIndex, void*, int);
int BDX_SetDataFloat(long id, float* value, float, int, int objectIndex, void*, int);
// With symbolText nonzero a symbol gives its display text; numbers give their
// text; an object reference gives the object's name.
int BDX_SetDataString(long id, std::string* text, int symbolText, int, int, int objectIndex, int, int, int, void*);
int BDX_SetDataObject(long id, BDObject** object, int, int objectIndex, int, int);
// Display text and status; decimals < 0 gives floats their shortest text.
int BDX_SetDataStringAndStatus(long id, std::string& text, int& status, int grouping, int decimals, int dataType,
    int objectIndex, int, int, int, int);
// The value as a record. Result: 0 when a value came back, -1 when none.
// flag: 0 a value; 1 an object reference that names no object. The parent
// items (property 0, elements 3 and 4) read as an object reference to the
// parent (status 7), for components whose objects have parents.
long BDX_GetBDData(long id, BDDataRecord* record, int* flag, int* status, int objectIndex, int, int, int);
int BDX_GetBDDataStatus(long id, int objectIndex, int, void*);
int BDX_SetBDDataStatus(long id, int objectIndex, int status, int);
int BDX_GetBDDataType(long id);
// Puts the element back to its default (status 1), or undefined when the
// property has none. Returns 1, or 0 for an unknown ID or object.
int BDX_DefaultProperty(long id, int* status, int objectIndex, int);
// 1 when the value is refused (text gets the reason), 0 when it passes.
int BDX_PerformRangeCheck(long id, double value, int, int, int objectIndex, int report, std::string* text);
int BDX_GetItemHelpID(long id);
int BDX_GetTopicHelpID(long id);
int BDX_GetCompIsEditable(long id);

// Objects.
short BDX_GetNumObjects(int component, int, void*);
BDObject* BDX_GetObject(int component, int* status, int index, int, int);
// Whether another object of the component may be created (1) or not (0):
// there is room for it and, for a child component, a parent to put it under
// (the parent component's active object).
int BDX_CanCreateAnotherUserObject(int component, int, int);
// Null name: the component's default name ("<Component> 1", 2, ...); a name
// in use gets " (2)", " (3)" ... The new object becomes the active one.
BDObject* BDX_CreateObject(int component, const char* name, BDObject* parent, int, int, int, int, int, int);
// Deletes the object and its children; references to them become empty.
int BDX_DeleteObject(BDObject* object, int);
// component -1: every component.
int BDX_DeleteAllObjects(int component, int);
int BDX_SetActiveObjectIndex(int component, int index, int, int);
int BDX_GetActiveObjectIndex(int component, int);
int BDX_GetObjectIndex(int component, const BDObject* object, int);
BDObject* BDX_GetObjectByName(int component, int* status, const char* name, int, int, int);
// Children of component childComponent of the parent (parentIndex -1: active).
int BDX_GetNumChildren(int parentComponent, int parentIndex, int, int childComponent);
// The object index of the n-th (from 1) such child, -1 when there is none.
int BDX_GetChildObjectIndex(int parentComponent, int parentIndex, int childComponent, int n);
int BDX_GetCurrentObjectType(int component, int objectIndex);
// Copies every value and status of source into target (same component).
int BDX_CopyComponent(BDObject* target, const BDObject* source);
// The first unused "<Component> n" from n = 1 (name gets it); returns n.
int BDX_GetDefaultComponentName(int component, std::string& name, int, int, int, int, int);

// Symbol lists. A property's list is made of dependent lists, each used when
// its dependency holds (dependency ID 0: always).
BDSymbolList* BDX_OverwriteSymbolList(long id, int clear);
BDSymbolDepList* BDX_AddSymbolDepList(
    BDSymbolList* list, long dependencyID, float dependencyValue, float, long, float, int, int);
int BDX_AddSymbol(BDSymbolDepList* list, long value, const char* text);
// The symbols a symbol property offers to an object (objectIndex -1: the
// active one): the entries of every list whose dependency holds for it, in
// list order, as (value, text). Their number, or -1 (out emptied) for an ID
// that is not a symbol property.
int BDX_GetSymbolEntries(long id, int objectIndex, std::vector<std::pair<long, std::string>>& out);
// Lists the files of folder matching pattern ("*.ext") in the symbol list of
// id2, used when id1 holds n1; values from n2 on, after the leading entry.
// Returns 0 for an unknown ID.
int BDX_AddFileListDBIDEntry(
    long id1, int n1, long id2, int n2, const char* folder, const char* pattern, const char* leadingEntry);
void BDX_ClearFileListDBIDEntries();
int BDX_AddFilesToSymbolList(const char* pattern, const char* folder, long listID, long firstValue);
int BDX_CheckAndFixUserSymbolsWithDuplicateStrings();

// Files. The read replaces the database's objects only when the whole file
// was read; a failure leaves them as they were (LastError says why).
bool BDX_ReadProjectFile(const char* path, int, int readerFlag, int, const char* logExtension, int, long versionID,
    int maxMissing, long* missingIDs, int, const BDXComponentRename* renames, const BDXPropertyMove* moves, int,
    int* missingObjectIndexes, std::string* missingNames);
bool BDX_WriteProjectFile(const char* path, int, int, int, int);
// Appends text (a line) to the log: logPath, or the open project's log.
int BDX_WriteLogFile(const char* text, const char* logPath, int, int);
// Writes the property names that several components hold; returns their number.
int BDX_WriteDuplicatePropertyNamesToFile(const char* path);
// Checks every value against its range; returns the number of faults and
// writes them to the log.
int BDX_PerformErrorCheck(int, int, int, int);
// Developer crash tests: 0 write to null, 1 read from null, 2 copy from
// null, 3 jump to null, 4 divide by zero (raised as signals).
void BDX_CrashTestFunction(int kind);

// The wizard's geometry services: not built yet; each returns its failure.
int BDX_PerformZoning(void* zoneList, long x, long y, long footprint, long perimDepth, long minSpaceArea,
    long zoningPattern, int, long numFloorVertices, long floorVertX, long floorVertY, int, int);
int BDX_PositionSkylights(
    void* zoneList, void* skylights, long zones, long coverage, long dimensions, int, long debug, long option);
int BDX_ShiftSpacePolygons(void* zoneList, void* shifted);
// 0 success; nonzero failure.
int BDX_ArchiveComponents(const int* excludedTypes, int mode, int);
// Nonzero means error.
int BDX_ZoneByActivityAreaInputsOK(void* polygons, std::string* error);
int BDX_InstallZoneByActivityAreaInputs(void* polygons, std::string* error);
// 0-15 in the order N, NNW, NW, WNW, W, ... NNE (counter-clockwise).
int BDX_AzimuthToOrientation(float degrees);
