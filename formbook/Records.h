// The records of the dialog definitions: windows, tabbed sheets with their
// pages and sub-pages, CASE groups and what they hold (controls, labels, lines,
// rectangles), the spreadsheet definitions, header lists and main-spreadsheet
// entries, all owned by one root, CScrnKeyData.
//
// Every record is a value type; a list holds its records by value, so the
// root owns the whole tree and copying or replacing the root copies or drops
// it whole. Pointers handed out by the lookups stay valid until the next read
// of the kind replaces the root.
//
// Serialize(archive, structure version) writes the record to the binary cache
// or reads it back, in the record's fixed field order. Every number is stored
// as int32 (the cache is ours alone, so an ID of 70000 or a -1 survives), and
// every list as an int32 count followed by its elements. A count that is
// negative or larger than the rest of the stream can hold is refused before
// anything is allocated (CQVArchiveException), as is a CASE nesting deeper
// than any definition needs.
#pragma once

#include <string>
#include <vector>

class CQVArchive;

// The version every cache is written with. Fields added with version 2 (the
// display conditions) are read only from caches of a later version than 1.
// Version 3 changed no layout: caches of version 2 could hold database IDs
// worked out without a model's keyword tables, so they are read anew.
inline constexpr int kCacheStructureVersion = 3;
// Command index of a caption binding that binds nothing.
inline constexpr int kNoCaptionBinding = 10000;
// Display condition of an item that is always shown.
inline constexpr int kDisplayAlways = 3;
// Number of BDL commands that may have main-spreadsheet entries (1 to 120).
inline constexpr int kMainSpreadCommands = 120;
// Deepest CASE nesting a cache may hold.
inline constexpr int kMaxCaseNesting = 64;

// Control kinds (record heading codes of the definition text).
enum SKControlType {
    SK_END = 0,
    SK_DIAGWIN = 4,
    SK_MODDLG = 6,
    SK_NONMODDLG = 7,
    SK_MODTABDLG = 8,
    SK_NONMODTABDLG = 9,
    SK_TABPAGE = 10,
    SK_SUBTABPAGE = 12,
    SK_LABEL = 13,
    SK_EDIT = 14,
    SK_NAVEDIT = 15,
    SK_COMBO = 16,
    SK_BUTTON = 17,
    SK_BMPBUTTON = 18,
    SK_ICONBUTTON = 19,
    SK_CHECKBOX = 20,
    SK_RADIOFIRST = 21,
    SK_RADIONEXT = 22,
    SK_STATIC = 23,
    SK_SPREAD = 27,
    SK_SPREADHEADER = 28,
    SK_LINE = 30,
    SK_RECT = 31,
    SK_ICONINSTALL = 35,
    SK_CASE = 36,
    SK_ENDCASE = 37,
    SK_ICONCASE = 38,
    SK_PICTURE = 39,
    SK_MAINSPREAD = 40,
    SK_FILE_STRUCT_VERSION = 100,
};

// An owned list of records in file order.
template <class T> class CSKList
{
public:
    int GetSize() const { return static_cast<int>(items.size()); }
    const T& GetAt(int i) const { return items.at(static_cast<std::size_t>(i)); }
    T& ElementAt(int i) { return items.at(static_cast<std::size_t>(i)); }
    int Add(T item)
    {
        items.push_back(std::move(item));
        return GetSize() - 1;
    }
    void RemoveAll() { items.clear(); }
    void DeleteContents() { items.clear(); }
    bool empty() const { return items.empty(); }
    auto begin() const { return items.begin(); }
    auto end() const { return items.end(); }
    auto begin() { return items.begin(); }
    auto end() { return items.end(); }

    bool operator==(const CSKList&) const = default;

    std::vector<T> items;
};

// A control of a CASE group. Field uses per kind are those of the text
// records; the library interprets only the bindings and sizes.
struct CSKControl
{
    int fontStyle = 0;
    int id = 0;
    int helpId = 0;
    int topicHelpId = 0;
    int auxNumber = 0;
    int controlValue = 0;
    int commandIndex = 0; // ICONBUTTON: its install-condition record
    int keywordIndex = 0; // SPREAD, PICTURE by name: the definition key
    int arrayIndex = 0; // -1 = every element
    int kind = 0; // SKControlType
    int keywordType = 0;
    int arraySize = 0;
    int symbolType = 0;
    int buttonValue = 0;
    int iconDatabaseId2 = 0;
    int spare = 0;
    int x = 0;
    int y = 0;
    int height = 0; // a combo box: with its list dropped
    int width = 0;
    int commandIndex2 = 0;
    int decimals = 0; // COMBO: selection-field height; ICONBUTTON: tab or -1
    std::string labelText;
    std::string suffixText;
    std::string iconText3;
    std::string iconText4;
    std::string iconText5;
    std::string iconText6;
    int labelAlignment = 0;
    int labelOffsetX = 0; // STATIC: command of the third binding or -1
    int labelOffsetY = 0; // STATIC: keyword of the third binding or -1
    int unitsIndex = 0;
    int unitsFlag = 0;
    int unitsAlignment = 0;
    int unitsOffsetX = 0;
    int unitsOffsetY = 0;
    std::string toolTipText;
    std::string iconText7;
    std::string spareText;
    int keywordIndex2 = 0;
    int arrayIndex2 = 0;
    int keywordType2 = 0;
    int graphNumber1 = 0;
    int graphNumber2 = 0;
    int allKeywordSets = 0;
    int allKeywordSets2 = 0;
    int databaseId = 0;
    int databaseId2 = 0;
    int displayCondition = kDisplayAlways;
    int lineNumber = 0;

    void Serialize(CQVArchive& archive, int version);
    bool operator==(const CSKControl&) const = default;
};

struct CSKLabel
{
    std::string text;
    int fontStyle = 0;
    int alignment = 0; // 0 left, 2 right, 6 centre
    int x = 0;
    int y = 0;
    int labelData1 = 0;
    int labelData2 = 0;
    int labelData3 = 0;
    int lineEndX = 0; // 0 or less: no etched rule after the text
    int controlId = 0; // the control whose state greys the label
    int displayCondition = kDisplayAlways;

    void Serialize(CQVArchive& archive, int version);
    bool operator==(const CSKLabel&) const = default;
};

struct CSKLine
{
    int startX = 0;
    int startY = 0;
    int endX = 0;
    int endY = 0;
    int penWidth = 0; // -1 etched; 0 or another negative value: not drawn
    int lineStyle = 0;
    int colorRed = 0;
    int colorGreen = 0;
    int colorBlue = 0;
    int arrowType = 0;
    int scaleFlag = 0;
    int zoomFlag1 = 0;
    int zoomFlag2 = 0;
    int displayCondition = kDisplayAlways;

    // Whether the line is drawn at all.
    bool IsDrawn() const { return penWidth > 0 || penWidth == -1; }
    void Serialize(CQVArchive& archive, int version);
    bool operator==(const CSKLine&) const = default;
};

struct CSKRect
{
    int topEdge = 0;
    int bottomEdge = 0;
    int leftEdge = 0;
    int rightEdge = 0;
    int fillRed = 0;
    int fillGreen = 0;
    int fillBlue = 0;
    int borderWidth = 0;
    int borderRed = 0;
    int borderGreen = 0;
    int borderBlue = 0;
    int cornerWidth = 0;
    int cornerHeight = 0;
    int scaleFlag = 0;
    int zoomFlag1 = 0;
    int zoomFlag2 = 0;
    int displayCondition = kDisplayAlways;

    void Serialize(CQVArchive& archive, int version);
    bool operator==(const CSKRect&) const = default;
};

struct CSKControlArray : CSKList<CSKControl>
{
    // Whether a control shows the value of the database ID.
    bool DBIDInArray(long dbid) const;
    // IDs below 9 are always unique; others when no control has them.
    bool IsUniqueID(int id) const;
};
struct CSKLabelArray : CSKList<CSKLabel>
{
};
struct CSKLineArray : CSKList<CSKLine>
{
};
struct CSKRectArray : CSKList<CSKRect>
{
};

// The condition of a CASE group.
struct CSKExpression
{
    int isElse = 0;
    int commandIndex = 0;
    int keywordIndex = 0;
    int keywordType = 0;
    int arrayIndex = 0;
    int arraySize = 0;
    int op = 0; // 0 =, 1 <, 2 >, 3 <=, 4 >=, 5 !=
    std::vector<float> values;
    int allKeywordSets = 0;

    void Serialize(CQVArchive& archive, int version);
    bool operator==(const CSKExpression&) const = default;
};

struct CSKCase;
struct CSKCaseArray : CSKList<CSKCase>
{
    bool DBIDInArray(long dbid) const;
};

// One CASE group, or the root case of a window, sheet, page or sub-page.
struct CSKCase
{
    int isRootCase = 0;
    int hasNestedCases = 0;
    CSKExpression expression;
    CSKControlArray controls;
    CSKLabelArray labels;
    CSKLineArray lines;
    CSKRectArray rects;
    CSKCaseArray nestedCases; // in the order of their ENDCASE

    // depth: how many cases enclose this one (the reader's nesting guard).
    void Serialize(CQVArchive& archive, int version, int depth = 0);
    // Whether the database ID is shown by a control of this case or, when it
    // has nested cases, of one of them; conditions are not evaluated.
    bool DBIDInCase(long dbid) const;
    // Raises y to the lowest bottom edge of the controls (nested ones too).
    void GetBottomCtrlY(int& y) const;
    bool operator==(const CSKCase&) const = default;
};

// A value shown in a window's title.
struct CaptionBinding
{
    int commandIndex = kNoCaptionBinding;
    int keywordIndex = kNoCaptionBinding;
    int arrayIndex = 0;
    int decimals = 0;
    int unitsFlag = 0;
    int keywordType = 0;
    int arraySize = 0;
    int symbolType = 0;
    int unitsIndex = 0;
    std::string text;

    void Serialize(CQVArchive& archive, int version);
    bool operator==(const CaptionBinding&) const = default;
};

// A dialog window (MODDLG, NONMODDLG).
struct CSKDlgWin
{
    int id = 0;
    int number2 = 0;
    int number3 = 0;
    int x = 0; // screen pixels; negative = centred
    int y = 0;
    int modal = 0;
    int height = 0;
    int width = 0;
    int scalable = 0;
    int commandIndex = 0;
    CSKCase rootCase;
    std::string caption;
    CaptionBinding bindingA;
    CaptionBinding bindingB;

    void Serialize(CQVArchive& archive, int version);
    bool DBIDInDlgWin(long dbid) const { return rootCase.DBIDInCase(dbid); }
    bool operator==(const CSKDlgWin&) const = default;
};

struct CSKSubTabDlgPage
{
    int id = 0;
    int topicHelpId = 0;
    int number3 = 0;
    CSKCase rootCase;
    std::string caption;
    int displayCondition = kDisplayAlways;

    void Serialize(CQVArchive& archive, int version);
    bool DBIDInSubTab(long dbid) const { return rootCase.DBIDInCase(dbid); }
    bool operator==(const CSKSubTabDlgPage&) const = default;
};

struct CSKSubTabDlgPageArray : CSKList<CSKSubTabDlgPage>
{
    // Position of the first sub-page with the ID.
    bool GetSubTabIdx(int* subTab, int id) const;
    bool GetSubTabIdxFromDBID(int* subTab, long dbid) const;
    bool IsUniqueID(int id) const;
};

struct CSKTabDlgPage
{
    int id = 0;
    int topicHelpId = 0;
    int number3 = 0;
    int commandIndex = 0;
    CSKCase rootCase;
    std::string caption;
    int displayCondition = kDisplayAlways;
    int headerHeight = 0;
    CSKSubTabDlgPageArray subPages;

    void Serialize(CQVArchive& archive, int version);
    bool DBIDInPage(long dbid) const { return rootCase.DBIDInCase(dbid); }
    bool operator==(const CSKTabDlgPage&) const = default;
};

struct CSKTabDlgPageArray : CSKList<CSKTabDlgPage>
{
    // The sheet ID with tab = position of the first page of the command.
    int GetCommandDialogID(int* tab, int command, int sheetId) const;
    bool GetTabAndSubTabIdxs(int* tab, int* subTab, int id) const;
    bool GetTabAndSubTabIdxsFromDBID(int* tab, int* subTab, long dbid) const;
    bool IsUniqueID(int id) const;
};

// A tabbed dialog (MODTABDLG, NONMODTABDLG).
struct CSKTabDlgSheet
{
    int id = 0;
    int topicHelpId = 0;
    int number3 = 0;
    int x = 0;
    int y = 0;
    int modal = 0;
    int height = 0;
    int width = 0;
    int scalable = 0;
    int commandIndex = 0;
    int headerHeight = 0;
    CSKTabDlgPageArray pages;
    std::string caption;
    CaptionBinding bindingA;
    CaptionBinding bindingB;
    CSKCase rootCase;

    void Serialize(CQVArchive& archive, int version);
    // The header heights of the sheet and of each page, from their root cases.
    void InitBottomCtrlY();
    bool operator==(const CSKTabDlgSheet&) const = default;
};

struct CSKDlgWinArray : CSKList<CSKDlgWin>
{
    int GetCommandDialogID(int command) const;
    const CSKDlgWin* GetDlgWin(int id) const;
    const CSKDlgWin* GetDlgWinFromDBID(long dbid) const;
    bool IsUniqueID(int id) const;
};

struct CSKTabDlgSheetArray : CSKList<CSKTabDlgSheet>
{
    // tab = 0 for a sheet's own command, else the position of the page.
    int GetCommandDialogID(int* tab, int command) const;
    const CSKTabDlgSheet* GetDlgWin(int id) const;
    int GetDialogTabAndSubTabIDs(int* tab, int* subTab, int id) const;
    int GetDialogTabAndSubTabIDsFromDBID(int* tab, int* subTab, long dbid) const;
    bool IsUniqueID(int id) const;
    void InitBottomCtrlY();
};

// ---- Spreadsheet definitions -------------------------------------------

struct CSKQVSpreadCol
{
    std::string title;
    int width = 0;
    int decimals = 0;
    int unitsFlag = 0;
    int editable = 0;
    int keywordIndex = 0;
    int arrayIndex = 0; // negative = every element
    int commandIndex2 = 0;
    int keywordIndex2 = 0;
    int arrayIndex2 = 0;
    int keywordType = 0;
    int arraySize = 0;
    int symbolType = 0;
    int unitsIndex = 0;
    int helpId = 0;
    int topicHelpId = 0;
    std::string quickText;
    std::string cellType; // "", "BUTTON" or "CHECK_BOX"
    int lineNumber = 0;

    void Serialize(CQVArchive& archive, int version);
    bool operator==(const CSKQVSpreadCol&) const = default;
};
struct CSKQVSpreadColArray : CSKList<CSKQVSpreadCol>
{
};

struct CSKQVSpreadConfig
{
    int commandIndex = 0;
    int frozenCount = 0;
    int orientation = 0; // 0 keywords in columns, 1 in rows
    int headerType = 0;
    int headerHeight = 0;
    int headerWidth = 0;
    int fontStyle = 0;
    int typeFilter = -1; // -1 = every TYPE
    CSKQVSpreadColArray columns;

    void Serialize(CQVArchive& archive, int version);
    bool operator==(const CSKQVSpreadConfig&) const = default;
};
struct CSKQVSpreadConfigArray : CSKList<CSKQVSpreadConfig>
{
};

struct CSKQVSpread
{
    std::string name;
    int key = 0;
    int keyCopy = 0;
    int listMode = 0; // 0 the active component, 1 all of the command
    int keyType = 0;
    CSKQVSpreadConfigArray configs;

    void Serialize(CQVArchive& archive, int version);
    bool operator==(const CSKQVSpread&) const = default;
};
struct CSKQVSpreadArray : CSKList<CSKQVSpread>
{
    const CSKQVSpread* GetSpread(int key) const;
};

struct CSKQVSpreadHeader
{
    int headerType = 0;
    std::vector<std::string> texts;

    void Serialize(CQVArchive& archive, int version);
    bool operator==(const CSKQVSpreadHeader&) const = default;
};
struct CSKQVSpreadHeaderArray : CSKList<CSKQVSpreadHeader>
{
    const CSKQVSpreadHeader* GetHeader(int headerType) const;
};

// One main-spreadsheet entry: labels with one value each.
struct CSKQVMainSpreadEntryArray
{
    CSKQVMainSpreadEntryArray() = default;
    explicit CSKQVMainSpreadEntryArray(int entryNumber) : number(entryNumber) { }

    int number = -1; // -1 = the default entry
    std::vector<std::string> labels;
    std::vector<int> values;

    void Serialize(CQVArchive& archive, int version);
    bool operator==(const CSKQVMainSpreadEntryArray&) const = default;
};

// The main-spreadsheet entries of one BDL command.
struct CSKQVMainSpreadArray : CSKList<CSKQVMainSpreadEntryArray>
{
    // The entry with the number, else the first entry, else null.
    const CSKQVMainSpreadEntryArray* GetMainSpreadEntry(int number) const;
    // Appends a (label, value) pair to entry n, creating it (and the default
    // entry -1 before it, when the list is empty) as the text reader does.
    void AddPair(int number, std::string label, int value);
    void Serialize(CQVArchive& archive, int version);
};

// A screen picture record (no definition text fills these).
struct CSKQVPicture
{
    std::string name;
    int key = 0;
    int value = 0;

    void Serialize(CQVArchive& archive, int version);
    bool operator==(const CSKQVPicture&) const = default;
};
struct CSKQVPictureArray : CSKList<CSKQVPicture>
{
};

// The root of the dialog definitions.
struct CScrnKeyData
{
    CSKDlgWinArray dlgWins;
    CSKTabDlgSheetArray tabSheets;
    CSKQVSpreadArray spreads;
    CSKQVPictureArray pictures;
    CSKQVSpreadHeaderArray spreadHeaders;
    std::vector<CSKQVMainSpreadArray> mainSpreads = std::vector<CSKQVMainSpreadArray>(kMainSpreadCommands);

    void DeleteContents();
    // The body of the cache (the header is the loader's).
    void Serialize(CQVArchive& archive, int version);
    bool operator==(const CScrnKeyData&) const = default;
};

// Whether a control defined on database ID `defined` shows the value asked
// for by `query` (999 as element = the whole keyword).
bool DBIDMatches(long defined, long query);
