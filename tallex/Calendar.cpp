/*
 * Turns dates from 1900 to 2050 into running day numbers, weekdays and hour bases, and maps
 * command numbers to type ids both ways. A date goes through makeJulian, which adds the day to the
 * days before its month, then makeDayNumber, which adds the year start; the weekday is that sum
 * modulo 7. The year starts count leap days whatever the leap flag says, as the flag only picks
 * the month row.
 */
#include "Calendar.h"
#include "common/Calendar.h"

#include <array>
#include <utility>

namespace tallex {
namespace {

// 1900 counts as a leap year in this table: the day number then gives the
// weekday correctly from March 1900 on, which is all the result files need.
constexpr std::array<int, kLastYear - kFirstYear + 1> makeYearStarts()
{
    std::array<int, kLastYear - kFirstYear + 1> starts{};
    for (int i = 1; i < static_cast<int>(starts.size()); ++i)
        starts[i] = starts[i - 1] + (((kFirstYear + i - 1) % 4 == 0) ? 366 : 365);
    return starts;
}
constexpr auto kYearStarts = makeYearStarts();
static_assert(kYearStarts[2000 - kFirstYear] == 36525);
static_assert(kYearStarts[2050 - kFirstYear] == 54788);

// Neither a command nor an id occurs twice, so the two lookups undo each other; with a repeat, the
// first pair would win.
constexpr std::array<std::pair<int, int>, 25> kCommandMap{{
    {8, 2070},
    {10, 2020},
    {12, 2050},
    {13, 2046},
    {14, 2040},
    {33, 2055},
    {48, 2010},
    {55, 2019},
    {63, 2061},
    {64, 2062},
    {65, 2063},
    {66, 2064},
    {67, 2065},
    {68, 2066},
    {70, 2068},
    {71, 2069},
    {75, 2085},
    {76, 2086},
    {77, 2087},
    {78, 2088},
    {80, 2091},
    {86, 2001},
    {89, 2005},
    {90, 2006},
    {91, 2007},
}};

} // namespace

bool yearInRange(int year) { return year >= kFirstYear && year <= kLastYear; }

bool useLeapRow(int year, int leapFlag) { return leapFlag != 0 && year % 4 == 0; }

int daysBeforeMonth(int month, bool leap) { return talvane::common::calendar::daysBeforeMonth(month, leap); }

int monthLength(int month, bool leap) { return talvane::common::calendar::daysInMonth(month, leap); }

int yearStart(int year) { return yearInRange(year) ? kYearStarts[year - kFirstYear] : 0; }

int makeJulian(int year, int month, int day, int leapFlag)
{
    if (month < 1 || month > 12) // the table has no such row; answer the day alone
        return day;
    return day + daysBeforeMonth(month, useLeapRow(year, leapFlag));
}

int makeDayNumber(int year, int month, int day, int leapFlag)
{
    // Without the month check, makeJulian would hand back the bare day and the sum would pass for
    // a January date.
    if (!yearInRange(year) || month < 1 || month > 12)
        return 0;
    return yearStart(year) + makeJulian(year, month, day, leapFlag);
}

int makeYearHourBase(int year, int month, int day, int leapFlag) { return makeJulian(year, month, day, leapFlag) * 24; }

int dayOfWeekOfDayNumber(int dayNumber)
{
    if (dayNumber < 1 || dayNumber > kLastDayNumber)
        return 1;
    // 1 is Sunday and 7 Saturday: 1 January 2000 is day 36526, a multiple of 7, so it gives 7.
    int weekday = dayNumber % 7;
    return weekday == 0 ? 7 : weekday;
}

int getDayOfWeek(int year, int month, int day, int leapFlag)
{
    if (!yearInRange(year) || month < 1 || month > 12)
        return 1;
    return dayOfWeekOfDayNumber(makeDayNumber(year, month, day, leapFlag));
}

// Hour indexes count from 1 January 00:00 = 0, so the day is simply h / 24.
// (Treating indexes 0-24 alike, as a 1-based reading would, put midnight of
// 2 January on 1 January.)
int dayNumberOfHour(int year, int hourIndex)
{
    int dayOfYear = (hourIndex >= 0 && hourIndex < kHoursPerYear) ? hourIndex / 24 : 0;
    if (!yearInRange(year))
        return 0;
    // yearStart counts the days before 1 January, hence the 1: hour 24 of 2000 gives 36525 + 1 + 1
    // = 36527.
    return yearStart(year) + 1 + dayOfYear;
}

int daysInYear(int year, int leapFlag)
{
    int days = useLeapRow(year, leapFlag) ? 366 : 365;
    if (year <= 0 || year > kLastDayNumber)
        return 0;
    return days;
}

int daysInMonthOfDayNumber(int dayNumber, int leapFlag)
{
    if (dayNumber < 1 || dayNumber > kLastDayNumber)
        return 0;
    int year = 2000;
    while (year > kFirstYear && dayNumber <= yearStart(year))
        --year;
    while (year < kLastYear && dayNumber > yearStart(year + 1))
        ++year;
    int dayOfYear = dayNumber - yearStart(year);
    bool leap = useLeapRow(year, leapFlag);
    // dayOfYear counts from 1, so the first month whose end reaches it holds the day: 36585 with
    // the flag set is day 60 of 2000, which gives February's 29.
    for (int month = 1; month <= 12; ++month)
        if (daysBeforeMonth(month + 1, leap) >= dayOfYear)
            return monthLength(month, leap);
    // Day 366 of a leap year gets here when the flag is 0, as the ordinary row ends at 365.
    return monthLength(12, leap);
}

int monthOfHour(int hourIndex)
{
    int day = hourIndex / 24;
    // day counts from 0 here, so the test is strict: hour 743 is day 30, in January, and hour 744
    // is day 31, in February.
    for (int month = 1; month <= 12; ++month)
        if (day < daysBeforeMonth(month + 1, false))
            return month;
    return 12;
}

int bdlCommandToNHKID(int command)
{
    for (auto [cmd, id] : kCommandMap)
        if (cmd == command)
            return id;
    return 0;
}

int nhkIdToBDLCommand(int keyTypeId)
{
    for (auto [cmd, id] : kCommandMap)
        if (id == keyTypeId)
            return cmd;
    return 0;
}

} // namespace tallex
