#pragma once
// The log edit: turns a plain text edit into a log to which text can be
// appended from any thread. Text is collected in a buffer under a lock and
// handed to the control on its own thread through one posted message. While
// the user looks at older lines (the caret or a selection is not at the end,
// or the view is scrolled up) the append waits for the deferral timer and is
// then made without disturbing the user's selection and scroll position.

#include "talvane/uikit/SubclassWnd.h"

#include <QPlainTextEdit>

#include <mutex>
#include <string>

class CEditLog : public CSubclassWnd2
{
public:
    // The flush message posted to the control.
    static constexpr unsigned kFlushMessage = talvane::msg::kWmUser + 500;

    // The edit may be null and be given later with SetEditCtrl.
    CEditLog(QPlainTextEdit* edit, unsigned interval);
    ~CEditLog() override;

    // Attaches the control (detaching any other first) and lifts its text
    // limit; false when there is no control to attach.
    bool SetEditCtrl(QPlainTextEdit* edit);
    QPlainTextEdit* EditCtrl() const;

    // Appends text from any thread; a null text does nothing. With
    // convertLineFeeds every line feed not already preceded by a carriage
    // return gets one (the control shows CR LF as one line break). With
    // post, when no flush is on its way and a control is attached, one flush
    // message is posted to the control.
    virtual void AddText(const char16_t* text, bool post, bool convertLineFeeds);
    // The same for 8-bit text (taken as UTF-8).
    void AddText(const char* text, bool post, bool convertLineFeeds);

    // Puts the pending text into the control, on the control's thread:
    // at once when the user is at the end; otherwise only when forced, then
    // keeping the selection and the first visible line. True when the
    // pending text went in.
    bool Flush(bool force);

    // The text not yet in the control, whether a flush message is
    // outstanding, whether the deferral timer runs.
    std::u16string PendingText() const;
    bool FlushPosted() const;
    bool TimerRunning() const { return m_timer != 0; }
    unsigned Interval() const { return m_interval; }

protected:
    bool ProcessWindowMessage(unsigned message, quintptr wParam, qintptr lParam, qintptr& result) override;
    bool ProcessEvent(QEvent* event) override;
    void OnFinalMessage() override;

private:
    void Detach();
    void Insert(QPlainTextEdit* edit, const std::u16string& text, bool keepPlace);

    // The attached control: read by AddText on any thread, so kept under the
    // lock; the control itself is touched only on its own thread.
    QPlainTextEdit* m_edit = nullptr;
    int m_timer = 0; // the running deferral timer of the control, 0 when none
    unsigned m_interval = 0;
    mutable std::mutex m_lock;
    bool m_posted = false;
    std::u16string m_pending;
};
