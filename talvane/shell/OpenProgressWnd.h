#pragma once
// The window that accompanies a BDL read or import. The reader calls the
// static LogBDLMessage for every stage, component, error and warning; the
// window counts them, shows the current line, component and message, moves
// a progress bar by input line, writes everything to a log file and lists it
// in a details box, can pause on errors or warnings with a count-down, lets
// the user abort, and at the end can stay open as a log with a Close button.
//
// The read runs on the GUI thread; the window keeps the program responsive
// by processing events at every callback and during pauses. While it does,
// the window is application-modal, so no command of another window can start
// a second read or close the document under the running one.

#include "talvane/uikit/WindowMessage.h"

#include <QFont>
#include <QString>
#include <QWidget>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

class CEditLog;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace talvane::shell {

// The reader's callback types.
enum BDLReadMessage {
    kBDLMessageAbort = 0, // the window's own: shows that the read is aborting
    kBDLMessageInitializing = 1,
    kBDLMessageComponent = 2, // value1 the command, value2 the symbol index of its name or 0
    kBDLMessageFinalProcessing = 3,
    kBDLMessageError = 4,
    kBDLMessageWarning = 5,
};

// The current error record of the model: its message and two further texts.
struct BDLErrorRecord
{
    std::string message; // up to 1024 characters
    std::string text1; // up to 100 characters
    std::string text2; // up to 100 characters
};
using BDLErrorRecordReader = std::function<bool(BDLErrorRecord&)>;

// Control ids of the window.
inline constexpr int kIdProgressAbort = 10;
inline constexpr int kIdProgressStatus = 12;
inline constexpr int kIdProgressProcessing = 13;
inline constexpr int kIdProgressMessage = 14;
inline constexpr int kIdProgressDetails = 15;
inline constexpr int kIdProgressShowDetails = 16;
inline constexpr int kIdProgressPauseErrors = 17;
inline constexpr int kIdProgressPauseWarnings = 18;
inline constexpr int kIdProgressBar = 19;
inline constexpr int kIdProgressContinue = 20;

// One count-down tick of a pause, in milliseconds; five ticks a second.
inline constexpr int kPauseTickMs = 190;
// The pause of an error or warning while its pause box is checked.
inline constexpr int kPauseOnMessageSeconds = 10;
// Lines from this number on do not move the current line.
inline constexpr long kMaxTrackedLine = 1000000;

} // namespace talvane::shell

class COpenProgressWnd : public QWidget
{
    Q_OBJECT
public:
    // parent null: the main window. An empty log file name writes no log.
    COpenProgressWnd(QWidget* parent, bool smooth, const std::string& logFile);
    ~COpenProgressWnd() override;

    void SetRange(int lower, int upper, int step);
    // Moves the bar; answers the position.
    int SetPos(int pos);
    // Counts down the seconds on the Continue button (a Continue press or
    // unchecking a pause box ends it early); -1 holds the window open as a
    // log with a Close button until it is pressed.
    void Pause(int seconds);
    // Hides the running phase's controls and the window.
    void Hide();

    // The reader's callback: answers the aborted flag (1 when no window is
    // current); a non-zero answer stops the read.
    static int LogBDLMessage(int type, int line, int value1, int value2);
    static void SetCurrent(COpenProgressWnd* wnd);
    static COpenProgressWnd* Current();
    // The line the reader is at (program-wide, like the current window).
    static long CurrentLine();

    int ErrorCount() const { return m_errors; }
    int WarningCount() const { return m_warnings; }
    int ComponentCount() const { return m_components; }
    bool ShowsDetails() const { return m_showDetails; }
    bool PausesOnErrors() const { return m_pauseOnErrors; }
    bool PausesOnWarnings() const { return m_pauseOnWarnings; }
    bool Aborted() const { return m_aborted; }
    bool LogFileOpen() const { return m_logFile != nullptr; }
    const std::string& LogFileName() const { return m_logFileName; }
    int VisibleDetailsLines() const { return m_detailsLines; }
    int Position() const { return m_pos; }

    // The commands of the window's buttons (also sent by tests).
    void OnAbort();
    void OnShowDetails();
    void OnPauseOnErrors();
    void OnPauseOnWarnings();
    void OnContinue();

    // The controls (for the owner and tests).
    QLabel* StatusLine() const { return m_status; }
    QLabel* ProcessingLine() const { return m_processing; }
    QLabel* MessageArea() const { return m_message; }
    QPlainTextEdit* DetailsBox() const { return m_details; }
    CEditLog* DetailsLog() const { return m_log.get(); }
    QProgressBar* ProgressBar() const { return m_progress; }
    QPushButton* ContinueButton() const { return m_continue; }
    QPushButton* AbortButton() const { return m_abort; }

    // How a pause waits one tick; by default a real sleep. Tests install one
    // that only counts (and may press Continue).
    using SleepFunction = std::function<void(int milliseconds)>;
    static void SetSleepFunction(SleepFunction sleep);
    // Where errors and warnings get their texts; by default the model's
    // current error record.
    static void SetErrorRecordReader(talvane::shell::BDLErrorRecordReader reader);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    int LogMessage(int type, int line, int value1, int value2);
    void CreateControls(bool smooth);
    void LayoutWindow();
    void ShowWithoutActivating();
    void PumpMessages();
    void WriteLog(const std::string& text);
    int DialogUnitsX(int units) const;
    int DialogUnitsY(int units) const;

    talvane::MessageMap m_messages;
    int m_pos = 0;
    int m_step = 1;
    int m_upper = 100;
    int m_lower = 0;
    int m_components = 0;
    int m_errors = 0;
    int m_warnings = 0;
    bool m_pauseOnErrors = true;
    bool m_pauseOnWarnings = false;
    bool m_showDetails = false;
    std::FILE* m_logFile = nullptr;
    std::string m_logFileName;
    int m_detailsLines = 20;
    int m_ticks = 0;
    bool m_holdOpen = false;
    bool m_aborted = false;
    bool m_pumping = false;
    int m_lastPercent = 0;
    QString m_title = QStringLiteral("BDL Load File Progress");
    QFont m_fixedFont;
    QLabel* m_status = nullptr;
    QLabel* m_processing = nullptr;
    QLabel* m_message = nullptr;
    QPushButton* m_abort = nullptr;
    QPushButton* m_continue = nullptr;
    QCheckBox* m_showDetailsBox = nullptr;
    QCheckBox* m_pauseErrorsBox = nullptr;
    QCheckBox* m_pauseWarningsBox = nullptr;
    QPlainTextEdit* m_details = nullptr;
    QProgressBar* m_progress = nullptr;
    std::unique_ptr<CEditLog> m_log;
};
