/*
 * Tests the chart model without painting: repaint batching, numbering of data and labels, picking,
 * pie shares, the format file and the choice of axis ticks. Most tests build a small chart through
 * its setters and compare what it reports with values worked out by hand. The format file tests
 * write real files into a temporary folder of their own and read them back.
 */
#include "Chart2D.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>

namespace {

// Each value becomes a series of its own with a single point, since a pie has one slice for each
// series. SetValue enlarges the data as it goes, so no size is set first.
CChart2D PieOf(std::initializer_list<double> values)
{
    CChart2D chart;
    chart.SetChartType(kChartPie);
    chart.SetLegendShown(false);
    int s = 1;
    for (double v : values)
        chart.SetValue(s++, 1, v);
    return chart;
}

// The handler counts repaints. Changes made during a batch must be held back and reported once
// when it ends, and a batch without changes must report nothing.
TEST(Chart2D, BatchFlagRepaintsOnceAfterManyChanges)
{
    CChart2D chart;
    int repaints = 0;
    chart.SetRepaintHandler([&] { ++repaints; });
    chart.SetBatch(true);
    chart.SetHeaderText("Monthly");
    chart.SetDataSize(2, 12);
    for (int p = 1; p <= 12; ++p)
        chart.SetValue(1, p, p);
    EXPECT_EQ(repaints, 0);
    chart.SetBatch(false);
    EXPECT_EQ(repaints, 1);
    chart.SetBatch(true);
    chart.SetBatch(false); // nothing changed: no repaint
    EXPECT_EQ(repaints, 1);
}

TEST(Chart2D, DataAndLabelsAreNumberedFromOne)
{
    CChart2D chart;
    chart.SetDataSize(2, 3);
    EXPECT_EQ(chart.Value(1, 1), kChartMissingValue); // unwritten stays missing, never 0
    chart.SetValue(3, 4, 7.5); // grows the data
    EXPECT_EQ(chart.SeriesCount(), 3);
    EXPECT_EQ(chart.PointCount(), 4);
    EXPECT_EQ(chart.Value(3, 4), 7.5);
    // Numbers start at 1, so series 0 is out of range and reads as missing instead of failing.
    EXPECT_EQ(chart.Value(0, 1), kChartMissingValue);

    chart.AddSeriesLabel("B", 1);
    chart.AddSeriesLabel("A", 1); // inserted before B
    chart.AddSeriesLabel("C", 9); // beyond the end: appended
    EXPECT_EQ(chart.SeriesLabel(1), "A");
    EXPECT_EQ(chart.SeriesLabel(2), "B");
    EXPECT_EQ(chart.SeriesLabel(3), "C");
    EXPECT_EQ(chart.SeriesLabel(4), "");
    chart.RemoveSeriesLabels();
    EXPECT_EQ(chart.SeriesLabelCount(), 0);

    // Axis 1 is X and 2 is Y; other numbers give null.
    EXPECT_EQ(chart.Axis(3), nullptr);
    // Writing to label 13 of an empty list must create the twelve before it as well.
    chart.SetLabelText(13, "tip");
    EXPECT_EQ(chart.ChartLabelCount(), 13);
}

TEST(Chart2D, PickFindsPieSlicesAndBars)
{
    // Slices run clockwise from twelve o'clock: 60 % right, then 40 % left.
    const CChart2D pie = PieOf({60, 40});
    const ChartLayout layout = pie.Layout(200, 200);
    // Slice one covers 0 to 216 degrees, so a point straight to the right, at 90, lies in it. The
    // point to the left and slightly up is at about 279 degrees, inside slice two.
    ChartPickResult hit = pie.Pick(layout.pieX + 30, layout.pieY, 200, 200);
    EXPECT_EQ(hit.region, kChartRegionPieSlice);
    EXPECT_EQ(hit.series, 1);
    EXPECT_EQ(hit.point, 1);
    hit = pie.Pick(layout.pieX - 30, layout.pieY - 5, 200, 200);
    EXPECT_EQ(hit.region, kChartRegionPieSlice);
    EXPECT_EQ(hit.series, 2);
    hit = pie.Pick(1, 1, 200, 200); // a corner, outside the circle
    EXPECT_NE(hit.region, kChartRegionPieSlice);
    EXPECT_NE(hit.region, kChartRegionDataPoint);

    CChart2D bars;
    bars.SetLegendShown(false);
    bars.SetValue(1, 1, 10);
    bars.SetValue(1, 2, 5);
    const ChartLayout b = bars.Layout(300, 200);
    // Two points split the plot in halves, so three quarters of its width is the middle of the
    // second. Its bar stays below half the height: a point just above the base line hits it and
    // one just under the plot's top does not.
    const int xMiddleOfSecond = b.plot.left + b.plot.Width() * 3 / 4;
    hit = bars.Pick(xMiddleOfSecond, b.plot.bottom - 2, 300, 200);
    EXPECT_EQ(hit.region, kChartRegionDataPoint);
    EXPECT_EQ(hit.series, 1);
    EXPECT_EQ(hit.point, 2);
    hit = bars.Pick(xMiddleOfSecond, b.plot.top + 2, 300, 200); // above a bar of 5 out of 11
    EXPECT_EQ(hit.region, kChartRegionPlotArea);
}

TEST(Chart2D, MissingValuesTakeNoPieShare)
{
    const CChart2D pie = PieOf({30, kChartMissingValue, 10});
    const std::vector<double> shares = pie.PieShares();
    ASSERT_EQ(shares.size(), 3u);
    EXPECT_DOUBLE_EQ(shares[0], 0.75);
    // The missing value keeps its place with a share of 0, so shares still match series numbers;
    // the others divide 40 into 0.75 and 0.25.
    EXPECT_DOUBLE_EQ(shares[1], 0.0);
    EXPECT_DOUBLE_EQ(shares[2], 0.25);
    // A total of zero must give zero shares, not the result of dividing by it.
    EXPECT_EQ(PieOf({0, 0}).PieShares(), (std::vector<double>{0, 0}));
}

class ChartFormatFile : public ::testing::Test
{
protected:
    // One folder per test: ctest runs the tests of this file side by side.
    std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) /
        (std::string("chart-format-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override
    {
        // Clears what an earlier run left behind, so a test cannot read a stale file.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    std::string write(const std::string& name, const std::string& text)
    {
        // The stream is a temporary, closed at the end of this statement, so the text is on disk
        // before the path is returned.
        std::ofstream((dir / name).string()) << text;
        return (dir / name).string();
    }
};

TEST_F(ChartFormatFile, RoundTrips)
{
    ChartFormat format;
    format.chartType = kChartPie;
    format.legendShown = false;
    format.headerFontSize = 14.5;
    format.labelCount = 13;
    format.seriesColors = {0x112233, 0xabcdef};
    std::string error;
    ASSERT_TRUE(WriteChartFormat((dir / "pie.fmt").string(), format, error)) << error;
    ChartFormat back;
    ASSERT_TRUE(ReadChartFormat((dir / "pie.fmt").string(), back, error)) << error;
    EXPECT_EQ(back, format);

    // The format must also survive a pass through a chart: what CurrentFormat reports equals what
    // ApplyFormat was given, label count and colours included.
    CChart2D chart;
    chart.ApplyFormat(back);
    EXPECT_EQ(chart.ChartTypeCode(), kChartPie);
    EXPECT_EQ(chart.ChartLabelCount(), 13);
    EXPECT_EQ(chart.CurrentFormat(), format);
}

TEST_F(ChartFormatFile, BadFilesGiveTheDefaultLookAndSayWhere)
{
    struct Case
    {
        const char* text;
        const char* where;
    };
    const Case cases[] = {
        {"", "line 1"},
        {"SomethingElse 1\n", "line 1"},
        {"TalvaneChartFormat 1\ntype 3\ntype 9\n", "line 3"},
        {"TalvaneChartFormat 1\nheaderFont twelve\n", "line 2"},
        {"TalvaneChartFormat 1\ncolors 12345g\n", "line 2"},
        {"TalvaneChartFormat 1\nshadow 1\n", "line 2"},
        {"TalvaneChartFormat 1\nlegend 1 2\n", "line 2"},
    };
    for (const Case& c : cases) {
        const std::string path = write("bad.fmt", c.text);
        ChartFormat format;
        // Set beforehand to check that a failed read overwrites the caller's format with the
        // defaults instead of leaving it alone.
        format.chartType = kChartPie;
        std::string error;
        EXPECT_FALSE(ReadChartFormat(path, format, error)) << c.text;
        EXPECT_EQ(format, ChartFormat{}) << c.text;
        EXPECT_NE(error.find(path), std::string::npos) << error;
        EXPECT_NE(error.find(c.where), std::string::npos) << error;
    }
    // A file that does not exist must fail too; what the error says is not checked.
    ChartFormat format;
    std::string error;
    EXPECT_FALSE(ReadChartFormat((dir / "none.fmt").string(), format, error));
}

} // namespace

TEST(ChartTicks, StepsAreRoundNumbers)
{
    struct Case
    {
        double low, high;
        std::vector<double> ticks;
    } cases[] = {
        // The axis maxima the report charts choose.
        {0, 1.8, {0, 0.2, 0.4, 0.6, 0.8, 1.0, 1.2, 1.4, 1.6, 1.8}},
        {0, 3.0, {0, 0.5, 1.0, 1.5, 2.0, 2.5, 3.0}},
        {0, 0.2, {0, 0.05, 0.1, 0.15, 0.2}},
        {0, 10, {0, 2, 4, 6, 8, 10}},
        {0, 70, {0, 10, 20, 30, 40, 50, 60, 70}},
        // No round step divides the range: the top stays unlabelled.
        {0, 130, {0, 25, 50, 75, 100, 125}},
        {0, 1.7, {0, 0.5, 1.0, 1.5}},
        // A range below zero keeps 0 as a tick.
        {-50, 100, {-50, -25, 0, 25, 50, 75, 100}},
        {0, 2.5e6, {0, 0.5e6, 1e6, 1.5e6, 2e6, 2.5e6}},
    };
    for (const Case& c : cases) {
        const std::vector<double> ticks = ChartTicks(c.low, c.high);
        // Stops here when the counts differ, since the loop below indexes both lists by the same
        // number.
        ASSERT_EQ(ticks.size(), c.ticks.size()) << c.low << ".." << c.high;
        for (size_t i = 0; i < ticks.size(); ++i)
            EXPECT_NEAR(ticks[i], c.ticks[i], 1e-9 * c.high) << c.low << ".." << c.high << " tick " << i;
    }
    // A range without extent or without end has no usable step, so the list must be empty.
    EXPECT_TRUE(ChartTicks(1, 1).empty());
    EXPECT_TRUE(ChartTicks(0, std::numeric_limits<double>::infinity()).empty());
}

TEST(ChartTicks, ComputedLimitsEndOnARoundStep)
{
    struct Case
    {
        double low, high; // the values
        double minimum, maximum; // the axis
    } cases[] = {{0, 1.66, 0, 2.0}, {0, 13.9, 0, 17.5}, {0, 380, 0, 500}, {-3.3, 9, -4, 10}, {0, 0.042, 0, 0.05}};
    // The limits are left to the chart, which must widen them until the last tick falls on the
    // maximum. Values of -3.3 and 9 give an axis from -4 to 10, so the lower end moves outwards as
    // well.
    for (const Case& c : cases) {
        CChart2D chart;
        chart.SetValue(1, 1, c.low);
        chart.SetValue(1, 2, c.high);
        const auto [minimum, maximum] = chart.ValueRange();
        EXPECT_NEAR(minimum, c.minimum, 1e-9) << c.high;
        EXPECT_NEAR(maximum, c.maximum, 1e-9) << c.high;
        EXPECT_NEAR(ChartTicks(minimum, maximum).back(), maximum, 1e-9) << c.high;
    }
    // A limit set stays as set.
    CChart2D chart;
    // Above, 13.9 led to a maximum of 17.5; with the limit set on axis 2, the one for values, 14.2
    // must come back without rounding.
    chart.SetValue(1, 1, 13.9);
    chart.SetAxisMaximum(2, 14.2);
    EXPECT_DOUBLE_EQ(chart.ValueRange().second, 14.2);
}
