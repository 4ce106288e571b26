#include "uikit/ScreenMetrics.h"

#include <QApplication>
#include <QFontMetrics>
#include <QSize>
#include <QVariant>

namespace talvane {

namespace {
// The recorded metrics belong to the application object (a property, as
// character width and text height), so they go with it.
constexpr const char* kMetricsProperty = "talvaneScreenTextMetrics";
}

ScreenTextMetrics GetScreenTextMetrics()
{
    if (const QVariant recorded = qApp ? qApp->property(kMetricsProperty) : QVariant(); recorded.isValid()) {
        const QSize size = recorded.toSize();
        return {size.width(), size.height()};
    }
    const QFontMetrics metrics(QApplication::font());
    ScreenTextMetrics m;
    m.averageCharWidth = std::max(1, metrics.averageCharWidth());
    m.textHeight = std::max(1, metrics.height());
    return m;
}

void SetScreenTextMetrics(const ScreenTextMetrics& metrics)
{
    if (qApp)
        qApp->setProperty(kMetricsProperty, QSize(metrics.averageCharWidth, metrics.textHeight));
}

void ResetScreenTextMetrics()
{
    if (qApp)
        qApp->setProperty(kMetricsProperty, QVariant());
}

int ScaleX(int x) { return x * GetScreenTextMetrics().averageCharWidth / 7; }

int ScaleY(int y) { return y * GetScreenTextMetrics().textHeight / 16; }

QFont GetAppFont(int style)
{
    QFont font = QApplication::font();
    font.setBold(style == kFontStyleBold);
    return font;
}

}
