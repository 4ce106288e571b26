// Value tips over report charts: a mouse resting on a value shows the value
// in a chart label after a delay, hides it after a display time, and a move
// off the value hides it at once.
//
// Timers are the view's (WM_TIMER-style ids): slot + 1 shows the tip of a
// slot, slot + 13 hides it.
#pragma once

#include <array>
#include <string>

class CChart2D;

inline constexpr int kChartSlots = 12;
inline constexpr int kTipShowDelayMs = 1000;
inline constexpr int kTipDisplayMs = 2000;

class ChartTipTimers
{
public:
    virtual ~ChartTipTimers() = default;
    virtual void StartTimer(int id, int milliseconds) = 0;
    virtual void KillTimer(int id) = 0;
};

struct ChartTipSlot
{
    CChart2D* chart = nullptr;
    int width = 0; // the chart window, pixels
    int height = 0;
    int labelIndex = 0; // chart label of the tip; 0: no tips in this slot
    bool shown = false;
    int region = -1;
    int series = -1;
    int point = -1;
    int x = 0;
    int y = 0;
    double multiplier = 1.0;
    std::string unit;
};

class CChartValueTips
{
public:
    explicit CChartValueTips(ChartTipTimers& timers) : m_timers(timers) { }

    // Puts a chart in a slot (null clears it); labelIndex 0 disables tips.
    void SetChart(int slot, CChart2D* chart, int width, int height, int labelIndex, double multiplier = 1.0,
        std::string unit = {});
    // Whether a report is shown (tips need one).
    void SetActive(bool active) { m_active = active; }
    // Vertical scale of design units: the anchor flips above 45 units.
    void SetDesignScaleY(double scale) { m_designScaleY = scale; }

    void OnMouseMove(int slot, int x, int y);
    // The cursor position relative to the slot's chart when the timer fires.
    void OnTimer(int id, int cursorX, int cursorY);
    // Kills the show timers of every slot with tips (switching reports or runs).
    void KillShowTimers();

    const ChartTipSlot& Slot(int slot) const { return m_slots[static_cast<std::size_t>(slot)]; }
    int SlotUnderCursor() const { return m_underCursor; }

    // A tip's value: digit grouping, decimals by magnitude.
    static std::string FormatValue(double v);

private:
    void hide(ChartTipSlot& s);
    bool usable(int slot) const;

    ChartTipTimers& m_timers;
    std::array<ChartTipSlot, kChartSlots> m_slots;
    bool m_active = true;
    double m_designScaleY = 1.0;
    int m_underCursor = -1;
};
