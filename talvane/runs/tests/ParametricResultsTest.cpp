// The results table of a parametric series and its CSV file, from result
// sources that answer per case.
#include "talvane/runs/ParametricResults.h"

#include "common/testing/TempDir.h"
#include "modax/Modax32.h"
#include "platform/andlow/SimResults.h"
#include "talvane/runs/ParametricRuns.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace fs = std::filesystem;
using namespace talvane::runs;

namespace {

// Read in binary so that the "\r\n" line ends reach the comparisons unchanged.
std::string readAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every result of a case is its scale times a fixed pattern; a case not
// listed has no result files.
RunResultSource scaledSource(std::map<std::string, float> scaleByFile, bool costs = true)
{
    RunResultSource source;
    // The scales are captured by value, as the source is used after this function has returned.
    // Cases are looked up by file name without the folder, such as "Office - 1".
    source.single = [scaleByFile](const std::string& fileBase, int id, float* values, int max) {
        const auto found = scaleByFile.find(fs::path(fileBase).filename().string());
        // A negative count tells the caller that the case has no results, which differs from a
        // result of zero.
        if (found == scaleByFile.end())
            return -1;
        // For ID 2305001 and scale 0.8 the first value is 0.8 * (1000 + 1 + 0) = 800.8. Later
        // values of the same ID go up by one before scaling.
        for (int i = 0; i < max; ++i)
            values[i] = found->second * static_cast<float>(1000 + (id % 1000) + i);
        return max;
    };
    source.costs = [scaleByFile, costs](const std::string& fileBase, float sums[4]) {
        const auto found = scaleByFile.find(fs::path(fileBase).filename().string());
        // With costs set to false every case lacks its cost sums, even those that have energy
        // results.
        if (!costs || found == scaleByFile.end())
            return false;
        for (int i = 0; i < 4; ++i)
            sums[i] = found->second * 12345.0f;
        return true;
    };
    return source;
}

// Run 1 stands on the base case, run 2 on run 1 and run 3 on run 2. The series puts the base case
// first, so a run's position in it equals its label here. The list is gone once this returns, so
// the cases cannot rely on it.
std::vector<SeriesCase> threeRuns(bool secondSelected)
{
    ParametricRunList runs;
    CParametricRun& a = runs.AddRun();
    a.name = "Low Lights";
    a.label = "1";
    CParametricRun& b = runs.AddRun();
    // The quotes are there to test how the CSV file escapes them.
    b.name = "Better \"Low-E\" Glass";
    b.label = "2";
    b.baseRun = &a;
    b.selected = secondSelected;
    CParametricRun& c = runs.AddRun();
    c.name = "Parameter";
    c.label = "3";
    c.baseRun = &b;
    return ParametricSeries(runs);
}

const CZ2RPSimResult& resultNamed(const CZ2RPSimulationResults& record, const std::string& name)
{
    const CZ2RPSimResult* r = record.FindComponent(kParametricRunData)->FindResult(name);
    EXPECT_NE(r, nullptr) << name;
    return *r;
}

// The locale settings are global and are set before each test, so "1,233,567" does not depend on
// the machine. Files go to a new folder for each test, and base() is the common start of their
// names, to which each case adds its own ending.
class ParametricResults : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Modax_Locale().thousandsSeparator = ",";
        Modax_Locale().groupSizes[0] = 3;
    }
    talvane::testing::TempDir dir{"paramres"};
    std::string base() const { return (dir.path() / "Office").string(); }
};

} // namespace

TEST_F(ParametricResults, TableNamesFollowTheirOrder)
{
    // The pairs sit mostly at the edges of blocks, where an inserted or dropped name would show.
    // The usage names run from 50 to 62, thirteen of them, so the incremental savings of the first
    // must be at 63.
    const std::pair<int, const char*> names[] = {{0, "ShortLabel"}, {4, "AnnSiteTotalMBTU"},
        {13, "AnnSiteElecKWHIncrSavings"}, {34, "AnnHVACTotalMBTUCumSavings"}, {35, "AnnElecEnergyCost"},
        {40, "AnnElecEnergyIncrSavings"}, {49, "AnnTotalUtilCumSavings"}, {50, "AnnAmbLightElecEnergy"},
        {62, "AnnTotalElecEnergy"}, {63, "AnnAmbLightElecEnergyIncrSavings"}, {89, "AnnAmbLightElecNonCoin"},
        {205, "AnnTotalFuelEnergyCumSavings"}, {206, "TotalLCC"}, {229, "TotalIncentiveCumSavings"},
        {230, "SBDRef_AnnSiteElecKWH"}, {241, "SBD_FloorArea"}};
    for (const auto& [index, name] : names)
        EXPECT_EQ(ParametricResultName(index), name) << index;
    EXPECT_EQ(ParametricResultFormat(35), "$%.0f");
    EXPECT_EQ(ParametricResultFormat(88), "%.1f");
    // An index whose results have no number format gives an empty string.
    EXPECT_EQ(ParametricResultFormat(101), "");
}

TEST_F(ParametricResults, SiteTotalAddsElectricityAndGasInMBtu)
{
    RunResultSource source;
    source.single = [](const std::string&, int id, float* values, int max) {
        // Electricity is in kWh and gas in Btu: 1000 kWh make 3.4129692 MBtu, and 100000 Btu make
        // 0.1 MBtu or one therm. Other IDs answer 1, so a wrong ID in the sum would show.
        for (int i = 0; i < max; ++i)
            values[i] = id == 2305001 ? 1000.0f : id == 2306001 ? 100000.0f : 1.0f;
        return max;
    };
    CZ2RPSimulationResults record;
    PrepareParametricRunData(record);
    std::string why;
    // One default case is enough for a table with a single column.
    std::vector<SeriesCase> series(1);
    ASSERT_TRUE(StoreParametricResults(record, series, base(), "Baseline Design", source, &why)) << why;
    EXPECT_NEAR(resultNamed(record, "AnnSiteTotalMBTU").GetEntry(0)->numbers.at(0), 3.4129692f + 0.1f, 1e-5f);
    EXPECT_NEAR(resultNamed(record, "AnnSiteGasTherms").GetEntry(0)->numbers.at(0), 1.0f, 1e-6f);
}

TEST_F(ParametricResults, SavingsTexts)
{
    // The saving is the reference less the value, and the percentage is that saving over the base:
    // 1000 - 800 = 200, or 20% of 1000. A value of 0 or a reference of -1 means no result, which
    // gives "--".
    struct Case
    {
        float value, reference, base;
        int decimals;
        bool percent;
        const char* expected;
    };
    const Case cases[] = {
        {800, 1000, 1000, 0, true, "200 (20%)"},
        {800, 1000, 0, 0, true, "200 (0%)"}, // no base value: 0 %
        {800, 1000, 1000, 0, false, "200"}, // source energy: no percentage
        {0, 1000, 1000, 0, true, "--"},
        {800, -1, 1000, 0, true, "--"},
        {1000, 1234567, 1234567, 0, false, "1,233,567"},
        {1.25f, 2.5f, 2.5f, 2, true, "1.25 (50%)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatSavings(c.value, c.reference, c.base, c.decimals, c.percent), c.expected) << c.expected;
}

TEST_F(ParametricResults, EveryRunGetsItsColumnAndNoColumnShifts)
{
    CZ2RPSimulationResults record;
    PrepareParametricRunData(record);
    // The base case and runs 1 and 3 ran; run 2 is not selected.
    const RunResultSource source =
        scaledSource({{"Office - Baseline Design", 1.0f}, {"Office - 1", 0.8f}, {"Office - 3", 0.5f}});
    std::string why;
    ASSERT_TRUE(StoreParametricResults(record, threeRuns(false), base(), "Baseline Design", source, &why)) << why;

    for (const CZ2RPSimResult* r : {&resultNamed(record, "AnnSiteElecKWH"),
             &resultNamed(record, "AnnSiteElecKWHIncrSavings"), &resultNamed(record, "AnnElecTotalIncrSavings"),
             &resultNamed(record, "AnnTotalElecEnergyCumSavings"), &resultNamed(record, "ParamRunName")})
        EXPECT_EQ(r->GetNumColumns(), 4) << r->GetName();

    // Column numbers are series positions: 0 is the base case and 2 the run that was not selected.
    // That run keeps a column holding -1 and "--", so run 3 stays in column 3.
    const CZ2RPSimResult& elec = resultNamed(record, "AnnSiteElecKWH");
    EXPECT_FLOAT_EQ(elec.GetEntry(0)->numbers[0], 1001.0f); // 2305001
    EXPECT_FLOAT_EQ(elec.GetEntry(2)->numbers[0], -1.0f);
    EXPECT_EQ(elec.GetEntry(2)->texts, std::vector<std::string>{"--"});
    // 0.8 * 1001 = 800.8, shown as 801. The saving comes from the unrounded figures: 1001 - 800.8
    // = 200.2, shown as 200.
    EXPECT_EQ(elec.GetEntry(1)->texts, std::vector<std::string>{"801"});
    EXPECT_EQ(resultNamed(record, "AnnSiteElecKWHIncrSavings").GetEntry(1)->texts[0], "200 (20%)");
    EXPECT_EQ(resultNamed(record, "AnnSiteElecKWHIncrSavings").GetEntry(2)->texts[0], "--");
    // The base case has nothing to be compared with.
    EXPECT_EQ(resultNamed(record, "AnnSiteElecKWHIncrSavings").GetEntry(0)->texts[0], "--");
    // Run 3 is based on run 2, which has no results: no increment, but a
    // cumulative saving against the base case.
    EXPECT_EQ(resultNamed(record, "AnnSiteElecKWHIncrSavings").GetEntry(3)->texts[0], "--");
    // Measured against the base case: 1001 - 500.5 = 500.5, which prints as 500, or 50%.
    EXPECT_EQ(resultNamed(record, "AnnSiteElecKWHCumSavings").GetEntry(3)->texts[0], "500 (50%)");
    EXPECT_EQ(resultNamed(record, "AnnSourceTotalMBTUCumSavings").GetEntry(3)->texts[0].find('%'), std::string::npos);
    // 12345 less 0.8 * 12345 is 2469.
    EXPECT_EQ(resultNamed(record, "AnnElecTotalCumSavings").GetEntry(1)->texts[0], "$ 2,469");
    EXPECT_EQ(resultNamed(record, "AnnElecTotalCost").GetEntry(0)->texts[0], "$ 12,345");
    // The number before the plus sign is the label of the run this one is based on; a run on the
    // base case has 0 there.
    EXPECT_EQ(resultNamed(record, "ParamRunName").GetEntry(3)->texts[0], "2+Parameter");

    // The reports read the table back from the ".prr" by name.
    CZ2RPSimulationResults again;
    // A second, empty record is used so that the values can only come from the file.
    ASSERT_TRUE(again.ReadRulesetVariables(base() + ".prr", &why)) << why;
    bool numeric = false;
    std::vector<float> values;
    std::vector<std::string> texts;
    ASSERT_TRUE(again.GetRulesetVariableData(0, 1, "AnnSiteElecKWH", numeric, values, texts, kParametricRunData));
    EXPECT_FLOAT_EQ(values.at(0), 0.8f * 1001.0f);
}

TEST_F(ParametricResults, CsvRowsAppendWithoutASecondHeader)
{
    const RunResultSource source = scaledSource(
        {{"Office - Baseline Design", 1.0f}, {"Office - 1", 0.8f}, {"Office - 2", 0.7f}, {"Office - 3", 0.5f}});
    // Stands in for the list of runs with results. "Office - 3" has no entry there although the
    // source has figures for it, which separates the two conditions.
    const auto times = [](const std::string& file) -> std::optional<std::time_t> {
        if (file == "Office - 3")
            return std::nullopt;
        return std::time_t{1700000000};
    };
    std::string why;
    ASSERT_TRUE(WriteParametricCSVResults(threeRuns(false), base(), "Baseline Design", source, times, true, &why));
    const std::string first = readAll(base() + " - Parms.csv");
    std::vector<std::string> lines;
    std::istringstream in(first);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // The header takes five lines, so the first row of data is lines[5]. Splitting at "\n" leaves
    // a "\r" at the end of each line.
    ASSERT_EQ(lines.size(), 5u + 3u); // header, base, run 1, run 3 (run 2 not selected)
    // The base case is written with 0 as its number and label.
    EXPECT_EQ(lines[5].rfind("n/a,n/a,0,0,1,$0,$0,", 0), 0u) << lines[5];
    EXPECT_EQ(lines[6].rfind("n/a,n/a,1,\"1\",1,$0,$0,", 0), 0u) << lines[6];
    EXPECT_NE(lines[6].find(",\"Office - 1\",\"0+Low Lights\","), std::string::npos) << lines[6];
    // A case without an entry in the runs-with-results list ends after column 7.
    EXPECT_EQ(lines[7], "n/a,n/a,3,\"3\",0,$0,$0\r");
    // Every field of a case with results is there: 70 columns.
    EXPECT_EQ(std::count(lines[5].begin(), lines[5].end(), ','), 69) << lines[5];

    // The second call finds the file already there and selects run 2 as well, so it adds four rows
    // where the first wrote three.
    ASSERT_TRUE(WriteParametricCSVResults(threeRuns(true), base(), "Baseline Design", source, times, true, &why));
    const std::string second = readAll(base() + " - Parms.csv");
    // What was written before must stay as it was, byte for byte, at the start of the file.
    ASSERT_EQ(second.rfind(first, 0), 0u);
    const std::string added = second.substr(first.size());
    EXPECT_EQ(added.rfind("\r\nn/a,n/a,0,0,1", 0), 0u) << "one empty line, then the rows";
    EXPECT_EQ(added.find("Electric Usage"), std::string::npos);
    // One line end for the empty line and four for the rows.
    EXPECT_EQ(std::count(added.begin(), added.end(), '\n'), 5);
}

TEST_F(ParametricResults, CsvWithoutBaseCaseOrListOrQuery)
{
    // The base case is first in the series; clearing its flag leaves it out.
    const std::vector<SeriesCase> series = [] {
        auto s = threeRuns(true);
        s[0].selected = false;
        return s;
    }();
    // Every case has a time here, so no row is cut short for want of a list entry.
    const auto times = [](const std::string&) -> std::optional<std::time_t> { return std::time_t{1700000000}; };
    std::string why;
    // Without the runs-with-results list there is no file at all.
    ASSERT_TRUE(WriteParametricCSVResults(series, base(), "Baseline Design", scaledSource({}), times, false, &why));
    // The call above still returned true: leaving the file out is not an error.
    EXPECT_FALSE(fs::exists(base() + " - Parms.csv"));

    // No base row; run 2's results are missing: its columns keep placeholders.
    ASSERT_TRUE(WriteParametricCSVResults(series, base(), "Baseline Design",
        scaledSource({{"Office - 1", 0.8f}, {"Office - 3", 0.5f}}, false), times, true, &why));
    std::istringstream in(readAll(base() + " - Parms.csv"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // Runs 1, 2 and 3 each have a row, run 2 without any results.
    ASSERT_EQ(lines.size(), 5u + 3u);
    EXPECT_EQ(lines[5].rfind("n/a,n/a,1,", 0), 0u);
    EXPECT_EQ(lines[6].rfind("n/a,n/a,2,", 0), 0u);
    // Run 1 lacks its costs and run 2 everything, yet both rows keep the full 70 fields, so later
    // columns stay under their headings.
    for (const std::string& line : {lines[5], lines[6]})
        EXPECT_EQ(std::count(line.begin(), line.end(), ','), 69) << line;
    EXPECT_NE(lines[6].find("\"n/a\",\"n/a\""), std::string::npos);
    // CSV writes a quote inside a quoted field as two.
    EXPECT_NE(lines[6].find("\"1+Better \"\"Low-E\"\" Glass\""), std::string::npos) << "quotes doubled: " << lines[6];
}
