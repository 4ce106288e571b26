/*
 * Runs a one-line editor over a grid cell, from the key that opened it to the notification that
 * hands its text back. Pressed keys are mapped to the grid's key codes; a key that leaves the cell
 * is remembered, the focus goes to the grid and EndEdit sends the text. Losing the focus leads to
 * EndEdit too, so m_bEnded lets only one call through. The free functions here also serve the
 * combo-box editor.
 */
#include "talvane/uikit/InPlaceEdit.h"

#include "talvane/uikit/GridCtrl.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>

namespace talvane {

unsigned VirtualKeyOf(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_PageUp:
        return VK_PRIOR;
    case Qt::Key_PageDown:
        return VK_NEXT;
    case Qt::Key_End:
        return VK_END;
    case Qt::Key_Home:
        return VK_HOME;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_Backspace:
        return VK_BACK;
    case Qt::Key_Insert:
        return VK_INSERT;
    case Qt::Key_Delete:
        return VK_DELETE;
    case Qt::Key_F2:
        return VK_F2;
    default:
        if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
            return static_cast<unsigned>(qtKey); // 'A'..'Z'
        if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
            return static_cast<unsigned>(qtKey);
        return 0;
    }
}

void ApplyFirstChar(QLineEdit* edit, unsigned firstChar, bool spaceIsTyped)
{
    if (firstChar == VK_LBUTTON || firstChar == VK_RETURN) {
        edit->end(false);
    } else if (firstChar == VK_BACK) {
        edit->end(false);
        edit->backspace();
    } else if (firstChar == VK_TAB || (firstChar >= (spaceIsTyped ? 33u : 32u) && firstChar <= 40)) {
        // The range ends at the code of the down arrow. A space (32) selects everything when
        // spaceIsTyped is false; otherwise it falls to the last branch and replaces the text.
        edit->selectAll();
    } else {
        edit->selectAll();
        edit->insert(QString(QChar(char16_t(firstChar))));
    }
}

QKeyEvent* TabKeyPress(QEvent* e)
{
    if (e->type() != QEvent::KeyPress)
        return nullptr;
    auto* k = static_cast<QKeyEvent*>(e);
    return k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab ? k : nullptr;
}

void SendEditNotification(
    QObject* sender, CGridCtrl* grid, unsigned id, int code, int row, int col, unsigned lastKey, const QString* text)
{
    if (!grid)
        return;
    // The record lives on this stack frame and is passed by address, so the receiver may use it
    // only during the call.
    GV_DISPINFO info;
    info.hdr.sender = sender;
    info.hdr.idFrom = id;
    info.hdr.code = code;
    info.item.row = row;
    info.item.col = col;
    info.item.mask = GVIF_TEXT | GVIF_PARAM;
    info.item.lParam = static_cast<qintptr>(lastKey);
    if (text)
        info.item.strText = *text;
    QObject* target = grid;
    SendMessage(target, msg::kWmNotify, id, reinterpret_cast<qintptr>(&info));
}

// An edit opened by the mouse keeps plain arrow and page keys for itself; one opened by a key
// leaves the cell on them.
CInPlaceEdit::CInPlaceEdit(CGridCtrl* grid, QRect rect, Qt::Alignment align, unsigned id, int row, int col,
    const QString& initText, unsigned firstChar)
    : QLineEdit(grid->viewport()), m_pGrid(grid), m_nRow(row), m_nColumn(col), m_nID(id), m_sInitText(initText),
      m_bExitOnArrows(firstChar != VK_LBUTTON)
{
    setObjectName("CInPlaceEdit");
    // The close() in EndEdit also deletes the editor through this attribute.
    setAttribute(Qt::WA_DeleteOnClose);
    setFrame(true);
    setAlignment(align | Qt::AlignVCenter);
    setFont(grid->font());
    setGeometry(rect);
    setText(initText);
    show();
    setFocus(Qt::OtherFocusReason);

    ApplyFirstChar(this, firstChar, false);
    Grow();
}

CInPlaceEdit::~CInPlaceEdit() = default;

void CInPlaceEdit::TypeChar(unsigned ch)
{
    if (ch == VK_BACK) {
        backspace();
        return;
    }
    // Key 0 maps to no leaving key, so '%' (37, the code of VK_LEFT) is taken as text and not as
    // an arrow.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(char16_t(ch))));
    keyPressEvent(&press);
}

bool CInPlaceEdit::event(QEvent* e)
{
    // Tab and Shift+Tab end the edit instead of moving the focus.
    if (QKeyEvent* tab = TabKeyPress(e)) {
        keyPressEvent(tab);
        return true;
    }
    return QLineEdit::event(e);
}

void CInPlaceEdit::keyPressEvent(QKeyEvent* e)
{
    const unsigned vk = VirtualKeyOf(e->key());
    switch (vk) {
    case VK_PRIOR:
    case VK_NEXT:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
        if (m_bExitOnArrows || (e->modifiers() & Qt::ControlModifier)) {
            LeaveWithKey(vk);
            return;
        }
        break;
    case VK_TAB:
    case VK_RETURN:
        LeaveWithKey(vk);
        return;
    case VK_ESCAPE:
        // The initial text goes back first because EndEdit sends whatever the editor holds, after
        // Escape as well.
        setText(m_sInitText);
        LeaveWithKey(VK_ESCAPE);
        return;
    default:
        break;
    }
    QLineEdit::keyPressEvent(e);
    if (!e->text().isEmpty())
        Grow();
}

// Widens the editor to fit its text plus two spaces, up to the parent's right edge, and never
// narrows it. At x 50 and width 80, a text needing 120 in a parent whose right edge is 149 gives
// min(170, 149) - 50 = 99.
void CInPlaceEdit::Grow()
{
    const QFontMetrics fm(font());
    const int needed = fm.horizontalAdvance(text() + "  ");
    if (needed <= width())
        return;
    QWidget* parent = parentWidget();
    int right = x() + needed;
    if (parent)
        right = std::min(right, parent->rect().right());
    setGeometry(x(), y(), std::max(width(), right - x()), height());
}

void CInPlaceEdit::LeaveWithKey(unsigned key)
{
    // Stored before the focus moves, since setFocus can run focusOutEvent, and so EndEdit, at
    // once.
    m_nLastChar = key;
    if (m_pGrid)
        m_pGrid->setFocus(Qt::OtherFocusReason);
    EndEdit(); // also when the focus could not move (no active window)
}

void CInPlaceEdit::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    EndEdit();
}

void CInPlaceEdit::EndEdit()
{
    // One editor of a grid ends at a time: an editor whose end the grid's
    // handling of this one brings about is left alone.
    bool unused = false;
    bool& ending = m_pGrid ? m_pGrid->m_bEditEnding : unused;
    if (m_bEnded || ending)
        return;
    // Set before the notification, whose handling may take the focus away and call EndEdit again.
    m_bEnded = true;
    ending = true;
    const QString str = text();
    SendEditNotification(this, m_pGrid, m_nID, GVN_ENDLABELEDIT, m_nRow, m_nColumn, m_nLastChar, &str);
    ending = false;
    close();
}

}
