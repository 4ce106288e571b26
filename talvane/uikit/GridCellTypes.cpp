/*
 * Turns text into each typed cell's stored value and back, and decides which typed text a cell
 * takes. Text arrives through SetText, which updates the stored value and the shown text together,
 * while ValidateEdit judges a text without changing the cell. The number cell passes text through
 * Parse, Rounded and Holds, and the integer cell replaces just Parse. The check box and the button
 * open no editor: their Edit and OnClick call back into the grid. The check box lends its label as
 * its text for the length of a base-class draw, print or measure call.
 */
#include "talvane/uikit/GridCellTypes.h"

#include "talvane/uikit/GridCtrl.h"
#include "talvane/uikit/InPlaceEdit.h"
#include "talvane/uikit/SysColors.h"

#include <QLocale>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace talvane {

// ---- Text with a maximum length ---------------------------------------------------------

bool CGridCellEdit::Edit(int row, int col, QRect rect, QPoint point, unsigned id, unsigned ch)
{
    // Taken before the base call, because that call sets up the editor: the limit belongs to an
    // editor opened now, not to one already open.
    const bool wasEditing = m_bEditing;
    if (!CGridCell::Edit(row, col, rect, point, id, ch))
        return false;
    if (!wasEditing && m_nMaxLength > 0) {
        if (auto* edit = qobject_cast<CInPlaceEdit*>(m_pEditWnd)) {
            // A longer stored text stays whole in the editor; it cannot grow.
            edit->setMaxLength(std::max<int>(m_nMaxLength, static_cast<int>(GetText().size())));
        }
    }
    return true;
}

// The length counts UTF-16 units, as QString does, so a character outside the basic plane counts
// as two.
bool CGridCellEdit::ValidateEdit(const QString& text) { return m_nMaxLength == 0 || text.size() <= m_nMaxLength; }

// ---- Numbers ----------------------------------------------------------------------------

void CGridCellNumber::SetNumberFormat(int digits, int decimals, double min, double max)
{
    // Fifteen digits is the most a double holds exactly for every whole number, so larger requests
    // are cut down to that.
    m_nDigits = std::clamp(digits, 1, 15);
    m_nDecimals = std::clamp(decimals, 0, 9);
    // Bounds given in the wrong order are swapped: 10 and 0 make the range 0 to 10.
    m_dMin = std::min(min, max);
    m_dMax = std::max(min, max);
    // A value already present is rounded and written again in the new format: 12.34 with one
    // decimal becomes 12.3. One that no longer fits leaves the cell empty.
    if (m_bHasValue && !SetValue(m_dValue))
        ClearValue();
}

// Scales, rounds halves away from zero and scales back: with two decimals 3.14159 becomes 314.159,
// then 314, then 3.14. A small negative such as -0.004 gives negative zero, which the last line
// replaces.
double CGridCellNumber::Rounded(double value) const
{
    const double scale = std::pow(10.0, m_nDecimals);
    const double r = std::round(value * scale) / scale;
    return r == 0.0 ? 0.0 : r; // no "-0.00"
}

bool CGridCellNumber::Holds(double value) const
{
    if (!std::isfinite(value) || value < m_dMin || value > m_dMax)
        return false;
    return std::fabs(std::trunc(value)) < std::pow(10.0, m_nDigits);
}

bool CGridCellNumber::Parse(const QString& text, double* value) const
{
    bool ok = false;
    // The C locale keeps the point as the decimal sign whatever the user's settings. The
    // conversion also takes words such as "inf" and "nan", which the finite test below turns away.
    const double v = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

bool CGridCellNumber::Accepts(const QString& text) const
{
    if (text.trimmed().isEmpty())
        return true;
    double v = 0.0;
    // The range is tested after rounding, so with a maximum of 10 and two decimals "10.004" is
    // accepted as 10.00. Parse is virtual, so an integer cell refuses "2.5" here.
    return Parse(text, &v) && Holds(Rounded(v));
}

bool CGridCellNumber::SetValue(double value)
{
    const double v = Rounded(value);
    if (!Holds(v))
        return false;
    m_dValue = v;
    m_bHasValue = true;
    // The text is made from the rounded value, so text and number cannot disagree.
    m_strText = QString::number(v, 'f', m_nDecimals);
    return true;
}

void CGridCellNumber::ClearValue()
{
    m_bHasValue = false;
    m_dValue = 0.0;
    m_strText.clear();
}

void CGridCellNumber::SetText(const QString& text)
{
    // White space alone counts as empty and means no value, which is not the same as zero.
    if (text.trimmed().isEmpty()) {
        ClearValue();
        return;
    }
    double v = 0.0;
    if (!Parse(text, &v))
        return;
    // A number outside the range is kept until the edit cycle refuses it,
    // so the refusal can put the old text back.
    const double r = Rounded(v);
    m_dValue = r;
    m_bHasValue = true;
    m_strText = QString::number(r, 'f', m_nDecimals);
}

// Sets the inherited fields directly. The bounds are the largest whole numbers that fifteen digits
// allow.
CGridCellInteger::CGridCellInteger()
{
    m_nDigits = 15;
    m_nDecimals = 0;
    m_dMin = -999999999999999.0;
    m_dMax = 999999999999999.0;
}

// Bounds beyond fifteen digits have no further effect, because Holds still applies the digit
// limit.
void CGridCellInteger::SetRange(long long min, long long max)
{
    SetNumberFormat(15, 0, static_cast<double>(min), static_cast<double>(max));
}

bool CGridCellInteger::Parse(const QString& text, double* value) const
{
    // Whole-number conversion refuses "2.5", "1e3" and anything beyond 64 bits. What passes still
    // goes through Holds in Accepts.
    bool ok = false;
    const long long v = text.trimmed().toLongLong(&ok);
    if (!ok)
        return false;
    *value = static_cast<double>(v);
    return true;
}

// ---- List chosen by index ---------------------------------------------------------------

CGridCellList::CGridCellList() { m_dwStyle = CBS_DROPDOWNLIST; }

void CGridCellList::SetItems(const QString& tabSeparated)
{
    // Splitting an empty text would give one empty item, so it is turned into an empty list. Two
    // TABs in a row do make an empty item.
    SetItemList(tabSeparated.isEmpty() ? QStringList() : tabSeparated.split(QLatin1Char('\t')));
}

void CGridCellList::SetItemList(const QStringList& items)
{
    m_Strings = items;
    // The old index could name a different item in the new list, so the choice is dropped.
    m_nCurSel = -1;
    m_strText.clear();
}

bool CGridCellList::SetCurSel(int index)
{
    if (index < -1 || index >= static_cast<int>(m_Strings.size()))
        return false;
    m_nCurSel = index;
    m_strText = index >= 0 ? m_Strings[index] : QString();
    return true;
}

// indexOf gives -1 when nothing matches, which SetCurSel takes as no choice. With equal items the
// first wins: in A, B, A the text "A" chooses index 0.
void CGridCellList::SetText(const QString& text) { SetCurSel(static_cast<int>(m_Strings.indexOf(text))); }

bool CGridCellList::ValidateEdit(const QString& text) { return text.isEmpty() || m_Strings.contains(text); }

// ---- Check box --------------------------------------------------------------------------

void CGridCellCheck::SetText(const QString& text)
{
    const QString t = text.trimmed();
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    // Any number but zero ticks the box, so "0.5" and "-1" do; text that is no number clears it.
    m_bChecked = ok && v != 0.0;
}

QString CGridCellCheck::GetText() const
{
    if (m_bShowLabel)
        return m_strLabel;
    return m_bChecked ? QStringLiteral("1") : QStringLiteral("0");
}

// Refuses text such as "abc", which SetText would otherwise take as a cleared box.
bool CGridCellCheck::ValidateEdit(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return true;
    bool ok = false;
    QLocale::c().toDouble(t, &ok);
    return ok;
}

QRect CGridCellCheck::BoxRect(const QRect& cellRect) const
{
    // The box is at most 13 pixels and leaves two above and below: a height of 20 gives 13, a
    // height of 10 gives 6, and a height of 4 or less gives none.
    const int size = std::max(0, std::min(13, cellRect.height() - 4));
    const int margin = static_cast<int>(GetMargin());
    return QRect(cellRect.left() + margin, cellRect.top() + (cellRect.height() - size) / 2, size, size);
}

bool CGridCellCheck::GetTextRect(QRect* rect)
{
    if (rect) {
        const QRect box = BoxRect(*rect);
        // QRect::right is the last pixel inside, hence the added one. With a margin of 3 and a box
        // of 13 from left edge 0, the text starts at 19.
        rect->setLeft(box.right() + 1 + static_cast<int>(GetMargin()));
    }
    return true;
}

bool CGridCellCheck::Draw(QPainter* dc, int row, int col, QRect rect, bool eraseBackground)
{
    // The flag is lowered again before any return; left raised, GetText would hand the label to
    // the grid as the cell's value.
    m_bShowLabel = true;
    const bool ok = CGridCellBase::Draw(dc, row, col, rect, eraseBackground);
    m_bShowLabel = false;
    if (!ok)
        return false;
    const QRect box = BoxRect(rect);
    // In cells under 9 pixels high the box would be too small to draw, and the label alone counts
    // as success.
    if (box.width() < 5)
        return true;
    dc->save();
    dc->fillRect(box, PaletteColor(QPalette::Base));
    dc->setPen(QPen(PaletteColor(QPalette::Text), 0));
    dc->setBrush(Qt::NoBrush);
    // An outline drawn with a thin pen reaches one pixel past the rectangle's right and bottom, so
    // those sides are pulled in.
    dc->drawRect(box.adjusted(0, 0, -1, -1));
    if (m_bChecked) {
        QPen pen(PaletteColor(QPalette::Text), 2);
        dc->setPen(pen);
        const QRect in = box.adjusted(3, 3, -3, -3);
        dc->drawLine(in.left(), in.center().y(), in.center().x() - 1, in.bottom());
        dc->drawLine(in.center().x() - 1, in.bottom(), in.right(), in.top());
    }
    dc->restore();
    return true;
}

bool CGridCellCheck::PrintCell(QPainter* dc, int row, int col, QRect rect)
{
    // Printed as the label after a box drawn in text: "[x] " or "[ ] ".
    const QString label = m_strLabel;
    // The label itself is changed for the base call and put back afterwards, so "Paid" prints as
    // "[x] Paid" when ticked.
    m_strLabel = (m_bChecked ? QStringLiteral("[x] ") : QStringLiteral("[ ] ")) + label;
    m_bShowLabel = true;
    const bool ok = CGridCellBase::PrintCell(dc, row, col, rect);
    m_bShowLabel = false;
    m_strLabel = label;
    return ok;
}

QSize CGridCellCheck::GetCellExtent(QPainter* dc)
{
    m_bShowLabel = true;
    QSize size = CGridCellBase::GetCellExtent(dc);
    m_bShowLabel = false;
    const int box = std::min(13, size.height());
    // Adds the room for the box and two margins: a label of 40 by 16 with a margin of 3 needs 40 +
    // 13 + 6 = 59.
    size.rwidth() += box + 2 * static_cast<int>(GetMargin());
    return size;
}

void CGridCellCheck::Toggle(int row, int col)
{
    // The new value goes to the grid as text instead of into m_bChecked, so the edit cycle can
    // still refuse it.
    if (m_pGrid && m_pGrid->IsCellEditable(row, col))
        m_pGrid->ChangeCellText(row, col, m_bChecked ? QStringLiteral("0") : QStringLiteral("1"));
}

bool CGridCellCheck::Edit(int row, int col, QRect, QPoint, unsigned, unsigned ch)
{
    // No editor: the mouse on the label of the focus cell and the space bar toggle.
    if (ch == VK_LBUTTON || ch == VK_SPACE)
        Toggle(row, col);
    return true;
}

void CGridCellCheck::OnClick(QPoint pointInCell)
{
    if (!m_pGrid)
        return;
    // Only a point is passed in, so the cell finds its position through the focus cell and goes on
    // only if that cell is this object.
    const CCellID cell = m_pGrid->GetFocusCell();
    QRect rect;
    if (!m_pGrid->GetCellRect(cell.row, cell.col, &rect) || m_pGrid->GetCell(cell.row, cell.col) != this)
        return;
    // The point is relative to the cell, so the box is worked out in a rectangle that starts at 0,
    // 0.
    const QRect box = BoxRect(QRect(QPoint(0, 0), rect.size()));
    if (box.contains(pointInCell))
        Toggle(cell.row, cell.col);
}

// ---- Push button ------------------------------------------------------------------------

bool CGridCellButton::Draw(QPainter* dc, int row, int col, QRect rect, bool eraseBackground)
{
    if (!m_pGrid || !dc || rect.width() <= 2 || rect.height() <= 2)
        return CGridCellBase::Draw(dc, row, col, rect, eraseBackground);
    dc->save();
    const QRect face = rect.adjusted(1, 1, -1, -1);
    // The whole rectangle is filled first, which leaves a one-pixel rim of cell background around
    // the face.
    dc->fillRect(rect, ToQColor(GetBackClr() == kDefaultColor ? PaletteRgb(QPalette::Base) : GetBackClr()));
    dc->fillRect(face, PaletteColor(QPalette::Button));
    dc->setPen(QPen(PaletteColor(QPalette::Light), 0));
    dc->drawLine(face.topLeft(), face.topRight());
    dc->drawLine(face.topLeft(), face.bottomLeft());
    dc->setPen(QPen(PaletteColor(QPalette::Dark), 0));
    dc->drawLine(face.bottomLeft(), face.bottomRight());
    dc->drawLine(face.topRight(), face.bottomRight());
    if (const QFont* f = GetFontObject())
        dc->setFont(*f);
    const bool enabled = m_pGrid->IsCellEditable(row, col);
    RgbColor text = GetTextClr() == kDefaultColor ? PaletteRgb(QPalette::ButtonText) : GetTextClr();
    // The disabled colour wins over a text colour set on the cell.
    if (!enabled)
        text = PaletteRgb(QPalette::Disabled, QPalette::Text);
    dc->setPen(ToQColor(text));
    dc->drawText(face, Qt::AlignCenter | Qt::TextSingleLine, GetText());
    if (IsFocused()) {
        dc->setPen(QPen(PaletteColor(QPalette::Text), 0, Qt::DotLine));
        dc->drawRect(face.adjusted(2, 2, -3, -3));
    }
    dc->restore();
    return true;
}

// Returns true without opening an editor, whether or not the key pressed the button.
bool CGridCellButton::Edit(int row, int col, QRect, QPoint, unsigned, unsigned ch)
{
    if (m_pGrid && (ch == VK_LBUTTON || ch == VK_SPACE || ch == VK_RETURN))
        m_pGrid->OnCellButtonClicked(row, col);
    return true;
}

void CGridCellButton::OnClick(QPoint)
{
    if (!m_pGrid)
        return;
    const CCellID cell = m_pGrid->GetFocusCell();
    if (m_pGrid->GetCell(cell.row, cell.col) == this && m_pGrid->IsCellEditable(cell.row, cell.col))
        m_pGrid->OnCellButtonClicked(cell.row, cell.col);
}

}
