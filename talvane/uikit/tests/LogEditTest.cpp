/*
 * Checks how CEditLog brings text into a QPlainTextEdit. AddText gathers text as pending and posts
 * one flush message, and the flush runs when the test processes events. If the user has a
 * selection or has scrolled up, the flush is put off to a timer. Tests get their control from
 * makeEdit, which keeps it in m_edit, and cleanup destroys it after the test's own log has gone.
 * Checks placed before processEvents therefore see the pending state, those after it the control's
 * text.
 */
#include "talvane/uikit/LogEdit.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QThread>

#include <memory>

using namespace talvane;

namespace {

// Counts the flush messages that reach a control.
class FlushCounter : public QObject
{
public:
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        // from() gives null for an event that is no window message, so the pointer is tested
        // before the message number is read.
        if (const WindowMessage* m = WindowMessage::from(event); m && m->message() == CEditLog::kFlushMessage)
            ++count;
        // False lets the flush go on to the log's own hook; true would swallow it and the text
        // would stay pending.
        return false;
    }
};

QString lines(int from, int to)
{
    QString text;
    for (int i = from; i <= to; ++i)
        text += QStringLiteral("line %1\n").arg(i);
    return text;
}

} // namespace

class LogEditTest : public QObject
{
    Q_OBJECT

private:
    // Owns the control. A test may reset it early to see how a log behaves once its control is
    // gone.
    std::unique_ptr<QPlainTextEdit> m_edit;
    FlushCounter m_counter;

    // The returned pointer is borrowed: it is valid until the next makeEdit, a reset of m_edit, or
    // cleanup.
    QPlainTextEdit* makeEdit()
    {
        m_edit = std::make_unique<QPlainTextEdit>();
        m_edit->setReadOnly(true);
        // Kept low so that a few dozen lines overflow it and the scroll bar has a range to move
        // in.
        m_edit->resize(300, 120);
        m_edit->show();
        return m_edit.get();
    }

    // Counts the flush messages of the control from now on (installed after
    // the log hooked it, so it sees them first).
    void countFlushes(QPlainTextEdit* edit)
    {
        // The counter is shared by the tests, so counts from an earlier one must be dropped.
        m_counter.count = 0;
        edit->installEventFilter(&m_counter);
    }

private slots:
    void cleanup() { m_edit.reset(); }

    // Three additions before events run must cost one message and one document change, not three
    // of each.
    void joinedTextArrivesInOneFlush()
    {
        QPlainTextEdit* edit = makeEdit();
        CEditLog log(edit, 500);
        countFlushes(edit);
        QSignalSpy changes(edit->document(), &QTextDocument::contentsChanged);
        log.AddText("one ", true, false);
        log.AddText("two ", true, false);
        log.AddText("three", true, false);
        QVERIFY(log.FlushPosted());
        QCOMPARE(edit->toPlainText(), QString());
        QCoreApplication::processEvents();
        QCOMPARE(m_counter.count, 1);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(edit->toPlainText(), QStringLiteral("one two three"));
        QVERIFY(log.PendingText().empty());
        QVERIFY(!log.FlushPosted());
        QVERIFY(!log.TimerRunning());
    }

    // The worker adds while this thread keeps flushing, so additions and flushes interleave. Size,
    // first and last entry together show that nothing was lost or split.
    void textFromAnotherThread()
    {
        QPlainTextEdit* edit = makeEdit();
        CEditLog log(edit, 500);
        std::unique_ptr<QThread> worker(QThread::create([&log] {
            for (int i = 0; i < 200; ++i)
                log.AddText(QStringLiteral("%1\n").arg(i).toUtf8().constData(), true, true);
        }));
        worker->start();
        while (!worker->wait(1))
            QCoreApplication::processEvents();
        // The worker may post its last flush after the loop's final round, so events run once
        // more.
        QCoreApplication::processEvents();
        // The text ends in a line break, which would otherwise count as a 201st, empty entry.
        const QStringList got = edit->toPlainText().split('\n', Qt::SkipEmptyParts);
        QCOMPARE(got.size(), 200);
        QCOMPARE(got.front(), QStringLiteral("0"));
        QCOMPARE(got.back(), QStringLiteral("199"));
    }

    void lineFeedConversion_data()
    {
        QTest::addColumn<bool>("convert");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("pending");
        QTest::newRow("converted") << true << "a\nb"
                                   << "a\r\nb";
        QTest::newRow("already CR LF") << true << "a\r\nb\n"
                                       << "a\r\nb\r\n";
        QTest::newRow("left as given") << false << "a\nb"
                                       << "a\nb";
    }
    // Each row is checked twice: first the raw pending text, where the carriage returns can be
    // seen, then the control's text after a direct Flush that needs no event loop.
    void lineFeedConversion()
    {
        QFETCH(bool, convert);
        QFETCH(QString, input);
        QFETCH(QString, pending);
        // No control attached: the text stays pending as converted.
        CEditLog log(nullptr, 500);
        log.AddText(input.toUtf8().constData(), true, convert);
        QCOMPARE(QString::fromStdU16String(log.PendingText()), pending);
        // In the control CR LF is one line break.
        QPlainTextEdit* edit = makeEdit();
        QVERIFY(log.SetEditCtrl(edit));
        QVERIFY(log.Flush(false));
        QCOMPARE(edit->toPlainText(), QString(input).remove('\r'));
        // One block more than there are line feeds: "a\r\nb\n" has two, so three blocks, the last
        // one empty.
        QCOMPARE(edit->document()->blockCount(), QString(input).remove('\r').count('\n') + 1);
    }

    void nullTextAndNoControl()
    {
        QPlainTextEdit* edit = makeEdit();
        CEditLog log(edit, 500);
        countFlushes(edit);
        // The casts pick the char and char16_t overloads; a bare nullptr would be ambiguous
        // between them.
        log.AddText(static_cast<const char*>(nullptr), true, true);
        log.AddText(static_cast<const char16_t*>(nullptr), true, true);
        QVERIFY(!log.FlushPosted());
        QCoreApplication::processEvents();
        QCOMPARE(m_counter.count, 0);
        QVERIFY(log.PendingText().empty());

        // Before any control is attached, and after the control went, text
        // stays pending and nothing is posted.
        CEditLog detached(nullptr, 500);
        detached.AddText("kept", true, false);
        QVERIFY(!detached.FlushPosted());
        QCOMPARE(QString::fromStdU16String(detached.PendingText()), QStringLiteral("kept"));
        // Destroys the control under a living log, which must notice this and go back to keeping
        // text pending.
        m_edit.reset();
        log.AddText("after", true, false);
        QVERIFY(!log.FlushPosted());
        QCOMPARE(QString::fromStdU16String(log.PendingText()), QStringLiteral("after"));
        QPlainTextEdit* next = makeEdit();
        QVERIFY(log.SetEditCtrl(next));
        // The flush carries the kept text ahead of the new, hence "after!".
        log.AddText("!", true, false);
        QCoreApplication::processEvents();
        QCOMPARE(next->toPlainText(), QStringLiteral("after!"));
    }

    void followsWhenCaretAtEnd()
    {
        QPlainTextEdit* edit = makeEdit();
        CEditLog log(edit, 500);
        log.AddText(lines(1, 50).toUtf8().constData(), true, true);
        QCoreApplication::processEvents();
        QScrollBar* bar = edit->verticalScrollBar();
        // Without overflow, value and maximum would both be 0 and the next check would prove
        // nothing.
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), bar->maximum());
        log.AddText(lines(51, 80).toUtf8().constData(), true, true);
        QCoreApplication::processEvents();
        QVERIFY(edit->toPlainText().endsWith(QStringLiteral("line 80\n")));
        QCOMPARE(bar->value(), bar->maximum());
        // characterCount includes the final block separator, so the last caret position is one
        // less.
        QCOMPARE(edit->textCursor().position(), edit->document()->characterCount() - 1);
        QVERIFY(!log.TimerRunning());
    }

    void keepsSelectionAndFirstLine()
    {
        QPlainTextEdit* edit = makeEdit();
        // (the wait long enough that a loaded machine still sees it put off)
        CEditLog log(edit, 500);
        log.AddText(lines(1, 60).toUtf8().constData(), true, true);
        QCoreApplication::processEvents();
        // The user scrolls up and selects backwards in the middle (the caret
        // at the selection's start).
        QTextCursor selection(edit->document());
        selection.setPosition(120);
        // The anchor stays at 120 and the caret moves back to 100. Both are checked later, so a
        // flush that restores the selection the wrong way round is caught.
        selection.setPosition(100, QTextCursor::KeepAnchor);
        edit->setTextCursor(selection);
        QScrollBar* bar = edit->verticalScrollBar();
        // Done after setTextCursor, which scrolls to the caret and would undo this position.
        bar->setValue(10);
        const QString before = edit->toPlainText();

        log.AddText(lines(61, 90).toUtf8().constData(), true, true);
        QCoreApplication::processEvents();
        // Put off: nothing yet, the timer runs.
        QCOMPARE(edit->toPlainText(), before);
        QVERIFY(log.TimerRunning());
        // Runs events until the timer has stopped. The selection is still there, so the wait ends
        // with the text being appended anyway and the user's view put back.
        QTRY_VERIFY_WITH_TIMEOUT(!log.TimerRunning(), 10000);
        QCOMPARE(edit->toPlainText(), before + lines(61, 90));
        QCOMPARE(edit->textCursor().anchor(), 120);
        QCOMPARE(edit->textCursor().position(), 100);
        QCOMPARE(bar->value(), 10);
        QVERIFY(log.PendingText().empty());
    }

    void scrolledUpWithCaretAtEndWaits()
    {
        QPlainTextEdit* edit = makeEdit();
        // (the wait long enough that a loaded machine still sees it put off)
        CEditLog log(edit, 500);
        log.AddText(lines(1, 60).toUtf8().constData(), true, true);
        QCoreApplication::processEvents();
        QScrollBar* bar = edit->verticalScrollBar();
        // Moves only the view. The caret stays at the end, so being scrolled up must be enough to
        // put the flush off.
        bar->setValue(0);
        log.AddText("more\n", true, true);
        QCoreApplication::processEvents();
        QVERIFY(!edit->toPlainText().endsWith(QStringLiteral("more\n")));
        QTRY_VERIFY_WITH_TIMEOUT(edit->toPlainText().endsWith(QStringLiteral("more\n")), 10000);
        QCOMPARE(bar->value(), 0);
    }
};

// The tests show widgets, so this main has to create a full QApplication.
QTEST_MAIN(LogEditTest)
#include "LogEditTest.moc"
