/*
 * Checks the calendar arithmetic against tables of known values: month lengths, the day of the
 * year in both directions, leap years and the weekday on which a year begins. Months and days
 * count from 1. The functions that depend on the kind of year take a leap flag that defaults to an
 * ordinary year.
 */
#include "common/Calendar.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

namespace calendar = talvane::common::calendar;

struct MonthEnd
{
    int month;
    int ordinaryDay; // day of the year of the month's last day
    // One more than the ordinary day from February on; January is the same in both.
    int leapDay;
};

// The last day of every month, in an ordinary and in a leap year.
constexpr MonthEnd kMonthEnds[] = {
    {1, 31, 31},
    {2, 59, 60},
    {3, 90, 91},
    {4, 120, 121},
    {5, 151, 152},
    {6, 181, 182},
    {7, 212, 213},
    {8, 243, 244},
    {9, 273, 274},
    {10, 304, 305},
    {11, 334, 335},
    {12, 365, 366},
};

TEST(Calendar, MonthEndsFallOnTheirDayOfTheYearInOrdinaryAndLeapYears)
{
    for (const MonthEnd& e : kMonthEnds) {
        SCOPED_TRACE(e.month);
        EXPECT_EQ(calendar::dayOfYear(e.month, calendar::daysInMonth(e.month)), e.ordinaryDay);
        EXPECT_EQ(calendar::dayOfYear(e.month, calendar::daysInMonth(e.month, true), true), e.leapDay);
        // The days before a month equal the last day of the month before it. For December this
        // asks for month 13, which is valid here and gives the whole year, 365 or 366.
        EXPECT_EQ(calendar::daysBeforeMonth(e.month + 1), e.ordinaryDay);
        EXPECT_EQ(calendar::daysBeforeMonth(e.month + 1, true), e.leapDay);
        const calendar::MonthDay md = calendar::monthAndDay(e.ordinaryDay);
        EXPECT_EQ(md.month, e.month);
        EXPECT_EQ(md.day, calendar::daysInMonth(e.month));
        // The day after a month's end is the first of the next. Past December there is no next
        // month, so day 366 of an ordinary year counts on as day 32.
        EXPECT_EQ(calendar::monthAndDay(e.ordinaryDay + 1).day, e.month < 12 ? 1 : 32);
    }
    EXPECT_EQ(calendar::dayOfYear(1, 1), 1);
    // 31 days of January, 28 of February and 1 make 60; the leap day makes it 61.
    EXPECT_EQ(calendar::dayOfYear(3, 1), 60);
    EXPECT_EQ(calendar::dayOfYear(3, 1, true), 61);
}

TEST(Calendar, MonthsOutsideTheYearHaveNoDays)
{
    for (int month : {-1, 0, 13, 14}) {
        SCOPED_TRACE(month);
        EXPECT_EQ(calendar::daysInMonth(month), 0);
        EXPECT_EQ(calendar::daysInMonth(month, true), 0);
    }
    EXPECT_EQ(calendar::daysBeforeMonth(0), 0);
    // 13 is still accepted as the end of the year, so 14 is the first month too high.
    EXPECT_EQ(calendar::daysBeforeMonth(14), 0);
    EXPECT_EQ(calendar::daysBeforeMonth(1, true), 0);
}

TEST(Calendar, LeapYearsFollowTheGregorianRule)
{
    // 1900 and 2100 divide by 100 but not by 400 and are ordinary; 2000 divides by 400 and is a
    // leap year.
    constexpr std::pair<int, bool> kYears[] = {
        {1900, false}, {1996, true}, {1999, false}, {2000, true}, {2024, true}, {2025, false}, {2100, false}};
    for (auto [year, leap] : kYears) {
        SCOPED_TRACE(year);
        EXPECT_EQ(calendar::isLeapYear(year), leap);
    }
}

TEST(Calendar, WeekdayOfFirstJanuaryForKnownYears)
{
    // 0 Sunday .. 6 Saturday.
    constexpr std::pair<int, int> kYears[] = {
        {1900, 1}, {1999, 5}, {2000, 6}, {2001, 1}, {2023, 0}, {2024, 1}, {2025, 3}, {2100, 5}};
    // An ordinary year moves the weekday on by one and a leap year by two: 2000 begins on
    // Saturday, 6, so 2001 begins on 8 modulo 7, which is 1, a Monday.
    for (auto [year, weekday] : kYears) {
        SCOPED_TRACE(year);
        EXPECT_EQ(calendar::weekdayOfNewYear(year), weekday);
    }
}

} // namespace
