// Modax32, the data-access library of the detailed BDL model: it reads the
// processor's tables through typed views of the pointer block and gives the
// program database IDs, values with their data status, display texts and the
// required values of a component.
//
// References: a reference argument of 0 or more is the component's position
// within its command (0 = its first component); -1 is the command's active
// (most recent) component.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#define MODAX32_API __attribute__((visibility("default")))

struct BDLPointerBlock;

// Pseudo-keywords of a database ID.
inline constexpr int kModaxNameKeyword = 0;
inline constexpr int kModaxParamValueKeyword = 9991;
inline constexpr int kModaxParamTypeKeyword = 9992;
inline constexpr int kModaxUnitsKeyword = 9994;
inline constexpr int kModaxParentKeyword = 9998;
inline constexpr int kModaxLastKeywordOffset = 9987;
inline constexpr int kModaxWholeKeyword = 999;
inline constexpr int kModaxParameterCommand = 28;
inline constexpr float kModaxReservedValue = -99999.0f;

// Number text settings. When the library is loaded it takes the separators
// and digit groups of the user's locale (LC_NUMERIC), the defaults below
// filling what the locale leaves out; the host may replace them. Neither the
// settings nor the formatting follow the process's C locale.
struct ModaxLocale
{
    std::string decimalSeparator = ".";
    std::string thousandsSeparator = ",";
    std::string negativeSign = "-";
    std::string positiveSign;
    int groupSizes[4] = {3, 3, 3, 3};
    int negativeFormat = 1;
    bool leadingZero = true;
};

// Where Modax32_Init gets the processor's table block; null gives none.
using ModaxBlockSource = BDLPointerBlock* (*)();

extern "C" {
MODAX32_API void Modax_SetBlockSource(ModaxBlockSource source);
MODAX32_API int Modax32_Init(const char* iniName);
MODAX32_API int Modax_IsValidBDLCommand(int command);
MODAX32_API const char* Modax_GetIniFileName();

// Settings from the library's INI file. A string is at most 259 characters;
// with complete set, a value without ':' gets the library's folder in front.
MODAX32_API int Modax_GetIniInt(const char* section, const char* key, int defaultValue);

// Database IDs.
MODAX32_API long Modax_ComKeyArrToDBID(int command, int keyword, int element);
MODAX32_API int Modax_DBIDToCommand(long id);
MODAX32_API int Modax_DBIDToKeyword(long id);
MODAX32_API int Modax_DBIDToArray(long id, int defaultElement);
MODAX32_API long Modax_UpdateDBIDWithKeyword(long id, int keyword);
MODAX32_API int Modax_DBIDIsTypeKeyword(long id);
MODAX32_API int GetBDLCommandFromSymbolIdx(int symbol);
MODAX32_API int Modax_GetFirstKeywordIndex(int command);
// The global index of the command's keyword (set 1) with the name; 0 none.
MODAX32_API int Modax_GetKeywordIndexByName(int command, const char* name);
MODAX32_API int Modax_GetTotalNumKeywords();

// Number texts.
MODAX32_API double Modax_StringToFloat(const char* text);
MODAX32_API long Modax_StringToLong(const char* text);
MODAX32_API int Modax_IsNumericChar(char ch, int mode);

// Values.
MODAX32_API int BDLExpGetKeywordType(int keyword);
MODAX32_API int BDLExpGetTypeCommandKeywordIdx(int command);
MODAX32_API int Modax_GetReferenceIndex(int command, int reference);
MODAX32_API const char* Modax_GetComponentName(int command, int reference);
MODAX32_API int Modax_IsBDLReservedValue(long id, int reference);
MODAX32_API int Modax_RetrieveFloat(long id, float& value, int& reserved, int reference, int keywordType);
// A value that follows from others without being given (a space's AREA
// from its WIDTH and DEPTH, its VOLUME from that and its HEIGHT): its data
// status, computed (11); 0 when the value is given or nothing gives it.
MODAX32_API int Modax_RetrieveDerivedFloat(long id, float& value, int reference);
MODAX32_API int Modax_RetrieveLong(long id, long& value, int& reserved, int reference, int keywordType, int rawIndex);
MODAX32_API int Modax_RetrieveLiteral(long id, char* text, int& reserved, int reference, int keywordType);
MODAX32_API int Modax_GetDataStatus(long id, int reference);
MODAX32_API int Modax_DataUndefinedOrReserved(long id, int reference);
// Raw access with absolute references, forwarded to the component model.
MODAX32_API int BDLRetrieveData(int command, int keyword, void* buffer, int reference, int element, int s1, int s2,
    int s3, int s4, int s5, int mode);
MODAX32_API int BDLRetrieveDefault(int command, int keyword, void* buffer, int reference, int element, int s1, int s2);
MODAX32_API int BDLSetData(int command, int keyword, const void* value, int reference, int s1, int s2, int element,
    int status, int f1, int f2, int f3, int f4, int f5, int f6, int f7);
// Recomputes one object's derived geometry (the component model's call).
MODAX32_API int Modax_RecalcGeometryObject(int type, int reference, int flag);
// Gives a value back to its default (stores the reserved value with data
// status 0); 1 on success.
MODAX32_API int Modax_RestoreDefault(long id, int selector, int reference);
// The reference of the component of `command` a symbolic value names; 0 for none.
MODAX32_API int Modax_RetrieveAssignedComponentRef(long id, int command, int reference, int keywordType);
// 0 within the keyword's range (or without one); 1/3 below the minimum, 2/4
// above the maximum (3 and 4 for keyword type 1), with the limit passed.
MODAX32_API int Modax_RangeCheck(int keyword, float value, float& limit);

// Required keywords and values.
struct ModaxRequiredQuery
{
    int command;
    int keyword;
    int element;
    int reference;
    int selector;
    int allTypes;
};
MODAX32_API int Modax_DefaultEqualsRequired(const ModaxRequiredQuery& query);
MODAX32_API int Modax_GetNumRequiredKeywords(int command, int typeSymbol);
MODAX32_API int Modax_GetRequiredKeyword(int command, int typeSymbol, int n, int& keyword, int& element);
MODAX32_API int Modax_AreAnyRequiredDataUndefined(int command, int typeSymbol, int reference);
MODAX32_API int Modax_GetRequiredValueData(
    int command, int reference, int countOnly, int n, int& keyword, int& element);
MODAX32_API int Modax_GetTotalNumRequiredValues(int limit);
}

// C++ exports (texts are std::string).
MODAX32_API ModaxLocale& Modax_Locale();
MODAX32_API std::string Modax_GetIniString(
    const char* section, const char* key, const char* defaultValue, bool complete);
MODAX32_API void Modax_FloatToString(std::string& out, float value, int decimals, bool group);
MODAX32_API int Modax_RetrieveStringAndStatus(long id, std::string& text, int& status, int& reserved, int keywordType,
    bool group, int decimals, int ignored, int reference, bool bySymbolName, const char* defaultText);
MODAX32_API void Modax_AppendComKeyString(long id, std::string& text);
MODAX32_API int Modax_SetUnitsString(int unitsIndex, std::string& text, int unitsType);

// ---- Component references, linkage, creation checks and deletion ----
// References here are positions within the command (-1: the active
// component) unless named absolute; results are absolute references.

// An entry of the recreation list: a collected child or assigned component.
struct ModaxRecreationRecord
{
    int command;
    int reference; // absolute
    int keyword; // the owner's keyword naming it; 0 for a child
    int element;
    int owner; // absolute reference of its parent or of the component naming it
    int follow; // 0: its own children and assignments were not collected
};

// A keyword value that names a component.
struct ModaxKeywordAssignment
{
    int required;
    int replaceable;
    int command;
    int keyword;
    int element;
    int reference; // absolute reference of the component holding the value
    int subtypes[3]; // TYPE values (symbols) the keyword accepts, 0 for none
};

struct ModaxSymbolAssignmentQuery
{
    int command;
    int keyword;
    int symbol;
    int excludedReference; // absolute
    int limit; // counting stops there (0: no limit)
};

extern "C" {
// Fills the component model's reference list with the command's components
// (of one TYPE ordinal unless typeValue is -1; PARAMETER with -1: rows 1..n).
// The number placed; when the list is full, that negative position + 1.
MODAX32_API int Modax_CreateBDLReferenceList(int command, int typeValue);
MODAX32_API int Modax_ObjectIsLinked(int command, int reference, int selector);
// 1 when the component is the user's (not a predefined or library symbol's);
// 0 for none or a component the user may not edit.
MODAX32_API int Modax_IsBDLUserSymbol(int command, int reference, int a, int b, int c, int d);
// like -1: the LIKE reference; otherwise sets it (0 clears; an absolute
// reference of another component of the command) and returns the component's
// reference; 0 on invalid input.
MODAX32_API int Modax_GetSetLinkage(int command, int like, int reference);
MODAX32_API int Modax_IsComponentLinkable(int command, int reference);
// 0 when a component of the command and TYPE (its code-word's symbol) may be
// created; otherwise the command a required reference needs components of
// (negative: its components all have parents).
MODAX32_API int Modax_OKToCreateComponent(int command, int typeSymbol);
MODAX32_API int Modax_GetSymbolIndexOfComponentByData(
    int command, int n, const int* keywords, const int* kinds, const int* ints, const float* floats);
MODAX32_API int Modax_DefaultFillModifiedComponents(int phase, int storeDefaults);
// Deletes the component and renumbers every reference to the rows after it;
// an invalid command or reference changes nothing. Returns 0.
MODAX32_API int Modax_DeleteComponent(int command, int reference);
MODAX32_API int BDLGetNumChildrenAndOrAssignments(
    int command, int reference, int collect, int children, int assignments, int startCommand, int anyCommand);
MODAX32_API int BDLGetChildRefs(int command, int n, int* refs, int reference, int startCommand, int anyCommand);
MODAX32_API int BDLGetAssignedRefs(int command, int n, int* refs, int reference);
MODAX32_API int BDLLoadChildAndOrAssignmentRecreationInfo(
    int command, int reference, int children, int assignments, int* nChildren, int* nAssignments);
MODAX32_API int BDLGetChildAndOrAssignmentRecreationInfo(int i, int& isChild, ModaxRecreationRecord& record);
// 0, 1 when more than max assignments exist (max records filled), 2 on invalid input.
MODAX32_API int Modax_GetNumKeywordAssignments(int command, int reference, int& count, int& required, int& optional,
    int& requiredFixed, int& optionalFixed, ModaxKeywordAssignment* records, int max);
MODAX32_API int Modax_ComponentReferencedByKeywordAssignment(int command, int reference);
MODAX32_API int Modax_NumCurrentSymbolAssignments(const ModaxSymbolAssignmentQuery& query);
// The keyword of the set of the component's TYPE (reference: a position
// within the command, -1 the active one), through the component model's
// BDLExpGetCommandTypeOffsetKeywordIndex. Not BDLExpGetTypeCommandKeywordIdx,
// which gives the command's TYPE keyword itself.
MODAX32_API int Modax_GetCommandTypeOffsetKeywordIndex(int command, int keyword, int reference, int selector);
}

class CBDLSymTypeArray;
// direct: components LIKE it; like: its LIKE reference. The result holds
// those components, or with candidates the ones it could be made LIKE.
MODAX32_API int Modax_GetNumLinkages(
    int command, int reference, int& direct, int& like, CBDLSymTypeArray& result, bool candidates);

// ---- Option lists and list storage ----
extern "C" {
// The command's option-list keywords (type 20).
MODAX32_API int Modax_GetNumberOptionLists(int command);
// c = 0: the defined elements (a = 0) or the size of an array, the elements
// in use (a = 0) or allocated of a list. c = 1: the position of a list's
// value word.
MODAX32_API int Modax_ArrayOrListMaxOrNumDefined(int command, int keyword, int a, int b, int c, int reference, int d);
// Moves a list's block to the free end of the list area with n more
// elements (a new list gets 5); 1 on success; 0 with nothing changed when
// the area is full or the keyword has no list position.
MODAX32_API int Modax_RelocateOptionalList(int command, int keyword, int reference, int n, int mode, int fresh);
MODAX32_API int Modax_CopyOptionalListElement(int command, int keyword, int from, int to, int reference, int flag);
MODAX32_API int Modax_ShiftOptionalList(
    int command, int keyword, int start, int distance, int count, int reference, int flag);
// Sets the number of elements in use of a list (reference: position, -1 the
// active one), at most its allocated length: 1 when set, 0 with nothing
// changed for a keyword without a list block or a size out of range.
MODAX32_API int Modax_SetOptionalListSize(int command, int keyword, int reference, int n);
// The symbol types that hourly reports take variables of: n pairs of
// integers (symbol type, number of variables), from the processor's
// report-variable limits; n and the result 0 without a model.
MODAX32_API int Modax_GetNumHourlyReportSymTypes(int& n);
MODAX32_API const int* Modax_GetPtrHourlyReportSymTypes();
}

// ---- Geometry blocks and geometry-change rules ----
// Geometry types 0-19 (floors, spaces, shades, walls by surface type,
// windows and doors with their overhangs and fins). A block is a count, then
// x, y, z floats per point; one with a reserved coordinate is not returned.
extern "C" {
MODAX32_API int Modax_GetNumObjects(int type);
MODAX32_API const int* Modax_GetGeometry(int type, int n, int& reference);
MODAX32_API int Modax_GetGeometryPtrByRefIdx(int type, int reference, int slot);
MODAX32_API const int* Modax_GetGeometryByRefIdx(int type, int reference, int slot);
MODAX32_API int Modax_GetSpaceLRPGeometry(
    int reference, const float*& first, int& firstCount, const float*& second, int& secondCount);
MODAX32_API const int* Modax_GetGeometryWallChildInPlaneByRefIdx(int reference);
MODAX32_API int Modax_CommandHasGeometry(int command);
MODAX32_API int Modax_BDLComKeyRequiresGeometryRecalc(int command, int keyword);
MODAX32_API int Modax_BDLComKeyRequiresGeometryRefresh(int command, int keyword);
MODAX32_API int Modax_BDLComKeyRequiresDaylightGeometryRefresh(int command, int keyword);
MODAX32_API int Modax_BDLModRequiresGeometryRecalc(const int* mods);
MODAX32_API int Modax_BDLModRequiresGeometryRefresh(const int* mods);
MODAX32_API int Modax_BDLModRequiresDaylightGeometryRefresh(const int* mods);
}
// Both lists emptied and filled with each object's component and slot.
MODAX32_API int Modax_GetGeometryRefsAndOffsets(
    int type, std::vector<unsigned>* references, std::vector<unsigned>* slots);
