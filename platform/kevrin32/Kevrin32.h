// Kevrin32: the BDL keyword tables as the user interface reads them.
//
// A stand-in written over the keyword table file that the processor reads
// (BDLKEY.BIN / BDLKEYm.BIN), so both sides always agree on every command,
// keyword and code-word number.
//
// Index conventions (as the callers use them):
// - command index: 1-based row of the command table; some functions take the
//   0-based command position (index - 1), named `commandPos` below;
// - keyword index: 1-based over the whole keyword table, counted from
//   command 1's first keyword (so command c's keyword k of set s is
//   RDKEYGetFirstKeywordIdx(c - 1, s) + k - 1); functions that take
//   `keywordPos` want index - 1;
// - 9999: a name that is not in the tables; 10000: a result that binds to
//   nothing (a command-only lookup has keyword index 10000);
// - pseudo-keywords: 9998 PARENT; for PARAMETER 9991 VALUE and 9992 TYPE.
// Name buffers receive at most 16 characters plus the terminating NUL.
#pragma once

#include <cstdint>

inline constexpr int kRDKEYNameBufferSize = 17;
inline constexpr int kRDKEYNotFound = 9999;
inline constexpr int kRDKEYBindsNothing = 10000;
inline constexpr int kRDKEYParentKeyword = 9998;
inline constexpr int kRDKEYParameterValue = 9991;
inline constexpr int kRDKEYParameterType = 9992;

// The query record of GetBDLInfo: two names in, six numbers out.
struct BDLInfoQuery
{
    const char* commandName = nullptr; // null: use commandIndex as given
    const char* keywordName = nullptr; // null: look up the command alone
    int32_t commandIndex = 0;
    int32_t keywordIndex = 0;
    int32_t keywordType = 0;
    int32_t unitsIndex = 0;
    int32_t arraySize = 0;
    int32_t symbolType = 0;
};

// Loads the keyword table file for the process; 1 on success. On failure the
// previous tables stay loaded and RDKEY_GetLastError() says why (file, byte
// offset, what is wrong).
int RDKEY_LoadKeywordFile(const char* path);
const char* RDKEY_GetLastError();
void RDKEY_Unload();

// Resolves command and keyword names (keyword set 0 counts as set 1; a
// command whose records do not repeat per TYPE answers any set with its one
// set). An alias command (e.g. SCHEDULE-QV) resolves to the command it
// stands for.
// Nonzero when every given name is known.
int GetBDLInfo(BDLInfoQuery* query, int keywordSet);
// Describes keyword `keyword` (1-based index); nonzero when it exists.
int GetBDLInfoFromKeyIdx(int keyword, BDLInfoQuery* info);

int RDKEYGetNumCommands();
int RDKEYGetCommandName(int commandPos, char* text, int longName);
int RDKEYGetKeywordName(int keywordPos, char* text, int longName);
int RDKEYGetFirstKeywordIdx(int commandPos, int keywordSet); // 0 when none
int RDKEYGetNumKeywords(int commandPos, int flag); // keywords per set
int RDKEYGetKeywordType(int keyword);
int RDKEYGetKeywordUnits(int keyword);
// Command index of a name as it stands in the table (aliases keep their own
// row), 9999 when unknown.
int RDKEYGetBDLCommandIndex(const char* name, int flag);
// Keyword index of a keyword of `command` (1-based), in `keywordSet` (below
// 1: every set, first match), 9999 when unknown.
int RDKEYGetBDLKeywordIndex(const char* name, int command, int keywordSet);
// Parent commands of `command` (those whose own link code is its required
// parent code) and child commands; returns the count written (at most max).
int RDKEY_LoadParentComponentTypes(int command, int* list, int maxCount);
int RDKEY_LoadChildComponentTypes(int command, int* list, int maxCount);

// Symbol row (symbol index) of the predefined symbol `text` of kind
// `symbolType`, 0 when there is none.
int GetBDLSymbolIndex(int symbolType, const char* text);
// Symbol type of a symbolic keyword (its referenced kind or list), else 0.
// The keyword index identifies the command, so the first argument is not
// needed (callers pass 0, the command or its position).
int GetBDLSymbolType(int command, int keyword);
// Number of keyword sets: |TYPE count| when the records repeat per TYPE,
// 1 for any other command with keywords, 0 without keywords.
int GetBDLNumKeywordSets(int command);
