/*
 * Lets one set of drawing and measuring code serve different cells by having it read attributes
 * through virtual getters. CGridCell stores the values and, for font, format and margin, asks a
 * CGridDefaultCell when it holds none; colours are handed out raw and resolved when the cell is
 * drawn or printed. A cell needs SetGrid before drawing, editing or the lookup of defaults can
 * work.
 */
#pragma once
// The cells of the grid control: the abstract cell with its state bits, the
// ordinary text cell and the default cell that holds the attributes cells
// leave unset. A cell draws, measures and prints itself and opens its own
// in-place editor.

#include "common/RuntimeClass.h"
#include "talvane/uikit/GridTypes.h"
#include "talvane/uikit/WindowMessage.h"

#include <QFont>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVector>

#include <memory>

class QPainter;
class QWidget;

namespace talvane {

class CGridCtrl;
class CGridDefaultCell;
class CInPlaceEdit;

// Height of a font in pixels (its pixel size, or its point size at 96 dpi).
int GetFontHeight(const QFont& font);
void SetFontHeight(QFont& font, int pixels);

// A list of equally sized images the cells draw by index.
class CImageList
{
public:
    int Add(const QPixmap& image);
    int GetImageCount() const { return static_cast<int>(m_images.size()); }
    // The image's rectangle (origin 0, inclusive edges); false for a bad index.
    bool GetImageInfo(int index, QRect* rect) const;
    void Draw(QPainter* painter, int index, QPoint at) const;

private:
    QVector<QPixmap> m_images;
};

// Holds only the state bits; its other setters do nothing and its getters return empty values, so
// a subclass stores just what it needs. The copy constructor is deleted, while operator= copies
// attribute by attribute through the virtual accessors.
class CGridCellBase : public CObject
{
public:
    static const CRuntimeClass classCGridCellBase;
    const CRuntimeClass* GetRuntimeClass() const override { return &classCGridCellBase; }

    CGridCellBase() = default;
    ~CGridCellBase() override = default;
    CGridCellBase(const CGridCellBase&) = delete;

    virtual void SetText(const QString&) { }
    virtual void SetImage(int) { }
    virtual void SetData(qintptr) { }
    virtual void SetState(unsigned state) { m_nState = state; }
    virtual void SetFormat(unsigned) { }
    virtual void SetTextClr(RgbColor) { }
    virtual void SetBackClr(RgbColor) { }
    virtual void SetFont(const QFont*) { }
    virtual void SetMargin(unsigned) { }
    virtual void SetGrid(CGridCtrl*) { }
    virtual void SetCoords(int, int) { }

    virtual QString GetText() const { return {}; }
    virtual QString GetTipText() const { return GetText(); }
    // -1 means no image; drawing and measuring test for an index of at least 0.
    virtual int GetImage() const { return -1; }
    virtual qintptr GetData() const { return 0; }
    virtual unsigned GetState() const { return m_nState; }
    virtual unsigned GetFormat() const { return 0; }
    virtual RgbColor GetTextClr() const { return 0; }
    virtual RgbColor GetBackClr() const { return 0; }
    virtual const QFont* GetFont() const { return nullptr; }
    // Drawing and measuring use this font, while assignment copies the one from GetFont.
    virtual const QFont* GetFontObject() const { return nullptr; }
    virtual CGridCtrl* GetGrid() const { return nullptr; }
    virtual QWidget* GetEditWnd() const { return nullptr; }
    virtual unsigned GetMargin() const { return 0; }
    // Chosen by the fixed-row and fixed-column bits of GetState, so these must be set first; null
    // without a grid.
    virtual CGridDefaultCell* GetDefaultCell() const;
    virtual bool IsDefaultFont() const { return false; }
    virtual bool IsEditing() const { return false; }

    // These tests read the virtual GetState, not m_nState, so an override such as that of
    // CGridDefaultCell shows in them.
    bool IsFocused() const { return GetState() & GVIS_FOCUSED; }
    bool IsFixed() const { return GetState() & GVIS_FIXED; }
    bool IsFixedCol() const { return GetState() & GVIS_FIXEDCOL; }
    bool IsFixedRow() const { return GetState() & GVIS_FIXEDROW; }
    bool IsSelected() const { return GetState() & GVIS_SELECTED; }
    bool IsReadOnly() const { return GetState() & GVIS_READONLY; }
    bool IsModified() const { return GetState() & GVIS_MODIFIED; }
    bool IsDropHighlighted() const { return GetState() & GVIS_DROPHILITED; }

    // Copies the attributes of another cell.
    virtual CGridCellBase& operator=(const CGridCellBase& source);
    // Clears the state bits, among them the fixed ones that select the default cell.
    virtual void Reset() { m_nState = 0; }

    virtual bool Draw(QPainter* dc, int row, int col, QRect rect, bool eraseBackground = true);
    // Narrows the given rectangle in place to the part left for text.
    virtual bool GetTextRect(QRect* rect);
    virtual bool GetTipTextRect(QRect* rect) { return GetTextRect(rect); }
    virtual QSize GetTextExtent(const QString& text, QPainter* dc = nullptr);
    virtual QSize GetCellExtent(QPainter* dc);
    // True means that an editor was opened or is already open; the base has none and refuses.
    virtual bool Edit(int, int, QRect, QPoint, unsigned, unsigned) { return false; }
    virtual bool ValidateEdit(const QString&) { return true; }
    virtual void EndEdit() { }
    virtual bool PrintCell(QPainter* dc, int row, int col, QRect rect);
    virtual void OnEndEdit() { }
    virtual void OnMouseEnter() { }
    virtual void OnMouseOver() { }
    virtual void OnMouseLeave() { }
    virtual void OnClick(QPoint) { }
    virtual void OnClickDown(QPoint) { }
    virtual void OnRClick(QPoint) { }
    virtual void OnDblClick(QPoint) { }
    virtual bool OnSetCursor();

protected:
    unsigned m_nState = 0;
};

// Stores its own attributes and falls back on the default cell for an unset font, format or
// margin. The grid and editor pointers are not owned.
class CGridCell : public CGridCellBase
{
    TALVANE_DECLARE_DYNCREATE(CGridCell)
public:
    CGridCell();
    ~CGridCell() override;

    void SetText(const QString& text) override { m_strText = text; }
    void SetImage(int image) override { m_nImage = image; }
    void SetData(qintptr data) override { m_lParam = data; }
    void SetFormat(unsigned format) override { m_nFormat = format; }
    void SetTextClr(RgbColor c) override { m_crFgClr = c; }
    void SetBackClr(RgbColor c) override { m_crBkClr = c; }
    void SetFont(const QFont* font) override;
    void SetMargin(unsigned margin) override { m_nMargin = margin; }
    void SetGrid(CGridCtrl* grid) override { m_pGrid = grid; }

    QString GetText() const override { return m_strText; }
    int GetImage() const override { return m_nImage; }
    qintptr GetData() const override { return m_lParam; }
    unsigned GetFormat() const override;
    RgbColor GetTextClr() const override { return m_crFgClr; }
    RgbColor GetBackClr() const override { return m_crBkClr; }
    const QFont* GetFont() const override;
    const QFont* GetFontObject() const override { return GetFont(); }
    CGridCtrl* GetGrid() const override { return m_pGrid; }
    QWidget* GetEditWnd() const override;
    unsigned GetMargin() const override;
    // True while no own font is stored; assignment then passes on null instead of a font.
    bool IsDefaultFont() const override { return !m_plfFont; }
    bool IsEditing() const override { return m_bEditing; }

    using CGridCellBase::operator=;
    void Reset() override;

    bool Edit(int row, int col, QRect rect, QPoint point, unsigned id, unsigned ch) override;
    void EndEdit() override;
    void OnEndEdit() override;

protected:
    QString m_strText;
    qintptr m_lParam = 0;
    int m_nImage = -1;
    // The value unsigned(-1) means unset, here and in m_nMargin, and sends the getter to the
    // default cell; 0 is a real format and is kept.
    unsigned m_nFormat = unsigned(-1);
    RgbColor m_crFgClr = kDefaultColor;
    RgbColor m_crBkClr = kDefaultColor;
    std::unique_ptr<QFont> m_plfFont;
    unsigned m_nMargin = unsigned(-1);
    bool m_bEditing = false;
    CGridCtrl* m_pGrid = nullptr;
    // Set by Edit and cleared by OnEndEdit or Reset; this class never deletes it.
    QWidget* m_pEditWnd = nullptr;
};

// The last stop for unset attributes, so its own values must be real ones and not markers that ask
// for another default cell.
class CGridDefaultCell : public CGridCell
{
    TALVANE_DECLARE_DYNCREATE(CGridDefaultCell)
public:
    CGridDefaultCell();

    // Data and state are ignored, so assigning from an ordinary cell brings over neither.
    void SetData(qintptr) override { }
    void SetState(unsigned) override { }
    // The read-only bit is added on each read, so it holds even after Reset has cleared m_nState.
    unsigned GetState() const override { return m_nState | GVIS_READONLY; }
    void SetFont(const QFont* font) override;
    // Returns the stored font directly, with no lookup of a further default cell.
    const QFont* GetFont() const override { return m_plfFont.get(); }
    const QFont* GetFontObject() const override { return m_plfFont.get(); }

    int GetStyle() const { return m_dwStyle; }
    void SetStyle(int style) { m_dwStyle = style; }
    int GetWidth() const { return m_Size.width(); }
    int GetHeight() const { return m_Size.height(); }
    void SetWidth(int width) { m_Size.setWidth(width); }
    void SetHeight(int height) { m_Size.setHeight(height); }

private:
    // The constructor's SetFont replaces these with sizes that suit the font.
    QSize m_Size{30, 10};
    int m_dwStyle = 0;
};

// As an inline variable this can be defined in a header that several sources include.
inline const CRuntimeClass CGridCellBase::classCGridCellBase = {
    "CGridCellBase", 0xFFFF, nullptr, TALVANE_RUNTIME_CLASS(CObject)};
TALVANE_IMPLEMENT_DYNCREATE(CGridCell, CGridCellBase)
TALVANE_IMPLEMENT_DYNCREATE(CGridDefaultCell, CGridCell)

}
