/*
 * Shows model components and their keyword values in a grid, writes edits back to the model, and
 * sorts, copies and pastes the cells. A load reads the sheet definition, gathers the components
 * and sets keyword lines against entry lines, with rows and columns exchanged when the sheet is
 * transposed. Work on a cell goes through m_column and m_cell, which describe the current cell and
 * have to be set first. Combo lists share one value array addressed by ranges, and a component
 * load rebuilds both. A hidden REFERENCE line ties an entry line to its component after a sort.
 */
#include "talvane/sheets/SheetModel.h"

#include "common/MessageBox.h"
#include "common/ProgramSettings.h"
#include "common/TextFunctions.h"
#include "common/UIStringData.h"
#include "formbook/Formbook.h"
#include "kitbin/Kitbin32.h"
#include "modax/Modax32.h"
#include "modax/Symbols.h"
#include "platform/kevrin32/Kevrin32.h"
#include "platform/tamsel32/Tamsel32.h"
#include "talvane/services/BDLValueOps.h"
#include "talvane/services/DataStatus.h"
#include "talvane/services/DisplayState.h"
#include "talvane/services/GlobalIDs.h"
#include "talvane/services/KeywordTypeTests.h"
#include "talvane/uikit/EditFunnel.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

using namespace talvane;
using namespace talvane::sheets;
namespace ps = talvane::propscreens;

// The hook lives in a function-local static, so it exists from the first call whatever the order
// of static initialisation. It is handed out by reference for the program to fill in. CommitCell
// tests that it is set before calling it.
CreateComponentHook& talvane::sheets::SheetCreateComponent()
{
    static CreateComponentHook hook;
    return hook;
}

// One flag for the whole program, returned by reference so that callers read and write it through
// the call.
bool& talvane::sheets::SpreadsheetReloadPending()
{
    static bool pending = false;
    return pending;
}

namespace {

// UI strings of the sheet.
constexpr int kControlGroup = 15;
constexpr int kUndefinedText = 1;
constexpr int kCreateText = 2;
constexpr int kLibraryText = 3;
constexpr int kUnavailableText = 4;
constexpr int kParamNo = 5;
constexpr int kParamYes = 6;
constexpr int kParamOther = 7;
constexpr int kBadReferenceText = 17;
constexpr int kNameSheetTitles = 18; // 18 to 20
constexpr int kNameWithoutLetter = 21;
constexpr int kNameInUse = 22;
constexpr int kNameIsCommand = 23;
constexpr int kNameInList = 24;
constexpr int kFrameGroup = 10;
constexpr int kEditsNotAllowed = 97;
constexpr int kEditCaption = 98;

// Sort keys for number cells that hold no number. Ascending, an ordinary value such as 12.5 ranks
// before a blank (99999999), and a blank before an unavailable cell (100000000). Descending, the
// keys turn negative so that both still rank behind ordinary values, with unavailable (-99999999)
// ahead of blank (-100000000).
constexpr double kSortBlankAscending = 99999999.0;
constexpr double kSortBlankDescending = -100000000.0;
constexpr double kSortUnavailableAscending = 100000000.0;
constexpr double kSortUnavailableDescending = -99999999.0;

// A missing string comes back from GetUIString as null, which std::string may not be built from,
// so it becomes an empty text here.
std::string ui(int group, int index)
{
    const char* text = GetUIString(group, index);
    return text ? text : "";
}

const char* programTitle() { return "Talvane"; }

// The second search runs backwards, and base() turns its result into the position just past the
// last visible character. For a text of blanks only, first ends up at the end and last at the
// beginning, so the comparison fails and an empty string is returned. The lambdas take unsigned
// char because isspace is undefined for negative values.
std::string trimmed(const std::string& text)
{
    const auto first = std::find_if_not(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); });
    const auto last =
        std::find_if_not(text.rbegin(), text.rend(), [](unsigned char c) { return std::isspace(c); }).base();
    return first < last ? std::string(first, last) : std::string();
}

// A column carries two command and array index pairs, and the second counts once commandIndex2 is
// positive. A negative array index in the pair that counts means the column spreads over the
// elements. With commandIndex2 0, arrayIndex -1 gives true and arrayIndex 3 gives false.
bool showsAllElements(const CSKQVSpreadCol& c)
{
    return (c.commandIndex2 <= 0 && c.arrayIndex < 0) || (c.commandIndex2 > 0 && c.arrayIndex2 < 0);
}

bool isNumeric(int keywordType) { return IsNumericKeywordType(keywordType, true); }
bool isSymbol(int keywordType) { return IsSymbolKeywordType(keywordType, true); }

// The edit host of the sheet: the program's answers, with the sheet's
// window as the one the edits come from.
class SheetEditHost : public ps::PropertyEditHost
{
public:
    explicit SheetEditHost(QWidget* window) : m_window(window) { }
    QWidget* EditWindow() override { return m_window; }

private:
    QWidget* m_window;
};

// A host that leaves the processing of the queued modifications to the end
// of a batch of edits (a paste, or a batch-edited sheet while it has the
// focus); everything else is the outer host's.
class DeferredHost : public ps::PropertyEditHost
{
public:
    // Keeps a reference to the outer host, so the outer host must outlive this object. CommitCell
    // and PasteCells create it on the stack for the length of their own work.
    explicit DeferredHost(ps::PropertyEditHost& outer) : m_outer(outer) { }
    bool DetailedEditsAllowed() override { return m_outer.DetailedEditsAllowed(); }
    bool IsUserComponent(int command, int position) override { return m_outer.IsUserComponent(command, position); }
    bool ConfirmComponentEdit(int command, int reference) override
    {
        return m_outer.ConfirmComponentEdit(command, reference);
    }
    // Answering true lets the committing code take the edit as processed and carry on. The real
    // processing is left to whoever ends the batch: EndBatchEditing or the tail of PasteCells.
    bool ProcessBDLModifications() override { return true; }
    void RefreshAfterBDLModifications() override { }
    QWidget* EditWindow() override { return m_outer.EditWindow(); }
    void BeforeCommit(int command, int keyword, int element, int reference) override
    {
        m_outer.BeforeCommit(command, keyword, element, reference);
    }

private:
    ps::PropertyEditHost& m_outer;
};

// The wait cursor of the view for the length of a scope.
class Busy
{
public:
    // The destructor clears the busy state, so an early return from the scope cannot leave the
    // wait cursor on. Copying is deleted because a second destructor would clear it too soon.
    explicit Busy(SheetView& view) : m_view(view) { m_view.SetBusy(true); }
    ~Busy() { m_view.SetBusy(false); }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    SheetView& m_view;
};

// Little-endian words and length-prefixed texts of a copied cell.
void putWord(std::string& out, std::int32_t v)
{
    // The lowest byte goes first, whatever the byte order of the machine: 258 is written as 02 01
    // 00 00. The cast to unsigned keeps the shift of a negative number well defined.
    for (int i = 0; i < 4; ++i)
        out.push_back(char((std::uint32_t(v) >> (8 * i)) & 0xFF));
}
void putText(std::string& out, const std::string& text)
{
    putWord(out, std::int32_t(text.size()));
    out += text;
}
// Takes four bytes off the front of the view and returns false, with the view untouched, when
// fewer remain. Each char passes through uint8_t first, since a byte of 0x80 or above could
// otherwise be sign-extended and spoil the higher bytes.
bool getWord(std::string_view& in, std::int32_t& v)
{
    if (in.size() < 4)
        return false;
    std::uint32_t u = 0;
    for (int i = 0; i < 4; ++i)
        u |= std::uint32_t(std::uint8_t(in[i])) << (8 * i);
    v = std::int32_t(u);
    in.remove_prefix(4);
    return true;
}
bool getText(std::string_view& in, std::string& text)
{
    std::int32_t n = 0;
    // The length comes from clipboard data, so it is checked before use. The sign test has to
    // precede the cast, because -1 as size_t would be a huge count. The view has already lost the
    // four length bytes here, so in.size() is what is left for the text itself.
    if (!getWord(in, n) || n < 0 || std::size_t(n) > in.size())
        return false;
    text.assign(in.substr(0, std::size_t(n)));
    in.remove_prefix(std::size_t(n));
    return true;
}

// "%s" in a pattern replaced by a text.
std::string formatted(const char* pattern, const std::string& arg)
{
    std::string text = pattern;
    // The search resumes after the inserted text. If the argument itself contains "%s", that part
    // is left alone; searching from the start again would replace it without end.
    for (std::size_t at = text.find("%s"); at != std::string::npos; at = text.find("%s", at + arg.size()))
        text.replace(at, 2, arg);
    return text;
}

} // namespace

// ---- The copied cell ----

std::string CQVBDLSpreadCellData::Serialize() const
{
    // The order of the fields is the format, and Deserialize must read them in the same order. Six
    // plain words and two text lengths make 32 bytes for a cell with empty texts; an expression
    // "A+B" adds 3 more.
    std::string out;
    putWord(out, databaseId);
    putWord(out, component);
    putWord(out, keywordType);
    putWord(out, dataStatus);
    putText(out, expression);
    std::int32_t bits = 0;
    // The value travels as its bit pattern, not as decimal text, so it arrives exactly as it was.
    // memcpy is the defined way to look at those bits as an integer.
    std::memcpy(&bits, &value, sizeof bits);
    putWord(out, bits);
    putText(out, text);
    putWord(out, reserved);
    return out;
}

// Returns null for a record that is cut short, has a bad length or has bytes left over at the end.
// The || chain stops at the first read that fails, and since each read consumes its part of the
// view, the order of the calls must stay that of Serialize.
std::unique_ptr<CQVBDLSpreadCellData> CQVBDLSpreadCellData::Deserialize(std::string_view in)
{
    auto cell = std::make_unique<CQVBDLSpreadCellData>();
    std::int32_t bits = 0;
    if (!getWord(in, cell->databaseId) || !getWord(in, cell->component) || !getWord(in, cell->keywordType) ||
        !getWord(in, cell->dataStatus) || !getText(in, cell->expression) || !getWord(in, bits) ||
        !getText(in, cell->text) || !getWord(in, cell->reserved) || !in.empty())
        return nullptr;
    std::memcpy(&cell->value, &bits, sizeof bits);
    return cell;
}

// ---- The sheet ----

SheetModel::SheetModel(SheetView& view, QWidget* window) : m_view(view), m_window(window) { }

SheetModel::~SheetModel() = default;

// A host set in m_host takes precedence; otherwise the sheet's own host is created at the first
// need and kept. PasteCells relies on this lookup: it puts a deferring host into m_host, and the
// commits below it pick that one up without knowing of the paste.
ps::PropertyEditHost& SheetModel::EditHost()
{
    if (m_host)
        return *m_host;
    if (!m_ownHost)
        m_ownHost = std::make_unique<SheetEditHost>(m_window);
    return *m_ownHost;
}

// Counts the keyword columns of the definition, without the two hidden lines that a load places
// after them. Before a configuration is loaded the count is 0.
int SheetModel::KeywordLineCount() const { return m_config ? m_config->columns.GetSize() : 0; }

// Reads the hidden REFERENCE line, which stands second after the keyword lines, hence GetSize() +
// 1 as a zero-based line. The number is the component's position in the list, not its absolute
// reference; AbsoluteReference converts it. -1 means no configuration or no integer in the cell.
int SheetModel::ReferenceOfLine(int entry) const
{
    if (!m_config)
        return -1;
    long long value = -1;
    const int line = m_config->columns.GetSize() + 1;
    if (!m_view.GetInteger(ColOf(line, entry), RowOf(line, entry), &value))
        return -1;
    return int(value);
}

// In list mode the position is looked up in the reference list made by the last load, and a
// negative position gives 0. In the other mode the argument is ignored and the active component of
// the command is the answer. 0 stands for no component, and PositionInCommand turns it into -1.
int SheetModel::AbsoluteReference(int listPosition) const
{
    if (!m_config)
        return 0;
    if (m_definition && m_definition->listMode == kListAll)
        return listPosition >= 0 ? Tamsel_GetReferenceInList(listPosition) : 0;
    return GetActiveBDLReference(m_config->commandIndex);
}

// Absolute references run through the commands, while many model calls want the zero-based place
// within one command. If the first reference of the command is 40, absolute 42 gives 2. Keep the
// two apart: IsUserComponent takes the position, BDLSetData and RestoreBDLDefault the absolute
// reference.
int SheetModel::PositionInCommand(int absolute) const
{
    if (!m_config || absolute <= 0)
        return -1;
    return absolute - BDLExpGetFirstCommandReference(m_config->commandIndex);
}

// Some commands have several keyword sets, one for each component type, so the same column can
// mean a different keyword index from one component to the next. The index in the definition is
// shifted for this component, except for the special keywords, the type keyword itself and
// commands with a single set. Callers need the shifted index for database ids, but compare the
// unshifted one with the special keyword constants.
int SheetModel::KeywordForComponent(int keyword, int absolute) const
{
    const int command = m_config ? m_config->commandIndex : 0;
    if (keyword == kKeywordName || keyword == kKeyword9990 || keyword >= kKeyword9989)
        return keyword;
    if (GetBDLNumKeywordSets(command) <= 1 || keyword == BDLExpGetTypeCommandKeywordIdx(command))
        return keyword;
    return BDLExpGetCommandTypeOffsetKeywordIndex(command, keyword, absolute);
}

// ---- The name sheet ----

void SheetModel::LoadNameSheet()
{
    if (!m_nameRecords || m_nameRecords->empty())
        return;
    // The active and top-left cells are noted before the sheet is emptied, because setting the
    // sizes to 0 further down discards them. They are put back at the end, within the new size.
    int activeCol = 0, activeRow = 0, topCol = 0, topRow = 0;
    const bool hadActive = m_view.GetActiveCell(&activeCol, &activeRow);
    m_view.GetTopLeftCell(&topCol, &topRow);
    Busy wait(m_view);
    m_view.SetRedraw(false);
    // Only the records of components to be created are listed.
    m_nameRows.clear();
    // m_nameRows maps a sheet row to a record: row r shows record m_nameRows[r - 1]. With three
    // records of which the second is a duplicate, it holds 0 and 2, so row 2 shows the third
    // record.
    for (std::size_t i = 0; i < m_nameRecords->size(); ++i)
        if ((*m_nameRecords)[i].duplicateOf < 0)
            m_nameRows.push_back(int(i));
    m_view.ApplyFont();
    m_view.SetMaxCols(0);
    m_view.SetMaxRows(0);
    m_view.SetMaxCols(3);
    m_view.SetMaxRows(int(m_nameRows.size()));
    m_view.SetColHeadersShown(true);
    m_view.SetRowHeadersShown(true);
    m_view.SetFrozenCols(2);
    if (m_rowHeight > 0)
        m_view.SetRowHeightPx(kAllCells, m_rowHeight);
    m_view.SetNameSheetSizes();
    m_editsAllowed = EditHost().DetailedEditsAllowed();
    m_view.SetColours(kAllCells, kAllCells, {!m_editsAllowed, false, false, -1});
    const int lengths[] = {100, 32, 32};
    for (int c = 1; c <= 3; ++c) {
        m_view.SetTypeEdit(c, kAllCells, lengths[c - 1]);
        m_view.SetColHeaderText(c, ui(kControlGroup, kNameSheetTitles + c - 1));
    }
    for (int r = 1; r <= int(m_nameRows.size()); ++r) {
        // The row number is one-based and the map zero-based, hence r - 1. The reference stays
        // valid through the loop body, as the records are only read here.
        const BDLCreateRecord& record = (*m_nameRecords)[std::size_t(m_nameRows[std::size_t(r - 1)])];
        const char* type = GetComponentTypeName(record.command);
        // Six blanks a level show the depth of the record in the tree, so depth 2 puts 12 blanks
        // before the type name. A negative depth counts as 0; the cast to size_t would otherwise
        // ask for an enormous string.
        m_view.SetText(1, r, std::string(std::size_t(6 * std::max(record.depth, 0)), ' ') + (type ? type : ""));
        // A source reference is absolute and the name lookup wants the position within the
        // command, so the command's first reference is taken off. Records with no source leave the
        // cell empty.
        if (record.sourceReference > 0) {
            const char* source = Modax_GetComponentName(
                record.command, record.sourceReference - BDLExpGetFirstCommandReference(record.command));
            m_view.SetText(2, r, source ? source : "");
        }
        m_view.SetText(3, r, record.name);
    }
    m_view.SetLock(1, kAllCells, true);
    m_view.SetLock(2, kAllCells, true);
    m_view.SetTextTipsEnabled(true, 500);
    m_view.SetRedraw(true);
    if (topCol > 1 || topRow > 1)
        m_view.SetTopLeftCell(std::max(topCol, 1), std::max(topRow, 1));
    if (hadActive && activeCol <= m_view.MaxCols() && activeRow <= m_view.MaxRows())
        m_view.SetActiveCell(activeCol, activeRow);
}

// Returns 0 for a name that may be used, otherwise the index of the UI string that says why not,
// which CommitName passes straight to the message box. The tests run from the name alone, through
// the names in the model and the command names, to the other records of the list. The index lets
// IsDuplicateItemName tell the record being named from the rest.
int SheetModel::NameRefusal(const std::vector<BDLCreateRecord>& records, int index, const std::string& name)
{
    if (name.empty() || !HasAlphaNumericChar(name))
        return kNameWithoutLetter;
    if (BDLExpIsDuplicateUName(name.c_str(), -1) > 0)
        return kNameInUse;
    if (BDLExpIsCommandName(name.c_str()))
        return kNameIsCommand;
    if (IsDuplicateItemName(records, index, name))
        return kNameInList;
    return 0;
}

// Acts on the name column alone, the third, and ignores rows that map to no record. The name is
// trimmed before the tests, so blanks around it neither cause a refusal nor get stored. An
// accepted name is written to the record without a reload.
void SheetModel::CommitName(int col, int row)
{
    const int index = NameRecordOfRow(row);
    if (col != 3 || index < 0 || !m_nameRecords)
        return;
    const std::string name = trimmed(m_view.Value(col, row));
    const int refusal = NameRefusal(*m_nameRecords, index, name);
    if (refusal == 0) {
        (*m_nameRecords)[std::size_t(index)].name = name;
        return;
    }
    ShowMessageBox(ui(kControlGroup, refusal), programTitle(), mbox::kOk);
    // The name the record holds shows again.
    LoadNameSheet();
}

// ---- The component sheet ----

void SheetModel::LoadComponentSheet(int index, int reference)
{
    // The comparison must come before m_lastConfig and m_lastKey are overwritten below. When both
    // match, this is a reload of the same sheet, and the active cell, scroll position and sort
    // order are kept. Otherwise hadActive stays false and the view starts afresh.
    const bool sameLayout = index == m_lastConfig && m_definitionKey == m_lastKey;
    int activeCol = 0, activeRow = 0, topCol = 0, topRow = 0;
    const bool hadActive = sameLayout && m_view.GetActiveCell(&activeCol, &activeRow);
    if (sameLayout)
        m_view.GetTopLeftCell(&topCol, &topRow);

    const CSKQVSpread* definition = nullptr;
    const CSKQVSpreadConfig* config = nullptr;
    if (m_definitionKey == 0 || Formbook_GetSpread(&definition, m_definitionKey) == 0 || !definition)
        return;
    m_lastConfig = index;
    m_lastKey = m_definitionKey;
    if (Formbook_GetSpreadConfig(&config, m_definitionKey, index) == 0 || !config)
        return;
    m_definition = definition;
    m_config = config;
    m_configIndex = index;
    // The column pointer would refer into the configuration just replaced, so it is dropped
    // together with the cell information until a cell is made current again.
    m_column = nullptr;
    m_cell = {};

    Busy wait(m_view);
    // These go together: a range holds indexes into m_itemValues, and the non-editable marks
    // belong to cells about to be rebuilt. Clearing one without the others would leave ranges
    // pointing at the wrong values.
    m_ranges.clear();
    m_itemValues.clear();
    m_nonEditable.clear();
    m_numsAsText = GetINIInt("preferences", "SpreadNumsAsText", 0) != 0;
    m_transpose = config->orientation == kTranspose;

    // The components.
    const int command = config->commandIndex;
    const bool listMode = definition->listMode == kListAll;
    // Without list mode the sheet shows one component, the active one, or none when no reference
    // is active. In list mode the count from the reference list replaces this.
    int v = GetActiveBDLReference(command) > 0 ? 1 : 0;
    if (listMode) {
        Tamsel_ClearReferenceList();
        // A negative result means the list was full, with the count placed encoded as -v - 1. A
        // result of -201 therefore gives 200 components.
        v = Modax_CreateBDLReferenceList(command, config->typeFilter);
        if (v < 0)
            v = -v - 1; // the list filled up: the ones placed
    }
    m_componentCount = v;
    const int n = config->columns.GetSize();

    m_view.SetRedraw(false);
    m_view.ApplyFont();

    // The element count.
    int E = 1;
    // E is the number of entry lines one component takes, the largest need among the columns.
    // Columns spread over their elements count with their array size. For the other columns of an
    // upright sheet with a type above 10, the model is asked how many elements are defined, for
    // each listed component, or once with position -1 outside list mode.
    for (int k = 0; k < n; ++k) {
        const CSKQVSpreadCol& c = config->columns.GetAt(k);
        if (c.keywordType != 4 && c.keywordType != 14 && showsAllElements(c)) {
            E = std::max(E, c.arraySize);
        } else if (!m_transpose && c.keywordType > 10 && c.keywordIndex < kKeyword9989) {
            for (int p = listMode ? 0 : -1; p < (listMode ? v : 0); ++p) {
                const int position = listMode ? PositionInCommand(Tamsel_GetReferenceInList(p)) : -1;
                E = std::max(E, Modax_ArrayOrListMaxOrNumDefined(command, c.keywordIndex, 0, -1, 0, position, 0));
            }
        }
    }
    if (command == kTwoLineCommand)
        E = std::min(E, 2);
    // E must be at least 1, because it is used as a divisor when a cell's line is turned back into
    // an element.
    m_elementCount = std::max(E, 1);

    // Size and headers.
    // The lines hidden by the last load show again before the sheet is rebuilt.
    for (int c = 1; c <= m_view.MaxCols(); ++c)
        if (m_view.IsColHidden(c))
            m_view.SetColHidden(c, false);
    for (int r = 1; r <= m_view.MaxRows(); ++r)
        if (m_view.IsRowHidden(r))
            m_view.SetRowHidden(r, false);
    // Going through size 0 empties the sheet before it takes its new size, so nothing of the
    // former cells remains.
    m_view.SetMaxCols(0);
    m_view.SetMaxRows(0);
    if (m_transpose) {
        // There are E * v entry lines and n keyword lines. The 2 extra keyword lines are the
        // hidden SortKey and REFERENCE lines, which follow the visible ones in either orientation.
        m_view.SetMaxCols(E * v);
        m_view.SetMaxRows(n + 2);
        m_view.SetRowHeadersShown(true);
        m_view.SetColHeadersShown(config->headerType > 0);
        m_view.SetFrozenRows(std::min(config->frozenCount, n));
    } else {
        m_view.SetMaxCols(n + 2);
        m_view.SetMaxRows(E * v);
        m_view.SetColHeadersShown(true);
        m_view.SetRowHeadersShown(config->headerType > 0);
        m_view.SetFrozenCols(std::min(config->frozenCount, n));
    }
    if (m_rowHeight > 0)
        m_view.SetRowHeightPx(kAllCells, m_rowHeight);
    if (config->headerHeight > 0)
        m_view.SetHeaderRowHeightUnits(config->headerHeight);
    if (listMode || m_transpose)
        m_view.SetHeaderColWidthUnits(config->headerWidth);

    // Colours.
    m_editsAllowed = EditHost().DetailedEditsAllowed();
    m_view.SetColours(kAllCells, kAllCells, {!m_editsAllowed, true, false, 0});

    // Entry-line headers.
    const CSKQVSpreadHeader* header = nullptr;
    // A header type above 1 is the key of a header definition with its own texts, 1 numbers the
    // entry lines, and 0 leaves their headers hidden. In the upright sheet the texts repeat for
    // each component: with E = 3, the second text labels rows 2, 5, 8 and so on. The limits on the
    // text count guard against definitions with fewer texts than lines.
    if (config->headerType > 1 && Formbook_GetSpreadHeader(&header, config->headerType) && header) {
        const int texts = int(header->texts.size());
        if (m_transpose) {
            for (int c = 1; c <= E * v && c <= texts; ++c)
                m_view.SetColHeaderText(c, header->texts[c - 1]);
        } else {
            for (int p = 0; p < v; ++p)
                for (int e = 0; e < E && e < texts; ++e)
                    m_view.SetRowHeaderText(p * E + e + 1, header->texts[e]);
        }
    } else if (config->headerType == 1) {
        for (int i = 1; i <= E * v; ++i) {
            if (m_transpose)
                m_view.SetColHeaderText(i, std::to_string(i));
            else
                m_view.SetRowHeaderText(i, std::to_string(i));
        }
    }

    // Keyword lines: titles, widths, cell types, combo lists.
    m_sortOrders.resize(std::size_t(n + 2), 1);
    for (int k = 0; k < n; ++k) {
        const CSKQVSpreadCol& c = config->columns.GetAt(k);
        // GetSpecialEntries, called from BuildColumnList, reads the current column, so it must be
        // set before the list is built.
        m_column = &c;
        std::string title = c.title;
        // The unit label follows the title in brackets: a title "Height" with the label "ft"
        // becomes "Height (ft)". If the label cannot be had or is empty, the title stays as it is.
        if (c.unitsFlag && c.unitsIndex > 0) {
            std::string label;
            if (Modax_SetUnitsString(c.unitsIndex, label, -1) && !label.empty())
                title += " (" + label + ")";
        }
        const int lc = m_transpose ? kAllCells : k + 1;
        const int lr = m_transpose ? k + 1 : kAllCells;
        // In a transposed sheet the keywords are rows, so a width cannot belong to one keyword.
        // The width of the first definition column is applied to the whole sheet.
        if (m_transpose) {
            m_view.SetRowHeaderText(k + 1, title);
            if (k == 0)
                m_view.SetColWidthUnits(kAllCells, c.width);
        } else {
            m_view.SetColHeaderText(k + 1, title);
            m_view.SetColWidthUnits(k + 1, c.width);
        }
        // The word is compared in upper case, so its spelling in the definition may vary in case.
        // Words other than the two tested below set no cell type here, and FillCell writes such
        // cells with SetValue instead of SetText.
        const std::string word = [&] {
            std::string w = c.cellType;
            std::transform(w.begin(), w.end(), w.begin(), ::toupper);
            return w;
        }();
        if (word == "BUTTON") {
            m_view.SetTypeButton(lc, lr, std::string());
        } else if (word == "CHECK_BOX") {
            m_view.SetTypeCheckBox(lc, lr, "Dummy");
        } else if (!word.empty()) {
        } else if (c.keywordIndex == kKeywordName || c.keywordIndex == kKeywordValue ||
            c.keywordIndex == kKeywordType) {
            // For these text columns the decimals field serves as the length of the edit cell, the
            // same argument LoadNameSheet fills with 100 or 32.
            m_view.SetTypeEdit(lc, lr, c.decimals);
        } else if (isNumeric(c.keywordType)) {
            if (m_numsAsText)
                m_view.SetTypeEdit(lc, lr, 20);
            else
                m_view.SetTypeFloat(lc, lr, 11, c.decimals, -99999999.9, 999999999.9);
        } else if (isSymbol(c.keywordType) && c.editable) {
            BuildColumnList(c, k);
        } else {
            m_view.SetTypeEdit(lc, lr, 0);
        }
    }
    m_column = nullptr;

    // Cells; the SortKey and REFERENCE lines with the first column.
    for (int p = 0; p < v; ++p)
        for (int e = 0; e < E; ++e) {
            const int entry = p * E + e + 1;
            m_view.SetTypeFloat(ColOf(n, entry), RowOf(n, entry), 10, 4, -99999999.0, 999999999.0);
            m_view.SetFloat(ColOf(n, entry), RowOf(n, entry), 0);
            m_view.SetTypeInteger(ColOf(n + 1, entry), RowOf(n + 1, entry), 0, 9999999);
            m_view.SetInteger(ColOf(n + 1, entry), RowOf(n + 1, entry), p);
        }
    // The cells are filled after the cell types and combo lists are in place, because FillCell
    // picks combo items by index from the ranges made above.
    for (int k = 0; k < n; ++k) {
        const CSKQVSpreadCol& c = config->columns.GetAt(k);
        for (int p = 0; p < v; ++p)
            for (int e = 0; e < E; ++e)
                FillCell(c, k, p, e, p * E + e + 1);
        if (!c.editable) {
            if (m_transpose)
                m_view.SetLock(kAllCells, k + 1, true);
            else
                m_view.SetLock(k + 1, kAllCells, true);
        }
    }
    // The hidden lines.
    if (m_transpose) {
        m_view.SetRowHeaderText(n + 1, "SortKey");
        m_view.SetRowHeaderText(n + 2, "REFERENCE");
        m_view.SetRowHidden(n + 1, true);
        m_view.SetRowHidden(n + 2, true);
    } else {
        m_view.SetColHeaderText(n + 1, "SortKey");
        m_view.SetColHeaderText(n + 2, "REFERENCE");
        m_view.SetColHidden(n + 1, true);
        m_view.SetColHidden(n + 2, true);
    }
    m_view.SetTextTipsEnabled(true, 500);

    // The view: the remembered cells again, or a new layout.
    if (!sameLayout) {
        m_sortOrders.assign(std::size_t(n + 2), 1);
        m_sortLine = -1;
        m_selBlocks.clear();
    }
    m_view.SetRedraw(true);
    if (sameLayout && m_sortLine >= 0 && m_sortLine < n) {
        // The order last applied is the one before the stored next order.
        const int applied = m_sortOrders[std::size_t(m_sortLine)] == 1 ? 2 : 1;
        SortSheetBy(m_sortLine, applied);
    }
    if (sameLayout && (topCol > 1 || topRow > 1))
        m_view.SetTopLeftCell(std::max(topCol, 1), std::max(topRow, 1));
    if (hadActive && activeCol <= m_view.MaxCols() && activeRow <= m_view.MaxRows()) {
        m_view.SetActiveCell(activeCol, activeRow);
        MakeCurrent(activeCol, activeRow);
    } else {
        // With no cell to restore, the first becomes current. The jump to a component is made for
        // a new layout or an unscrolled sheet; after a reload of a scrolled one it would undo the
        // position just restored. A negative reference means the active component.
        MakeCurrent(1, 1);
        if (!sameLayout || (topCol <= 1 && topRow <= 1))
            GoToComponent(reference >= 0 ? reference : GetActiveBDLReference(command));
    }
}

void SheetModel::BuildColumnList(const CSKQVSpreadCol& c, int line)
{
    const int command = m_config->commandIndex;
    const int lc = m_transpose ? kAllCells : line + 1;
    const int lr = m_transpose ? line + 1 : kAllCells;
    // A component reference takes a list per cell (its own parent and what
    // may be chosen differ by component).
    if (c.keywordType == 10) {
        m_view.SetTypeComboBox(lc, lr, {"Undefined"});
        return;
    }
    const SpecialEntries special = GetSpecialEntries();
    CBDLSymTypeArray list;
    // Symbol types below 100 are loaded for the keyword and command, and the others by type alone.
    // Both ways fill the same list.
    if (c.symbolType < 100)
        BDLLoadSymbolList(&list, c.symbolType, true, c.keywordIndex, command, -1, 0, 0, true, false);
    else
        Modax32_LoadBDLSymbolTypeArray(list, c.symbolType, false);

    std::vector<std::string> texts;
    const ComboRange range = AddComboItems(line, -1, special, list, texts);
    // With nothing to offer, no range is added. RangeOf then finds nothing for this line, and
    // CommitCell leaves the model unchanged.
    if (texts.empty()) {
        m_view.SetTypeComboBox(lc, lr, {"Undefined"});
        return;
    }
    // No limit on the list's length: every item is offered.
    m_ranges.push_back(range);
    m_view.SetTypeComboBox(lc, lr, texts);
}

ComboRange SheetModel::AddComboItems(
    int line, int entry, const SpecialEntries& special, const CBDLSymTypeArray& list, std::vector<std::string>& texts)
{
    // The texts go to the view and the values to m_itemValues, in step, so item i of the combo has
    // the value at first + i. If the array held 5 values and Undefined plus three names are added,
    // the range is 5 to 8, and item 2 has value 7 of the array. An empty list gives last = first -
    // 1.
    ComboRange range;
    range.line = line;
    range.entryLine = entry;
    range.first = int(m_itemValues.size());
    range.command = special.command;
    auto add = [&](const std::string& text, long value) {
        texts.push_back(text);
        m_itemValues.push_back(value);
    };
    // The special entries come ahead of the names, Undefined foremost. FillCell depends on that:
    // it selects item 0 for an unset value if that item is Undefined.
    if (special.undefined)
        add(ui(kControlGroup, kUndefinedText), kItemUndefined);
    if (special.create)
        add(ui(kControlGroup, kCreateText), kItemCreate);
    if (special.library)
        add(ui(kControlGroup, kLibraryText), kItemLibrary);
    // Names beginning with '*' are the model's own and are never offered.
    for (int i = 0; i < list.GetSize(); ++i) {
        const CBDLSymbol* s = list.GetAt(i);
        if (s && !s->GetName().empty() && s->GetName()[0] != '*')
            add(s->GetName(), s->GetValue());
    }
    range.last = int(m_itemValues.size()) - 1;
    return range;
}

const ComboRange* SheetModel::RangeOf(int line, int entry) const
{
    // An entryLine of -1 marks a list shared by the whole keyword line; otherwise the range
    // belongs to one cell. The pointer returned goes into the m_ranges vector, so adding a range
    // or reloading the sheet may make it invalid.
    for (const ComboRange& r : m_ranges)
        if (r.line == line && (r.entryLine == entry || r.entryLine == -1))
            return &r;
    return nullptr;
}

void SheetModel::FillCell(const CSKQVSpreadCol& c, int line, int p, int e, int entry)
{
    const int col = ColOf(line, entry), row = RowOf(line, entry);
    const int command = m_config->commandIndex;
    const bool listMode = m_definition->listMode == kListAll;
    // A column bound to one array index shows it on the first line of the component, and the other
    // lines stay blank. With arrayIndex 2 and E = 3, e = 0 gives element 2, while e = 1 and e = 2
    // give -1 and are cleared.
    const int element = c.arrayIndex >= 0 ? (e == 0 ? c.arrayIndex : -1) : e;
    if (element < 0) {
        m_view.ClearData(col, row);
        return;
    }
    const int absolute = listMode ? Tamsel_GetReferenceInList(p) : GetActiveBDLReference(command);
    const int position = PositionInCommand(absolute);
    const bool face = !m_editsAllowed;
    if (command == kPlaceholder || c.keywordIndex == kPlaceholder) {
        m_view.SetColours(col, row, {face, false, false, StatusForColour(0)});
        m_view.SetText(col, row, "---");
        return;
    }
    const int keywordType = c.keywordType;
    // Another column may have made E larger than this column's own array. A column with arraySize
    // 1 in a sheet with E = 3 fills its first line and clears the next two. CommitCell repeats
    // nearly the same condition, so that nothing is written into such a blank line; change both
    // together.
    if (command != kParameterCommand && c.keywordIndex != kKeywordName && keywordType < 11 && keywordType != 4 &&
        keywordType != 14 && c.commandIndex2 <= 0 && c.arraySize <= element) {
        m_view.ClearData(col, row);
        return;
    }
    if (c.keywordIndex == kKeywordName) {
        if (element != 0) {
            m_view.ClearData(col, row);
            return;
        }
        // The name goes with the component and not with an element, so it stands on the first line
        // alone. A name that is not the user's to change is marked, and IsCellEditable then
        // refuses edits of it outside a batch.
        const char* name = Modax_GetComponentName(command, position);
        m_view.SetColours(col, row, {face, false, false, StatusForColour(5, command, 0)});
        m_view.SetText(col, row, name ? name : "");
        if (!EditHost().IsUserComponent(command, position))
            MarkCellNonEditable(col, row);
        return;
    }
    if ((keywordType == 4 || keywordType == 14) && element != 0)
        return;

    const int keyword = KeywordForComponent(c.keywordIndex, absolute);
    const long id = Modax_ComKeyArrToDBID(command, keyword, element);
    const bool user = EditHost().IsUserComponent(command, position);
    const SheetColours unavailable{true, false, true, 0};

    if (isNumeric(keywordType)) {
        float value = 0;
        int reserved = 0;
        int status = Modax_RetrieveFloat(id, value, reserved, position, keywordType);
        // A reserved value is a marker held in place of a number, so it must not be shown as one.
        // Kind 2 is shown as unavailable and locked against edits. Other kinds leave the cell
        // blank, unless a derived value can be had.
        int kind = reserved ? IsBDLReservedValue(value) : 0;
        // Not given, but following from values that are (a space's area).
        if ((status < 1 || kind != 0) && kind != 2)
            if (float derived = 0; const int computed = Modax_RetrieveDerivedFloat(id, derived, position)) {
                // The derived value takes over status and value, and kind is cleared so that the
                // code below shows it as an ordinary number. Unavailable values, kind 2, are kept
                // out of this.
                status = computed;
                kind = 0;
                value = derived;
            }
        if (status < 1 || kind != 0) {
            if (kind == 2) {
                m_view.SetColours(col, row, unavailable);
                if (m_numsAsText)
                    m_view.SetText(col, row, ui(kControlGroup, kUnavailableText));
                else
                    m_view.ClearData(col, row);
                MarkCellNonEditable(col, row);
            } else {
                m_view.ClearData(col, row);
            }
        } else {
            m_view.SetColours(col, row, {face, false, false, StatusForColour(status)});
            if (m_numsAsText) {
                std::string text;
                Modax_FloatToString(text, value, c.decimals, true);
                m_view.SetText(col, row, text);
            } else {
                m_view.SetFloat(col, row, value);
            }
        }
    } else if (isSymbol(keywordType) && c.editable && c.cellType.empty()) {
        const ComboRange* range = RangeOf(line, entry);
        if (keywordType == 10) {
            // The list of this cell.
            CBDLSymTypeArray list;
            BDLLoadSymbolList(&list, c.symbolType, true, c.keywordIndex, command, absolute, 0, 0, true, false);
            const SpecialEntries special = GetSpecialEntries();
            // A reference may always be cleared; the library is the column list's only.
            std::vector<std::string> texts;
            m_ranges.push_back(AddComboItems(line, entry, {true, special.create, false, special.command}, list, texts));
            m_view.SetTypeComboBox(col, row, texts);
            // The push_back may have moved the vector's storage, so the pointer taken before it
            // cannot be used any more. The range just added is the right one for this cell.
            range = &m_ranges.back();
        }
        long value = 0;
        int reserved = 0;
        const int status = Modax_RetrieveLong(id, value, reserved, position, keywordType, 1);
        float f = 0;
        int r2 = 0;
        // The integer read only tells that a reserved value is there. To learn which kind, the
        // value is read again as a float, the form IsBDLReservedValue takes.
        const int kind = reserved ? (Modax_RetrieveFloat(id, f, r2, position, 1), IsBDLReservedValue(f)) : 0;
        if (kind == 2) {
            // An unavailable value has no item in the list, so the combo becomes a plain edit cell
            // that can show the word.
            m_view.SetTypeEdit(col, row, 20);
            m_view.SetColours(col, row, unavailable);
            m_view.SetText(col, row, ui(kControlGroup, kUnavailableText));
            MarkCellNonEditable(col, row);
        } else if (status < 1 || kind != 0) {
            // The range check comes first because an empty range has no value to look at. If
            // Undefined heads the list it is selected; otherwise the combo is left with no choice.
            if (range && range->last >= range->first && m_itemValues[std::size_t(range->first)] == kItemUndefined) {
                m_view.SetColours(col, row, {face, false, false, StatusForColour(status)});
                m_view.SetComboIndex(col, row, 0);
            } else {
                m_view.ClearData(col, row);
            }
        } else {
            // The stored number is looked up among the values of this range, and the offset from
            // its start is the combo index. A value that is not on offer, such as a name beginning
            // with '*', leaves the cell cleared instead of showing a wrong item.
            int found = -1;
            if (range)
                for (int i = range->first; i <= range->last; ++i)
                    if (m_itemValues[std::size_t(i)] == value) {
                        found = i - range->first;
                        break;
                    }
            if (found >= 0) {
                m_view.SetColours(col, row, {face, false, false, StatusForColour(status)});
                m_view.SetComboIndex(col, row, found);
            } else {
                m_view.ClearData(col, row);
            }
        }
        if (!user)
            MarkCellNonEditable(col, row);
    } else {
        std::string text;
        int status = 0, reserved = 0;
        Modax_RetrieveStringAndStatus(
            id, text, status, reserved, keywordType, true, c.decimals, -1, position, true, nullptr);
        int kind = 0;
        if (reserved) {
            float f = 0;
            int r2 = 0;
            Modax_RetrieveFloat(id, f, r2, position, 1);
            kind = IsBDLReservedValue(f);
        }
        // An unset symbol reads as Undefined when its type refers to a component, and as blank
        // when it is a plain choice. Unavailable has its own text in either case.
        if (isSymbol(keywordType) && (status < 1 || kind != 0)) {
            text = kind == 2 ? ui(kControlGroup, kUnavailableText)
                             : (BDLExpGetCommandFromSymbolType(c.symbolType) > 0 ? ui(kControlGroup, kUndefinedText)
                                                                                 : std::string());
        } else if (status < 1) {
            text.clear();
        }
        // For this command the raw type number is replaced by a word: 0 and 1 have their own,
        // other numbers share a third. A value with status 5 is shown with four decimals, so 2.5
        // becomes 2.5000.
        if (command == kParameterCommand) {
            if (c.keywordIndex == kKeywordType) {
                const int word = std::atoi(text.c_str());
                text = ui(kControlGroup, word == 0 ? kParamNo : word == 1 ? kParamYes : kParamOther);
            } else if (c.keywordIndex == kKeywordValue && status == 5) {
                char buffer[64];
                std::snprintf(buffer, sizeof buffer, "%.4f", std::atof(text.c_str()));
                text = buffer;
            }
        }
        if (kind == 2)
            MarkCellNonEditable(col, row);
        m_view.SetColours(col, row, {kind == 2 ? true : face, false, kind == 2, StatusForColour(status)});
        if (!c.cellType.empty())
            m_view.SetValue(col, row, text);
        else
            m_view.SetText(col, row, text);
        if (!user)
            MarkCellNonEditable(col, row);
    }
    if (!user)
        MarkCellNonEditable(col, row);
}

// ---- Current cell ----

void SheetModel::SetCurrentColumn(int col, int row)
{
    if (m_definitionKey == 0 || !m_config) {
        m_column = nullptr;
        return;
    }
    const int index = m_transpose ? row - 1 : col - 1;
    if (col > 0 && row > 0 && index >= 0 && index < m_config->columns.GetSize())
        m_column = &m_config->columns.GetAt(index);
}

void SheetModel::UpdateCellInfo(int col, int row)
{
    m_cell = {};
    if (!m_definition || !m_config || !m_column || col < 1 || row < 1)
        return;
    const int entry = m_transpose ? col : row;
    // The division below needs a count of at least 1, also before a load has set one.
    const int E = std::max(m_elementCount, 1);
    m_cell.command = m_config->commandIndex;
    m_cell.keyword = m_column->keywordIndex;
    m_cell.listMode = m_definition->listMode == kListAll ? 1 : 0;
    // The list position is read from the REFERENCE line and not computed from the line number,
    // because after a sort the line no longer tells which component it shows. Outside list mode it
    // is -1, which AbsoluteReference ignores.
    m_cell.listPosition = m_cell.listMode ? ReferenceOfLine(entry) : -1;
    m_cell.symbolType = m_column->symbolType;
    const int e = (entry - 1) % E;
    m_cell.element = m_column->arrayIndex >= 0 ? (e == 0 ? m_column->arrayIndex : -1) : e;
    // The data status is asked for real keywords and elements alone. Names and the other special
    // keywords from kKeyword9989 up, as well as blank element lines, keep the default status.
    if (m_cell.command > 0 && m_cell.keyword >= 0 && m_cell.element >= 0 && m_cell.keyword < kKeyword9989) {
        const int absolute = AbsoluteReference(m_cell.listPosition);
        m_cell.dataStatus = BDLExpGetBDLDataType(
            m_cell.command, KeywordForComponent(m_cell.keyword, absolute), m_cell.element, absolute);
    }
}

bool SheetModel::IsCellEditable(int col, int row) const
{
    // While a batch is active the marks set by FillCell do not count. CommitCell still tests the
    // column's own editable flag, and CommitSpecial still asks the host whether the component is
    // the user's.
    return m_batchActive || m_nonEditable.count(long(col) * 1000 + row) == 0;
}

int SheetModel::StatusForColour(int status, int command, int keyword) const
{
    // A negative command or keyword stands for that of the current configuration and column. The
    // name and the two other special keywords yield -1, since they have no data status for the
    // view to colour by.
    if (command < 0 && m_config)
        command = m_config->commandIndex;
    if (keyword < 0 && m_column)
        keyword = m_column->keywordIndex;
    if (Modax_IsValidBDLCommand(command) &&
        (keyword == kKeywordName || keyword == kKeyword9989 || keyword == kKeyword9990))
        return -1;
    return status;
}

SpecialEntries SheetModel::GetSpecialEntries() const
{
    SpecialEntries special;
    if (!m_config || !m_column || !Modax_IsValidBDLCommand(m_config->commandIndex))
        return special;
    ModaxRequiredQuery query{m_config->commandIndex, m_column->keywordIndex, 0, -1, 0, 1};
    // Undefined is offered where the keyword may go without a value, and not for a parent, which a
    // component cannot be without. Create and library need a symbol type that refers to a command,
    // room for another component, and for the library at least one category.
    special.undefined = !Modax_DefaultEqualsRequired(query) && m_column->keywordIndex != kKeywordParent;
    special.command = BDLExpGetCommandFromSymbolType(m_column->symbolType);
    if (special.command > 0) {
        special.create = BDLExpCanCreateAnother(special.command) > 0;
        special.library = special.create && Kitbin_GetNumLibCategories(special.command) > 0;
    }
    return special;
}

// ---- Editing ----

void SheetModel::CommitCell(int col, int row, int status)
{
    SetCurrentColumn(col, row);
    if (!m_definition || !m_config || !m_column)
        return;
    // The column is copied because m_column can change before the work is done: creating a
    // component may reload the sheet, and a load resets the pointer. The text is read now for the
    // same reason.
    const CSKQVSpreadCol column = *m_column;
    const std::string text = m_view.Value(col, row);
    UpdateCellInfo(col, row);
    const int command = m_cell.command;
    const int element = m_cell.element;
    const int entry = m_transpose ? col : row;
    const int line = m_transpose ? row - 1 : col - 1;
    // While a batch lasts the values are written without evaluation: the
    // whole command is evaluated when the batch ends.
    DeferredHost deferred(EditHost());
    ps::PropertyEditHost& host = m_batchActive ? static_cast<ps::PropertyEditHost&>(deferred) : EditHost();
    bool committed = false;
    int reloadMessage = 0;

    // The common way out once the cell is known, for refusals as well as successes. The reload
    // makes the sheet show the model's value again, so a refused entry does not stay in the cell.
    auto finish = [&] {
        if (committed) {
            m_editsAllowed = host.DetailedEditsAllowed();
            // A new parent moves the component in the tree, and in the
            // geometry when the command has any.
            if (ps::ImmediateBDLProcessing() == 1 && m_cell.keyword == kKeywordParent) {
                // The refresh can lead back into this sheet. With loading off, GoToComponent
                // returns at once, so the selection is not moved while the commit is still at
                // work.
                m_loadingEnabled = false;
                EditFunnel().refreshAfter(Modax_CommandHasGeometry(command) != 0, true);
                m_loadingEnabled = true;
            }
        }
        if (reloadMessage)
            ShowMessageBox(ui(kControlGroup, reloadMessage), programTitle(), mbox::kOk);
        // Every cell shows again what the model holds.
        Reload();
    };

    if (!host.DetailedEditsAllowed()) {
        ShowMessageBox(ui(kFrameGroup, kEditsNotAllowed), ui(kFrameGroup, kEditCaption), mbox::kOk | mbox::kIconError);
        return finish();
    }
    if (!column.editable || element < 0 || !IsCellEditable(col, row))
        return finish();
    const int absolute = AbsoluteReference(m_cell.listPosition);
    const int position = PositionInCommand(absolute);
    const int keyword = KeywordForComponent(m_cell.keyword, absolute);
    if (m_cell.keyword == kKeywordName && element > 0)
        return finish();
    // A negative status means an ordinary entry and is stored as 5. Another status matters
    // together with a pasted expression, which then goes through CommitSpecial.
    const int store = status < 0 ? 5 : status;
    if (command != kParameterCommand && m_cell.keyword != kKeywordName && column.keywordType < 11 &&
        column.keywordType != 4 && column.keywordType != 14 && column.arraySize <= element)
        return finish();
    if (command == kParameterCommand && m_cell.keyword != kKeywordValue)
        return finish();
    if (column.keywordType == 4 && element > 0)
        return finish();

    ps::BDLCommitRequest request;
    // The id uses the keyword shifted for the component's type, while the tests on special
    // keywords use m_cell.keyword as the definition has it. The reference in the request is the
    // position within the command.
    request.databaseId = Modax_ComKeyArrToDBID(command, keyword, element);
    request.keywordType = column.keywordType;
    request.decimals = column.decimals;
    request.reference = position;
    request.keywordByType = true;

    m_inCommit = true;
    if (m_cell.keyword == kKeywordName) {
        // A new name: the references to the component follow it (they hold
        // the component, not its name). A refused name is said in a box.
        const auto first = text.find_first_not_of(' ');
        // Blanks are cut at both ends: for "  Zone 1 " the first kept character is 2 and the last
        // 7, so 7 - 2 + 1 = 6 characters remain. A text of blanks gives an empty name instead of
        // passing npos to substr.
        const std::string name =
            first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(' ') - first + 1);
        const char* current = Modax_GetComponentName(command, position);
        // An unchanged name is not committed, so leaving the cell without typing causes no model
        // change.
        if (command != kParameterCommand && name != (current ? current : "")) {
            request.databaseId = Modax_ComKeyArrToDBID(command, kKeywordName, 0);
            request.keywordType = ps::kLiteralKeywordType;
            request.text = name;
            committed = ps::CommitBDLValue(request, host).committed;
        }
    } else if (!isSymbol(column.keywordType)) {
        if (store != 5 && !m_pastedExpression.empty())
            committed = CommitSpecial(keyword, element, absolute, store, m_pastedExpression);
        else {
            request.text = text;
            // When numbers are shown as text, the view has no float to give and the text is
            // converted here. A blank text leaves hasNumber false, so it is not taken for the
            // number 0.
            if (isNumeric(column.keywordType) && m_numsAsText) {
                request.hasNumber = true;
                request.number = float(Modax_StringToFloat(text.c_str()));
                if (text.find_first_not_of(" ") == std::string::npos)
                    request.hasNumber = false;
            }
            const ps::CommitResult result = ps::CommitBDLValue(request, host);
            committed = result.committed;
        }
    } else {
        const ComboRange* range = RangeOf(line, entry);
        const int selected = m_view.ComboIndex(col, row);
        // The combo may have no selection, and the index must lie within the range before it is
        // used on m_itemValues. m_inCommit is cleared by hand, since this exit passes by the line
        // that does so at the end.
        if (!range || selected < 0 || range->first + selected > range->last) {
            m_inCommit = false;
            return finish();
        }
        const long value = m_itemValues[std::size_t(range->first + selected)];
        if (value == kItemCreate || value == kItemLibrary) {
            // A new component, named in the cell when one was made (the
            // creation may reload the sheet: nothing of the range is used
            // after it).
            const int target = range->command;
            // The && chain matters: the hook may be empty, so it is tested before it is called,
            // and it runs only when the command has room for another component. The last argument
            // tells it whether to take the component from the library.
            const bool created = target > 0 && BDLExpCanCreateAnother(target) > 0 && SheetCreateComponent() &&
                SheetCreateComponent()(target, m_window, value == kItemLibrary);
            if (created) {
                request.hasNumber = true;
                request.number = float(BDLComRefToSymbolIndex(target, -1, 0, -1, -1, -1));
                committed = ps::CommitBDLValue(request, host).committed;
            }
        } else if (value == kItemUndefined) {
            committed = CommitSpecial(keyword, element, absolute, 0, std::string());
        } else {
            bool ok = true;
            if (column.keywordType == 10) {
                // The value of a component reference is a symbol index. It is traced to its
                // command and from there to a reference, and a result below 1 means no such
                // component. The message is held back and shown by finish, while the model stays
                // as it was.
                const int target = GetBDLCommandFromSymbolIdx(int(value));
                const int ref = BDLExpGetRefFromComAndSym(target, int(value));
                if (ref < 1) {
                    ok = false;
                    reloadMessage = kBadReferenceText;
                }
            }
            if (ok) {
                request.hasNumber = true;
                request.number = float(value);
                committed = ps::CommitBDLValue(request, host).committed;
            }
        }
    }
    // Once one edit of the batch needs a geometry refresh the flag stays set, and later edits skip
    // the questions. EndBatchEditing reads it to choose the refresh and then clears it.
    if (committed && m_batchActive && !m_geometryRefresh)
        m_geometryRefresh = Modax_BDLComKeyRequiresGeometryRecalc(command, keyword) ||
            Modax_BDLComKeyRequiresGeometryRefresh(command, keyword) ||
            Modax_BDLComKeyRequiresDaylightGeometryRefresh(command, keyword);
    m_inCommit = false;
    finish();
}

// Handles what an ordinary commit does not: status 0 restores the default, another status stores
// the expression text with that status. Returns false, with the model's message shown if there is
// one, when the component is not the user's or nothing was stored. Otherwise the host's processing
// decides the result, and under a DeferredHost that is true.
bool SheetModel::CommitSpecial(int keyword, int element, int absolute, int status, const std::string& expression)
{
    const int command = m_config->commandIndex;
    ps::PropertyEditHost& host = EditHost();
    const int position = PositionInCommand(absolute);
    if (!host.IsUserComponent(command, position))
        return false;
    int stored = 0;
    if (status == 0) {
        // Back to the default: the reserved value with data status 0.
        stored = RestoreBDLDefault(Modax_ComKeyArrToDBID(command, keyword, element), absolute);
    } else {
        stored = BDLSetData(command, keyword, expression.c_str(), absolute, 0, ps::ImmediateBDLProcessing(), element,
            status, 0, 0, int(expression.size()), 0, 1, 1, 1);
    }
    if (stored == 0) {
        const std::string message = ps::LatestBDLErrorText();
        if (!message.empty())
            ShowMessageBox(message, ui(kFrameGroup, kEditCaption), mbox::kOk | mbox::kIconError);
        return false;
    }
    return host.ProcessBDLModifications();
}

void SheetModel::BeginBatchEditing()
{
    SetCurrentColumn(1, 1);
    if (!m_definition || m_batchActive)
        return;
    // Only sheets of these two key types are edited in batches; for others the call changes
    // nothing. The modification record is reset before immediate processing is switched off, so
    // the batch begins with an empty one.
    if (m_definition->keyType == kKeyTypePair || m_definition->keyType == kKeyTypeTriplet) {
        BDLExpResetModStruct();
        ps::ImmediateBDLProcessing() = 0;
        m_batchActive = true;
    }
}

void SheetModel::EndBatchEditing()
{
    if (!m_batchActive)
        return;
    // Immediate processing and the batch flag are put back before the evaluation, so the model and
    // EditHost work in the normal way again. The evaluation of the whole command makes up for what
    // the single edits left out.
    ps::ImmediateBDLProcessing() = 1;
    m_batchActive = false;
    if (m_config) {
        Busy wait(m_view);
        const int command = m_config->commandIndex;
        BDLExpEvaluateEntireCommand(command, GetActiveBDLReference(command), 1, 1, 1, 0);
        ps::PropertyEditHost& host = EditHost();
        // The refresh follows only if the processing succeeded. Edits that touched geometry take
        // the wider refresh through the funnel, and others the host's own.
        if (host.ProcessBDLModifications()) {
            if (m_geometryRefresh)
                EditFunnel().refreshAfter(true, false);
            else
                host.RefreshAfterBDLModifications();
        }
    }
    m_geometryRefresh = false;
}

// ---- Sorting and selection ----

double SheetModel::SortKeyOfText(const std::string& text, const std::string& unavailable, int order)
{
    // Blank and unavailable texts get keys outside the usual range of values, chosen by order so
    // that they rank last both ways. The text is expected trimmed, as SortSheetBy passes it;
    // blanks alone would not count as empty.
    if (text.empty())
        return order == 1 ? kSortBlankAscending : kSortBlankDescending;
    if (text == unavailable)
        return order == 1 ? kSortUnavailableAscending : kSortUnavailableDescending;
    return Modax_StringToFloat(text.c_str());
}

void SheetModel::SortSheetBy(int line, int order)
{
    if (!m_config || line < 0 || line >= m_config->columns.GetSize())
        return;
    const CSKQVSpreadCol& c = m_config->columns.GetAt(line);
    const int n = m_config->columns.GetSize();
    const int entries = m_elementCount * m_componentCount;
    int keyLine = line;
    // With numbers shown as text the cells would compare as text, and "10" would come before "9".
    // Their numeric values are therefore written to the hidden SortKey line, which follows the
    // keyword lines at index n, and the sheet is sorted by that. Other columns are sorted by their
    // own cells. The view counts lines from 1, hence keyLine + 1.
    if (m_numsAsText && c.keywordIndex != kKeywordName && c.keywordIndex != kKeywordValue &&
        c.keywordIndex != kKeywordType && isNumeric(c.keywordType)) {
        const std::string unavailable = ui(kControlGroup, kUnavailableText);
        for (int entry = 1; entry <= entries; ++entry) {
            const std::string text = trimmed(m_view.Text(ColOf(line, entry), RowOf(line, entry)));
            m_view.SetFloat(ColOf(n, entry), RowOf(n, entry), SortKeyOfText(text, unavailable, order));
        }
        keyLine = n;
    }
    m_view.Sort(m_transpose, keyLine + 1, order == 1);
}

void SheetModel::SortByLine(int line)
{
    if (!m_config || !m_definition || m_definition->listMode != kListAll || line < 0 ||
        line >= m_config->columns.GetSize())
        return;
    int activeCol = 0, activeRow = 0;
    const bool hasActive = m_view.GetActiveCell(&activeCol, &activeRow);
    const int activeEntry = m_transpose ? activeCol : activeRow;
    const int activeRef = hasActive ? ReferenceOfLine(activeEntry) : -1;
    const int entries = m_elementCount * m_componentCount;
    std::vector<int> before(std::size_t(entries + 1), -1);
    // The component of each entry line is noted before the sort, with index 0 unused so that the
    // array follows the one-based lines. Comparing it with the same list afterwards shows where a
    // line went.
    for (int entry = 1; entry <= entries; ++entry)
        before[std::size_t(entry)] = ReferenceOfLine(entry);

    m_sortLine = line;
    short& order = m_sortOrders[std::size_t(line)];
    // order is a reference into m_sortOrders, so its value is saved before it is switched. The
    // first sort of a line applies 1, ascending, and stores 2 for the next. LoadComponentSheet
    // relies on this to work out which order is in force.
    const int applied = order;
    order = order == 1 ? 2 : 1;
    SortSheetBy(line, applied);

    std::vector<int> after(std::size_t(entries + 1), -1);
    for (int entry = 1; entry <= entries; ++entry)
        after[std::size_t(entry)] = ReferenceOfLine(entry);
    auto newLineOf = [&](int reference) {
        for (int entry = 1; entry <= entries; ++entry)
            if (after[std::size_t(entry)] == reference)
                return entry;
        return -1;
    };
    if (!m_selBlocks.empty()) {
        for (SheetBlock& b : m_selBlocks) {
            const int first = m_transpose ? b.col : b.row;
            const int last = m_transpose ? b.col2 : b.row2;
            // Blocks of one entry line follow their component to its new place. A block over
            // several lines, or over the whole sheet, has no single component to follow and stays
            // where it is.
            if (first == last && first >= 1 && first <= entries) {
                const int moved = newLineOf(before[std::size_t(first)]);
                if (moved > 0) {
                    (m_transpose ? b.col : b.row) = moved;
                    (m_transpose ? b.col2 : b.row2) = moved;
                }
            }
        }
        RestoreSelBlocks(false);
    }
    if (hasActive && activeRef >= 0) {
        const int moved = newLineOf(activeRef);
        if (moved > 0)
            m_view.SetActiveCell(m_transpose ? moved : activeCol, m_transpose ? activeRow : moved);
    }
}

void SheetModel::GoToComponent(int reference)
{
    // A negative reference means there is nothing to go to. With loading switched off, as during a
    // paste or a refresh after a new parent, the selection must stay where it is.
    if (!m_config || reference < 0 || !m_loadingEnabled)
        return;
    const int entries = m_elementCount * m_componentCount;
    const bool listMode = m_definition && m_definition->listMode == kListAll;
    for (int entry = 1; entry <= entries; ++entry) {
        const int v = ReferenceOfLine(entry);
        // The REFERENCE line gives a list position, which is turned into an absolute reference
        // before the comparison, so the search works in a sorted sheet too. The first matching
        // line is selected whole, made active and scrolled into view.
        const int absolute = listMode ? Tamsel_GetReferenceInList(v) : GetActiveBDLReference(m_config->commandIndex);
        if (absolute == reference) {
            m_view.ClearSelection();
            SheetBlock block = m_transpose ? SheetBlock{entry, kAllCells, entry, kAllCells}
                                           : SheetBlock{kAllCells, entry, kAllCells, entry};
            m_selBlocks = {block};
            m_view.SetMultiSelBlocks(m_selBlocks);
            int col = 1, row = 1;
            // The active cell keeps its place across the keyword lines, and only the entry line
            // changes. If no cell is active, the starting values of 1 apply.
            m_view.GetActiveCell(&col, &row);
            m_view.SetActiveCell(m_transpose ? entry : std::max(col, 1), m_transpose ? std::max(row, 1) : entry);
            m_view.ShowCell(m_transpose ? entry : 1, m_transpose ? 1 : entry);
            return;
        }
    }
}

void SheetModel::RestoreSelBlocks(bool repaint)
{
    m_view.SetMultiSelBlocks(m_selBlocks);
    if (repaint)
        m_view.RepaintSoon();
}

std::optional<SheetQuickMenu> SheetModel::QuickMenu(int col, int row) const
{
    if (!m_config || !m_column)
        return std::nullopt;
    SheetQuickMenu menu;
    menu.itemHelpId = m_column->helpId;
    menu.topicHelpId = m_column->topicHelpId;
    // Relies on m_cell and m_column, so the cell has to be made current before the menu is asked
    // for. The arguments col and row serve only to test whether the cell may be edited.
    const int absolute = AbsoluteReference(m_cell.listPosition);
    const int keyword = KeywordForComponent(m_cell.keyword, absolute);
    // A blank element line has element -1; the id is then formed for element 0.
    menu.databaseId = Modax_ComKeyArrToDBID(m_cell.command, keyword, std::max(m_cell.element, 0));
    const int position = PositionInCommand(absolute);
    menu.element = short(position >= 0 ? position : -1);
    menu.canRestore = IsRealCommandKeyword(m_cell.command, keyword) && IsCellEditable(col, row) ? 1 : 0;
    menu.reserved9 = m_column->symbolType > 0 && BDLExpGetCommandFromSymbolType(m_column->symbolType) > 0 ? 1 : 0;
    menu.label = m_column->quickText;
    menu.passOnFirst = m_column->decimals;
    return menu;
}

// ---- Clipboard ----

long SheetModel::CurrentColumnId(int keyword) const
{
    // A column of all elements stands for the whole keyword.
    return Modax_ComKeyArrToDBID(
        m_config->commandIndex, keyword, m_column->arrayIndex < 0 ? 999 : m_column->arrayIndex);
}

bool SheetModel::WalkCells(
    int col0, int row0, int cols, int rows, const std::function<bool(int col, int row, int r, int c)>& visit)
{
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const int col = col0 + c, row = row0 + r;
            // The visitor may rely on m_column and m_cell describing the cell it is given. Cells
            // are visited row by row, the order in which CopyCells stores them and PasteCells
            // looks them up. A visitor returning false ends the walk, and the last visited cell
            // stays current.
            MakeCurrent(col, row);
            if (!visit(col, row, r, c))
                return false;
        }
    return true;
}

int SheetModel::CopyCells()
{
    if (!m_config)
        return 0;
    // The former copy is dropped first. If this one fails, m_copiedCols stays 0, and PasteCells
    // asks for a copy instead of pasting old cells.
    m_copied.clear();
    m_copiedCols = 0;
    int c0 = 0, r0 = 0, c1 = 0, r1 = 0;
    const std::vector<SheetBlock> blocks = m_view.MultiSelBlocks();
    if (!blocks.empty()) {
        SheetBlock b = blocks.front();
        // A block of whole rows or columns carries kAllCells in place of numbers, which is widened
        // here to the real first and last line.
        c0 = b.col == kAllCells ? 1 : b.col;
        c1 = b.col2 == kAllCells ? m_view.MaxCols() : b.col2;
        r0 = b.row == kAllCells ? 1 : b.row;
        r1 = b.row2 == kAllCells ? m_view.MaxRows() : b.row2;
        // The hidden lines are the sheet's own, not the person's.
        const int n = m_config->columns.GetSize();
        if (m_transpose)
            r1 = std::min(r1, n);
        else
            c1 = std::min(c1, n);
        if (c0 > c1)
            std::swap(c0, c1);
        if (r0 > r1)
            std::swap(r0, r1);
    } else if (m_view.GetActiveCell(&c0, &r0)) {
        c1 = c0;
        r1 = r0;
    } else {
        ShowMessageBox("Please select a cell or group of cells to copy.", programTitle(), mbox::kOk);
        return 0;
    }
    SheetClipBlock block;
    block.rows = r1 - r0 + 1;
    block.cols = c1 - c0 + 1;
    // Collects one record for each cell, keeping it in m_copied and serialised in the clipboard
    // block. A false from the visitor abandons the copy, so nothing reaches the clipboard unless
    // the walk is complete.
    const bool copied = WalkCells(c0, r0, block.cols, block.rows, [&](int col, int row, int, int) {
        auto cell = std::make_unique<CQVBDLSpreadCellData>();
        if (m_column) {
            const int absolute = AbsoluteReference(m_cell.listPosition);
            const int keyword = KeywordForComponent(m_column->keywordIndex, absolute);
            // The id is formed in the same way when pasting, so equal ids mean that source and
            // target are the same keyword and array index. Paste then skips the type checks and
            // may carry over expressions or defaults.
            cell->databaseId = std::int32_t(CurrentColumnId(keyword));
            cell->component = absolute;
            cell->keywordType = m_column->keywordType;
            cell->dataStatus = m_cell.dataStatus;
            if (cell->dataStatus >= 11 && cell->dataStatus <= 15) {
                ShowMessageBox("Compliance data cannot be copied.", programTitle(), mbox::kOk);
                return false;
            }
            const int element = std::max(m_cell.element, 0);
            if (cell->dataStatus >= 2 && cell->dataStatus <= 14 && cell->dataStatus % 2 == 0) {
                std::vector<char> buffer(4096, '\0');
                if (TamselGetExpressionText(m_config->commandIndex, keyword, element, absolute, buffer.data()) > 0)
                    cell->expression = buffer.data();
            }
            if (isNumeric(m_column->keywordType)) {
                double d = 0;
                if (m_numsAsText)
                    cell->value = float(Modax_StringToFloat(m_view.Text(col, row).c_str()));
                else if (m_view.GetFloat(col, row, &d))
                    cell->value = float(d);
            } else if (isSymbol(m_column->keywordType)) {
                // The combo index is turned back into the stored value through the range.
                // Undefined has no value to carry, so it is recorded as status 0, which a paste
                // into the same keyword answers by restoring the default.
                const ComboRange* range = RangeOf(m_transpose ? row - 1 : col - 1, m_transpose ? col : row);
                const int index = m_view.ComboIndex(col, row);
                if (range && index >= 0 && range->first + index <= range->last) {
                    const long value = m_itemValues[std::size_t(range->first + index)];
                    if (value == kItemUndefined)
                        cell->dataStatus = 0;
                    else
                        cell->value = float(value);
                }
            }
        }
        // The text as shown is kept beside the value, because the paste writes texts and finds
        // combo items by comparing them.
        cell->text = m_view.Text(col, row);
        block.cells.push_back({cell->text, cell->Serialize()});
        m_copied.push_back(std::move(cell));
        return true;
    });
    if (!copied) {
        m_copied.clear();
        return 0;
    }
    m_copiedCols = block.cols;
    m_view.PutOnClipboard(block);
    return 1;
}

int SheetModel::PasteCells()
{
    if (!m_config)
        return 1;
    if (m_copiedCols == 0) {
        ShowMessageBox(
            "Please select a cell or group of cells to copy before trying to paste.", programTitle(), mbox::kOk);
        return 1;
    }
    int activeCol = 0, activeRow = 0;
    if (!m_view.GetActiveCell(&activeCol, &activeRow))
        return 1;
    const std::optional<SheetClipBlock> block = m_view.ClipboardBlock();
    if (!block)
        return 1;
    // Every record is read before anything is written: one malformed record
    // refuses the paste whole.
    std::vector<std::unique_ptr<CQVBDLSpreadCellData>> cells;
    for (const SheetClipCell& r : block->cells) {
        auto cell = CQVBDLSpreadCellData::Deserialize(r.data);
        if (!cell)
            return 1;
        cells.push_back(std::move(cell));
    }
    m_copied = std::move(cells);
    m_copiedCols = block->cols;

    const int n = m_config->columns.GetSize();
    const int lastCol = m_transpose ? m_view.MaxCols() : std::min(m_view.MaxCols(), n);
    const int lastRow = m_transpose ? std::min(m_view.MaxRows(), n) : m_view.MaxRows();
    // The block is cut off at the edge of the sheet and before the hidden lines. Four copied rows
    // pasted at row 9 of 10 leave min(4, 10 - 9 + 1) = 2.
    const int rows = std::min(block->rows, lastRow - activeRow + 1);
    const int cols = std::min(block->cols, lastCol - activeCol + 1);
    if (rows <= 0 || cols <= 0)
        return 1;

    auto source = [&](int r, int c) -> const CQVBDLSpreadCellData& {
        // Cells lie row by row with the width of the copied block, so the unclipped block->cols
        // must be used here. With 3 columns, row 1 and column 2 give index 5; using the clipped
        // width would pick the wrong cells.
        return *m_copied[std::size_t(r * block->cols + c)];
    };
    auto title = [&](int col, int row) { return m_transpose ? m_view.RowHeaderText(row) : m_view.ColHeaderText(col); };

    // Each cell of the keyword lines inside the sheet, current, with its source.
    auto walkPaste = [&](const std::function<void(int col, int row, const CQVBDLSpreadCellData& s)>& visit) {
        WalkCells(activeCol, activeRow, cols, rows, [&](int col, int row, int r, int c) {
            if (m_column)
                visit(col, row, source(r, c));
            return true;
        });
    };

    // The check pass.
    bool failed = false;
    // This pass only reads. A single failing cell stops the paste before a value is written, so
    // the model is not left half changed by an error that could be found beforehand.
    walkPaste([&](int col, int row, const CQVBDLSpreadCellData& s) {
        const auto fail = [&](const std::string& text) {
            ShowMessageBox(text, programTitle(), mbox::kOk);
            failed = true;
        };
        if (!IsCellEditable(col, row) || !m_column->editable) {
            fail(formatted("Entry for %s has been set to not be editable.\nAborting Paste.", title(col, row)));
            return;
        }
        const int absolute = AbsoluteReference(m_cell.listPosition);
        const int keyword = KeywordForComponent(m_column->keywordIndex, absolute);
        const long target = CurrentColumnId(keyword);
        const int sourceKeyword = Modax_DBIDToKeyword(s.databaseId);
        // Source and target are the same keyword, so type and range need no test. What remains to
        // refuse is compliance data and a name pasted over a name, since names must differ between
        // components.
        if (target == s.databaseId) {
            if (m_cell.dataStatus >= 11 && m_cell.dataStatus <= 15)
                fail("Compliance data cannot be paste into");
            else if (s.keywordType == 0 && sourceKeyword == kKeywordName)
                fail("Cannot copy a component name to another component name.");
            return;
        }
        const bool sourceSymbol = isSymbol(s.keywordType), targetSymbol = isSymbol(m_column->keywordType);
        const bool sourceNumber = isNumeric(s.keywordType), targetNumber = isNumeric(m_column->keywordType);
        const bool sourceText = IsStringKeywordType(s.keywordType, sourceKeyword, true);
        const bool targetText = IsStringKeywordType(m_column->keywordType, m_column->keywordIndex, true);
        // A source of a known kind must meet a target of the same kind. A source that is none of
        // the three passes this test.
        if ((sourceSymbol && !targetSymbol) || (sourceNumber && !targetNumber) || (sourceText && !targetText)) {
            fail(formatted("Datatype for %s does not match the datatype being pasted.", title(col, row)));
            return;
        }
        if (targetNumber) {
            // The range is checked against the keyword as shifted for the target component's type,
            // so the same number may be accepted for one component and refused for another.
            float limit = 0;
            if (Modax_RangeCheck(keyword, s.value, limit) != 0) {
                fail(formatted("Numeric data pasted into %s is out of range.", title(col, row)));
                return;
            }
        }
        if (sourceSymbol && s.dataStatus != 0 && s.value > 0 &&
            BDLExpGetSymbolTypeOfCommand(GetBDLCommandFromSymbolIdx(int(s.value))) != m_column->symbolType &&
            m_column->keywordType == 10) {
            fail("Symbols can only be paste to the same symbol type.");
            return;
        }
        if (sourceKeyword == kKeywordName && m_column->keywordIndex == kKeywordName)
            fail("Cannot copy a component name to another component name.");
    });
    if (failed)
        return 1;

    // The write pass: one batch of edits, processed once at its end.
    ps::PropertyEditHost& host = EditHost();
    DeferredHost batch(host);
    // From here EditHost returns the deferring host, so the commits below write their values
    // without processing each one. The pointer refers to a local object and has to be replaced
    // before this method returns.
    m_host = &batch;
    const bool wasLoading = m_loadingEnabled;
    m_loadingEnabled = false; // one reload at the end
    // A value the model refuses is listed with its message, once at the end.
    std::vector<std::string> refused;
    std::string cellName;
    {
        // While this handler lives, message boxes raised by the commits are turned into lines of
        // the refused list and answered with OK. It ends with the enclosing braces, so the summary
        // at the end appears as a real box.
        talvane::common::ScopedMessageBoxHandler collect([&](const MessageBoxRequest& request) {
            refused.push_back(cellName + ": " + request.text);
            return reply::kOk;
        });
        walkPaste([&](int col, int row, const CQVBDLSpreadCellData& s) {
            const int entry = m_transpose ? col : row;
            const char* name = Modax_GetComponentName(
                m_config->commandIndex, PositionInCommand(AbsoluteReference(ReferenceOfLine(entry))));
            // Set before the cell is written, since the handler puts it in front of whatever
            // message the write produces.
            cellName = std::string(name ? name : "") + " / " + title(col, row);
            if (m_view.IsCombo(col, row)) {
                // The item whose text is the source's, exactly.
                int found = -1;
                const ComboRange* range = RangeOf(m_transpose ? row - 1 : col - 1, m_transpose ? col : row);
                if (range)
                    for (int i = 0; i <= range->last - range->first; ++i) {
                        // The items are tried one after the other by selecting them and reading
                        // back the shown text. On a match the combo is left on that item, which is
                        // the one CommitCell then reads.
                        m_view.SetComboIndex(col, row, i);
                        if (m_view.Text(col, row) == s.text) {
                            found = i;
                            break;
                        }
                    }
                if (found < 0) {
                    m_view.ClearData(col, row);
                    return;
                }
            } else if (!m_view.SetText(col, row, s.text)) {
                refused.push_back(cellName + ": \"" + s.text + "\" does not fit this cell.");
                return;
            }
            const int absolute = AbsoluteReference(m_cell.listPosition);
            const int keyword = KeywordForComponent(m_column->keywordIndex, absolute);
            const long target = CurrentColumnId(keyword);
            const bool same = target == s.databaseId;
            // With these statuses the source held no entry of its own to carry over, so the target
            // is set back to its default instead of receiving the shown value as a fixed entry.
            if (same &&
                (s.dataStatus == 1 || s.dataStatus == 2 || s.dataStatus == 7 || s.dataStatus == 8 ||
                    s.dataStatus == 0)) {
                RestoreBDLDefault(
                    Modax_ComKeyArrToDBID(m_config->commandIndex, keyword, std::max(m_cell.element, 0)), absolute);
                return;
            }
            const bool expression = same && !s.expression.empty() &&
                (s.dataStatus == 4 || s.dataStatus == 6 || s.dataStatus == 10 || s.dataStatus == 12 ||
                    s.dataStatus == 14);
            // An expression is carried over between cells of the same keyword only. It travels
            // through m_pastedExpression with status 6, which leads CommitCell to CommitSpecial; a
            // plain value goes in as status 5. The member is cleared after the commit so that the
            // next cell cannot pick it up.
            m_pastedExpression = expression ? s.expression : std::string();
            CommitCell(col, row, expression ? 6 : 5);
            m_pastedExpression.clear();
        });
    }
    // The former host comes back before the local one goes out of scope. If it was the sheet's
    // own, m_host returns to null, the state in which EditHost falls back on m_ownHost.
    m_host = (&host == m_ownHost.get()) ? nullptr : &host;
    m_loadingEnabled = wasLoading;
    // The processing held back during the writes is done once here, after loading is enabled
    // again, and the reload then shows what the model accepted. The list of refused cells comes
    // last, over the finished sheet.
    host.ProcessBDLModifications();
    if (ps::ImmediateBDLProcessing() == 1)
        host.RefreshAfterBDLModifications();
    Reload();
    if (!refused.empty()) {
        std::string text = "These cells were not pasted:";
        for (const std::string& line : refused)
            text += "\n" + line;
        ShowMessageBox(text, programTitle(), mbox::kOk | mbox::kIconError);
    }
    return 1;
}

// ---- Text tips ----

std::string SheetModel::TipText(int col, int row) const
{
    if (!m_definition || !m_config || GetINIInt("preferences", "ShowToolTips", 1) == 0)
        return {};
    const int line = m_transpose ? row - 1 : col - 1;
    const int entry = m_transpose ? col : row;
    if (line < 0 || line >= m_config->columns.GetSize() || entry < 1)
        return {};
    const CSKQVSpreadCol& c = m_config->columns.GetAt(line);
    std::string text = " " + c.title;
    const int E = std::max(m_elementCount, 1);
    const int e = (entry - 1) % E;
    // The tip may be for a cell that is not the current one, so its element and component are
    // worked out here by the same rule as in UpdateCellInfo, and m_cell is left alone.
    const int element = c.arrayIndex >= 0 ? (e == 0 ? c.arrayIndex : -1) : e;
    const bool listMode = m_definition->listMode == kListAll;
    const int absolute = AbsoluteReference(listMode ? ReferenceOfLine(entry) : -1);
    const int keyword = KeywordForComponent(c.keywordIndex, absolute);
    if (c.keywordIndex != 0 && c.keywordIndex < kKeyword9989 && element >= 0) {
        const int status = BDLExpGetBDLDataType(m_config->commandIndex, keyword, element, absolute);
        // The status text is shown unless the preference turns it off, while the keyword name
        // below needs its preference turned on. Both are left out for blank element lines and
        // special keywords, whose tip is just the title.
        if (status >= -998 && GetINIInt("preferences", "ShowDataStatusInToolTip", 1) != 0) {
            const char* statusText = GetDataStatusText(status, true);
            text += std::string(" - ") + (statusText ? statusText : "");
        }
        if (GetINIInt("preferences", "ShowBDLComKeyInToolTip", 0) != 0) {
            std::string name;
            Modax_AppendComKeyString(Modax_ComKeyArrToDBID(m_config->commandIndex, keyword, element), name);
            text += " - " + name;
        }
    }
    text += " ";
    return text;
}
