// The reports after a real run: the reference office (two packaged
// single-zone systems and a VAV system, a boiler, chiller and tower, an
// electric and a gas rate) simulated for a year with the Boston weather;
// the shipped report definitions read, filled from the run's files and its
// post-run analysis, and drawn.
#include "Ostrel32.h"
#include "Parsek32.h"
#include "TestSupport.h"
#include "modax/Modax32.h"
#include "platform/andlow/SimResults.h"
#include "platform/chart/Chart2D.h"
#include "talvane/results/AnalysisResults.h"
#include "talvane/results/ReportCharts.h"
#include "talvane/results/ReportFuels.h"
#include "talvane/results/ReportPainter.h"
#include "talvane/results/ResultsView.h"
#include "talvane/results/ResultsViewModel.h"
#include "talvane/results/RunCsvExports.h"
#include "talvane/results/tests/ReportTestSupport.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QMouseEvent>
#include <QSplitter>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace {

namespace fs = std::filesystem;

using reports::test::ShownBoxes;

const fs::path kWeather = fs::path(TALVANE_WEATHER_DIR) / "USA_MA_Boston-Logan.Intl.AP.725090_TMY3.epw";
const std::string kCatalogue = TALVANE_NHRLIST_DIR;
const std::string kReports = TALVANE_REPORTS_DIR;

class ReportRoad : public ::testing::Test
{
public:
    static void SetUpTestSuite()
    {
        dir_ = new talvane::testing::TempDir("report-road");
        ASSERT_NO_FATAL_FAILURE(simulate(dir_->path()));
        base_ = new std::string((dir_->path() / "reference").string());
    }
    // The reference office in `folder`, its input edited by `edit`, read and
    // run for a year with the Boston weather.
    static void simulate(const fs::path& folder, const std::function<void(std::string&)>& edit = {})
    {
        parsek::test::copyTestData("reference", folder);
        std::ofstream(folder / "user.lib") << "\n";
        if (edit) {
            std::stringstream text;
            text << std::ifstream(folder / "reference.inp").rdbuf();
            std::string input = text.str();
            edit(input);
            std::ofstream(folder / "reference.inp", std::ios::trunc) << input;
        }
        BDLPointerBlock* block = INIT_BDL();
        ASSERT_NE(block, nullptr);
        block->words[0] = 1; // no message boxes
        parsek::test::setRunIn(*block, folder, "reference.inp");
        const fs::path cwd = fs::current_path();
        fs::current_path(folder);
        ASSERT_GE(READ_BDL(), 0);
        fs::current_path(cwd);
        fs::copy_file(kWeather, folder / kWeather.filename(), fs::copy_options::overwrite_existing);
        ASSERT_EQ(Ostrel32_InitByName("ZEFSim32.dll"), 1);
        ASSERT_EQ(Ostrel32_RunSimulation((folder.string() + "/").c_str(), "", "reference.inp",
                      (folder / kWeather.filename()).string().c_str(), 1, nullptr),
            OSTREL32_COMPLETED);
    }
    static void TearDownTestSuite()
    {
        delete base_;
        delete dir_;
    }
    void SetUp() override { ASSERT_EQ(TLX_LoadNHKData(base_->c_str()), 0); }

    static std::string definition(const std::string& categoryAndName)
    {
        return kReports + categoryAndName + "/Report.txt";
    }
    static int read(CQV2Report& report, const std::string& categoryAndName)
    {
        report.folder = kReports + categoryAndName + "/";
        report.SetCatalogueFolder(kCatalogue);
        return report.ReadDefinitions(definition(categoryAndName));
    }
    static std::vector<float> single(int id, int count, const char* component = nullptr)
    {
        std::vector<float> v(std::size_t(count), 0.0f);
        EXPECT_EQ(
            TLX_GetSingleResult(kCatalogue.c_str(), base_->c_str(), id, v.data(), count, component, nullptr), count)
            << id;
        return v;
    }
    static const CReportTable& table(const CQV2Report& report, std::size_t index)
    {
        return static_cast<const CReportTable&>(*report.GetCurrentPage()->GetObjects().at(index));
    }

    // The results view over the run alone, or over a copy of it ("second",
    // checked first) and the run, with a report active and prepared.
    struct Shown
    {
        CResultsViewModel view;
        std::unique_ptr<CQVResultsArray> list;
        CQV2Report* report = nullptr;
        // The charts' fills and the tables of the shown page in page order.
        std::vector<const CChart2D*> charts;
        std::vector<const CReportTable*> tables;
    };
    static void show(Shown& shown, int reportId, bool compared, const std::string& base = *base_)
    {
        const fs::path folder = fs::path(base).parent_path();
        if (compared)
            for (const auto& file : fs::directory_iterator(folder)) {
                const std::string name = file.path().filename().string();
                if (name.rfind("reference.", 0) == 0)
                    fs::copy_file(
                        file.path(), folder / ("second" + name.substr(9)), fs::copy_options::overwrite_existing);
            }
        shown.list = std::make_unique<CQVResultsArray>((folder / "reference.qvh").string(), "Reference Office");
        auto& entries = shown.list->m_entries;
        if (compared)
            entries.push_back(
                std::make_unique<CQVResultsEntry>("Lower lighting", "second", 1'800'000'100, shown.list.get()));
        entries.push_back(std::make_unique<CQVResultsEntry>("Baseline", "reference", 1'800'000'000, shown.list.get()));
        if (compared)
            showRuns(shown, reportId, {entries[1].get(), entries[0].get()});
        else
            showRuns(shown, reportId, {entries[0].get()});
    }
    // Shows report `reportId` for `runs` of a list of the test's own.
    static void showRuns(Shown& shown, int reportId, const std::vector<CQVResultsEntry*>& runs)
    {
        shown.view.LoadReportDefinitions(TALVANE_REPORTS_DIR);
        ASSERT_TRUE(shown.view.SwitchReport(reportId));
        ASSERT_TRUE(shown.view.SwitchRuns(runs));
        ASSERT_NO_FATAL_FAILURE(prepare(shown));
    }
    // Prepares the active report again (after a switch) and collects its page.
    static void prepare(Shown& shown)
    {
        EXPECT_EQ(shown.view.PrepareActiveReport(kCatalogue), "");
        shown.report = shown.view.ActiveReport();
        ASSERT_NE(shown.report, nullptr);
        ASSERT_EQ(shown.report->loaded, 1) << shown.report->loadError;
        shown.charts.clear();
        shown.tables.clear();
        for (const auto& object : shown.report->pages[0]->GetObjects())
            if (object->GetObjectType() == kReportObjectChart)
                shown.charts.push_back(static_cast<const CReportChart&>(*object).viewFill.get());
            else if (object->GetObjectType() == kReportObjectTable)
                shown.tables.push_back(static_cast<const CReportTable*>(object.get()));
    }
    // The report's first page drawn on paper, saved for a person to look at.
    static void render(CQV2Report& report, const char* name)
    {
        SetReportPrintFrame(report, 12240, 15840);
        RenderReportPage(report, 0, 96, {})
            .save(QString::fromStdString(std::string(TALVANE_TEST_OUTPUT_DIR) + "/" + name));
    }

    static talvane::testing::TempDir* dir_;
    static std::string* base_;
};
talvane::testing::TempDir* ReportRoad::dir_ = nullptr;
std::string* ReportRoad::base_ = nullptr;

TEST_F(ReportRoad, ShippedDefinitionsLoadWithoutFaults)
{
    for (const char* name :
        {"Single-Run Reports/Monthly Electric Peak Day Load Profiles", "Analysis Reports/Restaurant Analysis Report",
            "Parametric Run Reports/Annual Building Summary", "Parametric Run Reports/Annual Enduse Summary",
            "Comparison Reports/Greenhouse Gases", "Single-Run Reports/Monthly Energy Consumption by Enduse",
            "Single-Run Reports/Annual Energy Consumption by Enduse",
            "Single-Run Reports/Monthly Utility Bills - All Rates", "Single-Run Reports/Monthly Peak Demand by Enduse",
            "Comparison Reports/Monthly Total Energy Consumption", "Single-Run Reports/Annual Peak Demand by Enduse"}) {
        ShownBoxes boxes;
        CQV2Report report;
        EXPECT_EQ(read(report, name), 1) << name << ": " << report.loadError;
        EXPECT_TRUE(report.GetWarnings().empty()) << name << ": " << report.GetWarnings().front();
        EXPECT_TRUE(boxes.texts.empty()) << name << ": " << boxes.texts.front();
    }
}

TEST_F(ReportRoad, RestaurantAnalysisShowsTheAnalysisAndTheRunsGas)
{
    CZ2RPSimulationResults analysis;
    AnalysisFigures figures;
    std::string error;
    ASSERT_TRUE(StoreAnalysisResults(analysis, AnalysisBilling{}, kCatalogue, *base_, " - Analysis", &figures, &error))
        << error;
    // The record the report reads is the one read back from the ".ear" file.
    CZ2RPSimulationResults record;
    ASSERT_TRUE(record.ReadRulesetVariables(*base_ + " - Analysis.ear", &error)) << error;
    const std::vector<float> gas = single(kMonthlyGasResultId, 12);
    EXPECT_GT(figures.simulated[12], 0.0f);

    ShownBoxes boxes;
    CQV2Report report;
    ASSERT_EQ(read(report, "Analysis Reports/Restaurant Analysis Report"), 1) << report.loadError;
    report.SetRulesSource(&record, kAnalysisRunData);
    report.ResetData();
    EXPECT_EQ(report.LoadData(kCatalogue, *base_, 0), 0);
    report.SetCurrentPageNumber(0);
    report.PreparePage(true, {});
    const CReportTable& months = table(report, 0);
    for (int m = 0; m < 13; ++m) {
        EXPECT_EQ(months.Cell(2 + m, 2).text, FormatReportValue("%.1f", figures.simulated[std::size_t(m)])) << m;
        EXPECT_EQ(months.Cell(2 + m, 3).text, FormatReportValue("%.1f", figures.opportunityMMBtu[std::size_t(m)]));
        EXPECT_EQ(months.Cell(2 + m, 1).text, "0.0");
        EXPECT_EQ(months.Cell(2 + m, 5).text, "0.00");
    }
    EXPECT_EQ(table(report, 1).Cell(0, 0).text, figures.opportunityText);
    EXPECT_NE(figures.opportunityText.find("(increasing the gas consumption by 100%)"), std::string::npos);
    const CReportTable& runGas = table(report, 2);
    for (int m = 0; m < 12; ++m)
        EXPECT_EQ(runGas.Cell(1, 1 + m).text, FormatReportValue("%.1f", gas[std::size_t(m)] / 1000000.0f)) << m;

    ASSERT_TRUE(WriteReportPdf(report, dir_->file("restaurant.pdf"), {}, &error)) << error;
    RenderReportPage(report, 0, 96, {})
        .save(QString::fromStdString(std::string(TALVANE_TEST_OUTPUT_DIR) + "/restaurant-analysis.png"));
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(ReportRoad, BuildingSummaryHasAPagePerSystem)
{
    ShownBoxes boxes;
    CQV2Report report;
    report.SetCatalogueFolder(kCatalogue);
    ASSERT_EQ(report.ReadDefinitions(TALVANE_RESULTS_TEST_DATA "SystemsSummary.txt"), 1) << report.loadError;
    ASSERT_EQ(TLX_GetNumComponents(2010, -1), 3);
    EXPECT_EQ(report.GetPageCount(), 4);
    EXPECT_EQ(report.GetComponentIndex(0), -1);
    for (int n = 1; n <= 3; ++n) {
        EXPECT_EQ(report.GetPageIndex(n), 1);
        EXPECT_EQ(report.GetComponentIndex(n), n - 1);
    }
    EXPECT_EQ(report.GetComponentIndex(4), -1);
    ASSERT_EQ(report.LoadData(kCatalogue, *base_, 0), 0);
    // Six entries over three systems: 18 query records, the children taking
    // the blocks in entry-then-system order.
    const CReportData& systems = *report.dataGroups[1];
    EXPECT_EQ(systems.GetLastQueries().size(), 18u);
    for (const auto& entry : systems.GetEntries()) {
        ASSERT_EQ(entry->children.size(), 3u);
        for (const auto& child : entry->children)
            EXPECT_EQ(child->values, single(entry->resultId, 1, child->scope.c_str())) << child->scope;
    }
    for (int n = 1; n <= 3; ++n) {
        report.SetCurrentPageNumber(n);
        report.PreparePage(true, {});
        char name[40] = {};
        TLX_GetComponentName(2010, -1, n - 1, name, 33);
        EXPECT_EQ(report.GetCurrentPage()->componentName, name);
        EXPECT_EQ(table(report, 0).Cell(2, 1).text, FormatReportValue("%.1f", single(2201003, 1, name)[0])) << name;
    }
    report.SetCurrentPageNumber(0);
    report.PreparePage(true, {});
    EXPECT_EQ(table(report, 0).Cell(1, 1).text, FormatReportValue("%.0f", single(2305001, 1)[0]));
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(ReportRoad, KeyTypeTheRunLacksGivesNoPagesAndNoQueries)
{
    talvane::testing::TempDir dir("report-road-absent");
    ShownBoxes boxes;
    CQV2Report report;
    ASSERT_EQ(reports::test::readReport(report, dir,
                  "6 \"T\" 720 720 0 0 0 PORTRAIT SINGLE\n"
                  "RPT_DATA 1 \"Water Heaters\" 2 1 NONHOURLY_HVAC 2065 SINGLE\n"
                  "  RPT_DATA_ITEM \"A\" 2315003 \"\"\n"
                  "  RPT_DATA_ITEM \"B\" 2315004 \"\"\n"
                  "RPT_PAGE 0 0 -1\n"
                  "RPT_PAGE 1 0 2065\n"
                  "REPORT_END\n"),
        1)
        << report.loadError;
    ASSERT_LE(TLX_GetNumComponents(2065, -1), 0);
    EXPECT_EQ(report.GetPageCount(), 1);
    EXPECT_EQ(report.GetComponentIndex(1), -1);
    report.LoadData(kCatalogue, *base_, 0);
    const CReportData& group = *report.dataGroups[0];
    EXPECT_TRUE(group.GetLastQueries().empty());
    EXPECT_EQ(group.GetLastValueCount(), 0);
    for (const auto& entry : group.GetEntries())
        EXPECT_TRUE(entry->children.empty() && entry->values.empty());
}

// The engine's plant reports fill a boiler page: the run's boiler is a key
// object, its page is there and its figures are asked for and found.
TEST_F(ReportRoad, BoilerPageShowsTheEnginesBoilerFigures)
{
    talvane::testing::TempDir dir("report-road-boiler");
    ShownBoxes boxes;
    CQV2Report report;
    ASSERT_EQ(reports::test::readReport(report, dir,
                  "6 \"T\" 720 720 0 0 0 PORTRAIT SINGLE\n"
                  "RPT_DATA 1 \"Boilers\" 2 1 NONHOURLY_HVAC 2064 SINGLE\n"
                  "  RPT_DATA_ITEM \"A\" 2315003 \"\"\n"
                  "  RPT_DATA_ITEM \"B\" 2315008 \"\"\n"
                  "RPT_PAGE 0 0 -1\n"
                  "RPT_PAGE 1 0 2064\n"
                  "REPORT_END\n"),
        1)
        << report.loadError;
    ASSERT_EQ(TLX_GetNumComponents(2064, -1), 1);
    EXPECT_EQ(report.GetPageCount(), 2);
    report.LoadData(kCatalogue, *base_, 1);
    const CReportData& group = *report.dataGroups[0];
    EXPECT_FALSE(group.GetLastQueries().empty());
    EXPECT_GT(group.GetLastValueCount(), 0);
}

TEST_F(ReportRoad, ComparisonHoldsEveryRunsValuesInOrder)
{
    ShownBoxes boxes;
    CQV2Report report;
    ASSERT_EQ(read(report, "Comparison Reports/Greenhouse Gases"), 1) << report.loadError;
    EXPECT_EQ(report.multiRun, 1);
    report.ResetData();
    ASSERT_EQ(report.LoadData(kCatalogue, *base_, 0), 0);
    // The second run has no files: its values stay missing.
    EXPECT_LT(report.LoadData(kCatalogue, dir_->file("not-run"), 1), 0);
    const float kwh = single(2305001, 1)[0];
    const CReportDataEntry& electricity = *report.dataGroups[0]->GetEntries()[0];
    EXPECT_EQ(electricity.values, (std::vector<float>{kwh, TLX_MISSING_VALUE}));
    report.SetCurrentPageNumber(0);
    report.PreparePage(true, {});
    EXPECT_EQ(table(report, 0).Cell(1, 1).text, FormatReportValue("%.1f", kwh / 2678.1f));
    EXPECT_EQ(table(report, 0).Cell(1, 2).text, "--");
    EXPECT_EQ(table(report, 0).Cell(1, 3).text, "");
}

// What a person sees first in results mode: the monthly energy by end use of
// the run, electricity and then gas, filled by the results view.
TEST_F(ReportRoad, MonthlyEnergyByEndUseShowsTheRunsElectricityAndGas)
{
    ShownBoxes boxes;
    Shown shown;
    ASSERT_NO_FATAL_FAILURE(show(shown, 1, false));
    CResultsViewModel& view = shown.view;
    // Without the results catalogue the view says so rather than show empty charts.
    ASSERT_TRUE(view.SwitchRuns({}));
    ASSERT_TRUE(view.SwitchRuns({shown.list->m_entries[0].get()}));
    EXPECT_NE(view.PrepareActiveReport("/nonexistent/").find("NHRList.txt\" could not be read"), std::string::npos);
    ASSERT_NO_FATAL_FAILURE(prepare(shown));
    CQV2Report& report = *shown.report;
    const std::vector<const CChart2D*>& charts = shown.charts;
    const std::vector<const CReportTable*>& tables = shown.tables;
    ASSERT_EQ(charts.size(), 2u);
    ASSERT_EQ(tables.size(), 4u);
    ASSERT_TRUE(charts[0] && charts[1]);
    const CChart2D& electric = *charts[0];
    const CChart2D& gas = *charts[1];
    EXPECT_EQ(electric.HeaderText(), " Electric Consumption (kWh) ");
    EXPECT_EQ(gas.HeaderText(), " Gas Consumption (Btu) ");
    ASSERT_EQ(electric.SeriesCount(), 12);
    EXPECT_EQ(electric.SeriesLabel(1), "Area Lights");
    // The same charts over peak demand.
    Shown demand;
    ASSERT_NO_FATAL_FAILURE(show(demand, 4, false));
    ASSERT_NE(demand.charts.at(0), nullptr);
    EXPECT_EQ(demand.charts[0]->HeaderText(), " Electric Demand (kW) ");

    // Every value is the run's, divided by the scale its label names.
    float values[12][12];
    double maximum = 0;
    for (int e = 0; e < 12; ++e)
        ASSERT_GE(
            TLX_GetSingleResult(kCatalogue.c_str(), base_->c_str(), 2305059 + e, values[e], 12, nullptr, nullptr), 0);
    for (int m = 0; m < 12; ++m) {
        double total = 0;
        for (int e = 0; e < 12; ++e)
            total += values[e][m] == kReportMissingValue ? 0 : values[e][m];
        maximum = std::max(maximum, total);
    }
    float divisor = 1;
    std::string label;
    ChooseScaleFactor(divisor, label, maximum, true, false);
    EXPECT_EQ(electric.Labels()[0].text, label);
    EXPECT_GT(values[0][0], 0);
    for (int k = 0; k < 12; ++k) {
        const float v = values[kEndUseDisplayOrder[k]][6];
        if (v == kReportMissingValue)
            EXPECT_EQ(electric.Value(k + 1, 7), kChartMissingValue);
        else
            EXPECT_NEAR(electric.Value(k + 1, 7), v / divisor, std::fabs(v / divisor) * 1e-5 + 1e-9);
    }

    // The table under the chart: July's column bottom up in display order,
    // each row's year and the months' sums in the last row, with decimals
    // for the year's total; the title carries the scale.
    double annual = 0;
    for (int e = 0; e < 12; ++e)
        for (int m = 0; m < 12; ++m)
            annual += values[e][m] == kReportMissingValue ? 0 : values[e][m];
    const int decimals = ChooseDecimals(annual / divisor);
    const CReportTable& figures = *tables[1];
    double julySum = 0;
    for (int k = 0; k < 12; ++k) {
        const float v = values[kEndUseDisplayOrder[k]][6];
        EXPECT_EQ(figures.Cell(12 - k, 7).text,
            v == kReportMissingValue ? std::string("- ") : FormatTableValue(v / divisor, decimals))
            << k;
        julySum += v == kReportMissingValue ? 0 : double(v / divisor);
    }
    EXPECT_EQ(figures.Cell(13, 0).text, "Total");
    EXPECT_EQ(figures.Cell(13, 7).text, FormatTableValue(julySum, decimals));
    EXPECT_NE(figures.Cell(13, 13).text, "- ");
    EXPECT_EQ(tables[0]->Cell(0, 0).text,
        label.empty() ? std::string("Electric Consumption (kWh)")
                      : "Electric Consumption (kWh " + label.substr(1, label.size() - 2) + ")");

    render(report, "monthly-energy-by-enduse.png");
    EXPECT_TRUE(boxes.texts.empty());
}

// The annual pies: electricity and gas of the run by end use; steam and
// chilled water, which the run does not use, show nothing.
TEST_F(ReportRoad, AnnualEnergyPiesShowEachFuelsShares)
{
    ShownBoxes boxes;
    Shown shown;
    ASSERT_NO_FATAL_FAILURE(show(shown, 2, false));
    CQV2Report& report = *shown.report;
    ASSERT_EQ(report.pages[0]->GetObjects().size(), 6u);
    ASSERT_EQ(shown.charts.size(), 4u);
    const auto fill = [&](std::size_t i) -> const CChart2D& { return *shown.charts.at(i); };
    float annual[13];
    ASSERT_GE(TLX_GetSingleResult(kCatalogue.c_str(), base_->c_str(), 2305005, annual, 13, nullptr, nullptr), 0);
    double total = 0;
    for (int e = 0; e < 12; ++e)
        total += annual[e] == kReportMissingValue ? 0 : annual[e];
    const CChart2D& electric = fill(0);
    EXPECT_EQ(electric.FooterText(), "Electricity");
    EXPECT_EQ(fill(1).FooterText(), "Natural Gas");
    for (int k = 0; k < 12; ++k) {
        const float v = annual[kEndUseDisplayOrder[k]];
        EXPECT_EQ(electric.Labels()[std::size_t(k)].text,
            v == kReportMissingValue ? std::string() : PieShareLabel(v / total));
    }
    for (std::size_t f : {2u, 3u}) {
        EXPECT_EQ(fill(f).FooterText(), "");
        for (const ChartLabel& label : fill(f).Labels())
            EXPECT_EQ(label.text, "");
    }
    // The pies as drawn: the empty ones show no legend, although their
    // stored look asks for one.
    std::size_t slot = 0;
    for (const auto& object : report.pages[0]->GetObjects()) {
        if (object->GetObjectType() != kReportObjectChart)
            continue;
        CChart2D control;
        PrepareReportChart(static_cast<CReportChart&>(*object), control);
        EXPECT_EQ(control.IsLegendShown(), slot < 2) << "pie " << slot;
        ++slot;
    }

    // The value table: electricity's column in the scale of its total, end
    // uses bottom up; a fuel without use shows "- " in every figure.
    EXPECT_EQ(table(report, 4).Cell(0, 0).text, "Annual Energy Consumption by Enduse");
    const CReportTable& figures = table(report, 5);
    float divisor = 1;
    std::string label;
    ChooseScaleFactor(divisor, label, total, true, true);
    EXPECT_EQ(figures.Cell(1, 1).text, label.empty() ? std::string("kWh") : "kWh " + label);
    const int decimals = ChooseDecimals(total / divisor);
    for (int k = 0; k < 12; ++k) {
        const float v = annual[kEndUseDisplayOrder[k]];
        EXPECT_EQ(
            figures.Cell(13 - k, 1).text, FormatTableValue(v == kReportMissingValue ? 0.0 : v / divisor, decimals));
    }
    EXPECT_EQ(figures.Cell(14, 1).text, FormatTableValue(total / divisor, decimals));
    EXPECT_NE(figures.Cell(14, 2).text, "- ");
    for (int column : {3, 4}) {
        EXPECT_EQ(figures.Cell(1, column).text, "Btu");
        for (int row = 2; row <= 14; ++row)
            EXPECT_EQ(figures.Cell(row, column).text, "- ") << row << ", " << column;
    }
    render(report, "annual-energy-by-enduse.png");
    EXPECT_TRUE(boxes.texts.empty());
}

// The reference office burning fuel oil where it burnt gas (its fuel meter
// and rate of FUEL-OIL, the boiler on that meter): the monthly charts show electricity and the oil
// under the oil's own titles, and the annual pies put the oil in the place
// of steam, which the run does not buy, its name heading the table's column.
TEST_F(ReportRoad, AFuelOtherThanGasIsShownUnderItsOwnName)
{
    const fs::path folder = fs::path(*base_).parent_path() / "oil";
    fs::create_directories(folder);
    ASSERT_NO_FATAL_FAILURE(simulate(folder, [](std::string& input) {
        for (int i = 0; i < 2; ++i) {
            const std::size_t at = input.find("TYPE         = NATURAL-GAS");
            ASSERT_NE(at, std::string::npos);
            input.replace(at, 26, "TYPE         = FUEL-OIL");
        }
        const std::string boiler = "HW-LOOP      = \"HW Loop\" ..";
        const std::size_t at = input.find(boiler);
        ASSERT_NE(at, std::string::npos);
        input.insert(at + boiler.size() - 3, "\n   FUEL-METER   = \"Gas Meter\"");
    }));
    const std::string base = (folder / "reference").string();
    ASSERT_EQ(TLX_LoadNHKData(base.c_str()), 0);
    float oil = 0;
    ASSERT_EQ(TLX_GetSingleResult(kCatalogue.c_str(), base.c_str(), 2332001, &oil, 1, nullptr, nullptr), 1);
    const double oilTotal = oil;
    ASSERT_GT(oilTotal, 0);
    float gas = 0;
    EXPECT_TRUE(
        TLX_GetSingleResult(kCatalogue.c_str(), base.c_str(), 2306001, &gas, 1, nullptr, nullptr) < 0 || gas <= 0);

    ShownBoxes boxes;
    Shown monthly;
    ASSERT_NO_FATAL_FAILURE(show(monthly, 1, false, base));
    ASSERT_EQ(monthly.charts.size(), 2u);
    ASSERT_TRUE(monthly.charts[0] && monthly.charts[1]);
    EXPECT_EQ(monthly.charts[1]->HeaderText(), " Fuel Oil Consumption (Btu) ");
    // The oil's twelve months by end use add up to its year, in the scale
    // its largest month asks for.
    float months[12];
    ASSERT_EQ(TLX_GetSingleResult(kCatalogue.c_str(), base.c_str(), 2332055, months, 12, nullptr, nullptr), 12);
    float divisor = 1;
    std::string label;
    ChooseScaleFactor(divisor, label, *std::max_element(months, months + 12), true, false);
    double shown = 0;
    for (int k = 1; k <= 12; ++k)
        for (int m = 1; m <= 12; ++m)
            shown += std::max(0.0, monthly.charts[1]->Value(k, m));
    EXPECT_NEAR(shown * divisor, oilTotal, 1e-4 * oilTotal);
    EXPECT_EQ(monthly.tables.at(2)->Cell(0, 0).text.rfind("Fuel Oil Consumption (Btu", 0), 0u)
        << monthly.tables[2]->Cell(0, 0).text;
    render(*monthly.report, "monthly-energy-by-enduse-oil.png");

    Shown annual;
    ASSERT_NO_FATAL_FAILURE(show(annual, 2, false, base));
    ASSERT_EQ(annual.charts.size(), 4u);
    EXPECT_EQ(annual.charts[1]->FooterText(), "");
    EXPECT_EQ(annual.charts[2]->FooterText(), "Fuel Oil");
    EXPECT_EQ(annual.charts[3]->FooterText(), "");
    const CReportTable& figures = table(*annual.report, 5);
    EXPECT_EQ(figures.Cell(0, 2).text, "Natural Gas");
    EXPECT_EQ(figures.Cell(0, 3).text, "Fuel Oil");
    EXPECT_EQ(figures.Cell(0, 4).text, "Steam");
    EXPECT_NE(figures.Cell(14, 3).text, "- ");
    EXPECT_EQ(figures.Cell(14, 2).text, "- ");
    render(*annual.report, "annual-energy-by-enduse-oil.png");
    EXPECT_TRUE(boxes.texts.empty());
    ASSERT_EQ(TLX_LoadNHKData(base_->c_str()), 0);
}

// The reference office buying steam for its hot-water loop and chilled
// water for its chilled-water loop, one furnace burning LPG and another
// natural gas: five fuels with electricity. The annual pies show a pie and
// a table column for each; compared with the office as it is, "Annual
// Energy by Enduse" shows a chart for each fuel either run uses; the
// monthly end-use CSV adds a consumption and a demand table for each fuel
// past electricity and natural gas. Every figure is the engine's.
TEST_F(ReportRoad, EveryFuelOfTheRunIsShownUnderItsOwnName)
{
    const fs::path folder = fs::path(*base_).parent_path() / "fuels";
    fs::create_directories(folder);
    ASSERT_NO_FATAL_FAILURE(simulate(folder, [](std::string& input) {
        const auto replace = [&input](const std::string& from, const std::string& to) {
            const std::size_t at = input.find(from);
            ASSERT_NE(at, std::string::npos) << from;
            input.replace(at, from.size(), to);
        };
        replace("\"Boiler 1\" = BOILER\n   TYPE         = HW-BOILER\n   HW-LOOP      = \"HW Loop\" ..",
            "\"District Steam\" = STEAM-METER\n   CIRCULATION-LOOP = \"HW Loop\" ..");
        replace("\"Chiller 1\" = CHILLER\n   TYPE         = ELEC-HERM-REC\n   CHW-LOOP     = \"CHW Loop\"\n   "
                "CW-LOOP      = \"CW Loop\" ..",
            "\"District CHW\" = CHW-METER\n   CIRCULATION-LOOP = \"CHW Loop\" ..");
        replace("\"Tower 1\" = HEAT-REJECTION\n   TYPE         = OPEN-TWR\n   CW-LOOP      = \"CW Loop\" ..", "");
        replace("   TYPE         = NATURAL-GAS ..",
            "   TYPE         = NATURAL-GAS ..\n\"Propane\" = FUEL-METER\n   "
            "TYPE         = LPG ..");
        replace("\"Office 1 PSZ\" = SYSTEM\n   TYPE         = PSZ ..",
            "\"Office 1 PSZ\" = SYSTEM\n   TYPE         = PSZ\n   HEAT-SOURCE  = FURNACE\n   MSTR-FUEL-METER = "
            "\"Propane\" ..");
        replace("\"Lobby PSZ\" = SYSTEM\n   TYPE         = PSZ ..",
            "\"Lobby PSZ\" = SYSTEM\n   TYPE         = PSZ\n   HEAT-SOURCE  = FURNACE ..");
    }));
    const std::string base = (folder / "reference").string();
    // The office as it is, beside it as "office".
    const fs::path plain = fs::path(*base_).parent_path();
    for (const auto& file : fs::directory_iterator(plain))
        if (const std::string name = file.path().filename().string(); name.rfind("reference.", 0) == 0)
            fs::copy_file(file.path(), folder / ("office" + name.substr(9)), fs::copy_options::overwrite_existing);
    const std::string office = (folder / "office").string();

    struct Fuel
    {
        int report;
        const char* name;
    };
    const Fuel fuels[] = {
        {2305, "Electricity"}, {2306, "Natural Gas"}, {2307, "Steam"}, {2308, "Chilled Water"}, {2331, "LPG"}};
    ASSERT_EQ(TLX_LoadNHKData(base.c_str()), 0);
    const auto annual = [](const std::string& run, int report) {
        std::array<float, 13> v{};
        if (TLX_GetSingleResult(kCatalogue.c_str(), run.c_str(), report * 1000 + 5, v.data(), 13, nullptr, nullptr) < 0)
            v.fill(kReportMissingValue);
        return v;
    };
    for (const Fuel& f : fuels) {
        float total = 0;
        ASSERT_EQ(
            TLX_GetSingleResult(kCatalogue.c_str(), base.c_str(), f.report * 1000 + 1, &total, 1, nullptr, nullptr), 1)
            << f.name;
        EXPECT_GT(total, 0) << f.name;
    }
    auto list = std::make_unique<CQVResultsArray>((folder / "reference.qvh").string(), "Fuels");
    list->m_entries.push_back(std::make_unique<CQVResultsEntry>("Fuels", "reference", 1'800'000'000, list.get()));
    list->m_entries.push_back(std::make_unique<CQVResultsEntry>("Office", "office", 1'800'000'100, list.get()));
    CQVResultsEntry* fuelRun = list->m_entries[0].get();
    CQVResultsEntry* officeRun = list->m_entries[1].get();

    ShownBoxes boxes;
    {
        // The pies: electricity and natural gas, then steam, chilled water
        // and LPG, each with its column.
        Shown pies;
        ASSERT_NO_FATAL_FAILURE(showRuns(pies, 2, {fuelRun}));
        ASSERT_EQ(pies.charts.size(), 5u);
        ASSERT_EQ(pies.tables.size(), 2u);
        const CReportTable& figures = *pies.tables[1];
        ASSERT_EQ(figures.GetColumns(), 6);
        for (std::size_t i = 0; i < 5; ++i) {
            const CChart2D& pie = *pies.charts[i];
            EXPECT_EQ(pie.FooterText(), fuels[i].name);
            EXPECT_EQ(figures.Cell(0, int(i) + 1).text, fuels[i].name);
            EXPECT_NE(figures.Cell(14, int(i) + 1).text, "- ") << fuels[i].name;
            const std::array<float, 13> values = annual(base, fuels[i].report);
            for (int k = 0; k < 12; ++k) {
                const float v = values[std::size_t(kEndUseDisplayOrder[k])];
                EXPECT_EQ(pie.Value(k + 1, 1), v == kReportMissingValue ? kChartMissingValue : double(v))
                    << fuels[i].name << " " << k;
            }
        }
        // LPG heats the office's first zone, steam the VAV floor, chilled
        // water cools it: their end uses as the engine booked them.
        EXPECT_GT(pies.charts[4]->Value(9, 1), 0.0); // space heat
        EXPECT_GT(pies.charts[3]->Value(12, 1), 0.0); // space cool
        render(*pies.report, "annual-energy-by-enduse-five-fuels.png");

        // The peak demand pies the same, each fuel's peaks by end use.
        Shown peaks;
        ASSERT_NO_FATAL_FAILURE(showRuns(peaks, 7, {fuelRun}));
        ASSERT_EQ(peaks.charts.size(), 5u);
        for (std::size_t i = 0; i < 5; ++i) {
            EXPECT_EQ(peaks.charts[i]->FooterText(), fuels[i].name);
            EXPECT_EQ(peaks.tables[1]->Cell(0, int(i) + 1).text, fuels[i].name);
        }
        std::array<float, 12> lpgPeaks{};
        ASSERT_EQ(
            TLX_GetSingleResult(kCatalogue.c_str(), base.c_str(), 2331185, lpgPeaks.data(), 12, nullptr, nullptr), 12);
        EXPECT_EQ(peaks.charts[4]->Value(9, 1), double(lpgPeaks[3]));
        EXPECT_GT(lpgPeaks[3], 0);

        // The office alone again: four pies in their places, four columns.
        ASSERT_TRUE(pies.view.SwitchRuns({officeRun}));
        ASSERT_NO_FATAL_FAILURE(prepare(pies));
        ASSERT_EQ(pies.charts.size(), 4u);
        EXPECT_EQ(pies.tables[1]->GetColumns(), 5);
        EXPECT_EQ(pies.charts[3]->FooterText(), "");
        EXPECT_EQ(pies.tables[1]->Cell(0, 4).text, "Chilled Water");
        CQV2Report defined;
        ASSERT_EQ(read(defined, "Single-Run Reports/Annual Energy Consumption by Enduse"), 1);
        for (std::size_t i = 0; i < 6; ++i)
            EXPECT_EQ(pies.report->pages[0]->GetObjects()[i]->rect(), defined.pages[0]->GetObjects()[i]->rect()) << i;
    }
    {
        // The monthly end uses: two fuels a page, the third page LPG's
        // alone; the office again, one page.
        Shown monthly;
        ASSERT_NO_FATAL_FAILURE(showRuns(monthly, 1, {fuelRun}));
        CQV2Report& report = *monthly.report;
        ASSERT_EQ(report.GetPageCount(), 3);
        EXPECT_TRUE(monthly.view.NextPage());
        EXPECT_TRUE(monthly.view.NextPage());
        EXPECT_FALSE(monthly.view.CanNextPage());
        const auto fillsOf = [](const CReportPage& page) {
            std::vector<const CChart2D*> fills;
            for (const auto& object : page.GetObjects())
                if (object->GetObjectType() == kReportObjectChart)
                    fills.push_back(static_cast<const CReportChart&>(*object).viewFill.get());
            return fills;
        };
        const char* const titles[] = {" Electric Consumption (kWh) ", " Gas Consumption (Btu) ",
            " Steam Consumption (Btu) ", " Chilled Water Consumption (Btu) ", " LPG Consumption (Btu) ", ""};
        for (std::size_t p = 0; p < 3; ++p) {
            const std::vector<const CChart2D*> fills = fillsOf(*report.pages[p]);
            ASSERT_EQ(fills.size(), 2u);
            for (std::size_t i = 0; i < 2; ++i)
                EXPECT_EQ(fills[i]->HeaderText(), titles[2 * p + i]) << p << " " << i;
        }
        const CChart2D& lpg = *fillsOf(*report.pages[2])[0];
        float months[12];
        ASSERT_EQ(TLX_GetSingleResult(kCatalogue.c_str(), base.c_str(), 2331055, months, 12, nullptr, nullptr), 12);
        float divisor = 1;
        std::string label;
        ChooseScaleFactor(divisor, label, *std::max_element(months, months + 12), true, false);
        double shown = 0, total = 0;
        for (int m = 1; m <= 12; ++m) {
            total += months[m - 1];
            for (int k = 1; k <= 12; ++k)
                shown += std::max(0.0, lpg.Value(k, m));
        }
        EXPECT_NEAR(shown * divisor, total, 1e-4 * total);
        const CReportTable& steamTitle = static_cast<const CReportTable&>(*report.pages[1]->GetObjects().at(2));
        EXPECT_EQ(steamTitle.Cell(0, 0).text.rfind("Steam Consumption (Btu", 0), 0u) << steamTitle.Cell(0, 0).text;
        SetReportPrintFrame(report, 12240, 15840);
        RenderReportPage(report, 1, 96, {})
            .save(QString::fromStdString(std::string(TALVANE_TEST_OUTPUT_DIR) + "/monthly-energy-five-fuels-2.png"));
        ASSERT_TRUE(monthly.view.SwitchRuns({officeRun}));
        EXPECT_EQ(monthly.view.PrepareActiveReport(kCatalogue), "");
        EXPECT_EQ(report.GetPageCount(), 1);
        EXPECT_EQ(report.currentPageNumber, 0);

        // The monthly totals compared: the same three pages, a series per run.
        Shown totals;
        ASSERT_NO_FATAL_FAILURE(showRuns(totals, 5, {fuelRun, officeRun}));
        CQV2Report& compared = *totals.report;
        ASSERT_EQ(compared.GetPageCount(), 3);
        const CChart2D& lpgTotals = *fillsOf(*compared.pages[2])[0];
        EXPECT_EQ(lpgTotals.HeaderText(), " LPG Consumption (Btu) ");
        ASSERT_EQ(lpgTotals.SeriesCount(), 2);
        EXPECT_EQ(fillsOf(*compared.pages[2])[1]->HeaderText(), "");
        EXPECT_EQ(fillsOf(*compared.pages[1])[1]->HeaderText(), " Chilled Water Consumption (Btu) ");
    }
    {
        // The comparison: a chart for each of the five fuels, the office's
        // steam and chilled water missing.
        Shown compared;
        ASSERT_NO_FATAL_FAILURE(showRuns(compared, 9, {fuelRun, officeRun}));
        ASSERT_EQ(compared.charts.size(), 7u);
        EXPECT_EQ(compared.charts[0]->HeaderText(), " Annual Energy Consumption by Enduse ");
        const char* const stems[] = {
            "Electric Use (kWh", "Fuel Use (Btu", "Steam Use (Btu", "Chilled Water Use (Btu", "LPG Use (Btu"};
        for (std::size_t i = 0; i < 5; ++i) {
            const std::array<float, 13> runs[2] = {annual(base, fuels[i].report), annual(office, fuels[i].report)};
            double largest = 0;
            for (const auto& values : runs)
                for (int e = 0; e < 12; ++e)
                    if (values[std::size_t(e)] != kReportMissingValue)
                        largest = std::max(largest, double(values[std::size_t(e)]));
            float divisor = 1;
            std::string label;
            ChooseScaleFactor(divisor, label, largest, true, false);
            const CChart2D& chart = *compared.charts[i + 1];
            const std::string stem = stems[i];
            EXPECT_EQ(chart.Axis(2)->title, label.empty() ? stem + ")" : stem + " " + label.substr(1));
            ASSERT_EQ(chart.SeriesCount(), 2);
            // Point 3 is space heat, point 5 space cooling.
            for (int run : {0, 1})
                for (const auto& [point, e] : {std::pair{3, 3}, std::pair{5, 4}}) {
                    const float v = runs[run][std::size_t(e)];
                    if (v == kReportMissingValue)
                        EXPECT_EQ(chart.Value(run + 1, point), kChartMissingValue);
                    else
                        EXPECT_NEAR(chart.Value(run + 1, point), v / divisor, std::fabs(v / divisor) * 1e-5 + 1e-9)
                            << fuels[i].name << " run " << run;
                }
        }
        EXPECT_GT(compared.charts[2]->Value(1, 3), 0.0); // the fuel run's gas heats the lobby
        EXPECT_EQ(compared.charts[4]->Value(2, 5), kChartMissingValue); // the office buys no chilled water
        ASSERT_EQ(compared.charts[6]->SeriesCount(), 2);
        EXPECT_EQ(compared.charts[6]->SeriesLabel(1).rfind("reference  (", 0), 0u);
        EXPECT_EQ(compared.charts[6]->SeriesLabel(2).rfind("office  (", 0), 0u);
        render(*compared.report, "annual-energy-by-run-five-fuels.png");
    }

    {
        // The results window: the comparison, then the pies of the fuel run
        // and of the office, whose page has its four pies again and no tip
        // left on the fifth (the cursor resting where it was finds none).
        ResultsModel().LoadReportDefinitions(kReports);
        QWidget window;
        window.resize(1100, 900);
        auto* layout = new QHBoxLayout(&window);
        auto* view = new CResultsView(&window);
        view->SetCatalogueFolder(kCatalogue);
        layout->addWidget(view);
        window.show();
        const auto shoot = [&](const char* file) {
            QApplication::processEvents();
            view->viewport()->repaint();
            window.grab().save(QString::fromStdString(std::string(TALVANE_TEST_OUTPUT_DIR) + "/" + file));
        };
        view->OnSwitchReport(9);
        view->OnSwitchProjectRun({fuelRun, officeRun});
        shoot("results-mode-compared-five-fuels.png");
        ASSERT_TRUE(ResultsModel().ActiveReport()->dataLoaded);
        EXPECT_EQ(ResultsModel().ActiveReport()->pages[0]->numCharts, 7);
        view->OnSwitchReport(2);
        view->OnSwitchProjectRun({fuelRun});
        shoot("results-mode-annual-five-fuels.png");
        EXPECT_EQ(ResultsModel().ActiveReport()->pages[0]->numCharts, 5);
        CReportChart* fifth = nullptr;
        for (const auto& object : ResultsModel().ActiveReport()->pages[0]->GetObjects())
            if (object->GetObjectType() == kReportObjectChart)
                fifth = static_cast<CReportChart*>(object.get());
        ASSERT_NE(fifth, nullptr);
        QPoint onFifth;
        for (int y = 0; y < view->viewport()->height() && onFifth.isNull(); y += 4)
            for (int x = 0; x < view->viewport()->width() && onFifth.isNull(); x += 4)
                if (view->ChartAt(QPoint(x, y)) == fifth)
                    onFifth = QPoint(x, y);
        ASSERT_FALSE(onFifth.isNull());
        view->OnSwitchProjectRun({officeRun});
        shoot("results-mode-annual-office.png");
        EXPECT_EQ(ResultsModel().ActiveReport()->pages[0]->numCharts, 4);
        QMouseEvent rest(QEvent::MouseMove, QPointF(onFifth), view->viewport()->mapToGlobal(QPointF(onFifth)),
            Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &rest);
        QApplication::processEvents();
    }

    // The CSV: the four tables of electricity and natural gas, then steam,
    // chilled water and LPG, consumption and demand each.
    std::string messages;
    ASSERT_TRUE(talvane::results::WriteEGMoEUEDCsv(kCatalogue, base, 0, "Talvane 1.0", &messages));
    EXPECT_TRUE(messages.empty()) << messages;
    std::ifstream in(base + "_EG_MoEU_ED.csv", std::ios::binary);
    std::vector<std::vector<std::string>> lines;
    for (std::string line; std::getline(in, line);) {
        line.pop_back();
        std::vector<std::string>& fields = lines.emplace_back();
        std::stringstream ss(line);
        for (std::string f; std::getline(ss, f, ',');)
            fields.push_back(f);
    }
    ASSERT_EQ(lines.size(), 10u * 14u + 9u + 1u + 3u);
    const char* const titles[] = {"Electric Consumption (kWh)", "Gas Consumption (kBtu)", "Electric Demand (kW)",
        "Gas Demand (Btu/h)", "Steam Consumption (kBtu)", "Steam Demand (Btu/h)", "Chilled Water Consumption (kBtu)",
        "Chilled Water Demand (Btu/h)", "LPG Consumption (kBtu)", "LPG Demand (Btu/h)"};
    for (std::size_t t = 0; t < 10; ++t)
        EXPECT_EQ(lines[t * 15][0], "\"" + std::string(titles[t]) + "\"") << t;
    // Row 4 is space heat, row 1 space cooling: the engine's months, in kBtu
    // for consumption.
    struct Row
    {
        std::size_t table, row;
        int id;
        double factor;
    };
    for (const Row& r : {Row{4, 4, 2307059 + 3, 0.001}, Row{6, 1, 2308059 + 4, 0.001}, Row{8, 4, 2331059 + 3, 0.001},
             Row{9, 4, 2331161 + 3, 1.0}}) {
        std::vector<float> months(12, 0.0f);
        ASSERT_EQ(TLX_GetSingleResult(kCatalogue.c_str(), base.c_str(), r.id, months.data(), 12, nullptr, nullptr), 12)
            << r.id;
        const std::vector<std::string>& fields = lines[r.table * 15 + r.row];
        ASSERT_EQ(fields.size(), 14u);
        double sum = 0;
        for (int m = 0; m < 12; ++m) {
            const double v = months[std::size_t(m)] * r.factor;
            // Written with no decimals from 100 up.
            EXPECT_NEAR(std::stod(fields[std::size_t(m + 1)]), v, 0.5 + 1e-6 * v) << r.id << " month " << m + 1;
            sum += v;
        }
        EXPECT_GT(sum, 0) << r.id;
        if (r.factor != 1.0) {
            EXPECT_NEAR(std::stod(fields[13]), sum, 0.5 + 1e-4 * sum) << r.id;
        }
    }
    EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
    ASSERT_EQ(TLX_LoadNHKData(base_->c_str()), 0);
}

// Two runs compared: two numbered series of monthly totals per fuel.
TEST_F(ReportRoad, MonthlyTotalsCompareTheCheckedRuns)
{
    ShownBoxes boxes;
    Shown shown;
    ASSERT_NO_FATAL_FAILURE(show(shown, 5, true));
    CQV2Report& report = *shown.report;
    ASSERT_EQ(shown.charts.size(), 2u);
    const auto& electric = *shown.charts[0];
    const auto& gas = *shown.charts[1];
    EXPECT_EQ(electric.HeaderText(), " Electric Consumption (kWh) ");
    EXPECT_EQ(gas.HeaderText(), " Gas Consumption (Btu) ");
    ASSERT_EQ(electric.SeriesCount(), 2);
    EXPECT_EQ(electric.SeriesLabel(1).rfind("1.  reference  (", 0), 0u);
    EXPECT_EQ(electric.SeriesLabel(2).rfind("2.  second  (", 0), 0u);
    float months[12];
    ASSERT_GE(TLX_GetSingleResult(kCatalogue.c_str(), base_->c_str(), 2305055, months, 12, nullptr, nullptr), 0);
    const float largest = *std::max_element(months, months + 12);
    float divisor = 1;
    std::string label;
    ChooseScaleFactor(divisor, label, largest, true, false);
    EXPECT_NEAR(electric.Value(1, 1), months[0] / divisor, std::fabs(months[0] / divisor) * 1e-5);
    EXPECT_NEAR(electric.Value(2, 1), months[0] / divisor, std::fabs(months[0] / divisor) * 1e-5);
    // The table under the chart: a row per run, the year in the last column,
    // empty rows for the runs not compared.
    const CReportTable& figures = table(report, 1);
    double year = 0;
    for (float v : months)
        year += double(v) / divisor;
    const int decimals = ChooseDecimals(year);
    for (int row : {1, 2}) {
        EXPECT_EQ(figures.Cell(row, 1).text, FormatTableValue(months[0] / divisor, decimals));
        EXPECT_EQ(figures.Cell(row, 13).text, FormatTableValue(year, decimals));
    }
    EXPECT_EQ(figures.Cell(3, 1).text, "");
    EXPECT_EQ(figures.Cell(5, 13).text, "");
    render(report, "monthly-total-by-run.png");
    EXPECT_TRUE(boxes.texts.empty());
}

// Two runs' annual electricity by end use: twelve end-use series with a
// point per run, the numbered runs in the legend chart below.
TEST_F(ReportRoad, AnnualElectricUseComparesRunsByEndUse)
{
    ShownBoxes boxes;
    Shown shown;
    ASSERT_NO_FATAL_FAILURE(show(shown, 10, true));
    CQV2Report& report = *shown.report;
    ASSERT_EQ(report.pages[0]->GetObjects().size(), 2u);
    ASSERT_EQ(shown.charts.size(), 2u);
    const auto& chart = *shown.charts[0];
    const auto& legend = *shown.charts[1];
    EXPECT_EQ(chart.HeaderText(), " Annual Electric Consumption (kWh) ");
    ASSERT_EQ(chart.SeriesCount(), 12);
    EXPECT_EQ(chart.SeriesLabel(1), "Area Lights");
    const std::vector<float> annual = single(2305005, 13);
    double year = 0;
    for (int e = 0; e < 12; ++e)
        year += annual[std::size_t(e)] == kReportMissingValue ? 0 : annual[std::size_t(e)];
    float divisor = 1;
    std::string label;
    ChooseScaleFactor(divisor, label, year, true, false);
    EXPECT_EQ(chart.Labels()[0].text, label);
    for (int run : {1, 2})
        EXPECT_NEAR(chart.Value(1, run), annual[0] / divisor, std::fabs(annual[0] / divisor) * 1e-5);
    ASSERT_EQ(legend.SeriesCount(), 2);
    EXPECT_EQ(legend.SeriesLabel(1).rfind("1.  reference  (", 0), 0u);
    EXPECT_EQ(legend.SeriesLabel(2).rfind("2.  second  (", 0), 0u);
    render(report, "annual-electric-by-run.png");
    EXPECT_TRUE(boxes.texts.empty());
}

// Two runs' annual electricity and gas by end use, a series per run with
// unnumbered labels, the scale in each Y-axis title.
TEST_F(ReportRoad, AnnualEnergyByEndUseComparesRunsPerFuel)
{
    ShownBoxes boxes;
    Shown shown;
    ASSERT_NO_FATAL_FAILURE(show(shown, 9, true));
    CQV2Report& report = *shown.report;
    ASSERT_EQ(report.pages[0]->GetObjects().size(), 4u);
    ASSERT_EQ(shown.charts.size(), 4u);
    const auto fill = [&](std::size_t i) -> const CChart2D& { return *shown.charts.at(i); };
    EXPECT_EQ(fill(0).HeaderText(), " Annual Energy Consumption by Enduse ");
    for (int f : {0, 1}) {
        const std::vector<float> annual = single(2305005 + 1000 * f, 13);
        double largest = 0;
        for (int e = 0; e < 12; ++e)
            largest = std::max(largest, double(annual[std::size_t(e)]));
        float divisor = 1;
        std::string label;
        ChooseScaleFactor(divisor, label, largest, true, false);
        const CChart2D& chart = fill(std::size_t(f) + 1);
        const std::string stem = f == 0 ? "Electric Use (kWh" : "Fuel Use (Btu";
        EXPECT_EQ(chart.Axis(2)->title, label.empty() ? stem + ")" : stem + " " + label.substr(1));
        ASSERT_EQ(chart.SeriesCount(), 2);
        // Point 1 is hot water, point 3 space heat.
        for (int run : {1, 2}) {
            EXPECT_NEAR(chart.Value(run, 3), annual[3] / divisor, std::fabs(annual[3] / divisor) * 1e-5 + 1e-9);
            EXPECT_NEAR(chart.Value(run, 1), annual[10] / divisor, std::fabs(annual[10] / divisor) * 1e-5 + 1e-9);
        }
    }
    ASSERT_EQ(fill(3).SeriesCount(), 2);
    EXPECT_EQ(fill(3).SeriesLabel(1).rfind("reference  (", 0), 0u);
    EXPECT_EQ(fill(3).SeriesLabel(2).rfind("second  (", 0), 0u);
    render(report, "annual-energy-by-run.png");
    EXPECT_TRUE(boxes.texts.empty());
}

// Two runs' monthly bills summed over both rates, a series per run, the
// unnumbered run labels in the legend chart.
TEST_F(ReportRoad, MonthlyBillsCompareRunsOverAllRates)
{
    ShownBoxes boxes;
    Shown shown;
    ASSERT_NO_FATAL_FAILURE(show(shown, 8, true));
    ASSERT_EQ(TLX_LoadNHKData(base_->c_str()), 0);
    const fs::path folder = fs::path(*base_).parent_path();
    EXPECT_EQ(CollectComponentNames({*base_, (folder / "second").string()}, 2005, -1, 12),
        (std::vector<std::string>{"Electric Rate", "Gas Rate"}));
    EXPECT_EQ(CollectComponentNames({*base_}, 2005, -1, 1), std::vector<std::string>{"Electric Rate"});
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], "Maximum number of components from a single run exceeded.");
    boxes.texts.clear();

    CQV2Report& report = *shown.report;
    ASSERT_EQ(report.pages[0]->GetObjects().size(), 2u);
    ASSERT_EQ(shown.charts.size(), 2u);
    const auto& chart = *shown.charts[0];
    const auto& legend = *shown.charts[1];
    EXPECT_EQ(chart.HeaderText(), " Monthly Utility Bills ($) ");
    ASSERT_EQ(chart.SeriesCount(), 2);
    ASSERT_EQ(TLX_LoadNHKData(base_->c_str()), 0);
    const std::vector<float> electric = single(3005032, 12, "Electric Rate");
    const std::vector<float> gas = single(3005032, 12, "Gas Rate");
    double largest = 0;
    for (int m = 0; m < 12; ++m)
        largest = std::max(largest, double(electric[std::size_t(m)]) + gas[std::size_t(m)]);
    float divisor = 1;
    std::string label;
    ChooseScaleFactor(divisor, label, largest, true, false);
    const double january = (double(electric[0]) + gas[0]) / divisor;
    for (int run : {1, 2})
        EXPECT_NEAR(chart.Value(run, 1), january, january * 1e-5);
    ASSERT_EQ(legend.SeriesCount(), 2);
    EXPECT_EQ(legend.SeriesLabel(1).rfind("reference  (", 0), 0u);

    // The same runs' annual bill of each rate: a series per rate, a point
    // per run, each numbered run with its total bill in the legend.
    Shown byRate;
    ASSERT_NO_FATAL_FAILURE(show(byRate, 6, true));
    CQV2Report& annual = *byRate.report;
    ASSERT_GE(byRate.charts.size(), 2u);
    const auto& rates = *byRate.charts[0];
    const auto& runs = *byRate.charts[1];
    EXPECT_EQ(rates.HeaderText(), " Annual Utility Bills ($) ");
    ASSERT_EQ(rates.SeriesCount(), 2);
    EXPECT_EQ(rates.SeriesLabel(1), "Electric Rate");
    ASSERT_EQ(TLX_LoadNHKData(base_->c_str()), 0);
    const float electricBill = single(3005013, 1, "Electric Rate")[0];
    const float gasBill = single(3005013, 1, "Gas Rate")[0];
    float billDivisor = 1;
    std::string billLabel;
    ChooseScaleFactor(billDivisor, billLabel, double(electricBill) + gasBill, true, false);
    EXPECT_NEAR(rates.Value(1, 2), electricBill / billDivisor, electricBill / billDivisor * 1e-5);
    std::string dollars;
    Modax_FloatToString(dollars, float(double(electricBill) + gasBill), 0, true);
    ASSERT_EQ(runs.SeriesCount(), 2);
    EXPECT_EQ(runs.SeriesLabel(1).rfind("1.  reference  (", 0), 0u);
    EXPECT_NE(runs.SeriesLabel(1).find(")  (annual bill: $ " + dollars + ")"), std::string::npos)
        << runs.SeriesLabel(1);
    render(annual, "annual-bills-by-rate.png");
    render(report, "monthly-bills-by-run.png");
    EXPECT_TRUE(boxes.texts.empty());
}

// The results mode's windows over the run as a person sees them: the runs
// tree with the run and a copy of it, the reports tree and the view with the
// monthly end uses, the annual pies and the two runs compared; each saved as
// a picture to look at.
TEST_F(ReportRoad, ResultsWindowsShowTheRunsReports)
{
    ShownBoxes boxes;
    const fs::path folder = fs::path(*base_).parent_path();
    for (const auto& file : fs::directory_iterator(folder)) {
        const std::string name = file.path().filename().string();
        if (name.rfind("reference.", 0) == 0 && name != "reference.inp")
            fs::copy_file(file.path(), folder / ("second" + name.substr(9)), fs::copy_options::overwrite_existing);
    }
    CQVResultsArray list((folder / "reference.qvh").string(), "Reference Office");
    list.m_entries.push_back(std::make_unique<CQVResultsEntry>("Lower lighting", "second", 1'800'000'100, &list));
    list.m_entries.push_back(std::make_unique<CQVResultsEntry>("Baseline", "reference", 1'800'000'000, &list));
    ASSERT_TRUE(list.Write());
    // A third run whose report file was cut short is listed as such.
    list.m_entries.push_back(std::make_unique<CQVResultsEntry>("Cut short", "cut", 1'700'000'000, &list));
    ASSERT_TRUE(list.Write());
    fs::copy_file(*base_ + ".NHK", folder / "cut.NHK", fs::copy_options::overwrite_existing);
    fs::copy_file(*base_ + ".lrp", folder / "cut.lrp", fs::copy_options::overwrite_existing);
    fs::resize_file(folder / "cut.lrp", fs::file_size(folder / "cut.lrp") / 2);

    ResultsModel().LoadReportDefinitions(kReports);
    ResultsModel().SwitchReport(1);
    QWidget window;
    window.resize(1280, 860);
    auto* layout = new QHBoxLayout(&window);
    auto* trees = new QSplitter(Qt::Vertical, &window);
    auto* runs = new CTreeViewRuns(trees);
    auto* reports = new CTreeViewReports(trees);
    auto* view = new CResultsView(&window);
    view->SetCatalogueFolder(kCatalogue);
    layout->addWidget(trees, 1);
    layout->addWidget(view, 3);
    QObject::connect(runs, &CTreeViewRuns::runsChanged, view, &CResultsView::OnSwitchProjectRun);
    QObject::connect(reports, &CTreeViewReports::reportChosen, view, [&](int id) {
        view->OnSwitchReport(id);
        runs->SetMaxRuns(ResultsModel().MaxRuns());
    });
    window.show();
    runs->FillRunList(QString::fromStdString((folder / "reference.pd2").string()));
    QApplication::processEvents();
    std::vector<std::string> names;
    for (QTreeWidgetItemIterator it(runs); *it; ++it)
        names.push_back((*it)->text(0).toStdString());
    EXPECT_EQ(names,
        (std::vector<std::string>{
            "Reference Office", "Lower lighting", "Baseline", "Cut short  (results not available)"}));
    const auto shoot = [&](int id, const char* file) {
        for (QTreeWidgetItemIterator it(reports); *it; ++it)
            if ((*it)->data(0, Qt::UserRole).toInt() == id)
                reports->setCurrentItem(*it);
        QApplication::processEvents();
        view->viewport()->repaint();
        window.grab().save(QString::fromStdString(std::string(TALVANE_TEST_OUTPUT_DIR) + "/" + file));
    };
    // The first run listed is the one shown: select the baseline.
    for (QTreeWidgetItemIterator it(runs); *it; ++it)
        if ((*it)->text(0) == QStringLiteral("Baseline"))
            runs->setCurrentItem(*it);
    shoot(1, "results-mode-monthly.png");
    ASSERT_EQ(ResultsModel().ActiveIndex(), 0);
    EXPECT_TRUE(ResultsModel().ActiveReport()->dataLoaded);
    shoot(2, "results-mode-annual.png");
    shoot(5, "results-mode-compared.png");
    ASSERT_EQ(ResultsModel().RunLabels().size(), 2u);
    EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
}

// The monthly bills of the run's two rates, each with its annual bill.
TEST_F(ReportRoad, MonthlyBillsShowEveryRate)
{
    ShownBoxes boxes;
    Shown shown;
    ASSERT_NO_FATAL_FAILURE(show(shown, 3, false));
    CQV2Report& report = *shown.report;
    ASSERT_FALSE(shown.charts.empty());
    const auto& bills = *shown.charts[0];
    EXPECT_EQ(bills.HeaderText(), " Monthly Utility Bills ($) ");
    ASSERT_EQ(bills.SeriesCount(), 2);
    std::vector<std::string> labels = {bills.SeriesLabel(1), bills.SeriesLabel(2)};
    std::sort(labels.begin(), labels.end());
    EXPECT_EQ(labels[0].rfind("Electric Rate (annual bill: $ ", 0), 0u) << labels[0];
    EXPECT_EQ(labels[1].rfind("Gas Rate (annual bill: $ ", 0), 0u) << labels[1];
    EXPECT_EQ(bills.FooterText().rfind(" Total Annual Bill Across All Rates:  $ ", 0), 0u);
    double january = 0;
    for (int s = 1; s <= 2; ++s) {
        EXPECT_NE(bills.Value(s, 1), kChartMissingValue);
        january += bills.Value(s, 1);
    }
    EXPECT_GT(january, 0);
    render(report, "monthly-bills.png");
    EXPECT_TRUE(boxes.texts.empty());
}
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// The monthly end-use CSV after the run: every table complete, each row the
// engine's monthly values as the catalogue reads them, the total row their
// sums; a run base without a systems report reports each table short and
// still writes the headings.
TEST_F(ReportRoad, MonthlyEndUseCsvHoldsTheRunsFigures)
{
    std::string messages;
    ASSERT_TRUE(talvane::results::WriteEGMoEUEDCsv(kCatalogue, *base_, 0, "Talvane 1.0", &messages));
    EXPECT_TRUE(messages.empty()) << messages;
    std::ifstream in(*base_ + "_EG_MoEU_ED.csv", std::ios::binary);
    std::vector<std::vector<std::string>> lines;
    for (std::string line; std::getline(in, line);) {
        ASSERT_TRUE(!line.empty() && line.back() == '\r');
        line.pop_back();
        std::vector<std::string>& fields = lines.emplace_back();
        std::stringstream ss(line);
        for (std::string f; std::getline(ss, f, ',');)
            fields.push_back(f);
    }
    // Four tables of a heading, 12 rows and a total, an empty line between
    // them; then an empty line and the trailer of three lines.
    ASSERT_EQ(lines.size(), 4u * 14u + 3u + 1u + 3u);
    EXPECT_EQ(lines[0][0], "\"Electric Consumption (kWh)\"");
    EXPECT_EQ(lines[15][0], "\"Gas Consumption (kBtu)\"");
    EXPECT_EQ(lines[0][13], "\"Total\"");
    EXPECT_EQ(lines[lines.size() - 3][0], "\"Talvane 1.0\"");
    EXPECT_EQ(lines[lines.size() - 2][0], "\"" + *base_ + "\"");

    // "Space Cool" is the first row (end use 4), "Area Lights" the last (0).
    const std::vector<float> cooling = single(2305059 + 4, 12);
    const std::vector<float> lights = single(2305059 + 0, 12);
    double coolingSum = 0;
    for (int m = 0; m < 12; ++m) {
        EXPECT_NEAR(
            std::stod(lines[1][std::size_t(m + 1)]), cooling[std::size_t(m)], 0.01 + 1e-4 * cooling[std::size_t(m)]);
        EXPECT_NEAR(
            std::stod(lines[12][std::size_t(m + 1)]), lights[std::size_t(m)], 0.01 + 1e-4 * lights[std::size_t(m)]);
        coolingSum += cooling[std::size_t(m)];
    }
    EXPECT_EQ(lines[1][0], "\"Space Cool\"");
    EXPECT_NEAR(std::stod(lines[1][13]), coolingSum, 0.5);
    double monthSum = 0;
    for (int r = 1; r <= 12; ++r)
        monthSum += std::stod(lines[std::size_t(r)][1]);
    EXPECT_NEAR(std::stod(lines[13][1]), monthSum, 1.0);
    EXPECT_GT(std::stod(lines[13][13]), 0.0);

    messages.clear();
    const std::string loadsOnly = dir_->folder() + "no such run";
    ASSERT_TRUE(talvane::results::WriteEGMoEUEDCsv(kCatalogue, loadsOnly, 0, "", &messages));
    EXPECT_NE(messages.find("\n                    Error retrieving EG_MoEU_ED CSV simulation results for table "
                            "'Gas Consumption (kBtu)' (returned"),
        std::string::npos)
        << messages;
}

// Number formats from the smallest positive value; texts quoted with their
// quotes doubled; a missing value keeps its column.
TEST(RunCsvExports, FormatsQuotesAndMissingValues)
{
    using talvane::results::MonthlyTableFormat;
    const std::pair<double, const char*> cases[] = {
        {250, "%.0f"}, {12, "%.1f"}, {1.5, "%.2f"}, {0.2, "%.3f"}, {0.05, "%.4f"}, {0.004, "%.5f"}};
    for (const auto& [smallest, format] : cases)
        EXPECT_STREQ(MonthlyTableFormat({0.0, 5000.0, smallest, -3.0}), format) << smallest;
    EXPECT_STREQ(MonthlyTableFormat({0.0, 0.0}), "%.0f");

    talvane::results::CsvText csv;
    csv.Text("say \"hi\", twice").Empty().Number(1.25, "%.1f").Number(talvane::results::kMissingResult, "%.1f");
    csv.EndLine();
    EXPECT_EQ(csv.Contents(), "\"say \"\"hi\"\", twice\",,1.2,\"n/a\"\r\n");
}

// Each month's column holds the building's electricity hour by hour over the
// day of that month with the largest hourly value, as the whole year's
// hourly values show it.
TEST_F(ReportRoad, PeakDayProfilesFollowEachMonthsPeakDay)
{
    std::vector<float> year(8760, 0.0f);
    ASSERT_EQ(TLX_GetSingleHourlyResult(
                  kCatalogue.c_str(), base_->c_str(), 4, 2085, 20, year.data(), 8760, "EM1", nullptr, nullptr),
        8760);
    ShownBoxes boxes;
    CQV2Report report;
    ASSERT_EQ(read(report, "Single-Run Reports/Monthly Electric Peak Day Load Profiles"), 1) << report.loadError;
    ASSERT_EQ(report.LoadData(kCatalogue, *base_, 0), 0);
    report.SetCurrentPageNumber(0);
    report.PreparePage(true, {});
    const CReportTable& profiles = table(report, 0);
    constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int firstHour = 0;
    for (int m = 0; m < 12; ++m) {
        const int hours = kDays[m] * 24;
        const auto peak = std::max_element(year.begin() + firstHour, year.begin() + firstHour + hours);
        const int dayStart = firstHour + int(peak - (year.begin() + firstHour)) / 24 * 24;
        for (int h = 0; h < 24; ++h)
            EXPECT_EQ(profiles.Cell(2 + h, 1 + m).text, FormatReportValue("%.1f", year[std::size_t(dayStart + h)]))
                << "month " << m + 1 << " hour " << h + 1;
        firstHour += hours;
    }
    ASSERT_TRUE(WriteReportPdf(report, dir_->file("peak-days.pdf"), {}, nullptr));
    RenderReportPage(report, 0, 96, {})
        .save(QString::fromStdString(std::string(TALVANE_TEST_OUTPUT_DIR) + "/peak-day-profiles.png"));
    EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
}

// After a run: a loads-only run (no systems report) writes no end-use CSV
// but still its analysis; asking for the HVAC summary is answered with a
// message; an analysis that cannot be written is reported, not silent.
TEST_F(ReportRoad, AfterRunStoreReportsWhatItCannotDo)
{
    talvane::results::AfterRunStore store;
    store.catalogueFolder = kCatalogue;
    std::vector<std::string> reported;
    const auto report = [&](const std::string& text) { reported.push_back(text); };

    const fs::path loadsOnly = dir_->path() / "loads-only";
    fs::create_directories(loadsOnly);
    for (const char* ext : {".lrp", ".SIM"})
        fs::copy_file(*base_ + ext, loadsOnly / (std::string("run") + ext), fs::copy_options::overwrite_existing);
    const std::string base = (loadsOnly / "run").string();
    store.hvacSummaryCsv = true;
    talvane::results::StoreAfterRun(store, AnalysisBilling{}, base, 0, nullptr, report);
    EXPECT_FALSE(fs::exists(base + "_EG_MoEU_ED.csv"));
    EXPECT_TRUE(fs::exists(base + " - Analysis.ear"));
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_NE(reported[0].find("HVAC summary"), std::string::npos);

    reported.clear();
    store.hvacSummaryCsv = false;
    talvane::results::StoreAfterRun(store, AnalysisBilling{}, *base_, 0, nullptr, report);
    EXPECT_TRUE(fs::exists(*base_ + "_EG_MoEU_ED.csv"));
    EXPECT_TRUE(reported.empty());

    // A run base whose folder is gone: the analysis cannot be written.
    talvane::results::StoreAfterRun(
        store, AnalysisBilling{}, (dir_->path() / "gone" / "run").string(), 0, nullptr, report);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_NE(reported[0].find("The post-run analysis could not be stored"), std::string::npos);
}
