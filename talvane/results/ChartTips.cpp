/*
 * Runs a small state machine for each chart slot. OnMouseMove picks the value under the cursor,
 * remembers it in the slot and starts the show timer; OnTimer then writes the chart label and
 * starts the hide timer, or clears the label again. The slot's region, series and point describe
 * the waiting or shown tip.
 */
#include "talvane/results/ChartTips.h"

#include "common/StringFormat.h"
#include "modax/Modax32.h"
#include "platform/chart/Chart2D.h"

#include <cmath>
#include <cstdlib>

void CChartValueTips::SetChart(
    int slot, CChart2D* chart, int width, int height, int labelIndex, double multiplier, std::string unit)
{
    if (slot < 0 || slot >= kChartSlots)
        return;
    ChartTipSlot& s = m_slots[std::size_t(slot)];
    // The slot is reset as a whole, so a tip pending or shown on the former chart is forgotten.
    s = ChartTipSlot{};
    s.chart = chart;
    s.width = width;
    s.height = height;
    s.labelIndex = chart ? labelIndex : 0;
    s.multiplier = multiplier;
    s.unit = std::move(unit);
}

bool CChartValueTips::usable(int slot) const
{
    return m_active && slot >= 0 && slot < kChartSlots && m_slots[std::size_t(slot)].chart &&
        m_slots[std::size_t(slot)].labelIndex > 0;
}

// Needs a slot with a chart, which the callers check through usable.
void CChartValueTips::hide(ChartTipSlot& s)
{
    s.chart->SetLabelText(s.labelIndex, {});
    s.shown = false;
    s.region = s.series = s.point = -1;
    s.x = s.y = 0;
}

void CChartValueTips::OnMouseMove(int slot, int x, int y)
{
    if (!usable(slot))
        return;
    ChartTipSlot& s = m_slots[std::size_t(slot)];
    // Each move cancels the waiting tip, so the full delay runs only once the mouse rests.
    m_timers.KillTimer(slot + 1);
    m_underCursor = slot;
    const ChartPickResult pick = s.chart->Pick(x, y, s.width, s.height);
    if (pick.region != kChartRegionDataPoint && pick.region != kChartRegionPieSlice) {
        m_timers.KillTimer(slot + 1);
        if (s.shown) {
            m_timers.KillTimer(slot + 13);
            hide(s);
        }
        return;
    }
    // Moving within the shown value only restarts its display time.
    if (s.shown && pick.region == s.region && pick.series == s.series && pick.point == s.point) {
        m_timers.StartTimer(slot + 13, kTipDisplayMs);
        return;
    }
    if (s.shown) {
        m_timers.KillTimer(slot + 13);
        hide(s);
    }
    s.region = pick.region;
    s.series = pick.series;
    s.point = pick.point;
    s.x = x;
    s.y = y;
    m_timers.StartTimer(slot + 1, kTipShowDelayMs);
}

void CChartValueTips::OnTimer(int id, int cursorX, int cursorY)
{
    if (id < 1 || id > 2 * kChartSlots)
        return;
    m_timers.KillTimer(id);
    // Ids 1 to 12 show and 13 to 24 hide: id 15 gives slot 2 and hiding.
    const int slot = (id - 1) % kChartSlots;
    const bool hiding = (id - 1) / kChartSlots == 1;
    if (!usable(slot))
        return;
    ChartTipSlot& s = m_slots[std::size_t(slot)];
    if (hiding) {
        if (s.shown)
            hide(s);
        return;
    }
    if (s.shown)
        return;
    // The cursor has drifted 5 pixels or more from the remembered place, so no tip appears.
    if (std::abs(cursorX - s.x) >= 5 || std::abs(cursorY - s.y) >= 5)
        return;
    if (s.series < 1 || s.chart->SeriesLabelCount() < s.series || !s.chart->IsSeriesShown(s.series))
        return;
    s.chart->SetLabelAttach(s.labelIndex, s.x, s.y, s.y > 45 * m_designScaleY ? 16 : 32);
    const double v = s.chart->Value(s.series, s.point);
    const std::string label = s.chart->SeriesLabel(s.series);
    // The marker is compared before the multiplier is applied, which would change it.
    std::string text =
        v == kChartMissingValue ? label + ":\n  <missing>" : label + ":\n  " + FormatValue(v * s.multiplier);
    text += s.unit;
    s.chart->SetLabelText(s.labelIndex, text);
    s.shown = true;
    m_timers.StartTimer(slot + 13, kTipDisplayMs);
}

void CChartValueTips::KillShowTimers()
{
    for (int slot = 0; slot < kChartSlots; ++slot)
        if (m_slots[std::size_t(slot)].labelIndex > 0)
            m_timers.KillTimer(slot + 1);
}

std::string CChartValueTips::FormatValue(double v)
{
    const double a = std::fabs(v);
    // The tests run in order, so 0 is caught before the small ranges: 250 gets no decimals, 0.05
    // gets four.
    const int decimals = a >= 100 ? 0
        : v == 0                  ? 1
        : a < 0.001               ? 6
        : a < 0.01                ? 5
        : a < 0.1                 ? 4
        : a < 1                   ? 3
        : a < 10                  ? 2
                                  : 1;
    std::string out;
    Modax_FloatToString(out, float(v), decimals, true);
    return out;
}
