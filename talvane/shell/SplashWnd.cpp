#include "talvane/shell/SplashWnd.h"

#include "talvane/uikit/BitmapResources.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

namespace {
// Set while a splash window exists; the main frame leaves its palette alone
// while it is set.
bool g_splashShown = false;
constexpr int kMaxPaletteColours = 256;
}

CQVSplashWnd::CQVSplashWnd(int bitmapId, int displayMs)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_bitmapId(bitmapId),
      m_displayMs(displayMs)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &CQVSplashWnd::HideSplashScreen);
}

CQVSplashWnd::~CQVSplashWnd()
{
    if (qApp)
        qApp->removeEventFilter(this);
    // Only a splash that was created set the flag.
    if (!m_bitmap.isNull())
        g_splashShown = false;
}

bool CQVSplashWnd::IsSplashShown() { return g_splashShown; }

bool CQVSplashWnd::Create()
{
    g_splashShown = true;
    m_bitmap = talvane::LoadBitmapResource(m_bitmapId);
    if (m_bitmap.isNull()) {
        // Nothing is shown, so nothing may keep the frame from its palette.
        g_splashShown = false;
        return false;
    }
    MakePalette();
    setWindowTitle(QString());
    setFixedSize(m_bitmap.size());
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    // Every key and mouse press of the program passes the splash first.
    qApp->installEventFilter(this);
    show();
    raise();
    update();
    m_timer.start(m_displayMs);
    return true;
}

void CQVSplashWnd::MakePalette()
{
    int colours = m_bitmap.colorCount();
    if (colours == 0)
        colours = m_bitmap.depth() >= 31 ? kMaxPaletteColours + 1 : (1 << m_bitmap.depth());
    m_halftone = colours > kMaxPaletteColours;
    m_palette.clear();
    if (!m_halftone)
        m_palette = m_bitmap.colorTable();
}

void CQVSplashWnd::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, m_bitmap);
}

bool CQVSplashWnd::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (event->type() == QEvent::ShortcutOverride) {
            // The key press that follows is the one that closes the splash;
            // no shortcut may act on it.
            event->accept();
            return true;
        }
        if (event->type() != QEvent::KeyPress) {
            const auto button = static_cast<QMouseEvent*>(event)->button();
            if (button != Qt::LeftButton && button != Qt::RightButton && button != Qt::MiddleButton)
                break;
        }
        HideSplashScreen();
        return true;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void CQVSplashWnd::HideSplashScreen()
{
    if (m_closing)
        return;
    m_closing = true;
    m_timer.stop();
    qApp->removeEventFilter(this);
    hide();
    g_splashShown = false;
    deleteLater();
}
