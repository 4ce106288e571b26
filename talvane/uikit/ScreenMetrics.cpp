#include "talvane/uikit/ScreenMetrics.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPointer>
#include <QSize>
#include <QVariant>

#include <algorithm>

namespace talvane {

namespace {
// The recorded metrics belong to the application object (a property, as
// character width and text height), so they go with it.
constexpr const char* kMetricsProperty = "talvaneScreenTextMetrics";

// The shared fonts belong to the application object and go with it.
class SharedFonts : public QObject
{
public:
    explicit SharedFonts(QObject* parent) : QObject(parent) { create(); }

    void create()
    {
        normal = sans(GetAppFontHeight(kFontStyleNormal), false, false);
        bold = sans(GetAppFontHeight(kFontStyleBold), true, false);
        largeBold = sans(GetAppFontHeight(kFontStyleLargeBold), true, false);
        italic = sans(GetAppFontHeight(kFontStyleItalic), false, true);
        message = QApplication::font("QMessageBox");
    }

    QFont normal, bold, largeBold, italic, message;

private:
    // The layouts were drawn with a typeface that has a regular and a bold
    // face only, so the thin weight they ask for shows as regular: the fonts
    // take the regular weight rather than a hairline face of the system.
    static QFont sans(int pixelHeight, bool isBold, bool isItalic)
    {
        QFont font;
        font.setStyleHint(QFont::SansSerif, QFont::PreferQuality);
        font.setFamily(font.defaultFamily());
        font.setPixelSize(std::max(1, pixelHeight));
        font.setWeight(isBold ? QFont::Bold : QFont::Normal);
        font.setItalic(isItalic);
        return font;
    }
};

QPointer<SharedFonts> g_fonts;

SharedFonts* sharedFonts()
{
    if (!g_fonts && qApp)
        g_fonts = new SharedFonts(qApp);
    return g_fonts;
}
} // namespace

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

void MeasureScreenText(const QFont& font)
{
    const QFontMetrics metrics(font);
    SetScreenTextMetrics({std::max(1, metrics.averageCharWidth()), std::max(1, metrics.height())});
}

bool HasRecordedScreenTextMetrics() { return qApp && qApp->property(kMetricsProperty).isValid(); }

void ResetScreenTextMetrics()
{
    if (qApp)
        qApp->setProperty(kMetricsProperty, QVariant());
}

int ScaleX(int x) { return x * GetScreenTextMetrics().averageCharWidth / 7; }

int ScaleY(int y) { return y * GetScreenTextMetrics().textHeight / 16; }

int GetAppFontHeight(int style)
{
    const int textHeight = GetScreenTextMetrics().textHeight;
    switch (style) {
    case kFontStyleNormal:
    case kFontStyleBold:
    case kFontStyleItalic:
        return textHeight * 13 / 16;
    case kFontStyleMessage:
        return textHeight * 10 / 16;
    case kFontStyleLargeBold:
        return textHeight;
    default:
        return 0;
    }
}

const QFont* GetSharedFont(int style)
{
    SharedFonts* fonts = sharedFonts();
    if (!fonts)
        return nullptr;
    switch (style) {
    case kFontStyleNormal:
        return &fonts->normal;
    case kFontStyleBold:
        return &fonts->bold;
    case kFontStyleMessage:
        return &fonts->message;
    case kFontStyleLargeBold:
        return &fonts->largeBold;
    case kFontStyleItalic:
        return &fonts->italic;
    default:
        return nullptr;
    }
}

void CreateSharedFonts()
{
    if (SharedFonts* fonts = sharedFonts())
        fonts->create();
}

QFont GetAppFont(int style)
{
    if (const QFont* font = GetSharedFont(style))
        return *font;
    if (const QFont* font = GetSharedFont(kFontStyleNormal))
        return *font;
    return QApplication::font();
}

}
