#pragma once
// The program's grid window: rows and columns of cell objects with leading
// fixed rows and columns as headers, selection, in-place editing, clipboard,
// sorting and printing. Notifications go to the owner (or the parent) as
// WM_NOTIFY window messages carrying a NM_GRIDVIEW record.

#include "talvane/uikit/GridCell.h"
#include "talvane/uikit/GridLogic.h"
#include "talvane/uikit/GridTypes.h"
#include "talvane/uikit/TitleTip.h"
#include "talvane/uikit/WindowMessage.h"

#include <QAbstractScrollArea>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QMimeData;
class QPagedPaintDevice;
class QPaintDevice;

namespace talvane {

// The item record of the virtual (owner-data) mode and of the editors' end-edit notification.
inline constexpr unsigned GVIF_TEXT = 0x01;
inline constexpr unsigned GVIF_PARAM = 0x04;
struct GV_ITEM
{
    int row = 0;
    int col = 0;
    unsigned mask = 0;
    unsigned nState = 0;
    unsigned nFormat = 0;
    int iImage = -1;
    RgbColor crBkClr = kDefaultColor;
    RgbColor crFgClr = kDefaultColor;
    qintptr lParam = 0;
    QFont lfFont;
    unsigned nMargin = 0;
    QString strText;
};
struct GV_DISPINFO
{
    NotifyHeader hdr;
    GV_ITEM item;
};
// The record of every notification of the grid: header, row and column.
struct NM_GRIDVIEW
{
    NotifyHeader hdr;
    int iRow = -1;
    int iColumn = -1;
};
// The cache hint of the virtual mode: the range about to be asked for.
struct GV_CACHEHINT
{
    NotifyHeader hdr;
    CGridCellRange range;
};

// The print job's page numbers and drawing rectangle.
struct CPrintInfo
{
    int minPage = 1;
    int maxPage = 1;
    int curPage = 1;
    QRect rectDraw;
};

using GRIDCALLBACK = std::function<void(GV_DISPINFO*, qintptr)>;

class CGridCtrl : public QAbstractScrollArea
{
    Q_OBJECT
public:
    // Mouse modes.
    enum MouseMode {
        MOUSE_NOTHING = 0,
        MOUSE_SELECT_ALL = 1,
        MOUSE_SELECT_COL = 2,
        MOUSE_SELECT_ROW = 3,
        MOUSE_SELECT_CELLS = 4,
        MOUSE_OVER_ROW_DIVIDE = 6,
        MOUSE_SIZING_ROW = 7,
        MOUSE_OVER_COL_DIVIDE = 8,
        MOUSE_SIZING_COL = 9,
        MOUSE_PREPARE_EDIT = 10,
    };
    static constexpr int kAutoScrollTimerId = 513;

    explicit CGridCtrl(int rows = 0, int cols = 0, int fixedRows = 0, int fixedCols = 0, QWidget* parent = nullptr);
    ~CGridCtrl() override;

    // The control id sent with every notification, and the object notified
    // (the parent widget when none is set).
    void SetDlgCtrlID(std::uintptr_t id) { m_nCtrlID = id; }
    std::uintptr_t GetDlgCtrlID() const { return m_nCtrlID; }
    void SetOwner(QObject* owner) { m_pOwner = owner; }
    QObject* GetOwner() const;
    MessageMap& Messages() { return m_messages; }

    // Counts and cells.
    int GetRowCount() const { return m_nRows; }
    int GetColumnCount() const { return m_nCols; }
    int GetFixedRowCount() const { return m_nFixedRows; }
    int GetFixedColumnCount() const { return m_nFixedCols; }
    bool SetRowCount(int n);
    bool SetColumnCount(int n);
    bool SetFixedRowCount(int n);
    bool SetFixedColumnCount(int n);
    // Frozen rows (columns) follow the fixed ones and stay in place while the
    // rest scrolls; unlike fixed ones they are ordinary cells that select and edit.
    int GetFrozenRowCount() const { return m_nFrozenRows; }
    int GetFrozenColumnCount() const { return m_nFrozenCols; }
    bool SetFrozenRowCount(int n);
    bool SetFrozenColumnCount(int n);
    CGridCellBase* GetCell(int row, int col) const;
    CGridDefaultCell* GetDefaultCell(bool fixedRow, bool fixedCol) const;
    bool SetCellType(int row, int col, const CRuntimeClass* cls);
    bool SetDefaultCellType(const CRuntimeClass* cls);
    bool DeleteAllItems();

    // Items.
    bool SetItemText(int row, int col, const QString& text);
    QString GetItemText(int row, int col) const;
    bool SetItemState(int row, int col, unsigned state);
    unsigned GetItemState(int row, int col) const;
    bool SetItemFormat(int row, int col, unsigned format);
    unsigned GetItemFormat(int row, int col) const;
    bool SetItemData(int row, int col, qintptr data);
    qintptr GetItemData(int row, int col) const;
    bool SetItemImage(int row, int col, int image);
    int GetItemImage(int row, int col) const;
    bool SetItemBkColour(int row, int col, RgbColor c = kDefaultColor);
    RgbColor GetItemBkColour(int row, int col) const;
    bool SetItemFgColour(int row, int col, RgbColor c = kDefaultColor);
    RgbColor GetItemFgColour(int row, int col) const;
    bool SetItemFont(int row, int col, const QFont* font);
    const QFont* GetItemFont(int row, int col) const;
    bool IsItemEditing(int row, int col) const;
    bool IsCellFixed(int row, int col) const { return row < m_nFixedRows || col < m_nFixedCols; }
    bool IsCellEditable(int row, int col) const;
    bool IsValid(int row, int col) const { return row >= 0 && row < m_nRows && col >= 0 && col < m_nCols; }
    bool IsValid(const CCellID& c) const { return IsValid(c.row, c.col); }
    bool IsValid(const CGridCellRange& r) const;
    bool SetModified(bool modified = true, int row = -1, int col = -1);
    bool GetModified(int row = -1, int col = -1) const;

    // Settings.
    void SetVirtualMode(bool on);
    bool GetVirtualMode() const { return m_bVirtualMode; }
    void SetCallbackFunc(GRIDCALLBACK callback, qintptr lParam);
    void SetImageList(CImageList* list) { m_pImageList = list; }
    CImageList* GetImageList() const { return m_pImageList; }
    void SetGridLines(int which);
    int GetGridLines() const { return m_nGridLines; }
    void SetEditable(bool on = true) { m_bEditable = on; }
    bool IsEditable() const { return m_bEditable; }
    void SetListMode(bool on = true) { m_bListMode = on; }
    bool GetListMode() const { return m_bListMode; }
    void SetSingleRowSelection(bool on = true) { m_bSingleRowSelection = on; }
    bool GetSingleRowSelection() const { return m_bSingleRowSelection && m_bListMode; }
    void SetSingleColSelection(bool on = true) { m_bSingleColSelection = on; }
    bool GetSingleColSelection() const { return m_bSingleColSelection; }
    void EnableSelection(bool on = true) { m_bEnableSelection = on; }
    bool IsSelectable() const { return m_bEnableSelection; }
    void SetFixedColumnSelection(bool on) { m_bFixedColumnSelection = on; }
    bool GetFixedColumnSelection() const { return m_bFixedColumnSelection; }
    void SetFixedRowSelection(bool on) { m_bFixedRowSelection = on; }
    bool GetFixedRowSelection() const { return m_bFixedRowSelection; }
    void SetHeaderSort(bool on = true) { m_bSortOnClick = on; }
    bool GetHeaderSort() const { return m_bSortOnClick; }
    void SetHandleTabKey(bool on = true) { m_bHandleTabKey = on; }
    bool GetHandleTabKey() const { return m_bHandleTabKey; }
    void SetDoubleBuffering(bool on = true) { m_bDoubleBuffer = on; }
    bool GetDoubleBuffering() const { return m_bDoubleBuffer; }
    void EnableTitleTips(bool on = true) { m_bTitleTips = on; }
    bool GetTitleTips() const { return m_bTitleTips; }
    void SetTitleTipBackClr(RgbColor c = kDefaultColor) { m_crTTipBackClr = c; }
    RgbColor GetTitleTipBackClr() const { return m_crTTipBackClr; }
    void SetTitleTipTextClr(RgbColor c = kDefaultColor) { m_crTTipTextClr = c; }
    RgbColor GetTitleTipTextClr() const { return m_crTTipTextClr; }
    void SetGridBkColor(RgbColor c) { m_crGridBkColour = c; }
    RgbColor GetGridBkColor() const { return m_crGridBkColour; }
    void SetGridLineColor(RgbColor c) { m_crGridLineColour = c; }
    RgbColor GetGridLineColor() const { return m_crGridLineColour; }
    void SetRowResize(bool on = true) { m_bAllowRowResize = on; }
    bool GetRowResize() const { return m_bAllowRowResize; }
    void SetColumnResize(bool on = true) { m_bAllowColumnResize = on; }
    bool GetColumnResize() const { return m_bAllowColumnResize; }
    void SetHiddenColUnhide(bool on = true) { m_bHiddenColUnhide = on; }
    bool GetHiddenColUnhide() const { return m_bHiddenColUnhide; }
    void SetHiddenRowUnhide(bool on = true) { m_bHiddenRowUnhide = on; }
    bool GetHiddenRowUnhide() const { return m_bHiddenRowUnhide; }
    void EnableColumnHide(bool on = true) { m_bAllowColHide = on; }
    bool GetColumnHide() const { return m_bAllowColHide; }
    void EnableRowHide(bool on = true) { m_bAllowRowHide = on; }
    bool GetRowHide() const { return m_bAllowRowHide; }
    void SetTrackFocusCell(bool on) { m_bTrackFocusCell = on; }
    bool GetTrackFocusCell() const { return m_bTrackFocusCell; }
    void SetFrameFocusCell(bool on) { m_bFrameFocus = on; }
    bool GetFrameFocusCell() const { return m_bFrameFocus; }
    void SetAutoSizeStyle(int style = GVS_BOTH) { m_nAutoSizeColumnStyle = style; }
    int GetAutoSizeStyle() const { return m_nAutoSizeColumnStyle; }
    void EnableWysiwygPrinting(bool on = true) { m_bWysiwygPrinting = on; }
    bool GetWysiwygPrinting() const { return m_bWysiwygPrinting; }
    void SetPrintColour(bool on) { m_bPrintColour = on; }
    bool GetPrintColour() const { return m_bPrintColour; }
    void SetPrintMargins(int header, int footer, int left, int right, int top, int bottom, int gap);
    void SetWheelScrollLines(int lines) { m_nRowsPerWheelNotch = lines; }
    int GetWheelScrollLines() const { return m_nRowsPerWheelNotch; }

    // Notifications to the owner; the answer of the owner (0 without one).
    qintptr NotifyParent(int row, int col, int code) const;
    qintptr QueryCellFromOwner(GV_DISPINFO* info) const;
    qintptr SendCacheHint(const CGridCellRange& range) const;

    // Geometry.
    int GetRowHeight(int row) const;
    int GetColumnWidth(int col) const;
    bool SetRowHeight(int row, int height);
    bool SetColumnWidth(int col, int width);
    int GetFixedRowHeight() const;
    int GetFixedColumnWidth() const;
    // The extent that never scrolls: the fixed and the frozen rows (columns).
    int GetPinnedRowHeight() const;
    int GetPinnedColumnWidth() const;
    int GetVirtualHeight() const;
    int GetVirtualWidth() const;
    CCellID GetTopleftNonFixedCell(bool forceRecalc = false) const;
    CGridCellRange GetVisibleNonFixedCellRange(QRect* rect = nullptr, bool forceRecalc = false) const;
    bool GetCellOrigin(int row, int col, QPoint* p) const;
    bool GetCellRect(int row, int col, QRect* rect) const;
    CCellID GetCellFromPt(QPoint point, bool allowFixed = true) const;
    QPoint GetPointInCell(int row, int col, QPoint point) const;
    bool IsCellVisible(int row, int col) const;
    QRect GetClientRect() const;

    // Painting.
    virtual void OnDraw(QPainter* dc, const QRect& clip);
    bool RedrawCell(int row, int col, QPainter* dc = nullptr);
    void InvalidateCellRect(int row, int col);
    void Refresh();
    void SetRedraw(bool allow, bool resetScrollBars = false);
    bool GetRedraw() const { return m_bAllowDraw; }
    void OnSysColorChange();
    void SetGridFont(const QFont& font);

    // Scrolling and sizing.
    int GetScrollPos32(int bar, bool track = false) const;
    bool SetScrollPos32(int bar, int pos, bool redraw = true);
    int GetScrollMax(int bar) const { return bar == SB_HORZ ? m_nHScrollMax : m_nVScrollMax; }
    void ResetScrollBars();
    void OnHScroll(int code);
    void OnVScroll(int code);
    void EnsureVisible(int row, int col);
    bool AutoSizeColumn(int col, int style = 0, bool resetScroll = true);
    bool AutoSizeRow(int row, bool resetScroll = true);
    void AutoSize(int style = 0);
    void ExpandColumnsToFit(bool includeFixed = true);
    void ExpandRowsToFit(bool includeFixed = true);
    void ExpandToFit(bool includeFixed = true);

    // Selection and focus.
    bool IsCellSelected(int row, int col) const;
    CGridCellRange GetSelectedCellRange() const;
    // The selection as the separate blocks it was made of (a Ctrl+click or
    // Ctrl+drag adds a block; deselecting cells cuts them out of the blocks).
    const std::vector<CGridCellRange>& GetSelectionBlocks() const { return m_SelectionBlocks; }
    // Replaces the selection by the given blocks (clipped to the non-fixed cells;
    // empty or invalid blocks are left out). The focus cell stays.
    void SetSelectionBlocks(const std::vector<CGridCellRange>& blocks);
    int GetSelectedCount() const { return static_cast<int>(m_Selection.size()); }
    void SetSelectedRange(int r1, int c1, int r2, int c2, bool force = false, bool select = true);
    void ResetSelectedRange();
    void SelectAllNonFixedCells();
    void SelectColumnRange(CCellID cell, bool force, bool select);
    void SelectRowRange(CCellID cell, bool force, bool select);
    void SelectCellRange(CCellID cell, bool force, bool select);
    void ExtendSelectionTo(CCellID cell);
    void ResetSelection(int row, bool force = false);
    CCellID GetFocusCell() const { return m_idCurrentCell; }
    CCellID SetFocusCell(int row, int col) { return SetFocusCellID(CCellID(row, col)); }
    CCellID SetFocusCellID(CCellID cell);
    int GetMouseMode() const { return m_MouseMode; }
    // The key press of a window key code, as the keyboard handler sees it.
    virtual void OnKeyDown(unsigned key, Qt::KeyboardModifiers modifiers);
    virtual void OnChar(unsigned ch, Qt::KeyboardModifiers modifiers);

    // Editing and clipboard.
    virtual void OnEditCell(int row, int col, QPoint point, unsigned ch);
    virtual void OnEndEditCell(int row, int col, const QString& text);
    virtual bool ValidateEdit(int row, int col, const QString& text);
    virtual void EndEditing();
    bool ChangeCellText(int row, int col, const QString& text);
    void ClearCellTexts(const CGridCellRange& range);
    virtual void ClearSelectedText();
    // The selection as clipboard text (TAB between fields, LF between rows).
    QString GetSelectionText() const;
    virtual QMimeData* CopyTextFromGrid();
    virtual bool PasteTextToGrid(CCellID cell, const QMimeData* data);
    virtual void OnEditCut();
    virtual void OnEditCopy();
    virtual void OnEditPaste();
    virtual void OnEditSelectAll();
    bool IsEditCopyEnabled() const;
    bool IsEditCutEnabled() const;
    bool IsEditPasteEnabled() const;
    bool IsEditSelectAllEnabled() const { return m_bEnableSelection; }
    // Copies every cell, headers included, with "- " placeholders written as 0,
    // and tells the user.
    void CopyWholeGrid();

    // Sorting.
    using PFNLVCOMPARE = int (*)(const CGridCellBase*, const CGridCellBase*, qintptr);
    void SetSortColumn(int col);
    int GetSortColumn() const { return m_nSortColumn; }
    void SetSortAscending(bool ascending) { m_bAscending = ascending; }
    bool GetSortAscending() const { return m_bAscending; }
    void SetCompareFunction(PFNLVCOMPARE compare) { m_pfnCompare = compare; }
    bool SortColumnByText(int col, bool ascending, qintptr data = 0);
    bool SortColumn(PFNLVCOMPARE compare, int col, bool ascending, qintptr data = 0);
    static int CompareCellText(const CGridCellBase* a, const CGridCellBase* b, qintptr data);
    // Puts the non-fixed rows (columns) in a new order: order[i] is the old
    // index of the line that goes to the i-th non-fixed place. Cells, sizes and
    // nothing else move; false (and no change) unless order is a permutation
    // of the non-fixed lines.
    bool ReorderRows(const std::vector<int>& order);
    bool ReorderColumns(const std::vector<int>& order);

    // Printing and drawing to a rectangle.
    virtual void OnBeginPrinting(QPainter* dc, CPrintInfo* info);
    virtual void OnPrint(QPainter* dc, CPrintInfo* info);
    virtual void OnEndPrinting(QPainter* dc, CPrintInfo* info);
    // Runs the whole print cycle on a paged device (a printer or a PDF writer).
    bool Print(QPagedPaintDevice* device);
    void DrawToRect(QPainter* dc, QRect rect, int r1 = -1, int r2 = -1, int c1 = -1, int c2 = -1);
    struct PrintLayout
    {
        int charWidth = 0;
        int charHeight = 0;
        int paperWidth = 0;
        int paperHeight = 0;
        int deviceWidth = 0;
        int deviceHeight = 0;
        int pageHeight = 0;
        int pageWidth = 0;
        int pagesDown = 0;
        int pagesAcross = 0;
        int printRow = 0;
        int printCol = 0;
    };
    const PrintLayout& GetPrintLayout() const { return m_print; }

    // The title tip and the cell the mouse last rested on.
    CTitleTip* GetTitleTip() const { return m_pTitleTip.get(); }

    // Mouse helpers.
    bool IsOverColumnDivider(QPoint point) const;
    bool IsOverRowDivider(QPoint point) const;
    // The position of the divider being dragged (tracking line), -1 when none.
    int GetTrackingLine() const { return m_nTrackLine; }

    // A cell's button was pressed (button cells call it); notifies the owner.
    virtual void OnCellButtonClicked(int row, int col);

protected:
    // The focus cell moves from `prev` to `next` (either may be invalid).
    virtual void OnFocusCellChanged(CCellID prev, CCellID next);
    // An edit of a cell ended: the editor closed (changed or not), or a
    // program change of an editable cell's text (paste, delete, a check box
    // toggled) was stored. Called after the text is stored or refused.
    virtual void OnEditEnded(int row, int col, bool changed);
    virtual CGridCellBase* CreateCell(int row, int col);
    virtual void DestroyCell(int row, int col);
    virtual void OnFixedColumnClick(CCellID& cell);
    virtual void OnFixedRowClick(CCellID& cell);
    virtual void PrintHeader(QPainter* dc, CPrintInfo* info);
    virtual void PrintFooter(QPainter* dc, CPrintInfo* info);
    virtual void PrintColumnHeadings(QPainter* dc, CPrintInfo* info);
    virtual void PrintRowButtons(QPainter* dc, CPrintInfo* info);
    virtual void PrintFixedRowCells(int first, int end, int row, QRect& rect, QPainter* dc, bool& first_);
    virtual void OnLButtonDown(Qt::KeyboardModifiers mods, QPoint point);
    virtual void OnMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods, QPoint point);
    virtual void OnLButtonUp(Qt::KeyboardModifiers mods, QPoint point);
    virtual void OnLButtonDblClk(Qt::KeyboardModifiers mods, QPoint point);
    virtual void OnRButtonUp(Qt::KeyboardModifiers mods, QPoint point);
    void OnTimer();
    // Replaces, in the selected cells, every text equal to `from` (ignoring case) by `to`.
    virtual void ReplaceSelectedText(const QString& from, const QString& to);
    void OnEndInPlaceEdit(GV_DISPINFO* info);

    bool event(QEvent* e) override;
    bool viewportEvent(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void changeEvent(QEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    struct Row
    {
        std::vector<CGridCellBase*> cells;
    };

    void SetupDefaultCells();
    // The lines printed with a cell: bottom and right edges always, the top
    // and left edges where given; `fromLeft`/`fromTop` start the edges at the
    // cell rather than one pixel before it.
    struct PrintedLines
    {
        bool fromLeft = false;
        bool fromTop = false;
        std::optional<int> topY;
        std::optional<int> leftX;
    };
    void PrintCellAndLines(QPainter* dc, int row, int col, const QRect& rect, const PrintedLines& lines);
    bool StoreEditedText(int row, int col, const QString& text);
    void ClampSelectionBounds(int& r1, int& c1, int& r2, int& c2) const;
    // Asks for a repaint of the cells of a range that are on screen.
    void InvalidateShownCells(const CGridCellRange& range);
    // A cell's selected state bit follows the selection when it is drawn.
    void MarkSelectedState(CGridCellBase* cell, int row, int col) const;
    void RedrawOrInvalidate(int row, int col, QPainter* dc);
    void RedrawFixedOf(const CCellID& cell);
    bool DrawScaledCell(QPainter* dc, int row, int col, QRect rect, float scale);
    bool IsPointInText(const CCellID& cell, QPoint point) const;
    // Dragging and double-clicking the divider of a column (or a row).
    bool IsOverDivider(bool columns, QPoint point) const;
    int DividerOrigin(bool columns, int index) const;
    bool StartDividerDrag(bool columns, QPoint point);
    void FinishDividerDrag(bool columns, QPoint point);
    void AutoSizeAtDivider(bool columns, CCellID cell, QPoint point);
    void ShowTitleTipFor(const CCellID& cell);
    void SetScrollBarShown(int bar, bool shown);
    void ScrollBar(int bar, int code);
    void ExpandAxisToFit(bool columns, bool includeFixed);
    // Gives the rows (columns) [from, to) the state of fixed cells, or takes it away.
    void MarkFixedBand(bool columns, int from, int to, bool fixed);
    bool SetFixedCount(bool columns, int n);
    void PrepareCountChange(bool columns, int n);
    bool SetAxisSize(std::vector<int>& sizes, int count, int index, int size);
    void OnScrollAction(Qt::Orientation orientation, int action);
    int ClientWidth() const;
    int ClientHeight() const;
    int PinnedRows() const { return std::min(m_nRows, m_nFixedRows + m_nFrozenRows); }
    int PinnedCols() const { return std::min(m_nCols, m_nFixedCols + m_nFrozenCols); }
    // True when the cell lies in the frozen band or the visible scrolled range.
    bool IsInShownRange(const CGridCellRange& vis, int row, int col) const
    {
        return (vis.InRange(row, col)) ||
            ((row < m_nFixedRows + m_nFrozenRows || (row >= vis.minRow && row <= vis.maxRow)) &&
                (col < m_nFixedCols + m_nFrozenCols || (col >= vis.minCol && col <= vis.maxCol)));
    }
    void ClearPrevSelection();
    bool ReorderLines(bool columns, const std::vector<int>& order);
    std::vector<int> RowSizes() const;
    void StartAutoScroll();
    void StopAutoScroll();

    // Settings and colours.
    RgbColor m_crGridBkColour;
    RgbColor m_crGridLineColour = MakeRgb(192, 192, 192);
    RgbColor m_crWindowText, m_crWindowColour, m_cr3DFace, m_crShadow;
    RgbColor m_crTTipBackClr = kDefaultColor;
    RgbColor m_crTTipTextClr = kDefaultColor;
    CImageList* m_pImageList = nullptr;
    bool m_bVirtualMode = false;
    GRIDCALLBACK m_pfnCallback;
    qintptr m_lParam = 0;
    int m_nGridLines = GVL_BOTH;
    bool m_bEditable = true;
    bool m_bModified = false;
    bool m_bListMode = false;
    bool m_bSingleRowSelection = false;
    bool m_bSingleColSelection = false;
    bool m_bAllowDraw = true;
    // Set when the bars were due a reset while drawing was held.
    bool m_scrollBarsStale = false;
    bool m_bEnableSelection = true;
    bool m_bFixedRowSelection = true;
    bool m_bInOnSize = false; // a resize that starts while this grid is resizing is ignored
    bool m_bEditEnding = false; // an in-place editor's end is being handled (set by the editor)
    friend class CInPlaceEdit;
    bool m_bFixedColumnSelection = true;
    bool m_bSortOnClick = false;
    bool m_bHandleTabKey = true;
    bool m_bDoubleBuffer = true;
    bool m_bTitleTips = true;
    int m_nBarState = 0;
    bool m_bWysiwygPrinting = false;
    bool m_bHiddenColUnhide = true;
    bool m_bHiddenRowUnhide = true;
    bool m_bAllowColHide = true;
    bool m_bAllowRowHide = true;
    bool m_bTrackFocusCell = true;
    bool m_bFrameFocus = true;
    int m_nAutoSizeColumnStyle = GVS_BOTH;

    // Counts and sizes.
    int m_nRows = 0, m_nFixedRows = 0, m_nCols = 0, m_nFixedCols = 0;
    int m_nFrozenRows = 0, m_nFrozenCols = 0;
    std::vector<int> m_arRowHeights, m_arColWidths;
    int m_nVScrollMax = 0, m_nHScrollMax = 0;

    // Cells.
    const CRuntimeClass* m_pRtcDefault = TALVANE_RUNTIME_CLASS(CGridCell);
    CGridDefaultCell m_cellDefault, m_cellFixedColDef, m_cellFixedRowDef, m_cellFixedRowColDef;
    std::vector<Row> m_RowData;
    // The virtual mode's record and transient cell (one per grid).
    mutable GV_DISPINFO m_dispInfo;
    mutable CGridCell m_virtualCell;

    // Mouse and focus.
    int m_MouseMode = MOUSE_NOTHING;
    bool m_bLMouseButtonDown = false;
    QPoint m_LeftClickDownPoint, m_LastMousePoint;
    CCellID m_LeftClickDownCell, m_SelectionStartCell, m_idCurrentCell;
    mutable CCellID m_idTopLeftCell;
    QTimer m_autoScrollTimer;
    int m_nTimerInterval = 25;
    int m_nResizeCaptureRange = 3;
    bool m_bAllowRowResize = true, m_bAllowColumnResize = true;
    int m_nRowsPerWheelNotch = 3;
    int m_nTrackLine = -1;
    QPoint m_trackRange; // allowed span of the tracking line (x or y)

    // Selection.
    gridlogic::CellSelection m_Selection, m_PrevSelection;
    // The blocks of the selection and those kept from before a Ctrl+click,
    // as they were made (they may overlap), in step with the two above.
    std::vector<CGridCellRange> m_SelectionBlocks, m_PrevSelectionBlocks;

    std::unique_ptr<CTitleTip> m_pTitleTip;

    // Sorting.
    bool m_bAscending = true;
    int m_nSortColumn = -1;
    PFNLVCOMPARE m_pfnCompare = nullptr;

    // Printing.
    bool m_bPrintColour = true;
    int m_nHeaderHeight = 2, m_nFooterHeight = 2, m_nLeftMargin = 4, m_nRightMargin = 4, m_nTopMargin = 1,
        m_nBottomMargin = 1, m_nGap = 1;
    QFont m_PrinterFont;
    PrintLayout m_print;

    // Messages and notifications.
    std::uintptr_t m_nCtrlID = 0;
    QObject* m_pOwner = nullptr;
    MessageMap m_messages;
    bool m_bInScrollAction = false;
};

}
