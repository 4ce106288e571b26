#include "talvane/uikit/LogEdit.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimerEvent>

using namespace talvane;

CEditLog::CEditLog(QPlainTextEdit* edit, unsigned interval) : m_interval(interval) { SetEditCtrl(edit); }

CEditLog::~CEditLog() { Detach(); }

QPlainTextEdit* CEditLog::EditCtrl() const
{
    std::lock_guard lock(m_lock);
    return m_edit;
}

bool CEditLog::SetEditCtrl(QPlainTextEdit* edit)
{
    if (EditCtrl())
        Detach();
    if (!edit || !SubclassWindow(edit))
        return false;
    // No text limit: the log grows as long as the read goes on.
    edit->setMaximumBlockCount(0);
    std::lock_guard lock(m_lock);
    m_edit = edit;
    // A flush posted to another control never arrives here.
    m_posted = false;
    return true;
}

void CEditLog::Detach()
{
    QPlainTextEdit* edit = nullptr;
    {
        std::lock_guard lock(m_lock);
        edit = m_edit;
        m_edit = nullptr;
        m_posted = false;
    }
    if (edit && m_timer != 0)
        edit->killTimer(m_timer);
    m_timer = 0;
    if (GetWindow())
        UnsubclassWindow();
}

void CEditLog::OnFinalMessage()
{
    // The control is gone: what is added from now on stays pending.
    std::lock_guard lock(m_lock);
    m_edit = nullptr;
    m_posted = false;
    m_timer = 0;
}

void CEditLog::AddText(const char16_t* text, bool post, bool convertLineFeeds)
{
    if (!text)
        return;
    std::lock_guard lock(m_lock);
    for (const char16_t* c = text; *c; ++c) {
        if (*c == u'\n' && convertLineFeeds && (m_pending.empty() || m_pending.back() != u'\r'))
            m_pending += u'\r';
        m_pending += *c;
    }
    if (!post || m_posted || !m_edit)
        return;
    m_posted = true;
    // Posting only queues an event, so it may happen under the lock; that
    // keeps the control from being detached between the test and the post.
    PostMessage(m_edit, kFlushMessage);
}

void CEditLog::AddText(const char* text, bool post, bool convertLineFeeds)
{
    if (!text)
        return;
    const QString wide = QString::fromUtf8(text);
    AddText(reinterpret_cast<const char16_t*>(wide.utf16()), post, convertLineFeeds);
}

std::u16string CEditLog::PendingText() const
{
    std::lock_guard lock(m_lock);
    return m_pending;
}

bool CEditLog::FlushPosted() const
{
    std::lock_guard lock(m_lock);
    return m_posted;
}

namespace {

// The text as the control holds it: CR LF and a lone CR end a line like LF.
QString controlText(const std::u16string& text)
{
    QString result = QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return result;
}

int endPosition(QPlainTextEdit* edit)
{
    QTextCursor end(edit->document());
    end.movePosition(QTextCursor::End);
    return end.position();
}

} // namespace

void CEditLog::Insert(QPlainTextEdit* edit, const std::u16string& text, bool keepPlace)
{
    if (!keepPlace) {
        QTextCursor cursor = edit->textCursor();
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(controlText(text));
        edit->setTextCursor(cursor);
        edit->verticalScrollBar()->setValue(edit->verticalScrollBar()->maximum());
        return;
    }
    // The user is looking at older lines: insert at the end behind a still
    // screen and put the selection and the first visible line back.
    edit->setUpdatesEnabled(false);
    const QTextCursor saved = edit->textCursor();
    const int anchor = saved.anchor();
    const int position = saved.position();
    const int firstLine = edit->verticalScrollBar()->value();
    const int horizontal = edit->horizontalScrollBar()->value();
    QTextCursor end(edit->document());
    end.movePosition(QTextCursor::End);
    end.insertText(controlText(text));
    QTextCursor restored(edit->document());
    restored.setPosition(anchor);
    restored.setPosition(position, QTextCursor::KeepAnchor);
    edit->setTextCursor(restored);
    edit->verticalScrollBar()->setValue(firstLine);
    edit->horizontalScrollBar()->setValue(horizontal);
    edit->setUpdatesEnabled(true);
}

bool CEditLog::Flush(bool force)
{
    std::u16string text;
    QPlainTextEdit* edit = nullptr;
    {
        std::lock_guard lock(m_lock);
        text = m_pending;
        m_posted = false;
        edit = m_edit;
    }
    if (!edit)
        return false;
    const QTextCursor cursor = edit->textCursor();
    const int length = endPosition(edit);
    const bool caretAtEnd = cursor.anchor() == length && cursor.position() == length;
    bool keepPlace = true;
    if (caretAtEnd) {
        const QScrollBar* bar = edit->verticalScrollBar();
        keepPlace = bar->value() < bar->maximum();
    }
    if (keepPlace && !force)
        return false;
    if (!text.empty())
        Insert(edit, text, keepPlace);
    // Text added meanwhile stays pending.
    std::lock_guard lock(m_lock);
    m_pending.erase(0, text.size());
    return true;
}

bool CEditLog::ProcessWindowMessage(unsigned message, quintptr wParam, qintptr lParam, qintptr& result)
{
    if (message == kFlushMessage) {
        QPlainTextEdit* edit = EditCtrl();
        if (!Flush(false) && m_timer == 0 && edit)
            m_timer = edit->startTimer(static_cast<int>(m_interval));
        result = 0;
        return true;
    }
    return CSubclassWnd2::ProcessWindowMessage(message, wParam, lParam, result);
}

bool CEditLog::ProcessEvent(QEvent* event)
{
    if (event->type() != QEvent::Timer)
        return false;
    auto* timer = static_cast<QTimerEvent*>(event);
    if (m_timer == 0 || timer->timerId() != m_timer)
        return false;
    if (Flush(true)) {
        if (QPlainTextEdit* edit = EditCtrl())
            edit->killTimer(m_timer);
        m_timer = 0;
    }
    return true;
}
