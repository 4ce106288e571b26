// The progress window and its callback, the engine run on its worker thread,
// and the completion, weather-missing and simulation-output dialogs.
#include "common/MessageBox.h"
#include "common/ProgramSettings.h"
#include "common/UIStringData.h"
#include "common/testing/TempDir.h"
#include "skimlet/app/ViewerCommand.h"
#include "talvane/runs/EngineRunner.h"
#include "talvane/runs/ParametricRuns.h"
#include "talvane/runs/ProgressWnd.h"
#include "talvane/runs/SimDialogs.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <filesystem>
#include <tuple>

using namespace talvane::runs;
using talvane::skimlet::ViewerCommand;
using talvane::testing::TempDir;

// Every slot builds the real window or dialog and drives it through its buttons or handlers, while
// the engine, the downloader and the viewer program are replaced by lambdas. The message-box
// handler records each request and answers OK at once, so no slot waits for a user. Hooks that a
// slot installs are process-wide and have to be put back before the slot ends.
class RunWindowsTest : public QObject
{
    Q_OBJECT
private:
    // Declared before the handler because the handler's lambda writes into it: members are
    // destroyed in reverse order, so the handler goes first and cannot reach a dead vector.
    std::vector<MessageBoxRequest> boxes;
    talvane::common::ScopedMessageBoxHandler handler{[this](const MessageBoxRequest& r) {
        boxes.push_back(r);
        return reply::kOk;
    }};

private slots:
    // Window texts come from the string table, so it has to load before any slot compares one. Qt
    // Test runs no other slot when initTestCase fails.
    void initTestCase() { QCOMPARE(LoadUIStrings(TALVANE_SOURCE_DIR "/data/Screens/UIStrings.txt"), 1); }
    // Qt Test calls this before each test function, so a count of boxes covers the current one
    // alone.
    void init() { boxes.clear(); }

    // With no window published the callback has nothing to show and answers 1, and the engine
    // takes any nonzero answer as a request to stop. This holds only while no other slot leaves
    // its window published.
    void callbackWithoutWindowAsksToStop() { QCOMPARE(SimulationProgressCallback(1, 2, 1, 3, 2003), 1); }

    void progressWindowShowsPhaseDayAndDate()
    {
        CProgressWnd window(nullptr, "Simulation Progress", true, "Simulation 1 of 1: Office - Baseline Design");
        // With a range of 0 to 100 the position and the percentage in the caption are the same
        // number, so position 5 reads as 5% below.
        window.SetRange(0, 100, 1);
        PublishProgressWindow(&window);
        // The weekday comes from the second argument, not from the date: 2 gives Monday, although
        // January 3, 2003 was a Friday.
        QCOMPARE(SimulationProgressCallback(1, 2, 1, 3, 2003), 0);
        QCOMPARE(window.LineText(0), QString("Simulation 1 of 1: Office - Baseline Design"));
        QCOMPARE(window.LineText(1), QString("Performing Loads Calculations for"));
        QCOMPARE(window.DayText(), QString("Monday, "));
        QCOMPARE(window.DateText(), QString("January 3, 2003"));
        QCOMPARE(window.Position(), 5);
        QCOMPARE(window.CaptionText(), QString("Simulation Progress [5%]"));

        // The same report again writes no text.
        const int writes = window.TextWrites();
        SimulationProgressCallback(1, 2, 1, 3, 2003);
        // TextWrites counts the texts actually set, so an equal count shows that unchanged lines
        // were left alone.
        QCOMPARE(window.TextWrites(), writes);

        // Day type 9 replaces the date with a design-day text and empties the weekday; month and
        // day are 0 because a design day has no date here.
        SimulationProgressCallback(1, 9, 0, 0, 2003);
        QCOMPARE(window.DateText(), QString("Heating Design Day(s)"));
        QCOMPARE(window.DayText(), QString());
        // A phase above 6 keeps the phase text; one below -1 empties it.
        SimulationProgressCallback(7, 0, 0, 0, 0);
        QCOMPARE(window.LineText(1), QString("Performing Loads Calculations for"));
        SimulationProgressCallback(-2, 0, 0, 0, 0);
        QCOMPARE(window.LineText(1), QString());

        // Past the upper bound: the caption goes above 100 %, the bar stays full.
        window.SetPos(150);
        QCOMPARE(window.CaptionText(), QString("Simulation Progress [150%]"));
        // 150 is half as much again as the range allows: the caption reports the raw ratio, while
        // the bar is held at its maximum.
        QCOMPARE(window.BarValue(), window.BarMaximum());

        // Abort shows at once, and every later report asks to stop.
        QTest::mouseClick(window.findChild<QPushButton*>("button10"), Qt::LeftButton);
        QCOMPARE(window.LineText(1), QString("Aborting Simulation"));
        QVERIFY(SimulationProgressCallback(2, 3, 6, 1, 2003) != 0);
        // The report for phase 2 must not write its own phase text over the abort notice.
        QCOMPARE(window.LineText(1), QString("Aborting Simulation"));
        // The window is a local object, so the published pointer has to be cleared before it goes
        // out of scope.
        PublishProgressWindow(nullptr);
    }

    void escapeAborts()
    {
        CProgressWnd window(nullptr, "Simulation Progress", true, "");
        // The key event is delivered straight to the window, which therefore need not be shown or
        // have focus.
        QTest::keyClick(&window, Qt::Key_Escape);
        QVERIFY(window.Cancelled());
    }

    // The engine reports from its worker thread while the window thread
    // goes on; Abort reaches the engine through the callback's answer.
    void engineRunsOnAWorkerAndStopsAtAbort()
    {
        EngineRun run;
        run.caption = "Simulation Progress";
        run.firstLine = "Simulation 1 of 1: Office";
        run.steps = 365 * 5;
        // Both flags are written by the engine on its worker and read by the test thread, hence
        // the atomics.
        std::atomic<int> lastDay{0};
        std::atomic<bool> onWorker{false};
        const Qt::HANDLE guiThread = QThread::currentThreadId();
        const EngineEntry engine = [&](const EngineRun&, ProgressCallback callback) {
            onWorker = QThread::currentThreadId() != guiThread;
            for (int day = 1; day <= 365; ++day) {
                // The abort is queued, so OnCancel runs on the window's own thread once its event
                // loop gets to it, not here on the worker.
                if (day == 40) {
                    // The user presses Abort: the window thread must be free to take it.
                    QMetaObject::invokeMethod(
                        PublishedProgressWindow(), [] { PublishedProgressWindow()->OnCancel(); }, Qt::QueuedConnection);
                }
                // From day 40 on the engine keeps reporting the same day until the answer is
                // nonzero. There is no other way out, so a window thread blocked by the run would
                // make the test hang.
                while (day >= 40) {
                    if (callback(1, 1 + day % 7, 1, 1, 2003) != 0) {
                        // One more report after the stop was requested; its answer is ignored, and
                        // the run must still end normally with 2.
                        callback(0, 0, 0, 0, 0);
                        return 2;
                    }
                    QThread::msleep(1);
                }
                // Stored only for days that get past the waiting loop: day 40 returns inside it,
                // so the last value is 39.
                lastDay = day;
                if (callback(1, 1 + day % 7, 1, 1, 2003) != 0)
                    return 2;
            }
            return 0;
        };
        // The engine's own return value comes back unchanged: 2 for the aborted run, 0 for the
        // later one that is allowed to continue.
        QCOMPARE(RunEngineWithProgress(nullptr, run, engine), 2);
        QVERIFY(onWorker);
        QCOMPARE(lastDay.load(), 39);
        // The window is unpublished by the time the run returns, so a late callback would find
        // none.
        QCOMPARE(PublishedProgressWindow(), nullptr);
        // The next run starts with a fresh window and no abort.
        QCOMPARE(RunEngineWithProgress(nullptr, run,
                     [](const EngineRun&, ProgressCallback callback) { return callback(1, 1, 1, 1, 2003); }),
            0);
    }

    // The run selection lists the baseline (ticked whatever the last choice
    // was) and each run as "label - name" with its own tick; Cancel stores
    // nothing, Simulate stores every tick and counts the runs (not the
    // baseline).
    void runSelectionStoresTheTicksOnSimulateOnly()
    {
        ParametricRunList runs;
        for (const auto& [label, name, selected] :
            {std::tuple{"1", "Low Lights", true}, std::tuple{"2", "Better Glass", false}}) {
            CParametricRun& run = runs.AddRun();
            run.label = label;
            run.name = name;
            run.selected = selected;
        }
        // Set to 0 so that the ticked baseline expected below can only come from the dialog
        // itself, not from the stored choice.
        runs.includeBaseRun = 0;
        // Reads the ticks in list order. Row 0 is the baseline, so run i sits in row i + 1.
        const auto ticks = [](const CDlgRunSim& d) {
            QList<bool> t;
            for (int i = 0; i < d.List()->count(); ++i)
                t << (d.List()->item(i)->checkState() == Qt::Checked);
            return t;
        };
        {
            CDlgRunSim dialog(runs);
            QCOMPARE(dialog.windowTitle(), QString("Parametric Run Selection"));
            QCOMPARE(dialog.List()->count(), 3);
            QCOMPARE(dialog.List()->item(0)->text(), QString("Baseline"));
            QCOMPARE(dialog.List()->item(1)->text(), QString("1 - Low Lights"));
            QCOMPARE(dialog.List()->item(2)->text(), QString("2 - Better Glass"));
            QCOMPARE(ticks(dialog), (QList<bool>{true, true, false}));
            dialog.List()->item(1)->setCheckState(Qt::Unchecked);
            dialog.reject();
        }
        // The tick of run 0 was removed before the reject, yet the stored selection is still the
        // one set at the start.
        QVERIFY(runs.Run(0).selected);
        QCOMPARE(runs.includeBaseRun, 0);

        // A second dialog on the same list starts again from the stored values. The baseline and
        // both runs are then set to the opposite of what it showed.
        CDlgRunSim dialog(runs);
        dialog.List()->item(0)->setCheckState(Qt::Unchecked);
        dialog.List()->item(1)->setCheckState(Qt::Unchecked);
        dialog.List()->item(2)->setCheckState(Qt::Checked);
        // Buttons are found by object name, built from the word button and the command id.
        auto* simulate = dialog.findChild<QPushButton*>(QStringLiteral("button%1").arg(CDlgRunSim::kSimulateId));
        QVERIFY(simulate && simulate->isDefault());
        simulate->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(runs.includeBaseRun, 0);
        QVERIFY(!runs.Run(0).selected);
        QVERIFY(runs.Run(1).selected);
        // Only run 1, in row 2, is ticked, which gives a count of 1.
        QCOMPARE(dialog.SelectedCount(), 1);
    }

    // Each row gives the number of completed runs, whether the listings were deleted, and what the
    // dialog should then offer. The default button falls back as less is left to look at: results,
    // then output, then return.
    void completionDialogDefaultButton_data()
    {
        QTest::addColumn<int>("completed");
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<int>("defaultButton");
        QTest::addColumn<bool>("resultsEnabled");
        QTest::addColumn<bool>("outputShown");
        QTest::newRow("completed") << 1 << false << CDlgSimComplete::kResultsId << true << true;
        QTest::newRow("all failed") << 0 << false << CDlgSimComplete::kViewOutputId << false << true;
        QTest::newRow("all failed, listings deleted") << 0 << true << CDlgSimComplete::kReturnId << false << false;
    }
    void completionDialogDefaultButton()
    {
        QFETCH(int, completed);
        QFETCH(bool, deleted);
        QFETCH(int, defaultButton);
        QFETCH(bool, resultsEnabled);
        QFETCH(bool, outputShown);
        CDlgSimComplete dialog("1 simulation(s) failed.\n", "/p/Office.qv2", completed, deleted);
        // isVisible is false for any child of a window that is not shown, so the dialog has to be
        // shown before the output button is tested.
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QString("Simulation(s) Complete"));
        QVERIFY(dialog.Button(defaultButton)->isDefault());
        QCOMPARE(dialog.Button(CDlgSimComplete::kResultsId)->isEnabled(), resultsEnabled);
        QCOMPARE(dialog.Button(CDlgSimComplete::kViewOutputId)->isVisible(), outputShown);
        QCOMPARE(dialog.Button(CDlgSimComplete::kResultsId)->text(), QString("View Summary Results/Reports..."));
        dialog.Button(CDlgSimComplete::kReturnId)->click();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }

    // Goes through three attempts: a refused name, too little disk space, and a download that
    // succeeds.
    void weatherDownloadGoesIntoTheWeatherFolderOnly()
    {
        TempDir dir("weather-missing");
        const std::string full = dir.folder() + "Weather/USA_MA_Boston.epw";
        std::vector<std::pair<std::string, std::string>> downloads;
        const auto previous = CDlgWeatherMissing::SetDownloader([&](const std::string& url, const std::string& file) {
            downloads.emplace_back(url, file);
            talvane::testing::writeFile(file, "epw");
            return reply::kOk;
        });
        {
            CDlgWeatherMissing dialog(full, "USA\\MA\\Boston.epw");
            dialog.SetURLText("https://weather.example/files");
            dialog.OnInstallViaInternet();
            QVERIFY(downloads.empty()); // a name with a separator is refused
            QCOMPARE(boxes.size(), std::size_t(1));
        }
        {
            CDlgWeatherMissing dialog(full, "USA_MA_Boston.epw");
            dialog.SetURLText("https://weather.example/files");
            // Reports 1000 bytes free, so the attempt must end in a message before the downloader
            // is called.
            const auto space = CDlgWeatherMissing::SetFreeSpace([](const std::string&) { return 1000ULL; });
            dialog.OnInstallViaInternet();
            QVERIFY(downloads.empty());
            QVERIFY(boxes.back().text.find("insufficient memory") != std::string::npos);
            CDlgWeatherMissing::SetFreeSpace(space);
            // The same dialog is used again after the refusal: the failed attempt left it open,
            // and the restored free-space check lets this one through.
            dialog.OnInstallViaInternet();
            QCOMPARE(downloads.size(), std::size_t(1));
            // The file name is appended to the typed folder address after a slash, and the
            // download is written to the full path given to the dialog.
            QCOMPARE(downloads[0].first, std::string("https://weather.example/files/USA_MA_Boston.epw"));
            QCOMPARE(downloads[0].second, full);
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
        }
        CDlgWeatherMissing::SetDownloader(previous);
    }

    void weatherPathThatDoesNotFitIsElided()
    {
        // The path is 327 characters long. The cut has to fall in the middle, keeping the root and
        // the file name readable.
        const std::string full = "/" + std::string(300, 'w') + "/Weather/USA_MA_Boston.epw";
        CDlgWeatherMissing dialog(full, "USA_MA_Boston.epw");
        QVERIFY(dialog.DisplayText().contains("..."));
        QVERIFY(dialog.DisplayText().endsWith("Boston.epw"));
        QVERIFY(dialog.DisplayText().startsWith("/www"));
    }

    void outputChooserListsTheProjectsOwnListingsAndOpensThem()
    {
        TempDir program("viewer-program");
        program.write("skimlet", "");
        // Makes the temporary folder the program's folder; it holds an empty file named skimlet in
        // place of the viewer.
        talvane::common::OverrideProgramPath(program.path() / "talvane");
        TempDir dir("listings");
        // Only the first two belong to Office: Office2 is another project, and Office.SIM has no
        // run name after the project. The second also shows that a lower-case extension counts.
        for (const char* name :
            {"Office - Baseline Design.SIM", "Office - EEM 1.sim", "Office2 - Baseline Design.SIM", "Office.SIM"})
            dir.write(name, "listing\n");
        std::vector<ViewerCommand> sent;
        bool viewerRuns = false;
        int started = 0;
        // An empty answer means that no viewer is listening. Commands are recorded either way,
        // also those that nobody answers.
        const auto channel = SetViewerChannel([&](const ViewerCommand& c) -> std::optional<int> {
            sent.push_back(c);
            if (!viewerRuns)
                return std::nullopt;
            return 1;
        });
        // No process is launched; starting only makes the channel answer from now on.
        const auto starter = SetViewerStarter([&](const QString&) {
            ++started;
            viewerRuns = true;
            return true;
        });

        CDlgOpenSimFiles dialog(dir.folder() + "Office.qv2");
        QCOMPARE(dialog.List()->count(), 2);
        QCOMPARE(dialog.RunNames(), (std::vector<std::string>{"Baseline Design", "EEM 1"}));
        QVERIFY(dialog.List()->item(0)->text().endsWith(" - Baseline Design"));
        dialog.OnOK();
        QCOMPARE(started, 1); // no viewer answered: the program is started
        QVERIFY(dialog.WaitingForNewWindow());
        // OnOK returns while the dialog still waits for the viewer, so the event loop has to run
        // until the dialog accepts itself.
        QTRY_VERIFY_WITH_TIMEOUT(dialog.result() == QDialog::Accepted, 5000);
        QCOMPARE(ViewerTitles().size(), 2);

        // Opened again: each window comes to the front and checks its file.
        sent.clear();
        // The project name is in capitals this time and still finds the same listings.
        CDlgOpenSimFiles again(dir.folder() + "OFFICE.qv2");
        again.OnOK();
        QVERIFY(again.WaitingForNextFile());
        QTRY_VERIFY_WITH_TIMEOUT(again.result() == QDialog::Accepted, 2000);
        // The viewer already answers, so it is not started a second time, and no title is added
        // for a listing that is open.
        QCOMPARE(started, 1);
        QCOMPARE(ViewerTitles().size(), 2);
        QVERIFY(std::any_of(
            sent.begin(), sent.end(), [](const ViewerCommand& c) { return c.kind == ViewerCommand::Kind::check; }));

        // No listing: the list is empty and Open closes at once.
        CDlgOpenSimFiles none(dir.folder() + "Other.qv2");
        QCOMPARE(none.List()->count(), 0);
        none.OnOK();
        QCOMPARE(none.result(), int(QDialog::Accepted));

        sent.clear();
        CloseSimOutputViewers();
        // A single exit command closes the viewer with all its windows, and the list of titles is
        // emptied with it.
        QCOMPARE(sent.size(), std::size_t(1));
        QCOMPARE(sent[0].kind, ViewerCommand::Kind::exit);
        QVERIFY(ViewerTitles().isEmpty());
        SetViewerChannel(channel);
        SetViewerStarter(starter);
        talvane::common::OverrideProgramPath({});
    }
};

QTEST_MAIN(RunWindowsTest)
#include "RunWindowsTest.moc"
