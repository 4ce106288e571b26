// Report charts: reading their series, filling them from the report's data,
// value scales shared by chart groups, and what they write into the chart.
#include "platform/chart/Chart2D.h"
#include "talvane/results/ReportCharts.h"
#include "talvane/results/ReportDocument.h"
#include "talvane/results/ReportFuels.h"
#include "talvane/results/ReportTable.h"
#include "talvane/results/tests/ReportTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using reports::test::readReport;
using reports::test::ShownBoxes;

// Builds the opening lines of a definition file as the given version lays them out. Version 2 has
// four numbers after the title and two on the page line; version 3 adds the orientation and a
// third page number, version 4 a fifth number after the title, and version 5 the word SINGLE. The
// reader goes by position, so a field too many or too few would shift those after it.
std::string header(int version)
{
    const std::string margins = version >= 4 ? " 720 720 0 0 0" : " 720 0 0 0";
    const std::string layout = version >= 5 ? " PORTRAIT SINGLE" : version >= 3 ? " PORTRAIT" : "";
    return std::to_string(version) + " \"Charts\"" + margins + layout +
        (version >= 3 ? "\nRPT_PAGE 0 0 -1\n" : "\nRPT_PAGE 0 0\n");
}

// Sets the values of entry n (0-based) of the data group with this id.
void setValues(CQV2Report& report, int dataId, int entry, std::vector<float> values)
{
    // The entry takes over the vector with its length, which may differ from the count in the
    // definition; some tests rely on that. The vector is moved out at the first match, so a data
    // id should occur once in a report.
    for (const auto& group : report.dataGroups)
        if (group->GetDataID() == dataId)
            group->Entries()[std::size_t(entry)]->values = std::move(values);
}

TEST(ReportChart, VersionTwoNumbersChartsByPageAndLeavesFillingToTheView)
{
    talvane::testing::TempDir dir("report-chart");
    ShownBoxes boxes;
    CQV2Report report;
    ASSERT_EQ(readReport(report, dir, header(2) + R"(  RPT_CHART 1 "fmt.txt" 0 -3000 0 5000 0 "Head" "Foot"
REPORT_END
)"),
        1)
        << report.loadError;
    // Version 2 charts carry no id of their own: chart 1 on the first page is found as 1001.
    CReportChart* chart = report.FindChart(1001);
    ASSERT_NE(chart, nullptr);
    CChart2D control;
    // A return of 0 means nothing was written: even the header "Head" from the definition stays
    // out of the control.
    EXPECT_EQ(chart->FillChart(control), 0);
    EXPECT_EQ(control.SeriesCount(), 0);
    EXPECT_EQ(control.HeaderText(), "");
}

// A page of four pies in two rows made to hold more: the pies fill the
// four's room in rows of three with the same gaps, the copies after the
// last pie and before the table; fewer again, the page is as defined.
TEST(ReportChart, FuelChartsShareTheRoomOfTheDefinedOnes)
{
    talvane::testing::TempDir dir("report-chart-layout");
    ShownBoxes boxes;
    CQV2Report report;
    ASSERT_EQ(readReport(report, dir, header(2) + R"(  RPT_CHART 0 "Pie.fmt" -500 -3300 0 5300 0 "" ""
  RPT_CHART 1 "Pie.fmt" -500 -3300 5500 10800 0 "" ""
  RPT_CHART 2 "Pie.fmt" -3400 -6200 0 5300 0 "" ""
  RPT_CHART 3 "Pie.fmt" -3400 -6200 5500 10800 0 "" ""
  RPT_TABLE 0 -6400 -6700 0 10800 1 1 37 "Arial" 9 0 700 0 0
REPORT_END
)"),
        1)
        << report.loadError;
    CReportPage& page = *report.pages[0];
    // Copied before the first layout call, since that call moves the page's own charts and these
    // places are needed for comparison at the end.
    std::vector<ReportRect> defined;
    for (const auto& object : page.GetObjects())
        if (object->GetObjectType() == kReportObjectChart)
            defined.push_back(object->rect());

    struct Case
    {
        std::size_t count;
        ReportRect last; // the last pie's place
    };
    // The rectangles are left, top, right, bottom, with y falling down the page. The room is 10800
    // wide with gaps of 200, so three in a row are (10800 - 400) / 3 = 3466 wide and the second
    // starts at 3666. Five pies need two rows of (5700 - 100) / 2 = 2800. Seven or nine need three
    // of (5700 - 200) / 3 = 1833, the third starting at -500 - 2 x 1933 = -4366.
    for (const Case& c : {Case{4, defined[3]}, Case{5, {3666, -3400, 7132, -6200}}, Case{7, {0, -4366, 3466, -6199}},
             Case{9, {7332, -4366, 10798, -6199}}}) {
        // The same page is laid out again for each count, so sizes must come from the defined
        // places and not from the previous layout; otherwise the rounding losses would add up.
        const std::vector<CReportChart*> charts = LayOutFuelCharts(page, 0, 4, c.count, 3);
        ASSERT_EQ(charts.size(), c.count);
        ASSERT_EQ(page.GetObjects().size(), c.count + 1);
        // The table was defined last and must remain so, which shows that the copies were inserted
        // before it.
        EXPECT_EQ(page.GetObjects().back()->GetObjectType(), kReportObjectTable);
        EXPECT_EQ(page.numCharts, int(c.count));
        EXPECT_EQ(charts.back()->rect(), c.last) << c.count;
        for (std::size_t i = 0; i < charts.size(); ++i) {
            const ReportRect a = charts[i]->rect();
            EXPECT_EQ(charts[i]->formatFile, "Pie.fmt");
            EXPECT_TRUE(a.left >= 0 && a.right <= 10800 && a.top <= -500 && a.bottom >= -6200) << c.count << " " << i;
            for (std::size_t j = 0; j < i; ++j) {
                const ReportRect b = charts[j]->rect();
                // Two rectangles are apart when one lies wholly beside or below the other; as y is
                // negative downwards, "below" means a top at or under the other's bottom.
                EXPECT_TRUE(a.left >= b.right || b.left >= a.right || a.top <= b.bottom || b.top <= a.bottom)
                    << c.count << ": " << i << " overlaps " << j;
            }
        }
    }
    // Asking for two still gives the four defined pies: the count never falls below the defined
    // one, and what remains are the originals, not copies.
    const std::vector<CReportChart*> charts = LayOutFuelCharts(page, 0, 4, 2, 3);
    ASSERT_EQ(charts.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(charts[i]->rect(), defined[i]) << i;
        EXPECT_FALSE(charts[i]->addedByView);
    }
    EXPECT_TRUE(boxes.texts.empty());
}

// Pages added for more fuels are copies of the first page whose objects
// belong to the copy; asked for fewer, the report has its defined pages.
TEST(ReportChart, FuelPagesCopyTheFirstPageAndGoAgain)
{
    talvane::testing::TempDir dir("report-fuel-pages");
    ShownBoxes boxes;
    CQV2Report report;
    ASSERT_EQ(readReport(report, dir,
                  header(2) +
                      "  RPT_CHART 0 \"Monthly.fmt\" -500 -4400 0 10800 0 \"\" \"\"\n"
                      "  RPT_TABLE 0 -4450 -4700 0 10800 1 1 37 \"Arial\" 8 0 700 0 0\n"
                      "    RPT_TABLE_CELL 0 0 37 \"\" 0 0 700 -1 -1 \"Electric Consumption (kWh)\"\n"
                      "REPORT_END\n"),
        1)
        << report.loadError;
    std::vector<CReportPage*> pages = FuelPages(report, 3);
    ASSERT_EQ(pages.size(), 3u);
    ASSERT_EQ(report.GetPageCount(), 3);
    for (CReportPage* page : pages) {
        EXPECT_EQ(page->numCharts, 1);
        EXPECT_EQ(page->numTables, 1);
        // A copied object that still pointed to the first page would be tied to the wrong page, so
        // the back pointer is checked on the copies too.
        for (const auto& object : page->GetObjects())
            EXPECT_EQ(object->GetPage(), page);
    }
    EXPECT_EQ(static_cast<const CReportTable&>(*pages[2]->GetObjects()[1]).GetTitle(), "Electric Consumption (kWh)");
    // Makes an added page current before it is removed, to check that the report falls back to its
    // first page instead of keeping a page that is gone.
    report.SetCurrentPageNumber(2);
    pages = FuelPages(report, 1);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(report.pages.size(), 1u);
    EXPECT_EQ(report.currentPageNumber, 0);
    EXPECT_EQ(report.GetCurrentPage(), pages[0]);
    EXPECT_TRUE(boxes.texts.empty());
}

TEST(ReportChart, SeriesReadFaultsStopTheRead)
{
    struct Case
    {
        const char* series;
        const char* message;
    };
    // In the first case the second series covers 4 values where the first covers 12. In the
    // second, the chart announces two series, so the reader expects another RPT_CHARTDATA and
    // meets RPT_TABLE. The messages count charts from 1, although the file says chart 0.
    const Case cases[] = {
        {"    RPT_CHARTDATA 1 1 \"A\" 0 12 \"\"\n    RPT_CHARTDATA 1 1 \"B\" 0 4 \"\"\n",
            "Data Range between chart data objects does not match for\n chart number 1 on page number 1."},
        {"    RPT_CHARTDATA 1 1 \"A\" 0 12 \"\"\n    RPT_TABLE 1 1 \"B\" 0 12 \"\"\n",
            "Unknown token RPT_TABLE read in Report Data file for\n chart number 1 on page number 1"},
    };
    for (const Case& c : cases) {
        talvane::testing::TempDir dir("report-chart");
        ShownBoxes boxes;
        CQV2Report report;
        // The 2 after NOSUM is the number of series lines that must follow the chart.
        const std::string text = header(6) +
            "  RPT_CHART 0 7 \"\" 0 -3000 0 5000 0 \"\" \"\" TRUE Y_AXIS \"\" \"\" "
            "NOSUM 2 0 0\n" +
            c.series + "REPORT_END\n";
        EXPECT_EQ(readReport(report, dir, text), 0);
        EXPECT_EQ(report.loaded, 0);
        EXPECT_TRUE(boxes.contains(c.message)) << c.message;
    }
}

TEST(ReportChart, ScaleFactorsAndAxisMaximum)
{
    struct Scale
    {
        double maximum;
        bool hundredfold;
        float divisor;
        const char* label;
    };
    // The limit itself is not scaled: 1000 stays as it is and 1000.5 is divided. With hundredfold
    // set, 2.5e6 is divided by 1000 instead of a million. The divisor is a float, and 999999995904
    // is the float nearest to 1e12.
    const Scale scales[] = {
        {1000.0, false, 1.0f, ""},
        {1000.5, false, 1000.0f, "(x000)"},
        {2.5e6, false, 1e6f, "(x000,000)"},
        {2.5e6, true, 1000.0f, "(x000)"},
        {5e9, false, 1e9f, "(x000,000,000)"},
        {2e12, false, 999999995904.0f, "(x000,000,000,000)"},
        {-5.0, false, 1.0f, ""},
    };
    for (const Scale& s : scales) {
        float divisor = 0;
        // Starts with a text so that the unscaled cases prove the label is cleared, not just left
        // alone.
        std::string label = "stale";
        ChooseScaleFactor(divisor, label, s.maximum, true, s.hundredfold);
        EXPECT_EQ(divisor, s.divisor) << s.maximum;
        EXPECT_EQ(label, s.label) << s.maximum;
    }
    struct Axis
    {
        double k;
        double maximum;
    };
    // The axis leaves headroom above the largest value, but not by one fixed factor: 2.5 and 100
    // grow by a fifth to 3 and 120, while 6 gives 7, 8.5 gives 10 and 10000 gives 11600.
    const Axis axes[] = {{2.5, 3.0}, {0.05, 0.2}, {1.5, 1.8}, {6.0, 7.0}, {8.5, 10.0}, {100.0, 120.0}, {1000.0, 1200.0},
        {10000.0, 11600.0}};
    for (const Axis& a : axes)
        EXPECT_NEAR(ChartAxisMaximum(a.k), a.maximum, 1e-9) << a.k;
}

// Table figures: decimals by the size of the total; only values above 0 are
// figures, zero, negatives and the missing value show "- ".
TEST(ReportChart, TableFiguresAndTheirDecimals)
{
    // Each limit belongs to the coarser side: 10000 already has no decimals and 1000 already has
    // one.
    EXPECT_EQ(ChooseDecimals(10000), 0);
    EXPECT_EQ(ChooseDecimals(9999.9), 1);
    EXPECT_EQ(ChooseDecimals(1000), 1);
    EXPECT_EQ(ChooseDecimals(999.99), 2);
    const struct
    {
        double value;
        int decimals;
        const char* text;
    } cases[] = {{12345.6, 0, "12,346"}, {1234.56, 1, "1,234.6"}, {0.5, 2, "0.50"}, {0.0, 2, "- "}, {-3.0, 1, "- "},
        {kReportMissingValue, 0, "- "}};
    for (const auto& c : cases)
        EXPECT_EQ(FormatTableValue(c.value, c.decimals), c.text) << c.value;
}

TEST(ReportChart, PieShareLabelsFromOneAndAHalfToNinetyNinePercent)
{
    // Both ends are included: 0.015 is shown, rounded up to 2%, and 0.99 is shown, while 0.995,
    // which would round to 100%, gets no label.
    const std::pair<double, const char*> cases[] = {
        {0.012, ""}, {0.015, "2%"}, {0.5, "50%"}, {0.99, "99%"}, {0.995, ""}, {0.0, ""}};
    for (const auto& [share, text] : cases)
        EXPECT_EQ(PieShareLabel(share), text) << share;
}

// A version-6 report: one data group of two entries of 24 values, and charts
// over it.
class FilledChart : public ::testing::Test
{
protected:
    talvane::testing::TempDir dir{"report-chart"};
    ShownBoxes boxes;
    CQV2Report report;

    // Puts the charts first, then any chart groups, then the data they refer to by id 1. The
    // function returns void because ASSERT_EQ needs that.
    void read(const std::string& charts, const std::string& groups = {})
    {
        ASSERT_EQ(
            readReport(report, dir, header(6) + charts + groups + R"(RPT_DATA 1 "Use" 2 24 NONHOURLY_LOADS -1 SINGLE
  RPT_DATA_ITEM "Lights" 1001001 ""
  RPT_DATA_ITEM "Equipment" 1001002 ""
REPORT_END
)"),
            1)
            << report.loadError;
    }
    // Call it after setValues: the groups take their range from the values present at that moment.
    void load()
    {
        report.runsLoaded = 1;
        for (const auto& group : report.chartGroups)
            group->ComputeRange();
    }
};

TEST_F(FilledChart, SeriesTakesItsStretchOfTheEntry)
{
    read(R"(  RPT_CHART 0 7 "" 0 -3000 0 5000 0 "Use %c" "" TRUE NO_AXIS "" "kWh" NOSUM 1 0 0
    RPT_CHARTDATA 1 1 "Lights" 12 12 ""
)");
    std::vector<float> values(24);
    // Each value equals its index, so a point shows which value it came from: the series starts at
    // 12, hence point 1 holds 12 and point 12 holds 23.
    for (int i = 0; i < 24; ++i)
        values[std::size_t(i)] = float(i);
    setValues(report, 1, 0, values);
    CChart2D control;
    // Label 1 is asked for before filling, because the unit text is looked for in the chart's
    // first label afterwards.
    control.Label(1);
    ASSERT_EQ(report.FindChart(7)->FillChart(control), 1);
    ASSERT_EQ(control.SeriesCount(), 1);
    ASSERT_EQ(control.PointCount(), 12);
    for (int k = 0; k < 12; ++k)
        EXPECT_EQ(control.Value(1, k + 1), 12 + k);
    EXPECT_EQ(control.SeriesLabel(1), "Lights");
    EXPECT_EQ(control.Labels()[0].text, "kWh"); // maximum 23: no scale suffix
    // "NO_AXIS" is not one of the two single axes: both are shown.
    EXPECT_TRUE(control.Axis(1)->shown);
    EXPECT_TRUE(control.Axis(2)->shown);
    EXPECT_EQ(control.HeaderText(), "Use "); // no component key type: "%c" is empty
    EXPECT_FALSE(control.IsBatch());
}

TEST_F(FilledChart, SharedScaleDividesAndSetsTheAxisMaximum)
{
    // Charts 7 and 8 share one scale through the group line (a count of 2, then their ids). The
    // blank at the end of "kWh " is what separates the unit from the scale suffix.
    read(R"(  RPT_CHART 0 7 "" 0 -3000 0 5000 0 "" "" TRUE Y_AXIS "" "kWh " NOSUM 1 0 0
    RPT_CHARTDATA 1 1 "Lights" 0 2 ""
  RPT_CHART 1 8 "" 0 -3000 0 5000 0 "" "" TRUE X_AXIS "" "kWh " NOSUM 1 0 0
    RPT_CHARTDATA 1 2 "Equipment" 0 2 ""
)",
        "RPT_CHART_GROUP 2 7 8\n");
    setValues(report, 1, 0, {1.0e6f, 2.0e6f});
    setValues(report, 1, 1, {2.5e6f, kReportMissingValue});
    load();
    CReportChartGroup* group = report.FindChartGroup(8);
    ASSERT_NE(group, nullptr);
    // The larger maximum of the two charts counts, and the missing value is left out of it.
    EXPECT_EQ(group->maximum, 2.5e6f);
    CChart2D control;
    control.Label(1);
    report.FindChart(7)->FillChart(control);
    // Chart 7 reaches just 2.0e6 itself but uses the group's 2.5e6: divided by a million that is
    // 2.5, for which the axis ends at 3.0.
    EXPECT_EQ(control.Value(1, 2), 2.0);
    EXPECT_EQ(control.Labels()[0].text, "kWh (x000,000)");
    EXPECT_DOUBLE_EQ(control.Axis(2)->maximum, 3.0);
    EXPECT_EQ(control.Axis(2)->minimum, 0.0);
    // Y_AXIS leaves axis 2 shown and hides axis 1; chart 8 with X_AXIS has it the other way round.
    EXPECT_FALSE(control.Axis(1)->shown);
    EXPECT_TRUE(control.Axis(2)->shown);

    // A missing value stays missing on the chart and widens nothing.
    CChart2D other;
    report.FindChart(8)->FillChart(other);
    EXPECT_EQ(other.Value(1, 1), 2.5);
    EXPECT_EQ(other.Value(1, 2), kChartMissingValue);
    EXPECT_TRUE(other.Axis(1)->shown);
    EXPECT_FALSE(other.Axis(2)->shown);
}

TEST_F(FilledChart, PieLabelsGiveSharesOfTwoPercentAndMore)
{
    // Three series take one value each from the same entry, at offsets 0, 1 and 2, so each becomes
    // a slice. Of the sum 100, the last has 1%, below the 1.5% a label needs.
    read(R"(  RPT_CHART 0 7 "" 0 -3000 0 5000 0 "" "" TRUE NO_AXIS "" "" NOSUM 3 0 0
    RPT_CHARTDATA 1 1 "Lights" 0 1 ""
    RPT_CHARTDATA 1 1 "Fans" 1 1 ""
    RPT_CHARTDATA 1 1 "Pumps" 2 1 ""
)");
    setValues(report, 1, 0, {60, 39, 1});
    CChart2D control;
    ChartFormat pie;
    pie.chartType = kChartPie;
    pie.labelCount = 3;
    // The format goes in before filling, since FillChart writes shares into the labels of a chart
    // that is already a pie.
    control.ApplyFormat(pie);
    report.FindChart(7)->FillChart(control);
    ASSERT_EQ(control.ChartLabelCount(), 3);
    EXPECT_EQ(control.Labels()[0].text, "60%");
    EXPECT_EQ(control.Labels()[1].text, "39%");
    EXPECT_EQ(control.Labels()[2].text, "");
}

TEST_F(FilledChart, PerComponentSeriesWithoutTheComponentShowZeros)
{
    // The series asks for 30 values and the entry has 24. It is not filled in part: even the first
    // points, for which a 5 exists, come out as 0, and the chart still gets its 30 points.
    read(R"(  RPT_CHART 0 7 "" 0 -3000 0 5000 0 "" "" TRUE Y_AXIS "" "" NOSUM 1 0 0
    RPT_CHARTDATA 1 1 "Lights" 0 30 ""
)");
    setValues(report, 1, 0, std::vector<float>(24, 5.0f)); // fewer values than the series asks
    CChart2D control;
    report.FindChart(7)->FillChart(control);
    ASSERT_EQ(control.PointCount(), 30);
    EXPECT_EQ(control.Value(1, 1), 0.0);
    EXPECT_EQ(control.Value(1, 30), 0.0);
}

} // namespace
