// The program's global ID tables. The building database (Corvane32) and the
// BDL keyword tables (Kevrin32) number their components, properties,
// commands and keywords at run time; the program names them by fixed names.
// At start-up every name is resolved once into the tables below and the
// names that stayed unresolved are reported; from then on the program reads
// the tables. Also here: the display names of the BDL component types and
// their parent types, the prerequisite commands of each BDL command, and the
// loading of the compliance rule set into the rule processor.
//
// Two ID spaces live side by side (platform/corvane32/README.md):
// building-database IDs (component x 1,000,000 + property x 1000 + element)
// and BDL database IDs (command x 10,000,000 + keyword offset x 1000 +
// element, as Modax32 forms them).
#pragma once

#include <array>
#include <string>
#include <vector>

namespace talvane::shell {

// Building-database IDs: a component's ID is 16-bit, a property's 32-bit;
// 0 or less means unresolved. Members carry the schema's names: a component
// as it is (`Project`), a property as Component_Property (`Project_ActiveMode`).
struct CorvaneIDs
{
#define TLV_CORVANE_COMPONENT(component) short component = 0;
#define TLV_CORVANE_PROPERTY(component, property) long component##_##property = 0;
#include "talvane/services/CorvaneIDList.inc"
#undef TLV_CORVANE_COMPONENT
#undef TLV_CORVANE_PROPERTY
};

// One row per name of CorvaneIDList.inc, in its order: a component row has
// no property name and points at its component ID; a property row points at
// its property ID.
struct CorvaneIDRow
{
    const char* component;
    const char* property; // null for the component's own row
    short CorvaneIDs::*componentID;
    long CorvaneIDs::*propertyID; // null for a component row
};
extern const std::vector<CorvaneIDRow> kCorvaneIDRows;

// The number of vertex keywords V1 ... V120 of the POLYGON command.
inline constexpr int kPolygonVertexKeywords = 120;
// The POLYGON command, whose vertex keywords are kept in kiPolygonV.
inline constexpr int kPolygonCommand = 40;
// Past this many commands the keyword tables hold the compliance commands,
// whose keywords are resolved as well.
inline constexpr int kClassicBDLCommandCount = 92;

// BDL IDs. `db...`: the BDL database ID of (command, keyword, element 0) or
// of the whole keyword; `ki...`: a keyword index (1-based over the whole
// keyword table). A missed keyword gets keyword index 0, so its database ID
// names the command's component-name keyword.
struct BDLKeywordIDs
{
#define TLV_BDL_DBID(member, command, keyword, element) long member = 0;
#define TLV_BDL_EXTENDED_DBID(member, command, keyword, element) long member = 0;
#define TLV_BDL_NAME_DBID(member, command) long member = 0;
#define TLV_BDL_KEYWORD_INDEX(member, command, keyword) int member = 0;
#include "talvane/services/BDLKeywordIDList.inc"
#undef TLV_BDL_DBID
#undef TLV_BDL_EXTENDED_DBID
#undef TLV_BDL_NAME_DBID
#undef TLV_BDL_KEYWORD_INDEX
    // V1 ... V120 of POLYGON: kiPolygonV[n - 1] is the index of Vn.
    std::array<int, kPolygonVertexKeywords> kiPolygonV{};
};

// The kinds of BDLKeywordIDRow.
enum class BDLIDKind {
    DatabaseID, // database ID of (command, keyword, element)
    ExtendedDatabaseID, // the same, only past kClassicBDLCommandCount commands
    NameDatabaseID, // the whole component-name keyword (keyword 0)
    KeywordIndex, // the keyword index alone
};

// One row per entry of BDLKeywordIDList.inc, in its order (the POLYGON
// vertex keywords are not rows: LoadBDLKeywordDBIDs resolves them last).
struct BDLKeywordIDRow
{
    BDLIDKind kind;
    int command;
    const char* keyword; // null for a NameDatabaseID row
    int element; // -1: the whole keyword
    long BDLKeywordIDs::*databaseID; // DatabaseID, ExtendedDatabaseID, NameDatabaseID
    int BDLKeywordIDs::*keywordIndex; // KeywordIndex
};
extern const std::vector<BDLKeywordIDRow> kBDLKeywordIDRows;

// Display names of the BDL component types (with their help context IDs)
// and of their parent types, indexed by command index - 1, sized to the
// number of commands when loaded.
struct ComponentTypeNames
{
    std::vector<std::string> componentTypes;
    std::vector<unsigned> helpIDs;
    std::vector<std::string> parentTypes;
};

// The program's ID tables: one object for the whole program.
struct GlobalIDTables
{
    CorvaneIDs corvane;
    BDLKeywordIDs bdl;
    ComponentTypeNames typeNames;
};
GlobalIDTables& GlobalIDs();
// Puts every table back to its unresolved state (tests, a restart).
void ResetGlobalIDs();

// The BDL database ID of (command, keyword index, element) formed over the
// loaded keyword tables (Kevrin32), as Modax32's Modax_ComKeyArrToDBID forms
// it over the processor's: keyword indexes 1 to 9987 become their offset
// within the command, other keywords (0, the pseudo-keywords) stay; element
// -1 becomes 999 (the whole keyword). Needs no model, so start-up can use it.
long BDLDatabaseID(int command, int keyword, int element);

} // namespace talvane::shell

// ---- Building-database IDs ----

// Resolves every component and, for each component that resolved, its
// properties. 1 when every name resolved, the message untouched; otherwise
// 0 and the message names the misses ("Error loading the following Corvane
// IDs:\n   Component: ...\n   Property: ...\n", a line only for a list that
// has entries; properties as "componentID:name"). The properties of an
// unresolved component are not tried.
bool LoadCorvaneIDs(std::string& message);
// One look-up each; a miss is appended to misses (", " between entries).
short GetCorvaneComponentID(std::string& misses, const char* name);
long GetCorvanePropertyID(std::string& misses, const char* name, int componentID);

// ---- BDL keyword IDs ----

// Resolves the BDL keyword table against the loaded keyword tables; returns
// the number of misses, each appended to misses (",  " between entries) as
// "Com=%d Key='%s'" (or "Com=%d Type=%d Key='%s'" for a keyword set other
// than 1).
int LoadBDLKeywordDBIDs(std::string& misses);
// The keyword index of a command's keyword in keyword set keywordType; on a
// miss 0, the count raised and the miss appended.
int GetBDLKeywordIndexChecked(
    int command, const std::string& keyword, int* missCount, std::string& misses, int keywordType = 1);

// ---- Component-type names ----

// Loads a type-names file: the component types (display name and help ID per
// record) when componentTypes is set, else the parent types. 1 when the file
// ended with END-OF-FILE; 0 when it is missing or ended early (the names
// read before stay). Records naming no BDL command, or with an empty display
// name, are skipped.
bool LoadComponentTypeNames(const char* fileName, bool componentTypes);
// Both files, named by [files] BDLCompTypesFile and BDLParentTypesFile.
bool LoadComponentTypeNameFiles();
// Null for a command <= 0; the loaded display name; else the keyword
// tables' name of the command (in a buffer shared by the calls, valid until
// the next call); null when there is no such command.
const char* GetComponentTypeName(int command);
// The loaded help context ID, 0 outside the loaded list.
unsigned GetComponentTypeHelpID(int command);
// Null for a command <= 0; the loaded parent-type name; else the keyword
// tables' name of the command's first parent command (same shared buffer);
// null when it has none.
const char* GetParentTypeName(int command);

// ---- Prerequisite commands ----

// The commands (ending with 0) that must each have a component before a
// component of `command` is worked on, in the order they are created; a
// negative entry -c names command c created by its other creation path.
// Null for a command outside 1-94 or not in the keyword tables.
const int* GetPrerequisiteCommands(int command);

// ---- Rule set ----

// Reads [files] iniKey (default given, path completed) and loads that rule
// set into the rule processor. A missing file shows "Required file not
// found: [files] <key>."; a file the rule processor refuses "Error loading
// ruleset file '<path>'.". 1 when loaded.
bool LoadRulesetFile(const char* iniKey = "RulesetFile", const char* defaultFile = nullptr);
