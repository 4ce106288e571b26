/*
 * Checks hooks that see a window's messages before the window does. Hooks on one window form a
 * chain, entered at the one hooked last; a hook that returns true ends the walk, otherwise the
 * message goes on down to the window's own MessageMap. For child controls, a reflector on the
 * parent sends their notifications back to them under a shifted message number. The helper classes
 * record what passes, so the tests can compare order and answers.
 */
#include "talvane/uikit/SubclassWnd.h"

#include <QTest>
#include <QWidget>

using namespace talvane;

namespace {

constexpr unsigned kProbe = msg::kWmUser + 40;

// Records the hooks a message passed, in order; answers kProbe when told to.
class RecordingHook : public CSubclassWnd2
{
public:
    // The trail is held by reference and shared by the hooks of a test, so it must outlive them.
    // The name doubles as the answer of a hook that takes the probe.
    RecordingHook(std::vector<int>& trail, int name, bool take = false) : m_trail(trail), m_name(name), m_take(take) { }
    int finals = 0;
    // Once false it stays false, so one check at the end covers every probe the hook saw.
    bool sawCurrent = true;

protected:
    bool ProcessWindowMessage(unsigned message, quintptr w, qintptr l, qintptr& result) override
    {
        if (message == kProbe) {
            m_trail.push_back(m_name);
            // While a message is being handled, GetCurrentMessage must describe that very message.
            sawCurrent = sawCurrent && GetCurrentMessage() && GetCurrentMessage()->message == kProbe;
            if (m_take)
                result = m_name;
            // False passes the probe to the next hook, and the result is then left unset.
            return m_take;
        }
        return CSubclassWnd2::ProcessWindowMessage(message, w, l, result);
    }
    void OnFinalMessage() override { ++finals; }

private:
    std::vector<int>& m_trail;
    int m_name;
    bool m_take;
};

// A child control that handles the notifications reflected to it.
class ReflectedChild : public CSubclassWnd2
{
public:
    std::vector<unsigned> seen;
    // Cleared by a test to let the child see a notification and still decline it.
    bool take = true;

protected:
    bool ProcessWindowMessage(unsigned message, quintptr w, qintptr l, qintptr& result) override
    {
        // Reflected messages arrive as the original number plus kReflectedOffset; anything outside
        // this range goes to the base class.
        if (message > kReflectedOffset && message <= kReflectedOffset + msg::kWmParentNotify) {
            seen.push_back(message);
            // Written even when the child declines, which shows that the result counts only
            // together with a true return.
            result = 77;
            return take;
        }
        return CSubclassWnd2::ProcessWindowMessage(message, w, l, result);
    }
};

// A window that answers the probe itself (the end of the chain).
class Window : public QWidget
{
public:
    using QWidget::QWidget;
    MessageMap messages;
    // The map comes first; events it does not take get QWidget's normal handling.
    bool event(QEvent* e) override { return messages.dispatch(e) || QWidget::event(e); }
};

}

class SubclassWndTest : public QObject
{
    Q_OBJECT
private slots:
    void hooksChainAndUnhookFromAnyPlace()
    {
        Window window;
        std::vector<int> trail;
        // The window records itself as 0 and answers -5, so both the end of the chain and the way
        // back of the answer can be seen.
        window.messages.on(kProbe, [&](quintptr, qintptr) {
            trail.push_back(0);
            return qintptr(-5);
        });
        // Declared after the window, so they are destroyed while it still exists; the next test
        // covers the opposite order.
        RecordingHook one(trail, 1), two(trail, 2), three(trail, 3);
        QVERIFY(one.SubclassWindow(&window));
        QVERIFY(two.SubclassWindow(&window));
        QVERIFY(three.SubclassWindow(&window));
        QVERIFY(!one.SubclassWindow(&window)); // already hooked
        QVERIFY(!RecordingHook(trail, 9).SubclassWindow(nullptr));
        QCOMPARE(SendMessage(&window, kProbe), qintptr(-5));
        QCOMPARE(trail, (std::vector<int>{3, 2, 1, 0})); // last hooked sees it first
        QVERIFY(one.sawCurrent && two.sawCurrent && three.sawCurrent);
        QCOMPARE(one.GetCurrentMessage(), nullptr); // none outside handling

        trail.clear();
        // Unhooking returns the window as a number, or 0 if there was none. The neighbours must be
        // joined up again, hence 3, 1, 0 below.
        QCOMPARE(two.UnsubclassWindow(), reinterpret_cast<qintptr>(&window)); // from the middle
        QCOMPARE(two.GetWindow(), nullptr);
        QCOMPARE(two.UnsubclassWindow(), qintptr(0)); // no longer hooked
        SendMessage(&window, kProbe);
        QCOMPARE(trail, (std::vector<int>{3, 1, 0}));

        trail.clear();
        QCOMPARE(three.UnsubclassWindow(), reinterpret_cast<qintptr>(&window)); // the outermost
        SendMessage(&window, kProbe);
        QCOMPARE(trail, (std::vector<int>{1, 0}));
        QVERIFY(two.SubclassWindow(&window)); // hooks again, outermost now
        trail.clear();
        SendMessage(&window, kProbe);
        QCOMPARE(trail, (std::vector<int>{2, 1, 0}));
    }

    void aHandledMessageStopsAndADestroyedWindowEndsEveryHook()
    {
        std::vector<int> trail;
        // These outlive the window in the inner block, so its destruction has to unhook them.
        RecordingHook inner(trail, 1), outer(trail, 2, true);
        {
            Window window;
            QVERIFY(inner.SubclassWindow(&window));
            QVERIFY(outer.SubclassWindow(&window));
            // The outer hook takes the probe and answers with its name, so neither the inner hook
            // nor the window sees it.
            QCOMPARE(SendMessage(&window, kProbe), qintptr(2));
            QCOMPARE(trail, (std::vector<int>{2}));
        }
        // Exactly one final message each, including for the hook that was not outermost.
        QCOMPARE(inner.finals, 1);
        QCOMPARE(outer.finals, 1);
        QCOMPARE(inner.GetWindow(), nullptr);
        QCOMPARE(outer.GetWindow(), nullptr);
        QCOMPARE(outer.UnsubclassWindow(), qintptr(0));
    }

    void childrenShareOneReflectorAndHandleTheirOwnNotifications()
    {
        Window dialog;
        auto* editA = new QWidget(&dialog);
        auto* editB = new QWidget(&dialog);
        SetControlId(editA, 101);
        SetControlId(editB, 102);
        ReflectedChild a, b;
        QVERIFY(a.SubclassWindow(editA, true));
        // Asks the parent for its reflector. The same non-zero answer after the second child is
        // hooked shows that no second one was made.
        const qintptr reflector = SendMessage(&dialog, ReflectorQueryMessage());
        QVERIFY(reflector != 0);
        QVERIFY(b.SubclassWindow(editB, true));
        QCOMPARE(SendMessage(&dialog, ReflectorQueryMessage()), reflector); // shared

        // Counter and answer in one: the value returned tells how many messages the parent has
        // handled itself, while 77 means a child did.
        int parentSaw = 0;
        dialog.messages.on(msg::kWmCommand, [&](quintptr, qintptr) { return qintptr(++parentSaw); });
        dialog.messages.on(msg::kWmNotify, [&](quintptr, qintptr) { return qintptr(++parentSaw); });
        dialog.messages.on(msg::kWmDrawItem, [&](quintptr, qintptr) { return qintptr(++parentSaw); });

        // A command from the child goes back to it.
        QCOMPARE(SendMessage(&dialog, msg::kWmCommand, 101, reinterpret_cast<qintptr>(editA)), qintptr(77));
        NotifyHeader header{editB, 102, -106};
        QCOMPARE(SendMessage(&dialog, msg::kWmNotify, 102, reinterpret_cast<qintptr>(&header)), qintptr(77));
        // Carries no window, so the child must be found by its control id, 101.
        OwnerItemRecord measure{1, 101, nullptr};
        QCOMPARE(SendMessage(&dialog, msg::kWmMeasureItem, 101, reinterpret_cast<qintptr>(&measure)), qintptr(77));
        QCOMPARE(SendMessage(&dialog, msg::kWmCtlColorStatic, 0, reinterpret_cast<qintptr>(editB)), qintptr(77));
        QCOMPARE(a.seen,
            (std::vector<unsigned>{msg::kWmCommand + kReflectedOffset, msg::kWmMeasureItem + kReflectedOffset}));
        QCOMPARE(b.seen,
            (std::vector<unsigned>{msg::kWmNotify + kReflectedOffset, msg::kWmCtlColorStatic + kReflectedOffset}));
        QCOMPARE(parentSaw, 0);

        // A menu command (lParam 0) and an owner-drawn menu item (id 0) stay with the parent.
        QCOMPARE(SendMessage(&dialog, msg::kWmCommand, 5, 0), qintptr(1));
        // Names editA, yet the id 0 keeps the item with the parent.
        OwnerItemRecord menuItem{1, 0, editA};
        QCOMPARE(SendMessage(&dialog, msg::kWmDrawItem, 0, reinterpret_cast<qintptr>(&menuItem)), qintptr(2));
        // A child that does not handle it: the parent's own handling runs.
        a.take = false;
        QCOMPARE(SendMessage(&dialog, msg::kWmCommand, 101, reinterpret_cast<qintptr>(editA)), qintptr(3));
        // The declined command was still offered to the child: two entries from before and this
        // one.
        QCOMPARE(a.seen.size(), std::size_t(3));
    }
};

int RunSubclassWndTest(int argc, char** argv)
{
    SubclassWndTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "SubclassWndTest.moc"
