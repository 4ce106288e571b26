// The grid control: construction, cells and counts, notifications, geometry,
// painting, scrolling and sizing.
#include "talvane/uikit/GridCtrl.h"

#include "talvane/uikit/GridLogic.h"
#include "talvane/uikit/InPlaceEdit.h"
#include "talvane/uikit/SysColors.h"

#include "common/MessageBox.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

#include <algorithm>
#include <new>

namespace talvane {

namespace gl = gridlogic;

namespace {
void ReportMemoryError() { ShowMessageBox("Out of memory.", {}, mbox::kOk | mbox::kIconError); }
}

// The order counts: the palette colours are read before SetupDefaultCells copies them, and the
// default cells are ready before the counts, which take row heights, column widths and cell
// formats from them.
CGridCtrl::CGridCtrl(int rows, int cols, int fixedRows, int fixedCols, QWidget* parent) : QAbstractScrollArea(parent)
{
    setFrameStyle(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    // Both bars start hidden. SetScrollBarShown later changes the policy and notes it in
    // m_nBarState.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets mouse moves arrive while no button is pressed.
    viewport()->setMouseTracking(true);
    setAttribute(Qt::WA_InputMethodEnabled);
    // Qt no longer clears the viewport before painting, so OnDraw has to fill the background
    // itself.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);

    m_crWindowText = PaletteRgb(QPalette::Text);
    m_crWindowColour = PaletteRgb(QPalette::Base);
    m_cr3DFace = PaletteRgb(QPalette::Button);
    m_crShadow = PaletteRgb(QPalette::Dark);
    m_crGridBkColour = m_crShadow;
    m_nRowsPerWheelNotch = QApplication::wheelScrollLines();

    SetupDefaultCells();
    m_virtualCell.SetGrid(this);
    // The counts come before the fixed bands, because SetFixedCount enlarges a grid that has too
    // few lines for the band.
    SetRowCount(rows);
    SetColumnCount(cols);
    SetFixedRowCount(fixedRows);
    SetFixedColumnCount(fixedCols);
    m_Selection.clear();
    m_PrevSelection.clear();
    // Setting the counts marked the grid as modified; a new grid starts unmodified.
    m_bModified = false;

    m_pTitleTip = std::make_unique<CTitleTip>();
    m_pTitleTip->Create(viewport());

    m_autoScrollTimer.setInterval(m_nTimerInterval);
    connect(&m_autoScrollTimer, &QTimer::timeout, this, [this] { OnTimer(); });
    // actionTriggered comes before the bar adopts its new value, which lets OnScrollAction put a
    // step by whole rows or columns in place of Qt's own.
    connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this,
        [this](int action) { OnScrollAction(Qt::Horizontal, action); });
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this,
        [this](int action) { OnScrollAction(Qt::Vertical, action); });

    // EnsureVisible and wheelEvent scroll through these messages instead of calling the handlers
    // directly.
    m_messages.on(msg::kWmHScroll, [this](quintptr w, qintptr) {
        OnHScroll(static_cast<int>(w));
        return qintptr(0);
    });
    m_messages.on(msg::kWmVScroll, [this](quintptr w, qintptr) {
        OnVScroll(static_cast<int>(w));
        return qintptr(0);
    });
    m_messages.on(msg::kWmKeyDown, [this](quintptr w, qintptr) {
        OnKeyDown(static_cast<unsigned>(w), QGuiApplication::keyboardModifiers());
        return qintptr(0);
    });
    // The second argument carries the address of a record that begins with a NotifyHeader. It is
    // read as a GV_DISPINFO only after code and sender id show that it is the in-place editor's
    // end-edit notice.
    m_messages.on(msg::kWmNotify, [this](quintptr, qintptr l) {
        auto* hdr = reinterpret_cast<NotifyHeader*>(l);
        if (hdr && hdr->code == GVN_ENDLABELEDIT && hdr->idFrom == IDC_INPLACE_CONTROL)
            OnEndInPlaceEdit(reinterpret_cast<GV_DISPINFO*>(l));
        return qintptr(0);
    });
    // Answers 1 for a command it carried out and 0 for any other, so the sender can tell them
    // apart.
    m_messages.on(msg::kWmCommand, [this](quintptr w, qintptr) {
        switch (static_cast<unsigned>(w)) {
        case ID_EDIT_COPY:
            OnEditCopy();
            break;
        case ID_EDIT_CUT:
            OnEditCut();
            break;
        case ID_EDIT_PASTE:
            OnEditPaste();
            break;
        case ID_EDIT_SELECT_ALL:
            OnEditSelectAll();
            break;
        default:
            return qintptr(0);
        }
        return qintptr(1);
    });
}

CGridCtrl::~CGridCtrl()
{
    // The timer stops before anything is torn down, and editing ends while the cells still exist.
    // DeleteAllItems then frees the cells, which the rows hold as plain pointers.
    m_autoScrollTimer.stop();
    EndEditing();
    DeleteAllItems();
    if (m_pTitleTip)
        m_pTitleTip->Hide();
}

void CGridCtrl::SetupDefaultCells()
{
    CGridDefaultCell* cells[] = {&m_cellDefault, &m_cellFixedColDef, &m_cellFixedRowDef, &m_cellFixedRowColDef};
    for (CGridDefaultCell* c : cells) {
        c->SetGrid(this);
        c->SetTextClr(m_crWindowText);
        // The three fixed kinds take the button face colour, and the ordinary cells take the
        // window colour.
        c->SetBackClr(c == &m_cellDefault ? m_crWindowColour : m_cr3DFace);
    }
}

// An owner set explicitly comes before the parent. This object receives the grid's notifications.
QObject* CGridCtrl::GetOwner() const { return m_pOwner ? m_pOwner : parent(); }

// ---- Cells and counts -------------------------------------------------------------------

CGridDefaultCell* CGridCtrl::GetDefaultCell(bool fixedRow, bool fixedCol) const
{
    auto* self = const_cast<CGridCtrl*>(this);
    // The corner is tested first, because there both flags are true and either single test would
    // match too.
    if (fixedRow && fixedCol)
        return &self->m_cellFixedRowColDef;
    if (fixedRow)
        return &self->m_cellFixedRowDef;
    if (fixedCol)
        return &self->m_cellFixedColDef;
    return &self->m_cellDefault;
}

// In virtual mode every call fills and returns the same shared cell, so a result must be used
// before the next call asks for another. With stored cells the answer can be null for a valid
// position whose slot is empty.
CGridCellBase* CGridCtrl::GetCell(int row, int col) const
{
    if (!IsValid(row, col))
        return nullptr;
    if (!m_bVirtualMode) {
        const Row& r = m_RowData[row];
        return col < static_cast<int>(r.cells.size()) ? r.cells[col] : nullptr;
    }
    CGridDefaultCell* def = GetDefaultCell(row < m_nFixedRows, col < m_nFixedCols);
    GV_DISPINFO& info = m_dispInfo;
    // The record starts from the default cell's properties, so the owner has to fill in only what
    // differs, usually the text.
    info = GV_DISPINFO();
    info.item.row = row;
    info.item.col = col;
    info.item.mask = 0xFFFFFFFFu;
    info.item.nState = 0;
    info.item.nFormat = def->GetFormat();
    info.item.iImage = def->GetImage();
    info.item.crBkClr = def->GetBackClr();
    info.item.crFgClr = def->GetTextClr();
    info.item.lParam = def->GetData();
    info.item.lfFont = *def->GetFont();
    info.item.nMargin = def->GetMargin();
    // No stored cell remembers these states, so they are worked out each time from the selection,
    // the fixed counts and the focus cell.
    if (IsCellSelected(row, col))
        info.item.nState |= GVIS_SELECTED;
    if (row < m_nFixedRows)
        info.item.nState |= GVIS_FIXED | GVIS_FIXEDROW;
    if (col < m_nFixedCols)
        info.item.nState |= GVIS_FIXED | GVIS_FIXEDCOL;
    if (CCellID(row, col) == m_idCurrentCell)
        info.item.nState |= GVIS_FOCUSED;
    // A callback takes the place of the owner's notification; the two are not both asked.
    if (m_pfnCallback)
        m_pfnCallback(&info, m_lParam);
    else
        QueryCellFromOwner(&info);

    CGridCell& cell = m_virtualCell;
    cell.SetState(info.item.nState);
    cell.SetImage(info.item.iImage);
    cell.SetFormat(info.item.nFormat);
    cell.SetData(info.item.lParam);
    cell.SetBackClr(info.item.crBkClr);
    cell.SetTextClr(info.item.crFgClr);
    cell.SetFont(&info.item.lfFont);
    cell.SetMargin(info.item.nMargin);
    cell.SetText(info.item.strText);
    cell.SetGrid(const_cast<CGridCtrl*>(this));
    return &cell;
}

// The caller takes ownership of the plain pointer. It goes into a row's slot and lives until
// DestroyCell or SetCellType deletes it. Null means that no object could be made.
CGridCellBase* CGridCtrl::CreateCell(int row, int col)
{
    CGridCellBase* cell = CreateObjectAs<CGridCellBase>(m_pRtcDefault, TALVANE_RUNTIME_CLASS(CGridCellBase)).release();
    if (!cell)
        return nullptr;
    cell->SetGrid(this);
    cell->SetCoords(row, col);
    if (col < m_nFixedCols)
        cell->SetState(cell->GetState() | GVIS_FIXED | GVIS_FIXEDCOL);
    if (row < m_nFixedRows)
        cell->SetState(cell->GetState() | GVIS_FIXED | GVIS_FIXEDROW);
    cell->SetFormat(cell->GetDefaultCell()->GetFormat());
    return cell;
}

void CGridCtrl::DestroyCell(int row, int col)
{
    if (m_bVirtualMode || !IsValid(row, col))
        return;
    // Clearing the state first also takes the cell out of the selection and its blocks.
    SetItemState(row, col, 0);
    // A reference to the slot, so that the null stored below lands in the row. The row keeps its
    // length.
    CGridCellBase*& slot = m_RowData[row].cells[col];
    // An open editor ends first, so it never outlives its cell.
    if (slot && slot->IsEditing())
        slot->EndEdit();
    delete slot;
    slot = nullptr;
}

bool CGridCtrl::SetCellType(int row, int col, const CRuntimeClass* cls)
{
    if (m_bVirtualMode || !IsValid(row, col))
        return false;
    // The new cell is made before the old one is touched, so a failure leaves the old cell in
    // place.
    CGridCellBase* cell = CreateObjectAs<CGridCellBase>(cls, TALVANE_RUNTIME_CLASS(CGridCellBase)).release();
    if (!cell)
        return false;
    CGridCellBase*& slot = m_RowData[row].cells[col];
    if (slot)
        *cell = *slot;
    // Grid and coordinates are set after the copy, so whatever the assignment brought over from
    // the old cell cannot replace them.
    cell->SetGrid(this);
    cell->SetCoords(row, col);
    delete slot;
    slot = cell;
    return true;
}

bool CGridCtrl::SetDefaultCellType(const CRuntimeClass* cls)
{
    if (!cls || !cls->IsDerivedFrom(TALVANE_RUNTIME_CLASS(CGridCellBase)))
        return false;
    // Applies to cells created from now on; existing cells keep their type.
    m_pRtcDefault = cls;
    return true;
}

// What a change of the row (column) count does before cells come or go: the
// scroll origin is forgotten, the fixed band shrinks to fit and a focus cell
// that is about to go is dropped.
void CGridCtrl::PrepareCountChange(bool columns, int n)
{
    m_idTopLeftCell = CCellID();
    int& fixed = columns ? m_nFixedCols : m_nFixedRows;
    if (n < fixed)
        fixed = n;
    // Blocks keep only the lines that stay, so the cells going away leave
    // no pieces of blocks behind.
    for (auto* blocks : {&m_SelectionBlocks, &m_PrevSelectionBlocks}) {
        // With five rows left, a block over rows 2 to 8 is cut to 2 to 4, and one over rows 6 to 8
        // is dropped.
        std::vector<CGridCellRange> kept;
        for (CGridCellRange b : *blocks) {
            int& last = columns ? b.maxCol : b.maxRow;
            last = std::min(last, n - 1);
            if ((columns ? b.minCol : b.minRow) <= last)
                kept.push_back(b);
        }
        *blocks = std::move(kept);
    }
    m_Selection.clip(columns, n);
    m_PrevSelection.clip(columns, n);
    // Runs while the old count still holds, so the focus leaves the cell before the cell is
    // destroyed.
    if ((columns ? m_idCurrentCell.col : m_idCurrentCell.row) >= n)
        SetFocusCell(-1, -1);
}

bool CGridCtrl::SetRowCount(int n)
{
    // An unchanged count succeeds without touching anything; a negative one fails.
    if (n < 0 || n == m_nRows)
        return n >= 0;
    PrepareCountChange(false, n);
    bool ok = true;
    try {
        if (!m_bVirtualMode && n < m_nRows) {
            // The cells go while m_nRows still covers them, because DestroyCell ignores positions
            // outside the grid.
            for (int row = n; row < m_nRows; ++row)
                for (int col = 0; col < m_nCols; ++col)
                    DestroyCell(row, col);
            m_RowData.resize(n);
            m_nRows = n;
        }
        const int defaultHeight = m_cellDefault.GetHeight();
        // Existing rows keep their heights, and added rows take the default cell's height.
        m_arRowHeights.resize(n, defaultHeight);
        if (m_bVirtualMode) {
            m_nRows = n;
        } else if (n > m_nRows) {
            m_RowData.reserve(n);
            for (int row = m_nRows; row < n; ++row) {
                Row r;
                r.cells.resize(m_nCols, nullptr);
                m_RowData.push_back(std::move(r));
                // The count rises with each row added, before its cells are made. If memory runs
                // out, the count matches the rows that exist: growing from 10 to 20 and failing in
                // row 14 leaves 15 rows.
                ++m_nRows;
                for (int col = 0; col < m_nCols; ++col)
                    m_RowData[row].cells[col] = CreateCell(row, col);
            }
        }
    } catch (const std::bad_alloc&) {
        ReportMemoryError();
        // Cuts the heights back to the rows that were really added.
        m_arRowHeights.resize(m_nRows);
        ok = false;
    }
    // A negative column means the grid as a whole, which also drops the mark of the sorted column.
    SetModified(true, -1, -1);
    ResetScrollBars();
    Refresh();
    return ok;
}

bool CGridCtrl::SetColumnCount(int n)
{
    if (n < 0 || n == m_nCols)
        return n >= 0;
    PrepareCountChange(true, n);
    bool ok = true;
    const int oldCols = m_nCols;
    try {
        // As with rows, the cells are destroyed under the old count and the slots are cut off
        // afterwards.
        if (!m_bVirtualMode && n < m_nCols) {
            for (int row = 0; row < m_nRows; ++row)
                for (int col = n; col < m_nCols; ++col)
                    DestroyCell(row, col);
        }
        m_arColWidths.resize(n, m_cellFixedColDef.GetWidth());
        if (!m_bVirtualMode) {
            // Each row gets its empty slots before m_nCols rises, so a creation that fails halfway
            // leaves nulls, which GetCell reports as missing cells.
            for (Row& r : m_RowData)
                r.cells.resize(n, nullptr);
        }
        m_nCols = n;
        // Compares with the saved count, because m_nCols already holds the new one.
        if (!m_bVirtualMode && n > oldCols) {
            for (int row = 0; row < m_nRows; ++row)
                for (int col = oldCols; col < n; ++col)
                    m_RowData[row].cells[col] = CreateCell(row, col);
        }
    } catch (const std::bad_alloc&) {
        ReportMemoryError();
        ok = false;
    }
    SetModified(true, -1, -1);
    ResetScrollBars();
    Refresh();
    return ok;
}

bool CGridCtrl::SetFixedRowCount(int n) { return SetFixedCount(false, n); }

bool CGridCtrl::SetFrozenRowCount(int n)
{
    if (n < 0)
        return false;
    // Freezing changes only which lines scroll. Unlike fixing, it leaves the cells' states and
    // colours alone.
    m_nFrozenRows = n;
    ResetScrollBars();
    Refresh();
    return true;
}

bool CGridCtrl::SetFrozenColumnCount(int n)
{
    if (n < 0)
        return false;
    m_nFrozenCols = n;
    ResetScrollBars();
    Refresh();
    return true;
}

bool CGridCtrl::SetFixedColumnCount(int n) { return SetFixedCount(true, n); }

bool CGridCtrl::SetFixedCount(bool columns, int n)
{
    int& fixed = columns ? m_nFixedCols : m_nFixedRows;
    if (n < 0)
        return false;
    if (n == fixed)
        return true;
    ResetSelectedRange();
    m_idTopLeftCell = CCellID();
    // A band larger than the grid enlarges the grid first: seven fixed rows in a grid of five give
    // seven rows. If that fails, the fixed count stays as it was.
    if ((columns ? m_nCols : m_nRows) < n && !(columns ? SetColumnCount(n) : SetRowCount(n)))
        return false;
    // The focus may not rest inside the fixed band.
    if ((columns ? m_idCurrentCell.col : m_idCurrentCell.row) < n)
        SetFocusCell(-1, -1);
    if (n > fixed)
        MarkFixedBand(columns, fixed, n, true);
    else
        MarkFixedBand(columns, n, fixed, false);
    fixed = n;
    Refresh();
    return true;
}

void CGridCtrl::MarkFixedBand(bool columns, int from, int to, bool fixed)
{
    // Virtual cells get their fixed states in GetCell from the counts, so there is nothing to
    // mark.
    if (m_bVirtualMode)
        return;
    const unsigned own = columns ? GVIS_FIXEDCOL : GVIS_FIXEDROW;
    for (int i = from; i < to; ++i) {
        const int across = columns ? m_nRows : m_nCols;
        for (int j = 0; j < across; ++j) {
            const int row = columns ? j : i;
            const int col = columns ? i : j;
            CGridCellBase* c = GetCell(row, col);
            if (!c)
                continue;
            // A cell that stays in a fixed row (column) keeps that part of its state.
            const bool fixedOtherWay = columns ? row < m_nFixedRows : col < m_nFixedCols;
            if (fixed) {
                c->SetState(c->GetState() | GVIS_FIXED | own);
            } else if (fixedOtherWay) {
                c->SetState(c->GetState() & ~own);
                // Skips the colour reset below, since the cell is still fixed the other way.
                continue;
            } else {
                c->SetState(c->GetState() & ~(GVIS_FIXED | own));
            }
            // The default colour makes the cell follow the default cell of its new band.
            c->SetBackClr(kDefaultColor);
            c->SetTextClr(kDefaultColor);
        }
    }
}

bool CGridCtrl::DeleteAllItems()
{
    ResetSelectedRange();
    m_arRowHeights.clear();
    m_arColWidths.clear();
    if (!m_bVirtualMode) {
        // The cells are freed one by one before the rows are cleared, because the rows hold plain
        // pointers. The counts are zeroed only afterwards, as DestroyCell needs them to accept a
        // position.
        for (int row = 0; row < m_nRows; ++row)
            for (int col = 0; col < m_nCols; ++col)
                if (col < static_cast<int>(m_RowData[row].cells.size()))
                    DestroyCell(row, col);
        m_RowData.clear();
    }
    m_idCurrentCell = CCellID();
    m_nRows = m_nFixedRows = m_nCols = m_nFixedCols = 0;
    ResetScrollBars();
    SetModified(true, -1, -1);
    return true;
}

void CGridCtrl::SetVirtualMode(bool on)
{
    if (on == m_bVirtualMode)
        return;
    // The stored cells and the virtual records do not mix: start empty.
    DeleteAllItems();
    // Switched after the deletion: in virtual mode DeleteAllItems skips the stored cells, so
    // switching on first would leak them.
    m_bVirtualMode = on;
}

void CGridCtrl::SetCallbackFunc(GRIDCALLBACK callback, qintptr lParam)
{
    m_pfnCallback = std::move(callback);
    m_lParam = lParam;
}

// ---- Items ------------------------------------------------------------------------------

bool CGridCtrl::SetItemText(int row, int col, const QString& text)
{
    // A virtual cell's text belongs to the owner; writing to the shared cell would be lost at the
    // next GetCell.
    if (m_bVirtualMode)
        return false;
    CGridCellBase* cell = GetCell(row, col);
    if (!cell)
        return false;
    // Goes straight to the cell without asking ValidateEdit, so each cell type applies its own
    // SetText rules.
    cell->SetText(text);
    SetModified(true, row, col);
    return true;
}

QString CGridCtrl::GetItemText(int row, int col) const
{
    const CGridCellBase* cell = GetCell(row, col);
    return cell ? cell->GetText() : QString();
}

bool CGridCtrl::SetItemState(int row, int col, unsigned state)
{
    if (!IsValid(row, col))
        return false;
    // The grid's selection range and blocks are the real record of what is selected, so a change
    // of the selected bit is carried over to them first.
    const bool selected = IsCellSelected(row, col);
    if (selected && !(state & GVIS_SELECTED)) {
        m_Selection.remove(CGridCellRange(row, col, row, col));
        gl::CutBlocks(m_SelectionBlocks, CGridCellRange(row, col, row, col));
    } else if (!selected && (state & GVIS_SELECTED)) {
        m_Selection.add(CGridCellRange(row, col, row, col));
        m_SelectionBlocks.emplace_back(row, col, row, col);
    }
    // In virtual mode the result is false even though the selection above may have changed.
    if (m_bVirtualMode)
        return false;
    CGridCellBase* cell = GetCell(row, col);
    if (!cell)
        return false;
    cell->SetState(state);
    return true;
}

unsigned CGridCtrl::GetItemState(int row, int col) const
{
    const CGridCellBase* cell = GetCell(row, col);
    if (!cell)
        return 0;
    // The selected bit stored in the cell may be out of date, so it is replaced by what the grid's
    // selection says.
    return (cell->GetState() & ~GVIS_SELECTED) | (IsCellSelected(row, col) ? GVIS_SELECTED : 0);
}

// Generates setters of one shape: they fail in virtual mode or without a cell, and they neither
// mark the grid as modified nor ask for a repaint.
#define TALVANE_GRID_SETTER(Name, Type, Call)                                                                          \
    bool CGridCtrl::Name(int row, int col, Type value)                                                                 \
    {                                                                                                                  \
        if (m_bVirtualMode)                                                                                            \
            return false;                                                                                              \
        CGridCellBase* cell = GetCell(row, col);                                                                       \
        if (!cell)                                                                                                     \
            return false;                                                                                              \
        cell->Call(value);                                                                                             \
        return true;                                                                                                   \
    }
TALVANE_GRID_SETTER(SetItemFormat, unsigned, SetFormat)
TALVANE_GRID_SETTER(SetItemData, qintptr, SetData)
TALVANE_GRID_SETTER(SetItemImage, int, SetImage)
TALVANE_GRID_SETTER(SetItemBkColour, RgbColor, SetBackClr)
TALVANE_GRID_SETTER(SetItemFgColour, RgbColor, SetTextClr)
TALVANE_GRID_SETTER(SetItemFont, const QFont*, SetFont)
#undef TALVANE_GRID_SETTER

unsigned CGridCtrl::GetItemFormat(int row, int col) const
{
    const CGridCellBase* cell = GetCell(row, col);
    return cell ? cell->GetFormat() : 0;
}

qintptr CGridCtrl::GetItemData(int row, int col) const
{
    const CGridCellBase* cell = GetCell(row, col);
    return cell ? cell->GetData() : 0;
}

int CGridCtrl::GetItemImage(int row, int col) const
{
    const CGridCellBase* cell = GetCell(row, col);
    return cell ? cell->GetImage() : -1;
}

RgbColor CGridCtrl::GetItemBkColour(int row, int col) const
{
    const CGridCellBase* cell = GetCell(row, col);
    return cell ? cell->GetBackClr() : 0;
}

RgbColor CGridCtrl::GetItemFgColour(int row, int col) const
{
    const CGridCellBase* cell = GetCell(row, col);
    return cell ? cell->GetTextClr() : 0;
}

const QFont* CGridCtrl::GetItemFont(int row, int col) const
{
    const CGridCellBase* cell = GetCell(row, col);
    if (cell)
        return cell->GetFont();
    // Without a cell, the font of the matching default cell is returned, so the answer is still
    // usable for a position outside the grid.
    return GetDefaultCell(row < m_nFixedRows, col < m_nFixedCols)->GetFont();
}

bool CGridCtrl::IsItemEditing(int row, int col) const
{
    const CGridCellBase* cell = GetCell(row, col);
    return cell && cell->IsEditing();
}

bool CGridCtrl::IsCellEditable(int row, int col) const
{
    // A missing cell has state 0, so there the answer depends on the grid's own setting alone.
    return m_bEditable && !(GetItemState(row, col) & GVIS_READONLY);
}

bool CGridCtrl::IsValid(const CGridCellRange& r) const
{
    return r.minRow >= 0 && r.minCol >= 0 && r.maxRow >= 0 && r.maxCol >= 0 && r.maxRow < m_nRows &&
        r.maxCol < m_nCols && r.minRow <= r.maxRow && r.minCol <= r.maxCol;
}

bool CGridCtrl::SetModified(bool modified, int row, int col)
{
    // A change to the sorted column, or to the grid as a whole, means the order can no longer be
    // relied on.
    if (col < 0 || col == m_nSortColumn)
        SetSortColumn(-1);
    if (row < 0 || col < 0) {
        m_bModified = modified;
    } else if (CGridCellBase* cell = m_bVirtualMode ? nullptr : GetCell(row, col)) {
        if (modified) {
            cell->SetState(cell->GetState() | GVIS_MODIFIED);
            m_bModified = true;
        } else {
            // Clearing a single cell leaves the grid's own flag as it is, even if no other cell is
            // modified.
            cell->SetState(cell->GetState() & ~GVIS_MODIFIED);
        }
    }
    // Keeps the rule that an unmodified grid has no modified cells; it costs a pass over the whole
    // grid.
    if (!m_bModified && !m_bVirtualMode) {
        for (int r = 0; r < m_nRows; ++r)
            for (int c = 0; c < m_nCols; ++c)
                if (CGridCellBase* cell = GetCell(r, c))
                    cell->SetState(cell->GetState() & ~GVIS_MODIFIED);
    }
    return m_bModified;
}

bool CGridCtrl::GetModified(int row, int col) const
{
    if (row < 0 || col < 0)
        return m_bModified;
    return GetItemState(row, col) & GVIS_MODIFIED;
}

void CGridCtrl::SetGridLines(int which)
{
    m_nGridLines = which;
    Refresh();
}

void CGridCtrl::SetPrintMargins(int header, int footer, int left, int right, int top, int bottom, int gap)
{
    // Fields and values are paired by position, so both lists must keep the same order. A negative
    // value leaves its field unchanged.
    int* fields[] = {
        &m_nHeaderHeight, &m_nFooterHeight, &m_nLeftMargin, &m_nRightMargin, &m_nTopMargin, &m_nBottomMargin, &m_nGap};
    const int values[] = {header, footer, left, right, top, bottom, gap};
    for (int i = 0; i < 7; ++i)
        if (values[i] >= 0)
            *fields[i] = values[i];
}

// ---- Notifications ----------------------------------------------------------------------

qintptr CGridCtrl::NotifyParent(int row, int col, int code) const
{
    // The record lives on the stack for the length of the call, so a receiver must not keep its
    // address. The owner's answer is passed back to the caller.
    NM_GRIDVIEW nm;
    nm.hdr.sender = const_cast<CGridCtrl*>(this);
    nm.hdr.idFrom = m_nCtrlID;
    nm.hdr.code = code;
    nm.iRow = row;
    nm.iColumn = col;
    return SendMessage(GetOwner(), msg::kWmNotify, m_nCtrlID, reinterpret_cast<qintptr>(&nm));
}

qintptr CGridCtrl::QueryCellFromOwner(GV_DISPINFO* info) const
{
    // The owner writes its answer into the same record, which GetCell then reads.
    info->hdr.sender = const_cast<CGridCtrl*>(this);
    info->hdr.idFrom = m_nCtrlID;
    info->hdr.code = GVN_GETDISPINFO;
    return SendMessage(GetOwner(), msg::kWmNotify, m_nCtrlID, reinterpret_cast<qintptr>(info));
}

qintptr CGridCtrl::SendCacheHint(const CGridCellRange& range) const
{
    // Sent twice around a run of cell reads: first with the cells about to be read, then with a
    // range of -1 to show that the run is over.
    GV_CACHEHINT hint;
    hint.hdr.sender = const_cast<CGridCtrl*>(this);
    hint.hdr.idFrom = m_nCtrlID;
    hint.hdr.code = GVN_ODCACHEHINT;
    hint.range = range;
    return SendMessage(GetOwner(), msg::kWmNotify, m_nCtrlID, reinterpret_cast<qintptr>(&hint));
}

// ---- Geometry ---------------------------------------------------------------------------

int CGridCtrl::GetRowHeight(int row) const { return row >= 0 && row < m_nRows ? m_arRowHeights[row] : -1; }

int CGridCtrl::GetColumnWidth(int col) const { return col >= 0 && col < m_nCols ? m_arColWidths[col] : -1; }

bool CGridCtrl::SetRowHeight(int row, int height) { return SetAxisSize(m_arRowHeights, m_nRows, row, height); }

bool CGridCtrl::SetColumnWidth(int col, int width) { return SetAxisSize(m_arColWidths, m_nCols, col, width); }

bool CGridCtrl::SetAxisSize(std::vector<int>& sizes, int count, int index, int size)
{
    // Size 0 is allowed and hides the line; AutoSizeColumn, AutoSizeRow and the stepping loops of
    // EnsureVisible pass over such lines.
    if (index < 0 || index >= count || size < 0)
        return false;
    sizes[index] = size;
    ResetScrollBars();
    return true;
}

int CGridCtrl::GetFixedRowHeight() const { return static_cast<int>(gl::SumSizes(m_arRowHeights, 0, m_nFixedRows)); }
int CGridCtrl::GetFixedColumnWidth() const { return static_cast<int>(gl::SumSizes(m_arColWidths, 0, m_nFixedCols)); }
// Pinned lines are the fixed and the frozen ones together. Scrolling and hit testing use them,
// while colours and grid lines start from the fixed part.
int CGridCtrl::GetPinnedRowHeight() const { return static_cast<int>(gl::SumSizes(m_arRowHeights, 0, PinnedRows())); }
int CGridCtrl::GetPinnedColumnWidth() const { return static_cast<int>(gl::SumSizes(m_arColWidths, 0, PinnedCols())); }
int CGridCtrl::GetVirtualHeight() const { return static_cast<int>(gl::SumSizes(m_arRowHeights, 0, m_nRows)); }
int CGridCtrl::GetVirtualWidth() const { return static_cast<int>(gl::SumSizes(m_arColWidths, 0, m_nCols)); }

int CGridCtrl::ClientWidth() const { return viewport()->width(); }
int CGridCtrl::ClientHeight() const { return viewport()->height(); }
QRect CGridCtrl::GetClientRect() const { return viewport()->rect(); }

CCellID CGridCtrl::GetTopleftNonFixedCell(bool forceRecalc) const
{
    // The top-left cell is cached until something resets it to an invalid id. Code that moves a
    // scroll bar or changes line sizes has to reset it, or positions are worked out from the old
    // place.
    if (m_idTopLeftCell.row >= 0 && m_idTopLeftCell.col >= 0 && !forceRecalc)
        return m_idTopLeftCell;
    m_idTopLeftCell.col = gl::TopLeftIndex(m_arColWidths, PinnedCols(), GetScrollPos32(SB_HORZ));
    m_idTopLeftCell.row = gl::TopLeftIndex(m_arRowHeights, PinnedRows(), GetScrollPos32(SB_VERT));
    return m_idTopLeftCell;
}

CGridCellRange CGridCtrl::GetVisibleNonFixedCellRange(QRect* rect, bool forceRecalc) const
{
    const CCellID tl = GetTopleftNonFixedCell(forceRecalc);
    int bottom = 0;
    int right = 0;
    const int lastRow = gl::LastVisibleIndex(m_arRowHeights, PinnedRows(), tl.row, ClientHeight(), &bottom);
    const int lastCol = gl::LastVisibleIndex(m_arColWidths, PinnedCols(), tl.col, ClientWidth(), &right);
    // Made from two corner points so that right() and bottom() return exactly these edges; made
    // from a width and height, they would be one less.
    if (rect)
        *rect = QRect(QPoint(0, 0), QPoint(right, bottom));
    return CGridCellRange(tl.row, tl.col, lastRow, lastCol);
}

// Fails for a cell outside the grid and for one that OriginOf cannot place on either axis. The
// point may be null when only the answer matters.
bool CGridCtrl::GetCellOrigin(int row, int col, QPoint* p) const
{
    if (!IsValid(row, col))
        return false;
    const CCellID tl = GetTopleftNonFixedCell();
    int x = 0;
    int y = 0;
    if (!gl::OriginOf(m_arColWidths, PinnedCols(), tl.col, col, &x) ||
        !gl::OriginOf(m_arRowHeights, PinnedRows(), tl.row, row, &y))
        return false;
    if (p)
        *p = QPoint(x, y);
    return true;
}

bool CGridCtrl::GetCellRect(int row, int col, QRect* rect) const
{
    QPoint origin;
    if (!GetCellOrigin(row, col, &origin))
        return false;
    if (rect)
        *rect = QRect(origin.x(), origin.y(), GetColumnWidth(col), GetRowHeight(row));
    return true;
}

CCellID CGridCtrl::GetCellFromPt(QPoint point, bool allowFixed) const
{
    const CCellID tl = GetTopleftNonFixedCell();
    if (!allowFixed && !IsValid(tl))
        return CCellID();
    CCellID id;
    id.col = gl::IndexFromPoint(m_arColWidths, PinnedCols(), tl.col, point.x(), true);
    id.row = gl::IndexFromPoint(m_arRowHeights, PinnedRows(), tl.row, point.y(), true);
    // Frozen lines answer like scrolled ones; only the fixed part is left out on request.
    if (!allowFixed && (id.col < m_nFixedCols || id.row < m_nFixedRows))
        return CCellID(id.row < m_nFixedRows ? -1 : id.row, id.col < m_nFixedCols ? -1 : id.col);
    return id;
}

QPoint CGridCtrl::GetPointInCell(int row, int col, QPoint point) const
{
    // A cell without an origin gives 0, 0, the same answer as its top-left corner.
    QPoint origin;
    if (!GetCellOrigin(row, col, &origin))
        return QPoint(0, 0);
    return point - origin;
}

bool CGridCtrl::IsCellVisible(int row, int col) const
{
    if (!IsValid(row, col))
        return false;
    const CCellID tl = GetTopleftNonFixedCell();
    return gl::IsIndexVisible(m_arColWidths, PinnedCols(), tl.col, col, ClientWidth()) &&
        gl::IsIndexVisible(m_arRowHeights, PinnedRows(), tl.row, row, ClientHeight());
}

// ---- Painting ---------------------------------------------------------------------------

void CGridCtrl::paintEvent(QPaintEvent* e)
{
    QPainter painter(viewport());
    OnDraw(&painter, e->rect());
    // The line that follows the mouse during resizing is drawn over the finished cells. White in
    // difference mode inverts what lies below, so it shows on any colour.
    if (m_nTrackLine >= 0) {
        painter.setCompositionMode(QPainter::CompositionMode_Difference);
        if (m_MouseMode == MOUSE_SIZING_COL)
            painter.fillRect(QRect(m_nTrackLine, 0, 2, ClientHeight()), Qt::white);
        else
            painter.fillRect(QRect(0, m_nTrackLine, ClientWidth(), 2), Qt::white);
    }
}

void CGridCtrl::OnDraw(QPainter* dc, const QRect& clip)
{
    if (!m_bAllowDraw || clip.isEmpty())
        return;
    // The fixed sizes bound the differently coloured background areas; the pinned sizes say where
    // scrolled cells begin.
    const int fixedH = GetFixedRowHeight();
    const int fixedW = GetFixedColumnWidth();
    const int pinnedH = GetPinnedRowHeight();
    const int pinnedW = GetPinnedColumnWidth();
    const int pinnedRows = PinnedRows();
    const int pinnedCols = PinnedCols();
    QRect visRect;
    const CGridCellRange vis = GetVisibleNonFixedCellRange(&visRect);
    const int visRight = visRect.right();
    const int visBottom = visRect.bottom();

    // Background.
    const int cl = clip.left(), ct = clip.top(), cr = clip.right() + 1, cb = clip.bottom() + 1;
    auto fill = [dc](int l, int t, int r, int b, RgbColor c) {
        // Clipping can turn an area inside out; such an area is skipped.
        if (r > l && b > t)
            dc->fillRect(QRect(l, t, r - l, b - t), ToQColor(c));
    };
    if (cl < fixedW && ct < fixedH)
        fill(cl, ct, fixedW, fixedH, m_cellFixedRowColDef.GetBackClr());
    if (cl < fixedW && ct < visBottom)
        fill(cl, std::max(ct, fixedH), fixedW, visBottom, m_cellFixedColDef.GetBackClr());
    if (ct < fixedH && cr > fixedW && cl < visRight)
        fill(std::max(cl, fixedW), ct, visRight, fixedH, m_cellFixedRowDef.GetBackClr());
    // Frozen lines belong to the ordinary background here, because it begins right after the fixed
    // band.
    fill(std::max(cl, fixedW), std::max(ct, fixedH), std::min(cr, visRight), std::min(cb, visBottom),
        m_cellDefault.GetBackClr());
    // To the right of the last column and below the last row the grid's own background shows.
    if (visRight < cr)
        fill(visRight, ct, cr, cb, m_crGridBkColour);
    if (visBottom < cb && cl < visRight)
        fill(cl, visBottom, visRight, cb, m_crGridBkColour);

    // Sent before the first cell is read, so the owner can fetch the visible range in one go.
    if (m_bVirtualMode)
        SendCacheHint(vis);

    auto drawCell = [&](int row, int col, const QRect& r, bool erase) {
        if (CGridCellBase* cell = GetCell(row, col)) {
            // The cell's selected bit is brought up to date just before it is drawn.
            MarkSelectedState(cell, row, col);
            cell->Draw(dc, row, col, r, erase);
        }
    };

    // One band of cells: rows r0..r1 from y0 down, columns c0..c1 from x0 across,
    // skipping what lies outside the clip.
    auto drawBand = [&](int r0, int r1, int y0, int c0, int c1, int x0) {
        int y = y0;
        // An empty visible range starts at -1, and the second test ends the loop at once.
        for (int row = r0; row <= r1 && row >= 0; ++row) {
            const int h = m_arRowHeights[row];
            if (y > cb)
                break;
            // Rows above the clip are not drawn, but their height still counts. With rows of 20
            // from 0 and a clip from 45, rows 0 and 1 are skipped, and row 2, covering 40 to 59,
            // is drawn.
            if (y + h - 1 >= ct) {
                int x = x0;
                for (int col = c0; col <= c1 && col >= 0; ++col) {
                    const int w = m_arColWidths[col];
                    if (x > cr)
                        break;
                    if (x + w - 1 >= cl)
                        drawCell(row, col, QRect(x, y, w, h), false);
                    x += w;
                }
            }
            y += h;
        }
    };
    const int firstRow = vis.minRow, lastRow = vis.maxRow, firstCol = vis.minCol, lastCol = vis.maxCol;
    // The pinned bands (fixed and frozen lines) first, then the scrolled cells.
    drawBand(0, pinnedRows - 1, 0, 0, pinnedCols - 1, 0); // pinned corner
    drawBand(firstRow, lastRow, pinnedH, 0, pinnedCols - 1, 0); // pinned columns
    drawBand(0, pinnedRows - 1, 0, firstCol, lastCol, pinnedW); // pinned rows
    drawBand(firstRow, lastRow, pinnedH, firstCol, lastCol, pinnedW); // scrollable cells

    // Grid lines of the non-fixed cells: the frozen lines, then the scrolled ones.
    dc->setPen(QPen(ToQColor(m_crGridLineColour), 0));
    // Frozen columns need their lines even when no scrolled column is visible.
    if ((m_nGridLines == GVL_BOTH || m_nGridLines == GVL_VERT) && (firstCol >= 0 || pinnedCols > m_nFixedCols)) {
        int x = fixedW;
        auto line = [&](int col) {
            x += m_arColWidths[col];
            // The line takes the last pixel of its column: one starting at 50 and 80 wide gets its
            // line at 129.
            dc->drawLine(x - 1, fixedH, x - 1, visBottom);
        };
        for (int col = m_nFixedCols; col < pinnedCols; ++col)
            line(col);
        for (int col = firstCol; col <= lastCol && col >= 0; ++col)
            line(col);
    }
    if ((m_nGridLines == GVL_BOTH || m_nGridLines == GVL_HORZ) && (firstRow >= 0 || pinnedRows > m_nFixedRows)) {
        int yy = fixedH;
        auto line = [&](int row) {
            yy += m_arRowHeights[row];
            dc->drawLine(fixedW, yy - 1, visRight, yy - 1);
        };
        for (int row = m_nFixedRows; row < pinnedRows; ++row)
            line(row);
        for (int row = firstRow; row <= lastRow && row >= 0; ++row)
            line(row);
    }
    dc->setPen(Qt::NoPen);
    if (m_bVirtualMode)
        SendCacheHint(CGridCellRange(-1, -1, -1, -1));
}

bool CGridCtrl::RedrawCell(int row, int col, QPainter* dc)
{
    // A cell scrolled out of view, or one asked for while drawing is held, is reported as not
    // drawn.
    if (!m_bAllowDraw || !IsCellVisible(row, col))
        return false;
    QRect rect;
    if (!GetCellRect(row, col, &rect))
        return false;
    if (!dc) {
        // Widgets paint only in their paint event: ask for one over the cell.
        viewport()->update(rect.adjusted(0, 0, 1, 1));
        return true;
    }
    CGridCellBase* cell = GetCell(row, col);
    if (!cell)
        return true;
    MarkSelectedState(cell, row, col);
    // No band was filled beforehand here, so the cell has to erase its own background.
    const bool drawn = cell->Draw(dc, row, col, rect, true);
    // Fixed cells get no grid lines, as in OnDraw.
    if (!IsCellFixed(row, col)) {
        dc->save();
        dc->setPen(QPen(ToQColor(m_crGridLineColour), 0));
        if (m_nGridLines == GVL_BOTH || m_nGridLines == GVL_HORZ)
            dc->drawLine(rect.left(), rect.bottom(), rect.right() + 1, rect.bottom());
        if (m_nGridLines == GVL_BOTH || m_nGridLines == GVL_VERT)
            dc->drawLine(rect.right(), rect.top(), rect.right(), rect.bottom() + 1);
        dc->restore();
    }
    return drawn;
}

void CGridCtrl::InvalidateCellRect(int row, int col)
{
    if (!m_bAllowDraw || !IsCellVisible(row, col))
        return;
    QRect rect;
    if (GetCellRect(row, col, &rect))
        viewport()->update(rect.adjusted(0, 0, 1, 1));
}

void CGridCtrl::Refresh()
{
    // Requests made while drawing is held are dropped; SetRedraw asks for one full repaint when
    // drawing resumes.
    if (m_bAllowDraw)
        viewport()->update();
}

void CGridCtrl::SetRedraw(bool allow, bool resetScrollBars)
{
    if (allow && !m_bAllowDraw) {
        // Set before the call, because Refresh does nothing while the flag is off.
        m_bAllowDraw = true;
        Refresh();
    }
    m_bAllowDraw = allow;
    // Lines added or removed while drawing was held reach the bars now.
    if (resetScrollBars || (allow && m_scrollBarsStale))
        ResetScrollBars();
}

void CGridCtrl::OnSysColorChange()
{
    const RgbColor windowText = PaletteRgb(QPalette::Text);
    const RgbColor window = PaletteRgb(QPalette::Base);
    CGridDefaultCell* cells[] = {&m_cellDefault, &m_cellFixedColDef, &m_cellFixedRowDef, &m_cellFixedRowColDef};
    for (CGridDefaultCell* c : cells) {
        // Only colours still equal to the old system colour are replaced, so a colour chosen by
        // the program survives. The remembered colours must therefore be updated after these
        // comparisons.
        if (c->GetTextClr() == m_crWindowText)
            c->SetTextClr(windowText);
        if (c->GetBackClr() == m_crWindowColour)
            c->SetBackClr(window);
    }
    // The same rule: the background follows the system only while it still has the old shadow
    // colour.
    if (m_crGridBkColour == m_crShadow)
        m_crGridBkColour = PaletteRgb(QPalette::Dark);
    m_crWindowText = windowText;
    m_crWindowColour = window;
    m_cr3DFace = PaletteRgb(QPalette::Button);
    m_crShadow = PaletteRgb(QPalette::Dark);
    Refresh();
}

// The work happens in changeEvent, which Qt calls when the font really changes.
void CGridCtrl::SetGridFont(const QFont& font) { setFont(font); }

void CGridCtrl::changeEvent(QEvent* e)
{
    if (e->type() == QEvent::PaletteChange || e->type() == QEvent::ApplicationPaletteChange)
        OnSysColorChange();
    if (e->type() == QEvent::FontChange) {
        // A new window font restyles every default cell; existing row heights
        // and column widths stay as they are.
        const QFont f = font();
        CGridDefaultCell* cells[] = {&m_cellDefault, &m_cellFixedColDef, &m_cellFixedRowDef, &m_cellFixedRowColDef};
        for (CGridDefaultCell* c : cells)
            c->SetFont(&f);
        Refresh();
    }
    QAbstractScrollArea::changeEvent(e);
}

// ---- Scrolling and sizing ---------------------------------------------------------------

int CGridCtrl::GetScrollPos32(int bar, bool track) const
{
    const QScrollBar* sb = bar == SB_HORZ ? horizontalScrollBar() : verticalScrollBar();
    // While the thumb is dragged, the slider position is where the user holds it, and the value is
    // what the bar has adopted.
    return track ? sb->sliderPosition() : sb->value();
}

bool CGridCtrl::SetScrollPos32(int bar, int pos, bool redraw)
{
    m_idTopLeftCell = CCellID();
    QScrollBar* sb = bar == SB_HORZ ? horizontalScrollBar() : verticalScrollBar();
    // The bar limits the position to its range, so callers may pass one that is too large.
    sb->setValue(pos);
    if (redraw)
        Refresh();
    return true;
}

// Qt calls this whenever a bar's value moves. No pixels are shifted; the view is repainted from
// the new top-left cell.
void CGridCtrl::scrollContentsBy(int, int)
{
    m_idTopLeftCell = CCellID();
    Refresh();
}

void CGridCtrl::SetScrollBarShown(int bar, bool shown)
{
    // Bit 1 stands for the horizontal bar and bit 2 for the vertical one. ResetScrollBars relies
    // on these bits to add back the room that shown bars take.
    const int bit = bar == SB_HORZ ? 1 : 2;
    if (bool(m_nBarState & bit) == shown)
        return;
    m_nBarState = shown ? (m_nBarState | bit) : (m_nBarState & ~bit);
    const Qt::ScrollBarPolicy policy = shown ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    if (bar == SB_HORZ)
        setHorizontalScrollBarPolicy(policy);
    else
        setVerticalScrollBarPolicy(policy);
}

void CGridCtrl::ResetScrollBars()
{
    m_idTopLeftCell = CCellID();
    // While drawing is held, the work is only noted, and SetRedraw does it once at the end instead
    // of once for every added line.
    if (!m_bAllowDraw) {
        m_scrollBarsStale = true;
        return;
    }
    m_scrollBarsStale = false;
    // The room a shown bar takes from the viewport.
    const int vBarWidth = verticalScrollBar()->sizeHint().width();
    const int hBarHeight = horizontalScrollBar()->sizeHint().height();
    // The client area as if no scroll bar were shown.
    const int clientRight = ClientWidth() + ((m_nBarState & 2) ? vBarWidth : 0);
    const int clientBottom = ClientHeight() + ((m_nBarState & 1) ? hBarHeight : 0);
    // Without any room in the view there is nothing to work out; the next resize comes back here.
    if (clientRight <= 0 || clientBottom <= 0)
        return;
    // Frozen lines never scroll: they count with the fixed ones here.
    const int fixedH = GetPinnedRowHeight();
    const int fixedW = GetPinnedColumnWidth();
    // The pinned lines fill the view, so no scrolled cell could show and the bars have no use.
    if (clientRight <= fixedW || clientBottom <= fixedH) {
        SetScrollBarShown(SB_HORZ, false);
        SetScrollBarShown(SB_VERT, false);
        m_nHScrollMax = m_nVScrollMax = 0;
        horizontalScrollBar()->setRange(0, 0);
        verticalScrollBar()->setRange(0, 0);
        return;
    }
    const int scrollH = GetVirtualHeight() - fixedH;
    const int scrollW = GetVirtualWidth() - fixedW;
    int availW = clientRight;
    // Each bar takes room that can make the other necessary. In a 200 by 100 view with 15-pixel
    // bars and content of 190 by 150, the vertical bar leaves 185 across, so the horizontal bar is
    // needed too and leaves 85 in height.
    if (clientBottom - fixedH < scrollH)
        availW -= vBarWidth;
    availW -= fixedW;
    int availBottom = clientBottom;
    if (availW < scrollW)
        availBottom -= hBarHeight;

    const bool vShow = availBottom - fixedH < scrollH;
    // The stored maximum is the last pixel of the content, not the furthest scroll position.
    m_nVScrollMax = vShow ? scrollH - 1 : 0;
    const bool hShow = availW < scrollW;
    m_nHScrollMax = hShow ? scrollW - 1 : 0;

    QScrollBar* hs = horizontalScrollBar();
    QScrollBar* vs = verticalScrollBar();
    const int hPage = m_nHScrollMax > 0 ? availW : 0;
    const int vPage = m_nVScrollMax > 0 ? availBottom - fixedH : 0;
    hs->setPageStep(std::max(hPage, 1));
    // The furthest position shows the last page: for content of 150 and a page of 85, 149 - 85 + 1
    // = 65, and 65 + 85 reaches the end.
    hs->setRange(0, std::max(0, m_nHScrollMax - hPage + 1));
    vs->setPageStep(std::max(vPage, 1));
    vs->setRange(0, std::max(0, m_nVScrollMax - vPage + 1));
    SetScrollBarShown(SB_VERT, vShow);
    SetScrollBarShown(SB_HORZ, hShow);
    // Reset once more, since changing the ranges and the bars can run handlers that fill the cache
    // in between.
    m_idTopLeftCell = CCellID();
}

void CGridCtrl::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    // Showing or hiding a bar resizes the viewport and leads back here; the flag stops that nested
    // round.
    if (m_bInOnSize)
        return;
    m_bInOnSize = true;
    // The editor was placed for the old geometry, so editing ends before the layout changes.
    EndEditing();
    ResetScrollBars();
    m_bInOnSize = false;
}

void CGridCtrl::OnScrollAction(Qt::Orientation orientation, int action)
{
    int code = -1;
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
        code = SB_LINEDOWN;
        break;
    case QAbstractSlider::SliderSingleStepSub:
        code = SB_LINEUP;
        break;
    case QAbstractSlider::SliderPageStepAdd:
        code = SB_PAGEDOWN;
        break;
    case QAbstractSlider::SliderPageStepSub:
        code = SB_PAGEUP;
        break;
    case QAbstractSlider::SliderToMinimum:
        code = SB_TOP;
        break;
    case QAbstractSlider::SliderToMaximum:
        code = SB_BOTTOM;
        break;
    // Qt moves the value itself during a drag, so all that is left is to end editing, hide the tip
    // and drop the cached cell.
    case QAbstractSlider::SliderMove:
        EndEditing();
        m_pTitleTip->Hide();
        m_idTopLeftCell = CCellID();
        return;
    default:
        return;
    }
    QScrollBar* sb = orientation == Qt::Horizontal ? horizontalScrollBar() : verticalScrollBar();
    const int before = sb->value();
    if (orientation == Qt::Horizontal)
        OnHScroll(code);
    else
        OnVScroll(code);
    // After this returns, Qt adopts the slider position, which already holds its own step. When
    // the grid did not move, the old position is put back so that the bar stays still too.
    if (sb->value() == before)
        sb->setSliderPosition(before);
}

void CGridCtrl::OnVScroll(int code) { ScrollBar(SB_VERT, code); }

void CGridCtrl::OnHScroll(int code) { ScrollBar(SB_HORZ, code); }

void CGridCtrl::ScrollBar(int bar, int code)
{
    // Editor and tip are placed over cells that are about to move.
    EndEditing();
    m_pTitleTip->Hide();
    const bool vertical = bar == SB_VERT;
    const int p = GetScrollPos32(bar);
    const int m = vertical ? m_nVScrollMax : m_nHScrollMax;
    const CCellID tl = GetTopleftNonFixedCell();
    const std::vector<int>& sizes = vertical ? m_arRowHeights : m_arColWidths;
    const int fixedCount = vertical ? PinnedRows() : PinnedCols();
    const int topLeft = vertical ? tl.row : tl.col;
    const int page = vertical ? ClientHeight() - GetPinnedRowHeight() : ClientWidth() - GetPinnedColumnWidth();
    int pos = p;
    switch (code) {
    case SB_LINEDOWN: // SB_LINERIGHT
        pos = gl::LineForward(sizes, fixedCount, topLeft, p, m);
        break;
    case SB_LINEUP: // SB_LINELEFT
        pos = gl::LineBack(sizes, fixedCount, topLeft, p);
        break;
    case SB_PAGEDOWN: // SB_PAGERIGHT
        // Targets are checked against the stored maximum, which lies past the furthest bar
        // position. SetScrollPos32 leaves it to the bar to cut the excess, as it does for
        // SB_BOTTOM.
        if (p < m)
            pos = std::min(m, p + page);
        break;
    case SB_PAGEUP: // SB_PAGELEFT
        if (p > 0)
            pos = std::max(0, p - page);
        break;
    case SB_TOP: // SB_LEFT
        if (p > 0)
            pos = 0;
        break;
    case SB_BOTTOM: // SB_RIGHT
        if (p < m)
            pos = m;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        pos = GetScrollPos32(bar, true);
        break;
    default:
        return;
    }
    // An unmoved position touches nothing; EnsureVisible and OnScrollAction compare the bar before
    // and after to notice this.
    if (pos != p)
        SetScrollPos32(bar, pos);
}

void CGridCtrl::wheelEvent(QWheelEvent* e)
{
    const int delta = static_cast<std::int16_t>(e->angleDelta().y());
    const gl::WheelScroll w = gl::WheelScrollFor(delta, m_nRowsPerWheelNotch);
    // The steps are posted, not sent, so each one is handled later from the event queue as a
    // scroll of its own.
    for (int i = 0; i < w.count; ++i)
        PostMessage(this, msg::kWmVScroll, static_cast<quintptr>(w.code));
    // Accepting the event keeps Qt from passing it on to a surrounding scroll area.
    e->accept();
}

void CGridCtrl::EnsureVisible(int row, int col)
{
    if (!m_bAllowDraw || !IsValid(row, col))
        return;
    // Scrolling ends editing and can move the focus, so the widget that had it gets it back at the
    // end.
    QWidget* focus = QApplication::focusWidget();
    const CGridCellRange vis = GetVisibleNonFixedCellRange();
    // One step is sent for each column between the view and the target: with columns 2 to 6
    // visible and column 9 wanted, three steps. Columns of width 0 take no step.
    for (int c = vis.maxCol + 1; c <= col; ++c)
        if (m_arColWidths[c] > 0)
            SendMessage(this, msg::kWmHScroll, SB_LINERIGHT);
    // Stops at the pinned columns, which are always in place and have nothing to scroll.
    for (int c = vis.minCol - 1; c >= col && c >= PinnedCols(); --c)
        if (m_arColWidths[c] > 0)
            SendMessage(this, msg::kWmHScroll, SB_LINELEFT);
    for (int r = vis.maxRow + 1; r <= row; ++r)
        if (m_arRowHeights[r] > 0)
            SendMessage(this, msg::kWmVScroll, SB_LINEDOWN);
    for (int r = vis.minRow - 1; r >= row && r >= PinnedRows(); --r)
        if (m_arRowHeights[r] > 0)
            SendMessage(this, msg::kWmVScroll, SB_LINEUP);

    // A partly shown cell is scrolled until its far edge is inside.
    QRect rect;
    // Limits the steps to the number of lines in the grid, so the loop ends even if the cell never
    // fits.
    int guard = m_nCols + m_nRows;
    // Goes on only while the cell starts to the right of the pinned columns, so a column wider
    // than the view stops once its left edge is at the front.
    while (guard-- > 0 && GetCellRect(row, col, &rect) && rect.right() >= ClientWidth() &&
        rect.left() > GetPinnedColumnWidth()) {
        const int before = GetScrollPos32(SB_HORZ);
        SendMessage(this, msg::kWmHScroll, SB_LINERIGHT);
        // The bar is at its end, and further steps would change nothing.
        if (GetScrollPos32(SB_HORZ) == before)
            break;
    }
    guard = m_nCols + m_nRows;
    while (guard-- > 0 && GetCellRect(row, col, &rect) && rect.bottom() >= ClientHeight() &&
        rect.top() > GetPinnedRowHeight()) {
        const int before = GetScrollPos32(SB_VERT);
        SendMessage(this, msg::kWmVScroll, SB_LINEDOWN);
        if (GetScrollPos32(SB_VERT) == before)
            break;
    }
    if (focus && focus != QApplication::focusWidget())
        focus->setFocus();
}

bool CGridCtrl::AutoSizeColumn(int col, int style, bool resetScroll)
{
    // A hidden column, of width 0, stays hidden.
    if (col < 0 || col >= m_nCols || m_arColWidths[col] <= 0)
        return false;
    if (style == 0)
        style = m_nAutoSizeColumnStyle;
    // With two fixed rows, the header part is rows 0 and 1 and the data part starts at row 2; both
    // flags together cover the whole column.
    const int first = (style & GVS_HEADER) ? 0 : m_nFixedRows;
    const int last = (style & GVS_DATA) ? m_nRows - 1 : m_nFixedRows - 1;
    if (m_bVirtualMode)
        SendCacheHint(CGridCellRange(first, col, last, col));
    // The widest cell decides. If the span holds no rows, the width becomes 0.
    int width = 0;
    for (int row = first; row <= last; ++row)
        if (CGridCellBase* cell = GetCell(row, col))
            width = std::max(width, cell->GetCellExtent(nullptr).width());
    if (m_bVirtualMode)
        SendCacheHint(CGridCellRange(-1, -1, -1, -1));
    // Written directly, because SetColumnWidth would recompute the scroll bars even when the
    // caller wants to do that once at the end.
    m_arColWidths[col] = width;
    if (resetScroll)
        ResetScrollBars();
    return true;
}

bool CGridCtrl::AutoSizeRow(int row, bool resetScroll)
{
    // A hidden row stays hidden, as with columns.
    if (row < 0 || row >= m_nRows || m_arRowHeights[row] <= 0)
        return false;
    if (m_bVirtualMode)
        SendCacheHint(CGridCellRange(row, 0, row, m_nCols - 1));
    int height = 0;
    for (int col = 0; col < m_nCols; ++col)
        if (CGridCellBase* cell = GetCell(row, col))
            height = std::max(height, cell->GetCellExtent(nullptr).height());
    if (m_bVirtualMode)
        SendCacheHint(CGridCellRange(-1, -1, -1, -1));
    m_arRowHeights[row] = height;
    if (resetScroll)
        ResetScrollBars();
    return true;
}

void CGridCtrl::AutoSize(int style)
{
    // Every line is sized without touching the scroll bars, which are then worked out once for the
    // final sizes.
    for (int col = 0; col < m_nCols; ++col)
        AutoSizeColumn(col, style, false);
    for (int row = 0; row < m_nRows; ++row)
        AutoSizeRow(row, false);
    ResetScrollBars();
    Refresh();
}

void CGridCtrl::ExpandColumnsToFit(bool includeFixed) { ExpandAxisToFit(true, includeFixed); }

void CGridCtrl::ExpandRowsToFit(bool includeFixed) { ExpandAxisToFit(false, includeFixed); }

void CGridCtrl::ExpandAxisToFit(bool columns, bool includeFixed)
{
    const int first = includeFixed ? 0 : (columns ? m_nFixedCols : m_nFixedRows);
    // Nothing is left to widen when the grid has only fixed lines or none.
    if ((columns ? m_nCols : m_nRows) <= first)
        return;
    SetScrollBarShown(columns ? SB_HORZ : SB_VERT, false);
    // The room left over in the view; it is negative when the lines already need more than there
    // is.
    const int spare = columns ? ClientWidth() - GetVirtualWidth() : ClientHeight() - GetVirtualHeight();
    if (!gl::ExpandToFit(columns ? m_arColWidths : m_arRowHeights, first, spare))
        return;
    Refresh();
    ResetScrollBars();
}

void CGridCtrl::ExpandToFit(bool includeFixed)
{
    ExpandColumnsToFit(includeFixed);
    ExpandRowsToFit(includeFixed);
    // Changing the row heights can show or hide the vertical bar, which changes the width
    // available, so the columns are fitted a second time.
    ExpandColumnsToFit(includeFixed);
    Refresh();
}

bool CGridCtrl::event(QEvent* e)
{
    // The grid's own messages are looked at first and go no further once handled.
    if (m_messages.dispatch(e))
        return true;
    // Tab and Shift+Tab move between cells instead of leaving the grid.
    if (QKeyEvent* tab = m_bHandleTabKey ? TabKeyPress(e) : nullptr) {
        // With Ctrl held, the key goes on to Qt's usual handling. Otherwise it is passed on as a
        // key press here, before the base class could use it to move the focus to another widget.
        if (!(tab->modifiers() & Qt::ControlModifier)) {
            keyPressEvent(tab);
            return true;
        }
    }
    return QAbstractScrollArea::event(e);
}

bool CGridCtrl::viewportEvent(QEvent* e)
{
    // Messages and events posted to the viewport (the title tip forwards there).
    if (m_messages.dispatch(e))
        return true;
    return QAbstractScrollArea::viewportEvent(e);
}

}
