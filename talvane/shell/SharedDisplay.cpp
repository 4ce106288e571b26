/*
 * Supplies shared fonts sized from the screen's text height, draws etched separator lines and
 * forwards active-object changes to Qt objects as messages. The fonts live in one object, made on
 * first request and owned by the application, so GetAppFont hands out pointers into it that
 * callers must not delete.
 */
#include "talvane/shell/SharedDisplay.h"

#include "uikit/ScreenMetrics.h"
#include "uikit/SysColors.h"

#include <QApplication>
#include <QFont>
#include <QPainter>
#include <QPen>
#include <QPointer>

namespace {

// The fonts belong to the application object and go with it.
class AppFonts : public QObject
{
public:
    explicit AppFonts(QObject* parent) : QObject(parent) { create(); }

    // Assigns the fonts in place, so pointers that GetAppFont returned earlier stay valid and see
    // the new sizes.
    void create()
    {
        normal = verdana(GetAppFontHeight(kAppFontNormal), QFont::Normal, false);
        bold = verdana(GetAppFontHeight(kAppFontBold), QFont::Bold, false);
        largeBold = verdana(GetAppFontHeight(kAppFontLargeBold), QFont::Bold, false);
        italic = verdana(GetAppFontHeight(kAppFontItalic), QFont::Normal, true);
        message = QApplication::font("QMessageBox");
    }

    QFont normal, bold, largeBold, italic, message;

private:
    static QFont verdana(int pixelHeight, QFont::Weight weight, bool italic)
    {
        QFont font("Verdana");
        font.setStyleHint(QFont::SansSerif, QFont::PreferQuality);
        // Qt rejects pixel sizes of zero or less, hence the floor of 1.
        font.setPixelSize(std::max(1, pixelHeight));
        font.setWeight(weight);
        font.setItalic(italic);
        return font;
    }
};

// A QPointer turns null when the application object deletes the fonts, so no dangling pointer
// remains.
QPointer<AppFonts> g_fonts;

AppFonts* appFonts()
{
    // Without an application object nothing is made, and GetAppFont returns null.
    if (!g_fonts && qApp)
        g_fonts = new AppFonts(qApp);
    return g_fonts;
}

class MessageNotifier : public ActiveObjectNotifier
{
public:
    explicit MessageNotifier(QObject* target) : m_target(target) { }
    void ActiveObjectChanged(std::uintptr_t wParam) override
    {
        talvane::SendMessage(m_target, kActiveObjectChangedMessage, wParam, 0);
    }

private:
    QObject* m_target;
};

} // namespace

const QFont* GetAppFont(int style)
{
    AppFonts* fonts = appFonts();
    if (!fonts)
        return nullptr;
    switch (style) {
    case kAppFontNormal:
        return &fonts->normal;
    case kAppFontBold:
        return &fonts->bold;
    case kAppFontMessage:
        return &fonts->message;
    case kAppFontLargeBold:
        return &fonts->largeBold;
    case kAppFontItalic:
        return &fonts->italic;
    default:
        return nullptr;
    }
}

int GetAppFontHeight(int style)
{
    const int textHeight = talvane::GetScreenTextMetrics().textHeight;
    switch (style) {
    case kAppFontNormal:
    case kAppFontBold:
    case kAppFontItalic:
        // For a text height of 16 this gives 13 pixels, the message style 10 and the large bold
        // style 16.
        return textHeight * 13 / 16;
    case kAppFontMessage:
        return textHeight * 10 / 16;
    case kAppFontLargeBold:
        return textHeight;
    default:
        return 0;
    }
}

void CreateAppFonts()
{
    if (AppFonts* fonts = appFonts())
        fonts->create();
}

void DrawEtchedLine(QPainter* painter, int x1, int y1, int x2, int y2)
{
    if (!painter)
        return;
    const QPen previous = painter->pen();
    // Pen width 0 is cosmetic: one pixel wide whatever the painter's scale.
    painter->setPen(QPen(talvane::ToQColor(talvane::GetSysColor(talvane::COLOR_BTNSHADOW)), 0));
    painter->drawLine(x1, y1, x2, y2);
    // The highlight lies one pixel right of a vertical line and one below others: a shadow at y =
    // 5 gets its highlight at y = 6.
    const int dx = x1 == x2 ? 1 : 0;
    const int dy = x1 == x2 ? 0 : 1;
    painter->setPen(QPen(talvane::ToQColor(talvane::GetSysColor(talvane::COLOR_BTNHIGHLIGHT)), 0));
    painter->drawLine(x1 + dx, y1 + dy, x2 + dx, y2 + dy);
    painter->setPen(previous);
}

bool SetActiveObject(int source, int type, int index, QObject* notify, talvane::WPARAM wParam)
{
    // The cast selects the notifier overload; a bare nullptr would fit both.
    if (!notify)
        return SetActiveObject(source, type, index, static_cast<ActiveObjectNotifier*>(nullptr), wParam);
    // The notifier lives on the stack and is gone when this call returns.
    MessageNotifier notifier(notify);
    return SetActiveObject(source, type, index, &notifier, wParam);
}
