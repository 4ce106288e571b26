#pragma once
// The combo-box in-place editor, its edit part, and the grid cells that use
// special editors: the drop-down list cell and the colour swatch cell.

#include "talvane/uikit/GridCell.h"

#include <QComboBox>
#include <QLineEdit>
#include <QStringList>

namespace talvane {

class CGridCtrl;
class CInPlaceList;

// Combo styles of the list cell.
inline constexpr int CBS_DROPDOWN = 2;
inline constexpr int CBS_DROPDOWNLIST = 3;

// The edit part of an in-place list: hands Tab, Return, Escape and Ctrl+arrow
// keys to the list and ends the edit when it loses the focus.
class CComboEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit CComboEdit(CInPlaceList* list);

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    CInPlaceList* m_pList;
};

class CInPlaceList : public QComboBox
{
    Q_OBJECT
public:
    CInPlaceList(CGridCtrl* grid, QRect rect, int style, unsigned id, int row, int col, RgbColor crFore,
        RgbColor crBack, const QStringList& items, const QString& initText, unsigned firstChar);
    ~CInPlaceList() override;

    void EndEdit();
    int VisibleLines() const { return m_nNumLines; }
    int DroppedWidth() const { return m_nDroppedWidth; }
    unsigned LastKey() const { return m_nLastChar; }
    // Key handling shared with the edit part; true when the key was taken.
    bool HandleKey(QKeyEvent* e);
    void FocusLeft(QWidget* now);

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void LeaveWithKey(unsigned key);
    int ComputeDroppedWidth() const;

    CGridCtrl* m_pGrid;
    int m_nRow, m_nCol;
    unsigned m_nID;
    int m_nNumLines;
    int m_nDroppedWidth = 0;
    QString m_sInitText;
    unsigned m_nLastChar = 0;
    bool m_bEnded = false;
    RgbColor m_crForeClr, m_crBackClr;
};

class CGridCellCombo : public CGridCell
{
    TALVANE_DECLARE_DYNCREATE(CGridCellCombo)
public:
    CGridCellCombo() = default;

    void SetOptions(const QStringList& options) { m_Strings = options; }
    const QStringList& GetOptions() const { return m_Strings; }
    void SetStyle(int style) { m_dwStyle = style; }
    int GetStyle() const { return m_dwStyle; }

    bool Edit(int row, int col, QRect rect, QPoint point, unsigned id, unsigned ch) override;
    void EndEdit() override;
    QWidget* GetEditWnd() const override;
    QSize GetCellExtent(QPainter* dc) override;
    bool Draw(QPainter* dc, int row, int col, QRect rect, bool eraseBackground = true) override;

protected:
    QStringList m_Strings;
    int m_dwStyle = CBS_DROPDOWN;
};

class CGridColorCell : public CGridCell
{
    TALVANE_DECLARE_DYNCREATE(CGridColorCell)
public:
    CGridColorCell() = default;

    RgbColor m_crFrame = MakeRgb(0, 0, 0);
    RgbColor m_crInner = MakeRgb(255, 255, 255);
    QString m_strUndefined = QStringLiteral("Undefined");

    bool Draw(QPainter* dc, int row, int col, QRect rect, bool eraseBackground = true) override;
    bool Edit(int, int, QRect, QPoint, unsigned, unsigned) override { return false; }
    void OnClick(QPoint point) override;

    int RingWidth() const { return m_nRingWidth; }
    QRect InnerRect() const { return m_rectInner; }
    // The colour of the swatch under a point of the cell (the last click's answer).
    RgbColor ColourAt(QPoint pointInCell) const;
    RgbColor LastClickColour() const { return m_crLastClick; }

private:
    QRect m_rectCell;
    QRect m_rectInner;
    int m_nRingWidth = 4;
    RgbColor m_crLastClick = kDefaultColor;
};

TALVANE_IMPLEMENT_DYNCREATE(CGridCellCombo, CGridCell)
TALVANE_IMPLEMENT_DYNCREATE(CGridColorCell, CGridCell)

}
