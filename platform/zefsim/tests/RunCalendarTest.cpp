// The calendar of a run: a period across the year's end and periods of
// different years (each day with the weekday and holidays of its own year,
// in calendar order), 29 February of a leap year, design days alone, and the
// year's start after the design days.
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BestestCases.h"
#include "engine/Loads.h"
#include "engine/LoadsReports.h"
#include "engine/RunCalendar.h"
#include "engine/RunPeriodHours.h"
#include "engine/StdBuilding.h"

namespace zefsim::engine::bestest {
namespace {

const std::filesystem::path kWeatherDir = TALVANE_WEATHER_DIR;

const WeatherYear& weather()
{
    static const WeatherYear w = readEpw(kWeatherDir / "725650TYCST.epw");
    return w;
}

double sumOver(const HourSeries<double>& v, int firstDay, int lastDay)
{
    double s = 0;
    for (int h = firstDay * 24; h < (lastDay + 1) * 24; ++h)
        s += v[std::size_t(h)];
    return s;
}

double loadOver(const SpaceResults& s, int firstDay, int lastDay)
{
    return sumOver(s.heatingLoad, firstDay, lastDay) + sumOver(s.coolingLoad, firstDay, lastDay);
}

// The case with an office's week: its gain (and 100 W of moisture) from 8 to
// 18 on weekdays only, none at weekends and on holidays, so that the loads
// and the gains' electricity show which day of the week the run took.
Building officeWeek(bool highMass, int year)
{
    Building b = bestestCase(highMass, false, Edition::y2020);
    b.year = year;
    b.holidays = officialUsHolidays(year);
    InternalGain& g = b.spaces.at(0).gains.at(0);
    g.latent = 100;
    for (int kind = 0; kind < kDayKinds; ++kind)
        for (int h = 0; h < 24; ++h)
            g.schedule.days[std::size_t(kind)][std::size_t(h)] = kind >= 1 && kind <= 5 && h >= 8 && h < 18 ? 1.0 : 0.0;
    return b;
}

double gainsOver(const LoadsResults& r, int firstDay, int lastDay)
{
    double s = 0;
    for (int h = firstDay * 24; h < (lastDay + 1) * 24; ++h)
        s += r.gainElectricity[std::size_t(h)].equipment;
    return s;
}

// 1 October 2026 through 31 March 2027: the days are simulated in calendar
// order (October to December 2026, then January to March 2027, with no
// warm-up between: the state goes on); January takes 2027's weekdays and
// holidays (1 January 2027 is a Friday and a holiday, 2026's a Thursday);
// December is the whole year 2026's December within the warm-up's tolerance
// (the period warms up on the week before 1 October: 0.1 % of the month's
// loads); the months between stay zero and the balance closes.
TEST(RunCalendar, APeriodAcrossTheYearsEndFollowsTheCalendar)
{
    for (bool highMass : {false, true}) {
        Building across = officeWeek(highMass, 2026);
        across.runPeriods = {{273, 364, 2026, false}, {0, 89, 2027, false}};
        across.yearHolidays = {{2027, officialUsHolidays(2027)}};
        std::vector<int> order;
        LoadsOptions options;
        options.beforeDay = [&](int day, int) { return order.push_back(day), false; };
        const LoadsResults r = simulateLoads(across, weather(), options);
        const LoadsResults y2026 = simulateLoads(officeWeek(highMass, 2026), weather());
        const LoadsResults y2027 = simulateLoads(officeWeek(highMass, 2027), weather());
        const std::string what = highMass ? "900" : "600";

        std::vector<int> calendar;
        for (int d = 274; d <= 365; ++d)
            calendar.push_back(d);
        for (int d = 1; d <= 90; ++d)
            calendar.push_back(d);
        EXPECT_EQ(order, calendar) << what;
        for (int d = 0; d < 365; ++d)
            EXPECT_EQ(r.dayKinds[std::size_t(d)], (d < 90 ? y2027 : y2026).dayKinds[std::size_t(d)]) << what << d;
        EXPECT_EQ(r.dayKinds[0], kHolidayKind);
        EXPECT_EQ(r.dayKinds[1], 6) << "Saturday 2 January 2027";
        EXPECT_EQ(r.dayKinds[17], kHolidayKind) << "Martin Luther King Day, 18 January 2027";
        EXPECT_EQ(r.dayKinds[18], 2) << "Tuesday 19 January 2027";
        // The gains follow 2027's week in January, 2026's in December.
        EXPECT_EQ(gainsOver(r, 0, 30), gainsOver(y2027, 0, 30)) << what;
        EXPECT_NE(gainsOver(r, 0, 30), gainsOver(y2026, 0, 30)) << what;
        EXPECT_EQ(gainsOver(r, 334, 364), gainsOver(y2026, 334, 364)) << what;

        const SpaceResults& s = r.spaces.at(0);
        const double december = loadOver(y2026.spaces.at(0), 334, 364);
        EXPECT_NEAR(loadOver(s, 334, 364), december, 1e-3 * december) << what;
        // January goes on from December 2026 rather than from a warm-up on its
        // own first week: after that first week it is 2027's January.
        const double january = loadOver(y2027.spaces.at(0), 7, 30);
        EXPECT_NEAR(loadOver(s, 7, 30), january, 1e-3 * january) << what;
        EXPECT_EQ(loadOver(s, 90, 272), 0.0) << what;
        const double periods = loadOver(s, 0, 89) + loadOver(s, 273, 364);
        EXPECT_NEAR(s.annualHeating + s.annualCooling, periods, 1e-9 * periods) << what;
        EXPECT_LT(std::fabs(s.balance.residual()), 0.01 * s.balance.grossFlow()) << what;
        EXPECT_EQ(r.leapDays, 0);

        Listing listing("across");
        listLoads(listing, across, weather().site, r, {});
        for (const char* line : {"Run period 10/1/2026 THRU 12/31/2026", "Run period 1/1/2027 THRU 3/31/2027"})
            EXPECT_NE(listing.text().find(line), std::string::npos) << line << "\n" << listing.text();
    }
}

// A run whose calendar comes back to earlier days of the year keeps its
// hours in the temporary file, as a run in the year's order does, each day
// at its place in the year: every hour of every series and the summaries
// are those of the same run held in memory.
TEST(RunCalendar, ARunAcrossTheYearsEndKeepsItsHoursInTheScratchFile)
{
    const struct
    {
        const char* what;
        std::vector<RunPeriod> periods;
    } cases[] = {
        {"October to March", {{273, 364, 2026, false}, {0, 89, 2027, false}}},
        // 6 April starts in the middle of a week of the file's: the second
        // part ends in the block the first began in.
        {"a year from 6 April", {{95, 364, 2026, false}, {0, 94, 2027, false}}},
    };
    for (const auto& c : cases) {
        Building b = officeWeek(false, 2026);
        b.runPeriods = c.periods;
        b.yearHolidays = {{2027, officialUsHolidays(2027)}};
        LoadsOptions inMemory;
        inMemory.hoursToScratch = false;
        const LoadsResults file = simulateLoads(b, weather()), memory = simulateLoads(b, weather(), inMemory);
        const SpaceResults &x = file.spaces.at(0), &y = memory.spaces.at(0);
        for (bool inScratch : {x.airTemperature.inScratch(), x.heatingLoad.inScratch(), x.coolingLoad.inScratch(),
                 x.humidityRatio.inScratch(), x.latentGain.inScratch(), x.infiltrationAir.inScratch()})
            EXPECT_TRUE(inScratch) << c.what;
        EXPECT_FALSE(y.heatingLoad.inScratch()) << c.what;
        for (std::size_t h = 0; h < std::size_t(kHoursPerYear); ++h) {
            ASSERT_EQ(x.airTemperature[h], y.airTemperature[h]) << c.what << " hour " << h;
            ASSERT_EQ(x.heatingLoad[h], y.heatingLoad[h]) << c.what << " hour " << h;
            ASSERT_EQ(x.coolingLoad[h], y.coolingLoad[h]) << c.what << " hour " << h;
            ASSERT_EQ(x.humidityRatio[h], y.humidityRatio[h]) << c.what << " hour " << h;
            ASSERT_EQ(x.latentGain[h], y.latentGain[h]) << c.what << " hour " << h;
            ASSERT_EQ(x.infiltrationAir[h], y.infiltrationAir[h]) << c.what << " hour " << h;
        }
        EXPECT_GT(loadOver(x, 0, 30), 0.0) << c.what;
        EXPECT_GT(loadOver(x, 334, 364), 0.0) << c.what;
        EXPECT_EQ(x.peakHeatingHour, y.peakHeatingHour) << c.what;
        EXPECT_EQ(x.peakCoolingHour, y.peakCoolingHour) << c.what;
        EXPECT_EQ(x.minTemperatureHour, y.minTemperatureHour) << c.what;
        EXPECT_EQ(x.maxTemperatureHour, y.maxTemperatureHour) << c.what;
        EXPECT_EQ(x.meanTemperature, y.meanTemperature) << c.what;
        EXPECT_EQ(x.annualHeating, y.annualHeating) << c.what;
    }
}

// Two periods, the second beginning the day after the first ends, go on as
// one: no warm-up between, so February is the whole year's to the last bit.
TEST(RunCalendar, APeriodThatGoesOnFromTheOneBeforeHasNoWarmUp)
{
    const Building year = officeWeek(true, 2026);
    Building two = year;
    two.runPeriods = {{0, 30, 2026, false}, {31, 58, 2026, false}};
    const SpaceResults a = simulateLoads(year, weather()).spaces.at(0);
    const SpaceResults b = simulateLoads(two, weather()).spaces.at(0);
    for (std::size_t h = 31 * 24; h < 59 * 24; ++h) {
        ASSERT_EQ(a.heatingLoad[h], b.heatingLoad[h]) << h;
        ASSERT_EQ(a.airTemperature[h], b.airTemperature[h]) << h;
    }
}

// Periods of years apart (June 2026, January 2028): each warms up on the
// week before it, with the weekdays of its own year.
TEST(RunCalendar, PeriodsOfYearsApartTakeTheirOwnYearsWeekdays)
{
    Building apart = officeWeek(false, 2026);
    apart.runPeriods = {{151, 180, 2026, false}, {0, 30, 2028, false}};
    apart.yearHolidays = {{2028, officialUsHolidays(2028)}};
    const LoadsResults r = simulateLoads(apart, weather());
    const LoadsResults y2028 = simulateLoads(officeWeek(false, 2028), weather());
    EXPECT_EQ(gainsOver(r, 0, 30), gainsOver(y2028, 0, 30));
    EXPECT_EQ(r.dayKinds[3], 2) << "Tuesday 4 January 2028";
    const double january = loadOver(y2028.spaces.at(0), 0, 30);
    EXPECT_NEAR(loadOver(r.spaces.at(0), 0, 30), january, 1e-3 * january);
}

// A leap year: 29 February is simulated (the weather of 28 February, a
// Thursday in 2024) and the days after it keep their weekdays: from 1 March
// 2024 (a Friday) the weeks are those of 2019, whose 1 March is a Friday too.
// The results hold 365 days: the listing says so.
TEST(RunCalendar, ALeapYearSimulatesTwentyNinthFebruaryAndKeepsTheWeekdaysAfterIt)
{
    EXPECT_EQ(weekdayOfLeapDay(2024), 4);
    EXPECT_EQ(weekdayOfDay(2024, 58), 3) << "Wednesday 28 February 2024";
    EXPECT_EQ(weekdayOfDay(2024, 59), 5) << "Friday 1 March 2024";
    EXPECT_EQ(weekdayOfDay(2024, 364), 2) << "Tuesday 31 December 2024";
    EXPECT_EQ(weekdayOfDay(2023, 59), 3) << "Wednesday 1 March 2023";
    // The official holidays of 2024 after February fall on their weekdays
    // (Memorial Day 27 May, Labor Day 2 September, Thanksgiving 28 November).
    EXPECT_EQ(officialUsHolidays(2024), (std::vector<int>{1, 15, 50, 147, 170, 185, 245, 287, 315, 332, 359}));

    Building leap = officeWeek(false, 2024);
    leap.holidays.clear();
    Building y2019 = officeWeek(false, 2019);
    y2019.holidays.clear();
    int progress = 0;
    LoadsOptions options;
    options.beforeDay = [&](int, int) { return ++progress, false; };
    const LoadsResults r = simulateLoads(leap, weather(), options);
    const LoadsResults other = simulateLoads(y2019, weather());
    EXPECT_EQ(r.leapDays, 1);
    EXPECT_EQ(progress, 365); // the days the results hold
    EXPECT_EQ(gainsOver(r, 59, 364), gainsOver(other, 59, 364));
    for (int d = 59; d < 365; ++d)
        ASSERT_EQ(r.dayKinds[std::size_t(d)], other.dayKinds[std::size_t(d)]) << d;
    EXPECT_LT(std::fabs(r.spaces[0].balance.residual()), 0.01 * r.spaces[0].balance.grossFlow());
    Listing listing("leap");
    listLoads(listing, leap, weather().site, r, {});
    EXPECT_NE(listing.text().find("29 February simulated 1 time(s)"), std::string::npos) << listing.text();

    // A period from or to 29 February: the day is simulated once, March is
    // the whole year's March within the warm-up's tolerance.
    const double march = loadOver(r.spaces[0], 59, 89);
    for (const RunPeriod& p : {RunPeriod{59, 89, 2024, true}, RunPeriod{31, 58, 2024, true}}) {
        Building part = leap;
        part.runPeriods = {p};
        const LoadsResults pr = simulateLoads(part, weather());
        EXPECT_EQ(pr.leapDays, 1) << p.firstDay;
        if (p.firstDay == 59) {
            EXPECT_NEAR(loadOver(pr.spaces[0], 59, 89), march, 1e-3 * march);
        }
        Listing named("part");
        listLoads(named, part, weather().site, pr, {});
        const std::string line = p.firstDay == 59 ? "Run period 2/29/2024 THRU 3/31/2024" : "THRU 2/29/2024";
        EXPECT_NE(named.text().find(line), std::string::npos) << named.text();
    }
}

// Design days alone: their hours and peaks, the sizing from them, every
// hour of the year zero, no annual figure; the listing says so, and the
// systems' hours are all outside the run.
TEST(RunCalendar, DesignDaysAloneGiveTheirLoadsAndAnEmptyYear)
{
    Building b = bestestCase(false, false, Edition::y2020);
    b.designDays = {DesignDay{"DESIGN-DAY 1 (HEATING)", false, -18, 0, std::nullopt, 1, 21, 1},
        DesignDay{"DESIGN-DAY 2 (COOLING)", true, 33, 11, 23.0, 7, 21, 1}};
    b.designDaysOnly = true;
    std::vector<int> days;
    LoadsOptions options;
    options.beforeDay = [&](int day, int kind) { return days.push_back(day * 100 + kind), false; };
    const LoadsResults r = simulateLoads(b, weather(), options);
    ASSERT_FALSE(r.stopped);
    EXPECT_EQ(days, (std::vector<int>{21 * 100 + kHeatingDesignKind, 202 * 100 + kCoolingDesignKind}));
    ASSERT_EQ(r.designDays.size(), 2u);
    const SpaceResults& s = r.spaces.at(0);
    EXPECT_GT(r.designDays[0].spaces[0].peakHeating, 1000.0);
    EXPECT_GT(r.designDays[1].spaces[0].peakCooling, 1000.0);
    EXPECT_EQ(s.sizingHeating, r.designDays[0].spaces[0].peakHeating);
    EXPECT_EQ(s.sizingCooling, r.designDays[1].spaces[0].peakCooling);
    EXPECT_EQ(s.annualHeating + s.annualCooling, 0.0);
    EXPECT_EQ(loadOver(s, 0, 364), 0.0);
    EXPECT_EQ(s.peakHeatingHour, -1);
    ASSERT_EQ(r.runPeriods.size(), 1u);
    const std::vector<char> in = runPeriodHours(r.runPeriods);
    EXPECT_EQ(std::count(in.begin(), in.end(), 1), 0);
    Listing listing("design");
    listLoads(listing, b, weather().site, r, {});
    EXPECT_NE(listing.text().find("No run period: the design days alone are simulated"), std::string::npos)
        << listing.text();
    EXPECT_EQ(listing.text().find("Run year"), std::string::npos) << listing.text(); // they have no year
}

// The year does not start from the design days' state: with or without
// design days before it, its hours (the air's humidity, which a sealed space
// would keep for long, and the loads) are the same to the last bit.
TEST(RunCalendar, TheYearStartsFreshAfterTheDesignDays)
{
    Building plain = officeWeek(true, 2026);
    plain.spaces[0].infiltrationAirChanges = 0; // the air's water leaves only by condensing
    plain.spaces[0].gains[0].latent = 400;
    Building designed = plain;
    designed.designDays = {DesignDay{"DESIGN-DAY 1 (COOLING)", true, 35, 10, 26.0, 7, 21, 2}};
    const LoadsResults a = simulateLoads(plain, weather());
    const LoadsResults b = simulateLoads(designed, weather());
    ASSERT_EQ(b.designDays.size(), 1u);
    const SpaceResults &x = a.spaces[0], &y = b.spaces[0];
    for (std::size_t h = 0; h < std::size_t(kHoursPerYear); ++h) {
        ASSERT_EQ(x.humidityRatio[h], y.humidityRatio[h]) << h;
        ASSERT_EQ(x.heatingLoad[h], y.heatingLoad[h]) << h;
        ASSERT_EQ(x.coolingLoad[h], y.coolingLoad[h]) << h;
    }
}

} // namespace
} // namespace zefsim::engine::bestest
