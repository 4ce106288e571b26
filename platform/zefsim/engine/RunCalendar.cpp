/*
 * Assigns each day of a 365-day year its kind, a weekday or a holiday, from the calendar year the
 * run places it in. Run periods may lie in different years, so they first settle each day's year,
 * and that year then decides both the weekday and the holiday list. Day indices count from 0,
 * holiday numbers from 1.
 */
#include "RunCalendar.h"

#include <algorithm>

#include "common/Calendar.h"

namespace zefsim::engine {

namespace calendar = talvane::common::calendar;

// Index of 1 March among the 365 days; in a leap year it comes a day later.
constexpr int kFirstOfMarch = 59;

int weekdayOfDay(int year, int dayIndex)
{
    // 29 February has no index of its own, so from index 59 on the weekday moves one further in a
    // leap year.
    const int shift = calendar::isLeapYear(year) && dayIndex >= kFirstOfMarch ? 1 : 0;
    return (calendar::weekdayOfNewYear(year) + dayIndex + shift) % 7;
}

// The leap day falls where 1 March would without the shift.
int weekdayOfLeapDay(int year) { return (calendar::weekdayOfNewYear(year) + kFirstOfMarch) % 7; }

std::vector<RunPeriod> calendarPeriods(const Building& b)
{
    if (b.designDaysOnly)
        return {};
    if (b.runPeriods.empty())
        return {RunPeriod{0, calendar::kDaysPerYear - 1, b.year, calendar::isLeapYear(b.year)}};
    std::vector<RunPeriod> periods = b.runPeriods;
    for (RunPeriod& p : periods)
        if (p.year == 0)
            p.year = b.year;
    return periods;
}

int dayKindIn(const Building& b, int year, int dayIndex)
{
    const std::vector<int>* holidays = &b.holidays;
    // A year's own list replaces the building's holidays rather than adding to them.
    for (const auto& [y, days] : b.yearHolidays)
        if (y == year)
            holidays = &days;
    return std::ranges::find(*holidays, dayIndex + 1) != holidays->end() ? kHolidayKind : weekdayOfDay(year, dayIndex);
}

std::vector<int> dayKindsOfYear(int year, const std::vector<int>& holidays)
{
    std::vector<int> kinds(calendar::kDaysPerYear);
    for (std::size_t d = 0; d < kinds.size(); ++d)
        kinds[d] = weekdayOfDay(year, int(d));
    // Day numbers outside 1 to 365 are ignored.
    for (int day : holidays)
        if (day >= 1 && std::size_t(day) <= kinds.size())
            kinds[std::size_t(day - 1)] = kHolidayKind;
    return kinds;
}

std::vector<int> runDayKinds(const Building& b)
{
    std::vector<int> yearOf(calendar::kDaysPerYear, b.year);
    // Days outside every period keep the building's year; where periods overlap, the later in the
    // list wins.
    for (const RunPeriod& p : calendarPeriods(b))
        for (int d = std::max(p.firstDay, 0); d <= p.lastDay && d < calendar::kDaysPerYear; ++d)
            yearOf[std::size_t(d)] = p.year;
    std::vector<int> kinds(yearOf.size());
    for (std::size_t d = 0; d < kinds.size(); ++d)
        kinds[d] = dayKindIn(b, yearOf[d], int(d));
    return kinds;
}

std::size_t systemsFirstHour(const std::vector<RunPeriod>& periods)
{
    const bool inYearOrder =
        std::ranges::is_sorted(periods, [](const RunPeriod& a, const RunPeriod& b) { return a.firstDay < b.firstDay; });
    // An empty list counts as sorted, so back() is not reached for it.
    if (inYearOrder || periods.back().lastDay < 0)
        return 0;
    // Starts just after the last period ends. Periods of July to December, then January to June,
    // end at index 180, giving hour 181 * 24 = 4344; an end on 31 December wraps to 0.
    return std::size_t((periods.back().lastDay + 1) % calendar::kDaysPerYear) * 24;
}

} // namespace zefsim::engine
