/*
 * Shows a run's progress and carries the user's wish to stop back to the engine.
 * SimulationProgressCallback finds the window through g_published and calls Report, which stores
 * the texts under a mutex and has applyPending put them into the labels and the bar on the
 * window's own thread. Abort, Esc and closing the window all end in OnCancel, which sets a flag
 * that later reports return. The window has to be published before the engine reports, because the
 * callback answers 1 without one.
 */
#include "talvane/runs/ProgressWnd.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>

namespace {

std::atomic<CProgressWnd*> g_published{nullptr};

// The window's width in average characters, and the indent of lines 2 and 3.
constexpr int kWidthChars = 57;
constexpr int kIndentChars = 7;

} // namespace

namespace talvane::runs {
void PublishProgressWindow(CProgressWnd* window) { g_published.store(window); }
CProgressWnd* PublishedProgressWindow() { return g_published.load(); }
} // namespace talvane::runs

// The signature has no room for a context pointer, hence the published window. The pointer is not
// owning, so the window must outlive a Report still running through it.
extern "C" int SimulationProgressCallback(int phase, int dayKind, int month, int day, int year)
{
    CProgressWnd* window = g_published.load();
    if (!window)
        return 1;
    return window->Report(phase, dayKind, month, day, year);
}

CProgressWnd::CProgressWnd(QWidget* parent, const char* caption, bool smooth, const char* lineZeroText)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_caption(caption && *caption ? QString::fromUtf8(caption) : QStringLiteral("Progress")),
      m_lineZero(QString::fromUtf8(lineZeroText ? lineZeroText : ""))
{
    setObjectName(QStringLiteral("CProgressWnd"));
    setWindowTitle(m_caption);
    // The run owns the program while it lasts: no command of another window
    // can start a second run or close the project under it.
    setWindowModality(Qt::ApplicationModal);
    setCursor(Qt::BusyCursor);

    auto* grid = new QGridLayout(this);
    const int indent = fontMetrics().averageCharWidth() * kIndentChars;
    for (int line = 0; line < 2; ++line) {
        m_lines[line] = new QLabel(this);
        m_lines[line]->setObjectName(QStringLiteral("static%1").arg(line == 0 ? kLineZeroId : kLineOneId));
    }
    m_day = new QLabel(this);
    m_day->setObjectName(QStringLiteral("static%1").arg(kDayId));
    m_day->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_day->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("MMMMMMMMMMM")));
    m_date = new QLabel(this);
    m_date->setObjectName(QStringLiteral("static%1").arg(kDateId));
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("bar%1").arg(kBarId));
    m_bar->setTextVisible(!smooth);
    m_abortButton = new QPushButton(tr("Abort"), this);
    m_abortButton->setObjectName(QStringLiteral("button%1").arg(kAbortId));
    grid->addWidget(m_lines[0], 0, 0, 1, 3);
    grid->addWidget(m_lines[1], 1, 1, 1, 2);
    grid->addWidget(m_day, 2, 1);
    grid->addWidget(m_date, 2, 2);
    grid->addWidget(m_bar, 3, 0, 1, 2);
    grid->addWidget(m_abortButton, 3, 2, Qt::AlignRight);
    grid->setColumnMinimumWidth(0, indent);
    grid->setColumnStretch(2, 1);
    setMinimumWidth(fontMetrics().averageCharWidth() * kWidthChars);
    connect(m_abortButton, &QPushButton::clicked, this, &CProgressWnd::OnCancel);
    SetText(0, m_lineZero);
    // The size has to be final before the move, which centres the window on the parent by its own
    // rectangle.
    adjustSize();
    if (parent) {
        const QRect frame = parent->window()->geometry();
        move(frame.center() - rect().center());
    }
    show();
}

CProgressWnd::~CProgressWnd()
{
    // Never leave a published window behind.
    CProgressWnd* self = this;
    // Clears the pointer only if it still names this window, so a window published later is left
    // in place.
    g_published.compare_exchange_strong(self, nullptr);
}

void CProgressWnd::SetRange(int lower, int upper, int step)
{
    m_lower = lower;
    m_upper = upper;
    m_step = step;
    m_bar->setRange(lower, std::max(lower, upper));
}

// Keeps pos unclamped in m_position and rewrites the caption just when the whole percentage
// changes. In a range of 0 to 10239, position 500 gives 50000 / 10239 = 4; the product is taken in
// long long so that it cannot overflow. m_shownPercent starts at -1, so the first call sets the
// caption even at 0 percent.
int CProgressWnd::SetPos(int pos)
{
    const int previous = m_position;
    m_position = pos;
    const int percent =
        m_lower < m_upper ? static_cast<int>(static_cast<long long>(pos) * 100 / (m_upper - m_lower)) : 0;
    if (percent != m_shownPercent) {
        m_shownPercent = percent;
        setWindowTitle(QStringLiteral("%1 [%2%]").arg(m_caption).arg(percent));
    }
    // Past the upper bound the bar stays full.
    m_bar->setValue(std::clamp(pos, m_bar->minimum(), m_bar->maximum()));
    return previous;
}

int CProgressWnd::OffsetPos(int n) { return SetPos(m_position + n); }

int CProgressWnd::StepIt() { return SetPos(m_position + m_step); }

void CProgressWnd::setStatic(QLabel* label, const QString& text)
{
    if (label->text() == text)
        return;
    label->setText(text);
    ++m_textWrites;
}

int CProgressWnd::SetText(int line, const QString& text)
{
    if (line < 0 || line > 1)
        return line - 1;
    setStatic(m_lines[line], text);
    return line;
}

// Once the abort flag is set no events are pumped, so the Report made by OnCancel does not start
// another nested round of event processing.
void CProgressWnd::PeekAndPump(bool cancelOnEscape)
{
    Q_UNUSED(cancelOnEscape); // Esc reaches keyPressEvent while events run
    if (!m_abort.load())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void CProgressWnd::OnCancel()
{
    m_abort.store(true);
    Report(talvane::runs::kPhaseAborting, 0, 0, 0, 0);
}

int CProgressWnd::Report(int phase, int dayKind, int month, int day, int year)
{
    if (m_abort.load())
        phase = talvane::runs::kPhaseAborting;
    {
        // The newest texts replace older ones, but advances add up: three HVAC reports before the
        // window catches up move the bar by 60. The lock ends before applyPending is called below,
        // since that locks the same non-recursive mutex.
        std::lock_guard lock(m_mutex);
        m_pending = talvane::runs::ProgressTextsFor(phase, dayKind, month, day, year, m_phaseText);
        m_phaseText = m_pending.phase;
        m_pendingAdvance += m_pending.advance;
        m_havePending = true;
    }
    if (QThread::currentThread() == thread()) {
        applyPending();
        PeekAndPump(true);
    } else if (!m_posted.exchange(true)) {
        // m_posted lets a burst of worker reports share one queued call instead of filling the
        // event queue.
        QMetaObject::invokeMethod(this, &CProgressWnd::applyPending, Qt::QueuedConnection);
    }
    return m_abort.load() ? 1 : 0;
}

void CProgressWnd::applyPending()
{
    talvane::runs::ProgressTexts texts;
    int advance = 0;
    {
        std::lock_guard lock(m_mutex);
        // Cleared under the lock that takes the pending report. A worker that stores a report
        // afterwards posts a new call; one that stored it just before may post a call that finds
        // nothing, which the check below ends.
        m_posted.store(false);
        if (!m_havePending)
            return;
        texts = m_pending;
        advance = m_pendingAdvance;
        m_pendingAdvance = 0;
        m_havePending = false;
    }
    SetText(0, m_lineZero);
    SetText(1, QString::fromStdString(texts.phase));
    setStatic(m_day, QString::fromStdString(texts.day));
    setStatic(m_date, QString::fromStdString(texts.date));
    OffsetPos(advance);
}

void CProgressWnd::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        OnCancel();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CProgressWnd::closeEvent(QCloseEvent* event)
{
    // Closing the window asks the run to stop; the window stays until it has.
    event->ignore();
    OnCancel();
}

QString CProgressWnd::CaptionText() const { return windowTitle(); }
QString CProgressWnd::LineText(int line) const { return line == 0 || line == 1 ? m_lines[line]->text() : QString(); }
QString CProgressWnd::DayText() const { return m_day->text(); }
QString CProgressWnd::DateText() const { return m_date->text(); }
int CProgressWnd::BarValue() const { return m_bar->value(); }
int CProgressWnd::BarMaximum() const { return m_bar->maximum(); }
