// The calendar of a run: which year each day of the results is simulated in,
// and so its weekday and holidays. The results hold the 365 days of an
// ordinary year by day of the year; a run may take them from two calendar
// years (a period across the year's end, or periods of different years), one
// year each, and in a leap year simulates 29 February besides.
#pragma once

#include <vector>

#include "Building.h"
#include "Weather.h"

namespace zefsim::engine {

// The weekday (0 Sunday .. 6 Saturday) of day `dayIndex` (0-based, of the
// 365 of an ordinary year: 29 February skipped) of calendar year `year`.
int weekdayOfDay(int year, int dayIndex);

// The weekday of 29 February of a leap year.
int weekdayOfLeapDay(int year);

// The run periods with their years set, in calendar order; none given: the
// whole year (29 February too in a leap year); design days alone: none.
std::vector<RunPeriod> calendarPeriods(const Building& b);

// The day kind (0-6 weekday, kHolidayKind) of day `dayIndex` of year `year`.
int dayKindIn(const Building& b, int year, int dayIndex);

// The day kind of each of the 365 days of year `year`: its weekday, or
// kHolidayKind for the days of `holidays` (1-365).
std::vector<int> dayKindsOfYear(int year, const std::vector<int>& holidays);

// The day kind of each of the 365 days of the results: that of the year the
// run simulates it in (a day not simulated: that of Building::year).
std::vector<int> runDayKinds(const Building& b);

// The hour of the year the systems and plant step from: 0 for a run whose
// periods come in the order of the year; for one whose calendar comes back
// to earlier days of the year (a period across the year's end), the hour
// after its last period, so that the days outside the periods come first
// and the periods follow in calendar order, 31 December before 1 January.
std::size_t systemsFirstHour(const std::vector<RunPeriod>& periods);

// The hour of the year of the `step`-th of `hours` steps: from the weather's
// firstHour on, through the year's end and on from 0.
inline std::size_t steppedHour(const WeatherYear& weather, std::size_t step, std::size_t hours)
{
    return weather.firstHour > 0 && weather.firstHour < hours ? (weather.firstHour + step) % hours : step;
}

} // namespace zefsim::engine
