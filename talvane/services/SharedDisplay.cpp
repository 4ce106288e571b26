/*
 * Connects windows and painters to the shared display services. The font functions hand over to
 * the control kit, DrawEtchedLine paints with palette colours, and the window form of
 * SetActiveObject wraps its target in a MessageNotifier so that each notification becomes a window
 * message.
 */
#include "talvane/services/SharedDisplay.h"

#include "talvane/uikit/ScreenMetrics.h"
#include "talvane/uikit/SysColors.h"

#include <QApplication>
#include <QFont>
#include <QPainter>
#include <QPen>

namespace {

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

const QFont* GetAppFont(int style) { return talvane::GetSharedFont(style); }

int GetAppFontHeight(int style) { return talvane::GetAppFontHeight(style); }

void CreateAppFonts() { talvane::CreateSharedFonts(); }

void DrawEtchedLine(QPainter* painter, int x1, int y1, int x2, int y2)
{
    if (!painter)
        return;
    const QPen previous = painter->pen();
    // Pen width 0 is cosmetic in Qt: one pixel wide whatever the painter's scale.
    painter->setPen(QPen(talvane::PaletteColor(QPalette::Dark), 0));
    painter->drawLine(x1, y1, x2, y2);
    const int dx = x1 == x2 ? 1 : 0;
    const int dy = x1 == x2 ? 0 : 1;
    painter->setPen(QPen(talvane::PaletteColor(QPalette::Light), 0));
    painter->drawLine(x1 + dx, y1 + dy, x2 + dx, y2 + dy);
    painter->setPen(previous);
}

bool SetActiveObject(int source, int type, int index, QObject* notify, quintptr wParam)
{
    // The cast selects the notifier overload; passing notify itself would call this function again
    // without end.
    if (!notify)
        return SetActiveObject(source, type, index, static_cast<ActiveObjectNotifier*>(nullptr), wParam);
    // Lives on the stack, so the pointer passed below is valid only during the call.
    MessageNotifier notifier(notify);
    return SetActiveObject(source, type, index, &notifier, wParam);
}
