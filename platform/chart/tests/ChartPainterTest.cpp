#include "ChartPainter.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

namespace {

QRgb Rgb(std::uint32_t c) { return qRgb((c >> 16) & 0xff, (c >> 8) & 0xff, c & 0xff); }

// Pixel checks of a drawn pie and a drawn bar chart: slices and bars stand
// where picking finds them, in their series' colours.
TEST(ChartPainter, PieSlicesAreDrawnWherePickFindsThem)
{
    CChart2D pie;
    pie.SetChartType(kChartPie);
    pie.SetLegendShown(false);
    pie.SetValue(1, 1, 75);
    pie.SetValue(2, 1, 25);
    const QImage image = RenderChart(pie, 240, 240);
    const ChartLayout layout = pie.Layout(240, 240);
    const int r = layout.pieRadius;
    // Series 1 holds three quarters clockwise from twelve: right and bottom.
    EXPECT_EQ(image.pixel(layout.pieX + r / 2, layout.pieY + 3), Rgb(pie.SeriesColor(1)));
    EXPECT_EQ(image.pixel(layout.pieX - 3, layout.pieY + r / 2), Rgb(pie.SeriesColor(1)));
    // Series 2 the last quarter: upper left.
    EXPECT_EQ(image.pixel(layout.pieX - r / 2, layout.pieY - r / 2), Rgb(pie.SeriesColor(2)));
    EXPECT_EQ(pie.Pick(layout.pieX - r / 2, layout.pieY - r / 2, 240, 240).series, 2);
    // Outside the circle the page stays white.
    EXPECT_EQ(image.pixel(1, 1), qRgb(255, 255, 255));
}

TEST(ChartPainter, BarsAreAsHighAsTheirValuesAndMissingValuesDrawNothing)
{
    CChart2D bars;
    bars.SetLegendShown(false);
    bars.SetAxisShown(1, false);
    bars.SetAxisShown(2, false);
    bars.SetAxisMinimum(2, 0);
    bars.SetAxisMaximum(2, 10);
    bars.SetValue(1, 1, 10);
    bars.SetValue(1, 2, 5);
    bars.SetValue(1, 3, kChartMissingValue);
    const QImage image = RenderChart(bars, 300, 200);
    const ChartLayout layout = bars.Layout(300, 200);
    const int column = layout.plot.Width() / 3;
    const int x1 = layout.plot.left + column / 2;
    const int x2 = x1 + column;
    const int x3 = x2 + column;
    const QRgb color = Rgb(bars.SeriesColor(1));
    const int nearTop = layout.plot.top + 4;
    const int middle = (layout.plot.top + layout.plot.bottom) / 2;
    EXPECT_EQ(image.pixel(x1, nearTop), color);
    EXPECT_NE(image.pixel(x2, nearTop), color);
    EXPECT_EQ(image.pixel(x2, middle + 4), color);
    EXPECT_NE(image.pixel(x3, layout.plot.bottom - 2), color);
}

// A Y-axis title longer than its chart is high is never cut at both ends:
// it takes the chart's whole height, then a smaller font, and only then is
// shortened at its end; one that fits stays as it was, centred on the plot.
TEST(ChartPainter, ALongYAxisTitleIsSetSmallerThenShortened)
{
    CChart2D bars;
    bars.SetLegendShown(false);
    bars.SetValue(1, 1, 10);
    const QString whole = "Chilled Water Use (Btu x000,000)";
    bars.SetAxisTitle(2, whole.toStdString());
    const double full = bars.Axis(2)->fontSize;
    double previous = full;
    bool shortened = false;
    for (int height : {600, 160, 110, 80, 40}) {
        const ChartAxisTitle title = YAxisTitle(bars, 400, height);
        EXPECT_LE(title.fontSize, previous) << height;
        EXPECT_GE(title.fontSize, 0.7 * full - 1e-9) << height;
        EXPECT_LE(title.length, height) << height;
        EXPECT_LE(title.centre - title.length / 2, height) << height;
        EXPECT_GE(title.centre - title.length / 2, 0) << height;
        if (title.shortened) {
            EXPECT_DOUBLE_EQ(title.fontSize, 0.7 * full) << height;
            EXPECT_TRUE(title.text.startsWith("Chilled")) << height;
            EXPECT_NE(title.text, whole);
        } else {
            EXPECT_EQ(title.text, whole) << height;
        }
        shortened = shortened || title.shortened;
        previous = title.fontSize;
    }
    EXPECT_TRUE(shortened);
    const ChartAxisTitle roomy = YAxisTitle(bars, 400, 600);
    EXPECT_EQ(roomy.fontSize, full);
    const ChartRectI plot = bars.Layout(400, 600).plot;
    EXPECT_EQ(roomy.centre, QRect(plot.left, plot.top, plot.Width(), plot.Height()).center().y());
    EXPECT_EQ(roomy.length, plot.Height());
}

// Long legend labels wrap onto a second line and are shortened there; the
// whole text of a shortened label or category name is found under the cursor
// for its tip, and a text shown whole gives none.
TEST(ChartPainter, LongLegendLabelsAndCategoryNamesGiveTheirWholeTextWhereShortened)
{
    CChart2D chart;
    chart.SetDataSize(3, 2);
    const std::string longest = "3.  a run name far too long for any legend of a report chart  (12/16/26 @ 09:00)";
    chart.AddSeriesLabel("1.  office", 1);
    chart.AddSeriesLabel("2.  office lower lights  (12/16/26 @ 09:00)", 2);
    chart.AddSeriesLabel(longest, 3);
    chart.SetPointLabels({"Jan", "an X-axis category name far too long for its cell even on two lines of the axis"});
    const int width = 560;
    const int height = 300;
    const std::vector<ChartLegendEntry> entries = LegendEntries(chart, width, height);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].lines, QStringList{QStringLiteral("1.  office")});
    EXPECT_FALSE(entries[0].shortened);
    ASSERT_EQ(entries[2].lines.size(), 2);
    EXPECT_TRUE(entries[2].shortened);
    EXPECT_TRUE(entries[2].lines[1].endsWith(QChar(0x2026)));
    // Entries stack without overlapping.
    EXPECT_GE(entries[1].textBox.top(), entries[0].textBox.bottom());
    EXPECT_GE(entries[2].textBox.top(), entries[1].textBox.bottom());

    const QPoint third = entries[2].textBox.center();
    EXPECT_EQ(ShortenedChartTextAt(chart, width, height, third.x(), third.y()), longest);
    const QPoint first = entries[0].textBox.center();
    EXPECT_EQ(ShortenedChartTextAt(chart, width, height, first.x(), first.y()), "");

    const ChartLayout layout = chart.Layout(width, height);
    const int below = layout.plot.bottom + 8;
    const int cell = layout.plot.Width() / 2;
    EXPECT_EQ(ShortenedChartTextAt(chart, width, height, layout.plot.left + cell + cell / 2, below),
        "an X-axis category name far too long for its cell even on two lines of the axis");
    EXPECT_EQ(ShortenedChartTextAt(chart, width, height, layout.plot.left + cell / 2, below), "");
    // A point without a name shows its number.
    EXPECT_EQ(chart.PointLabel(3), "3");
}

// Twelve end uses beside a small pie: every series keeps its legend entry,
// set on one line and smaller rather than left out.
TEST(ChartPainter, AShortLegendKeepsEverySeries)
{
    CChart2D pie;
    pie.SetChartType(kChartPie);
    for (int s = 1; s <= 12; ++s) {
        pie.SetValue(s, 1, s);
        pie.AddSeriesLabel(s % 3 == 0 ? "Pumps & Aux." : "Refrigeration", s);
    }
    const std::vector<ChartLegendEntry> entries = LegendEntries(pie, 400, 150);
    ASSERT_EQ(entries.size(), 12u);
    EXPECT_LT(entries[0].fontSize, pie.areaFontSize);
    EXPECT_LE(entries.back().textBox.bottom(), pie.Layout(400, 150).legend.bottom);
    // With room enough the font stays as it is.
    EXPECT_EQ(LegendEntries(pie, 400, 600).front().fontSize, pie.areaFontSize);
}

TEST(ChartPainter, TipLabelIsDrawnAtItsAttachPoint)
{
    CChart2D chart;
    chart.SetLegendShown(false);
    chart.SetValue(1, 1, 1);
    const QImage before = RenderChart(chart, 300, 200);
    chart.SetLabelAttach(13, 150, 150, 16);
    chart.SetLabelText(13, "Lights:\n  12.5");
    const QImage after = RenderChart(chart, 300, 200);
    // Anchor 16: the tip box stands above its point.
    EXPECT_NE(after.copy(100, 100, 100, 48), before.copy(100, 100, 100, 48));
    EXPECT_EQ(after.copy(0, 160, 300, 40), before.copy(0, 160, 300, 40));
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
