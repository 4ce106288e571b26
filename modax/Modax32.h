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

// Number text settings; the library starts with the defaults below and the
// host may replace them (they never come from the process's C locale).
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
MODAX32_API int Modax_RetrieveLong(long id, long& value, int& reserved, int reference, int keywordType, int rawIndex);
MODAX32_API int Modax_RetrieveLiteral(long id, char* text, int& reserved, int reference, int keywordType);
MODAX32_API int Modax_GetDataStatus(long id, int reference);
MODAX32_API int Modax_DataUndefinedOrReserved(long id, int reference);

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
