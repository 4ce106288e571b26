// Value tips over charts: delays, display time, moves off a value.
#include "talvane/results/ChartTips.h"
#include "platform/chart/Chart2D.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Stands in for the window's timers: nothing fires by itself, so a test calls OnTimer where a
// timer would run out. Starting a running id again overwrites its entry, which is why starts
// counts the calls as well.
struct FakeTimers : ChartTipTimers
{
    std::map<int, int> running; // id -> milliseconds
    int starts = 0;
    void StartTimer(int id, int ms) override
    {
        running[id] = ms;
        ++starts;
    }
    void KillTimer(int id) override { running.erase(id); }
    bool isRunning(int id, int ms) const
    {
        auto it = running.find(id);
        return it != running.end() && it->second == ms;
    }
};

class ValueTips : public ::testing::Test
{
protected:
    FakeTimers timers;
    CChart2D pie;
    // Must stay below timers, because members are built in declaration order and this one is given
    // timers.
    CChartValueTips tips{timers};
    int x = 0, y = 0; // a point inside slice 1

    void SetUp() override
    {
        pie.SetChartType(kChartPie);
        pie.SetLegendShown(false);
        pie.SetValue(1, 1, 60);
        pie.SetValue(2, 1, 40);
        pie.AddSeriesLabel("Lights", 1);
        pie.AddSeriesLabel("Fans", 2);
        // Laid out at the same 200 x 200 that SetChart is given; with another size the point could
        // miss the slice.
        const ChartLayout layout = pie.Layout(200, 200);
        x = layout.pieX + 40;
        y = layout.pieY + 10;
        // Slot 2 waits on timer 3 and ends its display on timer 15; the tip text goes to chart
        // label 13.
        tips.SetChart(2, &pie, 200, 200, 13, 1.0, " kWh");
    }
    const std::string& tip() { return pie.Label(13).text; }
};

TEST_F(ValueTips, RestingShowsAfterADelayAndHidesAfterTheDisplayTime)
{
    tips.OnMouseMove(2, x, y);
    EXPECT_TRUE(timers.isRunning(3, 1000));
    EXPECT_TRUE(tip().empty());
    tips.OnTimer(3, x + 2, y - 2); // moved less than 5 pixels
    EXPECT_EQ(tip(), "Lights:\n  60.0 kWh");
    EXPECT_TRUE(tips.Slot(2).shown);
    EXPECT_TRUE(timers.isRunning(15, 2000));
    EXPECT_EQ(pie.Label(13).x, x);
    EXPECT_EQ(pie.Label(13).anchor, 16); // below 45 units from the top: above the point

    // Moving within the same slice restarts the display time only.
    const int starts = timers.starts;
    timers.running.erase(15);
    tips.OnMouseMove(2, x + 3, y + 3);
    EXPECT_EQ(timers.starts, starts + 1);
    EXPECT_TRUE(timers.isRunning(15, 2000));
    EXPECT_FALSE(timers.running.count(3));
    EXPECT_EQ(tip(), "Lights:\n  60.0 kWh");

    tips.OnTimer(15, x, y);
    EXPECT_TRUE(tip().empty());
    EXPECT_FALSE(tips.Slot(2).shown);
    EXPECT_EQ(tips.Slot(2).series, -1);
}

TEST_F(ValueTips, LeavingTheValuesHidesAShownTipAtOnce)
{
    tips.OnMouseMove(2, x, y);
    tips.OnTimer(3, x, y);
    ASSERT_FALSE(tip().empty());
    // No timer has to run out here: the move itself clears the text and stops both the delay and
    // the display timer.
    tips.OnMouseMove(2, 1, 1); // a corner: no slice there
    EXPECT_TRUE(tip().empty());
    EXPECT_FALSE(tips.Slot(2).shown);
    EXPECT_FALSE(timers.running.count(3));
    EXPECT_FALSE(timers.running.count(15));
}

TEST_F(ValueTips, ACursorThatMovedFivePixelsShowsNothing)
{
    tips.OnMouseMove(2, x, y);
    // The position when the delay ends is compared with the one from the last move; 2 pixels off
    // still passed above, 5 is already too far.
    tips.OnTimer(3, x + 5, y);
    EXPECT_TRUE(tip().empty());
    EXPECT_FALSE(tips.Slot(2).shown);
}

TEST_F(ValueTips, AnotherSliceReplacesTheTipAndMissingValuesSaySo)
{
    pie.SetValue(1, 1, kChartMissingValue); // the whole pie is slice 2 now
    tips.OnMouseMove(2, x, y);
    tips.OnTimer(3, x, y);
    EXPECT_EQ(tip(), "Fans:\n  40.0 kWh");

    CChart2D bars;
    bars.SetLegendShown(false);
    bars.SetValue(1, 1, kChartMissingValue);
    bars.SetValue(1, 2, 5);
    bars.AddSeriesLabel("Gas", 1);
    tips.SetChart(0, &bars, 300, 200, 13);
    const ChartLayout b = bars.Layout(300, 200);
    // With two points, the second one's bar is centred at three quarters of the plot width; 2
    // pixels above the bottom edge is inside it.
    const int bx = b.plot.left + b.plot.Width() * 3 / 4;
    tips.OnMouseMove(0, bx, b.plot.bottom - 2);
    // Slot 0 has its own delay timer, 1, where slot 2 has 3.
    tips.OnTimer(1, bx, b.plot.bottom - 2);
    EXPECT_EQ(bars.Label(13).text, "Gas:\n  5.00");
    EXPECT_EQ(bars.Label(13).anchor, 16);
}

TEST_F(ValueTips, SlotsWithoutTipsIgnoreTheMouse)
{
    // Label number 0 switches tips off for the slot. Below, the label is back at 13, so there it
    // is SetActive(false) that keeps the timers from starting.
    tips.SetChart(2, &pie, 200, 200, 0);
    tips.OnMouseMove(2, x, y);
    EXPECT_TRUE(timers.running.empty());
    tips.SetChart(2, &pie, 200, 200, 13);
    tips.SetActive(false);
    tips.OnMouseMove(2, x, y);
    EXPECT_TRUE(timers.running.empty());
}

TEST(ValueTipFormat, DecimalsFollowTheMagnitude)
{
    // Values below 1000 keep three significant digits (0.0042 gives 0.00420, 250.6 gives 251),
    // larger ones are whole with thousands separators, and zero is the special case "0.0".
    const std::pair<double, const char*> cases[] = {{0.0042, "0.00420"}, {250.6, "251"}, {0.0, "0.0"},
        {0.0005, "0.000500"}, {0.05, "0.0500"}, {0.5, "0.500"}, {5.0, "5.00"}, {50.0, "50.0"}, {-1234.4, "-1,234"}};
    for (const auto& [v, text] : cases)
        EXPECT_EQ(CChartValueTips::FormatValue(v), text) << v;
}

} // namespace
