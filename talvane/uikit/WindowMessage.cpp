#include "uikit/WindowMessage.h"

#include <QCoreApplication>

namespace talvane {

WindowMessage::WindowMessage(unsigned message, WPARAM wParam, LPARAM lParam)
    : QEvent(eventType()), m_message(message), m_wParam(wParam), m_lParam(lParam)
{
}

QEvent::Type WindowMessage::eventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

WindowMessage* WindowMessage::from(QEvent* event)
{
    return event && event->type() == eventType() ? static_cast<WindowMessage*>(event) : nullptr;
}

LRESULT SendMessage(QObject* receiver, unsigned message, WPARAM wParam, LPARAM lParam)
{
    if (!receiver)
        return 0;
    WindowMessage m(message, wParam, lParam);
    QCoreApplication::sendEvent(receiver, &m);
    return m.result();
}

bool PostMessage(QObject* receiver, unsigned message, WPARAM wParam, LPARAM lParam)
{
    if (!receiver)
        return false;
    QCoreApplication::postEvent(receiver, new WindowMessage(message, wParam, lParam));
    return true;
}

void MessageMap::on(unsigned message, Handler handler) { m_handlers[message] = std::move(handler); }

bool MessageMap::handles(unsigned message) const { return m_handlers.count(message) != 0; }

bool MessageMap::dispatch(QEvent* event) const
{
    WindowMessage* m = WindowMessage::from(event);
    if (!m)
        return false;
    const auto it = m_handlers.find(m->message());
    if (it == m_handlers.end())
        return false;
    m->setResult(it->second(m->wParam(), m->lParam()));
    m->accept();
    return true;
}

}
