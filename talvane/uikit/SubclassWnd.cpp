/*
 * Lets an object see a window's messages before the window does, through an event filter installed
 * by SubclassWindow. The filter hands events to Dispatch, which unpacks a plain or reflected
 * window message and calls ProcessWindowMessage; a true answer ends the event there, a false one
 * lets it travel on to earlier hooks and the window. Unhooking takes the same path, as a message
 * carrying the hook's own address. An override must therefore pass what it does not handle to the
 * base method, or UnsubclassWindow cannot remove its hook.
 */
#include "talvane/uikit/SubclassWnd.h"

#include <QWidget>

namespace talvane {

unsigned UnhookMessage()
{
    // The static keeps the number after the first call, so later calls skip the locked lookup by
    // name.
    static const unsigned number = RegisterWindowMessage("{207D9568-FF3C-11D3-A469-000629B2F855}");
    return number;
}

unsigned ReflectedNotifyMessage()
{
    static const unsigned number = RegisterWindowMessage("{9688DAE5-3736-11D4-A48C-000629B2F855}");
    return number;
}

unsigned ReflectorQueryMessage()
{
    static const unsigned number = RegisterWindowMessage("{9688DAE6-3736-11D4-A48C-000629B2F855}");
    return number;
}

}

using namespace talvane;

// The event filter through which the hooked window's events reach the hook.
class CSubclassWnd2::Filter : public QObject
{
public:
    explicit Filter(CSubclassWnd2& owner) : m_owner(owner) { }
    bool eventFilter(QObject* watched, QEvent* event) override { return m_owner.Dispatch(watched, event); }

private:
    CSubclassWnd2& m_owner;
};

CSubclassWnd2::CSubclassWnd2() : m_filter(std::make_unique<Filter>(*this)) { }

CSubclassWnd2::~CSubclassWnd2()
{
    // Virtual calls made from here reach the base ProcessWindowMessage, because the derived part
    // is already gone; the base method is the one that answers the unhook message.
    if (m_window)
        UnsubclassWindow();
    QObject::disconnect(m_destroyed);
}

bool CSubclassWnd2::SubclassWindow(QObject* window, bool reflect)
{
    if (m_window || !window)
        return false;
    window->installEventFilter(m_filter.get());
    m_window = window;
    // No context object: a reflector deletes itself (and its filter) in here.
    m_destroyed = QObject::connect(window, &QObject::destroyed, [this] { WindowDestroyed(); });
    if (reflect) {
        auto* widget = qobject_cast<QWidget*>(window);
        QWidget* parent = widget && !widget->isWindow() ? widget->parentWidget() : nullptr;
        // A reflector answers the query with its own address, so 0 means the parent has none yet
        // and a second child does not add another.
        if (parent && SendMessage(parent, ReflectorQueryMessage()) == 0)
            new CMessageReflector(parent);
    }
    return true;
}

qintptr CSubclassWnd2::UnsubclassWindow()
{
    if (!m_window)
        return 0;
    return SendMessage(m_window, UnhookMessage(), 0, reinterpret_cast<qintptr>(this));
}

void CSubclassWnd2::WindowDestroyed()
{
    // The window's last message: every hook forgets it, then finishes.
    QObject::disconnect(m_destroyed);
    m_window = nullptr;
    // This stays the last step, because an override may delete the object, as CMessageReflector
    // does.
    OnFinalMessage();
}

bool CSubclassWnd2::Dispatch(QObject* watched, QEvent* event)
{
    if (watched != m_window)
        return false;
    WindowMessage* m = WindowMessage::from(event);
    if (!m)
        return ProcessEvent(event);
    CurrentMessage current{watched, m->message(), m->wParam(), m->lParam()};
    ReflectionRecord* reflection = nullptr;
    // The hook sees the shifted number from the record: a command the parent received as 0x0111
    // arrives here as 0x2111.
    if (current.message == ReflectedNotifyMessage()) {
        reflection = reinterpret_cast<ReflectionRecord*>(m->lParam());
        if (!reflection)
            return false;
        current.message = reflection->message;
        current.wParam = reflection->wParam;
        current.lParam = reflection->lParam;
    }
    // A handler may send this window another message, so the outer one is put back afterwards. The
    // pointer refers to a local and is valid only during the call.
    const CurrentMessage* saved = m_current;
    m_current = &current;
    qintptr result = 0;
    const bool handled = ProcessWindowMessage(current.message, current.wParam, current.lParam, result);
    m_current = saved;
    if (reflection)
        reflection->handled = handled ? 1 : 0;
    if (!handled)
        return false; // on down the chain, as received
    m->setResult(result);
    m->accept();
    return true;
}

bool CSubclassWnd2::ProcessWindowMessage(unsigned message, quintptr, qintptr lParam, qintptr& result)
{
    if (message != UnhookMessage() || lParam != reinterpret_cast<qintptr>(this))
        return false; // another hook's unhook message travels on
    // The window is kept in a local because m_window is cleared before the answer is set.
    QObject* window = m_window;
    if (window)
        window->removeEventFilter(m_filter.get());
    QObject::disconnect(m_destroyed);
    m_window = nullptr;
    result = reinterpret_cast<qintptr>(window);
    return true;
}

CMessageReflector::CMessageReflector(QObject* parent) { SubclassWindow(parent, false); }

bool CMessageReflector::ProcessWindowMessage(unsigned message, quintptr wParam, qintptr lParam, qintptr& result)
{
    if (message == ReflectorQueryMessage()) {
        result = reinterpret_cast<qintptr>(this);
        return true;
    }
    QObject* child = nullptr;
    const auto* item = reinterpret_cast<const OwnerItemRecord*>(lParam);
    switch (message) {
    case msg::kWmDrawItem:
        if (item && item->controlId != 0)
            child = item->item;
        break;
    case msg::kWmMeasureItem:
    case msg::kWmDeleteItem:
    case msg::kWmCompareItem:
        if (item && item->controlId != 0)
            child = GetDlgItem(GetWindow(), static_cast<int>(item->controlId));
        break;
    case msg::kWmNotify:
        if (const auto* header = reinterpret_cast<const NotifyHeader*>(lParam))
            child = header->sender;
        break;
    case msg::kWmCommand:
    case msg::kWmVKeyToItem:
    case msg::kWmCharToItem:
    case msg::kWmHScroll:
    case msg::kWmVScroll:
        child = reinterpret_cast<QObject*>(lParam);
        break;
    case msg::kWmParentNotify: {
        // The low word is the event, and for events other than create and destroy the high word is
        // a control id: wParam 0x00050201 gives event 0x0201 and looks up child 5.
        const unsigned event = wParam & 0xFFFF;
        if (event == msg::kWmCreate || event == msg::kWmDestroy)
            child = reinterpret_cast<QObject*>(lParam);
        else
            child = GetDlgItem(GetWindow(), static_cast<int>((wParam >> 16) & 0xFFFF));
        break;
    }
    default:
        if (message >= msg::kWmCtlColorMsgBox && message <= msg::kWmCtlColorStatic)
            child = reinterpret_cast<QObject*>(lParam);
        break;
    }
    // With no child to tell, the base method still has to run, since it answers this reflector's
    // own unhook message.
    if (!child)
        return CSubclassWnd2::ProcessWindowMessage(message, wParam, lParam, result);
    // The record can live on the stack because SendMessage returns only after delivery. If no hook
    // on the child takes it, handled stays 0 and the message goes on to the parent as usual.
    ReflectionRecord record{message + kReflectedOffset, wParam, lParam, 0};
    result = SendMessage(child, ReflectedNotifyMessage(), 0, reinterpret_cast<qintptr>(&record));
    return record.handled != 0;
}

void CMessageReflector::OnFinalMessage() { delete this; }
