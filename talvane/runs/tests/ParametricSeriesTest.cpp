// A parametric series on the reference office as a person runs it: three
// runs (every space's lighting; based on it, a better glass for the windows;
// based on that, a parameter), the baseline and the three simulated by the
// run driver with the real processor and engine, then the results table,
// the CSV file, the parametric reports, the model after the series and the
// runs after a save.
#include "talvane/runs/ParametricResults.h"
#include "talvane/runs/ParametricRuns.h"
#include "talvane/runs/ResultsList.h"
#include "talvane/runs/RunDriver.h"

#include "Ostrel32.h"
#include "common/MessageBox.h"
#include "common/ProgramSettings.h"
#include "common/UIStringData.h"
#include "common/testing/TempDir.h"
#include "modax/BdlWriter.h"
#include "modax/Modax32.h"
#include "parsek/Parsek32.h"
#include "platform/kevrin32/Kevrin32.h"
#include "platform/tamsel32/Tamsel32.h"
#include "talvane/results/ReportPainter.h"
#include "talvane/results/ResultsView.h"
#include "talvane/results/ResultsViewModel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QSplitter>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace fs = std::filesystem;
using namespace talvane::runs;

namespace {

// Used twice: SetUp copies this file into the program folder's Weather directory, and runHost
// names it as the weather for every run. The two have to agree for the engine to find it.
const char* kWeatherFile = "USA_MA_Boston-Logan.Intl.AP.725090_TMY3.epw";

std::string readAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A line break at the end of the text does not produce an extra empty line, so the row count of
// the CSV file can be checked exactly.
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// A complete file with its opening line, written to disk as it stands. Its runs touch just
// LIGHTING-W/AREA, GLASS-TYPE and the parameter LEVEL, the three names the comparison of run
// inputs looks for.
const char* kRuns = R"(       1,
	PARAMETRIC_RUN , "Low Lights",  "1",       "",        TRUE ,  "",
		PARAMETRIC_COMPONENT , "Lights",  BDLCOMKEY , SPACE            , ALL  ,
			PARAMETRIC_KEYWORD , LIGHTING-W/AREA ,      -1,      0.8,
	PARAMETRIC_RUN , "Better Glass", "2",      "",        TRUE ,  "Low Lights",
		PARAMETRIC_COMPONENT , "Glass",   BDLCOMKEY , WINDOW           , ALL  ,
			PARAMETRIC_KEYWORD , GLASS-TYPE ,      -1, "Better Glass",
	PARAMETRIC_RUN , "More Light",  "3",       "",        TRUE ,  "Better Glass",
		PARAMETRIC_COMPONENT , "Level",   BDLCOMKEY , PARAMETER        , LIST , 1, "LEVEL",
			PARAMETRIC_KEYWORD , Numeric ,       0,      1.5,
PARAMETRIC_END ,)";

// Uses two folders, one standing for the installed program with its settings and weather, the
// other for the project. The program path and the processor's model are process-wide, so SetUp
// sets both for every test and TearDown gives the path back.
class ParametricSeries : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(LoadUIStrings(TALVANE_SOURCE_DIR "/data/Screens/UIStrings.txt"), 1);
        ASSERT_EQ(RDKEY_LoadKeywordFile(TALVANE_BDLKEY_FILE), 1);
        talvane::common::OverrideProgramPath(program.path() / "talvane");
        // The temporary stream is closed at the end of the statement, so the settings are on disk
        // before anything reads them. Weather/ is relative, and the folder is created beside the
        // settings file.
        std::ofstream(program.path() / "talvane.INI") << "[paths]\nWeatherPath=Weather/\n";
        fs::create_directories(program.path() / "Weather");
        fs::copy_file(fs::path(TALVANE_WEATHER_DIR) / kWeatherFile, program.path() / "Weather" / kWeatherFile);
        for (const char* f : {"office-materials.inc", "user.lib"})
            fs::copy_file(fs::path(REFERENCE_DATA) / f, project.path() / f);
        // The reference office with a better glass to choose and a parameter.
        std::string input = readAll(fs::path(REFERENCE_DATA) / "reference.inp");
        // If the glass type were missing from the reference input, insert would throw and the test
        // would fail here.
        input.insert(input.find("\"Window Glass\" = GLASS-TYPE"),
            "\"Better Glass\" = GLASS-TYPE\n   LIBRARY-ENTRY \"Double Low-E 1/4in Argon\" ..\n"
            "PARAMETER LEVEL = 1.0 ..\n");
        std::ofstream(project.path() / "Office.inp", std::ios::binary) << input;
        // The model has to be read before the run list, because reading the list looks up
        // component types and names in the model; "ALL" is filled with the components found at
        // that moment.
        ASSERT_EQ(readProject(), 0);
        std::ofstream(project.path() / "Office.prd", std::ios::binary) << kRuns;
        ASSERT_EQ(runs.Read((project.path() / "Office.prd").string(), parametricHost()), 1);
        ResetEngineInitialised();
    }
    void TearDown() override { talvane::common::OverrideProgramPath({}); }

    // Brings the processor back to Office.inp as it is on disk, at the start and whenever a run or
    // the end of the series needs the project without changes. It returns the number of errors, 0
    // for a good read.
    int readProject()
    {
        TamselInitFileDirInfo(project.path().c_str(), TALVANE_ENGINE_DIR, "Office.inp", 0);
        const int errors = ReadParsekInputFile(0, 0, 12, 1, 0, nullptr);
        Modax_SetBlockSource(&GetBDLStruct);
        Modax32_Init("");
        return errors;
    }
    // Builds a new host on each call, but the callbacks all refer to the fixture, so re-openings
    // are counted together however many hosts are made.
    ParametricHost parametricHost()
    {
        ParametricHost host;
        host.reopenProject = [this] {
            ++reopens;
            return readProject() == 0;
        };
        return host;
    }
    // The tests do not create this file themselves. Its path serves to derive the names beside it,
    // such as Office.prd.
    std::string projectPath() const { return (project.path() / "Office.qv2").string(); }

    // Connects the run driver to the real processor, engine and results code. The callbacks share
    // the process-wide model: applying a run changes it, and writeRunInput and writeEngineInput
    // then write out what it holds.
    RunHost runHost()
    {
        RunHost host;
        host.show = [this](const std::string& text) { shown.push_back(text); };
        host.weather.weatherFileName = [](std::string& name) {
            name = kWeatherFile;
            return true;
        };
        // Writes the model with the changes applied so far as the run's own input file. The
        // problem text may be a null pointer, which must not be assigned to a std::string, so it
        // is turned into an empty one.
        host.writeRunInput = [](const std::string& path, std::string& why) {
            if (WriteBDLToFile(path.c_str(), 0, 0) == kModaxWriteFailed) {
                why = Modax_GetBDLWriteProblems() ? Modax_GetBDLWriteProblems() : "";
                return false;
            }
            return true;
        };
        host.writeEngineInput = [this](const std::string& dir, const std::string& engine, const std::string& input,
                                    std::string&) {
            TamselInitFileDirInfo(dir.c_str(), engine.c_str(), input.c_str(), 0);
            const int errors = WriteBDLStdFile();
            // Points the processor back to the project after it was aimed at the run's input, so
            // that later steps work from Office.inp and not from the last run's file.
            TamselInitFileDirInfo(project.path().c_str(), TALVANE_ENGINE_DIR, "Office.inp", 0);
            return errors;
        };
        host.initEngine = [](const char* engine) { return Ostrel32_InitByName(engine); };
        host.runEngine = [](const EngineRun& run) {
            return Ostrel32_RunSimulation(run.projectDir.c_str(), run.engineDir.c_str(), run.inputFileName.c_str(),
                run.weatherFile.c_str(), run.option, nullptr);
        };
        // Each finished run is entered in the project's results list. storeSeries takes the run
        // times from that list, and the report test reads its entries from Office.qvh.
        host.recordRun = [this](const CompletedRun& run) {
            AddRunToResultsList(projectPath(), "Office", run.runName, run.runFileName, static_cast<int>(run.time));
        };
        // The driver counts the baseline as 0 and the parametric runs from 1, while the list
        // counts from 0, so run n is runs.Run(n - 1).
        host.applyParametricRun = [this](int n, int previous, std::string& why) {
            return runs.Run(n - 1).ApplyToModel(parametricHost(), n, previous, &why);
        };
        host.reopenProject = [this] { parametricHost().reopenProject(); };
        host.storeSeries = [this](const RunCounters&, std::string*) {
            // The function needs its full name here: inside the fixture, plain ParametricSeries
            // means the class itself.
            const std::vector<SeriesCase> series = talvane::runs::ParametricSeries(runs);
            const RunResultSource source = CatalogueResultSource(TALVANE_NHRLIST_DIR);
            bool listExists = false;
            const auto times = ResultsListTimes(projectPath(), listExists);
            std::string why;
            // Both steps read the results of the same series through the same source, the first
            // into the CSV file and the second into the table in runs.results. Failures are
            // reported with EXPECT_TRUE, so a missing file names its reason and the second step
            // still runs.
            EXPECT_TRUE(WriteParametricCSVResults(
                series, project.folder() + "Office", kBaselineRunName, source, times, listExists, &why))
                << why;
            EXPECT_TRUE(StoreParametricResults(
                runs.results, series, project.folder() + "Office", kBaselineRunName, source, &why))
                << why;
        };
        return host;
    }
    // Describes the series to the driver. The first entry, left at its defaults, is the baseline,
    // and the list's runs follow in order, so an entry's index is also the run number that
    // applyParametricRun receives.
    RunRequest request()
    {
        RunRequest r;
        r.projectPath = projectPath();
        r.engineDir = std::string(TALVANE_ENGINE_DIR) + "/";
        r.parametric = true;
        r.runs = {PlannedRun{}};
        for (int i = 0; i < runs.Count(); ++i)
            r.runs.push_back(PlannedRun{runs.Run(i).label, runs.Run(i).selected});
        // Counts every entry as selected, which holds because each run in kRuns is marked TRUE:
        // one baseline and three runs give 4.
        r.selectedCount = static_cast<int>(r.runs.size());
        return r;
    }

    talvane::testing::TempDir program{"param-series-program"};
    talvane::testing::TempDir project{"param-series"};
    ParametricRunList runs;
    int reopens = 0;
    std::vector<std::string> shown;
};

// Reads a space's LIGHTING-W/AREA from the current model; 8 is the command number for SPACE. An
// unknown space gives -1, which stands apart from the lighting values these tests work with.
float spaceLighting(const char* space)
{
    const int keyword = RDKEYGetBDLKeywordIndex("LIGHTING-W/AREA", 8, -1);
    for (int i = 0; i < BDLExpGetCommandNumOccurences(8); ++i)
        if (const char* n = Modax_GetComponentName(8, i); n && std::string(n) == space) {
            float value = 0;
            int reserved = 0;
            Modax_RetrieveFloat(Modax_ComKeyArrToDBID(8, keyword, 0), value, reserved, i, -1);
            return value;
        }
    return -1;
}

} // namespace

TEST_F(ParametricSeries, BaselineAndThreeRunsGiveFourColumnsWithSavings)
{
    // Taken before the series so that the same reading afterwards shows whether the model is back
    // to the project's state.
    const float lobbyBefore = spaceLighting("Lobby");
    // Comes before the simulations, because storeSeries puts their figures into this same results
    // object at the end of the series.
    PrepareParametricRunData(runs.results);
    RunHost host = runHost();
    RunCounters counters;
    RunSimulations(nullptr, counters, request(), host);
    // The later checks need all four results, so the test stops here if a run is missing and
    // prints the first message the driver showed.
    ASSERT_EQ(counters.completed, 4) << (shown.empty() ? "" : shown.front());
    EXPECT_EQ(counters.failed + counters.aborted, 0);
    // Run 1 from the project's own model; runs 2 and 3 from their bases;
    // the project re-opened once, after the series.
    EXPECT_EQ(reopens, 1);
    EXPECT_FLOAT_EQ(spaceLighting("Lobby"), lobbyBefore);

    // The last run's input is the baseline's plus exactly the runs' changes.
    const auto baseline = linesOf(readAll(project.path() / "Office - Baseline Design.inp"));
    const auto last = linesOf(readAll(project.path() / "Office - 3.inp"));
    // Sets of whole lines make the comparison independent of order and repetition. A changed value
    // appears as a line missing from the other set.
    const std::set<std::string> baseLines(baseline.begin(), baseline.end());
    const std::set<std::string> lastLines(last.begin(), last.end());
    int changed = 0;
    for (const std::string& line : last)
        if (!baseLines.count(line)) {
            ++changed;
            EXPECT_TRUE(line.find("LIGHTING-W/AREA") != std::string::npos ||
                line.find("GLASS-TYPE") != std::string::npos || line.find("LEVEL") != std::string::npos)
                << "unexpected change: " << line;
        }
    // At least one changed line for each of the three runs; the exact number depends on how many
    // components carry the value.
    EXPECT_GE(changed, 3);
    // The same check the other way round: a line that was in the baseline and is gone from the
    // last run must also belong to one of the three changes.
    for (const std::string& line : baseline)
        if (!lastLines.count(line)) {
            EXPECT_TRUE(line.find("LIGHTING-W/AREA") != std::string::npos ||
                line.find("GLASS-TYPE") != std::string::npos || line.find("LEVEL") != std::string::npos)
                << "lost from the baseline: " << line;
        }

    // The results table: four columns, run 1 saving lighting energy against the base.
    const CZ2RPSimComponentResults* table = runs.results.FindComponent(kParametricRunData);
    ASSERT_NE(table, nullptr);
    const CZ2RPSimResult* lighting = table->FindResult("AnnLightingKWH");
    ASSERT_NE(lighting, nullptr);
    ASSERT_EQ(lighting->GetNumColumns(), 4);
    const float base = lighting->GetEntry(0)->numbers.at(0);
    const float low = lighting->GetEntry(1)->numbers.at(0);
    EXPECT_GT(base, 0);
    // The first run lowers the lighting to 0.8, so the year's lighting energy should fall in about
    // the same proportion. The tolerance lets through ratios from 0.75 to 0.85, and the saving is
    // shown as 20%.
    EXPECT_NEAR(low / base, 0.8f, 0.05f) << base << " " << low;
    const std::string saving = table->FindResult("AnnLightingKWHIncrSavings")->GetEntry(1)->texts.at(0);
    EXPECT_NE(saving.find("(20%)"), std::string::npos) << saving;
    EXPECT_TRUE(fs::exists(project.path() / "Office.prr"));

    // The CSV: the header and four rows.
    const auto csv = linesOf(readAll(project.path() / "Office - Parms.csv"));
    ASSERT_EQ(csv.size(), 5u + 4u);
    // rfind with position 0 tests whether the row starts with this text. As the baseline has
    // nothing to be compared with, its row opens with "n/a".
    EXPECT_EQ(csv[5].rfind("n/a,n/a,0,0,1,$0,$0,", 0), 0u) << csv[5];
    // Row 8 is the third run, after five header lines and the rows of the baseline and two runs.
    // Its name puts the label of its base in front: "2+More Light" is More Light on top of run 2.
    EXPECT_NE(csv[8].find("\"Office - 3\",\"2+More Light\""), std::string::npos) << csv[8];
    // Every row needs the same number of commas to keep the columns in line with the header. The
    // count takes in commas inside quotes too, so a name containing one would change it.
    for (std::size_t i = 5; i < csv.size(); ++i)
        EXPECT_EQ(std::count(csv[i].begin(), csv[i].end(), ','), 69) << csv[i];

    // Save and reopen: the runs are still defined.
    ASSERT_EQ(runs.Write(projectPath()), kParametricWritten);
    ParametricRunList reopened;
    ASSERT_EQ(reopened.Read(ParametricFilePath(projectPath()), parametricHost()), 1);
    ASSERT_EQ(reopened.Count(), 3);
    // The file stores a base run by name, so this shows that the name was turned back into a
    // pointer within the new list.
    EXPECT_EQ(reopened.Run(2).baseRun, &reopened.Run(1));
}

TEST_F(ParametricSeries, ARunRefusedByTheModelFailsAloneAndTheNextStartsFromTheProject)
{
    // Run 2's glass does not exist: it fails, and run 3 (based on it) with it;
    // the baseline and run 1 complete.
    runs.Run(1).components[0]->keywords[0]->symbolText = "No Such Glass";
    PrepareParametricRunData(runs.results);
    RunHost host = runHost();
    RunCounters counters;
    RunSimulations(nullptr, counters, request(), host);
    // Of the four planned runs the baseline and run 1 finish. Run 2 is refused, and run 3 fails
    // too because applying it means applying run 2's glass as well.
    EXPECT_EQ(counters.completed, 2);
    EXPECT_EQ(counters.failed, 2);
    ASSERT_FALSE(shown.empty());
    EXPECT_NE(shown[0].find("No Such Glass"), std::string::npos) << shown[0];
    // A refused run stops before its input is written, so no file is left that could be taken for
    // a finished case. The CSV file is still written for the series.
    EXPECT_FALSE(fs::exists(project.path() / "Office - 2.inp"));
    EXPECT_TRUE(fs::exists(project.path() / "Office - Parms.csv"));
}

// The parametric reports after the series, as the results view shows them
// for any run of the project: one column per case, read from the project's
// parametric results file, with the savings of each run.
TEST_F(ParametricSeries, ParametricReportsShowEveryCaseWithItsSavings)
{
    PrepareParametricRunData(runs.results);
    RunHost host = runHost();
    RunCounters counters;
    RunSimulations(nullptr, counters, request(), host);
    ASSERT_EQ(counters.completed, 4) << (shown.empty() ? "" : shown.front());
    const CZ2RPSimComponentResults& table = *runs.results.FindComponent(kParametricRunData);
    // The text the table holds for a case. A missing entry gives "?", so it shows up as a failed
    // comparison with the report and not as a crash.
    const auto stored = [&](const char* name, int column) {
        const CZ2RPSimEntry* e = table.FindResult(name)->GetEntry(column);
        return e && !e->texts.empty() ? e->texts.front() : std::string("?");
    };

    // The results list that recordRun filled during the series, one entry for each of the four
    // cases.
    CQVResultsArray list((project.path() / "Office.qvh").string(), "Office");
    ASSERT_TRUE(list.Read());
    ASSERT_EQ(list.m_entries.size(), 4u);
    CResultsViewModel view;
    view.LoadReportDefinitions(TALVANE_SOURCE_DIR "/data/Reports/");
    ASSERT_TRUE(view.SwitchReport(12));
    // The last run is chosen, yet the reports below must show all four cases, since they take
    // their columns from the project's parametric results and not from the chosen run.
    ASSERT_TRUE(view.SwitchRuns({list.m_entries.back().get()}));

    // Ties a row of the printed grid to the result it should show, so the report is checked
    // against the stored table and not against fixed figures.
    struct Row
    {
        int row;
        const char* name; // the table's result, whose texts the row shows
    };
    struct Shown
    {
        int id;
        const char* file;
        std::vector<Row> rows;
    };
    const Shown reports[] = {
        {12, "parametric-building-summary.png",
            {{1, "ShortLabel"}, {2, "ParamRunName"}, {4, "AnnSiteElecKWH"}, {10, "AnnLightingKWH"},
                {18, "AnnTotalUtilCost"}, {20, "AnnSiteTotalMBTUIncrSavings"}, {21, "AnnSiteElecKWHIncrSavings"},
                {28, "AnnTotalUtilCumSavings"}}},
        {14, "parametric-enduse-summary.png",
            {{1, "ShortLabel"}, {4, "AnnAmbLightElecEnergy"}, {16, "AnnTotalElecEnergy"}, {21, "AnnHeatFuelEnergy"},
                {32, "AnnTotalElecEnergyCumSavings"}}},
    };
    for (const Shown& r : reports) {
        view.SwitchReport(r.id);
        // Returns an empty text on success and otherwise the reason. It must come before the page
        // is prepared, as it loads the data the page shows.
        ASSERT_EQ(view.PrepareActiveReport(TALVANE_NHRLIST_DIR), "");
        CQV2Report& report = *view.ActiveReport();
        SetReportPrintFrame(report, 12240, 15840);
        report.PreparePage(true, {});
        const auto& grid = static_cast<const CReportTable&>(*report.GetCurrentPage()->GetObjects().at(0));
        for (const Row& row : r.rows)
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(grid.Cell(row.row, c + 1).text, stored(row.name, c)) << r.id << " " << row.name << " " << c;
        // Nothing beyond the four cases.
        EXPECT_EQ(grid.Cell(1, 5).text, "");
        RenderReportPage(report, 0, 96, {})
            .save(QString::fromStdString(std::string(TALVANE_TEST_OUTPUT_DIR) + "/" + r.file));
    }
    // The base case saves nothing; the lighting run saves against it, in
    // energy and in cost.
    view.SwitchReport(12);
    const auto& grid = static_cast<const CReportTable&>(*view.ActiveReport()->GetCurrentPage()->GetObjects().at(0));
    EXPECT_EQ(grid.Cell(1, 2).text, "1");
    EXPECT_EQ(grid.Cell(2, 3).text, "1+Better Glass");
    // Column 1 is the baseline, which shows dashes in place of a saving, and column 2 is run 1,
    // whose saving carries a percentage.
    EXPECT_EQ(grid.Cell(21, 1).text, "--");
    EXPECT_NE(grid.Cell(21, 2).text.find("%)"), std::string::npos) << grid.Cell(21, 2).text;
    EXPECT_EQ(grid.Cell(28, 2).text.rfind("$ ", 0), 0u) << grid.Cell(28, 2).text;

    // The results window as a person uses it: the project's runs, a run
    // chosen, the report chosen from the reports tree.
    std::vector<std::string> boxes;
    talvane::common::ScopedMessageBoxHandler handler([&](const MessageBoxRequest& request) {
        boxes.push_back(request.text);
        return reply::kOk;
    });
    // The window works on the shared ResultsModel and not on the local view used above, so the
    // report definitions are loaded again for it.
    ResultsModel().LoadReportDefinitions(TALVANE_SOURCE_DIR "/data/Reports/");
    // Starts from another report, so that arriving at report 12 below can be put down to the
    // choice made in the tree.
    ResultsModel().SwitchReport(1);
    QWidget window;
    window.resize(1280, 900);
    auto* layout = new QHBoxLayout(&window);
    auto* trees = new QSplitter(Qt::Vertical, &window);
    auto* runsTree = new CTreeViewRuns(trees);
    auto* reportsTree = new CTreeViewReports(trees);
    auto* results = new CResultsView(&window);
    results->SetCatalogueFolder(TALVANE_NHRLIST_DIR);
    layout->addWidget(trees, 1);
    layout->addWidget(results, 3);
    // The connections are made before the trees are filled and items chosen, so every change of
    // selection reaches the results view.
    QObject::connect(runsTree, &CTreeViewRuns::runsChanged, results, &CResultsView::OnSwitchProjectRun);
    QObject::connect(reportsTree, &CTreeViewReports::reportChosen, results, [&](int id) {
        results->OnSwitchReport(id);
        // How many runs may be chosen together depends on the report, so the limit is read after
        // the switch, when the model already has the new report.
        runsTree->SetMaxRuns(ResultsModel().MaxRuns());
    });
    window.show();
    runsTree->FillRunList(QString::fromStdString(projectPath()));
    // Makes the baseline the current item, as a click would. The item is found by its text, and
    // the iterator walks the whole tree, child items included.
    for (QTreeWidgetItemIterator it(runsTree); *it; ++it)
        if ((*it)->text(0).contains(QStringLiteral("Baseline")))
            runsTree->setCurrentItem(*it);
    // The report's number is stored as data on its tree item, so the choice does not depend on the
    // wording of the title.
    for (QTreeWidgetItemIterator it(reportsTree); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toInt() == 12)
            reportsTree->setCurrentItem(*it);
    // Handles the waiting events and then paints at once, so that the window is drawn before it is
    // saved and the model is checked.
    QApplication::processEvents();
    results->viewport()->repaint();
    window.grab().save(QString::fromStdString(std::string(TALVANE_TEST_OUTPUT_DIR) + "/parametric-results-window.png"));
    // Report 12 stands at index 11, as the index counts from 0.
    EXPECT_EQ(ResultsModel().ActiveIndex(), 11);
    EXPECT_TRUE(ResultsModel().ActiveReport()->dataLoaded);
    // No message box may have appeared on the way. The first text is looked up just when the check
    // fails, so an empty list is not accessed.
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// A main of its own is needed because widgets require a QApplication, which has to exist before
// the first of them is made and outlive them all.
int main(int argc, char** argv)
{
    // Without a display Qt is told to draw offscreen, so the window test also runs on a machine
    // with no screen. The variable must be set before QApplication is constructed, since the
    // platform is chosen there.
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
