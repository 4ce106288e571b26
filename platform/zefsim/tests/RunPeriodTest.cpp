// Run periods of less than a year: a month's loads against the same month of
// the whole year, the hours outside left zero, two periods with a warm-up
// each, and the energy balance over the days simulated.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BestestCases.h"
#include "engine/Loads.h"
#include "engine/LoadsReports.h"

namespace zefsim::engine::bestest {
namespace {

const std::filesystem::path kWeatherDir = TALVANE_WEATHER_DIR;

const WeatherYear& weather()
{
    static const WeatherYear w = readEpw(kWeatherDir / "725650TYCST.epw");
    return w;
}

double sumOver(const std::vector<double>& v, int firstDay, int lastDay)
{
    double s = 0;
    for (int h = firstDay * 24; h < (lastDay + 1) * 24; ++h)
        s += v[std::size_t(h)];
    return s;
}

double sumOutside(const std::vector<double>& v, const std::vector<RunPeriod>& periods)
{
    double s = 0;
    for (int h = 0; h < kHoursPerYear; ++h) {
        bool in = false;
        for (const RunPeriod& p : periods)
            in = in || (h >= p.firstDay * 24 && h < (p.lastDay + 1) * 24);
        if (!in)
            s += std::fabs(v[std::size_t(h)]);
    }
    return s;
}

constexpr RunPeriod kJanuary{0, 30}, kMarch{59, 89}, kJuly{181, 211};

// A month on its own against the same month of the whole year, both masses:
// January starts from the same warm-up and must match to the last bit; a
// month within the year warms up on the week before it rather than running
// through the months before, which moves its loads by less than 0.1 % of
// the month's heating and cooling (0.01 % seen, the heavy case 900 most).
TEST(RunPeriod, AMonthAloneMatchesThatMonthOfTheYear)
{
    for (bool highMass : {false, true}) {
        const Building year = bestestCase(highMass, false, Edition::y2020);
        const LoadsResults whole = simulateLoads(year, weather());
        ASSERT_EQ(whole.spaces.size(), 1u);
        for (const RunPeriod& month : {kJanuary, kMarch, kJuly}) {
            Building part = year;
            part.runPeriods = {month};
            int days = 0;
            LoadsOptions options;
            options.beforeDay = [&](int, int) { return ++days, false; };
            const LoadsResults r = simulateLoads(part, weather(), options);
            const std::string what =
                std::string(highMass ? "900" : "600") + " from day " + std::to_string(month.firstDay + 1);
            ASSERT_FALSE(r.stopped);
            EXPECT_EQ(days, month.lastDay - month.firstDay + 1) << what;
            EXPECT_EQ(r.dayKinds, whole.dayKinds) << what; // every day of the year, for the schedules
            const SpaceResults& s = r.spaces[0];
            const SpaceResults& y = whole.spaces[0];
            const double heat = sumOver(s.heatingLoad, month.firstDay, month.lastDay);
            const double cool = sumOver(s.coolingLoad, month.firstDay, month.lastDay);
            const double yearHeat = sumOver(y.heatingLoad, month.firstDay, month.lastDay);
            const double yearCool = sumOver(y.coolingLoad, month.firstDay, month.lastDay);
            if (month.firstDay == 0) {
                EXPECT_EQ(heat, yearHeat) << what;
                EXPECT_EQ(cool, yearCool) << what;
            }
            EXPECT_NEAR(heat + cool, yearHeat + yearCool, 0.001 * (yearHeat + yearCool)) << what;
            EXPECT_NEAR(heat, yearHeat, 0.001 * (yearHeat + yearCool)) << what;
            // The annual figures are the period's; nothing outside it.
            EXPECT_DOUBLE_EQ(s.annualHeating, heat) << what;
            EXPECT_DOUBLE_EQ(s.annualCooling, cool) << what;
            for (const auto* v : {&s.heatingLoad, &s.coolingLoad, &s.airTemperature})
                EXPECT_EQ(sumOutside(*v, part.runPeriods), 0.0) << what;
            double lights = 0;
            for (int h = 0; h < kHoursPerYear; ++h)
                if (h < month.firstDay * 24 || h >= (month.lastDay + 1) * 24)
                    lights += r.gainElectricity[std::size_t(h)].lights + r.gainElectricity[std::size_t(h)].equipment;
            EXPECT_EQ(lights, 0.0) << what;
            EXPECT_GE(s.peakHeatingHour, s.peakHeating > 0 ? month.firstDay * 24 : -1) << what;
            // The balance over the days simulated closes as a year's does.
            EXPECT_LT(std::fabs(s.balance.residual()), 0.01 * s.balance.grossFlow()) << what;
        }
    }
}

// A free-floating space's extremes and mean are those of the hours
// simulated, never the zeros of the hours outside.
TEST(RunPeriod, TemperaturesAreThoseOfTheDaysSimulated)
{
    Building b = bestestCase(false, true, Edition::y2020);
    b.runPeriods = {kJuly};
    const SpaceResults s = simulateLoads(b, weather()).spaces.at(0);
    EXPECT_GT(s.minTemperature, 10.0);
    EXPECT_GE(s.minTemperatureHour, kJuly.firstDay * 24);
    EXPECT_LT(s.maxTemperatureHour, (kJuly.lastDay + 1) * 24);
    double sum = 0;
    for (int h = kJuly.firstDay * 24; h < (kJuly.lastDay + 1) * 24; ++h)
        sum += s.airTemperature[std::size_t(h)];
    EXPECT_NEAR(s.meanTemperature, sum / ((kJuly.lastDay - kJuly.firstDay + 1) * 24), 1e-9);
}

// The listing names the period and its means are the period's: the mean
// humidity ratio is that of July's hours, not diluted by the zeros outside.
TEST(RunPeriod, TheListingGivesThePeriodsFigures)
{
    Building b = bestestCase(false, true, Edition::y2020);
    b.runPeriods = {kJuly};
    const LoadsResults r = simulateLoads(b, weather());
    Listing listing("july");
    listLoads(listing, b, weather().site, r, {});
    EXPECT_NE(listing.text().find("Run period 7/1/" + std::to_string(b.year) + " THRU 7/31/" + std::to_string(b.year)),
        std::string::npos)
        << listing.text();
    double sum = 0;
    for (int h = kJuly.firstDay * 24; h < (kJuly.lastDay + 1) * 24; ++h)
        sum += r.spaces[0].humidityRatio[std::size_t(h)];
    char line[80];
    std::snprintf(line, sizeof line, "Mean humidity ratio        %12.5f kg/kg", sum / (31 * 24));
    EXPECT_NE(listing.text().find(line), std::string::npos) << line << "\n" << listing.text();
}

// Two periods in one run: each with its own warm-up, so each month is the
// month simulated alone (within the warm-up's tolerance of 0.005 K on the
// air: 0.1 % of its loads); the days between stay zero; the balance closes.
TEST(RunPeriod, TwoPeriodsEachWarmUpOnTheirOwn)
{
    const Building base = bestestCase(true, false, Edition::y2020);
    Building both = base, january = base, july = base;
    both.runPeriods = {kJanuary, kJuly};
    january.runPeriods = {kJanuary};
    july.runPeriods = {kJuly};
    const SpaceResults b = simulateLoads(both, weather()).spaces.at(0);
    const SpaceResults jan = simulateLoads(january, weather()).spaces.at(0);
    const SpaceResults jul = simulateLoads(july, weather()).spaces.at(0);
    EXPECT_EQ(sumOver(b.heatingLoad, 0, 30), sumOver(jan.heatingLoad, 0, 30));
    const double julyLoad = sumOver(jul.heatingLoad, 181, 211) + sumOver(jul.coolingLoad, 181, 211);
    EXPECT_NEAR(sumOver(b.heatingLoad, 181, 211) + sumOver(b.coolingLoad, 181, 211), julyLoad, 1e-3 * julyLoad);
    EXPECT_EQ(sumOutside(b.heatingLoad, both.runPeriods) + sumOutside(b.coolingLoad, both.runPeriods), 0.0);
    EXPECT_NEAR(b.annualHeating + b.annualCooling, jan.annualHeating + jan.annualCooling + julyLoad, 2e-3 * julyLoad);
    EXPECT_LT(std::fabs(b.balance.residual()), 0.01 * b.balance.grossFlow());
}

TEST(RunPeriod, PeriodsThatAreNoDaysOrOverlapAreRefused)
{
    for (const std::vector<RunPeriod>& periods : {std::vector<RunPeriod>{{10, 5}}, std::vector<RunPeriod>{{0, 365}},
             std::vector<RunPeriod>{{0, 40}, {31, 60}}}) {
        Building b = bestestCase(false, false, Edition::y2020);
        b.runPeriods = periods;
        EXPECT_THROW(simulateLoads(b, weather()), std::invalid_argument);
    }
}

} // namespace
} // namespace zefsim::engine::bestest
