// Tallex: reads the simulation's result files and answers result queries.
//
// Plain C interface. Every value query fills the caller's buffer with the
// missing value (-99999.0) first and returns a count of values delivered, or
// one of the negative codes below naming what failed.
#pragma once

#include <cstdint>

#if defined(TALLEX_BUILDING_LIBRARY)
#define TLX_API extern "C" __attribute__((visibility("default")))
#else
#define TLX_API extern "C"
#endif

// Negative results of the value queries.
enum TallexStatus : int {
    TLX_OK = 0,
    TLX_ERR_EMPTY_BASE = -1, // empty result file base
    TLX_ERR_FILE_TYPE = -2, // file type outside 0-5
    TLX_ERR_NO_FILE = -3, // result file cannot be opened for reading
    TLX_ERR_NO_BUFFER = -4, // no value buffer given
    TLX_ERR_UNKNOWN_ID = -5, // result id not in the catalogue
    TLX_ERR_NAME_REQUIRED = -7, // component name required but missing
    TLX_ERR_KEY2_REQUIRED = -8, // second key text required but missing
    TLX_ERR_READ = -9, // reading the result (or filter) file failed
    TLX_ERR_ITEM_COUNTS = -11, // queries ask for different numbers of items
    TLX_ERR_NO_CATALOGUE_DIR = -12, // no catalogue loaded and no folder given
    TLX_ERR_CATALOGUE = -13, // "NHRList.txt" missing or unreadable
};

constexpr float TLX_MISSING_VALUE = -99999.0f;

// Query record of TLX_GetMultipleResult (88 bytes).
struct MultResultsType
{
    int32_t ResultID;
    int32_t Status; // out: 0, -5, -7 or -8
    char Name[40]; // component name (at most 32 characters are used)
    char Key2[40]; // second key text (at most 32 characters are used)
};

// Query record of the multiple hourly queries (52 bytes).
struct MultHourlyResultsType
{
    int32_t ItemKey;
    int32_t VariableCode;
    int32_t Status; // out: set to 0
    char Name[40]; // item name in the hourly file (at most 32 characters are used)
};

// Optional second key of the hourly queries: the series whose extremes or
// windows decide which hours of the main series are reported.
struct HourlyKeyType
{
    int32_t ItemKey;
    int32_t VariableCode;
    int32_t Status;
    char Name[40];
};

// Hourly filter record: 61 words (244 bytes).
struct HourlyFilterType
{
    int32_t Version; // 0: 1 in a valid filter file
    char Name[52]; // 1-13: text of at most 48 characters, zero-terminated
    int32_t SpanType; // 14: 0 year, 1 whole span, 2 month, 3 week, 4 day, 5 hour
    int32_t IntervalType; // 15: same codes
    int32_t CalendarSpan; // 16: non-zero: calendar unit at StartMonth/StartDay; 0: date range
    int32_t Unused17; // 17
    int32_t StartMonth; // 18: 0-11
    int32_t StartDay; // 19: 0-based
    int32_t Unused20; // 20
    int32_t PeakSelect; // 21: level A, 0-9
    int32_t PeakDays[8]; // 22-29
    int32_t PeakFirstHour; // 30
    int32_t PeakLastHour; // 31
    int32_t RangeStartMonth; // 32
    int32_t RangeStartDay; // 33
    int32_t Unused34; // 34
    int32_t RangeEndMonth; // 35
    int32_t RangeEndDay; // 36
    int32_t Unused37; // 37
    int32_t StatSelect; // 38: level B, 0-20
    int32_t StatDays[8]; // 39-46
    int32_t StatFirstHour; // 47
    int32_t StatLastHour; // 48
    int32_t ExtremeSelect; // 49: level C, 0-3
    int32_t ExtremeDays[8]; // 50-57
    int32_t ExtremeFirstHour; // 58
    int32_t ExtremeLastHour; // 59
    int32_t WeekStartDay; // 60: 0 Sunday ... 6 Saturday
};

static_assert(sizeof(MultResultsType) == 88);
static_assert(sizeof(MultHourlyResultsType) == 52);
static_assert(sizeof(HourlyKeyType) == 52);
static_assert(sizeof(HourlyFilterType) == 244);

// ---- Catalogue ------------------------------------------------------------
TLX_API int TLX_LoadNHRList(const char* nhrListFolder);
TLX_API int TLX_GetNumItemsAndKeyIDs(int resultId, int* numItems, int* key1Type, int* key2Type);
TLX_API int TLX_GetNumItemsLengthTypeAndKeyIDs(
    int resultId, int* numItems, int* totalLength, int* valueType, int* key1Type, int* key2Type);

// ---- Non-hourly results -----------------------------------------------------
TLX_API int TLX_GetSingleResult(const char* nhrListFolder, const char* resultFileBase, int resultId, float* values,
    int maxValues, const char* name, const char* key2);
TLX_API int TLX_GetMultipleResult(const char* nhrListFolder, const char* resultFileBase, int fileType, float* values,
    int maxValues, int queryCount, MultResultsType* queries);
TLX_API int TLX_GetResultFileZEF2Version(const char* reportFilePath, char* buffer, int bufferSize);

// ---- Hourly results ---------------------------------------------------------
TLX_API int TLX_GetSingleHourlyResult(const char* nhrListFolder, const char* resultFileBase, int fileType, int itemKey,
    int variableCode, float* values, int maxValues, const char* itemName, HourlyFilterType* filter,
    HourlyKeyType* secondKey);
TLX_API int TLX_GetSingleFilteredHourlyResult(const char* nhrListFolder, const char* resultFileBase, int fileType,
    int itemKey, int variableCode, float* values, int maxValues, const char* itemName, const char* filterFile,
    HourlyKeyType* secondKey);
TLX_API int TLX_GetMultipleHourlyResult(const char* nhrListFolder, const char* resultFileBase, int fileType,
    float* values, int maxValues, int queryCount, MultHourlyResultsType* queries, HourlyFilterType* filter,
    HourlyKeyType* secondKey);
TLX_API int TLX_GetMultipleFilteredHourlyResult(const char* nhrListFolder, const char* resultFileBase, int fileType,
    float* values, int maxValues, int queryCount, MultHourlyResultsType* queries, const char* filterFile,
    HourlyKeyType* secondKey);

// ---- Key-object file ----------------------------------------------------------
TLX_API int TLX_LoadNHKData(const char* resultFileBase);
TLX_API int TLX_GetNumComponents(int keyType, int keyId);
TLX_API int TLX_GetComponentName(int keyType, int keyId, int index, char* buffer, int bufferSize);

// ---- Calendar and command-id maps -------------------------------------------
TLX_API int TLX_MakeJulian(int year, int month, int day, int leapFlag);
TLX_API int TLX_GetDayOfWeek(int year, int month, int day, int leapFlag);
TLX_API int TLX_BDLCommandToNHKID(int bdlCommand);
TLX_API int TLX_NHKIDToBDLCommand(int keyTypeId);

// ---- Twins kept for callers written against the VB names -----------------------
// Same arguments and results as their plain namesakes (one calling convention
// here); TLX_VBGetSingleHourlyResult has no filter argument and always uses the
// default filter.
TLX_API int TLX_VBLoadNHRList(const char* nhrListFolder);
TLX_API int TLX_VBGetSingleResult(const char* nhrListFolder, const char* resultFileBase, int resultId, float* values,
    int maxValues, const char* name, const char* key2);
TLX_API int TLX_VBGetMultipleResult(const char* nhrListFolder, const char* resultFileBase, int fileType, float* values,
    int maxValues, int queryCount, MultResultsType* queries);
TLX_API int TLX_VBGetNumItemsAndKeyIDs(int resultId, int* numItems, int* key1Type, int* key2Type);
TLX_API int TLX_VBGetSingleHourlyResult(const char* nhrListFolder, const char* resultFileBase, int fileType,
    int itemKey, int variableCode, float* values, int maxValues, const char* itemName, HourlyKeyType* secondKey);
TLX_API int TLX_VBGetSingleFilteredHourlyResult(const char* nhrListFolder, const char* resultFileBase, int fileType,
    int itemKey, int variableCode, float* values, int maxValues, const char* itemName, const char* filterFile,
    HourlyKeyType* secondKey);
TLX_API int TLX_VBGetMultipleHourlyResult(const char* nhrListFolder, const char* resultFileBase, int fileType,
    float* values, int maxValues, int queryCount, MultHourlyResultsType* queries, HourlyFilterType* filter,
    HourlyKeyType* secondKey);
TLX_API int TLX_VBGetMultipleFilteredHourlyResult(const char* nhrListFolder, const char* resultFileBase, int fileType,
    float* values, int maxValues, int queryCount, MultHourlyResultsType* queries, const char* filterFile,
    HourlyKeyType* secondKey);
TLX_API int TLX_VBLoadNHKData(const char* resultFileBase);
TLX_API int TLX_VBGetNumComponents(int keyType, int keyId);
TLX_API int TLX_VBGetComponentName(int keyType, int keyId, int index, char* buffer, int bufferSize);
TLX_API int TLX_VBBDLCommandToNHKID(int bdlCommand);
TLX_API int TLX_VBNHKIDToBDLCommand(int keyTypeId);

// ---- Host hooks ----------------------------------------------------------------
// Tallex shows no window of its own: the messages about malformed catalogue and
// key-object files go to the shared message-box function of the library's own
// copy of the common code, or to this handler (text, caption) when the host
// sets one. Null restores the default.
typedef void (*TLX_MessageHandler)(const char* text, const char* caption);
TLX_API void TLX_SetMessageHandler(TLX_MessageHandler handler);

// Folder in which the batch instance search writes its trace file
// "FindUniqueID_Mult Dbg.txt"; null or empty (the default) writes none.
TLX_API void TLX_SetSearchTraceFolder(const char* folder);
