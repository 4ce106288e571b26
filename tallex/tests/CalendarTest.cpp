/*
 * Checks the day arithmetic behind the calendar functions: weekdays, day-of-year numbers, day
 * numbers and hour indexes. Small fixed cases pin the edges, and one long loop compares weekdays
 * with std::chrono as an independent source. The expected values rest on a count of days from the
 * start of 1900, a year the table treats as leap. The tests share no state and can run in any
 * order.
 */
#include <chrono>

#include <gtest/gtest.h>

#include "Calendar.h"
#include "Tallex.h"

namespace tallex {
namespace {

TEST(Calendar, DayOfWeekCases)
{
    struct Case
    {
        int year, month, day, leap, expected;
    };
    // The answer for a date the table cannot place is 1, the same number as Sunday, so a caller
    // cannot tell the two apart.
    const Case cases[] = {
        {2000, 1, 1, 1, 7}, // Saturday
        {2000, 1, 2, 1, 1}, // Sunday
        {1899, 1, 1, 1, 1}, // before the table
        {2051, 1, 1, 1, 1}, // after it
        {2000, 13, 1, 1, 1}, // no such month
        {2000, 0, 1, 1, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(getDayOfWeek(c.year, c.month, c.day, c.leap), c.expected) << c.year << "-" << c.month << "-" << c.day;
}

TEST(Calendar, MakeJulianUsesTheLeapRowOnlyWhenAskedAndTheYearDividesByFour)
{
    // 1 March is 31 + 29 + 1 = 61 with the leap row and 60 without it.
    EXPECT_EQ(makeJulian(2004, 3, 1, 1), 61);
    EXPECT_EQ(makeJulian(2004, 3, 1, 0), 60);
    EXPECT_EQ(makeJulian(2003, 3, 1, 1), 60);
    EXPECT_EQ(makeJulian(2003, 3, 1, 0), 60);
    EXPECT_EQ(TLX_MakeJulian(2004, 12, 31, 1), 366);
}

// Every day of 1901-2050 against the proleptic Gregorian calendar (1900 is
// left out: the table counts it as a leap year, which is right only from
// March 1900 on).
TEST(Calendar, DayOfWeekMatchesTheGregorianCalendarFrom1901To2050)
{
    using namespace std::chrono;
    int checked = 0;
    for (sys_days d = sys_days{year{1901} / January / 1}; d <= sys_days{year{2050} / December / 31}; d += days{1}) {
        year_month_day ymd{d};
        int expected = static_cast<int>(weekday{d}.c_encoding()) + 1; // 1 Sunday ... 7 Saturday
        int y = static_cast<int>(ymd.year()), m = static_cast<int>(static_cast<unsigned>(ymd.month())),
            dd = static_cast<int>(static_cast<unsigned>(ymd.day()));
        ASSERT_EQ(getDayOfWeek(y, m, dd, 1), expected) << y << "-" << m << "-" << dd;
        ++checked;
    }
    // 150 years of 365 days are 54750, plus 37 leap days from 1904 to 2048. The count proves that
    // the loop ran over the whole span.
    EXPECT_EQ(checked, 54787);
}

TEST(Calendar, InternalRoutines)
{
    EXPECT_EQ(yearStart(1900), 0);
    // 100 * 365 days plus 25 leap days, 1900 counted among them.
    EXPECT_EQ(yearStart(2000), 36525);
    EXPECT_EQ(yearStart(2050), 54788);
    EXPECT_EQ(makeDayNumber(2050, 12, 31, 0), kLastDayNumber);
    EXPECT_EQ(makeDayNumber(1899, 1, 1, 0), 0);
    EXPECT_EQ(makeYearHourBase(2001, 1, 2, 0), 48);
    // Hour indexes count from 0: hour 24 is midnight starting 2 January.
    EXPECT_EQ(dayNumberOfHour(2000, 0), yearStart(2000) + 1);
    EXPECT_EQ(dayNumberOfHour(2000, 23), yearStart(2000) + 1);
    EXPECT_EQ(dayNumberOfHour(2000, 24), yearStart(2000) + 2);
    EXPECT_EQ(dayNumberOfHour(2000, 48), yearStart(2000) + 3);
    EXPECT_EQ(dayNumberOfHour(1899, 48), 0);
    // Day 0 lies before the table and gives the fallback 1; the seven-day cycle seen from day 7
    // would make it 7.
    EXPECT_EQ(dayOfWeekOfDayNumber(0), 1);
    EXPECT_EQ(dayOfWeekOfDayNumber(7), 7);
    EXPECT_EQ(daysInYear(2004, 1), 366);
    EXPECT_EQ(daysInYear(2004, 0), 365);
    EXPECT_EQ(daysInYear(0, 1), 0);
    EXPECT_EQ(daysInMonthOfDayNumber(makeDayNumber(2004, 2, 10, 1), 1), 29);
    EXPECT_EQ(daysInMonthOfDayNumber(makeDayNumber(2004, 2, 10, 1), 0), 28);
    EXPECT_EQ(daysInMonthOfDayNumber(makeDayNumber(1950, 12, 31, 0), 0), 31);
    // 55154 is one past kLastDayNumber: 54788 + 365 = 55153.
    EXPECT_EQ(daysInMonthOfDayNumber(55154, 0), 0);
}

TEST(Calendar, CommandMapBothWays)
{
    const std::pair<int, int> pairs[] = {{8, 2070}, {10, 2020}, {12, 2050}, {13, 2046}, {14, 2040}, {33, 2055},
        {48, 2010}, {55, 2019}, {63, 2061}, {64, 2062}, {65, 2063}, {66, 2064}, {67, 2065}, {68, 2066}, {70, 2068},
        {71, 2069}, {75, 2085}, {76, 2086}, {77, 2087}, {78, 2088}, {80, 2091}, {86, 2001}, {89, 2005}, {90, 2006},
        {91, 2007}};
    // The pairs follow no fixed offset, so each is checked in both directions; 0 means no
    // counterpart.
    for (auto [command, id] : pairs) {
        EXPECT_EQ(TLX_BDLCommandToNHKID(command), id);
        EXPECT_EQ(TLX_NHKIDToBDLCommand(id), command);
        EXPECT_EQ(TLX_VBBDLCommandToNHKID(command), id);
    }
    EXPECT_EQ(TLX_BDLCommandToNHKID(9), 0);
    EXPECT_EQ(TLX_NHKIDToBDLCommand(2002), 0);
}

} // namespace
} // namespace tallex
