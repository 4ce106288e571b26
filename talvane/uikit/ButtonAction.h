#pragma once
// The large owner-drawn action button: a picture at the left, a caption of one
// or two lines beside it (or a shorter alternative caption), a flat face that
// lights up while the mouse is over it. The parent learns through two posted
// messages when a button becomes active and when it is drawn normal again.

#include <QAbstractButton>
#include <QBasicTimer>
#include <QColor>
#include <QImage>

#include <functional>

namespace talvane {

// The two lines of an action button's caption. A single line is in first.
struct ActionCaptionLines
{
    QString first;
    QString second;
    bool twoLines = false;
};

using TextWidthFunction = std::function<int(const QString&)>;

// Lays the caption out in a text rectangle of the given width: one line when
// it fits; else broken at the last space (or after the last hyphen) that lets
// the first line fit, the second line cut to "..." when too long; when the
// caption cannot be laid out so, the alternative caption is, with a forced
// hyphen and "..." where needed.
ActionCaptionLines LayoutActionCaption(
    const QString& caption, const QString& alternative, int width, const TextWidthFunction& textWidth);

}

class CButtonAction : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr unsigned kWsVisible = 0x10000000;
    static constexpr int kHoverTimerMs = 20;

    explicit CButtonAction(QWidget* parent = nullptr);

    // Places the button in its parent with its captions, pictures (the first
    // shown while active, pressed or disabled, the second in the normal
    // state; 0 none) and font style; shown when the style has kWsVisible.
    bool Create(const QString& caption, unsigned style, const QRect& rect, QWidget* parent, int controlId,
        const QString& alternativeCaption, int activeBitmap, int normalBitmap, bool autoDelete, bool enabled,
        int fontStyle = 1);

    int GetControlId() const { return m_controlId; }
    const QString& GetCaption() const { return m_caption; }
    const QString& GetAlternativeCaption() const { return m_alternativeCaption; }
    bool IsLit() const { return m_lit; }
    // Whether some action button of this one's window is drawn lit (one flag
    // for all of them).
    bool IsHot() const;

    // One tick of the hover timer with the cursor inside the button or not.
    void HoverTick(bool cursorInside);

    // The margins of the caption: left = average character width × 10 / 7,
    // top and bottom = text height × 7 / 16.
    int LeftMargin() const;
    static int VerticalInset();
    // The caption lines as drawn in the current size and state.
    talvane::ActionCaptionLines CaptionLines() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    QSize sizeHint() const override { return {200, 48}; }

private:
    enum class Look { Normal, Pressed, Disabled, Lit };
    Look CurrentLook() const;
    QImage Picture(Look look) const;
    QRect TextRect(const QImage& picture) const;
    int TextFontStyle(Look look) const;
    void PostToParent(unsigned message);
    void SetHot(bool hot);

    bool m_pressed = false;
    bool m_lit = false;
    bool m_hot = false; // the hot flag of a button without a window
    QColor m_faceColour;
    QColor m_windowColour;
    QColor m_textColour;
    QColor m_highlightColour;
    QColor m_shadowColour;
    QString m_caption;
    QString m_alternativeCaption;
    bool m_autoDelete = false;
    int m_fontStyle = 1;
    int m_activeBitmap = 0;
    int m_normalBitmap = 0;
    int m_controlId = 0;
    QBasicTimer m_hoverTimer;
};
