#include "uikit/ScreenMetrics.h"

#include <QApplication>
#include <QFontMetrics>

#include <optional>

namespace talvane {

namespace {
std::optional<ScreenTextMetrics> g_recorded;
}

ScreenTextMetrics GetScreenTextMetrics()
{
    if (g_recorded)
        return *g_recorded;
    const QFontMetrics metrics(QApplication::font());
    ScreenTextMetrics m;
    m.averageCharWidth = std::max(1, metrics.averageCharWidth());
    m.textHeight = std::max(1, metrics.height());
    return m;
}

void SetScreenTextMetrics(const ScreenTextMetrics& metrics) { g_recorded = metrics; }

void ResetScreenTextMetrics() { g_recorded.reset(); }

int ScaleX(int x) { return x * GetScreenTextMetrics().averageCharWidth / 7; }

int ScaleY(int y) { return y * GetScreenTextMetrics().textHeight / 16; }

QFont GetAppFont(int style)
{
    QFont font = QApplication::font();
    font.setBold(style == kFontStyleBold);
    return font;
}

}
