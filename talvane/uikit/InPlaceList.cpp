/*
 * Edits a grid cell with a drop-down list, and draws the list cell and the two-colour swatch cell.
 * CGridCellCombo::Edit creates the CInPlaceList, which tells the grid of each item the user picks
 * and, once, of the final text. In an editable list the CComboEdit offers its keys to HandleKey
 * first and reports a lost focus through FocusLeft; a list without an edit part does both itself.
 * Focus that stays within the list or its popup does not end the edit.
 */
#include "talvane/uikit/InPlaceList.h"

#include "talvane/uikit/GridCtrl.h"
#include "talvane/uikit/InPlaceEdit.h"
#include "talvane/uikit/SysColors.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QRegion>
#include <QStyle>

#include <algorithm>

namespace talvane {

namespace {
constexpr int kMaxDroppedWidth = 200;

int ScrollBarExtent(const QWidget* w)
{
    // A cell may have no grid, in which case the application's style gives the width.
    return (w ? w->style() : QApplication::style())->pixelMetric(QStyle::PM_ScrollBarExtent);
}

bool IsCtrlNavigation(QKeyEvent* e, unsigned vk)
{
    const bool nav = vk == VK_PRIOR || vk == VK_NEXT || (vk >= VK_LEFT && vk <= VK_DOWN);
    return nav && (e->modifiers() & Qt::ControlModifier);
}
}

CComboEdit::CComboEdit(CInPlaceList* list) : QLineEdit(list), m_pList(list) { }

bool CComboEdit::event(QEvent* e)
{
    if (QKeyEvent* tab = TabKeyPress(e)) {
        keyPressEvent(tab);
        return true;
    }
    return QLineEdit::event(e);
}

void CComboEdit::keyPressEvent(QKeyEvent* e)
{
    if (m_pList && m_pList->HandleKey(e))
        return;
    QLineEdit::keyPressEvent(e);
}

void CComboEdit::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    // Opening the popup moves the focus with PopupFocusReason, which must not end the edit.
    if (m_pList && e->reason() != Qt::PopupFocusReason)
        m_pList->FocusLeft(QApplication::focusWidget());
}

// More than 20 items show 8 lines at a time, 20 or fewer show 4.
CInPlaceList::CInPlaceList(CGridCtrl* grid, QRect rect, int style, unsigned id, int row, int col, RgbColor crFore,
    RgbColor crBack, const QStringList& items, const QString& initText, unsigned firstChar)
    : QComboBox(grid->viewport()), m_pGrid(grid), m_nRow(row), m_nCol(col), m_nID(id),
      m_nNumLines(items.size() > 20 ? 8 : 4), m_sInitText(initText), m_crForeClr(crFore), m_crBackClr(crBack)
{
    setObjectName("CInPlaceList");
    setAttribute(Qt::WA_DeleteOnClose);
    // Only the two low bits choose the kind of combo; other bits in style have no effect here.
    const bool dropList = (style & 3) == CBS_DROPDOWNLIST;
    setEditable(!dropList);
    // Replaces the combo's own edit, which would not hand its keys to HandleKey. The combo takes
    // ownership.
    if (!dropList)
        setLineEdit(new CComboEdit(this));
    setInsertPolicy(QComboBox::NoInsert);
    addItems(items);
    setFont(grid->font());
    setMaxVisibleItems(m_nNumLines);
    setGeometry(rect);
    m_nDroppedWidth = ComputeDroppedWidth();
    view()->setMinimumWidth(m_nDroppedWidth);

    // The first item that starts with the text wins, whatever the case: "ab" picks "Abc" even if
    // "ab" follows. An empty text matches the first item.
    int found = -1;
    for (int i = 0; i < count(); ++i) {
        if (itemText(i).startsWith(initText, Qt::CaseInsensitive)) {
            found = i;
            break;
        }
    }
    if (found >= 0)
        setCurrentIndex(found);
    else if (isEditable())
        setEditText(initText);
    else
        setCurrentIndex(-1);

    // The activated signal comes from the user's choice, so the setCurrentIndex calls above notify
    // nobody.
    connect(this, &QComboBox::activated, this,
        [this](int) { SendEditNotification(this, m_pGrid, m_nID, CBN_SELCHANGE_CODE, m_nRow, m_nCol, 0, nullptr); });
    show();
    setFocus(Qt::OtherFocusReason);
    showPopup();

    // A list without an edit part has nothing to type into, so the starting character is dropped.
    if (QLineEdit* edit = lineEdit())
        ApplyFirstChar(edit, firstChar, true);
}

CInPlaceList::~CInPlaceList() = default;

int CInPlaceList::ComputeDroppedWidth() const
{
    const QFontMetrics fm(font());
    // The widest item plus a scroll bar, plus one "0" as margin, capped at 200. An item 90 wide, a
    // bar of 16 and a "0" of 7 give 113.
    int widest = 0;
    for (int i = 0; i < count(); ++i)
        widest = std::max(widest, fm.horizontalAdvance(itemText(i)) + ScrollBarExtent(this));
    widest += fm.horizontalAdvance("0");
    return std::min(widest, kMaxDroppedWidth);
}

bool CInPlaceList::event(QEvent* e)
{
    if (QKeyEvent* tab = TabKeyPress(e)) {
        keyPressEvent(tab);
        return true;
    }
    return QComboBox::event(e);
}

bool CInPlaceList::HandleKey(QKeyEvent* e)
{
    const unsigned vk = VirtualKeyOf(e->key());
    // Plain arrow and page keys are left to the combo or its edit; only with Ctrl do they leave
    // the cell.
    if (IsCtrlNavigation(e, vk)) {
        LeaveWithKey(vk);
        return true;
    }
    if (vk == VK_ESCAPE) {
        if (isEditable())
            setEditText(m_sInitText);
        LeaveWithKey(VK_ESCAPE);
        return true;
    }
    if (vk == VK_TAB || vk == VK_RETURN) {
        LeaveWithKey(vk);
        return true;
    }
    return false;
}

void CInPlaceList::keyPressEvent(QKeyEvent* e)
{
    if (!HandleKey(e))
        QComboBox::keyPressEvent(e);
}

void CInPlaceList::focusOutEvent(QFocusEvent* e)
{
    QComboBox::focusOutEvent(e);
    // With an edit part, CComboEdit reports the lost focus instead.
    if (e->reason() != Qt::PopupFocusReason && !isEditable())
        FocusLeft(QApplication::focusWidget());
}

void CInPlaceList::FocusLeft(QWidget* now)
{
    // A null widget means that no widget of the application has the focus, and this ends the edit
    // as well.
    if (now && (now == this || isAncestorOf(now) || (view() && view()->isAncestorOf(now))))
        return;
    EndEdit();
}

void CInPlaceList::LeaveWithKey(unsigned key)
{
    m_nLastChar = key;
    if (m_pGrid)
        m_pGrid->setFocus(Qt::OtherFocusReason);
    EndEdit();
}

void CInPlaceList::EndEdit()
{
    if (m_bEnded)
        return;
    // Set before the notification and close(), since either can take the focus away and lead back
    // here.
    m_bEnded = true;
    const QString str = currentText();
    SendEditNotification(this, m_pGrid, m_nID, GVN_ENDLABELEDIT, m_nRow, m_nCol, m_nLastChar, &str);
    close();
}

bool CGridCellCombo::Edit(int row, int col, QRect rect, QPoint, unsigned id, unsigned ch)
{
    if (!m_pGrid)
        return false;
    m_bEditing = true;
    m_pEditWnd =
        new CInPlaceList(m_pGrid, rect, m_dwStyle, id, row, col, GetTextClr(), GetBackClr(), m_Strings, GetText(), ch);
    return true;
}

void CGridCellCombo::EndEdit()
{
    if (auto* list = qobject_cast<CInPlaceList*>(m_pEditWnd))
        list->EndEdit();
}

QWidget* CGridCellCombo::GetEditWnd() const
{
    auto* list = qobject_cast<CInPlaceList*>(m_pEditWnd);
    if (list && (m_dwStyle & 3) != CBS_DROPDOWNLIST)
        return list->lineEdit();
    return nullptr;
}

QSize CGridCellCombo::GetCellExtent(QPainter* dc)
{
    // Leaves room for the button in both directions, because Draw omits it unless the cell is
    // wider and higher than the bar.
    const int bar = ScrollBarExtent(m_pGrid);
    return CGridCell::GetCellExtent(dc) + QSize(bar, bar);
}

bool CGridCellCombo::Draw(QPainter* dc, int row, int col, QRect rect, bool eraseBackground)
{
    const int bar = ScrollBarExtent(m_pGrid);
    if (m_pGrid && m_pGrid->IsCellEditable(row, col) && !IsEditing() && bar < rect.width() && bar < rect.height()) {
        // QRect::right() is the last column inside, hence the + 1: for a cell from 0 to 99 and a
        // bar of 16 the button covers 84 to 99, and the text keeps 0 to 83.
        const QRect button(rect.right() - bar + 1, rect.top(), bar, rect.height());
        dc->save();
        dc->fillRect(button, PaletteColor(QPalette::Button));
        dc->setPen(QPen(PaletteColor(QPalette::Dark), 0));
        dc->drawRect(button.adjusted(0, 0, -1, -1));
        const int s = std::max(2, bar / 4);
        const QPoint c = button.center();
        QPolygon arrow;
        arrow << QPoint(c.x() - s, c.y() - s / 2) << QPoint(c.x() + s, c.y() - s / 2) << QPoint(c.x(), c.y() + s / 2);
        dc->setBrush(PaletteColor(QPalette::Text));
        dc->drawPolygon(arrow);
        dc->restore();
        rect.setRight(button.left() - 1);
    }
    if (IsEditing()) {
        // While the editor is open the base class draws with an empty text; the cell's own text is
        // put back before returning.
        const QString saved = m_strText;
        m_strText.clear();
        const bool ok = CGridCellBase::Draw(dc, row, col, rect, eraseBackground);
        m_strText = saved;
        return ok;
    }
    return CGridCellBase::Draw(dc, row, col, rect, eraseBackground);
}

bool CGridColorCell::Draw(QPainter* dc, int row, int col, QRect rect, bool eraseBackground)
{
    m_rectCell = rect;
    m_nRingWidth = 4;
    // Narrows the ring until three ring widths fit across the cell: at width 10, 4 is too much
    // (12) and 3 fits (9).
    while (m_nRingWidth > 0 && 3 * m_nRingWidth > rect.width())
        --m_nRingWidth;
    m_rectInner = rect.adjusted(m_nRingWidth, m_nRingWidth, -m_nRingWidth, -m_nRingWidth);
    // A non-empty m_strUndefined is drawn as text in place of the colours; the swatch appears only
    // once it is empty.
    SetText(m_strUndefined);
    const bool ok = CGridCellBase::Draw(dc, row, col, rect, eraseBackground);
    if (ok && m_strUndefined.isEmpty()) {
        const QRegion ring = QRegion(rect).subtracted(QRegion(m_rectInner));
        dc->save();
        dc->setClipRegion(ring);
        dc->fillRect(rect, ToQColor(m_crFrame));
        dc->restore();
        dc->fillRect(m_rectInner, ToQColor(m_crInner));
    }
    return ok;
}

RgbColor CGridColorCell::ColourAt(QPoint pointInCell) const
{
    // The point is relative to the cell, so the corner of the last drawn rectangle is added. With
    // the cell at (100, 50) and a ring of 4, (2, 10) becomes (102, 60), left of the inner part
    // that starts at 104, and gives the frame colour.
    const QPoint p = pointInCell + m_rectCell.topLeft();
    return m_rectInner.contains(p) ? m_crInner : m_crFrame;
}

void CGridColorCell::OnClick(QPoint point) { m_crLastClick = ColourAt(point); }

}
