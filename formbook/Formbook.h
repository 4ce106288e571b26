// Formbook, the screen-definition library: it reads the four kinds of screen
// definitions (dialogs, air-system diagrams, picture IDs, BDL defaults) from
// their binary caches or their texts, and answers the program's lookups.
//
// Results of the lookups point to records the library owns; they stay valid
// until the next read of the same kind. Every search is a linear scan in file
// order and the first match wins.
#pragma once

#include "formbook/Records.h"

#define FORMBOOK_API __attribute__((visibility("default")))

extern "C" {

// The four reads: 1 on success. parent may be null (it is not used).
FORMBOOK_API int Formbook_ReadDialogDefinitions(
    void* parent, const char* keyPath, const char* textPath, const char* cachePath, int forceText, int uniqueIds);
FORMBOOK_API int Formbook_ReadAirSystemDiagramDefinitions(
    void* parent, const char* keyPath, const char* textPath, const char* cachePath, int forceText);
FORMBOOK_API int Formbook_ReadPictureIDDefinitions(
    void* parent, const char* keyPath, const char* textPath, const char* cachePath, int forceText);
FORMBOOK_API int Formbook_ReadDefaultsFile(
    void* parent, const char* keyPath, const char* textPath, const char* cachePath, int forceText);

// The screen that edits a BDL command: the first dialog window of the
// command (tab -1), else the first sheet whose own command it is (tab 0) or
// that has a page of it (tab = the page's position); 0 when none.
FORMBOOK_API int Formbook_GetPropertiesDialogID(int* tab, int command);
FORMBOOK_API int Formbook_GetDialogWindow(const CSKDlgWin** out, int id);
FORMBOOK_API int Formbook_GetTabbedDialog(const CSKTabDlgSheet** out, int id);
FORMBOOK_API int Formbook_GetSpread(const CSKQVSpread** out, int key);
// Configuration `index` (from 0) of the first definition of the key that
// has more than index configurations.
FORMBOOK_API int Formbook_GetSpreadConfig(const CSKQVSpreadConfig** out, int key, int index);
FORMBOOK_API int Formbook_GetSpreadHeader(const CSKQVSpreadHeader** out, int headerType);
// The window or sheet (and its tab and sub-tab positions) of a definition ID.
FORMBOOK_API int Formbook_TabIDToDlgTabAndSubTabIDs(int* tab, int* subTab, int id);
// The window or sheet (and its tab and sub-tab positions) that shows a DBID.
FORMBOOK_API int Formbook_DBIDToDlgTabAndSubTabIDs(int* tab, int* subTab, long dbid);
FORMBOOK_API int Formbook_FindDBIDInSpread(int key, int* config, int* column, long dbid, int editableOnly);
// 0 without touching out for a command that is not valid or above 120.
FORMBOOK_API int Formbook_GetMainSpreadArrays(int command, int entry, const CSKQVMainSpreadEntryArray** out);
FORMBOOK_API int Formbook_GetScrnkeyData(const CScrnKeyData** out);
}
