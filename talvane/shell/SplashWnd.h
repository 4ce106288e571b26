#pragma once
// The splash window shown during start-up: a picture in a frameless top-most
// window centred on the screen. It closes itself after its display time or at
// the first key or mouse press anywhere in the program (that press is used up
// by the splash), and deletes itself when it closes.

#include <QImage>
#include <QList>
#include <QTimer>
#include <QWidget>

class CQVSplashWnd : public QWidget
{
    Q_OBJECT
public:
    // bitmapId: the picture's number among the bitmap resources;
    // displayMs: how long it stays at most.
    CQVSplashWnd(int bitmapId, int displayMs);
    ~CQVSplashWnd() override;

    // Loads the picture and shows the window. False when the picture cannot
    // be loaded: nothing is shown then, and the caller still owns (and
    // deletes) the object. On success the window owns itself.
    bool Create();

    // True while a splash window exists (from Create until it is gone).
    static bool IsSplashShown();

    // The colour table kept for palette devices: the picture's own colours
    // when it has at most 256 of them, else empty (a halftone palette, which
    // on the true-colour displays of today needs no table).
    const QList<QRgb>& PaletteColours() const { return m_palette; }
    bool HalftonePalette() const { return m_halftone; }
    int DisplayTime() const { return m_displayMs; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void HideSplashScreen();
    void MakePalette();

    int m_bitmapId;
    int m_displayMs;
    QImage m_bitmap;
    QList<QRgb> m_palette;
    bool m_halftone = false;
    QTimer m_timer;
    bool m_closing = false;
};
