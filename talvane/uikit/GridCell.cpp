/*
 * Draws, measures, prints and edits grid cells, and supplies the font, image and edge helpers they
 * use. A cell reaches its grid through GetGrid and, through the grid, the default cell that fills
 * in attributes it leaves unset. Draw works inwards on one rectangle: background, frame or edge,
 * margin, image, sort arrow, then text. Editing starts in CGridCell::Edit, which opens a
 * CInPlaceEdit, and the cell counts as editing until OnEndEdit or Reset.
 */
#include "talvane/uikit/GridCell.h"

#include "talvane/uikit/GridCtrl.h"
#include "talvane/uikit/InPlaceEdit.h"
#include "talvane/uikit/SysColors.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPolygon>
#include <QStringList>

#include <algorithm>

namespace talvane {

// The pixel size is tried first because a QFont set in pixels reports a point size of -1. At 96
// dpi, 9 points give 9 * 96 / 72 = 12 pixels, and 10 points give 13.33, rounded to 13.
int GetFontHeight(const QFont& font)
{
    if (font.pixelSize() > 0)
        return font.pixelSize();
    return static_cast<int>(font.pointSizeF() * 96.0 / 72.0 + 0.5);
}

void SetFontHeight(QFont& font, int pixels) { font.setPixelSize(std::max(1, pixels)); }

int CImageList::Add(const QPixmap& image)
{
    m_images.push_back(image);
    return GetImageCount() - 1;
}

bool CImageList::GetImageInfo(int index, QRect* rect) const
{
    if (index < 0 || index >= GetImageCount())
        return false;
    if (rect)
        *rect = QRect(QPoint(0, 0), m_images[index].size());
    return true;
}

void CImageList::Draw(QPainter* painter, int index, QPoint at) const
{
    if (painter && index >= 0 && index < GetImageCount())
        painter->drawPixmap(at, m_images[index]);
}

namespace {

Qt::Alignment AlignmentOf(unsigned format)
{
    Qt::Alignment a = Qt::AlignLeft;
    if (format & DT_CENTER)
        a = Qt::AlignHCenter;
    else if (format & DT_RIGHT)
        a = Qt::AlignRight;
    if (format & DT_VCENTER)
        a |= Qt::AlignVCenter;
    else if (format & DT_BOTTOM)
        a |= Qt::AlignBottom;
    else
        a |= Qt::AlignTop;
    return a;
}

// Draws a text in a rectangle by the cell format flags.
void DrawCellText(QPainter* dc, const QRect& rect, const QString& text, unsigned format)
{
    if (text.isEmpty() || rect.width() <= 0)
        return;
    int flags = AlignmentOf(format);
    QString shown = text;
    // DT_SINGLELINE wins over DT_WORDBREAK, so wrapping needs the second flag without the first.
    // The ellipsis is applied only to single lines.
    if (format & DT_SINGLELINE || !(format & DT_WORDBREAK)) {
        flags |= Qt::TextSingleLine;
        if (format & DT_END_ELLIPSIS)
            shown = dc->fontMetrics().elidedText(text, Qt::ElideRight, rect.width());
    } else {
        flags |= Qt::TextWordWrap;
    }
    dc->drawText(rect, flags, shown);
}

void DrawRaisedEdge(QPainter* dc, const QRect& r)
{
    dc->setPen(QPen(PaletteColor(QPalette::Light), 0));
    dc->drawLine(r.right(), r.top(), r.left(), r.top());
    dc->drawLine(r.left(), r.top(), r.left(), r.bottom());
    dc->setPen(QPen(PaletteColor(QPalette::Shadow), 0));
    dc->drawLine(r.right(), r.top(), r.right(), r.bottom());
    dc->drawLine(r.right(), r.bottom(), r.left(), r.bottom());
}

// Draws its right and bottom lines one pixel inside the rectangle, unlike DrawRaisedEdge, so the
// caller passes one that is a pixel larger. For a cell spanning 0 to 19 this gets 0 to 20, and
// both kinds of edge land on 19.
void DrawSunkenEdge(QPainter* dc, const QRect& r)
{
    dc->setPen(QPen(PaletteColor(QPalette::Dark), 0));
    dc->drawLine(r.left(), r.bottom() - 1, r.left(), r.top());
    dc->drawLine(r.left(), r.top(), r.right() - 1, r.top());
    dc->setPen(QPen(PaletteColor(QPalette::Light), 0));
    dc->drawLine(r.left(), r.bottom() - 1, r.right() - 1, r.bottom() - 1);
    dc->drawLine(r.right() - 1, r.bottom() - 1, r.right() - 1, r.top());
}

bool IsPrinting(QPainter* dc) { return dc && dc->device() && dc->device()->devType() == QInternal::Printer; }

}

CGridDefaultCell* CGridCellBase::GetDefaultCell() const
{
    CGridCtrl* grid = GetGrid();
    if (!grid)
        return nullptr;
    const unsigned s = GetState();
    return grid->GetDefaultCell(s & GVIS_FIXEDROW, s & GVIS_FIXEDCOL);
}

// Copies through the virtual accessors, so an override decides what the target really takes; a
// CGridDefaultCell, for instance, ignores data and state. The grid pointer is copied too, but an
// open editor is not.
CGridCellBase& CGridCellBase::operator=(const CGridCellBase& source)
{
    if (this == &source)
        return *this;
    SetGrid(source.GetGrid());
    SetText(source.GetText());
    SetImage(source.GetImage());
    SetData(source.GetData());
    SetState(source.GetState());
    SetFormat(source.GetFormat());
    SetTextClr(source.GetTextClr());
    SetBackClr(source.GetBackClr());
    // Null keeps the copy following its default cell's font instead of freezing the current one as
    // its own.
    SetFont(source.IsDefaultFont() ? nullptr : source.GetFont());
    SetMargin(source.GetMargin());
    return *this;
}

// Returns false with nothing drawn when the grid, painter or default cell is missing or the
// rectangle has no positive size. These checks come before save, so each save is matched by the
// restore at the end.
bool CGridCellBase::Draw(QPainter* dc, int row, int col, QRect rect, bool eraseBackground)
{
    CGridCtrl* grid = GetGrid();
    if (!grid || !dc || rect.width() <= 0 || rect.height() <= 0)
        return false;
    CGridDefaultCell* def = GetDefaultCell();
    if (!def)
        return false;
    dc->save();

    RgbColor textClr = GetTextClr() == kDefaultColor ? def->GetTextClr() : GetTextClr();
    RgbColor backClr = GetBackClr();
    // A cell with its own background paints it even if the caller asked for no erasing.
    if (backClr == kDefaultColor)
        backClr = def->GetBackClr();
    else
        eraseBackground = true;

    const bool gridLines = grid->GetGridLines() != GVL_NONE;
    if ((GetState() & GVIS_FOCUSED) || (GetState() & GVIS_DROPHILITED)) {
        if (GetState() & GVIS_SELECTED) {
            backClr = PaletteRgb(QPalette::Highlight);
            textClr = PaletteRgb(QPalette::HighlightedText);
            eraseBackground = true;
        }
        // The fill reaches one pixel further right and down than the cell. With grid lines the
        // frame is drawn at the original size, without them at the enlarged one; the extra pixel
        // is taken back before or after it, so 0 to 19 becomes 1 to 18 either way.
        rect.adjust(0, 0, 1, 1);
        if (eraseBackground)
            dc->fillRect(rect, ToQColor(backClr));
        if (gridLines)
            rect.adjust(0, 0, -1, -1);
        if (grid->GetFrameFocusCell()) {
            dc->setPen(QPen(ToQColor(textClr), 0));
            dc->setBrush(Qt::NoBrush);
            dc->drawRect(rect.adjusted(0, 0, -1, -1));
        }
        if (!gridLines)
            rect.adjust(0, 0, -1, -1);
        rect.adjust(1, 1, -1, -1);
    } else if (GetState() & GVIS_SELECTED) {
        dc->fillRect(rect.adjusted(0, 0, 1, 1), PaletteColor(QPalette::Highlight));
        textClr = PaletteRgb(QPalette::HighlightedText);
    } else if (eraseBackground) {
        dc->fillRect(rect.adjusted(0, 0, 1, 1), ToQColor(backClr));
    }

    if (IsFixed() && gridLines) {
        const CCellID focus = grid->GetFocusCell();
        if (grid->GetTrackFocusCell() && grid->IsValid(focus) && (focus.row == row || focus.col == col)) {
            DrawSunkenEdge(dc, rect.adjusted(0, 0, 1, 1));
        } else {
            DrawRaisedEdge(dc, rect);
        }
        rect.adjust(1, 1, -1, -1);
    }

    // On a printer the painter keeps the font it came with.
    if (!IsPrinting(dc)) {
        if (const QFont* f = GetFontObject())
            dc->setFont(*f);
    }
    const int margin = static_cast<int>(GetMargin());
    rect.adjust(margin, 0, -margin, 0);

    CImageList* images = grid->GetImageList();
    QRect imageRect;
    if (images && GetImage() >= 0 && images->GetImageInfo(GetImage(), &imageRect)) {
        // The rectangle has already lost its side margins; the image may use them again, and one
        // that is still too large is left out rather than clipped.
        if (imageRect.width() <= rect.width() + 2 * margin && imageRect.height() <= rect.height() + 2 * margin)
            images->Draw(dc, GetImage(), rect.topLeft());
    }

    // The arrow sits at the right of the sort column's cell in row 0. With right 99, bottom 19 and
    // size 8, its left is 91 and its top 9; ascending puts the tip at (95, 9) and the base at y
    // 17, descending turns it over.
    if (row == 0 && col == grid->GetSortColumn()) {
        int size = dc->fontMetrics().boundingRect("M").height() - 4;
        if (size >= rect.height())
            size = rect.height() - 4;
        if (size > 0 && rect.left() + size < rect.right() + 2 * margin) {
            const int left = rect.right() - size;
            const int top = rect.bottom() - (2 + size);
            QPolygon arrow;
            if (grid->GetSortAscending())
                arrow << QPoint(left + size / 2, top) << QPoint(left, top + size) << QPoint(left + size, top + size);
            else
                arrow << QPoint(left, top) << QPoint(left + size, top) << QPoint(left + size / 2, top + size);
            dc->setBrush(Qt::NoBrush);
            dc->setPen(QPen(PaletteColor(QPalette::Light), 0));
            dc->drawPolygon(arrow.translated(1, 1));
            dc->setPen(QPen(PaletteColor(QPalette::Dark), 0));
            dc->drawPolygon(arrow);
            // Keeps the text, and the width its ellipsis is measured against, clear of the arrow.
            rect.setRight(rect.right() - size);
        }
    }

    dc->setPen(ToQColor(textClr));
    GetTextRect(&rect);
    DrawCellText(dc, rect, GetText(), GetFormat() | DT_NOPREFIX);
    dc->restore();
    return true;
}

// Moves only the left edge, past the image and one margin: left 4, image width 16 and margin 4
// give 24. Returns true even when nothing was changed.
bool CGridCellBase::GetTextRect(QRect* rect)
{
    CGridCtrl* grid = GetGrid();
    if (rect && grid && GetImage() >= 0 && grid->GetImageList()) {
        QRect imageRect;
        if (grid->GetImageList()->GetImageInfo(GetImage(), &imageRect))
            rect->setLeft(rect->left() + imageRect.width() + static_cast<int>(GetMargin()));
    }
    return true;
}

// Empty text or a missing font gives the default cell's width and height, or 0 by 0 without a
// default cell. With a painter, the text is measured for that painter's device.
QSize CGridCellBase::GetTextExtent(const QString& text, QPainter* dc)
{
    CGridDefaultCell* def = GetDefaultCell();
    const QFont* font = GetFontObject();
    if (text.isEmpty() || !font) {
        if (def)
            return QSize(def->GetWidth(), def->GetHeight());
        return QSize(0, 0);
    }
    const QFontMetrics fm = dc ? QFontMetrics(*font, dc->device()) : QFontMetrics(*font);
    QSize size;
    const unsigned format = GetFormat();
    if (!(format & DT_WORDBREAK) || (format & DT_SINGLELINE)) {
        size = QSize(fm.horizontalAdvance(text), fm.height());
    } else {
        int widest = 0;
        // The widest line between explicit breaks sets the wrapping width, so no line has to wrap
        // elsewhere. The height of 0 passed below is no limit, as boundingRect grows past it.
        for (const QString& line : text.split('\n'))
            widest = std::max(widest, fm.horizontalAdvance(line));
        const QRect r = fm.boundingRect(QRect(0, 0, widest + 1, 0), Qt::TextWordWrap, text);
        size = QSize(r.width(), r.height());
    }
    const int margin = static_cast<int>(GetMargin());
    // The margin counts four times in width and twice in height: text of 50 by 14 with margin 4
    // gives 66 by 22.
    size += QSize(4 * margin, 2 * margin);
    return size;
}

QSize CGridCellBase::GetCellExtent(QPainter* dc)
{
    QSize size = GetTextExtent(GetText(), dc);
    CGridCtrl* grid = GetGrid();
    QRect imageRect;
    if (grid && grid->GetImageList() && GetImage() >= 0 && grid->GetImageList()->GetImageInfo(GetImage(), &imageRect)) {
        size.rwidth() += imageRect.width();
        size.setHeight(std::max(size.height(), imageRect.height()));
    }
    return size;
}

// Without the grid's print colour setting, text is black and no background is filled. Selection,
// focus and the sort arrow are not printed.
bool CGridCellBase::PrintCell(QPainter* dc, int row, int col, QRect rect)
{
    CGridCtrl* grid = GetGrid();
    if (!grid || !dc)
        return false;
    dc->save();
    RgbColor textClr = MakeRgb(0, 0, 0);
    bool haveBack = false;
    RgbColor backClr = 0;
    if (grid->GetPrintColour()) {
        CGridDefaultCell* def = GetDefaultCell();
        if (!def) {
            dc->restore();
            return false;
        }
        const bool ownBack = GetBackClr() != kDefaultColor;
        // A fixed cell takes both colours from itself or both from the default cell, depending on
        // whether it has its own background. Other cells fill only when their own background
        // differs from the default one, which leaves the paper showing.
        if (IsFixed()) {
            backClr = ownBack ? GetBackClr() : def->GetBackClr();
            haveBack = true;
            textClr = ownBack ? GetTextClr() : def->GetTextClr();
        } else {
            if (ownBack && GetBackClr() != def->GetBackClr()) {
                backClr = GetBackClr();
                haveBack = true;
            }
            if (ownBack)
                textClr = GetTextClr();
            else if (GetTextClr() != kDefaultColor && GetTextClr() != def->GetTextClr())
                textClr = GetTextClr();
        }
        // A colour still marked as default has no value to print with, so text becomes black and
        // the fill is dropped.
        if (textClr == kDefaultColor)
            textClr = MakeRgb(0, 0, 0);
        if (backClr == kDefaultColor)
            haveBack = false;
        if (haveBack)
            dc->fillRect(rect.adjusted(0, 0, 1, 1), ToQColor(backClr));
    }
    dc->setPen(ToQColor(textClr));
    if (const QFont* f = GetFontObject())
        dc->setFont(*f);
    if (IsFixed() && grid->GetGridLines() != GVL_NONE) {
        DrawRaisedEdge(dc, rect);
        rect.adjust(1, 1, -1, -1);
        // DrawRaisedEdge leaves its own pen set.
        dc->setPen(ToQColor(textClr));
    }
    const int margin = static_cast<int>(GetMargin());
    rect.adjust(margin, 0, -margin, 0);
    CImageList* images = grid->GetImageList();
    QRect imageRect;
    if (images && GetImage() >= 0 && images->GetImageInfo(GetImage(), &imageRect)) {
        images->Draw(dc, GetImage(), rect.topLeft());
        rect.setLeft(rect.left() + imageRect.width() + margin);
    }
    DrawCellText(dc, rect, GetText(), GetFormat() | DT_NOPREFIX);
    dc->restore();
    return true;
}

bool CGridCellBase::OnSetCursor()
{
    if (CGridCtrl* grid = GetGrid())
        grid->viewport()->setCursor(Qt::ArrowCursor);
    return true;
}

CGridCell::CGridCell() { CGridCell::Reset(); }

CGridCell::~CGridCell() = default;

// Also cuts the link to the grid, so SetGrid has to follow before defaults can be looked up or
// Edit can open an editor.
void CGridCell::Reset()
{
    CGridCellBase::Reset();
    m_strText.clear();
    m_nImage = -1;
    m_nFormat = unsigned(-1);
    m_nMargin = unsigned(-1);
    m_crFgClr = kDefaultColor;
    m_crBkClr = kDefaultColor;
    m_plfFont.reset();
    m_pGrid = nullptr;
    m_bEditing = false;
    m_pEditWnd = nullptr;
}

// An existing font object is overwritten in place, so pointers from GetFont stay valid; null frees
// it and returns the cell to the default font.
void CGridCell::SetFont(const QFont* font)
{
    if (font) {
        if (!m_plfFont)
            m_plfFont = std::make_unique<QFont>(*font);
        else
            *m_plfFont = *font;
    } else {
        m_plfFont.reset();
    }
}

unsigned CGridCell::GetFormat() const
{
    if (m_nFormat == unsigned(-1)) {
        CGridDefaultCell* def = GetDefaultCell();
        return def ? def->GetFormat() : 0;
    }
    return m_nFormat;
}

const QFont* CGridCell::GetFont() const
{
    if (m_plfFont)
        return m_plfFont.get();
    CGridDefaultCell* def = GetDefaultCell();
    return def ? def->GetFont() : nullptr;
}

unsigned CGridCell::GetMargin() const
{
    if (m_nMargin == unsigned(-1)) {
        CGridDefaultCell* def = GetDefaultCell();
        return def ? def->GetMargin() : 0;
    }
    return m_nMargin;
}

QWidget* CGridCell::GetEditWnd() const { return m_pEditWnd; }

// While an editor is open, a further call only passes the typed character to it. The flag is set
// before the editor is built, so a nested call during construction takes that path too and cannot
// open a second one.
bool CGridCell::Edit(int row, int col, QRect rect, QPoint, unsigned id, unsigned ch)
{
    if (m_bEditing) {
        if (auto* edit = qobject_cast<CInPlaceEdit*>(m_pEditWnd))
            edit->TypeChar(ch);
        return true;
    }
    if (!m_pGrid)
        return false;
    const unsigned format = GetFormat();
    Qt::Alignment align = Qt::AlignLeft;
    if (format & DT_RIGHT)
        align = Qt::AlignRight;
    else if (format & DT_CENTER)
        align = Qt::AlignHCenter;
    m_bEditing = true;
    m_pEditWnd = new CInPlaceEdit(m_pGrid, rect, align, id, row, col, GetText(), ch);
    return true;
}

void CGridCell::EndEdit()
{
    if (auto* edit = qobject_cast<CInPlaceEdit*>(m_pEditWnd))
        edit->EndEdit();
}

// The pointer is only dropped; this class does not free the editor window.
void CGridCell::OnEndEdit()
{
    m_bEditing = false;
    m_pEditWnd = nullptr;
}

// Runs after CGridCell's constructor has reset everything, so format and margin get real values
// here; left unset, they would make the getters look for a further default cell.
CGridDefaultCell::CGridDefaultCell()
{
    m_nFormat = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS;
    m_crFgClr = kDefaultColor;
    m_crBkClr = kDefaultColor;
    const QFont font = QGuiApplication::font();
    CGridDefaultCell::SetFont(&font);
}

// Null is ignored, so the current font stays. A new font also overwrites margin, width and height,
// so set sizes of your own afterwards. A font height of 15 gives a cell height of 15 * 3 / 2 = 22.
void CGridDefaultCell::SetFont(const QFont* font)
{
    if (!font)
        return;
    QFont f = *font;
    if (f.pixelSize() <= 0)
        SetFontHeight(f, GetFontHeight(*font));
    CGridCell::SetFont(&f);
    // QFontMetrics needs a QGuiApplication; without one, fixed sizes stand in.
    if (!QGuiApplication::instance()) {
        SetMargin(3);
        SetWidth(40);
        SetHeight(16);
        return;
    }
    const QFontMetrics fm(f);
    SetMargin(static_cast<unsigned>(fm.horizontalAdvance(" ")));
    SetWidth(fm.horizontalAdvance(" XXXXXXXXXXXX "));
    SetHeight(fm.height() * 3 / 2);
}

}
