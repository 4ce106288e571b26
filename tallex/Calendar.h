// Tallex's own calendar (years 1900-2050, day number 1 = 1 January 1900) and
// the map between BDL command numbers and key-object type ids.
#pragma once

namespace tallex {

constexpr int kFirstYear = 1900;
constexpr int kLastYear = 2050;
constexpr int kLastDayNumber = 55153; // 31 December 2050
constexpr int kHoursPerYear = 8760;

// Days before month (1-12) in an ordinary (leap = false) or leap year; month 13 gives the year length.
int daysBeforeMonth(int month, bool leap);
// Length of month 1-12.
int monthLength(int month, bool leap);
// Days before 1 January of year (1900-2050), counted from 1 January 1900.
int yearStart(int year);
bool yearInRange(int year);
// The leap row applies only when the caller's flag is set and the year divides by 4.
bool useLeapRow(int year, int leapFlag);

int makeJulian(int year, int month, int day, int leapFlag);
int getDayOfWeek(int year, int month, int day, int leapFlag);
int makeDayNumber(int year, int month, int day, int leapFlag);
int makeYearHourBase(int year, int month, int day, int leapFlag);
int dayNumberOfHour(int year, int hourIndex);
int dayOfWeekOfDayNumber(int dayNumber);
int daysInYear(int year, int leapFlag);
int daysInMonthOfDayNumber(int dayNumber, int leapFlag);

// Month (1-12) that holds 0-based hour index h of an ordinary year (h clamped to the year).
int monthOfHour(int hourIndex);

int bdlCommandToNHKID(int command);
int nhkIdToBDLCommand(int keyTypeId);

} // namespace tallex
