#pragma once
// Window subclassing: an ordinary object hooks an existing window, sees its
// messages first, handles some and passes the rest on. Several objects may
// hook one window in a chain (the last hooked sees a message first) and any of
// them may unhook at any time, also from the middle of the chain.
//
// CMessageReflector hooks a parent window and sends the notifications the
// parent receives about a child (commands, notifications, owner-draw calls,
// colour queries, scrolling) back to that child as a reflected notification,
// so a hooked child control can handle its own notifications.
//
// Built on the window-message dispatcher: hooks are event filters, messages
// are WindowMessage events; the three control messages are registered by name.

#include "talvane/uikit/WindowMessage.h"

#include <QPointer>

#include <memory>

namespace talvane {

// The unhook message: wParam 0, lParam the hook to remove; answers the window
// it was hooked to, or 0.
unsigned UnhookMessage();
// The reflected notification: lParam points to a ReflectionRecord; answers the
// child's result.
unsigned ReflectedNotifyMessage();
// The reflector query: answers the window's CMessageReflector, or 0.
unsigned ReflectorQueryMessage();

// Offset of a reflected message from the message the parent received.
inline constexpr unsigned kReflectedOffset = 0x2000;

struct ReflectionRecord
{
    unsigned message = 0; // the received message + kReflectedOffset
    quintptr wParam = 0;
    qintptr lParam = 0;
    std::int32_t handled = 0; // set by the child's hook
};

// The leading fields of the owner-draw, measure, delete and compare records
// that WM_DRAWITEM, WM_MEASUREITEM, WM_DELETEITEM and WM_COMPAREITEM point to.
struct OwnerItemRecord
{
    unsigned controlType = 0;
    unsigned controlId = 0; // 0 for menu items
    QObject* item = nullptr;
};

// The message a hook is handling.
struct CurrentMessage
{
    QObject* window = nullptr;
    unsigned message = 0;
    quintptr wParam = 0;
    qintptr lParam = 0;
};

}

class CSubclassWnd2
{
public:
    CSubclassWnd2();
    // Unhooks when still hooked.
    virtual ~CSubclassWnd2();
    CSubclassWnd2(const CSubclassWnd2&) = delete;
    CSubclassWnd2& operator=(const CSubclassWnd2&) = delete;

    // Hooks the window; false when this object already hooks one or there is
    // no window. With reflect, a child window's parent gets a reflector (one
    // per parent, made when it has none yet).
    bool SubclassWindow(QObject* window, bool reflect = false);
    // Sends the unhook message for this object; answers the window it was
    // hooked to, or 0.
    qintptr UnsubclassWindow();

    QObject* GetWindow() const { return m_window; }
    // The message being handled, or null outside handling.
    const talvane::CurrentMessage* GetCurrentMessage() const { return m_current; }

protected:
    // True when the message was handled; result is then the answer.
    virtual bool ProcessWindowMessage(unsigned message, quintptr wParam, qintptr lParam, qintptr& result);
    // The window's other events (keys, paint, ...): true when taken.
    virtual bool ProcessEvent(QEvent*) { return false; }
    // Called after the window's last message (its destruction).
    virtual void OnFinalMessage() { }

private:
    class Filter;
    friend class Filter;
    bool Dispatch(QObject* watched, QEvent* event);
    void WindowDestroyed();

    std::unique_ptr<Filter> m_filter;
    const talvane::CurrentMessage* m_current = nullptr;
    QPointer<QObject> m_window;
    QMetaObject::Connection m_destroyed;
};

class CMessageReflector : public CSubclassWnd2
{
public:
    // Made with new for a parent window; deletes itself when the parent goes.
    explicit CMessageReflector(QObject* parent);

protected:
    bool ProcessWindowMessage(unsigned message, quintptr wParam, qintptr lParam, qintptr& result) override;
    void OnFinalMessage() override;
};
