// The calendar every deliverable counts days with: month lengths, days before
// a month, the day of the year, leap years and the weekday of 1 January.
// Months count from 1 (January) to 12; days of the year from 1 (1 January).
#pragma once

#include <array>
#include <cstdint>

namespace talvane::common::calendar {

constexpr int kMonthsPerYear = 12;
constexpr int kDaysPerYear = 365; // an ordinary year
constexpr int kHoursPerDay = 24;

// The month lengths of an ordinary year, January first. Runs, weather files
// and result files all span an ordinary year of 8760 hours.
constexpr std::array<int, kMonthsPerYear> kMonthDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// A leap year of the Gregorian calendar.
constexpr bool isLeapYear(std::int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The length of month 1-12 (with 29 days for February of a leap year); 0 for
// a month outside 1-12.
constexpr int daysInMonth(int month, bool leap = false)
{
    if (month < 1 || month > kMonthsPerYear)
        return 0;
    return kMonthDays[static_cast<std::size_t>(month - 1)] + (leap && month == 2 ? 1 : 0);
}

// The days of the year before the first of month 1-13 (13: the whole year);
// 0 for a month outside 1-13.
constexpr int daysBeforeMonth(int month, bool leap = false)
{
    if (month < 1 || month > kMonthsPerYear + 1)
        return 0;
    int days = 0;
    for (int m = 1; m < month; ++m)
        days += daysInMonth(m, leap);
    return days;
}

// The day of the year (1-365, 1-366 in a leap year) of a month and day; the
// day is not checked against the month's length.
constexpr int dayOfYear(int month, int day, bool leap = false) { return daysBeforeMonth(month, leap) + day; }

// Month (1-12) and day of the month of a day of an ordinary year (1-365); a
// day past the year's end stays in December.
struct MonthDay
{
    int month;
    int day;
};
constexpr MonthDay monthAndDay(int dayOfYear)
{
    int month = 1;
    while (month < kMonthsPerYear && dayOfYear > daysInMonth(month)) {
        dayOfYear -= daysInMonth(month);
        ++month;
    }
    return {month, dayOfYear};
}

// The weekday of 1 January of a Gregorian year, 0 Sunday to 6 Saturday
// (Gauss's rule).
constexpr int weekdayOfNewYear(int year)
{
    const int y = year - 1;
    return (1 + 5 * (y % 4) + 4 * (y % 100) + 6 * (y % 400)) % 7;
}

} // namespace talvane::common::calendar
