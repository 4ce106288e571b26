// The grid control: selection, focus, keyboard and mouse.
#include "talvane/uikit/GridCtrl.h"

#include "talvane/uikit/GridLogic.h"
#include "talvane/uikit/InPlaceEdit.h"

#include <QApplication>
#include <QCursor>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>

namespace talvane {

// ---- Selection --------------------------------------------------------------------------

bool CGridCtrl::IsCellSelected(int row, int col) const
{
    return m_bEnableSelection && IsValid(row, col) && m_Selection.contains(row, col);
}

// Gives one range that encloses the whole selection, which may have gaps; IsCellSelected answers
// for a single cell. With nothing selected the minimum lies above the maximum, and callers test
// for that with IsValid.
CGridCellRange CGridCtrl::GetSelectedCellRange() const
{
    if (m_Selection.empty())
        return CGridCellRange(m_nRows, m_nCols, -1, -1);
    return m_Selection.bounds();
}

// With a painter the cell is drawn at once; without one it is marked for the next paint event.
void CGridCtrl::RedrawOrInvalidate(int row, int col, QPainter* dc)
{
    if (dc)
        RedrawCell(row, col, dc);
    else
        InvalidateCellRect(row, col);
}

// Moves the bounds out of the fixed rows and columns. Negative values stay, as they mean that no
// range is given: with 2 fixed rows, row 0 becomes 2 while -1 remains -1. Upper limits are not
// touched; SetSelectedRange tests those.
void CGridCtrl::ClampSelectionBounds(int& r1, int& c1, int& r2, int& c2) const
{
    if (r1 >= 0)
        r1 = std::max(r1, m_nFixedRows);
    if (r2 >= 0)
        r2 = std::max(r2, m_nFixedRows);
    if (c1 >= 0)
        c1 = std::max(c1, m_nFixedCols);
    if (c2 >= 0)
        c2 = std::max(c2, m_nFixedCols);
}

// Copies the answer of the selection set into the cell's state bit, so the set decides and the bit
// follows. With selection disabled IsCellSelected gives false and the bit is cleared. SetState is
// called just when the bit differs.
void CGridCtrl::MarkSelectedState(CGridCellBase* cell, int row, int col) const
{
    if (m_bVirtualMode)
        return; // the cell was filled in with its state
    const unsigned state = cell->GetState();
    const unsigned marked = IsCellSelected(row, col) ? state | GVIS_SELECTED : state & ~GVIS_SELECTED;
    if (marked != state)
        cell->SetState(marked);
}

// Marks for repainting those cells of a range that are on screen. A selection can span a whole
// large grid, so the range is first cut down to the pinned and the scrolled part of each axis and
// the cells are walked only there.
void CGridCtrl::InvalidateShownCells(const CGridCellRange& range)
{
    if (!range.IsValid())
        return;
    const CGridCellRange vis = GetVisibleNonFixedCellRange();
    // The shown lines of one axis: the pinned band, then the scrolled part.
    const auto shown = [](int first, int last, int pinnedEnd, int visFirst, int visLast) {
        std::vector<std::pair<int, int>> spans;
        if (first < pinnedEnd)
            spans.emplace_back(first, std::min(last, pinnedEnd - 1));
        if (visFirst >= 0) {
            // Starting no earlier than pinnedEnd keeps a pinned line from turning up in both
            // spans.
            const int from = std::max({first, visFirst, pinnedEnd}), to = std::min(last, visLast);
            if (from <= to)
                spans.emplace_back(from, to);
        }
        return spans;
    };
    const auto rows = shown(range.minRow, range.maxRow, PinnedRows(), vis.minRow, vis.maxRow);
    const auto cols = shown(range.minCol, range.maxCol, PinnedCols(), vis.minCol, vis.maxCol);
    for (const auto& [r1, r2] : rows)
        for (int row = r1; row <= r2; ++row)
            for (const auto& [c1, c2] : cols)
                for (int col = c1; col <= c2; ++col)
                    InvalidateCellRect(row, col);
}

// The saved selection is what SetSelectedRange and ResetSelection put back underneath a new range.
// Set and block list describe the same cells and are cleared together.
void CGridCtrl::ClearPrevSelection()
{
    m_PrevSelection.clear();
    m_PrevSelectionBlocks.clear();
}

// Replaces the selection with a list of blocks. Blocks are kept in m_SelectionBlocks as given,
// apart from clipping, while m_Selection holds the cells they cover. The focus cell does not move.
void CGridCtrl::SetSelectionBlocks(const std::vector<CGridCellRange>& blocks)
{
    if (!m_bEnableSelection)
        return;
    ClearPrevSelection();
    SetSelectedRange(-1, -1, -1, -1, false, true);
    for (CGridCellRange b : blocks) {
        // With 1 fixed row and 10 rows, a block over rows 0 to 20 becomes 1 to 9. One over rows 12
        // to 20 becomes 12 to 9, which is empty and skipped below.
        b.minRow = std::max(b.minRow, m_nFixedRows);
        b.minCol = std::max(b.minCol, m_nFixedCols);
        b.maxRow = std::min(b.maxRow, m_nRows - 1);
        b.maxCol = std::min(b.maxCol, m_nCols - 1);
        if (b.minRow > b.maxRow || b.minCol > b.maxCol)
            continue;
        m_Selection.add(b);
        InvalidateShownCells(b);
        m_SelectionBlocks.push_back(b);
    }
}

// The central method for changing the selection. With select true the result is the saved
// selection plus the range, not the current selection plus the range; with false the range is cut
// out of the current one. Passing -1 for all bounds with select true clears everything.
void CGridCtrl::SetSelectedRange(int r1, int c1, int r2, int c2, bool force, bool select)
{
    if (!m_bEnableSelection)
        return;
    (void)force; // widgets repaint in their paint event: every change invalidates
    ClampSelectionBounds(r1, c1, r2, c2);
    const CGridCellRange range(r1, c1, r2, c2);
    const bool allSet = r1 >= 0 && c1 >= 0 && r2 >= 0 && c2 >= 0;

    if (select) {
        // Deselect everything first; the cells that were selected are repainted.
        for (const CGridCellRange& r : m_Selection.ranges())
            InvalidateShownCells(r);
        m_Selection.clear();
        m_SelectionBlocks.clear();
        // Starting again from the saved selection is what lets a drag shrink. With rows 2 to 3
        // saved, a drag over 5 to 8 and back to 6 leaves 2 to 3 and 5 to 6. Lists limited to a
        // single row never bring back other rows.
        if (!(m_bListMode && m_bSingleRowSelection) && allSet) {
            m_Selection = m_PrevSelection;
            // Rows or columns may have been removed since the selection was saved, so it is cut to
            // the present size.
            m_Selection.clip(false, m_nRows);
            m_Selection.clip(true, m_nCols);
            for (const CGridCellRange& r : m_Selection.ranges())
                InvalidateShownCells(r);
            m_SelectionBlocks = m_PrevSelectionBlocks;
        }
    }

    // A range that reaches outside the grid is not added, though the clearing above has taken
    // place. In a grid with nothing but fixed rows, clamping moves the first row to m_nRows and
    // the test fails here.
    if (allSet && r2 < m_nRows && c2 < m_nCols && r2 >= r1 && c2 >= c1) {
        if (select) {
            m_Selection.add(range);
            m_SelectionBlocks.push_back(range);
        } else {
            m_Selection.remove(range);
            // The block list must lose the same cells as the set, or the two would describe
            // different selections.
            gridlogic::CutBlocks(m_SelectionBlocks, range);
        }
        InvalidateShownCells(range);
    }
}

// Drops the saved selection, the current one and the focus cell. Until a new focus cell is set,
// OnKeyDown returns at once.
void CGridCtrl::ResetSelectedRange()
{
    ClearPrevSelection();
    SetSelectedRange(-1, -1, -1, -1, false, true);
    SetFocusCell(-1, -1);
}

void CGridCtrl::SelectAllNonFixedCells()
{
    if (m_bEnableSelection)
        SetSelectedRange(m_nFixedRows, m_nFixedCols, m_nRows - 1, m_nCols - 1, false, true);
}

// Selects whole columns from the start cell of the selection to the given one, in either
// direction: start column 5 and cell column 3 give 3 to 5. With single column selection the start
// cell is ignored.
void CGridCtrl::SelectColumnRange(CCellID cell, bool force, bool select)
{
    if (!m_bEnableSelection || cell.col < m_nFixedCols || !IsValid(cell))
        return;
    if (m_bSingleColSelection)
        SetSelectedRange(m_nFixedRows, cell.col, m_nRows - 1, cell.col, force, select);
    else
        SetSelectedRange(m_nFixedRows, std::min(m_SelectionStartCell.col, cell.col), m_nRows - 1,
            std::max(m_SelectionStartCell.col, cell.col), force, select);
}

// The same for whole rows. A list limited to one row takes just the row of the given cell.
void CGridCtrl::SelectRowRange(CCellID cell, bool force, bool select)
{
    if (!m_bEnableSelection || cell.row < m_nFixedRows || !IsValid(cell))
        return;
    if (m_bListMode && m_bSingleRowSelection)
        SetSelectedRange(cell.row, m_nFixedCols, cell.row, m_nCols - 1, force, select);
    else
        SetSelectedRange(std::min(m_SelectionStartCell.row, cell.row), m_nFixedCols,
            std::max(m_SelectionStartCell.row, cell.row), m_nCols - 1, force, select);
}

// Selects the rectangle with the start cell and the given cell as opposite corners. A fixed cell
// is refused, so dragging over a header leaves the selection as it was.
void CGridCtrl::SelectCellRange(CCellID cell, bool force, bool select)
{
    if (!m_bEnableSelection || !IsValid(cell) || IsCellFixed(cell.row, cell.col))
        return;
    SetSelectedRange(std::min(m_SelectionStartCell.row, cell.row), std::min(m_SelectionStartCell.col, cell.col),
        std::max(m_SelectionStartCell.row, cell.row), std::max(m_SelectionStartCell.col, cell.col), force, select);
}

// m_MouseMode decides the shape of the selection, so callers set the mode before they call. The
// range is always measured from m_SelectionStartCell, not from the last position, so repeated
// calls during a drag do not add up.
void CGridCtrl::ExtendSelectionTo(CCellID cell)
{
    if (!m_bEnableSelection)
        return;
    switch (m_MouseMode) {
    case MOUSE_SELECT_ALL:
        SelectAllNonFixedCells();
        break;
    case MOUSE_SELECT_COL:
        SelectColumnRange(cell, false, true);
        break;
    case MOUSE_SELECT_ROW:
        SelectRowRange(cell, false, true);
        break;
    case MOUSE_SELECT_CELLS:
        SelectCellRange(cell, false, true);
        break;
    default:
        break;
    }
}

// Replaces the selection with one row, from column 1 to the last, and moves the focus there.
// Outside single row lists the saved selection is put back underneath. A negative row just clears
// the selection and leaves the focus alone.
void CGridCtrl::ResetSelection(int row, bool force)
{
    (void)force;
    if (row >= 0)
        row = std::max(row, m_nFixedRows);
    // The old ranges have to be invalidated before they are cleared, since afterwards nothing
    // tells which cells need repainting.
    for (const CGridCellRange& r : m_Selection.ranges())
        InvalidateShownCells(r);
    m_Selection.clear();
    m_SelectionBlocks.clear();
    if (!(m_bListMode && m_bSingleRowSelection) && row >= 0) {
        m_Selection = m_PrevSelection;
        m_Selection.clip(false, m_nRows);
        m_Selection.clip(true, m_nCols);
        for (const CGridCellRange& r : m_Selection.ranges())
            InvalidateShownCells(r);
        m_SelectionBlocks = m_PrevSelectionBlocks;
    }
    if (row >= 0 && row < m_nRows) {
        // A grid of one column has no column 1 to select.
        if (m_nCols > 1) {
            const CGridCellRange line(row, 1, row, m_nCols - 1);
            m_SelectionBlocks.push_back(line);
            m_Selection.add(line);
            InvalidateShownCells(line);
        }
        SetFocusCell(row, 1);
    }
}

void CGridCtrl::RedrawFixedOf(const CCellID& cell)
{
    (void)cell;
    // The fixed cells of a row and a column lie along the edges of the client
    // area; repainting those strips is cheaper than walking the cells.
    viewport()->update(QRect(0, 0, ClientWidth(), GetFixedRowHeight() + 1));
    viewport()->update(QRect(0, 0, GetFixedColumnWidth() + 1, ClientHeight()));
}

// Moves the focus bit from the old cell to the new and returns the old focus cell. A row or column
// of -1 means none and is kept; other values are moved out of the fixed area.
CCellID CGridCtrl::SetFocusCellID(CCellID cell)
{
    if (cell == m_idCurrentCell)
        return m_idCurrentCell;
    const CCellID prev = m_idCurrentCell;
    if (cell.row != -1)
        cell.row = std::max(cell.row, m_nFixedRows);
    if (cell.col != -1)
        cell.col = std::max(cell.col, m_nFixedCols);
    // Set before the states change and the cells are redrawn, so that code called from there
    // already finds the new focus cell.
    m_idCurrentCell = cell;
    // The old cell must be cleared before the new one is marked, because clamping can make them
    // the same. With 1 fixed row and the focus at (1, 2), a request for (0, 2) becomes (1, 2): the
    // bit goes off and on again, and OnFocusCellChanged below is not called.
    if (IsValid(prev)) {
        SetItemState(prev.row, prev.col, GetItemState(prev.row, prev.col) & ~GVIS_FOCUSED);
        RedrawCell(prev.row, prev.col);
        if (m_bTrackFocusCell && (prev.col != cell.col || prev.row != cell.row))
            RedrawFixedOf(prev);
    }
    if (IsValid(cell)) {
        SetItemState(cell.row, cell.col, GetItemState(cell.row, cell.col) | GVIS_FOCUSED);
        RedrawCell(cell.row, cell.col);
        if (m_bTrackFocusCell)
            RedrawFixedOf(cell);
    }
    if (prev != m_idCurrentCell)
        OnFocusCellChanged(prev, m_idCurrentCell);
    return prev;
}

void CGridCtrl::OnFocusCellChanged(CCellID, CCellID) { }

void CGridCtrl::OnCellButtonClicked(int row, int col) { NotifyParent(row, col, GVN_BUTTONCLICKED); }

// ---- Keyboard ---------------------------------------------------------------------------

void CGridCtrl::keyPressEvent(QKeyEvent* e)
{
    m_pTitleTip->Hide();
    unsigned vk = VirtualKeyOf(e->key());
    // OnKeyDown tests its Ctrl shortcuts against capital letters, and the Qt codes from Key_A to
    // Key_Z have those same values.
    if (vk == 0 && (e->modifiers() & Qt::ControlModifier) && e->key() >= Qt::Key_A && e->key() <= Qt::Key_Z)
        vk = static_cast<unsigned>(e->key());
    if (vk != 0)
        OnKeyDown(vk, e->modifiers());
    unsigned ch = 0;
    // Text from the event wins. Return, Backspace, Tab and Escape may come without text and then
    // stand for themselves.
    if (!e->text().isEmpty())
        ch = e->text().at(0).unicode();
    else if (vk == VK_RETURN || vk == VK_BACK || vk == VK_TAB || vk == VK_ESCAPE)
        ch = vk;
    // Tab counts as Tab whatever text the event carried, so OnChar can recognise it.
    if (vk == VK_TAB)
        ch = VK_TAB;
    // OnKeyDown has already run, so a character opens the editor in the cell the focus has moved
    // to. The code 127 is the delete character: that key was handled as VK_DELETE and must not
    // start an edit as well.
    if (ch != 0 && ch != 127)
        OnChar(ch, e->modifiers());
    e->accept();
}

// Works in two stages. The switch turns the key into a target cell n, passing over hidden rows and
// columns; the part after it selects, moves the focus and scrolls, the same way for all keys. Keys
// that leave n equal to f stop between the two. OnEndInPlaceEdit also calls this, with the key
// that ended an edit.
void CGridCtrl::OnKeyDown(unsigned key, Qt::KeyboardModifiers modifiers)
{
    if (!IsValid(m_idCurrentCell))
        return;
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool shift = modifiers & Qt::ShiftModifier;
    // There is no return after these shortcuts, because Ctrl with Home or End still has to reach
    // the second switch. The letters match nothing there and leave by its default case.
    if (ctrl) {
        switch (key) {
        case 'C':
        case VK_INSERT:
            OnEditCopy();
            break;
        case 'X':
            OnEditCut();
            break;
        case 'V':
            OnEditPaste();
            break;
        case 'A':
            OnEditSelectAll();
            break;
        default:
            break;
        }
    }
    if (shift && key == VK_INSERT) {
        OnEditPaste();
        return;
    }

    const CCellID f = m_idCurrentCell;
    CCellID n = f;
    bool wrap = false;
    bool hScrolled = false;
    bool vScrolled = false;
    switch (key) {
    case VK_DELETE:
        // ChangeCellText checks this too and tells the parent, who can still refuse the deletion.
        if (IsCellEditable(f.row, f.col))
            ChangeCellText(f.row, f.col, QString());
        break;
    case VK_DOWN: {
        int row = f.row + 1;
        // If all rows further down are hidden, row ends at m_nRows, n is left unchanged and the
        // focus stays.
        while (row < m_nRows && m_arRowHeights[row] <= 0)
            ++row;
        if (row < m_nRows)
            n.row = row;
        vScrolled = true;
        break;
    }
    case VK_UP: {
        int row = f.row - 1;
        while (row >= m_nFixedRows && m_arRowHeights[row] <= 0)
            --row;
        if (row >= m_nFixedRows)
            n.row = row;
        vScrolled = true;
        break;
    }
    case VK_RIGHT:
    case VK_TAB:
        if (key == VK_TAB && shift)
            goto moveLeft;
        {
            int col = f.col + 1;
            int row = f.row;
            // Tab goes on in the next row. With columns 0 to 4, one of them fixed, Tab in (2, 4)
            // leads to (3, 1). The Right key does not wrap and stays at the edge.
            if (key == VK_TAB && col >= m_nCols) {
                if (row < m_nRows - 1) {
                    ++row;
                    col = m_nFixedCols;
                    wrap = true;
                } else {
                    break; // the last cell of the grid: the Tab stays
                }
            }
            while (col < m_nCols && m_arColWidths[col] <= 0)
                ++col;
            if (col < m_nCols)
                n = CCellID(row, col);
        }
        hScrolled = true;
        vScrolled = vScrolled || wrap;
        break;
    case VK_LEFT:
    moveLeft : {
        int col = f.col - 1;
        int row = f.row;
        // Going back mirrors this: Shift and Tab in the first non-fixed column lead to the last
        // column of the row above, and in the first non-fixed row the focus stays.
        if (key == VK_TAB && col <= m_nFixedCols - 1) {
            if (row > m_nFixedRows) {
                --row;
                col = m_nCols - 1;
                wrap = true;
            } else {
                break;
            }
        }
        while (col >= m_nFixedCols && m_arColWidths[col] <= 0)
            --col;
        if (col >= m_nFixedCols)
            n = CCellID(row, col);
        hScrolled = true;
        vScrolled = vScrolled || wrap;
        break;
    }
    case VK_NEXT: {
        // The length of a page is measured, not calculated: the grid scrolls, and the focus moves
        // by as many rows as the top row did. If the top row goes from 10 to 30, the focus goes
        // from 12 to 32, though never past the last row.
        const CCellID tl = GetTopleftNonFixedCell();
        SendMessage(this, msg::kWmVScroll, SB_PAGEDOWN);
        const CCellID tl2 = GetTopleftNonFixedCell();
        // The view did not move, so it was already at the end and the focus goes to the last row.
        if (tl2.row == tl.row)
            n.row = m_nRows - 1;
        else
            n.row = std::min(m_nRows - 1, f.row + (tl2.row - tl.row));
        vScrolled = true;
        break;
    }
    case VK_PRIOR: {
        const CCellID tl = GetTopleftNonFixedCell();
        SendMessage(this, msg::kWmVScroll, SB_PAGEUP);
        const CCellID tl2 = GetTopleftNonFixedCell();
        // As with page down: no movement means the top was reached, and the focus goes to the
        // first non-fixed row. Otherwise a top row going from 30 to 10 takes the focus from 35 to
        // 15.
        if (tl2.row == tl.row)
            n.row = m_nFixedRows;
        else
            n.row = std::max(m_nFixedRows, f.row - (tl.row - tl2.row));
        vScrolled = true;
        break;
    }
    case VK_HOME: {
        // Ctrl adds the jump to the first row; without it the row stays and just the column
        // changes.
        if (ctrl) {
            SendMessage(this, msg::kWmVScroll, SB_TOP);
            n.row = m_nFixedRows;
            vScrolled = true;
        }
        SendMessage(this, msg::kWmHScroll, SB_LEFT);
        int col = m_nFixedCols;
        // Stopping one short of the last column keeps the index inside the array even if all the
        // columns are hidden.
        while (col < m_nCols - 1 && m_arColWidths[col] <= 0)
            ++col;
        n.col = col;
        int row = n.row;
        while (row < m_nRows - 1 && m_arRowHeights[row] <= 0)
            ++row;
        n.row = row;
        hScrolled = true;
        break;
    }
    case VK_END: {
        // Mirrors Home: Ctrl adds the jump to the last row, and the loops below walk back from the
        // end over hidden columns and rows.
        if (ctrl) {
            SendMessage(this, msg::kWmVScroll, SB_BOTTOM);
            n.row = m_nRows - 1;
            vScrolled = true;
        }
        SendMessage(this, msg::kWmHScroll, SB_RIGHT);
        int col = m_nCols - 1;
        while (col > m_nFixedCols && m_arColWidths[col] <= 0)
            --col;
        n.col = col;
        int row = n.row;
        while (row > m_nFixedRows && m_arRowHeights[row] <= 0)
            --row;
        n.row = row;
        hScrolled = true;
        break;
    }
    case VK_F2:
        // Passes the same code as a mouse click, so the cell is not given a typed character. The
        // point (-1, -1) says there is no click position.
        OnEditCell(f.row, f.col, QPoint(-1, -1), VK_LBUTTON);
        break;
    default:
        return;
    }

    if (n == f)
        return;
    // During a mouse drag the mode is a different one; the key then just moves the focus and the
    // selection is left to the drag.
    if (m_MouseMode == MOUSE_NOTHING) {
        ClearPrevSelection();
        // ExtendSelectionTo reads its shape from the mouse mode, so the keyboard borrows one for
        // the call and gives it back straight after.
        m_MouseMode = m_bListMode ? MOUSE_SELECT_ROW : MOUSE_SELECT_CELLS;
        // Without Shift the start cell moves along and the selection is the target alone. With
        // Shift it stays: starting at (3, 2), Shift and Down select rows 3 to 4. For Tab, Shift
        // means going backwards and must not extend the selection.
        if (!shift || key == VK_TAB)
            m_SelectionStartCell = n;
        ExtendSelectionTo(n);
        m_MouseMode = MOUSE_NOTHING;
    }
    SetFocusCellID(n);

    if (!IsCellVisible(n.row, n.col)) {
        switch (key) {
        case VK_TAB:
            // A wrapped Tab changes row and goes to the opposite side, so the horizontal position
            // jumps to its end or to 0 instead of moving by one step.
            if (wrap) {
                if (shift) {
                    SendMessage(this, msg::kWmVScroll, SB_LINEUP);
                    SetScrollPos32(SB_HORZ, m_nHScrollMax);
                } else {
                    SendMessage(this, msg::kWmVScroll, SB_LINEDOWN);
                    SetScrollPos32(SB_HORZ, 0);
                }
            } else {
                SendMessage(this, msg::kWmHScroll, shift ? SB_LINELEFT : SB_LINERIGHT);
            }
            break;
        case VK_LEFT:
            SendMessage(this, msg::kWmHScroll, SB_LINELEFT);
            break;
        case VK_RIGHT:
            SendMessage(this, msg::kWmHScroll, SB_LINERIGHT);
            break;
        case VK_UP:
            SendMessage(this, msg::kWmVScroll, SB_LINEUP);
            break;
        case VK_DOWN:
            SendMessage(this, msg::kWmVScroll, SB_LINEDOWN);
            break;
        default:
            break;
        }
        // One line step may not be enough, for instance with hidden or tall rows, so EnsureVisible
        // does the rest.
        EnsureVisible(n.row, n.col);
        Refresh();
    }
    EnsureVisible(n.row, n.col);
    // Tells the scroll handlers that the movement is finished, along the axes this key could have
    // moved.
    if (hScrolled)
        SendMessage(this, msg::kWmHScroll, SB_ENDSCROLL);
    if (vScrolled)
        SendMessage(this, msg::kWmVScroll, SB_ENDSCROLL);
}

void CGridCtrl::inputMethodEvent(QInputMethodEvent* e)
{
    // Composed text starts an edit like a typed character; Tab has no meaning here.
    const QString text = e->commitString();
    // Composed text follows the conditions for typed text: no mouse action under way, a valid
    // focus cell, and not the Escape character, which has the code 27.
    if (!text.isEmpty() && m_MouseMode == MOUSE_NOTHING && IsValid(m_idCurrentCell) && text.at(0) != QChar(27))
        OnEditCell(m_idCurrentCell.row, m_idCurrentCell.col, QPoint(-1, -1), text.at(0).unicode());
    e->accept();
}

// Starts an edit with a typed character. Ctrl combinations were dealt with in OnKeyDown, and
// Escape must not open an editor. With m_bHandleTabKey set, Tab just moves the focus; without it,
// Tab also opens the cell it arrives at.
void CGridCtrl::OnChar(unsigned ch, Qt::KeyboardModifiers modifiers)
{
    if (!(modifiers & Qt::ControlModifier) && m_MouseMode == MOUSE_NOTHING && ch != VK_ESCAPE &&
        !(ch == VK_TAB && m_bHandleTabKey)) {
        if (IsValid(m_idCurrentCell))
            OnEditCell(m_idCurrentCell.row, m_idCurrentCell.col, QPoint(-1, -1), ch);
    }
}

// ---- Mouse ------------------------------------------------------------------------------

bool CGridCtrl::IsOverColumnDivider(QPoint point) const { return IsOverDivider(true, point); }

bool CGridCtrl::IsOverRowDivider(QPoint point) const { return IsOverDivider(false, point); }

bool CGridCtrl::IsOverDivider(bool columns, QPoint point) const
{
    // Column dividers are found over the fixed rows only, row dividers over the fixed columns.
    if (columns ? point.y() >= GetFixedRowHeight() : point.x() >= GetFixedColumnWidth())
        return false;
    // A point that hits no cell has no origin either, and the test ends with false just below.
    const CCellID cell = GetCellFromPt(point, true);
    QPoint origin;
    if (!GetCellOrigin(cell.row, cell.col, &origin))
        return false;
    const int index = columns ? cell.col : cell.row;
    const int at = columns ? point.x() : point.y();
    const int start = columns ? origin.x() : origin.y();
    // A divider can be caught from both sides. With a column from 100, 50 wide and a capture range
    // of 5, the points 100 to 104 count for the divider before it and 146 and up for the one after
    // it. Column or row 0 has nothing before it, so its start does not count.
    if (at - start < m_nResizeCaptureRange && index != 0)
        return true;
    const int size = columns ? GetColumnWidth(index) : GetRowHeight(index);
    return start + size - at < m_nResizeCaptureRange;
}

bool CGridCtrl::IsPointInText(const CCellID& cell, QPoint point) const
{
    CGridCellBase* c = GetCell(cell.row, cell.col);
    QRect rect;
    if (!c || !GetCellRect(cell.row, cell.col, &rect))
        return false;
    // GetTextRect takes the cell's rectangle and replaces it with that of the text, so the same
    // variable serves as input and result.
    if (!c->GetTextRect(&rect))
        return false;
    return rect.contains(point);
}

void CGridCtrl::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        OnLButtonDown(e->modifiers(), e->position().toPoint());
    e->accept();
}

void CGridCtrl::mouseMoveEvent(QMouseEvent* e)
{
    OnMouseMove(e->buttons(), e->modifiers(), e->position().toPoint());
    e->accept();
}

void CGridCtrl::mouseReleaseEvent(QMouseEvent* e)
{
    // The right button acts on release; its press is accepted without doing anything.
    if (e->button() == Qt::LeftButton)
        OnLButtonUp(e->modifiers(), e->position().toPoint());
    else if (e->button() == Qt::RightButton)
        OnRButtonUp(e->modifiers(), e->position().toPoint());
    e->accept();
}

void CGridCtrl::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        OnLButtonDblClk(e->modifiers(), e->position().toPoint());
    e->accept();
}

void CGridCtrl::focusOutEvent(QFocusEvent* e)
{
    // Another window took the pointer or the keyboard: no more scrolling on its own.
    StopAutoScroll();
    QAbstractScrollArea::focusOutEvent(e);
}

// Runs while cells are being selected with the mouse. OnLButtonDown starts it, and both releasing
// the button and losing the focus stop it.
void CGridCtrl::StartAutoScroll() { m_autoScrollTimer.start(m_nTimerInterval); }

void CGridCtrl::StopAutoScroll() { m_autoScrollTimer.stop(); }

// Decides what a press means and records that in m_MouseMode, which OnMouseMove and OnLButtonUp go
// by. In order: a press on the text of the focus cell prepares an edit, Ctrl on a selected cell
// deselects it, a press on a divider starts resizing, and anything else selects.
void CGridCtrl::OnLButtonDown(Qt::KeyboardModifiers mods, QPoint point)
{
    setFocus(Qt::MouseFocusReason);
    m_LeftClickDownPoint = point;
    // Set even for a press outside the cells, so that a move with the button down is not taken for
    // hovering.
    m_bLMouseButtonDown = true;
    m_LeftClickDownCell = GetCellFromPt(point, true);
    if (!IsValid(m_LeftClickDownCell))
        return;
    const bool ctrl = mods & Qt::ControlModifier;
    const bool shift = mods & Qt::ShiftModifier;
    // A plain press sets the fixed end of later ranges. Shift keeps the earlier one, or takes the
    // focus cell if there is none.
    if (!shift)
        m_SelectionStartCell = m_LeftClickDownCell;
    else if (!IsValid(m_SelectionStartCell))
        m_SelectionStartCell = m_idCurrentCell;

    // Ends an open edit before the new cell reacts to the press and before selection or focus
    // change.
    EndEditing();
    if (CGridCellBase* cell = GetCell(m_LeftClickDownCell.row, m_LeftClickDownCell.col))
        cell->OnClickDown(GetPointInCell(m_LeftClickDownCell.row, m_LeftClickDownCell.col, point));

    const bool inText = IsPointInText(m_LeftClickDownCell, point);
    if (m_LeftClickDownCell == m_idCurrentCell && !ctrl && inText &&
        IsCellEditable(m_LeftClickDownCell.row, m_LeftClickDownCell.col)) {
        // The editor opens on release, not here, since OnLButtonUp does that for this mode. Moving
        // the mouse in between changes nothing.
        m_MouseMode = MOUSE_PREPARE_EDIT;
        return;
    }
    if (!IsCellSelected(m_LeftClickDownCell.row, m_LeftClickDownCell.col)) {
        if (m_MouseMode != MOUSE_OVER_COL_DIVIDE && m_MouseMode != MOUSE_OVER_ROW_DIVIDE) {
            SetFocusCell(-1, -1);
            // A grid made up of fixed cells alone has no cell that could take the focus. Otherwise
            // a press on a header gives it to the nearest non-fixed cell.
            if (m_nRows > m_nFixedRows && m_nCols > m_nFixedCols)
                SetFocusCell(
                    std::max(m_LeftClickDownCell.row, m_nFixedRows), std::max(m_LeftClickDownCell.col, m_nFixedCols));
        }
    } else if (ctrl) {
        SetFocusCellID(m_LeftClickDownCell);
        if (m_bListMode)
            SelectRowRange(m_LeftClickDownCell, true, false);
        else
            SelectCellRange(m_LeftClickDownCell, true, false);
        return;
    }

    // Hovering normally sets the divider modes already; this covers a press that had no mouse
    // movement before it.
    if (m_MouseMode == MOUSE_NOTHING) {
        if (m_bAllowColumnResize && IsOverColumnDivider(point)) {
            viewport()->setCursor(Qt::SizeHorCursor);
            m_MouseMode = MOUSE_OVER_COL_DIVIDE;
        } else if (m_bAllowRowResize && IsOverRowDivider(point)) {
            viewport()->setCursor(Qt::SizeVerCursor);
            m_MouseMode = MOUSE_OVER_ROW_DIVIDE;
        }
    }

    if (m_MouseMode == MOUSE_OVER_COL_DIVIDE || m_MouseMode == MOUSE_OVER_ROW_DIVIDE) {
        const bool columns = m_MouseMode == MOUSE_OVER_COL_DIVIDE;
        m_MouseMode = columns ? MOUSE_SIZING_COL : MOUSE_SIZING_ROW;
        // Runs after the mode has changed, so a refusal, when no column or row can be resized
        // there, has to set it back.
        if (!StartDividerDrag(columns, point)) {
            m_MouseMode = MOUSE_NOTHING;
            return;
        }
    } else {
        NotifyParent(m_LeftClickDownCell.row, m_LeftClickDownCell.col, GVN_SELCHANGING);
        ClearPrevSelection();
        // With Ctrl the present selection is saved, and the drag that follows is laid over it.
        // Without Ctrl the saved one is empty, so the new range replaces everything.
        if (ctrl) {
            m_PrevSelection = m_Selection;
            m_PrevSelectionBlocks = m_SelectionBlocks;
        }
        if (m_LeftClickDownCell.row < m_nFixedRows) {
            OnFixedRowClick(m_LeftClickDownCell);
        } else if (m_LeftClickDownCell.col < m_nFixedCols) {
            OnFixedColumnClick(m_LeftClickDownCell);
        } else {
            // The mode must be set before ExtendSelectionTo. Scrolling by timer starts for drags
            // in the body of the grid, not for those begun on a header.
            m_MouseMode = m_bListMode ? MOUSE_SELECT_ROW : MOUSE_SELECT_CELLS;
            ExtendSelectionTo(m_LeftClickDownCell);
            StartAutoScroll();
        }
    }
    m_LastMousePoint = point;
}

// Position of the start edge of a column, read from row 0, or of a row, read from column 0. The
// result is -1 if the cell has no origin, which callers treat as not resizable.
int CGridCtrl::DividerOrigin(bool columns, int index) const
{
    QPoint origin;
    if (!GetCellOrigin(columns ? 0 : index, columns ? index : 0, &origin))
        return -1;
    return columns ? origin.x() : origin.y();
}

// Finds the column or row that belongs to the pressed divider and limits the tracking line. A
// press just past a divider lands in the following column but means the one before it, so the
// pressed index often has to be corrected.
bool CGridCtrl::StartDividerDrag(bool columns, QPoint point)
{
    const int count = columns ? m_nCols : m_nRows;
    auto size = [&](int i) { return columns ? GetColumnWidth(i) : GetRowHeight(i); };
    const int at = columns ? point.x() : point.y();
    // A reference on purpose: the corrected index ends up in m_LeftClickDownCell, where
    // FinishDividerDrag reads it when the button is released.
    int& index = columns ? m_LeftClickDownCell.col : m_LeftClickDownCell.row;
    const bool unhide = columns ? m_bHiddenColUnhide : m_bHiddenRowUnhide;

    // A very narrow last column (row) is taken at the edge of the cells, so it can be widened.
    QRect visRect;
    GetVisibleNonFixedCellRange(&visRect);
    const int visEnd = columns ? visRect.right() : visRect.bottom();
    if (size(count - 1) < m_nResizeCaptureRange && std::abs(at - visEnd) < m_nResizeCaptureRange)
        index = count - 1;
    int start = DividerOrigin(columns, index);
    if (start < 0)
        return false;
    const bool nearStart = at - start < m_nResizeCaptureRange;
    if (!unhide) {
        // The divider belongs to the nearest shown column (row) at or before the one pressed.
        const bool atLastEnd = index == count - 1 && !nearStart;
        if (!atLastEnd) {
            // With a capture range of 5, a press 2 pixels into column 3 means column 2. If column
            // 2 is hidden the search goes on to column 1, so hidden columns stay hidden. If
            // nothing shown remains, there is no drag.
            int i = nearStart ? index - 1 : index;
            while (i >= 0 && size(i) <= 0)
                --i;
            if (i < 0)
                return false;
            index = i;
            start = DividerOrigin(columns, i);
        }
    } else if (nearStart && (index != count - 1 || size(count - 1) >= m_nResizeCaptureRange)) {
        start = DividerOrigin(columns, --index);
        if (start < 0)
            return false;
    }
    // The tracking line stays between the start of the column (row) and the
    // client's far edge: the pointer itself is never confined.
    m_trackRange = QPoint(start + 1, (columns ? ClientWidth() : ClientHeight()) - 1);
    m_nTrackLine = std::clamp(at, m_trackRange.x(), m_trackRange.y());
    viewport()->update();
    return true;
}

// Sets the new size from the distance between the start of the column or row and the point of
// release, and then adjusts the scroll bars to it.
void CGridCtrl::FinishDividerDrag(bool columns, QPoint point)
{
    m_nTrackLine = -1;
    viewport()->update();
    const int index = columns ? m_LeftClickDownCell.col : m_LeftClickDownCell.row;
    const int start = DividerOrigin(columns, index);
    // A press and release at the same point is not a drag; without this test it would change the
    // size by the few pixels the pointer was off the divider.
    if (point == m_LeftClickDownPoint || point == QPoint(0, 0) || start < 0)
        return;
    const int at = columns ? point.x() : point.y();
    const bool allowHide = columns ? m_bAllowColHide : m_bAllowRowHide;
    // From a start at 100, a release at 160 gives 60. A release at 90 gives -10, which becomes 0
    // and hides the column if that is allowed, otherwise 1.
    const int size = std::max(at - start, allowHide ? 0 : 1);
    if (columns)
        SetColumnWidth(index, size);
    else
        SetRowHeight(index, size);
    ResetScrollBars();
    Refresh();
}

void CGridCtrl::AutoSizeAtDivider(bool columns, CCellID cell, QPoint point)
{
    int index = columns ? cell.col : cell.row;
    const int start = DividerOrigin(columns, index);
    if (start < 0)
        return;
    // Just past the divider the column or row before it is meant, and hidden ones are then passed
    // over, so the nearest shown one is fitted to its contents.
    if ((columns ? point.x() : point.y()) - start < m_nResizeCaptureRange)
        --index;
    while (index >= 0 && (columns ? GetColumnWidth(index) : GetRowHeight(index)) <= 0)
        --index;
    if (index < 0)
        return;
    if (columns)
        AutoSizeColumn(index, m_nAutoSizeColumnStyle, true);
    else
        AutoSizeRow(index, true);
    Refresh();
}

void CGridCtrl::OnFixedRowClick(CCellID& cell)
{
    if (!IsValid(cell))
        return;
    // Sorting comes before selecting because SortColumn drops the selection and the focus; the
    // other way round the column just selected would be lost.
    if (m_bSortOnClick) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // A new column starts ascending and the same column turns round: three clicks on column 2
        // give ascending, descending and ascending again.
        const bool ascending = cell.col != m_nSortColumn || !m_bAscending;
        SortColumnByText(cell.col, ascending);
        QApplication::restoreOverrideCursor();
        Refresh();
    }
    if (m_bFixedRowSelection) {
        // The corner where fixed rows and fixed columns meet stands for the whole grid, other
        // header cells for their column.
        m_MouseMode = cell.col < m_nFixedCols ? MOUSE_SELECT_ALL : MOUSE_SELECT_COL;
        ExtendSelectionTo(cell);
    }
}

// The counterpart for row headers, without sorting. It selects the row, or the whole grid from the
// corner.
void CGridCtrl::OnFixedColumnClick(CCellID& cell)
{
    if (!IsValid(cell) || !m_bFixedColumnSelection)
        return;
    m_MouseMode = cell.row < m_nFixedRows ? MOUSE_SELECT_ALL : MOUSE_SELECT_ROW;
    ExtendSelectionTo(cell);
}

// Handles dragging and hovering. With the left button down, m_MouseMode says what is being dragged
// and the method returns afterwards. With no button down it sets the divider modes that the next
// press relies on, and away from dividers it lets the cell react and shows its tip.
void CGridCtrl::OnMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers, QPoint point)
{
    if (m_pTitleTip->isVisible() && !m_pTitleTip->HoverRect().contains(point))
        m_pTitleTip->Hide();
    if (m_bLMouseButtonDown && (buttons & Qt::LeftButton) && m_MouseMode != MOUSE_NOTHING &&
        IsValid(m_LeftClickDownCell)) {
        switch (m_MouseMode) {
        case MOUSE_SELECT_COL:
        case MOUSE_SELECT_ROW:
        case MOUSE_SELECT_CELLS: {
            const CCellID cell = GetCellFromPt(point, true);
            if (!IsValid(cell))
                return;
            // Nothing is done while the pointer stays in the focus cell, so small movements do not
            // rebuild the selection.
            if (cell != m_idCurrentCell) {
                ExtendSelectionTo(cell);
                // Over a header, cell selection keeps its focus cell, while row and column
                // selection let it follow; SetFocusCellID then moves it into the non-fixed area.
                if (!IsCellFixed(cell.row, cell.col) || m_MouseMode == MOUSE_SELECT_COL ||
                    m_MouseMode == MOUSE_SELECT_ROW)
                    SetFocusCellID(cell);
            }
            break;
        }
        case MOUSE_SIZING_ROW:
            // m_trackRange is a pair of limits and not a position: x holds the lower and y the
            // upper one, for rows as well as for columns.
            m_nTrackLine = std::clamp(point.y(), m_trackRange.x(), m_trackRange.y());
            viewport()->update();
            break;
        case MOUSE_SIZING_COL:
            m_nTrackLine = std::clamp(point.x(), m_trackRange.x(), m_trackRange.y());
            viewport()->update();
            break;
        default:
            break;
        }
        m_LastMousePoint = point;
        return;
    }

    if (!m_bLMouseButtonDown) {
        if (m_bAllowColumnResize && IsOverColumnDivider(point)) {
            // The cursor is set when the mode changes, not on each move across the divider.
            if (m_MouseMode != MOUSE_OVER_COL_DIVIDE)
                viewport()->setCursor(Qt::SizeHorCursor);
            m_MouseMode = MOUSE_OVER_COL_DIVIDE;
        } else if (m_bAllowRowResize && IsOverRowDivider(point)) {
            if (m_MouseMode != MOUSE_OVER_ROW_DIVIDE)
                viewport()->setCursor(Qt::SizeVerCursor);
            m_MouseMode = MOUSE_OVER_ROW_DIVIDE;
        } else if (m_MouseMode != MOUSE_NOTHING) {
            viewport()->setCursor(Qt::ArrowCursor);
            m_MouseMode = MOUSE_NOTHING;
        }
        // Over a divider the cell below gets no mouse events and shows no tip.
        if (m_MouseMode != MOUSE_NOTHING) {
            m_LastMousePoint = point;
            return;
        }
    }
    // In a virtual grid with tips switched off, no cell is fetched for mere pointer movement.
    if (m_MouseMode == MOUSE_NOTHING && !(m_bVirtualMode && !m_bTitleTips)) {
        const CCellID id = GetCellFromPt(point, true);
        if (CGridCellBase* cell = GetCell(id.row, id.col)) {
            cell->OnMouseOver();
            if (!m_bVirtualMode)
                cell->OnSetCursor();
            if (m_bTitleTips)
                ShowTitleTipFor(id);
        }
    }
    m_LastMousePoint = point;
}

// Shows a cell's tip over its text. Nothing appears for a cell being edited, for an empty tip, or
// when GetTipTextRect says no.
void CGridCtrl::ShowTitleTipFor(const CCellID& id)
{
    CGridCellBase* cell = GetCell(id.row, id.col);
    if (!cell || cell->IsEditing())
        return;
    const QString tip = cell->GetTipText();
    if (tip.isEmpty())
        return;
    QRect cellRect;
    if (!GetCellRect(id.row, id.col, &cellRect))
        return;
    // The rectangle handed to GetTipTextRect is already narrowed by the cell's margin on the left
    // and right; the full cell rectangle goes to the tip window separately.
    QRect textRect = cellRect;
    const int margin = static_cast<int>(cell->GetMargin());
    textRect.adjust(margin, 0, -margin, 0);
    if (!cell->GetTipTextRect(&textRect))
        return;
    m_pTitleTip->Show(textRect, tip, 0, &cellRect, cell->GetFont(), m_crTTipTextClr, m_crTTipBackClr);
}

// Keeps a selection growing while the pointer is held outside the cells. One step per tick moves
// the focus with an arrow key, and the selection is then extended to the cell at that edge.
void CGridCtrl::OnTimer()
{
    // The pointer is asked for directly because one that is held still sends no move events.
    const QPoint pt = viewport()->mapFromGlobal(QCursor::pos());
    const QRect client = GetClientRect();
    const int fixedH = GetPinnedRowHeight();
    const int fixedW = GetPinnedColumnWidth();
    // The coordinate along the edge is kept inside the client area, so that a cell is still found
    // when the pointer is beyond a corner.
    const int x = std::clamp(pt.x(), 0, std::max(client.right(), 0));
    const int y = std::clamp(pt.y(), 0, std::max(client.bottom(), 0));
    // One direction is served per tick and vertical comes first: a pointer below and to the right
    // scrolls down until it is no longer below.
    if (pt.y() > client.bottom()) {
        SendMessage(this, msg::kWmKeyDown, VK_DOWN);
        // The upper and left limits are the edges of the pinned bands, not of the client area, so
        // the cell taken there is the first one past the band.
        ExtendSelectionTo(GetCellFromPt(QPoint(x, client.bottom()), true));
    } else if (pt.y() < fixedH) {
        SendMessage(this, msg::kWmKeyDown, VK_UP);
        ExtendSelectionTo(GetCellFromPt(QPoint(x, fixedH + 1), true));
    } else if (pt.x() > client.right()) {
        SendMessage(this, msg::kWmKeyDown, VK_RIGHT);
        ExtendSelectionTo(GetCellFromPt(QPoint(client.right(), y), true));
    } else if (pt.x() < fixedW) {
        SendMessage(this, msg::kWmKeyDown, VK_LEFT);
        ExtendSelectionTo(GetCellFromPt(QPoint(fixedW + 1, y), true));
    }
}

// Finishes what OnLButtonDown began, according to the mode: opens the editor, applies the new
// size, or reports the selection and the click. The mode is cleared after that.
void CGridCtrl::OnLButtonUp(Qt::KeyboardModifiers, QPoint point)
{
    m_bLMouseButtonDown = false;
    StopAutoScroll();
    const int mode = m_MouseMode;
    if (mode == MOUSE_PREPARE_EDIT) {
        // In this mode the press was on the focus cell, so that is the cell to edit.
        OnEditCell(m_idCurrentCell.row, m_idCurrentCell.col,
            GetPointInCell(m_idCurrentCell.row, m_idCurrentCell.col, point), VK_LBUTTON);
    } else if (mode == MOUSE_SIZING_COL || mode == MOUSE_SIZING_ROW) {
        FinishDividerDrag(mode == MOUSE_SIZING_COL, point);
    } else {
        // Answers the GVN_SELCHANGING sent on the press. The selection is reported for the focus
        // cell, the click for the cell that was pressed, and after a drag these can differ.
        NotifyParent(m_idCurrentCell.row, m_idCurrentCell.col, GVN_SELCHANGED);
        if (CGridCellBase* cell =
                IsValid(m_idCurrentCell) ? GetCell(m_idCurrentCell.row, m_idCurrentCell.col) : nullptr)
            cell->OnClick(GetPointInCell(m_idCurrentCell.row, m_idCurrentCell.col, point));
        NotifyParent(m_LeftClickDownCell.row, m_LeftClickDownCell.col, NM_CLICK);
    }
    // Must be reset before the OnMouseMove call below, which then sets the mode afresh from what
    // is under the pointer.
    m_MouseMode = MOUSE_NOTHING;
    viewport()->setCursor(Qt::ArrowCursor);
    if (IsValid(m_LeftClickDownCell))
        PostMessage(GetOwner(), msg::kWmCommand, static_cast<quintptr>(m_nCtrlID), reinterpret_cast<qintptr>(this));
    // Releasing the mouse moves it over whatever lies below, as a plain move would.
    OnMouseMove(Qt::NoButton, Qt::NoModifier, point);
}

// Qt delivers this event in place of the second press, so the mode is the one left by the first
// release. Over a divider it fits the size to the contents; elsewhere it opens the editor, if the
// text was hit in a non-fixed cell, and then informs the cell and the parent.
void CGridCtrl::OnLButtonDblClk(Qt::KeyboardModifiers, QPoint point)
{
    const CCellID cell = GetCellFromPt(point, true);
    if (!IsValid(cell))
        return;
    if (m_MouseMode == MOUSE_OVER_COL_DIVIDE || m_MouseMode == MOUSE_OVER_ROW_DIVIDE) {
        AutoSizeAtDivider(m_MouseMode == MOUSE_OVER_COL_DIVIDE, cell, point);
    } else if (m_MouseMode == MOUSE_NOTHING) {
        const bool inText = IsPointInText(cell, point);
        if (!IsCellFixed(cell.row, cell.col) && inText && (IsValid(m_LeftClickDownCell) || m_bListMode))
            OnEditCell(cell.row, cell.col, GetPointInCell(cell.row, cell.col, point), VK_LBUTTON);
        if (CGridCellBase* c = GetCell(cell.row, cell.col))
            c->OnDblClick(GetPointInCell(cell.row, cell.col, point));
        NotifyParent(cell.row, cell.col, NM_DBLCLK);
    }
}

void CGridCtrl::OnRButtonUp(Qt::KeyboardModifiers, QPoint point)
{
    const CCellID cell = GetCellFromPt(point, true);
    // An open edit is ended before the parent hears of the click, even if the click missed all
    // cells.
    EndEditing();
    if (!IsValid(cell)) {
        NotifyParent(-1, -1, NM_RCLICK);
        return;
    }
    SetFocusCell(-1, -1);
    // A right click on a header gives the focus to the nearest non-fixed cell, while the cell
    // object and the parent are told about the header cell itself.
    SetFocusCell(std::max(cell.row, m_nFixedRows), std::max(cell.col, m_nFixedCols));
    if (CGridCellBase* c = GetCell(cell.row, cell.col))
        c->OnRClick(GetPointInCell(cell.row, cell.col, point));
    NotifyParent(cell.row, cell.col, NM_RCLICK);
}

}
