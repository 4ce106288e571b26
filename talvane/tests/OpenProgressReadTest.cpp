// The read window over a real read of the office test building with one
// misspelt keyword: the processor's components, stages and error reach the
// window, its log file and its message area; an abort stops the read.
#include "talvane/shell/OpenProgressWnd.h"

#include "common/ProgramSettings.h"
#include "common/testing/TempDir.h"
#include "platform/kevrin32/Kevrin32.h"
#include "platform/tamsel32/Tamsel32.h"
#include "talvane/services/GlobalIDs.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using namespace talvane::shell;

namespace {

std::string readFile(const fs::path& path)
{
    // Binary mode keeps each \r\n as it is on disk, which the checks on the log's line ends need.
    // A file that can't be opened gives an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

} // namespace

class OpenProgressReadTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<talvane::testing::TempDir> m_dir;
    // The altered text of office.inp, the same as the file on disk, so that lineOf gives the
    // numbers the reader reports.
    std::string m_input;

    int lineOf(const std::string& text) const
    {
        const auto at = m_input.find(text);
        return at == std::string::npos ? 0
                                       : 1 + static_cast<int>(std::count(m_input.begin(), m_input.begin() + at, '\n'));
    }

    // The static callback passes messages to the window last given to SetCurrent, so a test sets
    // its window before calling this.
    int read()
    {
        TamselInitFileDirInfo(m_dir->folder().c_str(), TALVANE_ENGINE_DIR, "office.inp", 0);
        return ReadParsekInputFile(0, 0, 12, 1, 0, &COpenProgressWnd::LogBDLMessage);
    }

private slots:
    void initTestCase()
    {
        QCOMPARE(RDKEY_LoadKeywordFile(TALVANE_BDLKEY_FILE), 1);
        // The log shows these type names, so the test looks for "Exterior Wall" and not for the
        // input's EXTERIOR-WALL.
        QVERIFY(LoadComponentTypeNames(TALVANE_SOURCE_DIR "/data/Screens/BDLComponentTypes.txt", true));
    }

    void init()
    {
        m_dir = std::make_unique<talvane::testing::TempDir>("progressread");
        talvane::common::OverrideProgramPath(m_dir->path() / "talvane");
        for (const char* f : {"office.inp", "office-materials.inc", "user.lib"})
            fs::copy_file(fs::path(OFFICE_DATA) / f, m_dir->path() / f);
        m_input = readFile(m_dir->path() / "office.inp");
        const auto wall = m_input.find("\"Office 1 South\" = EXTERIOR-WALL");
        // The search starts at the wall, since other components may have the keyword earlier. If
        // the wall is missing, this search also gives npos, so the one check below covers both.
        const auto at = m_input.find("AZIMUTH", wall);
        QVERIFY(at != std::string::npos);
        // The text grows by one letter but no newline, so every line keeps its number.
        m_input.replace(at, 7, "AZIMUTHH");
        // The unnamed stream closes at the end of the statement, so the whole file is on disk
        // before the read opens it.
        std::ofstream(m_dir->path() / "office.inp", std::ios::binary) << m_input;
        // Both tests need the pause: one counts its sleeps, the other clicks Abort during it.
        WriteINIInt("preferences", "PauseOnBDLErrors", 1);
    }

    // A failed check leaves a test before its own SetCurrent(nullptr). This still runs, and drops
    // the window pointer and the sleep function, which refer to locals of the test.
    void cleanup()
    {
        COpenProgressWnd::SetCurrent(nullptr);
        COpenProgressWnd::SetSleepFunction({});
        talvane::common::OverrideProgramPath({});
        m_dir.reset();
    }

    void readThroughTheWindow()
    {
        int sleeps = 0;
        QString shownWhilePaused;
        const fs::path log = m_dir->path() / "office BDL Read.log";
        COpenProgressWnd wnd(nullptr, true, log.string());
        COpenProgressWnd::SetSleepFunction([&](int) {
            if (sleeps++ == 0)
                shownWhilePaused = wnd.MessageArea()->text();
        });
        COpenProgressWnd::SetCurrent(&wnd);
        QCOMPARE(read(), 1);
        COpenProgressWnd::SetCurrent(nullptr);

        QCOMPARE(wnd.ErrorCount(), 1);
        QVERIFY(wnd.ComponentCount() > 20);
        // The error paused the read for its ten seconds.
        QCOMPARE(sleeps, kPauseOnMessageSeconds * 5);
        // The window is still alive here, so the lines must reach the disk without waiting for it
        // to close.
        const std::string text = readFile(log);
        QVERIFY(text.starts_with("Initializing...\r\n"));
        QVERIFY(text.ends_with("Performing Final Processing\r\n"));
        // The wall is logged at its line; its error under the same line,
        // with the line of the misspelt keyword named after the message.
        const int wallLine = lineOf("\"Office 1 South\" = EXTERIOR-WALL");
        const int badLine = lineOf("AZIMUTHH");
        QVERIFY(wallLine > 0 && badLine > wallLine);
        const std::string wall = QString::asprintf("Line%6d:  Exterior Wall", wallLine).toStdString();
        QVERIFY2(text.find(wall) != std::string::npos, text.c_str());
        const std::string errorHead = QString::asprintf("Line%6d:  Error Encountered:\r\n", wallLine).toStdString();
        const auto at = text.find(errorHead);
        QVERIFY2(at != std::string::npos, text.c_str());
        // The message is the single line between the end of the heading and the next \r\n.
        const auto end = text.find("\r\n", at + errorHead.size());
        const std::string message = text.substr(at + errorHead.size(), end - at - errorHead.size());
        QVERIFY2(message.ends_with(QString::asprintf(" (lLineNum = %d)", badLine).toStdString()), message.c_str());
        QVERIFY(message.size() > 20); // the processor's own text comes first
        // While paused the message area shows the input line with the
        // misspelt keyword.
        QVERIFY2(shownWhilePaused.contains(QStringLiteral("AZIMUTHH")), qPrintable(shownWhilePaused));
    }

    void abortStopsTheRead()
    {
        COpenProgressWnd wnd(nullptr, true, "");
        COpenProgressWnd::SetCurrent(&wnd);
        // The click comes from inside the error's pause, while the reader is waiting for the
        // callback to return.
        COpenProgressWnd::SetSleepFunction([&](int) { wnd.AbortButton()->click(); });
        QCOMPARE(read(), kTamselReadAborted);
        COpenProgressWnd::SetCurrent(nullptr);
        QVERIFY(wnd.Aborted());
        QCOMPARE(wnd.StatusLine()->text(), QStringLiteral("Aborting..."));
    }
};

QTEST_MAIN(OpenProgressReadTest)
#include "OpenProgressReadTest.moc"
