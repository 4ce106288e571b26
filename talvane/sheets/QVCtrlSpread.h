// The BDL spreadsheet: the keyword values of one component type as a sheet
// over the spreadsheet control (TSpread), laid out by a spreadsheet
// definition of the screen definitions and edited in place.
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
#include "platform/spread/Spread.h"
#include "talvane/propscreens/BoundValues.h"
#include "talvane/services/BDLValueOps.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CBDLSymTypeArray;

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

} // namespace talvane::sheets

class CQVCtrlSpread : public talvane::TSpread
{
    Q_OBJECT
public:
    explicit CQVCtrlSpread(QWidget* parent = nullptr);
    ~CQVCtrlSpread() override;

    // Makes the sheet in rect of parent: control id, the id of the parent's
    // configuration combo (0: always configuration 0), the definition key, the
    // font style and the row height; then loads it.
    bool Create(const QRect& rect, QWidget* parent, int id, int comboId, int definitionKey, int fontStyle,
        int rowHeight, int helpId = 0, int topicHelpId = 0);

    // Rebuilds the whole sheet; reference is the component to make current
    // afterwards (-1: the active component of the command).
    void LoadSpread(QWidget* parent, int reference);
    // Selects the entry line of a component (absolute reference).
    void GoToComponent(int reference);
    // Applies the saved selection blocks.
    void RestoreSelBlocks(bool startTimer);
    // Edit Copy and Edit Paste.
    int CopyCells();
    int PasteCells();

    // The name sheet (control ID kNameSheetId): the records of the components
    // about to be created, whose new names it shows and takes. The records
    // are the owner's and must outlive the sheet; set them before Create.
    void SetNameRecords(std::vector<BDLCreateRecord>* records) { m_nameRecords = records; }
    // The record shown on a row of the name sheet (-1 none).
    int NameRecordOfRow(int row) const
    {
        return row >= 1 && row <= int(m_nameRows.size()) ? m_nameRows[std::size_t(row - 1)] : -1;
    }

    // The host the commits ask (the program's by default; tests replace it).
    void SetEditHost(talvane::propscreens::PropertyEditHost* host);
    talvane::propscreens::PropertyEditHost& EditHost();

    // Numbers shown as text (the SpreadNumsAsText preference, read at each load).
    bool NumsAsText() const { return m_numsAsText; }

    // What the last load showed.
    int Command() const { return m_config ? m_config->commandIndex : -1; }
    void ForgetCommand() { m_forgotten = true; }
    bool EditsAllowedAtLoad() const { return m_editsAllowed; }
    int ConfigIndex() const { return m_configIndex; }
    int ElementCount() const { return m_elementCount; }
    int ComponentCount() const { return m_componentCount; }
    int SortLine() const { return m_sortLine; }
    bool BatchEditingActive() const { return m_batchActive; }
    const talvane::sheets::SpreadCellInfo& CurrentCell() const { return m_cell; }
    // The sheet position of a keyword line (0-based) and an entry line (1-based).
    int ColOf(int line, int entry) const { return m_transpose ? entry : line + 1; }
    int RowOf(int line, int entry) const { return m_transpose ? line + 1 : entry; }
    int KeywordLineCount() const;
    // The list position held by an entry line's REFERENCE cell (-1 none).
    int ReferenceOfLine(int entry) const;

    // The commit of one cell: status -1 stores a user value (5).
    void CommitCell(int col, int row, int status);
    // The sheet gained the focus / the active cell leaves the sheet.
    void BeginBatchEditing();
    void EndBatchEditing();
    // A header click on a keyword line: sort by it.
    void SortByLine(int line);
    // Sends the quick menu of a cell (its rectangle in the viewport) to the
    // top-level window, which shows it.
    void ShowQuickMenu(const QRect& cell, int col, int row);

protected:
    void OnTextTipFetch(talvane::SpreadTextTip& tip) override;
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct Pending;
    void LoadComponentSheet(QWidget* parent, int reference);
    void LoadNameSheet();
    void CommitName(int col, int row);
    void FillCell(const CSKQVSpreadCol& column, int line, int p, int e, int entry);
    void BuildColumnList(const CSKQVSpreadCol& column, int line);
    void SetCurrentColumn(int col, int row);
    void UpdateCellInfo(int col, int row);
    bool IsCellEditable(int col, int row) const;
    void MarkCellNonEditable(int col, int row) { m_nonEditable.insert(long(col) * 1000 + row); }
    int StatusForColour(int status, int command = -1, int keyword = -1) const;
    void GetSpecialEntries(bool* undefined, bool* create, bool* library, int* command) const;
    // Appends the special entries and the offered names of a symbol list to
    // the item values and texts; the range they take.
    talvane::sheets::ComboRange AddComboItems(int line, int entry, const talvane::sheets::SpecialEntries& special,
        const CBDLSymTypeArray& list, QStringList& texts);
    const talvane::sheets::ComboRange* RangeOf(int line, int entry) const;
    int AbsoluteReference(int listPosition) const;
    int PositionInCommand(int absolute) const;
    int KeywordForComponent(int keyword, int absolute) const;
    void SortSheetBy(int line, int order);
    void OnSheetEditEnded(int col, int row, bool changed);
    void OnSheetLeavingCell(int col, int row, int newCol, int newRow);
    // Makes each cell of the cols × rows block at (col0, row0) current, row by
    // row, and hands it to visit with its place in the block; false from
    // visit stops the walk, and the walk then answers false.
    bool WalkCells(
        int col0, int row0, int cols, int rows, const std::function<bool(int col, int row, int r, int c)>& visit);
    // The database ID of the current column's keyword (as the current
    // component knows it), for the element it shows or the whole keyword.
    long CurrentColumnId(int keyword) const;
    bool CommitSpecial(int keyword, int element, int absolute, int status, const std::string& expression);
    void Reload();

    int m_comboId = 0;
    int m_definitionKey = 0;
    int m_fontStyle = 1;
    int m_rowHeight = 19;
    int m_configIndex = 0;
    int m_lastConfig = -1;
    int m_lastKey = 0;
    bool m_loadingEnabled = true;
    bool m_editsAllowed = false;
    bool m_numsAsText = false;
    bool m_transpose = false;
    bool m_forgotten = false;
    std::vector<int> m_databaseListColumns;
    std::vector<talvane::sheets::ComboRange> m_ranges;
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
    talvane::sheets::SpreadCellInfo m_cell;
    std::vector<talvane::SpreadBlock> m_selBlocks;
    int m_copiedCols = 0;
    std::vector<std::unique_ptr<talvane::sheets::CQVBDLSpreadCellData>> m_copied;
    std::string m_pastedExpression;
    std::set<long> m_nonEditable;
    std::vector<BDLCreateRecord>* m_nameRecords = nullptr;
    std::vector<int> m_nameRows;
    bool m_destroying = false;
    bool m_inCommit = false;
    QWidget* m_owner = nullptr;
    talvane::propscreens::PropertyEditHost* m_host = nullptr;
    std::unique_ptr<talvane::propscreens::PropertyEditHost> m_ownHost;
};
