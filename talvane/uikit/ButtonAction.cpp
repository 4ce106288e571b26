/*
 * Draws the action button, lays out its caption and follows the mouse with a short timer. Mouse
 * events only start the timer; HoverTick then decides whether the button is lit, and a repaint
 * turns that state into colours, picture and text. Buttons with the same parent share one hot
 * flag, so a button lights up only after its neighbour has cleared the flag. The parent hears of
 * changes through posted messages carrying the control id, sent partly from painting and partly
 * from HoverTick.
 */
#include "talvane/uikit/ButtonAction.h"

#include "talvane/uikit/BitmapResources.h"
#include "talvane/uikit/ScreenMetrics.h"
#include "talvane/uikit/WindowMessage.h"

#include <QCursor>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

namespace talvane {

namespace {

// The action buttons of one window share the hot flag: the window holds it
// as a property, so it lives and dies with them.
constexpr const char* kHotProperty = "talvaneActionButtonHot";

bool Fits(const QString& text, int width, const TextWidthFunction& textWidth) { return textWidth(text) <= width; }

// The caption broken in two lines; false when it needs the alternative
// caption instead (only when one was given and forced rules are off).
bool BreakInTwo(
    const QString& text, int width, bool forced, const TextWidthFunction& textWidth, ActionCaptionLines& lines)
{
    lines.twoLines = true;
    // Both searches below stop explicitly at position 0, because lastIndexOf takes a start of -1
    // as the last character and would begin again from the end.
    qsizetype split = -1; // where the second line starts
    // At the last space that lets the first part fit; the space is dropped.
    for (qsizetype space = text.lastIndexOf(' '); space >= 0; space = space > 0 ? text.lastIndexOf(' ', space - 1) : -1)
        if (Fits(text.left(space), width, textWidth)) {
            // With one unit per character and a width of 8, "Zone Air Data" breaks at its second
            // space into "Zone Air" and "Data".
            lines.first = text.left(space);
            split = space + 1;
            break;
        }
    // After the last hyphen whose left part (hyphen included) fits.
    if (split < 0)
        for (qsizetype hyphen = text.lastIndexOf('-'); hyphen >= 0;
             hyphen = hyphen > 0 ? text.lastIndexOf('-', hyphen - 1) : -1)
            if (Fits(text.left(hyphen + 1), width, textWidth)) {
                lines.first = text.left(hyphen + 1);
                split = hyphen + 1;
                break;
            }
    if (split < 0) {
        if (!forced)
            return false;
        // A forced hyphen: drop characters before it until it fits or only
        // two characters remain.
        qsizetype kept = text.size();
        // With one unit per character and a width of 5, "Mechanical" shrinks to "Mech-", and
        // "anical" is left for the second line.
        while (!Fits(text.left(kept) + '-', width, textWidth) && kept + 1 > 2)
            --kept;
        lines.first = text.left(kept) + '-';
        split = Fits(lines.first, width, textWidth) ? kept : 0;
    }
    lines.second = text.mid(split);
    if (Fits(lines.second, width, textWidth))
        return true;
    // The lines are already partly filled at this point; the caller discards them and lays out the
    // alternative caption afresh.
    if (!forced)
        return false;
    const QString rest = lines.second;
    // Stays empty when not even "..." fits. Otherwise the longest start that fits with the dots is
    // kept: "anical" in a width of 5 becomes "an...".
    lines.second.clear();
    for (qsizetype n = rest.size() - 1; n >= 0; --n)
        if (Fits(rest.left(n) + "...", width, textWidth)) {
            lines.second = rest.left(n) + "...";
            break;
        }
    return true;
}

ActionCaptionLines Layout(
    const QString& text, int width, bool forced, const TextWidthFunction& textWidth, bool& needsAlternative)
{
    ActionCaptionLines lines;
    needsAlternative = false;
    // A negative width, as a very narrow button can produce, gives the whole caption on one line
    // without any breaking.
    if (width < 0 || Fits(text, width, textWidth)) {
        lines.first = text;
        return lines;
    }
    if (!BreakInTwo(text, width, forced, textWidth, lines))
        needsAlternative = true;
    return lines;
}

}

ActionCaptionLines LayoutActionCaption(
    const QString& caption, const QString& alternative, int width, const TextWidthFunction& textWidth)
{
    bool needsAlternative = false;
    // Without an alternative there is nothing to fall back on, so the caption itself is laid out
    // by the forced rules. Those never ask for an alternative, so the second call below always
    // settles the result.
    ActionCaptionLines lines = Layout(caption, width, alternative.isEmpty(), textWidth, needsAlternative);
    if (needsAlternative)
        lines = Layout(alternative, width, true, textWidth, needsAlternative);
    return lines;
}

}

using namespace talvane;

CButtonAction::CButtonAction(QWidget* parent) : QAbstractButton(parent)
{
    // The colours are taken once, at construction; a later palette change does not reach the
    // painting.
    const QPalette& colours = palette();
    m_faceColour = colours.color(QPalette::Button);
    m_windowColour = colours.color(QPalette::Base);
    m_textColour = colours.color(QPalette::ButtonText);
    m_highlightColour = colours.color(QPalette::Light);
    m_shadowColour = colours.color(QPalette::Dark);
    // Without tracking, Qt sends move events only while a mouse button is held, and moving over
    // the button would not start the hover timer.
    setMouseTracking(true);
}

bool CButtonAction::Create(const QString& caption, unsigned style, const QRect& rect, QWidget* parent, int controlId,
    const QString& alternativeCaption, int activeBitmap, int normalBitmap, bool autoDelete, bool enabled, int fontStyle)
{
    // Without a parent nothing has been changed yet, so the button stays as it was.
    if (!parent)
        return false;
    setParent(parent);
    setGeometry(rect);
    m_controlId = controlId;
    SetControlId(this, controlId);
    m_caption = caption;
    m_alternativeCaption = alternativeCaption;
    m_activeBitmap = activeBitmap;
    m_normalBitmap = normalBitmap;
    m_autoDelete = autoDelete; // the parent owns the button either way
    m_fontStyle = fontStyle;
    setText(caption);
    setEnabled(enabled);
    setVisible((style & kWsVisible) != 0);
    return true;
}

bool CButtonAction::IsHot() const
{
    // Reads the flag shared by all action buttons of the parent; m_hot serves only a button that
    // has no parent.
    const QWidget* window = parentWidget();
    return window ? window->property(kHotProperty).toBool() : m_hot;
}

void CButtonAction::SetHot(bool hot)
{
    if (QWidget* window = parentWidget())
        window->setProperty(kHotProperty, hot);
    else
        m_hot = hot;
}

int CButtonAction::LeftMargin() const { return GetScreenTextMetrics().averageCharWidth * 10 / 7; }

int CButtonAction::VerticalInset() { return GetScreenTextMetrics().textHeight * 7 / 16; }

CButtonAction::Look CButtonAction::CurrentLook() const
{
    // The order sets the priority: a disabled button never looks pressed or lit, and a pressed one
    // does not look lit.
    if (!isEnabled())
        return Look::Disabled;
    if (isDown())
        return Look::Pressed;
    return m_lit ? Look::Lit : Look::Normal;
}

QImage CButtonAction::Picture(Look look) const
{
    // Every look except Normal uses the active picture. An id of 0 means no picture, and the null
    // image then takes no room in TextRect.
    const int id = look == Look::Normal ? m_normalBitmap : m_activeBitmap;
    return id ? LoadTransparentBitmapResource(id) : QImage();
}

int CButtonAction::TextFontStyle(Look look) const
{
    return look == Look::Pressed || look == Look::Disabled ? kFontStyleBold : m_fontStyle;
}

QRect CButtonAction::TextRect(const QImage& picture) const
{
    int left = LeftMargin();
    // The picture keeps the same distance from the left edge as from the top. For a button 48 high
    // and a 32 by 32 picture that is 24 - 16 + 32 = 40 pixels, added to the left margin.
    if (!picture.isNull())
        left += height() / 2 - picture.height() / 2 + picture.width();
    return QRect(QPoint(left, VerticalInset()), QPoint(width() - LeftMargin() - 1, height() - VerticalInset() - 1));
}

ActionCaptionLines CButtonAction::CaptionLines() const
{
    // Uses the same look, font and text rectangle as paintEvent; a change to the layout there must
    // be made here too, or the reported lines differ from the drawn ones.
    const Look look = CurrentLook();
    const QFontMetrics metrics(GetAppFont(TextFontStyle(look)));
    return LayoutActionCaption(m_caption, m_alternativeCaption, TextRect(Picture(look)).width(),
        [&](const QString& s) { return metrics.horizontalAdvance(s); });
}

void CButtonAction::PostToParent(unsigned message)
{
    PostMessage(parentWidget(), message, static_cast<quintptr>(m_controlId), 0);
}

void CButtonAction::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const Look look = CurrentLook();
    const QRect item = rect();
    painter.setPen(Qt::NoPen);
    painter.setBrush(look == Look::Disabled ? m_windowColour : m_faceColour);
    painter.drawRoundedRect(item.adjusted(0, 0, 1, 1), 1, 1);

    // Edge: raised when lit or active with the focus, sunken when pressed or
    // disabled without it, flat (face colour) otherwise.
    QColor topLeft = m_faceColour;
    QColor bottomRight = m_faceColour;
    if (look == Look::Lit || ((look == Look::Pressed || look == Look::Disabled) && hasFocus())) {
        topLeft = m_highlightColour;
        bottomRight = m_shadowColour;
    } else if (look == Look::Pressed || look == Look::Disabled) {
        topLeft = m_shadowColour;
        bottomRight = m_highlightColour;
    }
    painter.setPen(topLeft);
    painter.drawLine(item.topLeft(), item.topRight());
    painter.drawLine(item.topLeft(), item.bottomLeft());
    painter.setPen(bottomRight);
    painter.drawLine(item.bottomLeft(), item.bottomRight());
    painter.drawLine(item.topRight(), item.bottomRight());
    // Each repaint in the normal look posts again, so the parent must accept repeated messages.
    // The lit look posts nothing here, because HoverTick has already reported it.
    if (look == Look::Normal)
        PostToParent(msg::kActionButtonNormal);
    else if (look != Look::Lit && hasFocus())
        PostToParent(msg::kActionButtonActive);

    // A button without a caption shows its face and edge only; its picture is skipped as well.
    if (m_caption.isEmpty())
        return;
    const QImage picture = Picture(look);
    if (!picture.isNull()) {
        const int offset = item.height() / 2 - picture.height() / 2;
        painter.drawImage(QPoint(offset, offset), picture);
    }
    const QFont font = GetAppFont(TextFontStyle(look));
    painter.setFont(font);
    painter.setPen(m_textColour);
    const QRect text = TextRect(picture);
    const QFontMetrics metrics(font);
    const ActionCaptionLines lines = LayoutActionCaption(
        m_caption, m_alternativeCaption, text.width(), [&](const QString& s) { return metrics.horizontalAdvance(s); });
    const int h = metrics.height();
    const int centre = text.center().y();
    auto line = [&](int top, const QString& s) {
        if (!s.isEmpty())
            painter.drawText(QRect(text.left(), top, text.width(), h), Qt::AlignLeft | Qt::AlignTop, s);
    };
    if (!lines.twoLines) {
        line(centre - h / 2, lines.first);
        return;
    }
    // The lines sit on either side of the centre. With a line height of 16 and the centre at 24,
    // the first covers rows 7 to 22 and the second starts at 25.
    line(centre - h - 1, lines.first);
    line(centre + 1, lines.second);
}

void CButtonAction::HoverTick(bool cursorInside)
{
    // Pressing ends the lit state even with the cursor inside. The timer stops as well, and the
    // next mouse move or enter event starts it again.
    if (m_pressed || !cursorInside) {
        m_hoverTimer.stop();
        if (IsHot() || m_lit) {
            m_lit = false;
            update();
        }
        SetHot(false);
        return;
    }
    // A set flag means this button is already lit or a neighbour has not yet noticed that the
    // cursor left, so nothing is repainted or posted. A disabled button takes the flag but never
    // lights up.
    if (IsHot() || !isEnabled()) {
        SetHot(true);
        return;
    }
    // The mouse has just entered an enabled button.
    SetHot(true);
    m_lit = true;
    update();
    PostToParent(msg::kActionButtonActive);
}

void CButtonAction::mousePressEvent(QMouseEvent* event)
{
    // m_pressed holds until the release, whereas isDown() turns false as soon as the cursor is
    // dragged off the button.
    if (event->button() == Qt::LeftButton)
        m_pressed = true;
    QAbstractButton::mousePressEvent(event);
}

void CButtonAction::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_pressed = false;
    QAbstractButton::mouseReleaseEvent(event);
}

void CButtonAction::mouseMoveEvent(QMouseEvent* event)
{
    // A running timer is left alone; restarting it on every move would keep putting off the tick
    // while the mouse is moving.
    if (!m_hoverTimer.isActive())
        m_hoverTimer.start(kHoverTimerMs, this);
    QAbstractButton::mouseMoveEvent(event);
}

void CButtonAction::enterEvent(QEnterEvent* event)
{
    if (!m_hoverTimer.isActive())
        m_hoverTimer.start(kHoverTimerMs, this);
    QAbstractButton::enterEvent(event);
}

void CButtonAction::timerEvent(QTimerEvent* event)
{
    // The base class runs timers of its own, for auto-repeat and animated clicks, and must receive
    // their events.
    if (event->timerId() != m_hoverTimer.timerId()) {
        QAbstractButton::timerEvent(event);
        return;
    }
    // The cursor is polled, so it is this tick, not a leave event, that notices when the mouse has
    // gone.
    HoverTick(rect().contains(mapFromGlobal(QCursor::pos())));
}
