#include "platform/spread/Spread.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QHelpEvent>
#include <QMimeData>
#include <QToolTip>

#include <algorithm>
#include <numeric>

namespace talvane {

// The application object must exist before a sheet is built, because the focus signal is connected
// to it here. That signal reports focus changes of the whole application, so the slot has to sort
// out the ones that concern this sheet.
TSpread::TSpread(QWidget* parent) : CGridCtrl(1, 1, 1, 1, parent)
{
    SetDefaultCellType(TALVANE_RUNTIME_CLASS(CGridCellEdit));
    SetFixedRowSelection(false);
    SetFixedColumnSelection(false);
    connect(qApp, &QApplication::focusChanged, this, &TSpread::OnApplicationFocusChanged);
}

TSpread::~TSpread() = default;

// ---- Cells named by arguments -----------------------------------------------------------

template <class F> bool TSpread::ForCells(int col, int row, F f) const
{
    // SS_ALL means the data lines without the header: with 4 columns it gives 1 to 3, while 0 has
    // to be named to reach a header. On a sheet with headers alone it gives the range 1 to 0,
    // which the c0 > c1 test turns into false.
    const int cols = GetColumnCount();
    const int rows = GetRowCount();
    const int c0 = col == SS_ALL ? 1 : col, c1 = col == SS_ALL ? cols - 1 : col;
    const int r0 = row == SS_ALL ? 1 : row, r1 = row == SS_ALL ? rows - 1 : row;
    // The whole address is checked before the first call of f, so a bad one changes no cell.
    if (c0 < 0 || r0 < 0 || c1 >= cols || r1 >= rows || c0 > c1 || r0 > r1)
        return false;
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c)
            f(c, r);
    return true;
}

// Gives null when the cell is missing or of another class, so callers use it both as a type test
// and as access. It also matches classes derived from T, unlike the exact comparison in SetType
// and GetCellType.
template <class T> T* TSpread::CellAs(int col, int row) const { return dynamic_cast<T*>(GetCell(row, col)); }

template <class T>
bool TSpread::SetType(int col, int row, const CRuntimeClass* cls, const std::function<void(T*)>& setup)
{
    // The result speaks of the address alone: true means that the range was valid and was walked
    // through.
    return ForCells(col, row, [&](int c, int r) {
        CGridCellBase* cell = GetCell(r, c);
        // A cell of exactly this class keeps its value; another becomes one.
        if (!cell || cell->GetRuntimeClass() != cls) {
            auto* self = const_cast<TSpread*>(this);
            if (!self->SetCellType(r, c, cls))
                return;
            // Fetched again because an object cannot change its class: the pointer from before
            // does not lead to the new cell.
            cell = GetCell(r, c);
        }
        // The cast needs no check, since the cell now has the class cls, which callers pass to
        // match T. The setup also runs on cells that already had the class, so a repeated call
        // updates their limits or list.
        setup(static_cast<T*>(cell));
        InvalidateCellRect(r, c);
    });
}

// ---- Size and headers -------------------------------------------------------------------

void TSpread::SetMaxCols(int cols) { SetColumnCount(std::max(cols, 0) + 1); }

// One line is added for the header: 5 gives rows 0 to 5, of which 1 to 5 hold data. A negative
// count leaves the header alone.
void TSpread::SetMaxRows(int rows) { SetRowCount(std::max(rows, 0) + 1); }

// m_nHeaderRowHeight doubles as the state: below zero the headers are shown, otherwise they are
// hidden and it holds the height to return to. Testing it first keeps a second hide from saving
// the height 0 over the real one.
void TSpread::SetColHeadersShown(bool shown)
{
    if (!shown && m_nHeaderRowHeight < 0) {
        m_nHeaderRowHeight = GetRowHeight(0);
        SetRowHeight(0, 0);
    } else if (shown && m_nHeaderRowHeight >= 0) {
        SetRowHeight(0, m_nHeaderRowHeight);
        m_nHeaderRowHeight = -1;
    }
}

// Works as SetColHeadersShown does, with the width of column 0 kept in m_nHeaderColWidth.
void TSpread::SetRowHeadersShown(bool shown)
{
    if (!shown && m_nHeaderColWidth < 0) {
        m_nHeaderColWidth = GetColumnWidth(0);
        SetColumnWidth(0, 0);
    } else if (shown && m_nHeaderColWidth >= 0) {
        SetColumnWidth(0, m_nHeaderColWidth);
        m_nHeaderColWidth = -1;
    }
}

// ---- Sizes ------------------------------------------------------------------------------

bool TSpread::SetColWidth(int col, int width)
{
    if (width < 0)
        return false;
    if (col == SS_ALL) {
        // Each data column goes through the single-column path, so hidden ones stay hidden and
        // just remember the new width. The header column keeps its width.
        for (int c = 1; c < GetColumnCount(); ++c)
            SetColWidth(c, width);
        return GetColumnCount() > 1;
    }
    if (col < 0 || col >= GetColumnCount())
        return false;
    // While the row headers are hidden the width is stored for their return; passing it to the
    // grid would bring them back into view.
    if (col == 0 && m_nHeaderColWidth >= 0) {
        m_nHeaderColWidth = width;
        return true;
    }
    // A hidden column remembers the width it comes back with.
    if (auto it = m_hiddenColWidths.find(col); it != m_hiddenColWidths.end()) {
        it->second = width;
        return true;
    }
    return SetColumnWidth(col, width);
}

// Gives the width a column has when shown. For a column of width 80 that is now hidden this is 80,
// where the grid's own GetColumnWidth gives 0.
int TSpread::GetColWidth(int col) const
{
    if (auto it = m_hiddenColWidths.find(col); it != m_hiddenColWidths.end())
        return it->second;
    if (col == 0 && m_nHeaderColWidth >= 0)
        return m_nHeaderColWidth;
    return GetColumnWidth(col);
}

// The row counterpart of SetColWidth, with the same rules for SS_ALL, a hidden header and hidden
// lines.
bool TSpread::SetRowHeightPx(int row, int height)
{
    if (height < 0)
        return false;
    if (row == SS_ALL) {
        for (int r = 1; r < GetRowCount(); ++r)
            SetRowHeightPx(r, height);
        return GetRowCount() > 1;
    }
    if (row < 0 || row >= GetRowCount())
        return false;
    if (row == 0 && m_nHeaderRowHeight >= 0) {
        m_nHeaderRowHeight = height;
        return true;
    }
    if (auto it = m_hiddenRowHeights.find(row); it != m_hiddenRowHeights.end()) {
        it->second = height;
        return true;
    }
    return SetRowHeight(row, height);
}

// Like GetColWidth, answers with the remembered height for a hidden row, not with the 0 that the
// grid holds.
int TSpread::GetRowHeightPx(int row) const
{
    if (auto it = m_hiddenRowHeights.find(row); it != m_hiddenRowHeights.end())
        return it->second;
    if (row == 0 && m_nHeaderRowHeight >= 0)
        return m_nHeaderRowHeight;
    return GetRowHeight(row);
}

// ---- Cell types -------------------------------------------------------------------------

bool TSpread::SetTypeEdit(int col, int row, int maxLength)
{
    return SetType<CGridCellEdit>(
        col, row, TALVANE_RUNTIME_CLASS(CGridCellEdit), [maxLength](CGridCellEdit* c) { c->SetMaxLength(maxLength); });
}

bool TSpread::SetTypeFloat(int col, int row, int digits, int decimals, double min, double max)
{
    return SetType<CGridCellNumber>(col, row, TALVANE_RUNTIME_CLASS(CGridCellNumber),
        [=](CGridCellNumber* c) { c->SetNumberFormat(digits, decimals, min, max); });
}

bool TSpread::SetTypeInteger(int col, int row, long long min, long long max)
{
    return SetType<CGridCellInteger>(
        col, row, TALVANE_RUNTIME_CLASS(CGridCellInteger), [=](CGridCellInteger* c) { c->SetRange(min, max); });
}

// An empty argument gives an empty list, where splitting it would give one empty item.
bool TSpread::SetTypeComboBox(int col, int row, const QString& tabSeparatedItems)
{
    // One list for all the cells of a line: they share it until one changes.
    const QStringList items = tabSeparatedItems.isEmpty() ? QStringList() : tabSeparatedItems.split(QLatin1Char('\t'));
    return SetType<CGridCellList>(col, row, TALVANE_RUNTIME_CLASS(CGridCellList), [&](CGridCellList* c) {
        // The chosen item stays chosen when it is still in the list at the same place.
        const int sel = c->GetCurSel();
        // Index and text are both read before the new list goes in, as they describe the choice in
        // the old one.
        const QString text = c->GetText();
        c->SetItemList(items);
        // With B chosen in A, B, C, the list A, B, D keeps index 1. The list B, A does not restore
        // the choice, because index 1 is now A.
        if (sel >= 0 && sel < static_cast<int>(items.size()) && items[sel] == text)
            c->SetCurSel(sel);
    });
}

bool TSpread::SetTypeCheckBox(int col, int row, const QString& label)
{
    return SetType<CGridCellCheck>(
        col, row, TALVANE_RUNTIME_CLASS(CGridCellCheck), [&](CGridCellCheck* c) { c->SetLabel(label); });
}

bool TSpread::SetTypeButton(int col, int row, const QString& text)
{
    // Capturing by reference is enough here, because SetType runs the setup before it returns.
    return SetType<CGridCellButton>(
        col, row, TALVANE_RUNTIME_CLASS(CGridCellButton), [&](CGridCellButton* c) { c->SetText(text); });
}

// Classes are compared exactly, so the order of the tests does not matter. A cell of a class not
// named here, even one derived from a named class, counts as Edit; no cell at all gives nullopt.
std::optional<SpreadCellType> TSpread::GetCellType(int col, int row) const
{
    const CGridCellBase* cell = GetCell(row, col);
    if (!cell)
        return std::nullopt;
    const CRuntimeClass* cls = cell->GetRuntimeClass();
    if (cls == TALVANE_RUNTIME_CLASS(CGridCellNumber))
        return SpreadCellType::Float;
    if (cls == TALVANE_RUNTIME_CLASS(CGridCellInteger))
        return SpreadCellType::Integer;
    if (cls == TALVANE_RUNTIME_CLASS(CGridCellList))
        return SpreadCellType::Combo;
    if (cls == TALVANE_RUNTIME_CLASS(CGridCellCheck))
        return SpreadCellType::CheckBox;
    if (cls == TALVANE_RUNTIME_CLASS(CGridCellButton))
        return SpreadCellType::Button;
    return SpreadCellType::Edit;
}

// ---- Values -----------------------------------------------------------------------------

bool TSpread::SetText(int col, int row, const QString& text)
{
    // A refused cell does not stop the others: they are still written, and the result is false.
    // The same pair of flags serves SetValue, SetFloat and SetInteger, where any stands for a
    // valid address and all for no refusal.
    bool all = true;
    const bool any = ForCells(col, row, [&](int c, int r) {
        CGridCellBase* cell = GetCell(r, c);
        if (!cell)
            return;
        // Headers take any text; data cells only what their type holds (an
        // edit cell set by the program keeps a longer text whole).
        const bool header = r == 0 || c == 0;
        if (!header && !cell->IsKindOf(TALVANE_RUNTIME_CLASS(CGridCellEdit)) && !cell->ValidateEdit(text)) {
            all = false;
            return;
        }
        cell->SetText(text);
        InvalidateCellRect(r, c);
    });
    return any && all;
}

QString TSpread::GetText(int col, int row) const
{
    // A check cell answers with its label, the text that SetTypeCheckBox gave it.
    if (const auto* check = CellAs<CGridCellCheck>(col, row))
        return check->GetLabel();
    return GetItemText(row, col);
}

// For a combo cell the value is the zero-based index as text, not the item's text; other cells
// take it as SetText does.
bool TSpread::SetValue(int col, int row, const QString& value)
{
    bool all = true;
    const bool any = ForCells(col, row, [&](int c, int r) {
        if (auto* list = CellAs<CGridCellList>(c, r)) {
            bool ok = false;
            // " 2 " chooses the third item and blank text is passed on as -1. "abc" fails the
            // conversion, and the test below then stops before SetCurSel, so the old choice stays.
            const int index = value.trimmed().isEmpty() ? -1 : value.trimmed().toInt(&ok);
            if ((!ok && !value.trimmed().isEmpty()) || !list->SetCurSel(index))
                all = false;
            InvalidateCellRect(r, c);
            return;
        }
        if (!SetText(c, r, value))
            all = false;
    });
    return any && all;
}

QString TSpread::GetValue(int col, int row) const
{
    // Mirrors SetValue: a combo cell gives its index as text, or an empty string when nothing is
    // chosen.
    if (const auto* list = CellAs<CGridCellList>(col, row))
        return list->GetCurSel() >= 0 ? QString::number(list->GetCurSel()) : QString();
    return GetItemText(row, col);
}

bool TSpread::SetFloat(int col, int row, double value)
{
    bool all = true;
    const bool any = ForCells(col, row, [&](int c, int r) {
        auto* number = CellAs<CGridCellNumber>(c, r);
        // Number cells get the double itself; others get text of at most 15 significant digits, so
        // 0.1 is written as "0.1". The text goes through SetText, so a combo cell does not read it
        // as an index here.
        if (number ? !number->SetValue(value) : !SetText(c, r, QString::number(value, 'g', 15)))
            all = false;
        InvalidateCellRect(r, c);
    });
    return any && all;
}

// On false *value is left as it was, so the caller must test the result or preset the variable. An
// empty number cell counts as having no value, not as 0.
bool TSpread::GetFloat(int col, int row, double* value) const
{
    if (const auto* number = CellAs<CGridCellNumber>(col, row)) {
        if (!number->HasValue())
            return false;
        *value = number->GetValue();
        return true;
    }
    bool ok = false;
    // Text is read with a decimal point whatever the user's locale, as SetFloat writes it.
    // GetValue gives a combo cell's index, so its third item reads as 2.
    const double v = QLocale::c().toDouble(GetValue(col, row).trimmed(), &ok);
    if (ok)
        *value = v;
    return ok;
}

bool TSpread::SetInteger(int col, int row, long long value)
{
    bool all = true;
    const bool any = ForCells(col, row, [&](int c, int r) {
        auto* number = CellAs<CGridCellNumber>(c, r);
        // Unlike SetFloat this falls back to SetValue, so on a combo cell the number chooses an
        // item. In a number cell the value passes through a double, which is exact for whole
        // numbers up to 2^53.
        if (number ? !number->SetValue(static_cast<double>(value)) : !SetValue(c, r, QString::number(value)))
            all = false;
        InvalidateCellRect(r, c);
    });
    return any && all;
}

// Number cells are rounded, halves away from zero: 2.5 gives 3 and -2.5 gives -3. Other cells must
// hold a whole number as text, so "2.5" gives false and leaves *value alone.
bool TSpread::GetInteger(int col, int row, long long* value) const
{
    if (const auto* number = CellAs<CGridCellNumber>(col, row)) {
        if (!number->HasValue())
            return false;
        *value = static_cast<long long>(std::llround(number->GetValue()));
        return true;
    }
    bool ok = false;
    const long long v = GetValue(col, row).trimmed().toLongLong(&ok);
    if (ok)
        *value = v;
    return ok;
}

// A cell that is no combo gives -1, so a caller that must tell this from a combo without a choice
// has to ask GetCellType.
int TSpread::GetComboIndex(int col, int row) const
{
    const auto* list = CellAs<CGridCellList>(col, row);
    return list ? list->GetCurSel() : -1;
}

// Works on one named cell; SS_ALL is not expanded here, since the call does not pass through
// ForCells.
bool TSpread::SetComboIndex(int col, int row, int index)
{
    auto* list = CellAs<CGridCellList>(col, row);
    if (!list || !list->SetCurSel(index))
        return false;
    InvalidateCellRect(row, col);
    return true;
}

void TSpread::ClearData(int col, int row)
{
    ForCells(col, row, [&](int c, int r) {
        CGridCellBase* cell = GetCell(r, c);
        if (!cell)
            return;
        if (auto* check = CellAs<CGridCellCheck>(c, r))
            check->SetCheck(false);
        else if (!CellAs<CGridCellButton>(c, r))
            cell->SetText(QString());
        InvalidateCellRect(r, c);
    });
}

// ---- Colours and locks ------------------------------------------------------------------

bool TSpread::SetColor(int col, int row, RgbColor back, RgbColor fore)
{
    return ForCells(col, row, [&](int c, int r) {
        SetItemBkColour(r, c, back);
        SetItemFgColour(r, c, fore);
        InvalidateCellRect(r, c);
    });
}

// Either pointer may be null when just one of the colours is wanted.
bool TSpread::GetColor(int col, int row, RgbColor* back, RgbColor* fore) const
{
    if (!IsValid(row, col))
        return false;
    if (back)
        *back = GetItemBkColour(row, col);
    if (fore)
        *fore = GetItemFgColour(row, col);
    return true;
}

bool TSpread::SetLock(int col, int row, bool locked)
{
    return ForCells(col, row, [&](int c, int r) {
        const unsigned state = GetItemState(r, c);
        // Just the read-only bit changes, so the other state bits of the cell survive locking and
        // unlocking.
        SetItemState(r, c, locked ? (state | GVIS_READONLY) : (state & ~GVIS_READONLY));
        InvalidateCellRect(r, c);
    });
}

bool TSpread::GetLock(int col, int row) const { return IsValid(row, col) && (GetItemState(row, col) & GVIS_READONLY); }

// ---- Hidden lines -----------------------------------------------------------------------

bool TSpread::HideLine(bool column, int index, bool hidden)
{
    // Headers are refused here, because their hidden state is kept in separate fields by
    // SetColHeadersShown and SetRowHeadersShown.
    const int count = column ? GetColumnCount() : GetRowCount();
    if (index < 1 || index >= count)
        return false;
    std::map<int, int>& saved = column ? m_hiddenColWidths : m_hiddenRowHeights;
    const bool isHidden = saved.count(index) > 0;
    // Being in the map is what makes a line hidden. Returning early matters when hiding twice: the
    // second pass would save the size 0 and the line could not come back.
    if (hidden == isHidden)
        return true;
    if (hidden) {
        // The size must be read before the next step sets it to 0.
        saved[index] = column ? GetColumnWidth(index) : GetRowHeight(index);
        column ? SetColumnWidth(index, 0) : SetRowHeight(index, 0);
    } else {
        const int size = saved[index];
        saved.erase(index);
        column ? SetColumnWidth(index, size) : SetRowHeight(index, size);
    }
    Refresh();
    return true;
}

bool TSpread::SetColHidden(int col, bool hidden) { return HideLine(true, col, hidden); }

bool TSpread::SetRowHidden(int row, bool hidden) { return HideLine(false, row, hidden); }

// ---- Active cell and view ---------------------------------------------------------------

bool TSpread::SetActiveCell(int col, int row)
{
    if (col < 1 || row < 1 || col >= GetColumnCount() || row >= GetRowCount())
        return false;
    SetFocusCell(row, col);
    return true;
}

bool TSpread::GetActiveCell(int* col, int* row) const
{
    const CCellID cell = GetFocusCell();
    if (!IsValid(cell))
        return false;
    *col = cell.col;
    *row = cell.row;
    return true;
}

void TSpread::GetTopLeftCell(int* col, int* row) const
{
    const CCellID tl = GetTopleftNonFixedCell(true);
    *col = tl.col;
    *row = tl.row;
}

void TSpread::GetBottomRightCell(int* col, int* row) const
{
    const CGridCellRange vis = GetVisibleNonFixedCellRange(nullptr, true);
    *col = vis.maxCol;
    *row = vis.maxRow;
}

// Scrolls so that the named cell becomes the first one after the fixed and frozen lines. Sizes
// come from the grid, where hidden lines count as 0: with columns 1 to 3 of width 50, 0 and 70 and
// nothing frozen, column 4 gives the position 120.
bool TSpread::SetTopLeftCell(int col, int row)
{
    if (col < 1 || row < 1 || col >= GetColumnCount() || row >= GetRowCount())
        return false;
    // The scroll position of a line is the sum of the scrolled lines before it.
    auto offset = [](int from, int to, auto size) {
        long long sum = 0;
        for (int i = from; i < to; ++i)
            sum += size(i);
        return static_cast<int>(sum);
    };
    const int firstCol = std::min(GetColumnCount(), GetFixedColumnCount() + GetFrozenColumnCount());
    const int firstRow = std::min(GetRowCount(), GetFixedRowCount() + GetFrozenRowCount());
    // A column in the fixed or frozen part does not scroll, so naming one leaves the horizontal
    // position as it is; rows are treated alike below.
    if (col >= firstCol)
        SetScrollPos32(SB_HORZ, offset(firstCol, col, [this](int i) { return GetColumnWidth(i); }));
    if (row >= firstRow)
        SetScrollPos32(SB_VERT, offset(firstRow, row, [this](int i) { return GetRowHeight(i); }));
    return true;
}

bool TSpread::ShowCell(int col, int row)
{
    if (!IsValid(row, col))
        return false;
    EnsureVisible(row, col);
    return true;
}

// ---- Sorting ----------------------------------------------------------------------------

bool TSpread::Sort(SpreadSortBy by, int keyLine, SpreadSortOrder order)
{
    const bool rows = by == SpreadSortBy::Rows;
    const int lines = rows ? GetRowCount() : GetColumnCount();
    if (keyLine < 1 || keyLine >= (rows ? GetColumnCount() : GetRowCount()))
        return false;
    struct Key
    {
        bool number = false;
        double value = 0.0;
        QString text;
    };
    // Indexed by line number, so entry 0, the header, stays unused.
    std::vector<Key> keys(std::size_t(std::max(lines, 1)));
    for (int i = 1; i < lines; ++i) {
        const int col = rows ? keyLine : i;
        const int row = rows ? i : keyLine;
        Key& k = keys[std::size_t(i)];
        if (const auto* number = CellAs<CGridCellNumber>(col, row)) {
            // An empty number cell is not treated as 0: it falls back to its text and sorts among
            // the texts.
            k.number = number->HasValue();
            k.value = number->GetValue();
        }
        if (!k.number)
            k.text = GetValue(col, row);
    }
    // Numbers come before texts, and texts compare by case: ascending gives 2, 10, "A", "a". The
    // kinds must be kept apart, since a mixed comparison would break the strict ordering that the
    // sort needs.
    auto less = [&keys](int a, int b) {
        const Key& x = keys[std::size_t(a)];
        const Key& y = keys[std::size_t(b)];
        if (x.number != y.number)
            return x.number;
        if (x.number)
            return x.value < y.value;
        return QString::compare(x.text, y.text, Qt::CaseSensitive) < 0;
    };
    // Position i holds the old number of the line that moves to i + 1.
    std::vector<int> lineOrder(std::size_t(std::max(lines - 1, 0)));
    std::iota(lineOrder.begin(), lineOrder.end(), 1);
    if (order == SpreadSortOrder::Ascending)
        std::stable_sort(lineOrder.begin(), lineOrder.end(), less);
    else
        std::stable_sort(lineOrder.begin(), lineOrder.end(), [&less](int a, int b) { return less(b, a); });

    // Hidden lines move with their remembered sizes, and the active cell with its line.
    std::vector<int> newIndex(std::size_t(std::max(lines, 1)), 0);
    for (std::size_t i = 0; i < lineOrder.size(); ++i)
        newIndex[std::size_t(lineOrder[i])] = static_cast<int>(i) + 1;
    std::map<int, int>& hidden = rows ? m_hiddenRowHeights : m_hiddenColWidths;
    std::map<int, int> moved;
    for (const auto& [index, size] : hidden)
        moved[index >= 1 && index < lines ? newIndex[std::size_t(index)] : index] = size;
    // Taken before the lines move, because newIndex translates old positions.
    const CCellID active = GetFocusCell();
    if (!(rows ? ReorderRows(lineOrder) : ReorderColumns(lineOrder)))
        return false;
    // Put in place after the reorder has succeeded, so a refused one leaves the remembered sizes
    // with their lines.
    hidden = std::move(moved);
    // For a focus cell in the header line, newIndex gives 0 and SetActiveCell refuses it.
    if (IsValid(active)) {
        if (rows)
            SetActiveCell(active.col, newIndex[std::size_t(active.row)]);
        else
            SetActiveCell(newIndex[std::size_t(active.col)], active.row);
    }
    return true;
}

// ---- Selection blocks -------------------------------------------------------------------

std::vector<SpreadBlock> TSpread::GetMultiSelBlocks() const
{
    std::vector<SpreadBlock> out;
    const int lastCol = GetColumnCount() - 1;
    const int lastRow = GetRowCount() - 1;
    for (const CGridCellRange& r : GetSelectionBlocks()) {
        SpreadBlock b{r.minCol, r.minRow, r.maxCol, r.maxRow};
        if (r.minCol <= 1 && r.maxCol >= lastCol)
            b.col = b.col2 = SS_ALL;
        if (r.minRow <= 1 && r.maxRow >= lastRow)
            b.row = b.row2 = SS_ALL;
        out.push_back(b);
    }
    return out;
}

// Accepts what GetMultiSelBlocks returns. Corners may come in any order, and SS_ALL at either end
// takes the whole direction: from column 3, row 5 to column 1, row 2 becomes rows 2 to 5 and
// columns 1 to 3.
void TSpread::SetMultiSelBlocks(const std::vector<SpreadBlock>& blocks)
{
    std::vector<CGridCellRange> ranges;
    for (const SpreadBlock& b : blocks) {
        const bool allCols = b.col == SS_ALL || b.col2 == SS_ALL;
        const bool allRows = b.row == SS_ALL || b.row2 == SS_ALL;
        ranges.emplace_back(allRows ? 1 : std::min(b.row, b.row2), allCols ? 1 : std::min(b.col, b.col2),
            allRows ? GetRowCount() - 1 : std::max(b.row, b.row2),
            allCols ? GetColumnCount() - 1 : std::max(b.col, b.col2));
    }
    SetSelectionBlocks(ranges);
}

void TSpread::ClearSelection() { SetSelectionBlocks({}); }

// ---- Hit-testing ------------------------------------------------------------------------

bool TSpread::GetCellFromPixel(QPoint point, int* col, int* row) const
{
    const CCellID cell = GetCellFromPt(point, true);
    if (!IsValid(cell))
        return false;
    *col = cell.col;
    *row = cell.row;
    return true;
}

bool TSpread::GetCellPixelRect(int col, int row, QRect* rect) const
{
    return IsCellVisible(row, col) && GetCellRect(row, col, rect);
}

// ---- Text tips --------------------------------------------------------------------------

void TSpread::SetTextTipsEnabled(bool on, int delayMs, const QFont* font, RgbColor back, RgbColor fore)
{
    m_bTextTips = on;
    m_nTipDelay = std::max(delayMs, 0);
    if (font)
        m_tipFont = *font;
    SetTitleTipBackClr(back);
    SetTitleTipTextClr(fore);
    // The owner's tips take the place of the grid's own tips of cut-off texts.
    EnableTitleTips(!on);
}

// Does nothing by itself: the tip goes back to FetchTextTip as it was handed over.
void TSpread::OnTextTipFetch(SpreadTextTip&) { }

std::optional<QString> TSpread::FetchTextTip(int col, int row)
{
    // An empty optional means that no tip is to appear, which is not the same as a tip with empty
    // text.
    if (!m_bTextTips || !IsValid(row, col))
        return std::nullopt;
    SpreadTextTip tip;
    tip.col = col;
    tip.row = row;
    OnTextTipFetch(tip);
    if (!tip.show)
        return std::nullopt;
    return tip.text;
}

bool TSpread::event(QEvent* e)
{
    if (e->type() == QEvent::ToolTip && m_bTextTips) {
        auto* help = static_cast<QHelpEvent*>(e);
        int col = 0, row = 0;
        // The event's position is relative to the whole widget, while cells are found by viewport
        // position, which leaves out the frame.
        const QPoint pos = viewport()->mapFrom(this, help->pos());
        if (GetCellFromPixel(pos, &col, &row)) {
            if (const std::optional<QString> text = FetchTextTip(col, row)) {
                QToolTip::showText(help->globalPos(), *text, this);
                return true;
            }
        }
        // With no tip for this place, one still open from another cell is taken down. Returning
        // true keeps the event from the base class.
        QToolTip::hideText();
        e->ignore();
        return true;
    }
    return CGridCtrl::event(e);
}

// ---- Signals ----------------------------------------------------------------------------

void TSpread::OnFocusCellChanged(CCellID, CCellID next)
{
    // The grid drops the focus cell before it sets a new one: the move is
    // reported once, from the last active cell to the new one.
    if (!IsValid(next))
        return;
    // m_lastActive is updated before the signal goes out, so a slot that moves the active cell
    // again starts from the new one. The first cell ever activated has no valid predecessor and is
    // not reported.
    const CCellID last = m_lastActive;
    m_lastActive = next;
    if (IsValid(last) && last != next)
        emit leavingCell(last.col, last.row, next.col, next.row);
}

bool TSpread::Owns(const QWidget* w) const
{
    // Across windows too: the drop-down of a combo cell is a window of its own.
    for (; w; w = w->parentWidget())
        if (w == this)
            return true;
    return false;
}

void TSpread::OnApplicationFocusChanged(QWidget* old, QWidget* now)
{
    // The focus leaves when it goes from the sheet or one of its editors to
    // another widget; a window losing the focus altogether is no leaving.
    if (!now || !old || !Owns(old) || Owns(now))
        return;
    // The target -1, -1 tells receivers that the focus went outside the sheet and not to another
    // cell.
    if (IsValid(m_lastActive))
        emit leavingCell(m_lastActive.col, m_lastActive.row, -1, -1);
}

void TSpread::OnEditEnded(int row, int col, bool changed) { emit editEnded(col, row, changed); }

void TSpread::OnCellButtonClicked(int row, int col)
{
    // The grid handles the click first, so slots run after its own work on the cell is done.
    CGridCtrl::OnCellButtonClicked(row, col);
    emit buttonClicked(col, row);
}

// ---- Clipboard --------------------------------------------------------------------------

gridclip::CellBlock TSpread::GetBlockTexts(const SpreadBlock& block) const
{
    gridclip::CellBlock out;
    const int c0 = std::max(1, std::min(block.col, block.col2));
    const int c1 = std::min(GetColumnCount() - 1, std::max(block.col, block.col2));
    const int r0 = std::max(1, std::min(block.row, block.row2));
    const int r1 = std::min(GetRowCount() - 1, std::max(block.row, block.row2));
    if (c0 > c1 || r0 > r1)
        return out;
    out.rows = r1 - r0 + 1;
    out.cols = c1 - c0 + 1;
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c)
            out.cells.push_back({GetText(c, r).toStdString(), {}});
    return out;
}

bool TSpread::PutCellsOnClipboard(const gridclip::CellBlock& block)
{
    QMimeData* data = gridclip::MakeMimeData(block);
    if (!data)
        return false;
    // The clipboard takes ownership of the data, so it must not be deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
    return true;
}

std::optional<gridclip::CellBlock> TSpread::GetCellsFromClipboard(std::string* error)
{
    return gridclip::ReadMimeData(QGuiApplication::clipboard()->mimeData(), error);
}

// Writes the block with its first cell at the given place and drops what passes the sheet's edge.
// Returns how many cells took their text, so refused cells are not counted.
int TSpread::PasteBlockTexts(int col, int row, const gridclip::CellBlock& block)
{
    if (!block.IsConsistent() || col < 1 || row < 1)
        return 0;
    int written = 0;
    for (int r = 0; r < block.rows && row + r < GetRowCount(); ++r) {
        for (int c = 0; c < block.cols && col + c < GetColumnCount(); ++c) {
            // The index uses the block's full width, so cutting off columns at the right edge does
            // not shift the following rows. The consistency check above is what keeps it within
            // the vector.
            const QString text = QString::fromStdString(block.cells[std::size_t(r * block.cols + c)].text);
            if (ChangeCellText(row + r, col + c, text))
                ++written;
        }
    }
    Refresh();
    return written;
}

void TSpread::OnEditCopy()
{
    if (!m_bOwnClipboard)
        return;
    const CGridCellRange range = GetSelectedCellRange();
    if (!IsValid(range))
        return;
    PutCellsOnClipboard(GetBlockTexts(SpreadBlock{range.minCol, range.minRow, range.maxCol, range.maxRow}));
}

void TSpread::OnEditCut()
{
    if (!m_bOwnClipboard)
        return;
    // The copy must come first, while the cells still hold their texts.
    OnEditCopy();
    ClearSelectedText();
}

void TSpread::OnEditPaste()
{
    if (!m_bOwnClipboard)
        return;
    int col = 0, row = 0;
    // The active cell is the top left corner of the paste, whatever the size of the selection.
    if (!GetActiveCell(&col, &row))
        return;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (data && data->hasFormat(QString::fromLatin1(gridclip::kCellRecordsMimeType))) {
        // Cell records are pasted as they are or not at all: a malformed
        // payload is not replaced by its text form.
        if (const std::optional<gridclip::CellBlock> block = gridclip::ReadMimeData(data))
            PasteBlockTexts(col, row, *block);
        return;
    }
    // Without cell records, pasting is left to the grid's own handling.
    CGridCtrl::OnEditPaste();
}

}
