/*
 * Shows the progress of a BDL read and lets the user pause or abort it. The reader's messages
 * enter through the static LogBDLMessage, which passes them to the window set by SetCurrent, so
 * that call has to come first. LogMessage then updates the counts and labels, writes the log file
 * and the details box, moves the bar, processes pending events and may hold the reader in a timed
 * Pause. Buttons, check boxes, Esc and closing the window mostly just change members such as
 * m_aborted, m_ticks and m_holdOpen, which LogMessage and Pause test once events have been
 * processed. An abort therefore reaches the reader as a return value of 1.
 */
#include "talvane/shell/OpenProgressWnd.h"

#include "common/ProgramSettings.h"
#include "talvane/services/GlobalIDs.h"
#include "talvane/services/SharedDisplay.h"
#include "talvane/shell/MainFrame.h"
#include "talvane/shell/QV2App.h"
#include "talvane/uikit/LogEdit.h"

#include "platform/tamsel32/Tamsel32.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <cstdarg>
#include <cstring>

using namespace talvane;
using namespace talvane::shell;

namespace {

// The settings section in which the three check boxes keep their state between runs.
constexpr const char* kPreferences = "preferences";
constexpr const char* kAborting = "Aborting...";
constexpr const char* kInitializing = "Initializing...";
constexpr const char* kFinalProcessing = "Performing Final Processing";
constexpr const char* kProcessing = "Processing ";
constexpr const char* kLogTitle = "BDL Load File Log";
// The details box's deferral interval, in milliseconds.
constexpr unsigned kDetailsLogInterval = 500;
// The longest message and further texts taken from an error record.
constexpr std::size_t kMaxErrorMessage = 1024;
constexpr std::size_t kMaxErrorText = 100;
// Messages shorter than this leave an empty first line in the message area.
constexpr std::size_t kShortMessage = 88;

// The window that receives the reader's messages. It is not owned here; the destructor clears it
// when that window goes.
COpenProgressWnd* s_current = nullptr;
// The last line a component was read on. It is kept outside the window, so CurrentLine() still
// answers after the window is gone.
long s_currentLine = 0;

void realSleep(int milliseconds)
{
    // Waits without freezing the window: events keep being processed (the
    // window is application-modal, so only its own controls take input).
    QEventLoop loop;
    // The timer fires inside the loop started below, so the wait lasts at least this long even
    // when no other event arrives.
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// Holds the replaceable wait that Pause uses between ticks. It is returned by reference so that
// SetSleepFunction can assign to it.
COpenProgressWnd::SleepFunction& sleepFunction()
{
    static COpenProgressWnd::SleepFunction sleep = realSleep;
    return sleep;
}

// The text cut to its limit, without trailing blanks; without leading ones
// too unless keepIndent (the marker line under an input line keeps its place).
std::string trimmed(const char* text, std::size_t limit, bool keepIndent = false)
{
    // A null pointer counts as empty text. The cut comes before the trimming, so leading blanks
    // use up part of the limit: with limit 4, "  abcdef" becomes "  ab" and then "ab".
    std::string s(text ? text : "");
    if (s.size() > limit)
        s.resize(limit);
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    // The text has a non-blank character at this point, so the search for the last one always
    // finds a position.
    if (keepIndent)
        return s.substr(0, s.find_last_not_of(" \t\r\n") + 1);
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

// The model's current error record: its message, the input line it was
// found on and the marker under it.
bool readModelErrorRecord(BDLErrorRecord& record)
{
    const BDLExpErrorStruct* error = BDLExpGetErrorStruct();
    if (!error)
        return false;
    // The field's size bounds each copy, so a text that fills its field without a terminating null
    // is not read beyond it.
    record.message.assign(error->message, strnlen(error->message, sizeof(error->message)));
    record.text1.assign(error->inputLine, strnlen(error->inputLine, sizeof(error->inputLine)));
    record.text2.assign(error->underline, strnlen(error->underline, sizeof(error->underline)));
    return true;
}

// Where LogMessage gets the details of an error or warning; SetErrorRecordReader replaces it
// through the reference returned here.
BDLErrorRecordReader& errorRecordReader()
{
    static BDLErrorRecordReader reader = readModelErrorRecord;
    return reader;
}

// Formats in two passes: the first measures the text, the second writes it into a string of
// exactly that size, so no fixed buffer can cut a long message.
std::string format(const char* pattern, ...)
{
    va_list args;
    va_start(args, pattern);
    va_list copy;
    // vsnprintf uses up the argument list it is given, so measuring works on a copy and leaves the
    // original for the second pass.
    va_copy(copy, args);
    const int size = std::vsnprintf(nullptr, 0, pattern, copy);
    va_end(copy);
    // A negative size reports a formatting error and gives an empty string. The terminating null
    // written by the second pass lands on the string's own terminator.
    std::string text(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
    if (size > 0)
        std::vsnprintf(text.data(), text.size() + 1, pattern, args);
    va_end(args);
    return text;
}

// The display name of a component: its type's name and, when it has one, its
// own name.
std::string componentDisplayName(int command, int symbol)
{
    const char* type = GetComponentTypeName(command);
    std::string name = type ? type : "";
    if (symbol != 0) {
        // Symbol 0 means the component has no name of its own; a null or empty name is left out
        // too. Otherwise the result reads "type:  name".
        const char* own = BDLExpSymbolIndexToName(symbol);
        if (own && *own) {
            name += ":  ";
            name += own;
        }
    }
    return name;
}

// The owner used when the caller gives no parent: the main frame, or none when there is no
// application object.
QWidget* defaultOwner()
{
    CQV2App* app = GetQV2App();
    return app ? app->MainFrame() : nullptr;
}

} // namespace

COpenProgressWnd::COpenProgressWnd(QWidget* parent, bool smooth, const std::string& logFile)
    : QWidget(parent ? parent : defaultOwner(), Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_logFileName(logFile)
{
    // Mode "wb" empties an existing log and keeps the "\r\n" line ends as written. If the file
    // can't be opened, m_logFile stays null and WriteLog does nothing.
    if (!logFile.empty())
        m_logFile = std::fopen(logFile.c_str(), "wb");
    setWindowTitle(m_title);
    setAttribute(Qt::WA_DeleteOnClose, false);
    // While it processes events inside the read, nothing else takes input.
    setWindowModality(Qt::ApplicationModal);
    setCursor(Qt::BusyCursor);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    resize(390, 130);

    // A second way to the same handlers as the clicks connected in CreateControls: the control ID
    // is in the low 16 bits of wParam. The result is 0 for a known command and 1 for any other.
    m_messages.on(msg::kWmCommand, [this](quintptr wParam, qintptr) -> qintptr {
        switch (static_cast<int>(wParam & 0xFFFF)) {
        case kIdProgressAbort:
            OnAbort();
            return 0;
        case kIdProgressShowDetails:
            OnShowDetails();
            return 0;
        case kIdProgressPauseErrors:
            OnPauseOnErrors();
            return 0;
        case kIdProgressPauseWarnings:
            OnPauseOnWarnings();
            return 0;
        case kIdProgressContinue:
            OnContinue();
            return 0;
        default:
            return 1;
        }
    });

    // The controls must exist before their states are set, and m_showDetails must be loaded before
    // LayoutWindow, which decides by it whether the details box is shown.
    CreateControls(smooth);
    m_showDetails = GetINIInt(kPreferences, "ShowBDLReadDetails", 0) != 0;
    m_pauseOnErrors = GetINIInt(kPreferences, "PauseOnBDLErrors", 1) != 0;
    m_pauseOnWarnings = GetINIInt(kPreferences, "PauseOnBDLWarnings", 0) != 0;
    // The boxes are connected to clicked, which setChecked does not emit, so loading the settings
    // doesn't run the handlers that would flip them again.
    m_showDetailsBox->setChecked(m_showDetails);
    m_pauseErrorsBox->setChecked(m_pauseOnErrors);
    m_pauseWarningsBox->setChecked(m_pauseOnWarnings);
    LayoutWindow();
    ShowWithoutActivating();
}

COpenProgressWnd::~COpenProgressWnd()
{
    // Clears the pointer just for its own window, so destroying an older window leaves a newer
    // current one in place.
    if (s_current == this)
        s_current = nullptr;
    // The log goes before its control.
    m_log.reset();
    if (m_logFile)
        std::fclose(m_logFile);
}

void COpenProgressWnd::SetSleepFunction(SleepFunction sleep)
{
    // An empty function restores the real wait, because calling an empty std::function in Pause
    // would throw.
    sleepFunction() = sleep ? std::move(sleep) : SleepFunction(realSleep);
}

void COpenProgressWnd::SetErrorRecordReader(BDLErrorRecordReader reader)
{
    errorRecordReader() = reader ? std::move(reader) : BDLErrorRecordReader(readModelErrorRecord);
}

// Passing null, or the window that is already current, keeps the line count.
void COpenProgressWnd::SetCurrent(COpenProgressWnd* wnd)
{
    // A new read counts its lines from the start.
    if (wnd && wnd != s_current)
        s_currentLine = 0;
    s_current = wnd;
}

COpenProgressWnd* COpenProgressWnd::Current() { return s_current; }

long COpenProgressWnd::CurrentLine() { return s_currentLine; }

void COpenProgressWnd::CreateControls(bool smooth)
{
    // The window's font comes first: the fixed font's pixel size and the fallback bold font are
    // derived from it, and so are the sizes in LayoutWindow.
    if (const QFont* normal = ::GetAppFont(kAppFontNormal))
        setFont(*normal);
    m_fixedFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    m_fixedFont.setFamilies({QStringLiteral("Courier New"), m_fixedFont.family()});
    m_fixedFont.setStyleHint(QFont::Monospace);
    // A cell of one text line of the window's font: the message area's three
    // lines and the details box's lines stay readable at any screen size.
    m_fixedFont.setPixelSize(std::max(8, QFontMetrics(font()).height()));

    auto label = [this](int id, bool wrap) {
        auto* l = new QLabel(this);
        // Plain text keeps characters such as "<" in component names and input lines from being
        // taken for markup.
        l->setTextFormat(Qt::PlainText);
        l->setWordWrap(wrap);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        SetControlId(l, id);
        return l;
    };
    m_status = label(kIdProgressStatus, false);
    m_processing = label(kIdProgressProcessing, false);
    m_message = label(kIdProgressMessage, true);
    m_message->setFont(m_fixedFont);

    auto check = [this](int id, const char* text, void (COpenProgressWnd::*command)()) {
        // By the time clicked arrives, the box has already changed its mark; the handler flips the
        // matching member and sets the box to agree with it.
        auto* box = new QCheckBox(QString::fromUtf8(text), this);
        SetControlId(box, id);
        connect(box, &QCheckBox::clicked, this, [this, command] { (this->*command)(); });
        return box;
    };
    m_showDetailsBox = check(kIdProgressShowDetails, "&Show Details", &COpenProgressWnd::OnShowDetails);
    m_pauseErrorsBox = check(kIdProgressPauseErrors, "&Pause On Errors", &COpenProgressWnd::OnPauseOnErrors);
    m_pauseWarningsBox = check(kIdProgressPauseWarnings, "&Pause On Warnings", &COpenProgressWnd::OnPauseOnWarnings);

    m_continue = new QPushButton(QStringLiteral("&Continue"), this);
    SetControlId(m_continue, kIdProgressContinue);
    if (const QFont* bold = ::GetAppFont(kAppFontBold))
        m_continue->setFont(*bold);
    else {
        QFont f = font();
        f.setBold(true);
        m_continue->setFont(f);
    }
    m_continue->hide();
    connect(m_continue, &QPushButton::clicked, this, &COpenProgressWnd::OnContinue);

    m_details = new QPlainTextEdit(this);
    SetControlId(m_details, kIdProgressDetails);
    m_details->setReadOnly(true);
    m_details->setFont(m_fixedFont);
    m_details->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_details->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_details->setFrameShape(QFrame::StyledPanel);
    // The log writes into m_details and so depends on it; the destructor releases it before the
    // child controls are deleted.
    m_log = std::make_unique<CEditLog>(m_details, kDetailsLogInterval);

    m_progress = new QProgressBar(this);
    SetControlId(m_progress, kIdProgressBar);
    m_progress->setTextVisible(false);
    m_progress->setRange(m_lower, m_upper);
    m_progress->setValue(m_lower);
    // A bar in steps shows its chunks; Qt's own bar is smooth already.
    if (!smooth)
        m_progress->setProperty("talvaneStepped", true);

    m_abort = new QPushButton(QStringLiteral("Abort"), this);
    SetControlId(m_abort, kIdProgressAbort);
    connect(m_abort, &QPushButton::clicked, this, &COpenProgressWnd::OnAbort);
}

// Scales horizontal units to the font: four units are one average letter width. If the 52 letters
// measure 364 pixels, 364 / 26 is 14, and (14 + 1) / 2 gives 7, so 15 units become 15 * 7 / 4 = 26
// pixels.
int COpenProgressWnd::DialogUnitsX(int units) const
{
    const QFontMetrics fm(font());
    static const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const int baseX = std::max(1, (fm.horizontalAdvance(alphabet) / 26 + 1) / 2);
    return units * baseX / 4;
}

// Eight vertical units are one text height: with a height of 16, 5 units are 10 pixels.
int COpenProgressWnd::DialogUnitsY(int units) const { return units * QFontMetrics(font()).height() / 8; }

// Places the rows from top to bottom, with y as the top of the next row, then fixes the window's
// size and centres it. It runs again when the details are switched or a message needs more height,
// so it must work from the current state alone.
void COpenProgressWnd::LayoutWindow()
{
    const QFontMetrics fm(font());
    const int textHeight = fm.height();
    const int line = textHeight + 2;
    // The margin also grows with the text height: 26 pixels stay 26 at a height of 16 and become
    // 32 at a height of 20.
    const int margin = DialogUnitsX(15) * textHeight / 16;
    const int top = DialogUnitsY(5);

    const int statusWidth = DialogUnitsX(320);
    const int processingX = margin + statusWidth + DialogUnitsX(15);
    const int right = processingX + DialogUnitsX(330);
    m_status->setGeometry(margin, top, statusWidth, line);
    m_processing->setGeometry(processingX, top, right - processingX, line);

    int y = top + line + 1;
    const int messageX = margin + DialogUnitsX(15);
    // Four lines of the message's own font at least, and as many as its
    // text takes: the last line (the processor's message) is never cut.
    const int messageHeight = std::max({4 * line, 4 * QFontMetrics(m_fixedFont).lineSpacing() + 2,
        m_message->text().isEmpty() ? 0 : m_message->heightForWidth(right - messageX)});
    m_message->setGeometry(messageX, y, right - messageX, messageHeight);
    y += messageHeight + DialogUnitsY(5);

    const int buttonHeight = line + DialogUnitsY(3);
    const int abortWidth = DialogUnitsX(65);
    m_abort->setGeometry(right - abortWidth, y, abortWidth, buttonHeight);
    m_progress->setGeometry(margin, y, right - abortWidth - DialogUnitsX(10) - margin, buttonHeight);
    y += buttonHeight + DialogUnitsY(5);

    m_showDetailsBox->setGeometry(margin, y, DialogUnitsX(100), buttonHeight);
    const int continueWidth = DialogUnitsX(130);
    m_continue->setGeometry(right - continueWidth, y, continueWidth, buttonHeight);
    const int warningsWidth = DialogUnitsX(140);
    // This row is placed from the right edge leftwards, and the Continue button's space stays
    // reserved while it is hidden, so the boxes don't move when a pause shows it.
    const int warningsX = right - continueWidth - DialogUnitsX(20) - warningsWidth;
    m_pauseWarningsBox->setGeometry(warningsX, y, warningsWidth, buttonHeight);
    const int errorsWidth = DialogUnitsX(120);
    m_pauseErrorsBox->setGeometry(warningsX - DialogUnitsX(15) - errorsWidth, y, errorsWidth, buttonHeight);
    y += buttonHeight;

    int height = y + margin;
    if (m_showDetails) {
        y += DialogUnitsY(10);
        const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
        const int screenHeight = screen ? screen->geometry().height() : 768;
        const int caption = style()->pixelMetric(QStyle::PM_TitleBarHeight);
        // The window may take up to 70 percent of the screen's height. On a screen of 1080 that is
        // 756; with 300 used above and a caption of 30, the details get 426.
        const int room = screenHeight * 7 / 10 - (y + margin) - caption;
        // The room can be small or even negative on a low screen, so four lines are the least
        // height whatever the limit says.
        const int detailsHeight = std::max(4 * line, std::min(DialogUnitsY(1000), room));
        m_details->setGeometry(margin, y, right - margin, detailsHeight);
        m_details->show();
        const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        const int fixedLine = QFontMetrics(m_fixedFont).lineSpacing();
        // How many whole lines fit above the horizontal scroll bar, and never fewer than one: (426
        // - 16) / 16 gives 25.
        m_detailsLines = std::max(1, (detailsHeight - scrollBar) / (fixedLine > 0 ? fixedLine : DialogUnitsY(14)));
        height = y + detailsHeight + margin;
    } else {
        m_details->hide();
    }
    // The size is fixed, so the user can't resize the window; each layout sets the new size before
    // centring by it.
    setFixedSize(right + margin, height);
    if (const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height / 2));
    }
}

void COpenProgressWnd::ShowWithoutActivating()
{
    if (isVisible())
        return;
    show();
    update();
}

void COpenProgressWnd::SetRange(int lower, int upper, int step)
{
    m_lower = lower;
    m_upper = upper;
    m_step = step;
    // The bar never gets an upper end below its lower one, while m_upper keeps the value given.
    m_progress->setRange(lower, std::max(lower, upper));
}

int COpenProgressWnd::SetPos(int pos)
{
    m_pos = pos;
    // The bar is held within its range, but m_pos and the return value keep the position as given.
    m_progress->setValue(std::clamp(pos, m_progress->minimum(), m_progress->maximum()));
    // The product is formed in 64 bits, so a large position can't overflow. With a range of 0 to
    // 4000, position 1000 gives 25; an empty range gives 0 instead of dividing by zero.
    const int percent =
        m_upper > m_lower ? static_cast<int>(static_cast<long long>(pos) * 100 / (m_upper - m_lower)) : 0;
    // The title changes only with the whole percentage, which spares a title update for nearly
    // every line of a long file.
    if (percent != m_lastPercent) {
        m_lastPercent = percent;
        setWindowTitle(QString::fromStdString(format("%s [%d%%]", m_title.toUtf8().constData(), percent)));
    }
    return m_pos;
}

void COpenProgressWnd::PumpMessages()
{
    // Handlers run from here can come back: an Abort click calls LogMessage, which pumps again.
    // The flag makes that inner call return at once instead of nesting event processing.
    if (m_pumping)
        return;
    m_pumping = true;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    m_pumping = false;
}

void COpenProgressWnd::WriteLog(const std::string& text)
{
    if (!m_logFile)
        return;
    std::fwrite(text.data(), 1, text.size(), m_logFile);
    // Flushing after each text hands it to the system at once, so the log holds the latest message
    // even if the program ends abruptly during the read.
    std::fflush(m_logFile);
}

int COpenProgressWnd::LogBDLMessage(int type, int line, int value1, int value2)
{
    // Without a current window the answer is 1, the same value LogMessage returns after an abort.
    if (!s_current)
        return 1;
    return s_current->LogMessage(type, line, value1, value2);
}

// Takes one message from the reader and returns 1 once the user has aborted, otherwise 0. value1
// and value2 are used for components, as type and symbol; the details of errors and warnings come
// from the error record reader.
int COpenProgressWnd::LogMessage(int type, int line, int value1, int value2)
{
    // After an abort the counts, line and bar stay as they are, and each further message just
    // repeats the notice and the answer 1 until the flag is cleared.
    if (m_aborted) {
        m_status->setText(QString::fromUtf8(kAborting));
        m_processing->clear();
        m_message->clear();
        PumpMessages();
        WriteLog(std::string(kAborting) + "\r\n");
        return 1;
    }

    std::string text;
    if (type == kBDLMessageInitializing || type == kBDLMessageFinalProcessing) {
        const char* stage = type == kBDLMessageInitializing ? kInitializing : kFinalProcessing;
        m_status->setText(QString::fromUtf8(stage));
        m_processing->clear();
        m_message->clear();
        text = std::string(stage) + "\r\n";
    } else if (type == kBDLMessageComponent || type == kBDLMessageError || type == kBDLMessageWarning) {
        if (type == kBDLMessageComponent)
            ++m_components;
        else if (type == kBDLMessageError)
            ++m_errors;
        else
            ++m_warnings;
        // The reader's position moves with the components it reads; an error
        // or warning names the line it concerns, which may lie elsewhere.
        if (type == kBDLMessageComponent && line > 0 && line < kMaxTrackedLine)
            s_currentLine = line;
        const long current = s_currentLine;
        const long given = line;

        std::string status = format("Line %li:  %li Components", current, static_cast<long>(m_components));
        if (m_errors + m_warnings != 0)
            status += ", " + format("%li", static_cast<long>(m_errors)) + " Errors, " +
                format("%li", static_cast<long>(m_warnings)) + " Warnings";
        else
            status += " Processed";
        m_status->setText(QString::fromStdString(status));

        if (type == kBDLMessageComponent) {
            const std::string name = componentDisplayName(value1, value2);
            if (given == current)
                text = format("Line%6ld:  %s\r\n", current, name.c_str());
            else
                text = format("Line%6ld:  %s (lLineNum = %ld)\r\n", current, name.c_str(), given);
            m_processing->setText(QString::fromUtf8(kProcessing) + QString::fromStdString(name));
        } else {
            BDLErrorRecord record;
            // A failed read may have filled the record in part, so it is emptied; the log then
            // says that no message was provided.
            if (!errorRecordReader()(record))
                record = {};
            const std::string message = trimmed(record.message.c_str(), kMaxErrorMessage);
            // Both texts keep their leading blanks, so in the fixed font the marker stays under
            // the character it points to.
            const std::string text1 = trimmed(record.text1.c_str(), kMaxErrorText, true);
            const std::string text2 = trimmed(record.text2.c_str(), kMaxErrorText, true);
            std::string area = message.size() < kShortMessage ? "\n" : "";
            area += text1 + "\n" + text2 + "\n" + message;
            m_message->setText(QString::fromStdString(area));
            // A long message wraps to more lines than the label has room for, so the window is
            // laid out again to let it grow.
            if (m_message->heightForWidth(m_message->width()) > m_message->height())
                LayoutWindow();
            const char* kind = type == kBDLMessageError ? "Error" : "Warning";
            if (given == current)
                text = message.empty() ? format("Line%6ld:  %s Encountered (no message provided)\r\n", current, kind)
                                       : format("Line%6ld:  %s Encountered:\r\n%s\r\n", current, kind, message.c_str());
            else
                text = message.empty() ? format("Line%6ld:  %s Encountered (no message provided) (lLineNum = %ld)\r\n",
                                             current, kind, given)
                                       : format("Line%6ld:  %s Encountered:\r\n%s (lLineNum = %ld)\r\n", current, kind,
                                             message.c_str(), given);
        }
    }

    if (!text.empty()) {
        WriteLog(text);
        m_log->AddText(text.c_str(), true, false);
    }
    // The position is a line number, so the bar and the percentage are right when SetRange was
    // given the file's lines.
    SetPos(static_cast<int>(s_currentLine));
    // Pending clicks are handled before the tests below, so a pause option switched off or an
    // abort made just now already counts for this message.
    PumpMessages();

    if ((type == kBDLMessageError && m_pauseOnErrors) || (type == kBDLMessageWarning && m_pauseOnWarnings))
        Pause(kPauseOnMessageSeconds);
    // Read after the pause, so an abort during the count-down is reported with this very message.
    return m_aborted ? 1 : 0;
}

// Holds the caller until the time is up, the user continues or, in a count-down, aborts. With
// seconds at -1 it turns the window into a log viewer that stays until it is closed.
void COpenProgressWnd::Pause(int seconds)
{
    m_holdOpen = seconds == -1;
    if (m_holdOpen) {
        m_abort->hide();
        m_showDetailsBox->hide();
        m_pauseErrorsBox->hide();
        m_pauseWarningsBox->hide();
        m_processing->clear();
        m_processing->hide();
        m_message->clear();
        m_message->hide();
        m_progress->setValue(m_progress->minimum());
        // Clears an earlier abort, so messages logged after this are handled normally again.
        m_aborted = false;
        m_progress->hide();
        setWindowTitle(QString::fromUtf8(kLogTitle));
        // The Close button takes the status line's row, the details below it.
        const QRect status = m_status->geometry();
        m_continue->move(m_continue->x(), status.y());
        const int margin = DialogUnitsX(15) * QFontMetrics(font()).height() / 16;
        int bottom = m_continue->geometry().bottom() + 1;
        if (m_showDetails) {
            QRect details = m_details->geometry();
            details.moveTop(bottom + DialogUnitsY(15));
            m_details->setGeometry(details);
            bottom = details.bottom() + 1;
        }
        setFixedSize(width(), bottom + margin);
        m_continue->setText(QStringLiteral("&Close"));
        m_continue->show();
        m_continue->setFocus();
        // The reader is done: the window now waits for the user, not for work.
        unsetCursor();
    }

    // Five ticks make one displayed second, and the extra one is taken off before the first test.
    // For 3 seconds, 16 drops to 15 and shows 3, 10 shows 2, 5 shows 1 and 0 ends the loop. For -1
    // the count starts negative, so the "Close" caption is never replaced.
    m_ticks = seconds * 5 + 1;
    bool shown = m_holdOpen;
    for (;;) {
        --m_ticks;
        if (m_ticks <= 0 && !m_holdOpen)
            break;
        // An abort (the Abort button, Esc) ends a count-down at once.
        if (m_aborted && !m_holdOpen)
            break;
        if (m_ticks > 0 && m_ticks % 5 == 0) {
            m_continue->setText(QString::fromStdString(format("&Continue in %d", m_ticks / 5)));
            // The button is shown and focused once; doing so at each second would take the focus
            // back from a control the user has moved to.
            if (!shown) {
                shown = true;
                m_continue->show();
                m_continue->setFocus();
            }
        }
        // Handlers run during the wait and change the members tested at the top of the loop.
        // Pumping afterwards lets clicks through even when an installed sleep function processes
        // no events.
        sleepFunction()(kPauseTickMs);
        PumpMessages();
    }
    m_continue->hide();
    m_holdOpen = false;
}

// Puts the window away and clears the abort flag, position and message texts. The counts and the
// log keep their contents.
void COpenProgressWnd::Hide()
{
    m_abort->hide();
    m_showDetailsBox->hide();
    m_pauseErrorsBox->hide();
    m_pauseWarningsBox->hide();
    m_processing->clear();
    m_processing->hide();
    m_message->clear();
    m_message->hide();
    m_progress->setValue(m_progress->minimum());
    m_aborted = false;
    m_pos = 0;
    update();
    hide();
}

void COpenProgressWnd::OnAbort()
{
    // The flag must be set before the call, as it sends LogMessage down its abort branch. The
    // notice thus appears at once, while the reader learns of the abort from its own next or
    // pending call.
    m_aborted = true;
    LogMessage(kBDLMessageAbort, 0, 0, 0);
}

void COpenProgressWnd::OnShowDetails()
{
    // The member leads and the box follows, so the result is the same whether the box was clicked
    // or the command came through m_messages.
    m_showDetails = !m_showDetails;
    QSignalBlocker block(m_showDetailsBox);
    m_showDetailsBox->setChecked(m_showDetails);
    WriteINIInt(kPreferences, "ShowBDLReadDetails", m_showDetails ? 1 : 0);
    LayoutWindow();
    ShowWithoutActivating();
}

void COpenProgressWnd::OnPauseOnErrors()
{
    m_pauseOnErrors = !m_pauseOnErrors;
    QSignalBlocker block(m_pauseErrorsBox);
    m_pauseErrorsBox->setChecked(m_pauseOnErrors);
    WriteINIInt(kPreferences, "PauseOnBDLErrors", m_pauseOnErrors ? 1 : 0);
    // Switching the option off also ends a count-down in progress, whichever kind of message
    // started it.
    if (!m_pauseOnErrors)
        OnContinue();
}

// Works like OnPauseOnErrors: flips the member, makes the box agree, saves the setting and
// releases a running pause when switched off.
void COpenProgressWnd::OnPauseOnWarnings()
{
    m_pauseOnWarnings = !m_pauseOnWarnings;
    QSignalBlocker block(m_pauseWarningsBox);
    m_pauseWarningsBox->setChecked(m_pauseOnWarnings);
    WriteINIInt(kPreferences, "PauseOnBDLWarnings", m_pauseOnWarnings ? 1 : 0);
    if (!m_pauseOnWarnings)
        OnContinue();
}

// Ends both kinds of pause: the next decrement takes the ticks to -1, and m_holdOpen no longer
// keeps the loop going. Outside a pause it has no lasting effect, since Pause sets both members
// when it starts.
void COpenProgressWnd::OnContinue()
{
    m_ticks = 0;
    m_holdOpen = false;
}

void COpenProgressWnd::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Escape) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Esc closes the log window held open; during the read it aborts.
    if (m_holdOpen)
        OnContinue();
    else if (!m_aborted)
        OnAbort();
    event->accept();
}

void COpenProgressWnd::closeEvent(QCloseEvent* event)
{
    // The window goes with its reader; closing it asks for the same as Esc.
    event->ignore();
    // Ignoring the event keeps the window in place; a held-open window is released through the
    // loop in Pause, and an abort is not started twice.
    if (m_holdOpen)
        OnContinue();
    else if (!m_aborted)
        OnAbort();
}

bool COpenProgressWnd::event(QEvent* event)
{
    // Registered messages are tried first; an event that dispatch handles doesn't reach QWidget.
    if (m_messages.dispatch(event))
        return true;
    return QWidget::event(event);
}
