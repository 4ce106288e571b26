/*
 * Shows a cell's full text in a separate top-level window and passes input on to the grid beneath.
 * Create must supply the parent first, since Show does nothing without it. Show measures the text
 * and stores what paintEvent draws; the mouse and key handlers hide the tip and post the event to
 * the parent, with mouse positions converted to its coordinates.
 */
#include "talvane/uikit/TitleTip.h"

#include "talvane/uikit/SysColors.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

namespace talvane {

CTitleTip::CTitleTip() : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    // Without tracking, moves arrive only while a button is down, and the tip would not notice the
    // mouse leaving the hover rectangle.
    setMouseTracking(true);
}

CTitleTip::~CTitleTip() = default;

bool CTitleTip::Create(QWidget* parent)
{
    // The first parent stays: a later call with another one changes nothing and still returns
    // true.
    if (!m_pParentWnd)
        m_pParentWnd = parent;
    return m_pParentWnd != nullptr;
}

void CTitleTip::Show(QRect rectTitle, const QString& title, int xoffset, const QRect* hover, const QFont* font,
    RgbColor textClr, RgbColor backClr)
{
    // A visible tip is left as it is, so moving to another cell needs Hide first.
    if (!m_pParentWnd || rectTitle.isEmpty() || isVisible())
        return;
    // The hover rectangle is replaced even when the checks below end without a tip.
    m_rectHover = hover ? *hover : rectTitle;
    m_rectHover.adjust(0, 0, 1, 1);
    // No tip while another program is active.
    if (!QApplication::activeWindow() && !QApplication::focusWidget())
        return;

    m_text = " " + title + " ";
    m_font = font ? *font : m_pParentWnd->font();
    const QFontMetrics fm(m_font);
    const int textWidth = fm.horizontalAdvance(m_text);
    // With left 10, xoffset 2 and text width 80, needed is 94, so the text counts as fitting from
    // a right edge of 96 on.
    const int needed = rectTitle.left() + 2 * xoffset + textWidth;
    if (rectTitle.right() - xoffset >= needed)
        return; // the text fits its cell
    m_textClr = textClr;
    m_backClr = backClr;
    const QPoint topLeft = m_pParentWnd->mapToGlobal(QPoint(rectTitle.left() + xoffset, rectTitle.top()));
    setGeometry(topLeft.x(), topLeft.y(), textWidth + xoffset, rectTitle.height());
    show();
    raise();
    update();
}

void CTitleTip::Hide()
{
    if (isVisible())
        hide();
}

void CTitleTip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), m_backClr != kDefaultColor ? ToQColor(m_backClr) : PaletteColor(QPalette::ToolTipBase));
    p.setFont(m_font);
    p.setPen(m_textClr != kDefaultColor ? ToQColor(m_textClr) : PaletteColor(QPalette::ToolTipText));
    p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_text);
}

void CTitleTip::mouseMoveEvent(QMouseEvent* e)
{
    if (!m_pParentWnd)
        return;
    const QPoint inParent = m_pParentWnd->mapFromGlobal(e->globalPosition().toPoint());
    if (m_rectHover.contains(inParent))
        return;
    Hide();
    QMouseEvent* move = new QMouseEvent(
        QEvent::MouseMove, QPointF(inParent), e->globalPosition(), Qt::NoButton, e->buttons(), e->modifiers());
    QApplication::postEvent(m_pParentWnd, move);
}

void CTitleTip::mousePressEvent(QMouseEvent* e) { ForwardPress(e); }

// The tip hides at each press, so it tells a double click by time itself: at an interval of 400
// ms, a left press 300 ms after the last is forwarded as a double click. The flag keeps elapsed()
// from being asked of a timer that was never started.
void CTitleTip::ForwardPress(QMouseEvent* e)
{
    bool doubleClick = false;
    if (e->button() == Qt::LeftButton) {
        doubleClick = m_hasLastClick && m_lastClick.elapsed() <= QApplication::doubleClickInterval();
        m_lastClick.start();
        m_hasLastClick = true;
    }
    Hide();
    if (!m_pParentWnd)
        return;
    const QPoint inParent = m_pParentWnd->mapFromGlobal(e->globalPosition().toPoint());
    const QEvent::Type type = doubleClick ? QEvent::MouseButtonDblClick : QEvent::MouseButtonPress;
    QApplication::postEvent(m_pParentWnd,
        new QMouseEvent(type, QPointF(inParent), e->globalPosition(), e->button(), e->buttons(), e->modifiers()));
    // The release belongs to the same window as the press.
    QApplication::postEvent(m_pParentWnd,
        new QMouseEvent(QEvent::MouseButtonRelease, QPointF(inParent), e->globalPosition(), e->button(), Qt::NoButton,
            e->modifiers()));
}

void CTitleTip::keyPressEvent(QKeyEvent* e)
{
    Hide();
    if (m_pParentWnd)
        QApplication::postEvent(m_pParentWnd, new QKeyEvent(e->type(), e->key(), e->modifiers(), e->text()));
}

}
