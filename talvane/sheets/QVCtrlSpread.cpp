/*
 * Joins a spreadsheet widget to the model that decides what the cells hold. Focus, edit, mouse and
 * key events become calls on the model, and the model fills and reads the cells through the nested
 * View, which converts texts, sizes, colours and blocks and forwards to the widget. Create sets
 * the control ID, owner, combo ID and font style before it sets up the model and loads. The
 * control ID then selects the names sheet or a component sheet for both loading and committing.
 * Edits gather in a batch that opens with the focus and ends when the active cell leaves the sheet
 * or the sheet is destroyed.
 */
#include "talvane/sheets/QVCtrlSpread.h"

#include "talvane/services/DataStatus.h"
#include "talvane/services/FrameMessages.h"
#include "talvane/services/SharedDisplay.h"
#include "talvane/sheets/WaitCursor.h"
#include "talvane/uikit/ScreenMetrics.h"
#include "talvane/uikit/SysColors.h"
#include "talvane/uikit/WindowMessage.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

#include <algorithm>

using namespace talvane;
using namespace talvane::sheets;

namespace {

// The model's texts must be UTF-8: fromStdString decodes UTF-8 here and toStdString encodes it
// again on the way back.
QString qs(const std::string& text) { return QString::fromStdString(text); }

} // namespace

// The control's cells as the model fills and reads them.
class CQVCtrlSpread::View : public SheetView
{
public:
    // This runs while the sheet's own constructor is still initialising its members, so it may
    // only keep the reference and must not call the sheet.
    explicit View(CQVCtrlSpread& sheet) : s(sheet) { }

    void SetRedraw(bool on) override { s.SetRedraw(on); }
    void ApplyFont() override
    {
        // Without a font for the style the sheet keeps the one it has.
        if (const QFont* font = ::GetAppFont(s.m_fontStyle))
            s.setFont(*font);
    }
    void SetBusy(bool on) override
    {
        // Busy calls nest: on, on, off leaves one wait cursor in force. An off without a matching
        // on is ignored.
        if (on)
            m_waits.push_back(std::make_unique<WaitCursor>());
        else if (!m_waits.empty())
            m_waits.pop_back();
    }
    int MaxCols() const override { return s.GetMaxCols(); }
    int MaxRows() const override { return s.GetMaxRows(); }
    void SetMaxCols(int cols) override { s.SetMaxCols(cols); }
    void SetMaxRows(int rows) override { s.SetMaxRows(rows); }
    void SetColHeadersShown(bool shown) override { s.SetColHeadersShown(shown); }
    void SetRowHeadersShown(bool shown) override { s.SetRowHeadersShown(shown); }
    void SetFrozenCols(int count) override { s.SetFrozenCols(count); }
    void SetFrozenRows(int count) override { s.SetFrozenRows(count); }
    bool IsColHidden(int col) const override { return s.IsColHidden(col); }
    bool IsRowHidden(int row) const override { return s.IsRowHidden(row); }
    void SetColHidden(int col, bool hidden) override { s.SetColHidden(col, hidden); }
    void SetRowHidden(int row, bool hidden) override { s.SetRowHidden(row, hidden); }
    void SetColHeaderText(int col, const std::string& text) override { s.SetColHeaderText(col, qs(text)); }
    void SetRowHeaderText(int row, const std::string& text) override { s.SetRowHeaderText(row, qs(text)); }
    std::string ColHeaderText(int col) const override { return s.GetColHeaderText(col).toStdString(); }
    std::string RowHeaderText(int row) const override { return s.GetRowHeaderText(row).toStdString(); }
    // Widths come in units that are scaled to the screen, while SetRowHeightPx takes its pixels as
    // they are.
    void SetColWidthUnits(int col, int units) override { s.SetColWidth(col, ScaleX(units)); }
    // Column 0 is the row header. Its width is kept at 20 pixels or more, however small the scaled
    // width is.
    void SetHeaderColWidthUnits(int units) override { s.SetColWidth(0, std::max(ScaleX(units), 20)); }
    void SetRowHeightPx(int row, int pixels) override { s.SetRowHeightPx(row, pixels); }
    // A quarter of the height stays fixed and three quarters follow the screen scale: 20 units
    // give 5 + ScaleY(15). Both divisions drop the remainder, so 18 units give 4 + ScaleY(13).
    void SetHeaderRowHeightUnits(int units) override { s.SetRowHeightPx(0, units / 4 + ScaleY(3 * units / 4)); }
    void SetNameSheetSizes() override
    {
        // The same height as SetHeaderRowHeightUnits(20) gives.
        s.SetRowHeightPx(0, ScaleY(15) + 5);
        s.SetColWidth(0, ScaleX(30));
        s.SetColWidth(1, ScaleX(140));
        s.SetColWidth(2, ScaleX(170));
        s.SetColWidth(3, ScaleX(170));
    }
    void SetTextTipsEnabled(bool on, int delayMs) override { s.SetTextTipsEnabled(on, delayMs); }

    void SetTypeEdit(int col, int row, int maxLength) override { s.SetTypeEdit(col, row, maxLength); }
    void SetTypeFloat(int col, int row, int digits, int decimals, double min, double max) override
    {
        s.SetTypeFloat(col, row, digits, decimals, min, max);
    }
    void SetTypeInteger(int col, int row, long long min, long long max) override
    {
        s.SetTypeInteger(col, row, min, max);
    }
    void SetTypeComboBox(int col, int row, const std::vector<std::string>& items) override
    {
        QStringList texts;
        for (const std::string& item : items)
            texts << qs(item);
        // The items travel as one string with tabs between them, so an item's text must not
        // contain a tab itself.
        s.SetTypeComboBox(col, row, texts.join('\t'));
    }
    void SetTypeCheckBox(int col, int row, const std::string& label) override
    {
        s.SetTypeCheckBox(col, row, qs(label));
    }
    void SetTypeButton(int col, int row, const std::string& text) override { s.SetTypeButton(col, row, qs(text)); }
    bool IsCombo(int col, int row) const override { return s.GetCellType(col, row) == SpreadCellType::Combo; }

    bool SetText(int col, int row, const std::string& text) override { return s.SetText(col, row, qs(text)); }
    std::string Text(int col, int row) const override { return s.GetText(col, row).toStdString(); }
    void SetValue(int col, int row, const std::string& value) override { s.SetValue(col, row, qs(value)); }
    std::string Value(int col, int row) const override { return s.GetValue(col, row).toStdString(); }
    void SetFloat(int col, int row, double value) override { s.SetFloat(col, row, value); }
    bool GetFloat(int col, int row, double* value) const override { return s.GetFloat(col, row, value); }
    void SetInteger(int col, int row, long long value) override { s.SetInteger(col, row, value); }
    bool GetInteger(int col, int row, long long* value) const override { return s.GetInteger(col, row, value); }
    int ComboIndex(int col, int row) const override { return s.GetComboIndex(col, row); }
    bool SetComboIndex(int col, int row, int index) override { return s.SetComboIndex(col, row, index); }
    void ClearData(int col, int row) override { s.ClearData(col, row); }
    void SetColours(int col, int row, const SheetColours& c) override
    {
        // windowText takes precedence: the plain text colour is used and the data status has no
        // say. Otherwise the status and the unavailable flag choose the text colour, whichever
        // background is set.
        const RgbColor back = PaletteRgb(c.faceBack ? QPalette::Button : QPalette::Base);
        const RgbColor fore = c.windowText ? PaletteRgb(QPalette::Text) : GetDataStatusColor(c.unavailable, c.status);
        s.SetColor(col, row, back, fore);
    }
    void SetLock(int col, int row, bool locked) override { s.SetLock(col, row, locked); }

    bool GetActiveCell(int* col, int* row) const override { return s.GetActiveCell(col, row); }
    void SetActiveCell(int col, int row) override { s.SetActiveCell(col, row); }
    void GetTopLeftCell(int* col, int* row) const override { s.GetTopLeftCell(col, row); }
    void SetTopLeftCell(int col, int row) override { s.SetTopLeftCell(col, row); }
    void ShowCell(int col, int row) override { s.ShowCell(col, row); }
    void Sort(bool byColumns, int keyLine, bool ascending) override
    {
        s.Sort(byColumns ? SpreadSortBy::Columns : SpreadSortBy::Rows, keyLine,
            ascending ? SpreadSortOrder::Ascending : SpreadSortOrder::Descending);
    }
    std::vector<SheetBlock> MultiSelBlocks() const override
    {
        std::vector<SheetBlock> blocks;
        for (const SpreadBlock& b : s.GetMultiSelBlocks())
            blocks.push_back({b.col, b.row, b.col2, b.row2});
        return blocks;
    }
    void SetMultiSelBlocks(const std::vector<SheetBlock>& blocks) override
    {
        std::vector<SpreadBlock> spread;
        for (const SheetBlock& b : blocks)
            spread.push_back({b.col, b.row, b.col2, b.row2});
        s.SetMultiSelBlocks(spread);
    }
    void ClearSelection() override { s.ClearSelection(); }
    void RepaintSoon() override
    {
        // The timer captures the widget and not this view, and has the widget as its context
        // object, so Qt drops the call if the sheet is destroyed within the 20 ms.
        CQVCtrlSpread* sheet = &s;
        QTimer::singleShot(20, sheet, [sheet] { sheet->viewport()->update(); });
    }

    bool PutOnClipboard(const SheetClipBlock& block) override
    {
        gridclip::CellBlock cells;
        cells.rows = block.rows;
        cells.cols = block.cols;
        for (const SheetClipCell& c : block.cells)
            cells.cells.push_back({c.text, c.data});
        return TSpread::PutCellsOnClipboard(cells);
    }
    std::optional<SheetClipBlock> ClipboardBlock() const override
    {
        // The reason for a failure goes no further than this function; the model only learns that
        // there is no block to paste.
        std::string error;
        const std::optional<gridclip::CellBlock> cells = TSpread::GetCellsFromClipboard(&error);
        if (!cells)
            return std::nullopt;
        SheetClipBlock block;
        block.rows = cells->rows;
        block.cols = cells->cols;
        for (const gridclip::CellRecord& c : cells->cells)
            block.cells.push_back({c.text, c.data});
        return block;
    }
    // The -1 makes the command's active component current after the reload, not the one that was
    // current before it.
    void Reload() override { s.LoadSpread(s.m_owner, -1); }

private:
    CQVCtrlSpread& s;
    // One entry for each busy call still open; removing an entry destroys its WaitCursor.
    std::vector<std::unique_ptr<WaitCursor>> m_waits;
};

// ---- The sheet ----

CQVCtrlSpread::CQVCtrlSpread(QWidget* parent)
    : TSpread(parent), m_view(std::make_unique<View>(*this)), m_model(*m_view, this)
{
    // Connected before any load, so edits and cell moves reach the model from the first fill on.
    connect(this, &TSpread::editEnded, this, &CQVCtrlSpread::OnSheetEditEnded);
    connect(this, &TSpread::leavingCell, this, &CQVCtrlSpread::OnSheetLeavingCell);
    // Copy and paste are the owner's commands, on the sheet's own records.
    SetOwnClipboard(false);
}

CQVCtrlSpread::~CQVCtrlSpread()
{
    // Set first, because focusInEvent checks it: a focus change while the last batch is processed
    // must not open a new one. The view and the model still exist at this point, so the batch can
    // still read the cells.
    m_model.SetDestroying();
    // A batch still open is evaluated and processed as leaving the sheet
    // does: closing the sheet never drops typed values.
    if (m_model.BatchEditingActive())
        m_model.EndBatchEditing();
}

bool CQVCtrlSpread::Create(
    const QRect& rect, QWidget* parent, int id, int comboId, int definitionKey, int fontStyle, int rowHeight, int, int)
{
    // Qt hides a widget when its parent changes, so the caller has to show the sheet afterwards.
    setParent(parent);
    setGeometry(rect);
    // Must precede LoadSpread, which chooses the kind of sheet by this ID.
    SetControlId(this, id);
    m_owner = parent;
    m_comboId = comboId;
    m_fontStyle = fontStyle;
    m_model.Setup(definitionKey, rowHeight);
    // The result is true even when this load returns early, for instance because the parent's
    // combo box has no selection yet.
    LoadSpread(parent, -1);
    return true;
}

void CQVCtrlSpread::LoadSpread(QWidget* parent, int reference)
{
    // When the model does not allow loads, nothing changes, not even the owner.
    if (!m_model.LoadsAllowed())
        return;
    // A null parent means the owner of an earlier load or of Create, which is also where the
    // configuration combo is looked up.
    if (parent)
        m_owner = parent;
    m_model.ClearForgotten();
    if (GetControlId(this) == kNameSheetId)
        m_model.LoadNameSheet();
    else
        LoadComponentSheet(m_owner, reference);
}

void CQVCtrlSpread::LoadComponentSheet(QWidget* parent, int reference)
{
    // Only the workspace's sheet answers the shared reload request; a load of another sheet leaves
    // it standing.
    if (parent && GetControlId(this) == kWorkspaceSheetId)
        SpreadsheetReloadPending() = false;
    // The configuration: the owner's choice box's item data less one.
    int index = 0;
    // Item data counts from 1, and 0 also means the first configuration: 0 and 1 both give index
    // 0, and 3 gives 2. Negative data, a combo box that is not found or one without a selection
    // leaves the sheet as it was.
    if (m_comboId != 0) {
        auto* combo = qobject_cast<QComboBox*>(parent ? GetDlgItem(parent, m_comboId) : nullptr);
        if (!combo || combo->currentIndex() < 0)
            return;
        const int data = combo->currentData().toInt();
        index = data == 0 ? 0 : data - 1;
        if (index < 0)
            return;
    }
    m_model.LoadComponentSheet(index, reference);
}

// ---- Editing ----

void CQVCtrlSpread::OnSheetEditEnded(int col, int row, bool changed)
{
    // An edit that changed nothing must not be committed, because status -1 would store the
    // untouched value as a user value.
    if (!changed)
        return;
    if (GetControlId(this) == kNameSheetId)
        m_model.CommitName(col, row);
    else
        m_model.CommitCell(col, row, -1);
}

void CQVCtrlSpread::focusInEvent(QFocusEvent* event)
{
    // Opened before the base class handles the focus, so an edit it starts already falls within
    // the batch.
    if (!m_model.Destroying())
        BeginBatchEditing();
    TSpread::focusInEvent(event);
}

void CQVCtrlSpread::OnSheetLeavingCell(int, int, int newCol, int newRow)
{
    // Moving from cell (2, 3) to (2, 4) keeps the batch open and only changes the current cell. A
    // target of 0 or less in either direction counts as leaving the sheet and ends the batch.
    if (newCol > 0 && newRow > 0) {
        m_model.MakeCurrent(newCol, newRow);
        return;
    }
    m_model.EndBatchEditing();
}

// ---- Mouse and keys ----

void CQVCtrlSpread::mousePressEvent(QMouseEvent* event)
{
    if (m_model.HasConfig() && event->button() == Qt::RightButton) {
        // The quick menu of the cell under the mouse.
        int col = -1, row = -1;
        if (GetCellFromPixel(event->position().toPoint(), &col, &row) && col > 0 && row > 0) {
            // The control's active cell and the model's current cell are separate, so both are
            // moved to the clicked cell before the menu is built.
            TSpread::SetActiveCell(col, row);
            m_model.MakeCurrent(col, row);
            QRect rect;
            if (GetCellPixelRect(col, row, &rect)) {
                setFocus();
                ShowQuickMenu(rect, col, row);
            }
        }
        // With a configuration loaded, a right click is consumed even on a header or outside the
        // cells, and the base class does not see it.
        event->accept();
        return;
    }
    if (m_model.HasConfig() && m_model.ListsAll() && event->button() == Qt::LeftButton) {
        int col = -1, row = -1;
        QRect rect;
        const QPoint at = event->position().toPoint();
        const bool transpose = m_model.Transposed();
        if (GetCellFromPixel(at, &col, &row)) {
            // The header that names the keyword lines is row 0 in a normal sheet and column 0 in a
            // transposed one.
            const bool header = transpose ? (col == 0 && row > 0) : (row == 0 && col > 0);
            // Clicks within 4 pixels of a column's side edge go on to the base class instead of
            // sorting: for a header from x = 100 to 179, those up to 104 and from 175. In a
            // transposed sheet the whole header cell sorts.
            const bool nearEdge = !transpose && GetCellPixelRect(col, row, &rect) &&
                (at.x() <= rect.left() + 4 || at.x() >= rect.right() - 4);
            if (header && !nearEdge) {
                m_model.SortByLine(transpose ? row - 1 : col - 1);
                event->accept();
                QTimer::singleShot(20, this, [this] { viewport()->update(); });
                return;
            }
        }
    }
    TSpread::mousePressEvent(event);
}

void CQVCtrlSpread::keyPressEvent(QKeyEvent* event)
{
    // Alt+F1: the quick menu of the active cell.
    int col = 0, row = 0;
    QRect rect;
    // Other modifiers may be held along with Alt here, whereas the help key below requires F1
    // alone.
    if (event->key() == Qt::Key_F1 && (event->modifiers() & Qt::AltModifier) && m_model.HasConfig() &&
        GetActiveCell(&col, &row) && GetCellPixelRect(col, row, &rect)) {
        m_model.MakeCurrent(col, row);
        ShowQuickMenu(rect, col, row);
        event->accept();
        return;
    }
    // F1: the help of the active cell's column, asked of the owner.
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier && m_model.HasConfig() &&
        GetActiveCell(&col, &row) && col > 0 && row > 0) {
        // CurrentColumn answers for the model's current cell, so that has to be set first. A
        // column without a positive help ID sends nothing, but the key is still consumed.
        m_model.MakeCurrent(col, row);
        const CSKQVSpreadCol* column = m_model.CurrentColumn();
        if (column && column->helpId > 0 && parentWidget())
            SendMessage(parentWidget(), msg::kHelpContext, quintptr(column->helpId), 0);
        event->accept();
        return;
    }
    TSpread::keyPressEvent(event);
}

void CQVCtrlSpread::ShowQuickMenu(const QRect& cell, int col, int row)
{
    // window() returns the sheet itself when it has no top-level window above it; there is then no
    // frame to show the menu.
    QWidget* frame = window();
    if (!frame || frame == this)
        return;
    const std::optional<SheetQuickMenu> menu = m_model.QuickMenu(col, row);
    if (!menu)
        return;
    // The cell in screen coordinates, a little inside its corner.
    const QPoint topLeft = viewport()->mapToGlobal(cell.topLeft()) + QPoint(4, 4);
    // Both ends of the cell are passed on: a cell from x = 100 to 179 on the screen gives leftEndX
    // 104 and x 183, with the y of the top left corner.
    const QPoint topRight = viewport()->mapToGlobal(cell.topRight()) + QPoint(4, 4);
    // The record lives on this function's stack and is sent by address, so the receiver must copy
    // what it needs before SendMessage returns.
    shell::QuickMenuRecord record;
    record.leftEndX = topLeft.x();
    record.y = topLeft.y();
    record.x = topRight.x();
    record.itemHelpId = menu->itemHelpId;
    record.topicHelpId = menu->topicHelpId;
    record.databaseId = menu->databaseId;
    record.element = menu->element;
    record.canRestore = menu->canRestore;
    record.reserved9 = menu->reserved9;
    record.source = 1;
    record.label = QString::fromStdString(menu->label);
    record.passOnFirst = menu->passOnFirst;
    SendMessage(frame, msg::kQuickMenu, 0, qintptr(&record));
}

// ---- Text tips ----

void CQVCtrlSpread::OnTextTipFetch(SpreadTextTip& tip)
{
    // Only texts of 3 to 1024 UTF-16 units are shown. For shorter or longer ones the tip is left
    // as the control passed it in.
    const QString text = QString::fromStdString(m_model.TipText(tip.col, tip.row));
    if (text.size() > 2 && text.size() <= 1024) {
        tip.show = true;
        tip.text = text;
    }
}
