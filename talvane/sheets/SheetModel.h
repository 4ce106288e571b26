// The BDL spreadsheet's logic without a window: the keyword values of one
// component type laid out by a spreadsheet definition of the screen
// definitions, what each cell holds and shows, what an edit commits and how
// it is checked, copy and paste, sorting and the selection it keeps. The
// control that shows it (CQVCtrlSpread over TSpread) implements SheetView,
// the cells the model fills and reads; tests give it a table in memory.
//
// A configuration lists column definitions, each naming one keyword of the
// configuration's command. In a NORMAL configuration each column definition
// is a sheet column (its keyword line) and each element of each component a
// row (its entry line); a TRANSPOSE configuration swaps the two. Every
// component takes E entry lines, E being the array size of the widest
// keyword shown with all its elements. Two hidden keyword lines follow the
// column definitions: "SortKey" (the key of a numeric sort) and "REFERENCE"
// (the list position of the line's component).
//
// Every edit is committed through the property screens' commit
// (CommitBDLValue) with the sheet's edit host, whose processing of the
// queued modifications is the program's edit funnel; a refused edit reloads
// the sheet, so it never shows a value the model does not hold.
#pragma once

#include "formbook/Records.h"
#include "talvane/propscreens/BoundValues.h"
#include "talvane/services/BDLValueOps.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class CBDLSymTypeArray;
class QWidget;

namespace talvane::sheets {

// Pseudo-keywords a column may name.
inline constexpr int kKeywordName = 0;
inline constexpr int kKeyword9989 = 9989;
inline constexpr int kKeyword9990 = 9990;
inline constexpr int kKeywordValue = 9991;
inline constexpr int kKeywordType = 9992;
inline constexpr int kKeywordParent = 9998;
inline constexpr int kPlaceholder = 10000;
// The PARAMETER command's sheet formats its values.
inline constexpr int kParameterCommand = 28;
// Components of this command take at most two entry lines each.
inline constexpr int kTwoLineCommand = 40;

// Values of the special combo items.
inline constexpr long kItemUndefined = 29997;
inline constexpr long kItemCreate = 29998;
inline constexpr long kItemLibrary = 29999;

// List modes and key types of a spreadsheet definition.
inline constexpr int kListActive = 0;
inline constexpr int kListAll = 1;
inline constexpr int kKeyTypePair = 3;
inline constexpr int kKeyTypeTriplet = 4;
inline constexpr int kNormal = 0;
inline constexpr int kTranspose = 1;

// The control ID of the names sheet of the create-names dialog.
inline constexpr int kNameSheetId = 31618;

// The control ID of the workspace's spreadsheet.
inline constexpr int kWorkspaceSheetId = 1125;

// Every cell of a line (a column or row argument of the view).
inline constexpr int kAllCells = -1;

// Set when the last tabbed property dialog closes, so that the workspace's
// sheet is loaded again when it next follows the active component.
bool& SpreadsheetReloadPending();

// The private clipboard name of copied cells.
inline constexpr char kCellObjectsFormat[] = "ZEF2-CellObjects";

// One copied cell: where it came from, its status and its value.
struct CQVBDLSpreadCellData
{
    std::int32_t databaseId = -1;
    std::int32_t component = -1; // absolute reference
    std::int32_t keywordType = -1;
    std::int32_t dataStatus = -1;
    std::string expression;
    float value = -999.0f;
    std::string text;
    std::int32_t reserved = 0;

    // The record's bytes (little-endian words, texts as a 32-bit length and
    // their bytes), and back; nothing from a record that is short, too long
    // or whose lengths run past its end.
    std::string Serialize() const;
    static std::unique_ptr<CQVBDLSpreadCellData> Deserialize(std::string_view bytes);
};

// One combo range: the items of a keyword line (all entry lines, -1, or one).
struct ComboRange
{
    int line = 0; // keyword line, from 0
    int entryLine = -1;
    int first = 0;
    int last = -1;
    int command = 0; // what the create entries create
};

// The special entries a combo list begins with, and what "create" creates.
struct SpecialEntries
{
    bool undefined = false;
    bool create = false;
    bool library = false;
    int command = 0;
};

// The fields of the cell last made current.
struct SpreadCellInfo
{
    int command = -1;
    int keyword = -1;
    int listMode = 0;
    int listPosition = -1;
    int symbolType = 0;
    int element = -1;
    int dataStatus = 0;
};

// What the create entries of a sheet's lists call: makes a component of the
// command (from a library entry when asked), leaves it the command's active
// one and says whether one was made. The component commands install it;
// without it the create entries make nothing.
using CreateComponentHook = std::function<bool(int command, QWidget* parent, bool fromLibrary)>;
CreateComponentHook& SheetCreateComponent();

// A block of cells, both corners included; kAllCells in both columns means
// whole rows, in both rows whole columns.
struct SheetBlock
{
    int col = 0;
    int row = 0;
    int col2 = 0;
    int row2 = 0;
    bool operator==(const SheetBlock&) const = default;
};

// Copied cells as the clipboard takes them: each cell's text and record,
// row by row.
struct SheetClipCell
{
    std::string text;
    std::string data;
};
struct SheetClipBlock
{
    int rows = 0;
    int cols = 0;
    std::vector<SheetClipCell> cells;
};

// How a cell is coloured: the background of an editable sheet (window) or
// of a read-only one and of unavailable values (button face); the text in
// the window's text colour or in the colour of a data status.
struct SheetColours
{
    bool faceBack = false;
    bool windowText = false;
    bool unavailable = false;
    int status = 0;
    bool operator==(const SheetColours&) const = default;
};

// What the quick menu of a cell names (the control adds where it opens).
struct SheetQuickMenu
{
    long itemHelpId = 0;
    long topicHelpId = 0;
    long databaseId = 0;
    short element = -1;
    int canRestore = 0;
    int reserved9 = 0;
    std::string label;
    int passOnFirst = 0;
};

// The cells the model fills and reads, addressed as (column, row) from 1
// (0 the header line), kAllCells for a whole line or the whole sheet.
class SheetView
{
public:
    virtual ~SheetView() = default;

    // ---- Size, headers, lines ----
    virtual void SetRedraw(bool on) = 0;
    virtual void ApplyFont() = 0; // the sheet's font
    virtual void SetBusy(bool on) = 0; // the wait cursor
    virtual int MaxCols() const = 0;
    virtual int MaxRows() const = 0;
    virtual void SetMaxCols(int cols) = 0;
    virtual void SetMaxRows(int rows) = 0;
    virtual void SetColHeadersShown(bool shown) = 0;
    virtual void SetRowHeadersShown(bool shown) = 0;
    virtual void SetFrozenCols(int count) = 0;
    virtual void SetFrozenRows(int count) = 0;
    virtual bool IsColHidden(int col) const = 0;
    virtual bool IsRowHidden(int row) const = 0;
    virtual void SetColHidden(int col, bool hidden) = 0;
    virtual void SetRowHidden(int row, bool hidden) = 0;
    virtual void SetColHeaderText(int col, const std::string& text) = 0;
    virtual void SetRowHeaderText(int row, const std::string& text) = 0;
    virtual std::string ColHeaderText(int col) const = 0;
    virtual std::string RowHeaderText(int row) const = 0;
    // Widths in dialog units (the control scales them to the screen text);
    // the row-header column is at least 20 pixels wide.
    virtual void SetColWidthUnits(int col, int units) = 0;
    virtual void SetHeaderColWidthUnits(int units) = 0;
    // Row heights in pixels; the header row from a definition's height.
    virtual void SetRowHeightPx(int row, int pixels) = 0;
    virtual void SetHeaderRowHeightUnits(int units) = 0;
    virtual void SetNameSheetSizes() = 0; // the name sheet's fixed sizes
    virtual void SetTextTipsEnabled(bool on, int delayMs) = 0;

    // ---- Cell types ----
    virtual void SetTypeEdit(int col, int row, int maxLength) = 0;
    virtual void SetTypeFloat(int col, int row, int digits, int decimals, double min, double max) = 0;
    virtual void SetTypeInteger(int col, int row, long long min, long long max) = 0;
    virtual void SetTypeComboBox(int col, int row, const std::vector<std::string>& items) = 0;
    virtual void SetTypeCheckBox(int col, int row, const std::string& label) = 0;
    virtual void SetTypeButton(int col, int row, const std::string& text) = 0;
    virtual bool IsCombo(int col, int row) const = 0;

    // ---- Values (as TSpread takes and gives them) ----
    virtual bool SetText(int col, int row, const std::string& text) = 0;
    virtual std::string Text(int col, int row) const = 0;
    virtual void SetValue(int col, int row, const std::string& value) = 0;
    virtual std::string Value(int col, int row) const = 0;
    virtual void SetFloat(int col, int row, double value) = 0;
    virtual bool GetFloat(int col, int row, double* value) const = 0;
    virtual void SetInteger(int col, int row, long long value) = 0;
    virtual bool GetInteger(int col, int row, long long* value) const = 0;
    virtual int ComboIndex(int col, int row) const = 0;
    virtual bool SetComboIndex(int col, int row, int index) = 0;
    virtual void ClearData(int col, int row) = 0;
    virtual void SetColours(int col, int row, const SheetColours& colours) = 0;
    virtual void SetLock(int col, int row, bool locked) = 0;

    // ---- Active cell, view and selection ----
    virtual bool GetActiveCell(int* col, int* row) const = 0;
    virtual void SetActiveCell(int col, int row) = 0;
    virtual void GetTopLeftCell(int* col, int* row) const = 0;
    virtual void SetTopLeftCell(int col, int row) = 0;
    virtual void ShowCell(int col, int row) = 0;
    // Reorders the whole sheet by one line (columns by a row when byColumns).
    virtual void Sort(bool byColumns, int keyLine, bool ascending) = 0;
    virtual std::vector<SheetBlock> MultiSelBlocks() const = 0;
    virtual void SetMultiSelBlocks(const std::vector<SheetBlock>& blocks) = 0;
    virtual void ClearSelection() = 0;
    // A repaint a moment later (after a sort or restored selection).
    virtual void RepaintSoon() = 0;

    // ---- Clipboard and reloading ----
    virtual bool PutOnClipboard(const SheetClipBlock& block) = 0;
    virtual std::optional<SheetClipBlock> ClipboardBlock() const = 0;
    // Loads the sheet again as the control's owner shows it.
    virtual void Reload() = 0;
};

class SheetModel
{
public:
    // window: what the sheet's edits come from (handed to the edit host and
    // the create hook; may be null).
    SheetModel(SheetView& view, QWidget* window);
    ~SheetModel();
    SheetModel(const SheetModel&) = delete;
    SheetModel& operator=(const SheetModel&) = delete;

    // The definition key (0: a name sheet or none), the font style's row
    // height in pixels.
    void Setup(int definitionKey, int rowHeight)
    {
        m_definitionKey = definitionKey;
        m_rowHeight = rowHeight;
    }

    // Loads aren't taken while a commit or a paste runs or the sheet goes.
    bool LoadsAllowed() const { return m_loadingEnabled && !m_inCommit && !m_destroying; }
    void SetDestroying() { m_destroying = true; }
    bool Destroying() const { return m_destroying; }
    // Rebuilds the sheet of configuration `config`; reference is the component
    // to make current afterwards (-1: the active component of the command).
    void LoadComponentSheet(int config, int reference);

    // The name sheet: the records of the components about to be created,
    // whose new names it shows and takes. The records are the owner's and
    // must outlive the sheet.
    void SetNameRecords(std::vector<BDLCreateRecord>* records) { m_nameRecords = records; }
    void LoadNameSheet();
    // The name typed in a cell of the name sheet: refused (with its message)
    // when empty, in use, a command's or given twice, else stored.
    void CommitName(int col, int row);
    // The record shown on a row of the name sheet (-1 none).
    int NameRecordOfRow(int row) const
    {
        return row >= 1 && row <= int(m_nameRows.size()) ? m_nameRows[std::size_t(row - 1)] : -1;
    }
    // Which message refuses a new name (0: none).
    static int NameRefusal(const std::vector<BDLCreateRecord>& records, int index, const std::string& name);

    void SetEditHost(talvane::propscreens::PropertyEditHost* host) { m_host = host; }
    talvane::propscreens::PropertyEditHost& EditHost();

    // What the last load showed.
    bool NumsAsText() const { return m_numsAsText; }
    int Command() const { return m_config ? m_config->commandIndex : -1; }
    void ForgetCommand() { m_forgotten = true; }
    void ClearForgotten() { m_forgotten = false; }
    bool EditsAllowedAtLoad() const { return m_editsAllowed; }
    int ConfigIndex() const { return m_configIndex; }
    int ElementCount() const { return m_elementCount; }
    int ComponentCount() const { return m_componentCount; }
    int SortLine() const { return m_sortLine; }
    bool BatchEditingActive() const { return m_batchActive; }
    bool Transposed() const { return m_transpose; }
    bool HasConfig() const { return m_config != nullptr; }
    bool ListsAll() const { return m_definition && m_definition->listMode == kListAll; }
    const SpreadCellInfo& CurrentCell() const { return m_cell; }
    const CSKQVSpreadCol* CurrentColumn() const { return m_column; }
    // The sheet position of a keyword line (0-based) and an entry line (1-based).
    int ColOf(int line, int entry) const { return m_transpose ? entry : line + 1; }
    int RowOf(int line, int entry) const { return m_transpose ? line + 1 : entry; }
    int KeywordLineCount() const;
    // The list position held by an entry line's REFERENCE cell (-1 none).
    int ReferenceOfLine(int entry) const;

    // The cell made current: its column definition and its fields.
    void SetCurrentColumn(int col, int row);
    void UpdateCellInfo(int col, int row);
    void MakeCurrent(int col, int row)
    {
        SetCurrentColumn(col, row);
        UpdateCellInfo(col, row);
    }

    // The commit of one cell as it shows now: status -1 stores a user value (5).
    void CommitCell(int col, int row, int status);
    // The sheet gained the focus / the active cell leaves the sheet.
    void BeginBatchEditing();
    void EndBatchEditing();
    // A header click on a keyword line: sort by it.
    void SortByLine(int line);
    // Selects the entry line of a component (absolute reference).
    void GoToComponent(int reference);
    // Applies the saved selection blocks.
    void RestoreSelBlocks(bool repaint);
    // Edit Copy and Edit Paste.
    int CopyCells();
    int PasteCells();
    // The quick menu of the current cell (null without one).
    std::optional<SheetQuickMenu> QuickMenu(int col, int row) const;
    // The text tip of a cell ("" none).
    std::string TipText(int col, int row) const;

    // The key a numeric sort of numbers shown as text gives a cell's text.
    static double SortKeyOfText(const std::string& trimmed, const std::string& unavailable, int order);

private:
    void FillCell(const CSKQVSpreadCol& column, int line, int p, int e, int entry);
    void BuildColumnList(const CSKQVSpreadCol& column, int line);
    bool IsCellEditable(int col, int row) const;
    void MarkCellNonEditable(int col, int row) { m_nonEditable.insert(long(col) * 1000 + row); }
    int StatusForColour(int status, int command = -1, int keyword = -1) const;
    SpecialEntries GetSpecialEntries() const;
    // Appends the special entries and the offered names of a symbol list to
    // the item values and texts; the range they take.
    ComboRange AddComboItems(int line, int entry, const SpecialEntries& special, const CBDLSymTypeArray& list,
        std::vector<std::string>& texts);
    const ComboRange* RangeOf(int line, int entry) const;
    int AbsoluteReference(int listPosition) const;
    int PositionInCommand(int absolute) const;
    int KeywordForComponent(int keyword, int absolute) const;
    void SortSheetBy(int line, int order);
    // Makes each cell of the cols × rows block at (col0, row0) current, row by
    // row, and hands it to visit with its place in the block; false from
    // visit stops the walk, and the walk then answers false.
    bool WalkCells(
        int col0, int row0, int cols, int rows, const std::function<bool(int col, int row, int r, int c)>& visit);
    // The database ID of the current column's keyword (as the current
    // component knows it), for the element it shows or the whole keyword.
    long CurrentColumnId(int keyword) const;
    bool CommitSpecial(int keyword, int element, int absolute, int status, const std::string& expression);
    void Reload() { m_view.Reload(); }

    SheetView& m_view;
    QWidget* m_window = nullptr;
    int m_definitionKey = 0;
    int m_rowHeight = 19;
    int m_configIndex = 0;
    int m_lastConfig = -1;
    int m_lastKey = 0;
    bool m_loadingEnabled = true;
    bool m_editsAllowed = false;
    bool m_numsAsText = false;
    bool m_transpose = false;
    bool m_forgotten = false;
    std::vector<ComboRange> m_ranges;
    std::vector<long> m_itemValues;
    int m_elementCount = 1;
    int m_componentCount = 0;
    bool m_batchActive = false;
    bool m_geometryRefresh = false;
    const CSKQVSpread* m_definition = nullptr;
    const CSKQVSpreadConfig* m_config = nullptr;
    const CSKQVSpreadCol* m_column = nullptr;
    std::vector<short> m_sortOrders;
    int m_sortLine = -1;
    SpreadCellInfo m_cell;
    std::vector<SheetBlock> m_selBlocks;
    int m_copiedCols = 0;
    std::vector<std::unique_ptr<CQVBDLSpreadCellData>> m_copied;
    std::string m_pastedExpression;
    std::set<long> m_nonEditable;
    std::vector<BDLCreateRecord>* m_nameRecords = nullptr;
    std::vector<int> m_nameRows;
    bool m_destroying = false;
    bool m_inCommit = false;
    talvane::propscreens::PropertyEditHost* m_host = nullptr;
    std::unique_ptr<talvane::propscreens::PropertyEditHost> m_ownHost;
};

} // namespace talvane::sheets
