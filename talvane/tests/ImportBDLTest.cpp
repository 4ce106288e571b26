// Importing BDL files into the office test building: the pre-processing's
// file names, filter, log and summary; the direct import; and the model given
// back whole when an import is aborted or refused. The status window with its
// log is tested on its own first.
#include "talvane/shell/ImportBDL.h"
#include "talvane/shell/BatchProgressWnd.h"
#include "talvane/shell/DlgBDLError.h"
#include "talvane/shell/OpenProgressWnd.h"

#include "common/MessageBox.h"
#include "common/ProgramSettings.h"
#include "common/UIStringData.h"
#include "common/testing/TempDir.h"
#include "platform/kevrin32/Kevrin32.h"
#include "platform/tamsel32/Tamsel32.h"
#include "talvane/services/GlobalIDs.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using namespace talvane::shell;
using talvane::common::ScopedMessageBoxHandler;

namespace {

// Command numbers as the BDLExp calls take them: this one counts the spaces in the model, the next
// looks up a floor. The wall counts below pass 10 directly.
constexpr int kSpace = 8;
constexpr int kFloor = 41;

// Reads the bytes unchanged, so the tests can compare line ends such as \r\n exactly. A file that
// cannot be opened gives an empty string, so a missing log shows up as a failed comparison and not
// as an exception.
std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Replaces what the file held. The temporary stream is closed at the end of the statement, so the
// file is complete before the next call reads it. An empty text still creates the file, which
// sameDayImportsTakeTheNextSuffix needs.
void writeFile(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

bool hasComponent(const char* name) { return BDLExpIsDuplicateUName(name, 0) > 0; }

// Two more spaces for the second floor, each with a wall.
const char* kTwoSpaces = R"($ Two more offices for Floor 2.
"Office 3" = SPACE
   WIDTH = 20  DEPTH = 25  HEIGHT = 10 ..
"Office 3 South" = EXTERIOR-WALL
   CONSTRUCTION = "Ext Wall"  WIDTH = 20  HEIGHT = 10  AZIMUTH = 180 ..
"Office 4" = SPACE
   WIDTH = 15  DEPTH = 25  HEIGHT = 10 ..
"Office 4 South" = EXTERIOR-WALL
   CONSTRUCTION = "Ext Wall"  WIDTH = 15  HEIGHT = 10  AZIMUTH = 180 ..
)";

// One message box as the program asked for it. The low four bits of the flags tell which buttons
// it has.
struct Box
{
    std::string text;
    unsigned flags;
};

} // namespace

// Qt Test runs each private slot as a test, with init() before and cleanup() after it, and
// initTestCase() once at the start. A slot ending in _data supplies the rows for the test of the
// same name. The model behind the BDLExp calls is global, so init() reads the office building
// again for each test, and the tests compare counts taken before and after an import.
class ImportBDLTest : public QObject
{
    Q_OBJECT

private:
    // Made anew in init() and dropped in cleanup(), so files written by one test, import logs
    // included, do not change the names or contents another one sees.
    std::unique_ptr<talvane::testing::TempDir> m_dir;
    // The boxes in the order they were shown: the error question is looked for at the front, the
    // closing summary at the back.
    std::vector<Box> m_boxes;
    int m_answer = reply::kOk;

    std::string folder() const { return m_dir->folder(); }
    fs::path path(const char* name) const { return m_dir->path() / name; }
    // Answers message boxes without a user and records them in m_boxes. The caller has to hold the
    // returned object for as long as boxes are to be caught, which is why the tests keep it in a
    // local variable they otherwise don't use.
    std::unique_ptr<ScopedMessageBoxHandler> recordBoxes(int answer)
    {
        m_answer = answer;
        return std::make_unique<ScopedMessageBoxHandler>([this](const MessageBoxRequest& r) {
            m_boxes.push_back({r.text, r.flags});
            // Yes/No questions get No whatever the test chose; the chosen answer goes to the other
            // kinds of box.
            return (r.flags & 0xF) == mbox::kYesNo ? reply::kNo : m_answer;
        });
    }

private slots:
    void initTestCase()
    {
        QCOMPARE(RDKEY_LoadKeywordFile(TALVANE_BDLKEY_FILE), 1);
        QCOMPARE(LoadUIStrings(TALVANE_SOURCE_DIR "/data/Screens/UIStrings.txt"), 1);
        QVERIFY(LoadComponentTypeNames(TALVANE_SOURCE_DIR "/data/Screens/BDLComponentTypes.txt", true));
        // The progress window's pauses are replaced by nothing, so the imports run without
        // waiting.
        COpenProgressWnd::SetSleepFunction([](int) {});
    }

    void init()
    {
        // The folder and the copied files must be there before the building is read, and the
        // program path is moved into the folder before the preference is written.
        m_dir = std::make_unique<talvane::testing::TempDir>("import");
        talvane::common::OverrideProgramPath(m_dir->path() / "talvane");
        for (const char* f : {"office.inp", "office-materials.inc", "user.lib"})
            fs::copy_file(fs::path(OFFICE_DATA) / f, path(f));
        // Sets the folder and the input file's name for the read that follows, which is given no
        // path of its own.
        TamselInitFileDirInfo(folder().c_str(), TALVANE_ENGINE_DIR, "office.inp", 0);
        QCOMPARE(ReadParsekInputFile(0, 0, 12, 1, 0, nullptr), 0);
        // Set before every test because refusedErrorsGiveTheModelBack turns it off, while
        // abortedImportGivesTheModelBack needs a progress window to press Abort on.
        WriteINIInt("preferences", "ShowBDLReadProgress", 1);
        m_boxes.clear();
    }

    void cleanup()
    {
        // The windows live on the stack of the tests, and a failed check returns from a test at
        // once. Clearing both pointers here keeps the next test from reaching a window that is
        // gone.
        CBatchProgressWnd::SetCurrent(nullptr);
        COpenProgressWnd::SetCurrent(nullptr);
        talvane::common::OverrideProgramPath({});
        m_dir.reset();
    }

    // ---- The status window and its log ----

    void logLinesGoToBoxAndFileWithTimestamps()
    {
        const fs::path log = path("run.log");
        // The pattern below is anchored at the start of the file, so it matches only if opening
        // the window discards these old contents.
        writeFile(log, "old contents\r\n");
        CBatchProgressWnd wnd(nullptr, "Batch Processing Status", true, "Current Status:", log.string(), "Aborting...");
        CBatchProgressWnd::SetCurrent(&wnd);
        wnd.SetProgressRange(0, 10, 1);
        QCOMPARE(LogBatchProgress("Initializing Batch Processing...", 0), 0);
        // An empty text logs nothing but still advances the bar.
        QCOMPARE(LogBatchProgress("", 2), 0);
        QCOMPARE(wnd.Position(), 2);
        const std::string text = readFile(log);
        const QRegularExpression line(R"(^\d\d/\d\d/\d\d @ \d\d:\d\d -- Initializing Batch Processing\.\.\.\r\n$)");
        QVERIFY2(line.match(QString::fromStdString(text)).hasMatch(), text.c_str());
        // One block means the empty text added no blank line to the box either.
        QCOMPARE(wnd.LogBox()->document()->blockCount(), 1);
        wnd.SetTimestamps(false);
        LogBatchProgress("plain", 0);
        // Without timestamps a line still begins with a single space.
        QVERIFY(readFile(log).ends_with("\r\n plain\r\n"));
        CBatchProgressWnd::SetCurrent(nullptr);
        // With no current window the call returns 1, the same value it gives after an abort.
        QCOMPARE(LogBatchProgress("no window", 1), 1);
    }

    void captionShowsWholePercentChanges()
    {
        CBatchProgressWnd wnd(nullptr, "Status", false, "", "", "");
        QCOMPARE(wnd.windowTitle(), QString("Status"));
        // Lower equal to upper: the caption stays at 0 %.
        wnd.SetProgressRange(5, 5, 1);
        wnd.SetPos(50);
        QCOMPARE(wnd.windowTitle(), QString("Status"));
        QCOMPARE(wnd.Percent(), 0);
        wnd.SetProgressRange(0, 300, 1);
        // From here the position goes 0, 2, 3, 4 of 300, that is 0, 0.67, 1 and 1.33 percent. The
        // caption takes the whole part and carries no percentage while that is 0.
        wnd.SetPos(0);
        wnd.StepProgress(2); // 0.67 %: still 0
        QCOMPARE(wnd.windowTitle(), QString("Status"));
        // A title put in by hand shows whether the window writes its caption: it is overwritten
        // when the percentage changes and stays when it does not.
        wnd.setWindowTitle("marker");
        wnd.StepProgress(1); // 1 %
        QCOMPARE(wnd.windowTitle(), QString("Status [1%]"));
        wnd.setWindowTitle("marker");
        wnd.StepProgress(1); // still 1 %: the caption is not set again
        QCOMPARE(wnd.windowTitle(), QString("marker"));
        wnd.SetPos(300);
        QCOMPARE(wnd.windowTitle(), QString("Status [100%]"));
    }

    void escapeAnywhereAbortsAndTheLogScrolls()
    {
        const fs::path log = path("abort.log");
        CBatchProgressWnd wnd(nullptr, "Status", false, "", log.string(), "Aborting now");
        CBatchProgressWnd::SetCurrent(&wnd);
        wnd.SetScrollFlag(true);
        for (int i = 1; i <= 28; ++i)
            LogBatchProgress("line " + std::to_string(i), 0);
        // The box has room for 28 lines, so nothing has scrolled yet; the 29th moves the bar by
        // one line.
        QCOMPARE(wnd.LogBox()->verticalScrollBar()->value(), 0);
        LogBatchProgress("line 29", 0);
        // The first line is scrolled out of view.
        QCOMPARE(wnd.LogBox()->verticalScrollBar()->value(), 1);

        // Escape typed into another window during a log call aborts.
        QLineEdit other;
        other.show();
        // Posted and not sent, so the key waits in the queue until the log call processes events.
        // Qt takes ownership of a posted event and deletes it.
        QCoreApplication::postEvent(&other, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        QTest::qSleep(30); // past the window's pumping interval
        // The same call that processes the key already reports the abort, so a caller can stop
        // right there.
        QCOMPARE(LogBatchProgress("next", 0), 1);
        QVERIFY(wnd.Aborted());
        // The abort text given to the constructor is written to the log as a line of its own.
        QVERIFY(readFile(log).find("Aborting now\r\n") != std::string::npos);
        // The flag stays set.
        QCOMPARE(LogBatchProgress("after", 0), 1);
    }

    void errorNoticeNamesCountListingAndDefault()
    {
        // The first flag selects the wording for the project's own input file, the last one makes
        // Exit the default button instead of Continue.
        CDlgBDLError notice(3, true, "/p/office.BDL", false, nullptr);
        QVERIFY(notice.CountText()->text().startsWith("3 error(s) found in the project's BDL input file."));
        QCOMPARE(notice.PathText()->text(), QString("/p/office.BDL"));
        QVERIFY(notice.QuestionText()->text().contains("'Exit' to exit"));
        QVERIFY(notice.ContinueButton()->isDefault() && !notice.ExitButton()->isDefault());
        CDlgBDLError other(1, false, "", true, nullptr);
        QVERIFY(other.CountText()->text().startsWith("1 error(s) found in the BDL input file."));
        QVERIFY(other.ExitButton()->isDefault() && !other.ContinueButton()->isDefault());
        // open() returns at once, whereas exec() would block before the click could be made. The
        // results are the same two replies that refusedErrorsGiveTheModelBack gives to the error
        // question.
        other.open();
        other.ExitButton()->click();
        QCOMPARE(other.result(), int(reply::kCancel));
        notice.open();
        notice.ContinueButton()->click();
        QCOMPARE(notice.result(), int(reply::kOk));
    }

    // ---- Pre-processing ----

    void suffixesAndFileNames_data()
    {
        // Each full 26 adds a z in front of the last letter: 27 = 26 + 1 gives "za", 52 = 26 + 26
        // gives "zz" and 53 = 2 * 26 + 1 gives "zza". The suffixes therefore sort in the order
        // they are used.
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("first") << 0 << "";
        QTest::newRow("a") << 1 << "a";
        QTest::newRow("z") << 26 << "z";
        QTest::newRow("za") << 27 << "za";
        QTest::newRow("zz") << 52 << "zz";
        QTest::newRow("zza") << 53 << "zza";
    }
    void suffixesAndFileNames()
    {
        QFETCH(int, n);
        QFETCH(QString, suffix);
        QCOMPARE(QString::fromStdString(ImportFileSuffix(n)), suffix);
    }

    void sameDayImportsTakeTheNextSuffix()
    {
        std::tm day{};
        // tm_year counts from 1900 and tm_mon from 0, so 126 and 11 become 26 and 12 in the name.
        day.tm_year = 126;
        day.tm_mon = 11;
        day.tm_mday = 16;
        const std::string first = ChooseImportFileBase(folder(), day);
        // The base has no extension, because the .imp file and the .log file of one import share
        // it.
        QCOMPARE(QString::fromStdString(first), QString::fromStdString(folder() + "ImportFile 26-12-16"));
        writeFile(first + ".imp", "");
        QVERIFY(ChooseImportFileBase(folder(), day).ends_with("16a"));
        // Either file being there takes the name.
        writeFile(first + "a.log", "");
        QVERIFY(ChooseImportFileBase(folder(), day).ends_with("16b"));
    }

    void filterWritesWhatTheProjectCanTake()
    {
        writeFile(path("in.inp"), R"(INPUT LOADS ..
TITLE LINE-1 *ANOTHER TITLE* ..
SITE-PARAMETERS LATITUDE = 30 ..
"Floor 3" = FLOOR
   LIKE "Floor 1"   $ a third floor
   Z = 24 ..
"Office 1" = SPACE WIDTH = 10 ..
SPACE WIDTH = 10 ..
Lobby2 = SPACE WIDTH = 12 ..
GIZMO SIZE = 3 ..
END ..
)");
        std::vector<std::string> lines;
        int lineCount = 0;
        int steps = 0;
        // The first callback gets each log text with the number of steps to advance and returns 0
        // to go on, as LogBatchProgress does. The second is told the number of lines in the file.
        const ImportPreprocessCounts counts = PreprocessImportFile(
            path("in.inp").string(), path("out.imp").string(),
            [&](const std::string& text, int n) {
                lines.push_back(text);
                steps += n;
                return 0;
            },
            [&](int n) { lineCount = n; });
        QCOMPARE(lineCount, 11);
        // The steps add up to the line count, so a bar with that range ends exactly full.
        QCOMPARE(steps, 11);
        // The four counts cover all nine statements: 2 + 1 + 4 + 2. With the opening line that
        // makes the ten log texts expected below.
        QCOMPARE(counts.written, 2);
        QCOMPARE(counts.duplicates, 1);
        QCOMPARE(counts.skipped, 4); // INPUT, TITLE and SITE-PARAMETERS full, END
        QCOMPARE(counts.errors, 2); // the unnamed space, the unknown word
        QVERIFY(!counts.aborted);
        const std::vector<std::string> expected = {
            "Initializing Import Pre-Processing...",
            "   skipping INPUT",
            "   skipping TITLE (maximum occurrences exceeded)",
            "   skipping SITE-PARAMETERS (maximum occurrences exceeded)",
            "      writing FLOOR 'Floor 3'",
            "   skipping duplicate SPACE 'Office 1'",
            "ERROR - command SPACE requires a component name  [in.inp, line 8]",
            "      writing SPACE 'Lobby2'",
            "ERROR - unrecognized command GIZMO  [in.inp, line 10]",
            "   skipping END",
        };
        QCOMPARE(lines, expected);
        // The name, the equals sign and the command on one line, then the
        // rest of the statement through its end.
        const std::string imp = readFile(path("out.imp"));
        // Lobby2 had no quotes in the input and gets them here. The $ comment inside the floor's
        // statement is kept.
        QCOMPARE(QString::fromStdString(imp),
            QString("\"Floor 3\" = FLOOR\n\n   LIKE \"Floor 1\"   $ a third floor\n   Z = 24 ..\n\n"
                    "\"Lobby2\" = SPACE\n WIDTH = 12 ..\n\n"));
    }

    void refusedFilesImportNothing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("abort");
        QTest::addColumn<QString>("head");
        // Every command already at its maximum: only skipped lines.
        QTest::newRow("all full") << "SITE-PARAMETERS LATITUDE = 30 ..\nBUILD-PARAMETERS AZIMUTH = 10 ..\n"
                                  << false << "Import pre-processing summary:";
        // Not BDL at all.
        QTest::newRow("not BDL") << "PK\x03\x04 binary garbage\n" << false << "Import pre-processing summary:";
        QTest::newRow("aborted") << QString::fromLatin1(kTwoSpaces) << true
                                 << "The import pre-processing was aborted: nothing was imported.\n\n";
    }
    // Whatever the reason for the refusal, the model and the project's file must stay as they
    // were, and the user must be told in a last box.
    void refusedFilesImportNothing()
    {
        QFETCH(QString, text);
        QFETCH(bool, abort);
        QFETCH(QString, head);
        writeFile(path("in.inp"), text.toStdString());
        const int spaces = BDLExpGetCommandNumOccurences(kSpace);
        const std::string inp = readFile(path("office.inp"));
        auto boxes = recordBoxes(reply::kOk);
        QTimer aborter;
        if (abort) {
            // The user presses Abort while the first statements are filtered.
            connect(&aborter, &QTimer::timeout, [] {
                if (CBatchProgressWnd* wnd = CBatchProgressWnd::Current())
                    wnd->OnAbort();
            });
            // An interval of 0 fires whenever events are processed. The import runs inside this
            // test's call, so the abort can only arrive while the status window lets events
            // through.
            aborter.start(0);
        }
        // False means the program goes on; a refused file is no reason to leave it.
        QVERIFY(!ImportPreprocessedBuildingFile(path("in.inp").string(), folder(), nullptr, nullptr));
        aborter.stop();
        QCOMPARE(BDLExpGetCommandNumOccurences(kSpace), spaces);
        QVERIFY(!hasComponent("Office 3"));
        QVERIFY(!m_boxes.empty());
        const std::string summary = m_boxes.back().text;
        QVERIFY2(summary.starts_with(head.toStdString()), summary.c_str());
        QCOMPARE(readFile(path("office.inp")), inp);
        // The log is beside the project, under the day's name.
        bool logged = false;
        for (const auto& entry : fs::directory_iterator(m_dir->path()))
            logged = logged ||
                (entry.path().extension() == ".log" && entry.path().filename().string().starts_with("ImportFile "));
        QVERIFY(logged);
    }

    // ---- Importing ----

    void preprocessedImportAddsTheSpaces()
    {
        writeFile(path("more.inp"), kTwoSpaces);
        const int spaces = BDLExpGetCommandNumOccurences(kSpace);
        const std::string inp = readFile(path("office.inp"));
        auto boxes = recordBoxes(reply::kOk);
        QVERIFY(!ImportPreprocessedBuildingFile(path("more.inp").string(), folder(), nullptr, nullptr));
        QCOMPARE(BDLExpGetCommandNumOccurences(kSpace), spaces + 2);
        QVERIFY(hasComponent("Office 3") && hasComponent("Office 4 South"));
        // The spaces belong to the last floor.
        const int floor2 = BDLExpGetRefFromComAndSym(kFloor, BDLExpSymbolNameToIndex("Floor 2", -1, 0));
        QVERIFY(floor2 > 0);
        // Without a main frame a clean import asks nothing.
        QVERIFY(m_boxes.empty());
        // The import log of the direct import lists the spaces.
        char day[16];
        const std::time_t now = std::time(nullptr);
        std::tm today{};
        localtime_r(&now, &today);
        std::strftime(day, sizeof day, "%y-%m-%d", &today);
        // The direct import adds its own ending to the day's base name. There is no letter after
        // the day because the folder is new and this is its first import.
        const std::string log = readFile(m_dir->path() / (std::string("ImportFile ") + day + " BDL Import.log"));
        QVERIFY2(log.find("Office 3") != std::string::npos, log.c_str());
        // Nothing reached the project's file.
        QCOMPARE(readFile(path("office.inp")), inp);
    }

    void abortedImportGivesTheModelBack()
    {
        writeFile(path("more.inp"), kTwoSpaces);
        const int spaces = BDLExpGetCommandNumOccurences(kSpace);
        // Walls are counted as well, since each new space brings one and both have to go when the
        // import is undone.
        const int walls = BDLExpGetCommandNumOccurences(10);
        auto boxes = recordBoxes(reply::kOk);
        // Abort once the second space is read.
        QTimer aborter;
        // Runs again and again during the import and does nothing until both the list of imported
        // components and the progress window exist.
        connect(&aborter, &QTimer::timeout, [] {
            ImportedComponents* imported = ImportedComponents::Current();
            if (!imported || !COpenProgressWnd::Current())
                return;
            int read = 0;
            for (const auto& [command, reference] : imported->Components())
                read += command == kSpace ? 1 : 0;
            // Waiting for the second space makes sure the model has already been changed, so the
            // test covers undoing an import and not just one that never began.
            if (read >= 2)
                COpenProgressWnd::Current()->OnAbort();
        });
        aborter.start(0);
        QVERIFY(!ImportBDLInputFile(path("more.inp").string(), folder(), nullptr, nullptr));
        aborter.stop();
        QCOMPARE(BDLExpGetCommandNumOccurences(kSpace), spaces);
        QCOMPARE(BDLExpGetCommandNumOccurences(10), walls);
        QVERIFY(!hasComponent("Office 3") && !hasComponent("Office 4"));
        // A component of the building itself must survive the removal of the imported ones.
        QVERIFY(hasComponent("Conference"));
        QVERIFY(!m_boxes.empty());
        QVERIFY2(
            m_boxes.back().text.find("as it was before the import") != std::string::npos, m_boxes.back().text.c_str());
    }

    void refusedErrorsGiveTheModelBack_data()
    {
        // The number of spaces left in the model also settles the expected return value: 0 goes
        // with true.
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("added");
        QTest::newRow("OK keeps") << reply::kOk << 2;
        QTest::newRow("Cancel removes") << reply::kCancel << 0;
    }
    void refusedErrorsGiveTheModelBack()
    {
        QFETCH(int, answer);
        QFETCH(int, added);
        std::string text = kTwoSpaces;
        // Replaces the seven letters of the first AZIMUTH only, so the wall of Office 3 has an
        // unknown keyword while both spaces stay correct. That is why two spaces are still added
        // when the user goes on.
        text.replace(text.find("AZIMUTH = 180"), 7, "AZIMUTHH");
        writeFile(path("more.inp"), text);
        // Here the import runs without its progress window, so the error question comes up on that
        // path too.
        WriteINIInt("preferences", "ShowBDLReadProgress", 0);
        const int spaces = BDLExpGetCommandNumOccurences(kSpace);
        auto boxes = recordBoxes(answer);
        // Going on stays in the program; refusing leaves it, with nothing of
        // the import left behind.
        QCOMPARE(ImportBDLInputFile(path("more.inp").string(), folder(), nullptr, nullptr), added == 0);
        QCOMPARE(BDLExpGetCommandNumOccurences(kSpace), spaces + added);
        QVERIFY(!m_boxes.empty());
        // The question about the errors comes first; after Cancel a further box tells that the
        // model was given back.
        QVERIFY2(m_boxes.front().text.find("error(s) were found importing the BDL file") != std::string::npos,
            m_boxes.front().text.c_str());
        if (added == 0)
            QVERIFY2(m_boxes.back().text.find("as it was before the import") != std::string::npos,
                m_boxes.back().text.c_str());
    }
};

// Supplies main() with a QApplication, which the widgets need. The .moc file must be included here
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(ImportBDLTest)
#include "ImportBDLTest.moc"
