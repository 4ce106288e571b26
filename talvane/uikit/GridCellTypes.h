#pragma once
// Typed cells of the grid control: a text cell with a maximum length, number
// cells (floating-point with digits, decimals and a range; integer with a
// range), a drop-down list chosen by index, a check box and a push button.
// Each keeps its value in its own form and shows it as text; the grid's edit
// cycle (ValidateEdit, then the end-edit notification) refuses what the cell
// cannot hold, so a refused edit leaves the old value in place.

#include "talvane/uikit/InPlaceList.h"

#include <QString>
#include <QStringList>

namespace talvane {

// A text cell whose editor takes at most a given number of characters.
// A longer text set by the program is shown and kept whole; only new typing
// is limited.
class CGridCellEdit : public CGridCell
{
    TALVANE_DECLARE_DYNCREATE(CGridCellEdit)
public:
    CGridCellEdit() = default;

    // 0: no limit.
    void SetMaxLength(int length) { m_nMaxLength = length < 0 ? 0 : length; }
    int GetMaxLength() const { return m_nMaxLength; }

    bool Edit(int row, int col, QRect rect, QPoint point, unsigned id, unsigned ch) override;
    bool ValidateEdit(const QString& text) override;

private:
    int m_nMaxLength = 0;
};

// A floating-point cell: at most `digits` digits before the decimal point,
// the value rounded to `decimals` places and held within [min, max]. The
// text is the value with exactly `decimals` places, or empty for no value.
class CGridCellNumber : public CGridCell
{
    TALVANE_DECLARE_DYNCREATE(CGridCellNumber)
public:
    CGridCellNumber() = default;

    void SetNumberFormat(int digits, int decimals, double min, double max);
    int GetDigits() const { return m_nDigits; }
    int GetDecimals() const { return m_nDecimals; }
    double GetMin() const { return m_dMin; }
    double GetMax() const { return m_dMax; }

    bool HasValue() const { return m_bHasValue; }
    double GetValue() const { return m_dValue; }
    // False (and no change) for a value the cell cannot hold.
    bool SetValue(double value);
    void ClearValue();
    // True when the text is empty or a number the cell can hold.
    bool Accepts(const QString& text) const;

    // A number text sets the value, an empty text clears it; a text that is
    // not a number leaves the cell unchanged.
    void SetText(const QString& text) override;
    bool ValidateEdit(const QString& text) override { return Accepts(text); }

protected:
    // The number a text holds (plain decimal notation, white space around it allowed).
    virtual bool Parse(const QString& text, double* value) const;
    bool Holds(double value) const;
    double Rounded(double value) const;

    int m_nDigits = 10;
    int m_nDecimals = 2;
    double m_dMin = -1e15;
    double m_dMax = 1e15;
    bool m_bHasValue = false;
    double m_dValue = 0.0;
};

// A whole-number cell within [min, max]; a text with a fraction is refused.
class CGridCellInteger : public CGridCellNumber
{
    TALVANE_DECLARE_DYNCREATE(CGridCellInteger)
public:
    CGridCellInteger();

    void SetRange(long long min, long long max);
    long long GetInteger() const { return static_cast<long long>(m_dValue); }

protected:
    bool Parse(const QString& text, double* value) const override;
};

// A drop-down list whose value is the index of the chosen item (-1: none).
// The items come as one text with a TAB between items; there is no limit on
// their number or length.
class CGridCellList : public CGridCellCombo
{
    TALVANE_DECLARE_DYNCREATE(CGridCellList)
public:
    CGridCellList();

    void SetItems(const QString& tabSeparated);
    void SetItemList(const QStringList& items);
    int GetCurSel() const { return m_nCurSel; }
    // -1 clears the choice; false (and no change) for an index out of range.
    bool SetCurSel(int index);

    // Chooses the first item equal to the text (case included); any other
    // text clears the choice.
    void SetText(const QString& text) override;
    bool ValidateEdit(const QString& text) override;

private:
    int m_nCurSel = -1;
};

// A check box with a label. Its text is "1" when ticked and "0" when not; a
// click on the box, a click on the label of the focus cell or the space bar
// toggles it through the grid's edit cycle.
class CGridCellCheck : public CGridCell
{
    TALVANE_DECLARE_DYNCREATE(CGridCellCheck)
public:
    CGridCellCheck() = default;

    bool GetCheck() const { return m_bChecked; }
    void SetCheck(bool checked) { m_bChecked = checked; }
    void SetLabel(const QString& label) { m_strLabel = label; }
    const QString& GetLabel() const { return m_strLabel; }

    // "1" (or any non-zero number) ticks the box; "0" or an empty text clears it.
    void SetText(const QString& text) override;
    QString GetText() const override;
    QString GetTipText() const override { return m_strLabel; }
    bool ValidateEdit(const QString& text) override;

    bool Draw(QPainter* dc, int row, int col, QRect rect, bool eraseBackground = true) override;
    bool PrintCell(QPainter* dc, int row, int col, QRect rect) override;
    QSize GetCellExtent(QPainter* dc) override;
    bool GetTextRect(QRect* rect) override;
    bool Edit(int row, int col, QRect rect, QPoint point, unsigned id, unsigned ch) override;
    void OnClick(QPoint pointInCell) override;

    // The box inside a cell rectangle.
    QRect BoxRect(const QRect& cellRect) const;

private:
    void Toggle(int row, int col);

    bool m_bChecked = false;
    QString m_strLabel;
    bool m_bShowLabel = false; // while drawn, printed or measured, the text is the label
};

// A push button showing its text; pressing it (a click, or space or Return on
// the focus cell) tells the grid, which notifies its owner. It is never edited.
class CGridCellButton : public CGridCell
{
    TALVANE_DECLARE_DYNCREATE(CGridCellButton)
public:
    CGridCellButton() = default;

    bool Draw(QPainter* dc, int row, int col, QRect rect, bool eraseBackground = true) override;
    bool Edit(int row, int col, QRect rect, QPoint point, unsigned id, unsigned ch) override;
    void OnClick(QPoint pointInCell) override;
};

TALVANE_IMPLEMENT_DYNCREATE(CGridCellEdit, CGridCell)
TALVANE_IMPLEMENT_DYNCREATE(CGridCellNumber, CGridCell)
TALVANE_IMPLEMENT_DYNCREATE(CGridCellInteger, CGridCellNumber)
TALVANE_IMPLEMENT_DYNCREATE(CGridCellList, CGridCellCombo)
TALVANE_IMPLEMENT_DYNCREATE(CGridCellCheck, CGridCell)
TALVANE_IMPLEMENT_DYNCREATE(CGridCellButton, CGridCell)

}
