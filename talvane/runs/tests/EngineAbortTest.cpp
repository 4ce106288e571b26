// The reference office through the real engine on its worker thread, with
// the progress window: a year completes with its result files, and Abort
// pressed at a chosen day stops the run with only its listing left.
#include "Ostrel32.h"
#include "Parsek32.h"
#include "TestSupport.h"
#include "common/testing/TempDir.h"
#include "talvane/runs/EngineRunner.h"
#include "talvane/runs/ProgressWnd.h"
#include "talvane/runs/RunDriver.h"

#include <QTest>
#include <QThread>

#include <atomic>
#include <filesystem>

namespace fs = std::filesystem;
using namespace talvane::runs;

namespace {

const fs::path kWeather = fs::path(TALVANE_WEATHER_DIR) / "USA_MA_Boston-Logan.Intl.AP.725090_TMY3.epw";

// The day of the loads at which the test presses Abort (0: never).
std::atomic<int> g_abortAtDay{0};
// Counts the load days reported in the current run, not calendar dates. It is atomic because the
// engine's thread writes it and the test's thread reads it.
std::atomic<int> g_lastLoadsDay{0};
// One bit per phase: phase n sets bit n.
std::atomic<int> g_phasesSeen{0};

// Stands between the engine and the real progress callback and runs on the engine's thread. It
// records what it sees, presses Abort when the chosen day comes, then passes the call on.
int pressingAbort(int phase, int dayKind, int month, int day, int year)
{
    if (phase >= 1 && phase <= 6)
        g_phasesSeen.fetch_or(1 << phase);
    if (phase == kPhaseLoads && dayKind >= 1) {
        const int dayOfYear = g_lastLoadsDay.load() + 1;
        g_lastLoadsDay = dayOfYear;
        // The count starts at 1, so 0 never matches, and equality presses only once. The blocking
        // call holds the engine's thread until OnCancel has run in the window's thread, so the
        // real callback below is called after the press, not before it.
        if (dayOfYear == g_abortAtDay.load())
            QMetaObject::invokeMethod(
                PublishedProgressWindow(), [] { PublishedProgressWindow()->OnCancel(); }, Qt::BlockingQueuedConnection);
    }
    return SimulationProgressCallback(phase, dayKind, month, day, year);
}

} // namespace

class EngineAbortTest : public QObject
{
    Q_OBJECT
private:
    talvane::testing::TempDir dir{"runs-engine"};
    EngineRun run;

    // Ignores the callback the runner hands over and gives the engine pressingAbort instead, which
    // forwards to the real one.
    static EngineEntry engine()
    {
        return [](const EngineRun& r, ProgressCallback) {
            return Ostrel32_RunSimulation(r.projectDir.c_str(), r.engineDir.c_str(), r.inputFileName.c_str(),
                r.weatherFile.c_str(), r.option, &pressingAbort);
        };
    }

private slots:
    // Runs once before the tests, which share the folder, the read input and the run set up here.
    void initTestCase()
    {
        parsek::test::copyTestData("reference", dir.path());
        const std::string input = "reference - Baseline Design.inp";
        // The result files take their base name from the input file, so the rename gives them the
        // run's name that the tests look for.
        fs::rename(dir.path() / "reference.inp", dir.path() / input);
        std::ofstream(dir.path() / "user.lib") << "\n";
        BDLPointerBlock* block = INIT_BDL();
        QVERIFY(block);
        block->words[0] = 1; // no message boxes
        parsek::test::setRunIn(*block, dir.path(), input);
        // The working directory belongs to the whole process, so it is changed for the read and
        // put back once that has succeeded.
        const fs::path cwd = fs::current_path();
        fs::current_path(dir.path());
        QVERIFY(READ_BDL() >= 0);
        fs::current_path(cwd);
        QVERIFY(fs::exists(dir.path() / "reference - Baseline Design.STD"));
        QVERIFY(Ostrel32_InitByName(kEngineLibrary) == 1);
        run.projectDir = dir.folder();
        run.inputFileName = input;
        fs::copy_file(kWeather, dir.path() / kWeather.filename());
        run.weatherFile = (dir.path() / kWeather.filename()).string();
        run.caption = "Simulation Progress";
        run.firstLine = "Simulation 1 of 1: reference - Baseline Design";
        run.steps = 10239;
    }

    void yearCompletesWithItsResults()
    {
        // The counters are globals shared by the tests and must be reset before each run.
        g_abortAtDay = 0;
        g_lastLoadsDay = 0;
        g_phasesSeen = 0;
        int percent = 0;
        QCOMPARE(RunEngineWithProgress(nullptr, run, engine(), &percent), int(OSTREL32_COMPLETED));
        QVERIFY(g_lastLoadsDay.load() >= 365);
        // Loads, systems, plant, utility costs, the summary and hourly reports, and the bar full.
        QCOMPARE(g_phasesSeen.load(), 0b1111110);
        QCOMPARE(percent, 100);
        QVERIFY(RunResultFilesExist(dir.folder() + "reference - Baseline Design"));
        QVERIFY(fs::exists(dir.path() / "reference - Baseline Design.srp"));
    }

    void abortAtADayLeavesOnlyTheListing()
    {
        // Qt Test runs the slots in the order declared, so the files of the completed year are
        // already in this folder. The checks below therefore also require that the aborted run
        // leaves none of those behind.
        g_abortAtDay = 40;
        g_lastLoadsDay = 0;
        QCOMPARE(RunEngineWithProgress(nullptr, run, engine()), int(OSTREL32_ABORTED));
        // The engine need not stop on the very day of the press; it only has to stop before the
        // year is through.
        QVERIFY(g_lastLoadsDay.load() >= 40);
        QVERIFY(g_lastLoadsDay.load() < 365);
        QVERIFY(fs::exists(dir.path() / "reference - Baseline Design.SIM"));
        for (const char* ext : {".lrp", ".lin", ".srp", ".sin", ".erp", ".NHK", ".bin"})
            QVERIFY2(!fs::exists(dir.path() / ("reference - Baseline Design" + std::string(ext))), ext);
        QVERIFY(!RunResultFilesExist(dir.folder() + "reference - Baseline Design"));
    }
};

QTEST_MAIN(EngineAbortTest)
#include "EngineAbortTest.moc"
