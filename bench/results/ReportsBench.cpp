// Reports after a year's run of the reference office with the Boston
// weather: the data of a report for one run (its non-hourly groups over the
// building and each system, and two hourly entries of 8,760 values from the
// meters file), and one page drawn to PDF.
#include "Ostrel32.h"
#include "Parsek32.h"
#include "TestSupport.h"
#include "common/MessageBox.h"
#include "common/testing/TempDir.h"
#include "platform/andlow/SimResults.h"
#include "talvane/results/AnalysisResults.h"
#include "talvane/results/ReportPainter.h"
#include "talvane/results/ResultsViewModel.h"
#include "talvane/results/RunCsvExports.h"

#include <QGuiApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

const std::string kCatalogue = TALVANE_NHRLIST_DIR;

// The reference office run once for every benchmark; its result file base.
const std::string& runBase()
{
    // Static, so the folder with the run's files lasts until the program ends and every benchmark
    // can read them. It is declared before `base`, whose initializer uses it.
    static talvane::testing::TempDir dir("results-bench");
    // Runs in the first benchmark that asks, ahead of its timed loop. An empty string stands for
    // failure and is kept like a good result, so later benchmarks skip at once instead of trying
    // the run again.
    static const std::string base = [] {
        const fs::path folder = dir.path();
        parsek::test::copyTestData("reference", folder);
        std::ofstream(folder / "user.lib") << "\n";
        BDLPointerBlock* block = INIT_BDL();
        if (!block)
            return std::string();
        block->words[0] = 1;
        parsek::test::setRunIn(*block, folder, "reference.inp");
        // The current directory belongs to the whole process, so it is switched only around the
        // read and put back before anything else runs.
        const fs::path cwd = fs::current_path();
        fs::current_path(folder);
        READ_BDL();
        fs::current_path(cwd);
        const fs::path epw = fs::path(TALVANE_WEATHER_DIR) / "USA_MA_Boston-Logan.Intl.AP.725090_TMY3.epw";
        fs::copy_file(epw, folder / epw.filename(), fs::copy_options::overwrite_existing);
        Ostrel32_InitByName("ZEFSim32.dll");
        // The simulation gets the folder with a trailing slash and the weather file by the path of
        // its copy in that folder. Any outcome other than completed counts as no run.
        if (Ostrel32_RunSimulation((folder.string() + "/").c_str(), "", "reference.inp",
                (folder / epw.filename()).string().c_str(), 1, nullptr) != OSTREL32_COMPLETED)
            return std::string();
        // The path has no extension: it is the common base of the run's result files, and
        // switchAndShow() also takes the folder from it.
        return (folder / "reference").string();
    }();
    return base;
}

// The building summary with an hourly group of the meters added.
std::string benchDefinition(const talvane::testing::TempDir& dir)
{
    std::ifstream in(TALVANE_RESULTS_TEST_DATA "SystemsSummary.txt");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The 10 characters of the first REPORT_END are replaced by the new group followed by
    // REPORT_END again, so the group comes just before the end marker. BM_LoadReportDataForOneRun
    // relies on that place when it takes the last group. If the marker were absent, replace would
    // throw std::out_of_range.
    text.replace(text.find("REPORT_END"), 10,
        "RPT_DATA 3 \"Meters\" 2 8760 HOURLY_HVAC \"\" 0 0 \"\" SINGLE\n"
        "  RPT_DATA_ITEM \"Electricity\" 2085 20 \"EM1\"\n"
        "  RPT_DATA_ITEM \"Natural gas\" 2086 20 \"FM1\"\n"
        "REPORT_END\n");
    return dir.write("Report.txt", text);
}

void BM_LoadReportDataForOneRun(benchmark::State& state)
{
    const std::string& base = runBase();
    if (base.empty()) {
        state.SkipWithError("the reference office did not run");
        return;
    }
    talvane::testing::TempDir dir("results-bench-def");
    CQV2Report report;
    report.folder = dir.folder();
    if (!report.ReadDefinitions(benchDefinition(dir))) {
        state.SkipWithError(report.loadError.c_str());
        return;
    }
    // Done once before the loop, so its cost is not part of the measured load.
    TLX_LoadNHKData(base.c_str());
    for (auto _ : state) {
        // Clears what the previous pass loaded, so each pass starts from the definitions alone;
        // those are read only once, above.
        report.ResetData();
        if (report.LoadData(kCatalogue, base, 0) != 0) {
            state.SkipWithError("the data did not load");
            break;
        }
    }
    // The last group is the "Meters" one added by benchDefinition(), with its two entries. Two
    // full years of hours make the counter 2 x 8,760 = 17,520, so a smaller figure shows that the
    // load came up short.
    const auto& hourly = report.dataGroups.back()->GetEntries();
    state.counters["hourly values"] = double(hourly[0]->values.size() + hourly[1]->values.size());
}
BENCHMARK(BM_LoadReportDataForOneRun)->Unit(benchmark::kMillisecond);

void BM_RenderPageToPdf(benchmark::State& state)
{
    const std::string& base = runBase();
    if (base.empty()) {
        state.SkipWithError("the reference office did not run");
        return;
    }
    talvane::testing::TempDir dir("results-bench-pdf");
    CQV2Report report;
    // The trailing slash is needed, because the file name is appended to this string directly.
    const std::string folder = std::string(TALVANE_REPORTS_DIR) + "Parametric Run Reports/Annual Enduse Summary/";
    report.folder = folder;
    if (!report.ReadDefinitions(folder + "Report.txt")) {
        state.SkipWithError(report.loadError.c_str());
        return;
    }
    // Loaded before the loop, so only the drawing and writing of the PDF are timed.
    report.LoadData(kCatalogue, base, 0);
    std::string error;
    for (auto _ : state) {
        if (!WriteReportPdf(report, dir.file("page.pdf"), {}, &error)) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
}
BENCHMARK(BM_RenderPageToPdf)->Unit(benchmark::kMillisecond);

// What the program stores after a completed run: the monthly end-use CSV
// and the post-run analysis file.
void BM_AfterRunExports(benchmark::State& state)
{
    const std::string& base = runBase();
    if (base.empty()) {
        state.SkipWithError("the reference office did not run");
        return;
    }
    for (auto _ : state) {
        // Fresh in each pass, so text left by one export cannot fail a later pass.
        std::string messages, error;
        CZ2RPSimulationResults analysis;
        const bool csv = talvane::results::WriteEGMoEUEDCsv(kCatalogue, base, 0, "bench", &messages);
        // Both results are stored before they are tested, so the second export runs even when the
        // first one fails. Any message from the CSV export also counts as a failure.
        const bool ear =
            StoreAnalysisResults(analysis, AnalysisBilling{}, kCatalogue, base, " - Analysis", nullptr, &error);
        if (!csv || !ear || !messages.empty()) {
            state.SkipWithError("an export failed");
            return;
        }
    }
}
BENCHMARK(BM_AfterRunExports)->Unit(benchmark::kMillisecond);

// The results view switching to a report and showing its first page: the
// run's data loaded (or the view's own fill) and the page drawn at screen
// resolution. Each pass switches runs so that the data load again.
void switchAndShow(benchmark::State& state, int reportId, int runs)
{
    const std::string& base = runBase();
    if (base.empty()) {
        state.SkipWithError("the reference office did not run");
        return;
    }
    // Message boxes are answered OK at once, so none can hold up the timing.
    talvane::common::ScopedMessageBoxHandler quiet([](const MessageBoxRequest&) { return reply::kOk; });
    CResultsViewModel view;
    view.LoadReportDefinitions(TALVANE_REPORTS_DIR);
    CQVResultsArray list((fs::path(base).parent_path() / "reference.qvh").string(), "Reference Office");
    // One entry more than is shown at a time, so that the selection can change in every pass. All
    // of them name the same "reference" results and differ only in their time, which goes down by
    // one per entry.
    for (int i = 0; i < runs + 1; ++i)
        list.m_entries.push_back(std::make_unique<CQVResultsEntry>("Run", "reference", 1'800'000'000 - i, &list));
    int pass = 0;
    for (auto _ : state) {
        // Goes to another report first, so the switch to the wanted one is a real change even from
        // the second pass on, when it is already active. Report 1 goes by way of 2, any other by
        // way of 1.
        view.SwitchReport(reportId == 1 ? 2 : 1);
        view.SwitchReport(reportId);
        std::vector<CQVResultsEntry*> selected;
        // The window of selected runs moves on by one entry per pass and wraps. With five runs out
        // of six, pass 0 takes entries 0 to 4, pass 1 takes 1 to 5 and pass 2 takes 2, 3, 4, 5, 0.
        for (int i = 0; i < runs; ++i)
            selected.push_back(list.m_entries[std::size_t((i + pass) % (runs + 1))].get());
        ++pass;
        view.SwitchRuns(selected);
        // An empty text means success here; anything else ends the benchmark.
        if (!view.PrepareActiveReport(kCatalogue).empty()) {
            state.SkipWithError("the report's data did not load");
            break;
        }
        CQV2Report& report = *view.ActiveReport();
        SetReportPrintFrame(report, 12240, 15840);
        benchmark::DoNotOptimize(RenderReportPage(report, 0, 96, {}));
    }
}

void BM_SwitchToSingleRunReportAndShow(benchmark::State& state)
{
    // With one run the list has two entries, and the passes alternate between them.
    switchAndShow(state, 1, 1); // Monthly Energy Consumption by Enduse
}
BENCHMARK(BM_SwitchToSingleRunReportAndShow)->Unit(benchmark::kMillisecond);

void BM_ComparisonOfFiveRunsAndShow(benchmark::State& state)
{
    switchAndShow(state, 15, 5); // Greenhouse Gases
}
BENCHMARK(BM_ComparisonOfFiveRunsAndShow)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Must come before the application object, which chooses its platform when it is constructed.
    // With the offscreen platform no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Takes the benchmark options out of argv, after Qt has taken its own.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
