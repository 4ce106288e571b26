#pragma once
// A borderless tip laid exactly over a grid cell whose text does not fit, so
// the text seems to overflow the cell. Mouse presses on the tip go on to the
// window below it; leaving the hover rectangle, a key or a press hides it.

#include "talvane/uikit/GridTypes.h"

#include <QElapsedTimer>
#include <QFont>
#include <QRect>
#include <QWidget>

namespace talvane {

class CTitleTip : public QWidget
{
    Q_OBJECT
public:
    CTitleTip();
    ~CTitleTip() override;

    bool Create(QWidget* parent);
    bool IsCreated() const { return m_pParentWnd != nullptr; }
    // Shows the text over the title rectangle (parent client coordinates) when
    // it does not fit there; the hover rectangle (or the title rectangle) is the
    // area the mouse may move in without hiding the tip.
    void Show(QRect rectTitle, const QString& title, int xoffset = 0, const QRect* hover = nullptr,
        const QFont* font = nullptr, RgbColor textClr = kDefaultColor, RgbColor backClr = kDefaultColor);
    void Hide();
    // The hover rectangle in the parent's client coordinates.
    QRect HoverRect() const { return m_rectHover; }
    QString Text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void ForwardPress(QMouseEvent* e);

    QWidget* m_pParentWnd = nullptr;
    QRect m_rectHover;
    QString m_text;
    QFont m_font;
    RgbColor m_textClr = kDefaultColor;
    RgbColor m_backClr = kDefaultColor;
    QElapsedTimer m_lastClick;
    bool m_hasLastClick = false;
};

}
