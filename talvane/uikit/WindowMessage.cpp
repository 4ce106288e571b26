/*
 * Carries numbered messages as Qt events of one registered type. SendMessage delivers one at once
 * and reads the result the receiver stored in it, while PostMessage queues one and gets no answer
 * back. On the receiving side MessageMap finds the handler by number and stores its answer in the
 * event. Names map to numbers, and controls to ids, through the helpers between them.
 */
#include "talvane/uikit/WindowMessage.h"

#include <QCoreApplication>
#include <QVariant>

#include <map>
#include <mutex>
#include <string>

namespace talvane {

WindowMessage::WindowMessage(unsigned message, quintptr wParam, qintptr lParam)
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

unsigned RegisterWindowMessage(std::string_view name)
{
    static std::mutex lock;
    // The transparent comparison lets find take the string_view without building a string first.
    static std::map<std::string, unsigned, std::less<>> numbers;
    const std::lock_guard guard(lock);
    const auto it = numbers.find(name);
    if (it != numbers.end())
        return it->second;
    // Entries are never removed, so the size gives the next free number: the first name gets
    // 0xC000, the third 0xC002.
    const unsigned number = kFirstRegisteredMessage + static_cast<unsigned>(numbers.size());
    numbers.emplace(std::string(name), number);
    return number;
}

namespace {
constexpr const char* kControlIdProperty = "talvaneControlId";
}

void SetControlId(QObject* control, int id)
{
    if (control)
        control->setProperty(kControlIdProperty, id);
}

int GetControlId(const QObject* control) { return control ? control->property(kControlIdProperty).toInt() : 0; }

QObject* GetDlgItem(const QObject* parent, int id)
{
    // A child without an id reports 0, so a search for 0 would match an arbitrary one.
    if (!parent || id == 0)
        return nullptr;
    for (QObject* child : parent->findChildren<QObject*>())
        if (GetControlId(child) == id)
            return child;
    return nullptr;
}

qintptr SendMessage(QObject* receiver, unsigned message, quintptr wParam, qintptr lParam)
{
    if (!receiver)
        return 0;
    WindowMessage m(message, wParam, lParam);
    QCoreApplication::sendEvent(receiver, &m);
    return m.result();
}

bool PostMessage(QObject* receiver, unsigned message, quintptr wParam, qintptr lParam)
{
    if (!receiver)
        return false;
    // The queue owns and deletes the event, hence new. A pointer passed in lParam must stay valid
    // until delivery.
    QCoreApplication::postEvent(receiver, new WindowMessage(message, wParam, lParam));
    return true;
}

// A second handler for the same number replaces the first.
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
