// The grid control: the edit cycle, the clipboard and sorting.
#include "talvane/uikit/GridCtrl.h"

#include "talvane/uikit/GridLogic.h"

#include "common/MessageBox.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>

namespace talvane {

namespace gl = gridlogic;

// Opens the in-place editor in one cell. The cell is scrolled into view first, because the editor
// is placed on the rectangle GetCellRect gives for it. The parent is asked last, once it is
// certain there is a place for the editor, and a negative answer to GVN_BEGINLABELEDIT cancels the
// edit. The key or button code in ch goes on to the cell; callers pass VK_LBUTTON for an edit not
// started by typing.
void CGridCtrl::OnEditCell(int row, int col, QPoint point, unsigned ch)
{
    m_pTitleTip->Hide();
    if (!IsValid(row, col) || !IsCellEditable(row, col))
        return;
    EnsureVisible(row, col);
    QRect rect;
    if (!IsCellVisible(row, col) || !GetCellRect(row, col, &rect))
        return;
    if (NotifyParent(row, col, GVN_BEGINLABELEDIT) < 0)
        return;
    if (CGridCellBase* cell = GetCell(row, col))
        cell->Edit(row, col, rect, point, IDC_INPLACE_CONTROL, ch);
}

void CGridCtrl::EndEditing()
{
    if (!IsValid(m_idCurrentCell))
        return;
    if (CGridCellBase* cell = GetCell(m_idCurrentCell.row, m_idCurrentCell.col))
        cell->EndEdit();
}

// Takes the result of an in-place edit. The text is stored first, for the cell named in info;
// then, if lParam holds a navigation key, that key is replayed so the focus moves and editing goes
// on in the cell it lands on.
void CGridCtrl::OnEndInPlaceEdit(GV_DISPINFO* info)
{
    OnEndEditCell(info->item.row, info->item.col, info->item.strText);
    switch (static_cast<unsigned>(info->item.lParam)) {
    case VK_TAB:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN: {
        const unsigned key = static_cast<unsigned>(info->item.lParam);
        // OnKeyDown changes m_idCurrentCell, so the next line must come after it. Where the key
        // cannot move the focus, such as Tab in the last cell, the same cell is opened again.
        OnKeyDown(key, QGuiApplication::keyboardModifiers());
        OnEditCell(m_idCurrentCell.row, m_idCurrentCell.col, QPoint(-1, -1), key);
        break;
    }
    default:
        break;
    }
}

bool CGridCtrl::ValidateEdit(int row, int col, const QString& text)
{
    CGridCellBase* cell = GetCell(row, col);
    // A position without a cell object has nothing that could object, so its text is accepted.
    return !cell || cell->ValidateEdit(text);
}

// Writes the text, then asks whether it may stay. Returns true when the text was stored or was
// already there, false when the cell or the parent refused it and the old text came back.
// Unchanged text returns early, with no notification and no modified mark.
bool CGridCtrl::StoreEditedText(int row, int col, const QString& text)
{
    const QString old = GetItemText(row, col);
    if (text == old)
        return true;
    // Read before the write, so that a refused edit can put the modified bit back as it was.
    const bool wasModified = GetItemState(row, col) & GVIS_MODIFIED;
    // The new text goes in before the two checks, so a parent handling GVN_ENDLABELEDIT already
    // finds it in the grid. The cell's own check runs first, and the parent is not asked when that
    // fails.
    SetItemText(row, col, text);
    if (ValidateEdit(row, col, text) && NotifyParent(row, col, GVN_ENDLABELEDIT) >= 0) {
        SetModified(true, row, col);
        RedrawCell(row, col);
        return true;
    }
    // Refused: the old text comes back and the cell is not left marked modified.
    if (CGridCellBase* cell = GetCell(row, col)) {
        cell->SetText(old);
        const unsigned state = cell->GetState() & ~GVIS_MODIFIED;
        cell->SetState(wasModified ? (state | GVIS_MODIFIED) : state);
    }
    return false;
}

void CGridCtrl::OnEndEditCell(int row, int col, const QString& text)
{
    // Must be worked out before StoreEditedText, since afterwards the texts would be equal.
    // OnEditEnded then gets true just for a real change: typing the same text gives changed false
    // and stored true, a refused text gives changed true and stored false, and both end as false.
    const bool changed = text != GetItemText(row, col);
    const bool stored = StoreEditedText(row, col, text);
    if (CGridCellBase* cell = GetCell(row, col))
        cell->OnEndEdit();
    OnEditEnded(row, col, changed && stored);
}

// Changes a cell without opening an editor, but under the same rules: the cell must be editable,
// and the parent gets the begin and end notifications and may refuse either. Delete, clearing and
// pasting come through here. Unlike OnEndEditCell it reports OnEditEnded only after a real change.
// The result is true for text that was already there.
bool CGridCtrl::ChangeCellText(int row, int col, const QString& text)
{
    if (!IsCellEditable(row, col) || NotifyParent(row, col, GVN_BEGINLABELEDIT) < 0)
        return false;
    const bool changed = text != GetItemText(row, col);
    const bool stored = StoreEditedText(row, col, text);
    if (changed && stored)
        OnEditEnded(row, col, true);
    return stored;
}

void CGridCtrl::OnEditEnded(int, int, bool) { }

// Empties the editable cells of a range. Rows of height 0 and columns of width 0 are hidden and
// keep their text, so the user does not lose data that is not on screen. A cell that refuses the
// change is passed over and the loop goes on.
void CGridCtrl::ClearCellTexts(const CGridCellRange& range)
{
    for (int row = range.minRow; row <= range.maxRow; ++row) {
        if (GetRowHeight(row) == 0)
            continue;
        for (int col = range.minCol; col <= range.maxCol; ++col)
            if (GetColumnWidth(col) != 0)
                ChangeCellText(row, col, QString());
    }
    Refresh();
}

void CGridCtrl::ClearSelectedText()
{
    const CGridCellRange range = GetSelectedCellRange();
    if (m_bEditable && IsValid(range))
        ClearCellTexts(range);
}

QString CGridCtrl::GetSelectionText() const
{
    const CGridCellRange range = GetSelectedCellRange();
    if (!IsValid(range))
        return QString();
    // A virtual grid keeps no cells of its own, so the owner is told which range is about to be
    // read. The hint with -1 in all four places after the text is built ends that announcement.
    if (m_bVirtualMode)
        SendCacheHint(range);
    // The text builder knows nothing of the grid and asks these four callbacks instead. They
    // capture this and are used before the method returns. Hidden lines are those of size 0, and
    // selected lets it tell real members from gaps inside the bounding range.
    gl::ClipboardSource source;
    source.rowShown = [this](int row) { return GetRowHeight(row) != 0; };
    source.colShown = [this](int col) { return GetColumnWidth(col) != 0; };
    source.selected = [this](int row, int col) { return IsCellSelected(row, col); };
    source.text = [this](int row, int col) { return GetItemText(row, col).toStdString(); };
    const std::string text = gl::BuildClipboardText(range, source);
    if (m_bVirtualMode)
        SendCacheHint(CGridCellRange(-1, -1, -1, -1));
    return QString::fromStdString(text);
}

// Returns a new object that belongs to the caller, or null when nothing is selected. Both
// clipboard commands test for null, so an empty selection leaves the clipboard as it was.
QMimeData* CGridCtrl::CopyTextFromGrid()
{
    if (!IsValid(GetSelectedCellRange()))
        return nullptr;
    auto* data = new QMimeData;
    data->setText(GetSelectionText());
    return data;
}

// Writes clipboard text into the grid with its first field at the given cell. Returns false when
// the start cell cannot be edited or there is no text; true means the paste was carried out, even
// if single cells refused their field.
bool CGridCtrl::PasteTextToGrid(CCellID cell, const QMimeData* data)
{
    if (!IsValid(cell) || !IsCellEditable(cell.row, cell.col) || !data || !data->hasText())
        return false;
    const std::string text = data->text().toStdString();
    const auto lines = gl::ParseClipboardText(text);
    int rowOffset = 0;
    for (const auto& fields : lines) {
        int row = cell.row + rowOffset;
        // Hidden rows take no line of the text. Pasting two lines at row 5 with row 6 hidden puts
        // the first in row 5; the second starts at row 6, moves on to row 7, and raises rowOffset
        // to 2 so that a third line starts after it, at row 8.
        while (row < m_nRows && GetRowHeight(row) == 0) {
            ++rowOffset;
            ++row;
        }
        // Starts again at 0 for each line, so every line begins in the column of the start cell,
        // and hidden columns are skipped anew.
        int colOffset = 0;
        for (const std::string& field : fields) {
            int col = cell.col + colOffset;
            while (col < m_nCols && GetColumnWidth(col) == 0) {
                ++colOffset;
                ++col;
            }
            // Fields that run past the last row or column are dropped; the grid does not grow to
            // take them.
            if (IsValid(row, col)) {
                ChangeCellText(row, col, QString::fromStdString(field));
                SetItemState(row, col, GetItemState(row, col) & ~GVIS_SELECTED);
            }
            ++colOffset;
        }
        ++rowOffset;
    }
    Refresh();
    return true;
}

void CGridCtrl::OnEditCopy()
{
    if (QMimeData* data = CopyTextFromGrid())
        QGuiApplication::clipboard()->setMimeData(data);
}

void CGridCtrl::OnEditCut()
{
    if (!m_bEditable)
        return;
    if (QMimeData* data = CopyTextFromGrid()) {
        QGuiApplication::clipboard()->setMimeData(data);
        // The text is taken before the cells are emptied; in the other order the clipboard would
        // receive blanks.
        ClearSelectedText();
    }
}

void CGridCtrl::OnEditPaste()
{
    if (!m_bEditable)
        return;
    // Without a focus cell the paste starts at the top left non-fixed cell.
    CCellID cell = m_idCurrentCell;
    if (!IsValid(cell))
        cell = GetTopleftNonFixedCell();
    if (!IsValid(cell))
        return;
    CGridCellBase* c = GetCell(cell.row, cell.col);
    // While the cell is being edited in a line edit, the text goes to the caret there and the grid
    // cells are left alone.
    if (c && c->IsEditing()) {
        if (auto* edit = qobject_cast<QLineEdit*>(c->GetEditWnd())) {
            edit->paste();
            return;
        }
    }
    PasteTextToGrid(cell, QGuiApplication::clipboard()->mimeData());
}

void CGridCtrl::OnEditSelectAll()
{
    // The two notifications enclose the change: the first carries the cell last pressed, the
    // second the focus cell.
    NotifyParent(m_LeftClickDownCell.row, m_LeftClickDownCell.col, GVN_SELCHANGING);
    SelectAllNonFixedCells();
    NotifyParent(m_idCurrentCell.row, m_idCurrentCell.col, GVN_SELCHANGED);
}

bool CGridCtrl::IsEditCopyEnabled() const { return IsValid(GetSelectedCellRange()); }

bool CGridCtrl::IsEditCutEnabled() const { return m_bEditable && IsValid(GetSelectedCellRange()); }

// These are the checks PasteTextToGrid makes before it starts, applied to the focus cell.
bool CGridCtrl::IsEditPasteEnabled() const
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return IsValid(m_idCurrentCell) && IsCellEditable(m_idCurrentCell.row, m_idCurrentCell.col) && data &&
        data->hasText();
}

// Compares the whole text of a cell, ignoring case, so replacing "0" leaves "10" alone. The text
// is set on the cell directly, without the validation and parent notifications of StoreEditedText.
void CGridCtrl::ReplaceSelectedText(const QString& from, const QString& to)
{
    m_Selection.forEachCell([&](int row, int col) {
        CGridCellBase* c = IsValid(row, col) ? GetCell(row, col) : nullptr;
        if (c && c->GetText().compare(from, Qt::CaseInsensitive) == 0)
            c->SetText(to);
    });
}

void CGridCtrl::CopyWholeGrid()
{
    // Every cell, the fixed ones too.
    m_Selection.clear();
    // Added to the set directly, since SetSelectedRange would move the bounds past the fixed rows
    // and columns.
    m_Selection.add(CGridCellRange(0, 0, m_nRows - 1, m_nCols - 1));
    Refresh();
    ReplaceSelectedText(QStringLiteral("- "), QStringLiteral("0"));
    OnEditCopy();
    ReplaceSelectedText(QStringLiteral("0"), QStringLiteral("- "));
    ResetSelectedRange();
    ShowMessageBox("Grid copied to Clipboard.", {}, mbox::kOk);
}

// ---- Sorting ----------------------------------------------------------------------------

void CGridCtrl::SetSortColumn(int col)
{
    // The old header cell is invalidated while its index is still known, then the new one, so both
    // are repainted. A negative column means that no column is the sort column.
    if (m_nSortColumn >= 0)
        InvalidateCellRect(0, m_nSortColumn);
    m_nSortColumn = col;
    if (col >= 0)
        InvalidateCellRect(0, col);
}

// Reduces the result to -1, 0 or 1; a missing cell compares equal to anything. SortColumn
// recognises this function by its address and then compares texts it has read beforehand, so a
// change to the rule here must be made there too.
int CGridCtrl::CompareCellText(const CGridCellBase* a, const CGridCellBase* b, qintptr)
{
    if (!a || !b)
        return 0;
    const int c = QString::compare(a->GetText(), b->GetText(), Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool CGridCtrl::SortColumnByText(int col, bool ascending, qintptr data)
{
    return SortColumn(m_pfnCompare ? m_pfnCompare : &CGridCtrl::CompareCellText, col, ascending, data);
}

bool CGridCtrl::ReorderRows(const std::vector<int>& order) { return ReorderLines(false, order); }

bool CGridCtrl::ReorderColumns(const std::vector<int>& order) { return ReorderLines(true, order); }

bool CGridCtrl::ReorderLines(bool columns, const std::vector<int>& order)
{
    const int fixed = columns ? m_nFixedCols : m_nFixedRows;
    const int count = columns ? m_nCols : m_nRows;
    if (m_bVirtualMode || static_cast<int>(order.size()) != count - fixed)
        return false;
    // The length matches, so with no index out of range and none repeated the order is a full
    // permutation. That matters because a repeated index would put one cell pointer in two places
    // and lose another. The check finishes before anything is changed.
    std::vector<bool> seen(order.size(), false);
    for (const int from : order) {
        // The range tests must stand before the lookup, which would otherwise index outside seen.
        if (from < fixed || from >= count || seen[std::size_t(from - fixed)])
            return false;
        seen[std::size_t(from - fixed)] = true;
    }
    // Cells move with their selected bits, which the selection sets do not follow.
    EndEditing();
    ResetSelectedRange();
    std::vector<int>& sizes = columns ? m_arColWidths : m_arRowHeights;
    // A copy is needed because sizes is overwritten in place while old values are still being
    // read.
    const std::vector<int> oldSizes = sizes;
    for (std::size_t i = 0; i < order.size(); ++i)
        sizes[std::size_t(fixed) + i] = oldSizes[std::size_t(order[i])];
    if (columns) {
        std::vector<CGridCellBase*> old;
        for (int row = 0; row < m_nRows; ++row) {
            std::vector<CGridCellBase*>& cells = m_RowData[std::size_t(row)].cells;
            old.assign(cells.begin(), cells.end());
            for (std::size_t i = 0; i < order.size(); ++i) {
                // Here old holds the whole row, fixed cells included, so the entry is used as it
                // is. The row branch saves just the non-fixed rows and therefore subtracts fixed.
                CGridCellBase* cell = old[std::size_t(order[i])];
                cells[std::size_t(fixed) + i] = cell;
                // A cell keeps its own row and column, so these must follow each move.
                if (cell)
                    cell->SetCoords(row, fixed + static_cast<int>(i));
            }
        }
    } else {
        std::vector<Row> old(order.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            old[i] = std::move(m_RowData[std::size_t(fixed) + i]);
        for (std::size_t i = 0; i < order.size(); ++i) {
            const int row = fixed + static_cast<int>(i);
            m_RowData[std::size_t(row)] = std::move(old[std::size_t(order[i] - fixed)]);
            for (int c = 0; c < m_nCols; ++c)
                if (CGridCellBase* cell = m_RowData[std::size_t(row)].cells[std::size_t(c)])
                    cell->SetCoords(row, c);
        }
    }
    // The sizes now belong to other indices, so the stored top left cell is dropped before the
    // scroll bars are worked out again.
    m_idTopLeftCell = CCellID();
    ResetScrollBars();
    Refresh();
    return true;
}

// Sorts the non-fixed rows by one column. It returns false for bad arguments and also when there
// are fewer than two rows to sort; in that second case the sort column and direction are already
// recorded and the selection is gone.
bool CGridCtrl::SortColumn(PFNLVCOMPARE compare, int col, bool ascending, qintptr data)
{
    // A virtual grid keeps no cells to reorder.
    if (m_bVirtualMode || col < 0 || col >= m_nCols || !compare)
        return false;
    // An open edit keeps its row and column: it ends before the rows move.
    EndEditing();
    SetSortColumn(col);
    m_bAscending = ascending;
    ResetSelectedRange();
    SetFocusCell(-1, -1);
    // Fixed rows stay on top. With 2 fixed rows out of 10, low is 2, high is 9 and 8 entries are
    // sorted.
    const int low = m_nFixedRows;
    const int high = m_nRows - 1;
    if (low >= high)
        return false;

    // The rows are sorted as a list of (cell, original row) entries, and the
    // row objects are moved once at the end. Text comparison reads each text
    // once instead of at every comparison.
    struct Entry
    {
        const CGridCellBase* cell;
        int row;
    };
    std::vector<Entry> entries;
    entries.reserve(std::size_t(high - low + 1));
    for (int row = low; row <= high; ++row)
        entries.push_back({m_RowData[row].cells[col], row});
    // Returns a copy, so an item the sort is holding does not change when swapRows exchanges
    // entries.
    auto itemAt = [&entries, low](int row) { return entries[std::size_t(row - low)]; };
    auto swapRows = [&entries, low](
                        int a, int b) { std::swap(entries[std::size_t(a - low)], entries[std::size_t(b - low)]); };
    if (compare == &CGridCtrl::CompareCellText) {
        // Indexed by original row, not by place in the sort, because an entry's row stays with it
        // while it is swapped about. The slots below low remain unused. present tells a missing
        // cell from one with empty text.
        std::vector<QString> texts(std::size_t(high + 1));
        std::vector<bool> present(std::size_t(high + 1), false);
        for (int row = low; row <= high; ++row) {
            if (const CGridCellBase* cell = m_RowData[row].cells[col]) {
                texts[std::size_t(row)] = cell->GetText();
                present[std::size_t(row)] = true;
            }
        }
        auto cmp = [&texts, &present](const Entry& a, const Entry& b) {
            if (!present[std::size_t(a.row)] || !present[std::size_t(b.row)])
                return 0;
            const int c = QString::compare(texts[std::size_t(a.row)], texts[std::size_t(b.row)], Qt::CaseSensitive);
            return c < 0 ? -1 : (c > 0 ? 1 : 0);
        };
        gl::QuickSortRows(itemAt, cmp, swapRows, ascending, low, high);
    } else {
        // A comparison supplied from outside is handed null where a row has no cell in this
        // column.
        auto cmp = [compare, data](const Entry& a, const Entry& b) { return compare(a.cell, b.cell, data); };
        gl::QuickSortRows(itemAt, cmp, swapRows, ascending, low, high);
    }

    // All rows are moved out before the first is put back; writing straight into m_RowData would
    // overwrite rows not yet read. Heights travel with their rows.
    std::vector<Row> rows(std::size_t(high - low + 1));
    std::vector<int> heights(rows.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        rows[i] = std::move(m_RowData[std::size_t(entries[i].row)]);
        heights[i] = m_arRowHeights[std::size_t(entries[i].row)];
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int row = low + static_cast<int>(i);
        // A row that stayed where it was already has the right coordinates.
        if (entries[i].row != row) {
            for (int c = 0; c < m_nCols; ++c)
                if (CGridCellBase* cell = rows[i].cells[std::size_t(c)])
                    cell->SetCoords(row, c);
        }
        m_RowData[std::size_t(row)] = std::move(rows[i]);
        m_arRowHeights[std::size_t(row)] = heights[i];
    }
    Refresh();
    return true;
}

}
