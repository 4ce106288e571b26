// The run driver's road with stand-ins for the model, the engine and the
// windows: run names and files, counting, the aborted-runs question, the
// weather check, messages in batch mode.
#include "talvane/runs/RunDriver.h"
#include "common/ProgramSettings.h"
#include "common/UIStringData.h"
#include "common/testing/TempDir.h"
#include "talvane/runs/ProgressTexts.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace talvane::runs {
namespace {

namespace fs = std::filesystem;
using talvane::testing::TempDir;

// Sets up a one-run request and a RunHost whose callbacks only record their calls or write small
// files, so RunSimulations runs without model, engine or windows. The counters start afresh with
// each RunSimulations call, but the recording vectors keep growing, so a test that runs twice
// clears those it checks again.
class RunDriverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The tests compare message texts, so the real string file is loaded first; if that fails,
        // the ASSERT stops the test before its body.
        ASSERT_EQ(LoadUIStrings(TALVANE_SOURCE_DIR "/data/Screens/UIStrings.txt"), 1);
        // Makes the temporary folder the program folder, so the INI file and the Weather folder
        // written next are the ones the driver finds.
        talvane::common::OverrideProgramPath(program.path() / "talvane");
        program.write("talvane.INI", "[paths]\nWeatherPath=Weather/\n");
        program.write("Weather/Boston.epw", "epw");
        // The initialised state belongs to the process and outlasts a test; without the reset only
        // the first test to run would see an initEngine call.
        ResetEngineInitialised();

        request.projectPath = project.folder() + "Office.qv2";
        request.engineDir = "/engine/";
        request.runs = {PlannedRun{}};
        host.show = [this](const std::string& text) { shown.push_back(text); };
        host.weather.weatherFileName = [this](std::string& name) {
            name = weatherName;
            return true;
        };
        // Answering false means that no file was chosen, so the run fails after this one dialog.
        host.weather.weatherMissing = [this](const std::string&) {
            ++missingDialogs;
            return false;
        };
        host.writeRunInput = [this](const std::string& path, std::string&) {
            inputs.push_back(path);
            std::ofstream(path) << "$ input\n";
            return true;
        };
        host.writeEngineInput = [](const std::string&, const std::string&, const std::string&, std::string&) {
            return 0;
        };
        host.initEngine = [this](const char* name) {
            initCalls.push_back(name);
            return 1;
        };
        // The engine: the answers in order, writing the files a completed run leaves.
        host.runEngine = [this](const EngineRun& run) {
            engineRuns.push_back(run);
            // An empty list answers 0, so a test names only the answers that matter: 0 is
            // completed, 1 failed, 2 aborted. Each answer is used up by one engine run.
            const int answer = answers.empty() ? 0 : answers.front();
            if (!answers.empty())
                answers.erase(answers.begin());
            const std::string base = run.projectDir + WithoutExtension(run.inputFileName);
            // The listing is left whatever the answer, but the .lrp results only on success. With
            // writeResults off, the engine claims success and leaves no results.
            std::ofstream(base + ".SIM") << "listing\n";
            if (answer == 0 && writeResults)
                std::ofstream(base + ".lrp") << "loads\n";
            return answer;
        };
        host.recordRun = [this](const CompletedRun& run) { recorded.push_back(run); };
        host.askYesNo = [this](const std::string& question) {
            questions.push_back(question);
            return answerYes;
        };
        // A fixed clock, so that the time handed to recordRun can be compared exactly.
        host.now = [] { return 1700000000LL; };
    }
    // Takes the override back, as it would otherwise point later tests at a folder that is gone.
    void TearDown() override { talvane::common::OverrideProgramPath({}); }

    TempDir program{"runs-program"};
    TempDir project{"runs-project"};
    RunRequest request;
    RunHost host;
    RunCounters counters;
    std::string weatherName = "Boston.epw";
    std::vector<std::string> shown, inputs, initCalls, questions;
    std::vector<EngineRun> engineRuns;
    std::vector<CompletedRun> recorded;
    std::vector<int> answers;
    bool writeResults = true;
    bool answerYes = true;
    int missingDialogs = 0;
};

TEST_F(RunDriverTest, SingleRunIsTheBaselineDesignBesideTheProject)
{
    RunSimulations(nullptr, counters, request, host);
    EXPECT_EQ(counters.completed, 1);
    EXPECT_EQ(counters.failed + counters.aborted, 0);
    ASSERT_EQ(inputs.size(), 1u);
    EXPECT_EQ(inputs[0], project.folder() + "Office - Baseline Design.inp");
    ASSERT_EQ(engineRuns.size(), 1u);
    EXPECT_EQ(engineRuns[0].projectDir, project.folder());
    EXPECT_EQ(engineRuns[0].inputFileName, "Office - Baseline Design.inp");
    EXPECT_EQ(engineRuns[0].weatherFile, program.folder() + "Weather/Boston.epw");
    EXPECT_EQ(engineRuns[0].firstLine, "Simulation 1 of 1: Office - Baseline Design");
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].runName, "Baseline Design");
    EXPECT_EQ(recorded[0].time, 1700000000LL);
    // The run also leaves its weather file name in the INI file of the temporary program folder.
    EXPECT_EQ(GetINIString("paths", "LastSimWthr", "", false), "Boston.epw");
    EXPECT_EQ(CompletionMessage(counters), "1 simulation(s) completed successfully.\n");
}

// A run base another instance is simulating is not run a second time; the
// lock is held while the run goes and gone after it.
TEST_F(RunDriverTest, RunBaseAnotherInstanceRunsIsRefusedAndOwnLockIsHeldDuringTheRun)
{
    const std::string base = project.folder() + "Office - Baseline Design";
    bool lockedDuringRun = false;
    // Copied before host.runEngine is replaced; the wrapper has to call the old function, not
    // itself.
    const auto engine = host.runEngine;
    host.runEngine = [&](const EngineRun& run) {
        // The lock file is read from inside the engine call, since it is gone once RunSimulations
        // returns.
        lockedDuringRun = talvane::testing::readFile(base + ".lock").find("process=" + std::to_string(::getpid())) !=
            std::string::npos;
        return engine(run);
    };
    RunSimulations(nullptr, counters, request, host);
    EXPECT_EQ(counters.completed, 1);
    EXPECT_TRUE(lockedDuringRun);
    EXPECT_FALSE(std::filesystem::exists(base + ".lock"));

    // Another host's instance holds it.
    project.write("Office - Baseline Design.lock", "host=elsewhere.example\nprocess=4242\n");
    // Emptied so that the check below proves the refusal comes before the run's input is written.
    inputs.clear();
    RunSimulations(nullptr, counters, request, host);
    EXPECT_EQ(counters.completed, 0);
    EXPECT_EQ(counters.failed, 1);
    EXPECT_TRUE(inputs.empty());
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(),
        "The run Office - Baseline Design is being simulated by another Talvane (process 4242 on elsewhere.example), "
        "so it was not run.");
}

TEST_F(RunDriverTest, KeyFileIsWrittenAfterTheDataFileAndItsFailureIsReportedNotCounted)
{
    std::vector<std::string> steps;
    host.writeEngineInput = [&](const std::string&, const std::string&, const std::string&, std::string&) {
        steps.push_back("data file");
        return 0;
    };
    // Fails on purpose: the reason is shown word for word, while the run still counts as
    // completed.
    host.writeKeyFile = [&](const std::string& folder, const std::string&, const std::string& input, std::string& why) {
        steps.push_back("key file " + folder + input);
        why = "The key file was not written.";
        return false;
    };
    RunSimulations(nullptr, counters, request, host);
    EXPECT_EQ(steps,
        (std::vector<std::string>{"data file", "key file " + project.folder() + "Office - Baseline Design.inp"}));
    EXPECT_EQ(counters.completed, 1);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "The key file was not written.");
}

// Parametric mode: the baseline, then each selected run applied to the model
// from the run before it; a run that cannot be applied fails alone and the
// next one starts from the project; the project is re-opened at the end and
// the series stored once.
TEST_F(RunDriverTest, ParametricSeriesAppliesEachRunFromThePreviousOne)
{
    request.parametric = true;
    request.runs = {
        PlannedRun{}, PlannedRun{"1", true}, PlannedRun{"2", false}, PlannedRun{"3", true}, PlannedRun{"4", true}};
    // The baseline is counted too: baseline, 1, 3 and 4 are selected, 2 is not.
    request.selectedCount = 4;
    std::vector<std::pair<int, int>> applied;
    // Records which run is applied and which one the model holds at that moment; run 3 is made to
    // fail with a reason.
    host.applyParametricRun = [&](int n, int previous, std::string& why) {
        applied.emplace_back(n, previous);
        if (n == 3) {
            why = "LIGHTING-W/AREA = -5: below its minimum 0.";
            return false;
        }
        return true;
    };
    int reopens = 0;
    int stores = 0;
    int storedCompleted = 0;
    host.reopenProject = [&] { ++reopens; };
    host.storeSeries = [&](const RunCounters& c, std::string*) {
        ++stores;
        storedCompleted = c.completed;
    };
    RunSimulations(nullptr, counters, request, host);
    // The second number is -1 when the model is the project itself, and 0 stands for run 1. Run 1
    // starts from the project, run 3 follows run 1 because 2 is not selected, and run 4 gets -1
    // again because run 3 could not be applied.
    EXPECT_EQ(applied, (std::vector<std::pair<int, int>>{{1, -1}, {3, 0}, {4, -1}}));
    EXPECT_EQ(counters.completed, 3);
    EXPECT_EQ(counters.failed, 1);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("Office - 3"), std::string::npos) << shown[0];
    EXPECT_NE(shown[0].find("below its minimum"), std::string::npos) << shown[0];
    // Run 3 has no input file, as applying comes before writing.
    EXPECT_EQ(inputs,
        (std::vector<std::string>{project.folder() + "Office - Baseline Design.inp",
            project.folder() + "Office - 1.inp", project.folder() + "Office - 4.inp"}));
    EXPECT_EQ(reopens, 1);
    EXPECT_EQ(stores, 1);
    // The series is stored with its final counts, and one failed run does not keep it from being
    // stored.
    EXPECT_EQ(storedCompleted, 3);

    // A run name that would put the run's files elsewhere fails that run.
    shown.clear();
    // The slash would lead out of the project folder. The name is refused before
    // applyParametricRun is called, so applied stays empty, while the baseline still runs.
    request.runs = {PlannedRun{}, PlannedRun{"../1", true}};
    request.selectedCount = 2;
    applied.clear();
    RunSimulations(nullptr, counters, request, host);
    EXPECT_EQ(counters.failed, 1);
    EXPECT_TRUE(applied.empty());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("cannot name files"), std::string::npos);
    request.runs = {
        PlannedRun{}, PlannedRun{"1", true}, PlannedRun{"2", false}, PlannedRun{"3", true}, PlannedRun{"4", true}};
    request.selectedCount = 4;

    // An aborted series stores nothing.
    stores = 0;
    // The baseline completes and run 1 aborts; the yes to the question then ends the series with
    // runs still to go.
    answers = {0, 2};
    answerYes = true;
    RunSimulations(nullptr, counters, request, host);
    EXPECT_EQ(stores, 0);
}

TEST_F(RunDriverTest, EngineIsChosenOnlyBeforeTheFirstRunOfTheProgram)
{
    request.batch = true;
    RunSimulations(nullptr, counters, request, host);
    request.batch = false;
    RunSimulations(nullptr, counters, request, host);
    // One call for two RunSimulations calls: the engine picked for the batch run stays in use when
    // batch is switched off.
    EXPECT_EQ(initCalls, std::vector<std::string>{"ZEFSim32.dll"});
    EXPECT_TRUE(EngineInitialised());
}

TEST_F(RunDriverTest, AbortWithRunsToGoAsksOnceAndCountsThemAborted)
{
    request.runs = {{"", true}, {"A", true}, {"B", true}, {"C", true}};
    request.selectedCount = 4;
    // Only the first run gets an answer of its own, as a yes ends the loop before the engine is
    // called again.
    answers = {2};
    RunSimulations(nullptr, counters, request, host);
    // The run that was aborted plus the 3 that never started, which is also why the question
    // speaks of 3 more.
    EXPECT_EQ(counters.aborted, 4);
    EXPECT_EQ(counters.completed + counters.failed, 0);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_NE(questions[0].find(" 3 more run(s)"), std::string::npos);
    EXPECT_EQ(engineRuns.size(), 1u);
    EXPECT_TRUE(recorded.empty());

    // No: the loop goes on with the rest.
    answerYes = false;
    // The first pass used up the 2, so it is put back. The three runs after it find the list empty
    // and complete, giving 1 aborted and 3 completed.
    answers = {2};
    questions.clear();
    engineRuns.clear();
    RunSimulations(nullptr, counters, request, host);
    EXPECT_EQ(counters.aborted, 1);
    EXPECT_EQ(counters.completed, 3);
    EXPECT_EQ(engineRuns.size(), 4u);
    EXPECT_EQ(CompletionMessage(counters), "3 simulation(s) completed successfully.\n1 simulation(s) aborted.\n");
}

TEST_F(RunDriverTest, FailuresCountTheRunFailedAndTheLoopGoesOn)
{
    // Run A's data file fails, run B's engine fails, run C claims success
    // without its results: only the baseline completes.
    request.runs = {{"", true}, {"A", true}, {"B", true}, {"C", true}, {"D", false}};
    request.selectedCount = 4;
    host.writeEngineInput = [](const std::string&, const std::string&, const std::string& input, std::string& why) {
        // Matches the input of run A alone; the dot ends the run name, so a longer name starting
        // with A would not match.
        if (input.find(" - A.") == std::string::npos)
            return 0;
        why = "ERROR: no RUN-PERIOD";
        return 2;
    };
    // Counts engine calls, not runs. Run A stops at its data file, so call 1 is the baseline, call
    // 2 is B and call 3 is C.
    int call = 0;
    const auto engine = host.runEngine;
    host.runEngine = [&](const EngineRun& run) {
        ++call;
        // Both are set before the wrapped engine reads them: call 2 answers 1 and fails, call 3
        // answers 0 but leaves no .lrp file.
        writeResults = call != 3;
        answers = {call == 2 ? 1 : 0};
        return engine(run);
    };
    RunSimulations(nullptr, counters, request, host);
    EXPECT_EQ(counters.completed, 1);
    EXPECT_EQ(counters.failed, 3);
    EXPECT_EQ(counters.aborted, 0);
    EXPECT_EQ(call, 3);
    ASSERT_EQ(recorded.size(), 1u);
    // Three failures but two messages, A's and then C's; the driver shows none of its own for B,
    // whose engine answered 1.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_NE(shown[0].find("2 error(s) writing the simulation input"), std::string::npos);
    EXPECT_NE(shown[0].find("no RUN-PERIOD"), std::string::npos);
    EXPECT_NE(shown[1].find("results are missing"), std::string::npos);
}

TEST_F(RunDriverTest, DeleteSimOutputRemovesTheListingAlsoAfterAFailedRun)
{
    request.deleteSimOutput = true;
    answers = {1};
    RunSimulations(nullptr, counters, request, host);
    EXPECT_EQ(counters.failed, 1);
    EXPECT_FALSE(fs::exists(project.file("Office - Baseline Design.SIM")));
}

TEST_F(RunDriverTest, WeatherCheck)
{
    struct Case
    {
        const char* name;
        bool batch;
        int dialogs;
        const char* message; // part of the one message shown or collected, "" for none
    };
    // A missing file is reported in the messages in batch mode, where no dialog may open, and
    // otherwise by the dialog alone. An empty name, or one with a folder in it, is refused with a
    // message and never reaches the dialog.
    const Case cases[] = {
        {"Missing.epw", true, 0, "was not found:\r\n                       "},
        {"Missing.epw", false, 1, ""},
        {"", false, 0, "names no weather file"},
        {"../Boston.epw", false, 0, "not a plain file name"},
        {"Weather/Boston.epw", false, 0, "not a plain file name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        weatherName = c.name;
        missingDialogs = 0;
        shown.clear();
        engineRuns.clear();
        std::string messages;
        request.batch = c.batch;
        RunSimulations(&messages, counters, request, host);
        // Holds at 1 for each case because the counters restart with every call; they do not add
        // up over the loop.
        EXPECT_EQ(counters.failed, 1);
        EXPECT_TRUE(engineRuns.empty());
        EXPECT_EQ(missingDialogs, c.dialogs);
        // Batch messages land in the string passed in, the others in the show callback.
        const std::string said = c.batch ? messages : (shown.empty() ? "" : shown[0]);
        if (*c.message)
            EXPECT_NE(said.find(c.message), std::string::npos) << said;
        else
            EXPECT_TRUE(said.empty()) << said;
    }
}

TEST_F(RunDriverTest, ComponentErrorsFailTheRunBeforeAnythingIsWritten)
{
    // The returned number is the error count, and the text names the components. Anything but 0
    // here ends the run before writeRunInput, so inputs stays empty.
    host.reviewInput = [](std::string& why) {
        why = "   Space \"Storage\" (after the input): no zone";
        return 3;
    };
    RunSimulations(nullptr, counters, request, host);
    EXPECT_EQ(counters.failed, 1);
    EXPECT_TRUE(inputs.empty());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("holds 3 error(s)"), std::string::npos);
    // The errors are named with their components.
    EXPECT_NE(shown[0].find("Space \"Storage\" (after the input): no zone"), std::string::npos) << shown[0];
}

TEST(RunFiles, BatchMessagesAreCollectedEachOnItsOwnIndentedLine)
{
    std::string messages;
    int boxes = 0;
    const MessageShower show = [&](const std::string&) { ++boxes; };
    ReportRunMessage(true, &messages, "First", show);
    // A line break inside a message becomes the same CR LF and 20 blanks that separate two
    // messages, so both kinds of line align; the very first message gets no break before it.
    ReportRunMessage(true, &messages, "Second\nline two", show);
    const std::string indent = "\r\n" + std::string(20, ' ');
    EXPECT_EQ(messages, "First" + indent + "Second" + indent + "line two");
    EXPECT_EQ(boxes, 0);
    // Outside batch mode the text goes to the box even though a message string is passed.
    ReportRunMessage(false, &messages, "Shown", show);
    EXPECT_EQ(boxes, 1);
}

TEST(RunFiles, NamesAndFormats)
{
    EXPECT_EQ(RunBase("/p/Office.qv2", "Baseline Design"), "/p/Office - Baseline Design");
    // The dot belongs to the folder, so nothing is cut off as an extension, and an empty run name
    // adds no " - " part.
    EXPECT_EQ(RunBase("/p.d/Office", ""), "/p.d/Office");
    // Backslashes from the weather file name become slashes, and the joining slash is added only
    // where the address does not end in one, as the next check shows.
    EXPECT_EQ(WeatherDownloadURL("https://host/w", "USA\\MA\\Boston.epw"), "https://host/w/USA/MA/Boston.epw");
    EXPECT_EQ(WeatherDownloadURL("https://host/w/", "Boston.epw"), "https://host/w/Boston.epw");
    // A changed string file never reads past its texts.
    EXPECT_EQ(FormatUIText("%d of %d: %s %s 100%%", {"1", "2", "x"}), "1 of 2: x  100%");
}

TEST(RunFiles, LongPathIsElidedFromBothEndsUntilItFits)
{
    const std::string path = "0123456789abcdefghijklmnopqrstuvwxyzABCD"; // 40 characters
    std::vector<std::pair<std::size_t, std::size_t>> tried;
    // Makes a fit test for a given width that also notes each shortened candidate as a pair:
    // characters kept before the dots and characters kept after them. The full path is not noted.
    const auto fitsAt = [&](std::size_t width) {
        return [&tried, width, &path](const std::string& candidate) {
            if (candidate != path) {
                const std::size_t dots = candidate.find("...");
                tried.emplace_back(dots, candidate.size() - dots - 3);
            }
            return candidate.size() <= width;
        };
    };
    // The path as it stands is tried first and comes back unchanged when it fits.
    EXPECT_EQ(ElidePath(path, fitsAt(40)), path);
    const std::string shortened = ElidePath(path, fitsAt(34));
    // Each try drops one character: three come off the tail side, then one off the head. Lengths
    // run from 9 + 3 + 29 = 41, longer than the path itself, down to 7 + 3 + 24 = 34, the first
    // that fits.
    const std::vector<std::pair<std::size_t, std::size_t>> expected = {
        {9, 29}, {9, 28}, {9, 27}, {8, 27}, {8, 26}, {8, 25}, {8, 24}, {7, 24}};
    EXPECT_EQ(tried, expected);
    EXPECT_EQ(shortened, "0123456...ghijklmnopqrstuvwxyzABCD");
}

TEST(ProgressSteps, EstimateFromRunPeriodsDesignDaysAndHourlyReports)
{
    struct Case
    {
        const char* what;
        StepModel model;
        int steps;
    };
    // Each expected value is a sum plus one step for every full 300 in it, in integer division.
    // The empty model has 150, and 150 / 300 adds 0. The period with a missing day still costs its
    // 8 x 25 = 200, giving 350 + 1 = 351. The design days total 3.7 and count as 3, with 8 more
    // for each of the two: 19 x 25 = 475, so 625 + 2 = 627.
    const Case cases[] = {
        {"nothing to run", {}, 150},
        // 365 days: 730 + (365 + 8) x 25 + 150 = 10205, plus 10205 / 300.
        {"a year", {{{1, 1, 12, 31}}, {}, 0, 0}, 10239},
        {"a period with a day missing adds no days", {{{1, 0, 12, 31}}, {}, 0, 0}, 150 + 200 + 350 / 300},
        // Two design days of 1 and 2.7 days: (3 + 16) x 25 more.
        {"design days", {{}, {1.0f, 2.7f}, 0, 0}, (150 + 475) + (150 + 475) / 300},
        // Two hourly reports and a report block: 300 more.
        {"hourly reports", {{}, {}, 1, 2}, 450 + 450 / 300},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EstimateSimulationSteps(c.model), c.steps) << c.what;
    // The same 300 that hourly reports add to the estimate above; the progress texts must advance
    // by that amount too, or the progress shown would drift from the estimate.
    EXPECT_EQ(HourlyReportsAdvance(), 300);
    EXPECT_EQ(ProgressTextsFor(6, 0, 0, 0, 0, "").advance, 300);
}

} // namespace
} // namespace talvane::runs
