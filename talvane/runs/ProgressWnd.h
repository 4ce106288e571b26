// The simulation progress window: the run's text, the phase, the simulated
// day and date, a bar with the percentage in the caption, and Abort. The
// engine runs on a worker thread and reports through
// SimulationProgressCallback; the reports reach the window through the
// window thread's event queue, and the callback answers with the abort flag
// at once, so the engine stops soon after Abort or Esc.
#pragma once

#include "talvane/runs/ProgressTexts.h"

#include <QString>
#include <QWidget>

#include <atomic>
#include <mutex>

class QLabel;
class QProgressBar;
class QPushButton;

class CProgressWnd : public QWidget
{
    Q_OBJECT
public:
    // Control ids.
    static constexpr int kAbortId = 10;
    static constexpr int kLineOneId = 11;
    static constexpr int kBarId = 12;
    static constexpr int kDayId = 13;
    static constexpr int kDateId = 14;
    static constexpr int kLineZeroId = 15;

    CProgressWnd(QWidget* parent, const char* caption, bool smooth, const char* lineZeroText);
    ~CProgressWnd() override;

    void SetRange(int lower, int upper, int step);
    // The previous position.
    int SetPos(int pos);
    int OffsetPos(int n);
    int StepIt();
    // Lines 0 and 1; other lines change nothing and give line - 1.
    int SetText(int line, const QString& text);
    // Lets the window thread's events run while the run lasts.
    void PeekAndPump(bool cancelOnEscape);
    // Abort: sets the abort flag and shows "Aborting Simulation" at once.
    void OnCancel();
    bool Cancelled() const { return m_abort.load(); }

    // One progress report (any thread): the abort flag.
    int Report(int phase, int dayKind, int month, int day, int year);

    // What the window shows.
    QString CaptionText() const;
    QString LineText(int line) const;
    QString DayText() const;
    QString DateText() const;
    int Position() const { return m_position; }
    int ShownPercent() const { return m_shownPercent; }
    int BarValue() const;
    int BarMaximum() const;
    // How often a static text was written (texts are written only on change).
    int TextWrites() const { return m_textWrites; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void applyPending();
    void setStatic(QLabel* label, const QString& text);

    QString m_caption;
    QString m_lineZero;
    QLabel* m_lines[2] = {nullptr, nullptr};
    QLabel* m_day = nullptr;
    QLabel* m_date = nullptr;
    QProgressBar* m_bar = nullptr;
    QPushButton* m_abortButton = nullptr;
    int m_lower = 0;
    int m_upper = 100;
    int m_step = 1;
    int m_position = 0;
    int m_shownPercent = -1;
    int m_textWrites = 0;
    std::atomic<bool> m_abort{false};

    // Reports waiting for the window thread.
    std::mutex m_mutex;
    talvane::runs::ProgressTexts m_pending;
    std::string m_phaseText;
    int m_pendingAdvance = 0;
    bool m_havePending = false;
    std::atomic<bool> m_posted{false};
};

namespace talvane::runs {
// The window of the run in progress (null between runs).
void PublishProgressWindow(CProgressWnd* window);
CProgressWnd* PublishedProgressWindow();
} // namespace talvane::runs

// The engine's progress callback: 1 when no window is published, else the
// window's abort flag (non-zero asks the engine to stop).
extern "C" int SimulationProgressCallback(int phase, int dayKind, int month, int day, int year);
