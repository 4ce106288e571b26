// Hourly filters: a span of the year split into intervals, with statistics
// over windows, masks by hour of day and weekday, and the choice of the
// period or window in which an extreme occurs.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Tallex.h"

namespace tallex {

// The units of SpanType and IntervalType: the period and interval lengths.
enum class SpanUnit : int { Year = 0, WholeSpan = 1, Month = 2, Week = 3, Day = 4, Hour = 5 };
constexpr int code(SpanUnit unit) { return static_cast<int>(unit); }

// The statistic a filter level takes over each of its windows.
enum class Statistic : int { None = 0, Value = 1, Maximum = 2, Minimum = 3, Sum = 4, Average = 5 };

// Selector codes of the three levels. PeakSelect (level A) and StatSelect
// (level B) index the level tables; StatSelect's codes from 5 on come in
// groups of four by window: day, week, month, span.
inline constexpr int kLastPeakSelect = 9;
inline constexpr int kLastStatSelect = 20;
enum class StatGroup : int { None, Day, Week, Month, Span };
constexpr StatGroup statGroup(int statSelect)
{
    return statSelect >= 5 && statSelect <= 8  ? StatGroup::Day
        : statSelect >= 9 && statSelect <= 12  ? StatGroup::Week
        : statSelect >= 13 && statSelect <= 16 ? StatGroup::Month
        : statSelect >= 17 && statSelect <= 20 ? StatGroup::Span
                                               : StatGroup::None;
}
// The first code of the span group: its extremes take the span's sum.
inline constexpr int kSpanSumStatSelect = 17;
// ExtremeSelect (level C): the hours or window sums whose extreme picks the
// reported windows.
enum class ExtremeSelect : int {
    HourlyMaximum = 0,
    HourlyMinimum = 1, // of the non-zero hourly values
    WindowSumMaximum = 2,
    WindowSumMinimum = 3,
};
constexpr int code(ExtremeSelect select) { return static_cast<int>(select); }

HourlyFilterType defaultHourlyFilter();
bool isDefaultFilter(const HourlyFilterType& filter);

// Reads a filter file into filter (a version other than 1 leaves it as it was);
// false when the file cannot be opened or is malformed.
bool readHourlyFilterFile(const std::filesystem::path& path, HourlyFilterType& filter, std::string* error = nullptr);
// Writes the layout the library reads (temp file + rename); false on failure.
bool writeHourlyFilterFile(const std::filesystem::path& path, const HourlyFilterType& filter);
std::string formatHourlyFilter(const HourlyFilterType& filter);

// The hours each output slot came from (for coincident values).
struct SlotSource
{
    int firstHour = -1;
    int hours = 0;
};

struct FilterResult
{
    std::vector<double> slots;
    std::vector<SlotSource> sources;
};

// Span, periods, intervals and levels of a filter for a given year.
struct FilterPlan
{
    struct Level
    {
        bool on = false;
        enum Window { Fixed, Month, Span } window = Fixed;
        int fixedHours = 1;
        Statistic op = Statistic::None;
        int code = -1; // the level's selector code
        bool days[7] = {};
        int firstHour = 0, lastHour = 23;
    };
    int year = 0;
    int spanType = 0, intervalType = 5;
    bool calendarSpan = false;
    int spanStart = 0, spanLength = 24;
    int readStart = 0;
    int weekStartDay = 0;
    Level a, b, c;
    bool anyLevel() const { return a.on || b.on || c.on; }
};

FilterPlan planHourlyFilter(const HourlyFilterType& filter, int year);

// Runs the filter over series (spanLength values from plan.readStart) into `slots` outputs.
FilterResult applyHourlyFilter(const FilterPlan& plan, const std::vector<double>& series, int slots);

// Coincident values of a main series (8760 values of the year) at the hours the
// second key's filter result recorded.
std::vector<double> coincidentValues(
    const FilterPlan& plan, const FilterResult& secondKey, const std::vector<double>& yearSeries, int slots);

} // namespace tallex
