// The searches of the record lists and the exports built on them. Every
// search is a linear scan in file order; the first match wins.
#include "formbook/AirSystemDiagrams.h"
#include "formbook/Definitions.h"
#include "formbook/Formbook.h"

#include "modax/Modax32.h"

namespace {

const CScrnKeyData& Dialogs()
{
    static const CScrnKeyData empty;
    const CScrnKeyData* root = GetDefinitionRoot<CScrnKeyData>(kDialogDefinitions);
    return root ? *root : empty;
}

// The spreadsheet lists searched by key: the dialog definitions' first, then
// those of the air-system diagrams.
std::vector<const CSKQVSpreadArray*> SpreadLists() { return {&Dialogs().spreads, &AirSystemDiagramSpreads()}; }

} // namespace

// ---- Database IDs ----------------------------------------------------------

bool DBIDMatches(long defined, long query)
{
    if (defined == query)
        return true;
    if (defined <= 0)
        return false;
    if (Modax_DBIDToCommand(defined) != Modax_DBIDToCommand(query) ||
        Modax_DBIDToKeyword(defined) != Modax_DBIDToKeyword(query))
        return false;
    const int definedElement = Modax_DBIDToArray(defined, -1);
    const int queryElement = Modax_DBIDToArray(query, -1);
    return definedElement == -1 || (definedElement == 0 && queryElement == -1);
}

bool CSKControlArray::DBIDInArray(long dbid) const
{
    for (const CSKControl& control : items) {
        if (DBIDMatches(control.databaseId, dbid))
            return true;
        int config = -1, column = -1;
        if (control.kind == SK_SPREAD && Formbook_FindDBIDInSpread(control.keywordIndex, &config, &column, dbid, 1))
            return true;
    }
    return false;
}

bool CSKCaseArray::DBIDInArray(long dbid) const
{
    for (const CSKCase& nested : items)
        if (nested.DBIDInCase(dbid))
            return true;
    return false;
}

bool CSKCase::DBIDInCase(long dbid) const
{
    return controls.DBIDInArray(dbid) || (hasNestedCases && nestedCases.DBIDInArray(dbid));
}

void CSKCase::GetBottomCtrlY(int& y) const
{
    for (const CSKControl& control : controls) {
        const int bottom = control.y + (control.kind == SK_COMBO ? control.decimals : control.height);
        if (bottom > y)
            y = bottom;
    }
    if (hasNestedCases)
        for (const CSKCase& nested : nestedCases)
            nested.GetBottomCtrlY(y);
}

// ---- Unique IDs ------------------------------------------------------------

bool CSKControlArray::IsUniqueID(int id) const
{
    if (id < 9)
        return true;
    for (const CSKControl& control : items)
        if (control.id == id)
            return false;
    return true;
}

bool CSKDlgWinArray::IsUniqueID(int id) const { return GetDlgWin(id) == nullptr; }

bool CSKSubTabDlgPageArray::IsUniqueID(int id) const
{
    for (const auto& sub : items)
        if (sub.id == id)
            return false;
    return true;
}

bool CSKTabDlgPageArray::IsUniqueID(int id) const
{
    for (const auto& page : items)
        if (page.id == id)
            return false;
    return true;
}

bool CSKTabDlgSheetArray::IsUniqueID(int id) const
{
    for (const auto& sheet : items)
        if (sheet.id == id || !sheet.pages.IsUniqueID(id))
            return false;
    return true;
}

// ---- Windows and sheets ----------------------------------------------------

int CSKDlgWinArray::GetCommandDialogID(int command) const
{
    for (const auto& win : items)
        if (win.commandIndex == command)
            return win.id;
    return 0;
}

const CSKDlgWin* CSKDlgWinArray::GetDlgWin(int id) const
{
    for (const auto& win : items)
        if (win.id == id)
            return &win;
    return nullptr;
}

const CSKDlgWin* CSKDlgWinArray::GetDlgWinFromDBID(long dbid) const
{
    for (const auto& win : items)
        if (win.DBIDInDlgWin(dbid))
            return &win;
    return nullptr;
}

const CSKTabDlgSheet* CSKTabDlgSheetArray::GetDlgWin(int id) const
{
    for (const auto& sheet : items)
        if (sheet.id == id)
            return &sheet;
    return nullptr;
}

int CSKTabDlgPageArray::GetCommandDialogID(int* tab, int command, int sheetId) const
{
    for (int p = 0; p < GetSize(); ++p)
        if (items[static_cast<std::size_t>(p)].commandIndex == command) {
            *tab = p;
            return sheetId;
        }
    return 0;
}

int CSKTabDlgSheetArray::GetCommandDialogID(int* tab, int command) const
{
    *tab = 0;
    for (const auto& sheet : items) {
        if (sheet.commandIndex == command)
            return sheet.id;
        if (const int id = sheet.pages.GetCommandDialogID(tab, command, sheet.id))
            return id;
    }
    *tab = 0;
    return 0;
}

bool CSKSubTabDlgPageArray::GetSubTabIdx(int* subTab, int id) const
{
    for (int s = 0; s < GetSize(); ++s)
        if (items[static_cast<std::size_t>(s)].id == id) {
            *subTab = s;
            return true;
        }
    return false;
}

bool CSKSubTabDlgPageArray::GetSubTabIdxFromDBID(int* subTab, long dbid) const
{
    for (int s = 0; s < GetSize(); ++s)
        if (items[static_cast<std::size_t>(s)].DBIDInSubTab(dbid)) {
            *subTab = s;
            return true;
        }
    return false;
}

bool CSKTabDlgPageArray::GetTabAndSubTabIdxs(int* tab, int* subTab, int id) const
{
    for (int p = 0; p < GetSize(); ++p) {
        const CSKTabDlgPage& page = items[static_cast<std::size_t>(p)];
        if (page.id == id) {
            *tab = p;
            *subTab = 0;
            return true;
        }
        if (page.subPages.GetSubTabIdx(subTab, id)) {
            *tab = p;
            return true;
        }
    }
    return false;
}

bool CSKTabDlgPageArray::GetTabAndSubTabIdxsFromDBID(int* tab, int* subTab, long dbid) const
{
    for (int p = 0; p < GetSize(); ++p) {
        const CSKTabDlgPage& page = items[static_cast<std::size_t>(p)];
        if (page.DBIDInPage(dbid)) {
            *tab = p;
            *subTab = 0;
            return true;
        }
        if (page.subPages.GetSubTabIdxFromDBID(subTab, dbid)) {
            *tab = p;
            return true;
        }
    }
    return false;
}

int CSKTabDlgSheetArray::GetDialogTabAndSubTabIDs(int* tab, int* subTab, int id) const
{
    *tab = *subTab = -1;
    for (const auto& sheet : items)
        if (sheet.id == id)
            return id;
    for (const auto& sheet : items)
        if (sheet.pages.GetTabAndSubTabIdxs(tab, subTab, id))
            return sheet.id;
    return 0;
}

int CSKTabDlgSheetArray::GetDialogTabAndSubTabIDsFromDBID(int* tab, int* subTab, long dbid) const
{
    *tab = *subTab = -1;
    for (const auto& sheet : items)
        if (sheet.rootCase.DBIDInCase(dbid))
            return sheet.id;
    for (const auto& sheet : items)
        if (sheet.pages.GetTabAndSubTabIdxsFromDBID(tab, subTab, dbid))
            return sheet.id;
    return 0;
}

void CSKTabDlgSheet::InitBottomCtrlY()
{
    headerHeight = 0;
    rootCase.GetBottomCtrlY(headerHeight);
    for (auto& page : pages) {
        page.headerHeight = 0;
        page.rootCase.GetBottomCtrlY(page.headerHeight);
    }
}

void CSKTabDlgSheetArray::InitBottomCtrlY()
{
    for (auto& sheet : items)
        sheet.InitBottomCtrlY();
}

// ---- Spreadsheets ----------------------------------------------------------

const CSKQVSpread* CSKQVSpreadArray::GetSpread(int key) const
{
    for (const auto& spread : items)
        if (spread.key == key)
            return &spread;
    return nullptr;
}

const CSKQVSpreadHeader* CSKQVSpreadHeaderArray::GetHeader(int headerType) const
{
    for (const auto& header : items)
        if (header.headerType == headerType)
            return &header;
    return nullptr;
}

// ---- Exports ---------------------------------------------------------------

extern "C" {

int Formbook_ReadDialogDefinitions(
    void* parent, const char* keyPath, const char* textPath, const char* cachePath, int forceText, int uniqueIds)
{
    return ReadDefinitions(parent, keyPath, textPath, cachePath, forceText, kDialogDefinitions, uniqueIds);
}

int Formbook_ReadAirSystemDiagramDefinitions(
    void* parent, const char* keyPath, const char* textPath, const char* cachePath, int forceText)
{
    return ReadDefinitions(parent, keyPath, textPath, cachePath, forceText, kAirSystemDiagramDefinitions, 0);
}

int Formbook_ReadPictureIDDefinitions(
    void* parent, const char* keyPath, const char* textPath, const char* cachePath, int forceText)
{
    return ReadDefinitions(parent, keyPath, textPath, cachePath, forceText, kPictureIDDefinitions, 0);
}

int Formbook_ReadDefaultsFile(
    void* parent, const char* keyPath, const char* textPath, const char* cachePath, int forceText)
{
    return ReadDefinitions(parent, keyPath, textPath, cachePath, forceText, kBDLDefaultDefinitions, 0);
}

int Formbook_GetPropertiesDialogID(int* tab, int command)
{
    const CScrnKeyData& root = Dialogs();
    if (const int id = root.dlgWins.GetCommandDialogID(command)) {
        *tab = -1;
        return id;
    }
    return root.tabSheets.GetCommandDialogID(tab, command);
}

int Formbook_GetDialogWindow(const CSKDlgWin** out, int id)
{
    *out = Dialogs().dlgWins.GetDlgWin(id);
    return *out != nullptr;
}

int Formbook_GetTabbedDialog(const CSKTabDlgSheet** out, int id)
{
    *out = Dialogs().tabSheets.GetDlgWin(id);
    return *out != nullptr;
}

int Formbook_GetSpread(const CSKQVSpread** out, int key)
{
    *out = nullptr;
    for (const CSKQVSpreadArray* list : SpreadLists())
        if ((*out = list->GetSpread(key)))
            return 1;
    return 0;
}

int Formbook_GetSpreadConfig(const CSKQVSpreadConfig** out, int key, int index)
{
    *out = nullptr;
    if (index < 0)
        return 0;
    for (const CSKQVSpreadArray* list : SpreadLists())
        for (const CSKQVSpread& spread : *list)
            if (spread.key == key && spread.configs.GetSize() > index) {
                *out = &spread.configs.GetAt(index);
                return 1;
            }
    return 0;
}

int Formbook_GetSpreadHeader(const CSKQVSpreadHeader** out, int headerType)
{
    *out = Dialogs().spreadHeaders.GetHeader(headerType);
    return *out != nullptr;
}

int Formbook_TabIDToDlgTabAndSubTabIDs(int* tab, int* subTab, int id)
{
    *tab = *subTab = -1;
    const CScrnKeyData& root = Dialogs();
    if (root.dlgWins.GetDlgWin(id))
        return id;
    return root.tabSheets.GetDialogTabAndSubTabIDs(tab, subTab, id);
}

int Formbook_DBIDToDlgTabAndSubTabIDs(int* tab, int* subTab, long dbid)
{
    *tab = *subTab = -1;
    const CScrnKeyData& root = Dialogs();
    if (const CSKDlgWin* win = root.dlgWins.GetDlgWinFromDBID(dbid))
        return win->id;
    return root.tabSheets.GetDialogTabAndSubTabIDsFromDBID(tab, subTab, dbid);
}

int Formbook_FindDBIDInSpread(int key, int* config, int* column, long dbid, int editableOnly)
{
    *config = *column = -1;
    const CSKQVSpread* spread = nullptr;
    if (!Formbook_GetSpread(&spread, key))
        return 0;
    const int command = Modax_DBIDToCommand(dbid);
    const int keyword = Modax_DBIDToKeyword(dbid);
    for (int c = 0; c < spread->configs.GetSize(); ++c) {
        const CSKQVSpreadConfig& conf = spread->configs.GetAt(c);
        if (conf.commandIndex != command)
            continue;
        for (int k = 0; k < conf.columns.GetSize(); ++k) {
            const CSKQVSpreadCol& col = conf.columns.GetAt(k);
            if (col.keywordIndex == keyword && (!editableOnly || col.editable)) {
                *config = c;
                *column = k;
                return 1;
            }
        }
    }
    return 0;
}

int Formbook_GetMainSpreadArrays(int command, int entry, const CSKQVMainSpreadEntryArray** out)
{
    if (!Modax_IsValidBDLCommand(command) || command > kMainSpreadCommands || command < 1)
        return 0;
    *out = Dialogs().mainSpreads[static_cast<std::size_t>(command - 1)].GetMainSpreadEntry(entry);
    return *out != nullptr;
}

int Formbook_GetScrnkeyData(const CScrnKeyData** out)
{
    *out = &Dialogs();
    return 1;
}

} // extern "C"
