// Data statuses: where a shown value came from (undefined, defaulted, from a
// library, entered by the user, linked, computed; even BDL codes an
// expression). The status picks the value's text colour and is named in tool
// tips and status columns.
//
// BDL values carry codes 0 to 15; building-database values their status plus
// 20 (20 to 28). The colours are read from section TextColors of the
// program's settings (keys name + "R", "G", "B"); the texts from UI string
// groups 5 and 6 (BDL, forms 0 and 1) and 7 and 8 (building database).
#pragma once

#include "talvane/uikit/GridTypes.h"

#include <array>

using talvane::RgbColor;

// BDL data statuses.
inline constexpr int kBDLUndefined = 0;
inline constexpr int kBDLDefData = 1;
inline constexpr int kBDLDefExp = 2;
inline constexpr int kZAZUviData = 3;
inline constexpr int kZAZUviExp = 4;
inline constexpr int kBDLUserData = 5;
inline constexpr int kBDLUserExp = 6;
inline constexpr int kBDLUserDefData = 7;
inline constexpr int kBDLUserDefExp = 8;
inline constexpr int kBDLLinked = 9;
inline constexpr int kBDLLinkedExp = 10;
inline constexpr int kBDLCompData = 11;
inline constexpr int kBDLCompExp = 12;
inline constexpr int kBDLCompLibData = 13;
inline constexpr int kBDLCompLibExp = 14;
inline constexpr int kBDLCompDefSym = 15;
inline constexpr int kNumBDLDataStatuses = 16;
// Building-database data statuses (the database's status + 20).
inline constexpr int kBDBUndefined = 20;
inline constexpr int kBDBProgDefault = 21;
inline constexpr int kBDBRuleDefault = 22;
inline constexpr int kBDBRuleLibrary = 23;
inline constexpr int kBDBRuleDefined = 24;
inline constexpr int kBDBUserDefault = 25;
inline constexpr int kBDBUserLibrary = 26;
inline constexpr int kBDBUserDefined = 27;
inline constexpr int kBDBSimResult = 28;
inline constexpr int kFirstBDBDataStatus = kBDBUndefined;
inline constexpr int kNumBDBDataStatuses = 9;

// UI string groups of the status texts.
inline constexpr int kBDLStatusTextGroup = 5; // form 1: group 6
inline constexpr int kBDBStatusTextGroup = 7; // form 1: group 8

// One colour of the text colour table: its key stem in section TextColors
// and its colour when the settings give none.
struct TextColorDef
{
    const char* name;
    RgbColor defaultColor;
};
// The table in its order: Unused, Default, the 16 BDL codes, the 9
// building-database codes.
inline constexpr std::array<TextColorDef, 27> kTextColorDefs = {{
    {"Unused", talvane::MakeRgb(128, 128, 128)},
    {"Default", talvane::MakeRgb(0, 0, 0)},
    {"BDLUndefined", talvane::MakeRgb(128, 128, 128)},
    {"BDLDefData", talvane::MakeRgb(0, 128, 0)},
    {"BDLDefExp", talvane::MakeRgb(0, 128, 0)},
    {"ZAZUviData", talvane::MakeRgb(0, 0, 128)},
    {"ZAZUviExp", talvane::MakeRgb(0, 0, 128)},
    {"BDLUserData", talvane::MakeRgb(255, 0, 0)},
    {"BDLUserExp", talvane::MakeRgb(255, 0, 255)},
    {"BDLUserDefData", talvane::MakeRgb(0, 0, 255)},
    {"BDLUserDefExp", talvane::MakeRgb(0, 0, 255)},
    {"BDLLinked", talvane::MakeRgb(128, 0, 128)},
    {"BDLLinkedExp", talvane::MakeRgb(128, 0, 128)},
    {"BDLCompData", talvane::MakeRgb(128, 0, 0)},
    {"BDLCompExp", talvane::MakeRgb(128, 0, 0)},
    {"BDLCompLibData", talvane::MakeRgb(128, 0, 0)},
    {"BDLCompLibExp", talvane::MakeRgb(128, 0, 0)},
    {"BDLCompDefSym", talvane::MakeRgb(128, 0, 0)},
    {"BDBUndefined", talvane::MakeRgb(128, 128, 128)},
    {"BDBProgDefault", talvane::MakeRgb(0, 128, 0)},
    {"BDBRuleDefault", talvane::MakeRgb(0, 128, 0)},
    {"BDBRuleLibrary", talvane::MakeRgb(0, 0, 128)},
    {"BDBRuleDefined", talvane::MakeRgb(0, 128, 0)},
    {"BDBUserDefault", talvane::MakeRgb(0, 0, 255)},
    {"BDBUserLibrary", talvane::MakeRgb(0, 0, 128)},
    {"BDBUserDefined", talvane::MakeRgb(255, 0, 0)},
    {"BDBSimResult", talvane::MakeRgb(0, 128, 0)},
}};

// Reads the 27 text colours from the settings (each component defaults to
// the table's).
void LoadTextColors();
// The colour of a status: bUnused gives the Unused colour; codes 0 to 15 and
// 20 to 28 their own; any other code the Default colour.
RgbColor GetDataStatusColor(bool bUnused, int code);

// Fills the four text lists from the UI string table (16, 16, 9 and 9 texts
// of groups 5, 6, 7, 8). Returns 0 at the first missing or empty text (the
// lookup shows its message; the lists keep what was read before), else 1.
// Until a load succeeds the lists hold built-in English texts.
int LoadDataStatusTexts();
// The text of a status in form 0 (status columns) or 1 (appended to tool
// tips): codes 0 to 15 and 20 to 28 from their lists; 16 gives null; any other
// code " (code?)" in a buffer of the calling thread that the thread's next
// such call overwrites.
const char* GetDataStatusText(int code, bool bForm1);

// Nonzero for the expression statuses 2, 4, ..., 14.
bool IsExpressionDataStatus(int code);

// Hands the nine building-database colours (codes 20 to 28 in order) to the
// wizard screen library.
void SendWizardTextColors();
// What the wizard screen library takes: the colours last handed over, up to
// maxCount of them into colors; returns the number copied (0 before the first
// SendWizardTextColors).
int GetWizardTextColors(RgbColor* colors, int maxCount);
