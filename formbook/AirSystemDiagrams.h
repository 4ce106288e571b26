// The air-system diagram definitions: the diagram windows of the air-side
// HVAC diagram and of the zone-features pane, and the three tables their icon
// buttons and spreadsheets use (install-condition sets, icon-case lists and
// spreadsheet definitions), all owned by one root, CAirSystemDiagramData.
//
// Records are value types, as in the dialog definitions (Records.h); every
// number is stored in the cache as int32, so a -1 or an ID beyond 16 bits
// comes back unchanged.
#pragma once

#include "formbook/Formbook.h"
#include "formbook/Records.h"

#include <array>
#include <string>

class CQVArchive;

// Most conditions one install-condition set may hold.
inline constexpr int kMaxInstallConditions = 5;

// Value sources of an install condition.
enum InstallValueSource {
    kSourceValue = 0, // the number given
    kSourceDefault = 1, // the keyword's default
    kSourceSymbolIndex = 2, // a symbol of the keyword's list
    kSourceRequired = 3,
    kSourceUnused = 4,
    kSourceNoDefault = 5,
    kSourceUnfilled = 6,
};

// The values that mark a keyword without a value of its own, by source 3 to 6.
inline constexpr float kRequiredMarker = -99999.0f;
inline constexpr float kUnusedMarker = -88888.0f;
inline constexpr float kNoDefaultMarker = -77777.0f;
inline constexpr float kUnfilledMarker = -66666.0f;

// One case of an icon-case list: the button's three labels and its bitmap
// name for one BDL value.
struct CIconCase
{
    float value = 0.0f;
    std::array<std::string, 4> texts; // labels 1 to 3, then the bitmap name

    void Serialize(CQVArchive& archive, int version);
    bool operator==(const CIconCase&) const = default;
};

// An icon-case list: the cases an icon button chooses among by the value of
// one BDL keyword.
struct CIconCaseArray : CSKList<CIconCase>
{
    int id = 0; // the icon button's key
    int commandIndex = 0;
    int keywordSet = 0;
    int keywordIndex = 0;
    int arrayIndex = 0;

    void Serialize(CQVArchive& archive, int version);
    bool operator==(const CIconCaseArray&) const = default;
};

struct CIconCaseArrayArray : CSKList<CIconCaseArray>
{
    // The first list with the ID, else null.
    const CIconCaseArray* GetIconCase(int id) const;
};

// One condition on a BDL value that installs or removes an icon button.
struct InstallCondition
{
    int commandIndex = 0;
    int keywordSet = 0;
    int keywordIndex = 0;
    int arrayIndex = 0;
    int op = 0; // 0 =, 1 <, 2 >, 3 <=, 4 >=, 5 !=
    int valueSource = kSourceValue; // InstallValueSource
    int symbolIndex = 0; // for kSourceSymbolIndex
    float value = 0.0f;

    bool operator==(const InstallCondition&) const = default;
};

// The install conditions of one icon button (an ICONINSTALL record).
struct CBtnInstallInfo
{
    int id = 0; // the button's key
    int number5 = 0; // the result that counts as installed
    int conditionCount = 0; // 1 to 5 once read; only these are stored
    int allConditions = 0; // 1: every condition must hold (AND)
    std::array<InstallCondition, kMaxInstallConditions> conditions{};
    int number2 = 0;
    int databaseKey = 0; // building-database ID of the key; 0 for NONE
    int number3 = 0; // 0 for the key NONE
    int number4 = 0; // the control the opened property screen focuses

    // A count outside 0 to 5 is refused on loading (CQVArchiveException).
    void Serialize(CQVArchive& archive, int version);
    bool operator==(const CBtnInstallInfo&) const = default;
};

struct CBtnInstallInfoArray : CSKList<CBtnInstallInfo>
{
    // The record at position id - 1 when it has the ID (the usual layout,
    // IDs 1, 2, 3 in order), else the first record with the ID; null when
    // none has it.
    const CBtnInstallInfo* GetBtnInstallInfo(int id) const;
};

// A diagram window (DIAGWIN record).
struct CSKDiagWin
{
    int id = -1;
    int number2 = -1; // kept by the diagram views while they draw the window
    int number3 = -1;
    int reserved = 0;
    int diagramKey = -1; // -1: the window serves every key
    CSKCase rootCase;

    void Serialize(CQVArchive& archive, int version);
    bool operator==(const CSKDiagWin&) const = default;
};

struct CSKDiagWinArray : CSKList<CSKDiagWin>
{
    // The first window whose key is the key or -1, else null.
    const CSKDiagWin* GetDiagWin(int key) const;
};

// The root of the air-system diagram definitions.
struct CAirSystemDiagramData
{
    CSKDiagWinArray diagWins;
    CBtnInstallInfoArray installInfos;
    CIconCaseArrayArray iconCases;
    CSKQVSpreadArray spreads;

    void DeleteContents();
    // The body of the cache (the header is the loader's): install-condition
    // sets, icon-case lists, spreadsheet definitions, diagram windows.
    void Serialize(CQVArchive& archive, int version);
    bool operator==(const CAirSystemDiagramData&) const = default;
};

// Parses the text file into root (which the caller gives empty); 1 on
// success. Every failure is reported with one message box and returns 0;
// the records completed before the error stay in root.
bool ParseAirSystemDiagramDefinitions(CAirSystemDiagramData& root, const std::string& textPath, int uniqueIds = 0);

// The spreadsheet definitions of the air-system diagrams in force (searched
// after the dialog definitions' by key).
const CSKQVSpreadArray& AirSystemDiagramSpreads();

extern "C" {
// The first diagram window whose key is the key or -1 (a window with key -1
// serves every key).
FORMBOOK_API int Formbook_GetDiagWindow(const CSKDiagWin** out, int key);
// The install-condition set of an icon button (CBtnInstallInfoArray).
FORMBOOK_API int Formbook_GetBtnInstallInfo(const CBtnInstallInfo** out, int id);
// The first icon-case list with the ID.
FORMBOOK_API int Formbook_GetIconCase(const CIconCaseArray** out, int id);
}
