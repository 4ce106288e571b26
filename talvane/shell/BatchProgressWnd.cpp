/*
 * Shows a modal window for a long-running operation, with a status line, a scrolling log, a
 * progress bar and an Abort button, and can copy the log to a file. The operation runs on the GUI
 * thread and calls LogBatchProgress, which finds the window through a static pointer, adds a line,
 * steps the bar and briefly runs the event loop so that the window can repaint and take input.
 * Escape, the button or a close request just sets a flag; the operation stops by checking the
 * returned value. SetCurrent must name a window before LogBatchProgress can reach it.
 */
#include "talvane/shell/BatchProgressWnd.h"

#include "talvane/shell/MainFrame.h"
#include "talvane/shell/QV2App.h"
#include "talvane/uikit/ScreenMetrics.h"
#include "talvane/uikit/WindowMessage.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>

#include <cmath>
#include <ctime>

using namespace talvane;
using namespace talvane::shell;

namespace {

// Not an owning pointer: SetCurrent stores it and the destructor clears it.
CBatchProgressWnd* s_current = nullptr;
constexpr qint64 kPumpIntervalMs = 20;

// The line as logged: the local time "%m/%d/%y @ %H:%M -- " or one blank,
// the text and a line end.
std::string stampedLine(const std::string& text, bool timestamps)
{
    std::string line = " ";
    if (timestamps) {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        // The formatted stamp takes 20 characters plus the terminator, so 64 bytes leave ample
        // room.
        char stamp[64];
        std::strftime(stamp, sizeof stamp, "%m/%d/%y @ %H:%M -- ", &local);
        line = stamp;
    }
    return line + text + "\r\n";
}

// Without an application object there is no owner, and Create then makes a parentless window.
QWidget* defaultOwner()
{
    CQV2App* app = GetQV2App();
    return app ? static_cast<QWidget*>(app->MainFrame()) : nullptr;
}

// The type is tested first because the cast to QKeyEvent is valid just for key events; both
// accepted types carry one.
bool isEscape(const QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    return static_cast<const QKeyEvent*>(event)->key() == Qt::Key_Escape;
}

} // namespace

CBatchProgressWnd::CBatchProgressWnd(QWidget* parent, const QString& title, bool smooth, const QString& statusText,
    const std::string& logPath, const QString& abortText)
    : QWidget(nullptr), m_title(title), m_statusText(statusText), m_logPath(logPath),
      m_abortText(abortText.toStdString())
{
    // The file holds this operation's lines only: it starts empty, stays
    // open and is flushed line by line, so a crash loses no logged line.
    if (!m_logPath.empty())
        m_logFile = std::fopen(m_logPath.c_str(), "wb");
    // The base was built without a parent; Create attaches the owner together with the window
    // flags.
    Create(parent, title, smooth);
}

CBatchProgressWnd::~CBatchProgressWnd()
{
    // Clearing the pointer here keeps LogBatchProgress from reaching a destroyed window. The test
    // leaves it alone when another window has become current.
    if (s_current == this)
        s_current = nullptr;
    if (m_logFile)
        std::fclose(m_logFile);
}

// Layout units equal pixels when the average character is 7 wide. At width 8, 520 units give 520 *
// 8 / 7 = 594 pixels, rounded down.
int CBatchProgressWnd::ScaleW(int units) const { return units * GetScreenTextMetrics().averageCharWidth / 7; }

int CBatchProgressWnd::ScaleH(int units) const { return units * GetScreenTextMetrics().textHeight / 16; }

bool CBatchProgressWnd::Create(QWidget* parent, const QString& title, bool smooth)
{
    QWidget* owner = parent ? parent : defaultOwner();
    // Passing the flags makes this a top-level window despite its parent. setParent also hides the
    // widget, so show() has to come later.
    setParent(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Modality takes effect when the window is shown, so it must be set before show(). It blocks
    // input to the application's other windows.
    setWindowModality(Qt::ApplicationModal);
    setCursor(Qt::BusyCursor);
    setAutoFillBackground(true);
    QPalette face = palette();
    face.setColor(QPalette::Window, face.color(QPalette::Button));
    setPalette(face);
    m_title = title;
    setWindowTitle(title);

    const QFont normal = GetAppFont(kFontStyleNormal);
    // Falls back to measuring the font itself when the stored height is zero or negative.
    const int fontHeight =
        GetAppFontHeight(kFontStyleNormal) > 0 ? GetAppFontHeight(kFontStyleNormal) : QFontMetrics(normal).height();
    const int textHeight = GetScreenTextMetrics().textHeight;
    const int caption = style()->pixelMetric(QStyle::PM_TitleBarHeight);
    // With a caption of 30 and a text height of 16, 30 - 19.04 + 0.49 truncates to 11, and adding
    // 563 gives 574. Less the caption that is 544, which beats the minimum of 540 as the client
    // height.
    const int windowHeight = static_cast<int>(std::trunc(caption - 1.19 * textHeight + 0.49)) + ScaleH(563);
    setFixedSize(ScaleW(520), std::max(ScaleH(540), windowHeight - caption));

    // Takes edges in layout units, not a size: 440 to 500 becomes a width of ScaleW(60).
    const auto place = [this](QWidget* w, int left, int top, int right, int bottom) {
        w->setGeometry(ScaleW(left), ScaleH(top), ScaleW(right - left), ScaleH(bottom - top));
    };
    m_statusLabel = new QLabel(m_statusText, this);
    m_statusLabel->setTextFormat(Qt::PlainText);
    m_statusLabel->setWordWrap(false);
    m_statusLabel->setFont(normal);
    SetControlId(m_statusLabel, kIdBatchStatus);
    m_statusLabel->setGeometry(ScaleW(15), ScaleH(15), ScaleW(285), std::max(fontHeight + 2, ScaleH(fontHeight + 2)));

    m_logBox = new QPlainTextEdit(this);
    m_logBox->setReadOnly(true);
    m_logBox->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_logBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_logBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_logBox->setFont(normal);
    SetControlId(m_logBox, kIdBatchLog);
    place(m_logBox, 15, fontHeight + 20, 500, 490);

    m_progress = new QProgressBar(this);
    m_progress->setTextVisible(false);
    m_progress->setRange(m_lower, m_upper);
    if (smooth)
        m_progress->setProperty("smooth", true);
    SetControlId(m_progress, kIdBatchProgress);
    place(m_progress, 15, 507, 430, 524);

    m_abortButton = new QPushButton(tr("Abort"), this);
    m_abortButton->setFont(normal);
    m_abortButton->setAutoDefault(false);
    SetControlId(m_abortButton, kIdBatchAbort);
    place(m_abortButton, 440, 505, 500, 526);
    connect(m_abortButton, &QPushButton::clicked, this, &CBatchProgressWnd::OnAbort);

    // Centres on the owner's frame if the owner is visible, otherwise on the usable area of the
    // screen.
    if (const QScreen* screen = owner && owner->screen() ? owner->screen() : QGuiApplication::primaryScreen()) {
        const QRect area = owner && owner->isVisible() ? owner->frameGeometry() : screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    show();
    return m_statusLabel && m_logBox && m_progress && m_abortButton;
}

void CBatchProgressWnd::SetProgressRange(int lower, int upper, int step)
{
    m_lower = lower;
    m_upper = upper;
    m_step = step;
    // The bar never gets an upper bound below its lower one, while m_upper keeps the value as
    // given; SetPos treats such a range as 0 percent.
    if (m_progress)
        m_progress->setRange(lower, std::max(lower, upper));
}

// Returns the position held before the call. m_position keeps the value unclamped, so later steps
// count from the true position even when the bar is at its end.
int CBatchProgressWnd::SetPos(int position)
{
    const int previous = m_position;
    m_position = position;
    if (!m_progress)
        return previous;
    // The product is widened to 64 bits so that a large position cannot overflow. With a range of
    // 0 to 300, position 50 gives 5000 / 300 = 16 percent; an empty range avoids dividing by zero.
    const int percent =
        m_upper > m_lower ? static_cast<int>(static_cast<long long>(position) * 100 / (m_upper - m_lower)) : 0;
    // Many steps can fall within the same percent, so the title is rebuilt just when the number
    // changes.
    if (percent != m_percent) {
        m_percent = percent;
        setWindowTitle(QStringLiteral("%1 [%2%]").arg(m_title).arg(percent));
    }
    m_progress->setValue(std::clamp(position, m_progress->minimum(), m_progress->maximum()));
    return previous;
}

// Moves by m_step for each step: from 10, with m_step 2, three steps reach 16. A count of zero or
// less moves nothing, so a caller can log without progress.
int CBatchProgressWnd::StepProgress(int steps)
{
    if (steps > 0 && m_progress)
        SetPos(m_position + m_step * steps);
    return m_position;
}

void CBatchProgressWnd::EnableAbort(bool enable)
{
    if (m_abortButton)
        m_abortButton->setEnabled(enable);
}

void CBatchProgressWnd::OnAbort()
{
    // Nothing is interrupted here; the flag is set before the log line is written, and the
    // operation must poll it.
    m_abort = 1;
    if (!m_abortText.empty())
        AppendLogLine(m_abortText);
}

void CBatchProgressWnd::AppendLogLine(const std::string& text)
{
    const std::string line = stampedLine(text, m_timestamps);
    // Without a log file, because no path was given or the open failed, the line still goes to
    // m_logText and the box.
    if (m_logFile) {
        std::fwrite(line.data(), 1, line.size(), m_logFile);
        std::fflush(m_logFile);
    }
    m_logText += line;
    if (!m_logBox)
        return;
    // The box shows the lines without their carriage returns.
    QString shown = QString::fromStdString(line);
    shown.remove(QLatin1Char('\r'));
    // appendPlainText starts a new paragraph by itself, so a line end left in place would show as
    // an extra blank line.
    if (shown.endsWith(QLatin1Char('\n')))
        shown.chop(1);
    m_logBox->appendPlainText(shown);
    QScrollBar* bar = m_logBox->verticalScrollBar();
    // The scroll bar of a QPlainTextEdit counts lines, so this value is the index of the top
    // visible line. It stays 0 until there are more than kBatchLogVisibleLines lines.
    if (m_scroll) {
        const int lines = m_logBox->document()->blockCount();
        bar->setValue(lines > kBatchLogVisibleLines ? lines - kBatchLogVisibleLines : 0);
    } else {
        bar->setValue(bar->maximum());
    }
}

bool CBatchProgressWnd::eventFilter(QObject* watched, QEvent* event)
{
    // Active just while PeekAndPump runs with escapeAborts set. Returning true consumes the key
    // before its target sees it; once an abort is pending, keys pass through.
    if (m_escapeAborts && !m_abort && isEscape(event)) {
        OnAbort();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void CBatchProgressWnd::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        OnAbort();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CBatchProgressWnd::closeEvent(QCloseEvent* event)
{
    // The window goes with its operation; closing it asks to abort.
    event->ignore();
    if (!m_abort)
        OnAbort();
}

void CBatchProgressWnd::PeekAndPump(bool escapeAborts, bool focusedOnly)
{
    // Handlers run by processEvents may log and so come back here; m_pumping stops that nesting.
    // After an abort the operation is left to unwind without further pumping.
    if (m_pumping || m_abort)
        return;
    // An operation logs thousands of lines a second: the window takes input
    // and repaints at most every kPumpIntervalMs, which no one notices and
    // which keeps the operation from waiting on its own window.
    if (m_pumpClock.isValid() && m_pumpClock.elapsed() < kPumpIntervalMs)
        return;
    m_pumpClock.start();
    if (focusedOnly && !isActiveWindow())
        activateWindow();
    m_pumping = true;
    m_escapeAborts = escapeAborts;
    // The filter sees the key events of every window; with focusedOnly, input
    // meant for other windows is dropped while the operation runs.
    qApp->installEventFilter(this);
    // Runs the events already pending and returns, so control goes back to the operation. The
    // filter is installed around this call alone, and both flags are reset after it.
    QCoreApplication::processEvents(focusedOnly ? QEventLoop::ExcludeUserInputEvents : QEventLoop::AllEvents);
    qApp->removeEventFilter(this);
    m_escapeAborts = false;
    m_pumping = false;
}

void CBatchProgressWnd::SetCurrent(CBatchProgressWnd* wnd) { s_current = wnd; }

CBatchProgressWnd* CBatchProgressWnd::Current() { return s_current; }

// Returns 1 to stop and 0 to go on; without a current window the answer is 1 as well. An empty
// text logs nothing but still steps and pumps.
int LogBatchProgress(const std::string& text, int steps)
{
    CBatchProgressWnd* wnd = CBatchProgressWnd::Current();
    if (!wnd)
        return 1;
    if (!text.empty())
        wnd->AppendLogLine(text);
    wnd->StepProgress(steps);
    // Pumping comes after the line and the step, so a repaint shows both, and before Aborted() is
    // read, so an Escape handled now is reported by this same call.
    wnd->PeekAndPump(true, false);
    return wnd->Aborted() ? 1 : 0;
}
