/*
 * Drives the read window by calling its static message callback directly, then checks the log
 * file, status line, message area, pauses and abort. For each test, init replaces the error record
 * with m_record and real sleeping with a function that only counts. That function runs inside a
 * pause, so the clicks and keys a test sends from it arrive as a user's would. The usual order is
 * to fill the record, build the window with makeWindow, which writes the preferences first and
 * makes the window current, and then send messages.
 */
#include "talvane/shell/OpenProgressWnd.h"

#include "common/ProgramSettings.h"
#include "common/testing/TempDir.h"
#include "talvane/services/GlobalIDs.h"
#include "talvane/uikit/LogEdit.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

using namespace talvane::shell;
using talvane::testing::TempDir;

namespace {

std::string readFile(const std::filesystem::path& path)
{
    // The log is compared exactly, \r\n included, so it is read without newline translation.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// One call of the reader's callback.
struct Call
{
    int type;
    int line;
    int value1 = 0;
    int value2 = 0;
};

} // namespace

// QTest passes the data rows through the meta-type system, which must know this type. The macro
// has to stand outside any namespace.
Q_DECLARE_METATYPE(std::vector<Call>)

class OpenProgressWndTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TempDir> m_dir;
    // One entry for each sleep, with the caption at that moment in m_captions. Tests clear only
    // this one between pauses, so after that the two no longer match by index.
    std::vector<int> m_sleeps;
    std::vector<QString> m_captions;
    // Handed over each time the window asks for the error record, so it is filled before the
    // message is sent.
    BDLErrorRecord m_record;
    std::unique_ptr<COpenProgressWnd> m_wnd;

    std::filesystem::path logPath() const { return m_dir->path() / "a BDL Read.log"; }

    // The preferences are written before the window is built, so that it starts with them. A
    // second call in one test destroys the earlier window at the assignment, so SetCurrent must
    // follow at once.
    COpenProgressWnd* makeWindow(bool showDetails, bool pauseErrors, bool pauseWarnings)
    {
        WriteINIInt("preferences", "ShowBDLReadDetails", showDetails ? 1 : 0);
        WriteINIInt("preferences", "PauseOnBDLErrors", pauseErrors ? 1 : 0);
        WriteINIInt("preferences", "PauseOnBDLWarnings", pauseWarnings ? 1 : 0);
        m_wnd = std::make_unique<COpenProgressWnd>(nullptr, true, logPath().string());
        COpenProgressWnd::SetCurrent(m_wnd.get());
        return m_wnd.get();
    }

    // Sleeps that only count, noting the Continue button's caption.
    void countSleeps(std::function<void(int)> then = {})
    {
        // The function passed in gets the number of this sleep, counted from 1 after it is
        // recorded. A click at 3 therefore leaves three sleeps on record. The number runs on from
        // earlier pauses unless m_sleeps is cleared.
        COpenProgressWnd::SetSleepFunction([this, then](int ms) {
            m_sleeps.push_back(ms);
            m_captions.push_back(m_wnd ? m_wnd->ContinueButton()->text() : QString());
            if (then)
                then(static_cast<int>(m_sleeps.size()));
        });
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<TempDir>("progress");
        talvane::common::OverrideProgramPath(m_dir->path() / "talvane");
        m_sleeps.clear();
        m_captions.clear();
        m_record = {};
        COpenProgressWnd::SetErrorRecordReader([this](BDLErrorRecord& record) {
            record = m_record;
            return true;
        });
        countSleeps();
    }

    // The window stops being current before it is destroyed, and it goes before the folder because
    // its log file lies there.
    void cleanup()
    {
        COpenProgressWnd::SetCurrent(nullptr);
        m_wnd.reset();
        COpenProgressWnd::SetSleepFunction({});
        COpenProgressWnd::SetErrorRecordReader({});
        talvane::common::OverrideProgramPath({});
        m_dir.reset();
    }

    // The callback answers 0 to go on and 1 to stop the read. With no current window it answers 1.
    void noWindowAborts() { QCOMPARE(COpenProgressWnd::LogBDLMessage(kBDLMessageComponent, 5, 1, 0), 1); }

    void loggedLines_data()
    {
        QTest::addColumn<std::vector<Call>>("calls");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("log");
        QTest::addColumn<QString>("status");
        // The component makes 1180 the current line. The error comes for 1200, so it is logged
        // under 1180 with its own line added at the end.
        QTest::newRow("error reported for a later line")
            << std::vector<Call>{{kBDLMessageComponent, 1180}, {kBDLMessageError, 1200}} << "Value out of range"
            << "Line  1180:  SPACE\r\nLine  1180:  Error Encountered:\r\nValue out of range (lLineNum = 1200)\r\n"
            << "Line 1180:  1 Components, 1 Errors, 0 Warnings";
        QTest::newRow("messages without text")
            << std::vector<Call>{{kBDLMessageComponent, 1180}, {kBDLMessageWarning, 1180}, {kBDLMessageError, 0}} << ""
            << "Line  1180:  SPACE\r\n"
               "Line  1180:  Warning Encountered (no message provided)\r\n"
               "Line  1180:  Error Encountered (no message provided) (lLineNum = 0)\r\n"
            << "Line 1180:  1 Components, 1 Errors, 1 Warnings";
        QTest::newRow("lines past a million keep the current line")
            << std::vector<Call>{{kBDLMessageInitializing, 0}, {kBDLMessageComponent, 1180},
                   {kBDLMessageComponent, 1000000}, {kBDLMessageError, 1180}, {kBDLMessageFinalProcessing, 0}}
            << "Bad"
            << "Initializing...\r\nLine  1180:  SPACE\r\nLine  1180:  SPACE (lLineNum = 1000000)\r\n"
               "Line  1180:  Error Encountered:\r\nBad\r\nPerforming Final Processing\r\n"
            << "Performing Final Processing";
        QTest::newRow("components only") << std::vector<Call>{{kBDLMessageComponent, 3}, {kBDLMessageComponent, 0}}
                                         << ""
                                         << "Line     3:  SPACE\r\nLine     3:  SPACE (lLineNum = 0)\r\n"
                                         << "Line 3:  2 Components Processed";
    }
    void loggedLines()
    {
        QFETCH(std::vector<Call>, calls);
        QFETCH(QString, message);
        QFETCH(QString, log);
        QFETCH(QString, status);
        auto& names = GlobalIDs().typeNames.componentTypes;
        names.assign(10, std::string());
        // Component numbers count from 1: the loop below passes 4 where a row gives no value, and
        // that finds entry 3.
        names[3] = "SPACE";
        // The added blanks must not reach the log. For the row without text they leave only
        // blanks, which count as no message.
        m_record.message = "  " + message.toStdString() + "  ";
        makeWindow(true, false, false);
        for (const Call& c : calls)
            QCOMPARE(COpenProgressWnd::LogBDLMessage(c.type, c.line, c.value1 ? c.value1 : 4, c.value2), 0);
        QCOMPARE(QString::fromStdString(readFile(logPath())), log);
        QCOMPARE(m_wnd->StatusLine()->text(), status);
        // The details box gets the same lines.
        QTRY_COMPARE(m_wnd->DetailsBox()->toPlainText(), QString(log).remove('\r'));
        QVERIFY(m_sleeps.empty());
        names.clear();
    }

    void errorTextsInMessageArea()
    {
        makeWindow(false, false, false);
        m_record = {"Value 5 is above the maximum 3", "SPACE \"Office 1\"", "AREA"};
        COpenProgressWnd::LogBDLMessage(kBDLMessageError, 12, 0, 0);
        // The record holds the message first, but the area shows it last, below a blank line and
        // the other two texts.
        QCOMPARE(
            m_wnd->MessageArea()->text(), QStringLiteral("\nSPACE \"Office 1\"\nAREA\nValue 5 is above the maximum 3"));
        // The area holds every line its text takes, the message last: a
        // short one, and one that wraps over several lines.
        const auto fits = [this] {
            // The height the wrapped text needs at this width must fit in the label, and the label
            // must end above the progress bar.
            QLabel* area = m_wnd->MessageArea();
            return area->heightForWidth(area->width()) <= area->height() &&
                area->geometry().bottom() < m_wnd->ProgressBar()->geometry().top();
        };
        QVERIFY(fits());
        // Three words of 60 letters can break only at the two blanks. With this text the area
        // starts without the blank line that the short message had.
        m_record.message = std::string(60, 'x') + " " + std::string(60, 'y') + " " + std::string(60, 'z');
        COpenProgressWnd::LogBDLMessage(kBDLMessageWarning, 12, 0, 0);
        QVERIFY(m_wnd->MessageArea()->text().startsWith(QStringLiteral("SPACE")));
        QVERIFY(fits());
        QCOMPARE(m_wnd->ErrorCount(), 1);
        QCOMPARE(m_wnd->WarningCount(), 1);
    }

    void pauseCountsDown()
    {
        makeWindow(false, false, false);
        m_wnd->Pause(0);
        QVERIFY(m_sleeps.empty());
        m_wnd->Pause(2);
        // A second is five ticks, so two seconds make ten sleeps. Sleeps 0 to 4 show 2 and sleeps
        // 5 to 9 show 1; the caption never reaches 0.
        QCOMPARE(m_sleeps, std::vector<int>(10, kPauseTickMs));
        QCOMPARE(m_captions.front(), QStringLiteral("&Continue in 2"));
        QCOMPARE(m_captions[5], QStringLiteral("&Continue in 1"));
        QCOMPARE(m_captions.back(), QStringLiteral("&Continue in 1"));
        QVERIFY(m_wnd->ContinueButton()->isHidden());
    }

    void pauseOnErrors()
    {
        makeWindow(false, true, false);
        COpenProgressWnd::LogBDLMessage(kBDLMessageError, 7, 0, 0);
        QCOMPARE(m_sleeps.size(), std::size_t(kPauseOnMessageSeconds * 5));
        // A warning does not pause while only errors do.
        COpenProgressWnd::LogBDLMessage(kBDLMessageWarning, 8, 0, 0);
        // The total is unchanged because m_sleeps was not cleared after the error.
        QCOMPARE(m_sleeps.size(), std::size_t(kPauseOnMessageSeconds * 5));

        // Continue ends the pause early, and so does unchecking the box.
        m_sleeps.clear();
        // Continue ends only the pause it is clicked in: the next error below pauses again.
        countSleeps([this](int n) {
            if (n == 3)
                m_wnd->ContinueButton()->click();
        });
        COpenProgressWnd::LogBDLMessage(kBDLMessageError, 9, 0, 0);
        QCOMPARE(m_sleeps.size(), std::size_t(3));
        m_sleeps.clear();
        countSleeps([this](int n) {
            // Turning the setting off during a pause ends that pause and also stops later ones.
            if (n == 4)
                m_wnd->OnPauseOnErrors();
        });
        COpenProgressWnd::LogBDLMessage(kBDLMessageError, 10, 0, 0);
        QCOMPARE(m_sleeps.size(), std::size_t(4));
        QVERIFY(!m_wnd->PausesOnErrors());
        // The default of 1 makes a missing entry fail the check, so the 0 must have been written.
        QCOMPARE(GetINIInt("preferences", "PauseOnBDLErrors", 1), 0);
        m_sleeps.clear();
        COpenProgressWnd::LogBDLMessage(kBDLMessageError, 11, 0, 0);
        QVERIFY(m_sleeps.empty());
        QCOMPARE(m_wnd->ErrorCount(), 4);
    }

    void abortStopsTheRead()
    {
        makeWindow(false, true, false);
        // Esc during an error's pause aborts the read and ends the pause.
        countSleeps([this](int n) {
            if (n == 2)
                QTest::keyClick(m_wnd.get(), Qt::Key_Escape);
        });
        // The call that was paused returns the stop answer itself, and so does the next message.
        QCOMPARE(COpenProgressWnd::LogBDLMessage(kBDLMessageError, 7, 0, 0), 1);
        QCOMPARE(m_sleeps.size(), std::size_t(2));
        QVERIFY(m_wnd->Aborted());
        QCOMPARE(COpenProgressWnd::LogBDLMessage(kBDLMessageComponent, 8, 4, 0), 1);
        QCOMPARE(m_wnd->StatusLine()->text(), QStringLiteral("Aborting..."));
        QVERIFY(readFile(logPath()).ends_with("Aborting...\r\nAborting...\r\n"));
        // The abort button does the same.
        makeWindow(false, false, false);
        // The 0 before the click shows that the new window doesn't take over the first one's
        // abort.
        QCOMPARE(COpenProgressWnd::LogBDLMessage(kBDLMessageComponent, 1, 4, 0), 0);
        m_wnd->AbortButton()->click();
        QCOMPARE(COpenProgressWnd::LogBDLMessage(kBDLMessageComponent, 2, 4, 0), 1);
    }

    void holdOpenAsLog()
    {
        makeWindow(true, false, false);
        COpenProgressWnd::LogBDLMessage(kBDLMessageError, 3, 0, 0);
        const int running = m_wnd->height();
        // The window waits for Close however long it takes.
        countSleeps([this](int n) {
            if (n == 40)
                m_wnd->ContinueButton()->click();
        });
        // A negative time has no countdown: the window sleeps until Close is clicked, here at the
        // fortieth sleep.
        m_wnd->Pause(-1);
        QCOMPARE(m_sleeps.size(), std::size_t(40));
        QCOMPARE(m_captions.front(), QStringLiteral("&Close"));
        QCOMPARE(m_wnd->windowTitle(), QStringLiteral("BDL Load File Log"));
        QVERIFY(m_wnd->AbortButton()->isHidden());
        QVERIFY(m_wnd->ProgressBar()->isHidden());
        QVERIFY(!m_wnd->DetailsBox()->isHidden());
        // With the abort button and progress bar hidden, the held window must not be taller than
        // during the read.
        QVERIFY(m_wnd->height() <= running);

        // Esc closes the held-open log instead of leaving it deaf to Close.
        m_sleeps.clear();
        countSleeps([this](int n) {
            if (n == 5)
                QTest::keyClick(m_wnd.get(), Qt::Key_Escape);
        });
        m_wnd->Pause(-1);
        QCOMPARE(m_sleeps.size(), std::size_t(5));
    }

    void detailsShrinkAndLoggingGoesOn()
    {
        makeWindow(true, false, false);
        const int withDetails = m_wnd->height();
        QVERIFY(m_wnd->DetailsBox()->isVisible());
        QVERIFY(m_wnd->VisibleDetailsLines() > 1);
        COpenProgressWnd::LogBDLMessage(kBDLMessageComponent, 1, 4, 0);
        m_wnd->findChild<QCheckBox*>()->click(); // Show Details, the first box
        QVERIFY(!m_wnd->ShowsDetails());
        QCOMPARE(GetINIInt("preferences", "ShowBDLReadDetails", 1), 0);
        QVERIFY(m_wnd->height() < withDetails);
        QVERIFY(m_wnd->DetailsBox()->isHidden());
        // Sent while the box is hidden, this line must still reach the file, and the box once it
        // is shown again.
        COpenProgressWnd::LogBDLMessage(kBDLMessageComponent, 2, 4, 0);
        const std::string log = readFile(logPath());
        QVERIFY(log.find("Line     2:") != std::string::npos);
        m_wnd->OnShowDetails();
        QCOMPARE(m_wnd->height(), withDetails);
        // The box may get its text later than the file, so the check is repeated while events are
        // processed.
        QTRY_VERIFY(m_wnd->DetailsBox()->toPlainText().contains(QStringLiteral("Line     2:")));
    }

    void progressCaption()
    {
        makeWindow(false, false, false);
        m_wnd->SetRange(0, 200, 1);
        QCOMPARE(m_wnd->windowTitle(), QStringLiteral("BDL Load File Progress"));
        QCOMPARE(m_wnd->SetPos(50), 50);
        // Position 50 in a range of 0 to 200 is 25%. Until the first SetPos the title has no
        // percentage.
        QCOMPARE(m_wnd->windowTitle(), QStringLiteral("BDL Load File Progress [25%]"));
        QCOMPARE(m_wnd->ProgressBar()->value(), 50);
        // Lines past the range leave the bar full instead of ignoring the move.
        m_wnd->SetPos(400);
        QCOMPARE(m_wnd->ProgressBar()->value(), 200);
        // A range from 10 to 10 has no length to divide by, so the title shows 0%.
        m_wnd->SetRange(10, 10, 1);
        m_wnd->SetPos(5);
        QCOMPARE(m_wnd->windowTitle(), QStringLiteral("BDL Load File Progress [0%]"));
    }

    void unwritableLogLeavesWindowWorking()
    {
        WriteINIInt("preferences", "PauseOnBDLErrors", 0);
        // The folder "missing" doesn't exist, so the log can't be opened. Messages are still
        // counted and answered with 0.
        m_wnd = std::make_unique<COpenProgressWnd>(nullptr, true, (m_dir->path() / "missing" / "x.log").string());
        COpenProgressWnd::SetCurrent(m_wnd.get());
        QVERIFY(!m_wnd->LogFileOpen());
        QCOMPARE(COpenProgressWnd::LogBDLMessage(kBDLMessageError, 4, 0, 0), 0);
        QCOMPARE(m_wnd->ErrorCount(), 1);
        // And a window without a log name writes nothing.
        COpenProgressWnd plain(nullptr, false, "");
        QVERIFY(!plain.LogFileOpen());
    }

    void modalWhileReading()
    {
        makeWindow(false, false, false);
        QCOMPARE(m_wnd->windowModality(), Qt::ApplicationModal);
        // Nothing here calls show: the window appears when it is built.
        QVERIFY(m_wnd->isVisible());
        m_wnd->Hide();
        QVERIFY(!m_wnd->isVisible());
    }
};

// The test class is declared in a source file, so its moc output is included below.
QTEST_MAIN(OpenProgressWndTest)
#include "OpenProgressWndTest.moc"
