/*
 * Checks window messages carried as Qt events. SendMessage runs the receiver's handler at once and
 * returns its answer, while PostMessage only queues the message until the receiver's events are
 * processed. Receiver offers each event to its MessageMap before QObject.
 */
#include "talvane/uikit/WindowMessage.h"

#include <QCoreApplication>
#include <QTest>

using namespace talvane;

namespace {

class Receiver : public QObject
{
public:
    MessageMap messages;
    bool event(QEvent* e) override { return messages.dispatch(e) || QObject::event(e); }
};

}

class WindowMessageTest : public QObject
{
    Q_OBJECT
private slots:
    void sendAnswersFromTheHandler()
    {
        Receiver r;
        quintptr seenW = 0;
        qintptr seenL = 0;
        r.messages.on(msg::kWmUser + 7, [&](quintptr w, qintptr l) {
            seenW = w;
            seenL = l;
            return qintptr(-1);
        });
        // A negative lParam and answer show that the sign survives the trip.
        QCOMPARE(SendMessage(&r, msg::kWmUser + 7, 3, -4), qintptr(-1));
        QCOMPARE(seenW, quintptr(3));
        QCOMPARE(seenL, qintptr(-4));
        // A message without handler, or no receiver, answers 0.
        QCOMPARE(SendMessage(&r, msg::kWmUser + 8), qintptr(0));
        QCOMPARE(SendMessage(nullptr, msg::kWmUser + 7), qintptr(0));
    }

    void postIsQueuedUntilEventsRun()
    {
        Receiver r;
        int calls = 0;
        r.messages.on(msg::kWmApp + 1, [&](quintptr, qintptr) { return qintptr(++calls); });
        QVERIFY(PostMessage(&r, msg::kWmApp + 1));
        QCOMPARE(calls, 0);
        // Delivers the queued events of this receiver only, without a running event loop.
        QCoreApplication::sendPostedEvents(&r);
        QCOMPARE(calls, 1);
        QVERIFY(!PostMessage(nullptr, msg::kWmApp + 1));
    }

    void otherEventsAreNotTaken()
    {
        MessageMap map;
        QEvent e(QEvent::User);
        QVERIFY(!map.dispatch(&e));
        QVERIFY(WindowMessage::from(&e) == nullptr);
    }
};

// No widgets are involved, so an application object without GUI is enough.
QTEST_GUILESS_MAIN(WindowMessageTest)
#include "WindowMessageTest.moc"
