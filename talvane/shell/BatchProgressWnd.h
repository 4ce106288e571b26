#pragma once
// The status window of a long operation that keeps a log: a caption with the
// percentage done, a status label, a read-only log box, a progress bar and an
// Abort button. LogBatchProgress is the one road by which the operation adds
// a timestamped line to the current window's box and log file, advances the
// bar and lets the program breathe; it answers whether the user aborted.
//
// The operation runs on the GUI thread: while the window processes events it
// is application-modal, so no command of another window can start a second
// operation under the running one. Escape pressed in any window of the
// program during a log call aborts.

#include <QElapsedTimer>
#include <QString>
#include <QWidget>

#include <cstdio>
#include <string>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace talvane::shell {

// Control ids of the window.
inline constexpr int kIdBatchAbort = 20;
inline constexpr int kIdBatchStatus = 21;
inline constexpr int kIdBatchProgress = 22;
inline constexpr int kIdBatchLog = 23;
// With the scroll flag the newest lines of this many stay in view.
inline constexpr int kBatchLogVisibleLines = 28;

} // namespace talvane::shell

class CBatchProgressWnd : public QWidget
{
    Q_OBJECT
public:
    // parent null: the application's main window. An empty log path writes no
    // file; otherwise the file is made empty now.
    CBatchProgressWnd(QWidget* parent, const QString& title, bool smooth, const QString& statusText,
        const std::string& logPath, const QString& abortText);
    ~CBatchProgressWnd() override;

    bool Create(QWidget* parent, const QString& title, bool smooth);
    void SetProgressRange(int lower, int upper, int step);
    // Answers the previous position.
    int SetPos(int position);
    int StepProgress(int steps);
    void EnableAbort(bool enable);
    void OnAbort();
    // Processes pending events until none is left or the user aborted; with
    // escapeAborts an Escape key pressed in any window aborts, with
    // focusedOnly only events of this window and its children are handled.
    void PeekAndPump(bool escapeAborts, bool focusedOnly);

    // Adds the line (with its time stamp when those are on) to the log text,
    // the log box and the log file; the one logging step of LogBatchProgress.
    void AppendLogLine(const std::string& text);

    bool Aborted() const { return m_abort; }
    int Position() const { return m_position; }
    int Percent() const { return m_percent; }
    const std::string& LogText() const { return m_logText; }
    const std::string& LogPath() const { return m_logPath; }
    QString Title() const { return m_title; }
    void SetScrollFlag(bool scroll) { m_scroll = scroll; }
    void SetTimestamps(bool on) { m_timestamps = on; }
    bool LogFileOpen() const { return m_logFile != nullptr; }

    QLabel* StatusLabel() const { return m_statusLabel; }
    QPlainTextEdit* LogBox() const { return m_logBox; }
    QProgressBar* ProgressBar() const { return m_progress; }
    QPushButton* AbortButton() const { return m_abortButton; }

    // The current window of LogBatchProgress (null for none).
    static void SetCurrent(CBatchProgressWnd* wnd);
    static CBatchProgressWnd* Current();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    int ScaleW(int units) const;
    int ScaleH(int units) const;

    int m_abort = 0;
    int m_position = 0;
    int m_percent = 0;
    int m_step = 1;
    int m_upper = 100;
    int m_lower = 0;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_abortButton = nullptr;
    QString m_title = QStringLiteral("Progress");
    QString m_statusText;
    QLabel* m_statusLabel = nullptr;
    std::string m_logPath;
    QPlainTextEdit* m_logBox = nullptr;
    std::string m_logText;
    std::string m_abortText;
    bool m_scroll = false;
    bool m_timestamps = true;
    std::FILE* m_logFile = nullptr;
    bool m_escapeAborts = false;
    bool m_pumping = false;
    QElapsedTimer m_pumpClock;
};

// Logs the text (none when empty), steps the current window's progress and
// processes pending events: the abort flag (non-zero: abort), 1 without a
// current window.
int LogBatchProgress(const std::string& text, int steps);
