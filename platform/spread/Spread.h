// The spreadsheet control the property screens and the workspace's sheets are
// built on (TSpread), over the control kit's grid. Cells are addressed as
// (column, row) from 1; column 0 is the row-header column and row 0 the
// column-header row. SS_ALL in a column or row argument means every column or
// every row of the data cells.
//
// What it offers: per-cell text, number and integer values; cell types edit
// (maximum length), float (digits, decimals, range), integer (range), combo
// (TAB-separated items, chosen by index), check box and button; per-cell
// colours and locks; hidden and frozen lines; header texts; column widths and
// row heights; the active cell, the visible range and scrolling; sorting the
// whole sheet by a line; several selection blocks; cell hit-testing and cell
// rectangles; text tips through a typed query; the clipboard form of a block
// of cells; and the signals editEnded (an edit of a cell ended) and
// leavingCell (the active cell is about to move, or the focus leaves).
#pragma once

#include "talvane/uikit/GridCellTypes.h"
#include "talvane/uikit/GridClipboard.h"
#include "talvane/uikit/GridCtrl.h"

#include <QFont>
#include <QString>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace talvane {

inline constexpr int SS_ALL = -1;

enum class SpreadCellType { Edit, Float, Integer, Combo, CheckBox, Button };

// A block of cells, both corners included. A column of SS_ALL (in both
// columns) means whole rows, a row of SS_ALL whole columns.
struct SpreadBlock
{
    int col = 0;
    int row = 0;
    int col2 = 0;
    int row2 = 0;
    bool operator==(const SpreadBlock& o) const
    {
        return col == o.col && row == o.row && col2 == o.col2 && row2 == o.row2;
    }
};

enum class SpreadSortBy { Rows, Columns }; // reorder the rows by a column, or the columns by a row
enum class SpreadSortOrder { Ascending, Descending };

// The text-tip query: the cell under the pointer, and what the owner answers.
struct SpreadTextTip
{
    int col = 0;
    int row = 0;
    bool show = false; // set by the owner with the text
    QString text;
};

class TSpread : public CGridCtrl
{
    Q_OBJECT
public:
    explicit TSpread(QWidget* parent = nullptr);
    ~TSpread() override;

    // ---- Size and headers ----
    void SetMaxCols(int cols);
    int GetMaxCols() const { return GetColumnCount() - 1; }
    void SetMaxRows(int rows);
    int GetMaxRows() const { return GetRowCount() - 1; }
    void SetColHeadersShown(bool shown);
    void SetRowHeadersShown(bool shown);
    void SetColHeaderText(int col, const QString& text) { SetText(col, 0, text); }
    void SetRowHeaderText(int row, const QString& text) { SetText(0, row, text); }
    QString GetColHeaderText(int col) const { return GetText(col, 0); }
    QString GetRowHeaderText(int row) const { return GetText(0, row); }

    // ---- Column widths and row heights, in pixels ----
    bool SetColWidth(int col, int width);
    int GetColWidth(int col) const;
    bool SetRowHeightPx(int row, int height);
    int GetRowHeightPx(int row) const;

    // ---- Cell types (an existing value is kept where the new type can hold it) ----
    bool SetTypeEdit(int col, int row, int maxLength);
    bool SetTypeFloat(int col, int row, int digits, int decimals, double min, double max);
    bool SetTypeInteger(int col, int row, long long min, long long max);
    bool SetTypeComboBox(int col, int row, const QString& tabSeparatedItems);
    bool SetTypeCheckBox(int col, int row, const QString& label);
    bool SetTypeButton(int col, int row, const QString& text);
    std::optional<SpreadCellType> GetCellType(int col, int row) const;

    // ---- Values ----
    // The shown text; a typed cell takes it as it would from the keyboard and
    // refuses (false, no change) what it cannot hold.
    bool SetText(int col, int row, const QString& text);
    QString GetText(int col, int row) const;
    // The value: a check box "1" or "0", a combo its item index, a button its
    // caption, a number cell its number, an edit cell its text.
    bool SetValue(int col, int row, const QString& value);
    // Enters a text into an editable cell as typing would: a locked cell or a
    // text the cell refuses changes nothing (false); a stored change reports
    // editEnded.
    bool EnterText(int col, int row, const QString& text) { return ChangeCellText(row, col, text); }
    QString GetValue(int col, int row) const;
    bool SetFloat(int col, int row, double value);
    bool GetFloat(int col, int row, double* value) const;
    bool SetInteger(int col, int row, long long value);
    bool GetInteger(int col, int row, long long* value) const;
    // The chosen item of a combo cell, -1 for none or another cell type.
    int GetComboIndex(int col, int row) const;
    bool SetComboIndex(int col, int row, int index);
    // Empties the value of cells, keeping their type, colours and lock.
    void ClearData(int col, int row);

    // ---- Colours and locks ----
    bool SetColor(int col, int row, RgbColor back, RgbColor fore);
    bool GetColor(int col, int row, RgbColor* back, RgbColor* fore) const;
    bool SetLock(int col, int row, bool locked);
    bool GetLock(int col, int row) const;

    // ---- Hidden and frozen lines ----
    bool SetColHidden(int col, bool hidden);
    bool IsColHidden(int col) const { return m_hiddenColWidths.count(col) > 0; }
    bool SetRowHidden(int row, bool hidden);
    bool IsRowHidden(int row) const { return m_hiddenRowHeights.count(row) > 0; }
    // The first `count` data columns (rows) stay in place while the rest scrolls.
    void SetFrozenCols(int count) { SetFrozenColumnCount(count); }
    int GetFrozenCols() const { return GetFrozenColumnCount(); }
    void SetFrozenRows(int count) { SetFrozenRowCount(count); }
    int GetFrozenRows() const { return GetFrozenRowCount(); }

    // ---- Active cell and view ----
    bool SetActiveCell(int col, int row);
    // False when no cell is active.
    bool GetActiveCell(int* col, int* row) const;
    // The first and last scrolled cells shown (frozen lines not counted).
    void GetTopLeftCell(int* col, int* row) const;
    void GetBottomRightCell(int* col, int* row) const;
    // Scrolls so that the cell is the first scrolled one shown (as far as the
    // sheet allows), or just into view.
    bool SetTopLeftCell(int col, int row);
    bool ShowCell(int col, int row);

    // ---- Sorting ----
    // Reorders the whole sheet by the values of one line: numbers by value
    // before texts, texts by their characters; equal keys keep their order.
    // The active cell moves with its line.
    bool Sort(SpreadSortBy by, int keyLine, SpreadSortOrder order);

    // ---- Selection blocks ----
    std::vector<SpreadBlock> GetMultiSelBlocks() const;
    void SetMultiSelBlocks(const std::vector<SpreadBlock>& blocks);
    void ClearSelection();

    // ---- Hit-testing ----
    // The cell under a viewport point (headers give 0); false outside the cells.
    bool GetCellFromPixel(QPoint point, int* col, int* row) const;
    // The cell's rectangle in viewport pixels; false when it is not shown.
    bool GetCellPixelRect(int col, int row, QRect* rect) const;

    // ---- Text tips ----
    void SetTextTipsEnabled(bool on, int delayMs = 500, const QFont* font = nullptr, RgbColor back = kDefaultColor,
        RgbColor fore = kDefaultColor);
    bool GetTextTipsEnabled() const { return m_bTextTips; }
    int GetTextTipDelay() const { return m_nTipDelay; }
    // Asks the owner for the tip of a cell; the text when it gave one.
    std::optional<QString> FetchTextTip(int col, int row);

    // ---- Clipboard ----
    // The cells of a block with their texts (no owner data).
    gridclip::CellBlock GetBlockTexts(const SpreadBlock& block) const;
    // Puts a block on the clipboard in both forms; false for an inconsistent block.
    static bool PutCellsOnClipboard(const gridclip::CellBlock& block);
    // The block on the clipboard, refused whole when malformed (reason in *error).
    static std::optional<gridclip::CellBlock> GetCellsFromClipboard(std::string* error = nullptr);
    // Writes the texts of a block from a cell on, cut to the sheet; locked or
    // refusing cells keep their value. Returns the number of cells written.
    int PasteBlockTexts(int col, int row, const gridclip::CellBlock& block);
    // With the sheet's own clipboard off, Ctrl+C, Ctrl+X and Ctrl+V do nothing:
    // the owner's commands copy and paste.
    void SetOwnClipboard(bool on) { m_bOwnClipboard = on; }
    bool GetOwnClipboard() const { return m_bOwnClipboard; }
    void OnEditCopy() override;
    void OnEditCut() override;
    void OnEditPaste() override;

signals:
    // An edit of a cell ended; `changed` when a new value was stored.
    void editEnded(int col, int row, bool changed);
    // The active cell is about to move to (newCol, newRow); both are -1 when
    // the focus leaves the sheet.
    void leavingCell(int col, int row, int newCol, int newRow);
    void buttonClicked(int col, int row);

protected:
    // The owner's answer to a text-tip query; nothing by default.
    virtual void OnTextTipFetch(SpreadTextTip& tip);

    void OnFocusCellChanged(CCellID prev, CCellID next) override;
    void OnEditEnded(int row, int col, bool changed) override;
    void OnCellButtonClicked(int row, int col) override;
    bool event(QEvent* e) override;

private:
    // Calls f(col, row) for every cell an argument pair names (SS_ALL: all data
    // cells of the line, or all data cells); false when none is valid.
    template <class F> bool ForCells(int col, int row, F f) const;
    template <class T> T* CellAs(int col, int row) const;
    template <class T> bool SetType(int col, int row, const CRuntimeClass* cls, const std::function<void(T*)>& setup);
    bool HideLine(bool column, int index, bool hidden);
    bool Owns(const QWidget* w) const;
    void OnApplicationFocusChanged(QWidget* old, QWidget* now);

    std::map<int, int> m_hiddenColWidths, m_hiddenRowHeights; // the size each hidden line had
    int m_nHeaderRowHeight = -1, m_nHeaderColWidth = -1; // sizes of hidden header lines
    CCellID m_lastActive;
    bool m_bTextTips = false;
    int m_nTipDelay = 500;
    QFont m_tipFont;
    bool m_bOwnClipboard = true;
};

}
