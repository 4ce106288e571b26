// The building read from a simulation data file: a file written word by word
// from the layouts gives the same model, and the same annual loads, as the
// in-memory test case; what the engine cannot simulate, or the file lacks,
// is named.
#include <algorithm>
#include <bit>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include "BestestCases.h"
#include "StdTestFile.h"
#include "bdl/BDLKeys.h"
#include "engine/Loads.h"
#include "engine/StdBuilding.h"
#include "engine/StdPlantStorage.h"
#include "engine/WindowLayers.h"

namespace zefsim::engine {
namespace {

using testing::StdParts;
using testing::Words;

const std::filesystem::path kWeatherDir = TALVANE_WEATHER_DIR;

StdTranslation translate(const StdParts& parts) { return buildingFromStd(stdfile::decodeStdFile(parts.bytes())); }

std::string joined(const std::vector<std::string>& lines)
{
    std::string s;
    for (const std::string& l : lines)
        s += l + "\n";
    return s;
}

TEST(StdBuilding, ResponseFactorsConductAsTheLayers)
{
    const Building b = bestest::bestestCase(true, false, bestest::Edition::y2020);
    for (const Surface& s : b.spaces[0].surfaces) {
        ConductionModel layered(s.construction.layers);
        ConductionModel factors(testing::pulseResponse(s.construction.layers));
        EXPECT_NEAR(factors.conductance(), layered.conductance(), 1e-6 * layered.conductance()) << s.name;
        // A day of swinging outside temperature: the same inside flux hour by hour.
        ConductionModel::State a = layered.steadyState(10, 20), f = factors.steadyState(10, 20);
        for (int h = 0; h < 48; ++h) {
            const double to = 10 + 15 * std::sin(h * 0.2618), ti = 20;
            ConductionModel::Flux ia, oa, ifac, ofac;
            layered.fluxes(a, ia, oa);
            factors.fluxes(f, ifac, ofac);
            ASSERT_NEAR(ofac.at(to, ti), oa.at(to, ti), 1e-6) << s.name << " hour " << h;
            ASSERT_NEAR(ifac.at(to, ti), ia.at(to, ti), 1e-6) << s.name << " hour " << h;
            const double before = factors.storedHeat(f);
            factors.advance(f, to, ti);
            // Stored heat grows by what comes in minus what goes out.
            EXPECT_NEAR(factors.storedHeat(f) - before, (ifac.at(to, ti) - ofac.at(to, ti)) * 3600.0, 1e-6);
            layered.advance(a, to, ti);
        }
    }
    EXPECT_THROW(ConductionModel(ResponseFactors{}), std::invalid_argument);
    EXPECT_THROW(ConductionModel(ResponseFactors{{1.0}, {1.0, 0.0}, {1.0}}), std::invalid_argument);
}

TEST(StdBuilding, OneSpaceFileGivesTheTestCaseAndItsLoads)
{
    for (bool heavy : {false, true}) {
        const Building expected = bestest::bestestCase(heavy, false, bestest::Edition::y2020);
        const StdTranslation t = translate(testing::stdPartsOf(expected, 2001));
        ASSERT_TRUE(t.ok()) << joined(t.problems);
        const Building& b = t.building;
        EXPECT_EQ(b.year, 2001);
        ASSERT_EQ(b.spaces.size(), 1u);
        const Space& s = b.spaces[0];
        const Space& e = expected.spaces[0];
        EXPECT_EQ(s.name, e.name);
        EXPECT_NEAR(s.floorArea, 48, 1e-4);
        EXPECT_NEAR(s.volume, 129.6, 1e-3);
        EXPECT_NEAR(s.infiltrationAirChanges, 0.5, 1e-6);
        ASSERT_EQ(s.surfaces.size(), e.surfaces.size());
        for (std::size_t k = 0; k < s.surfaces.size(); ++k) {
            EXPECT_EQ(s.surfaces[k].name, e.surfaces[k].name);
            EXPECT_NEAR(s.surfaces[k].area, e.surfaces[k].area, 1e-4);
            EXPECT_NEAR(s.surfaces[k].tilt, e.surfaces[k].tilt, 1e-4);
            EXPECT_NEAR(s.surfaces[k].azimuth, e.surfaces[k].azimuth, 1e-4);
            EXPECT_NEAR(s.surfaces[k].height, e.surfaces[k].height, 1e-5);
            EXPECT_EQ(s.surfaces[k].sunExposed, e.surfaces[k].sunExposed);
            EXPECT_EQ(s.surfaces[k].windExposed, e.surfaces[k].windExposed);
            EXPECT_TRUE(s.surfaces[k].construction.responseFactors.has_value());
        }
        ASSERT_EQ(s.windows.size(), 2u);
        EXPECT_NEAR(s.windows[1].area, 6.0, 1e-5);
        EXPECT_EQ(s.windows[1].surface, 0u);
        EXPECT_NEAR(s.windows[0].glass.solarTransmittance, e.windows[0].glass.solarTransmittance, 1e-5);
        EXPECT_NEAR(s.windows[0].glass.solarReflectance, e.windows[0].glass.solarReflectance, 1e-5);
        EXPECT_NEAR(s.windows[0].glass.gapWidth, e.windows[0].glass.gapWidth, 1e-7);
        ASSERT_EQ(s.gains.size(), 1u);
        EXPECT_NEAR(s.gains[0].power, 200.0, 1e-3);
        ASSERT_TRUE(s.thermostat.has_value());
        EXPECT_NEAR(s.thermostat->heatingSetpoint.at(1, 3, 5), 20.0, 1e-4);
        EXPECT_NEAR(s.thermostat->coolingSetpoint.at(1, 3, 5), 27.0, 1e-4);

        // The same annual loads as the in-memory case.
        const WeatherYear weather = readEpw(kWeatherDir / "725650TYCST.epw");
        const SpaceResults ours = simulateLoads(b, weather).spaces[0];
        const SpaceResults ref = simulateLoads(expected, weather).spaces[0];
        EXPECT_NEAR(ours.annualHeating, ref.annualHeating, 0.002 * ref.annualHeating) << e.name;
        EXPECT_NEAR(ours.annualCooling, ref.annualCooling, 0.002 * ref.annualCooling) << e.name;
        EXPECT_NEAR(ours.peakHeating, ref.peakHeating, 0.005 * ref.peakHeating) << e.name;
        EXPECT_LT(std::abs(ours.balance.residual()), 0.01 * ours.balance.grossFlow()) << e.name;
    }
}

TEST(StdBuilding, FloorOnTheGroundTakesTheYearsMeanAir)
{
    Building expected = bestest::bestestCase(true, false, bestest::Edition::y2001);
    const StdTranslation t = translate(testing::stdPartsOf(expected, 2001));
    ASSERT_TRUE(t.ok()) << joined(t.problems);
    const Surface& floor = t.building.spaces[0].surfaces.back();
    EXPECT_EQ(floor.name, "floor");
    EXPECT_EQ(floor.boundary, Boundary::constantTemperature);
    EXPECT_TRUE(std::isnan(floor.boundaryTemperature));
    EXPECT_NEAR(floor.area, 48, 1e-4);
    EXPECT_NEAR(floor.tilt, 180, 1e-4);
    EXPECT_NE(joined(t.notes).find("mean outdoor air"), std::string::npos);
    // The in-memory case with the same ground: the same loads.
    const WeatherYear weather = readEpw(kWeatherDir / "DRYCOLDTMY.epw");
    double mean = 0;
    for (const WeatherHour& h : weather.hours)
        mean += h.dryBulb / double(weather.hours.size());
    expected.spaces[0].surfaces.back().boundaryTemperature = mean;
    const SpaceResults ours = simulateLoads(t.building, weather).spaces[0];
    const SpaceResults ref = simulateLoads(expected, weather).spaces[0];
    EXPECT_NEAR(ours.annualHeating, ref.annualHeating, 0.002 * ref.annualHeating);
    EXPECT_NEAR(ours.annualCooling, ref.annualCooling, 0.002 * ref.annualCooling);
}

// The processor ends a series once its terms decay by the common ratio; the
// engine carries it on by that ratio.
TEST(StdBuilding, SeriesGoOnByTheCommonRatio)
{
    const Building b = bestest::bestestCase(true, false, bestest::Edition::y2020);
    StdParts p = testing::stdPartsOf(b, 2001);
    Words& c = p.sections[5].second; // the first construction: the heavy wall
    const int m = c[13];
    ASSERT_GT(m, 40);
    const int kept = 8;
    auto term = [&](int j, int k) { return std::bit_cast<float>(c[std::size_t(18 + 3 * j + k)]); };
    const float ratio = term(kept - 1, 1) / term(kept - 2, 1);
    c[8] = 3 * kept + 18, c[13] = kept, c[14] = testing::realWord(ratio);
    c.resize(std::size_t(3 * kept + 18));
    const auto others = Words(p.sections[4].second.begin() + 3 * m + 18, p.sections[4].second.end());
    c.insert(c.end(), others.begin(), others.end());
    p.sections[4].second = c; // both sections alike
    p.sections[4].first[1] = p.sections[5].first[1] = static_cast<std::int32_t>(c.size());
    for (std::size_t k = 0; k < p.sections[12].second.size() / 144; ++k) // walls of the later records
        if (p.sections[12].second[k * 144 + 21] > 1)
            p.sections[12].second[k * 144 + 21] -= 3 * (m - kept);
    // The header's base pointers of the sections after the shorter ones.
    std::int32_t base = 1 + p.sections[0].first[1];
    for (int k = 0; k < stdfile::kLoadsSectionCount; ++k)
        if (const stdfile::Field* f = stdfile::loadsSectionKind(k).baseField) {
            p.header[std::size_t(f->word - 1)] = base;
            base += p.sections[std::size_t(k)].first[1];
        }
    p.header[std::size_t(stdfile::loadsheader::LENGTH.word - 1)] = base;
    const StdTranslation t = translate(p);
    ASSERT_TRUE(t.ok()) << joined(t.problems);
    const ResponseFactors& rf = *t.building.spaces[0].surfaces[0].construction.responseFactors;
    EXPECT_GT(int(rf.y.size()), kept);
    // Each series sums to the wall's conductance; as written, they do not.
    const double u = ConductionModel(b.spaces[0].surfaces[0].construction.layers).conductance();
    double written[3] = {0, 0, 0}, all[3] = {0, 0, 0};
    for (std::size_t j = 0; j < rf.x.size(); ++j) {
        const double t[3] = {rf.x[j], rf.y[j], rf.z[j]};
        for (int k = 0; k < 3; ++k) {
            all[k] += t[k];
            written[k] += j < std::size_t(kept) ? t[k] : 0.0;
        }
    }
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(all[k], u, 0.005 * u) << "series " << k;
    EXPECT_GT(std::max({std::abs(written[0] - u), std::abs(written[1] - u), std::abs(written[2] - u)}), 0.05 * u);
}

TEST(StdBuilding, FreeFloatingSpaceWithoutSystems)
{
    const Building ff = bestest::bestestCase(false, true, bestest::Edition::y2020);
    const StdTranslation t = translate(testing::stdPartsOf(ff, 2001));
    ASSERT_TRUE(t.ok()) << joined(t.problems);
    EXPECT_FALSE(t.building.spaces[0].thermostat.has_value());
}

// A zone finds its space by the SPACE ordinal of its block; a zone without
// one, by the space of its own name.
TEST(StdBuilding, ZoneMeetsItsSpace)
{
    const Building b = bestest::bestestCase(false, false, bestest::Edition::y2020);
    StdParts p = testing::stdPartsOf(b, 2001);
    ASSERT_TRUE(translate(p).building.spaces.at(0).thermostat.has_value()) << joined(translate(p).problems);
    Words& zone = p.systems[3];
    zone[stdfile::zoneblock::Space.word - 1] = 0;
    std::copy_n(p.sections[14].second.begin(), 8, zone.begin()); // the space record's name
    const StdTranslation t = translate(p);
    ASSERT_TRUE(t.ok()) << joined(t.problems);
    EXPECT_TRUE(t.building.spaces.at(0).thermostat.has_value());
    // A zone that is not conditioned leaves its space floating, and says so.
    zone[stdfile::zoneblock::Type.word - 1] = bdl::Code::ZONE_TYPE_UNCONDITIONED;
    const StdTranslation floating = translate(p);
    ASSERT_TRUE(floating.ok()) << joined(floating.problems);
    EXPECT_FALSE(floating.building.spaces.at(0).thermostat.has_value());
    EXPECT_NE(joined(floating.notes).find("floats freely"), std::string::npos) << joined(floating.notes);
}

// A heating and a cooling design day reach the building with their weather
// in SI and their dates; design days whose dates are no period are named.
TEST(StdBuilding, DesignDaysComeWithTheirWeatherAndDates)
{
    const Building b = bestest::bestestCase(false, false, bestest::Edition::y2020);
    StdParts p = testing::stdPartsOf(b, 2001);
    testing::addDesignDays(p, {{1, 5, 0, 0, 1, 21, 1, 21}, {2, 95, 20, 75, 7, 21, 7, 22}});
    const StdTranslation t = translate(p);
    ASSERT_TRUE(t.ok()) << joined(t.problems);
    EXPECT_EQ(t.building.year, 2001);
    ASSERT_EQ(t.building.designDays.size(), 2u);
    const DesignDay& h = t.building.designDays[0];
    EXPECT_FALSE(h.cooling);
    EXPECT_NEAR(h.dryBulbHigh, -15.0, 1e-5);
    EXPECT_EQ(h.dryBulbRange, 0.0);
    EXPECT_FALSE(h.wetBulbAtHigh.has_value());
    EXPECT_EQ(h.month * 100 + h.day, 121);
    EXPECT_EQ(h.days, 1);
    const DesignDay& c = t.building.designDays[1];
    EXPECT_TRUE(c.cooling);
    EXPECT_NEAR(c.dryBulbHigh, 35.0, 1e-5);
    EXPECT_NEAR(c.dryBulbRange, 100.0 / 9.0, 1e-5);
    ASSERT_TRUE(c.wetBulbAtHigh.has_value());
    EXPECT_NEAR(*c.wetBulbAtHigh, (75.0 - 32.0) * 5.0 / 9.0, 1e-5);
    EXPECT_EQ(c.month * 100 + c.day, 721);
    EXPECT_EQ(c.days, 2);

    StdParts wrong = testing::stdPartsOf(b, 2001);
    testing::addDesignDays(wrong, {{2, 95, 20, 75, 7, 21, 6, 30}});
    const StdTranslation bad = translate(wrong);
    EXPECT_FALSE(bad.ok());
    EXPECT_NE(joined(bad.problems).find("DESIGN-DAY 1: its dates 7/21 THRU 6/30"), std::string::npos)
        << joined(bad.problems);
}

// Run periods of part of the year reach the building as days of the year;
// one of the whole year is the ordinary run.
TEST(StdBuilding, RunPeriodsBecomeDaysOfTheYear)
{
    const Building b = bestest::bestestCase(false, false, bestest::Edition::y2020);
    StdParts p = testing::stdPartsOf(b, 2001);
    const StdTranslation whole = translate(p);
    ASSERT_TRUE(whole.ok()) << joined(whole.problems);
    EXPECT_TRUE(whole.building.runPeriods.empty());
    p.header[283] = 2;
    p.header[287] = 6;
    p.header[288] = 30;
    const std::vector<std::int32_t> second = {9, 1, 2001, 12, 31, 2001};
    std::copy(second.begin(), second.end(), p.header.begin() + 290);
    const StdTranslation t = translate(p);
    ASSERT_TRUE(t.ok()) << joined(t.problems);
    ASSERT_EQ(t.building.runPeriods.size(), 2u);
    EXPECT_EQ(t.building.runPeriods[0].firstDay, 0);
    EXPECT_EQ(t.building.runPeriods[0].lastDay, 180);
    EXPECT_EQ(t.building.runPeriods[1].firstDay, 243);
    EXPECT_EQ(t.building.runPeriods[1].lastDay, 364);
    EXPECT_EQ(t.building.year, 2001);
}

// Run periods across the year's end, of different years and to or from 29
// February of a leap year: the days of each year, in calendar order, with the
// holidays of every year; a whole leap year is the ordinary run of that year;
// design days alone need no run period.
TEST(StdBuilding, RunPeriodsOfTheCalendarBecomeDaysOfTheirYears)
{
    const Building b = bestest::bestestCase(false, false, bestest::Edition::y2020);
    struct Case
    {
        const char* what;
        std::vector<std::int32_t> periods; // 6 words each
        std::vector<RunPeriod> expected;
        int year;
    };
    const Case cases[] = {
        {"across the year's end", {10, 1, 2026, 3, 31, 2027}, {{273, 364, 2026, false}, {0, 89, 2027, false}}, 2026},
        {"years apart", {6, 1, 2026, 6, 30, 2026, 1, 1, 2028, 1, 31, 2028},
            {{151, 180, 2026, false}, {0, 30, 2028, false}}, 2026},
        {"from 29 February", {2, 29, 2024, 3, 31, 2024}, {{59, 89, 2024, true}}, 2024},
        {"to 29 February", {2, 1, 2024, 2, 29, 2024}, {{31, 58, 2024, true}}, 2024},
        {"across 29 February", {2, 1, 2024, 3, 31, 2024}, {{31, 89, 2024, true}}, 2024},
        {"a whole leap year", {1, 1, 2024, 12, 31, 2024}, {}, 2024},
        {"December of a leap year to March", {12, 1, 2027, 3, 31, 2028}, {{334, 364, 2027, false}, {0, 89, 2028, true}},
            2027},
    };
    for (const Case& c : cases) {
        StdParts p = testing::stdPartsOf(b, 2001);
        p.header[283] = std::int32_t(c.periods.size() / 6);
        p.header[380] = bdl::Code::HOLIDAY_TYPE_OFFICIAL_US;
        std::copy(c.periods.begin(), c.periods.end(), p.header.begin() + 284);
        const StdTranslation t = translate(p);
        ASSERT_TRUE(t.ok()) << c.what << "\n" << joined(t.problems);
        ASSERT_EQ(t.building.runPeriods.size(), c.expected.size()) << c.what;
        for (std::size_t k = 0; k < c.expected.size(); ++k) {
            const RunPeriod &got = t.building.runPeriods[k], &want = c.expected[k];
            EXPECT_EQ(std::tuple(got.firstDay, got.lastDay, got.year, got.leapDay),
                std::tuple(want.firstDay, want.lastDay, want.year, want.leapDay))
                << c.what << " " << k;
        }
        EXPECT_EQ(t.building.year, c.year) << c.what;
        EXPECT_EQ(t.building.holidays, officialUsHolidays(c.year)) << c.what;
        for (const RunPeriod& r : c.expected)
            if (r.year != c.year) {
                ASSERT_EQ(t.building.yearHolidays.size(), 1u) << c.what;
                EXPECT_EQ(t.building.yearHolidays[0], std::pair(r.year, officialUsHolidays(r.year))) << c.what;
            }
    }
    // Design days alone.
    StdParts p = testing::stdPartsOf(b, 2001);
    testing::addDesignDays(p, {{1, 5, 0, 0, 1, 21, 1, 21}});
    p.header[283] = 1; // the design day's slot, no run period
    p.header[286] = p.header[289] = 0; // a design day takes the year of the first run period: none
    std::fill(p.header.begin() + 290, p.header.begin() + 296, 0);
    const StdTranslation t = translate(p);
    ASSERT_TRUE(t.ok()) << joined(t.problems);
    EXPECT_TRUE(t.building.designDaysOnly);
    EXPECT_EQ(t.building.designDays.size(), 1u);
    EXPECT_NE(joined(t.notes).find("the design days alone are simulated"), std::string::npos);
}

void rebase(StdParts& p);

// The one-space file with its first schedule in two THRU ranges: the first
// week through June 30, from July 1 a week whose Sundays are at half (a
// second day schedule of 0.5).
StdParts withTwoWeekSchedule(const Building& b)
{
    StdParts p = testing::stdPartsOf(b, 2001);
    Words& s = p.sections[1].second;
    s[8] = 2;
    Words second(s.begin() + 13, s.begin() + 25);
    s[13] = 6, s[14] = 30;
    s.insert(s.end(), second.begin(), second.end());
    p.sections[1].first[1] = static_cast<std::int32_t>(s.size());
    p.sections[0].second.insert(p.sections[0].second.end(), 24, testing::realWord(0.5f));
    p.sections[0].first = {2, 48};
    p.header[std::size_t(stdfile::loadsheader::NVECT.word - 1)] = 2;
    s[std::size_t(stdfile::scheduleheader::FirstRange.word - 1)] += 24; // after the second day's words
    s[s.size() - 12 + 2] = 24; // SUN of the second range: the half-on day
    rebase(p);
    return p;
}

// A schedule the plant reads whose week changes on 1 July: each day takes
// its own range's day of its kind, holidays included.
TEST(StdBuilding, PlantScheduleChangesItsWeekWithinTheYear)
{
    const StdParts p = withTwoWeekSchedule(bestest::bestestCase(false, false, bestest::Edition::y2020));
    const stdfile::StdFile file = stdfile::decodeStdFile(p.bytes());
    LoadsResults loads;
    for (int d = 0; d < 365; ++d)
        loads.dayKinds.push_back((1 + d) % 7); // 2001 began on a Monday
    loads.dayKinds[185] = kHolidayKind; // 5 July
    std::vector<std::string> problems;
    const auto hours = loadsSchedule(file, loads, 1, "THERMAL-STORAGE T CHARGE-SCH", problems);
    ASSERT_TRUE(hours.has_value()) << joined(problems);
    ASSERT_EQ(hours->size(), 8760u);
    const auto at = [&](int day, int hour) { return (*hours)[std::size_t(day * 24 + hour)]; };
    const double full = at(0, 12);
    EXPECT_GT(full, 0.5);
    EXPECT_EQ(at(174, 12), full); // Sunday 24 June: the first week
    EXPECT_EQ(at(181, 12), 0.5); // Sunday 1 July: the second week's Sunday
    EXPECT_EQ(at(182, 12), full); // Monday 2 July
    EXPECT_EQ(at(364, 12), full); // Monday 31 December
    EXPECT_EQ(at(363, 0), 0.5); // Sunday 30 December
}

// Each change of the one-space file, and the problem line it must give.
struct Unsupported
{
    const char* what;
    std::function<void(StdParts&)> change;
    const char* line;
};

const Unsupported kUnsupported[] = {
    {"a run period to 31 June", [](StdParts& p) { p.header[287] = 6; },
        "RUN-PERIOD 1/1/2001 THRU 6/31/2001: 6/31/2001 is no date of the calendar"},
    {"29 February of a year not leap", [](StdParts& p) { p.header[287] = 2, p.header[288] = 29; },
        "RUN-PERIOD 1/1/2001 THRU 2/29/2001: 2/29/2001 is no date of the calendar"},
    {"29 February alone",
        [](StdParts& p) {
            p.header[284] = 2, p.header[285] = 29, p.header[286] = 2004;
            p.header[287] = 2, p.header[288] = 29, p.header[289] = 2004;
        },
        "RUN-PERIOD 2/29/2004 THRU 2/29/2004: it holds 29 February alone"},
    {"no run period and no design day", [](StdParts& p) { p.header[283] = 0; },
        "RUN-PERIOD: none given and no DESIGN-DAY"},
    {"a run of more than a year",
        [](StdParts& p) {
            p.header[284] = 10;
            p.header[287] = 10;
            p.header[289] = 2002;
        },
        "RUN-PERIOD 10/1/2001 THRU 10/31/2002: it simulates a day of the year a run period before it (or itself) "
        "has simulated"},
    {"run periods out of order",
        [](StdParts& p) {
            p.header[283] = 2;
            const std::vector<std::int32_t> second = {3, 1, 2001, 3, 31, 2001};
            std::copy(second.begin(), second.end(), p.header.begin() + 290);
        },
        "RUN-PERIOD 3/1/2001 THRU 3/31/2001: it does not begin after the run period before it ends"},
    {"run periods of two years on the same days of the year",
        [](StdParts& p) {
            p.header[283] = 2;
            p.header[287] = 6;
            p.header[288] = 30;
            const std::vector<std::int32_t> second = {6, 1, 2002, 7, 31, 2002};
            std::copy(second.begin(), second.end(), p.header.begin() + 290);
        },
        "RUN-PERIOD 6/1/2002 THRU 7/31/2002: it simulates a day of the year a run period before it"},
    {"a holiday on no date",
        [](StdParts& p) {
            p.header[380] = bdl::Code::HOLIDAY_TYPE_ALTERNATE;
            p.header[378] = 1; // one date: 30 February
            p.header[502] = 2;
            p.header[382] = 30;
        },
        "HOLIDAYS: 2/30 is no date"},
    {"a door the file lacks", [](StdParts& p) { p.sections[12].second[14] = 1; },
        "EXTERIOR-WALL south wall: its count of doors (1) is not within the 0 records"},
    {"U-value construction",
        [](StdParts& p) {
            Words& c = p.sections[5].second;
            c[13] = 0; // no response-factor terms
        },
        "has no response factors"},
    {"shading-coefficient glass without its values", [](StdParts& p) { p.sections[6].second[41] = 0; },
        "no SHADING-COEF or GLASS-CONDUCT"},
    {"six panes", [](StdParts& p) { p.sections[6].second[41] = 6; }, "has 6 panes"},
    {"system type not simulated", [](StdParts& p) { p.systems[5][20] = 10; }, "SYSTEM IDEAL of TYPE *SYS-10"},
    {"zone on a space the file lacks", [](StdParts& p) { p.systems[3][8] = 4; }, "names no SPACE"},
    {"zone without space", [](StdParts& p) { p.systems[3][8] = 0; }, "names no SPACE"},
    {"gain without schedule", [](StdParts& p) { p.sections[14].second[15 + 74 - 1] = 0; }, "have no schedule"},
    {"daylighting without its reference point",
        [](StdParts& p) {
            Words& s = p.sections[14].second;
            s[15 + 103 - 1] = bdl::Code::YES_NO_YES;
            for (int k = 0; k < 3; ++k)
                s[15 + 104 - 1 + k] = testing::realWord(-66666.0f); // unset
        },
        "SPACE 600 has DAYLIGHTING = YES but no LIGHT-REF-POINT1"},
};

// A glass given by SHADING-COEF and GLASS-CONDUCT (Btu/(h ft2 F)): one pane of them.
TEST(StdBuilding, ShadingCoefficientGlassTakesItsValues)
{
    const Building b = bestest::bestestCase(false, false, bestest::Edition::y2020);
    StdParts p = testing::stdPartsOf(b, 2001);
    Words& glass = p.sections[6].second;
    glass[41] = 0; // no panes: TYPE = SHADING-COEF
    glass[10] = testing::realWord(0.8f);
    glass[11] = testing::realWord(1.0f);
    const StdTranslation t = translate(p);
    ASSERT_TRUE(t.ok()) << joined(t.problems);
    const GlassType& g = t.building.spaces.at(0).windows.at(0).glass;
    EXPECT_EQ(g.panes, 1);
    EXPECT_NEAR(g.shadingCoefficient, 0.8, 1e-6);
    EXPECT_NEAR(g.uValue, 5.678263, 1e-5);
}

// Base pointers of the sections after a change of their lengths.
void rebase(StdParts& p)
{
    const int baseWord[20] = {0, 23, 24, 25, 26, 27, 28, 39, 29, 30, 31, 32, 33, 34, 35, 36, 38, 37, 40, 41};
    int base = 1 + p.sections[0].first[1];
    for (int k = 1; k < 20; ++k) {
        p.header[std::size_t(baseWord[k] - 1)] = base;
        base += p.sections[std::size_t(k)].first[1];
    }
    p.header[0] = base;
}

// Polygons of the geometry data for the south wall, its first window and
// three shades: a FIXED-SHADE with a transmittance schedule, a window's
// overhang (a device of the south wall) and a BUILDING-SHADE of no area.
StdParts withShades(const Building& b, int scheduleOrdinal, float buildingAzimuth)
{
    StdParts p = testing::stdPartsOf(b, 2001);
    Words geometry;
    auto polygon = [&](std::vector<std::array<float, 3>> v) {
        const int position = int(geometry.size()) + 1;
        geometry.push_back(int(v.size()));
        for (const auto& q : v)
            for (float c : q)
                geometry.push_back(testing::realWord(c));
        return position;
    };
    const int wall = polygon({{0, 0, 0}, {26, 0, 0}, {26, 0, 9}, {0, 0, 9}});
    const int window = polygon({{2, 0, 1}, {12, 0, 1}, {12, 0, 7}, {2, 0, 7}});
    const int fixed = polygon({{0, -10, 12}, {26, -10, 12}, {26, -4, 12}, {0, -4, 12}});
    const int overhang = polygon({{2, 0, 7.5f}, {12, 0, 7.5f}, {12, -3, 7.5f}, {2, -3, 7.5f}});
    const int line = polygon({{0, -5, 0}, {1, -5, 0}, {2, -5, 0}});
    p.sections[8] = {{5, int(geometry.size())}, geometry};
    Words shades(3 * 15, 0);
    auto shade = [&](int k, int kind, int position) {
        shades[std::size_t(15 * k)] = position;
        shades[std::size_t(15 * k + 3)] = kind;
    };
    shade(0, 1, fixed);
    shades[1] = scheduleOrdinal;
    shades[2] = testing::realWord(0.3f);
    shade(1, 3, overhang);
    shade(2, 0, line);
    p.sections[9] = {{3, int(shades.size())}, shades};
    p.header[622] = 3; // NSHTOT
    p.header[7] = 5; // NGEO
    p.header[223] = testing::realWord(buildingAzimuth);
    rebase(p);
    Words& walls = p.sections[12].second;
    walls[8] = wall;
    walls[9] = 16, walls[10] = 1; // the overhang: the south wall's one device record
    p.sections[10].second[8] = window;
    return p;
}

TEST(StdBuilding, ShadesAndPolygonsComeFromTheGeometryData)
{
    const Building b = bestest::bestestCase(false, false, bestest::Edition::y2020);
    const StdTranslation t = translate(withShades(b, 1, 0));
    ASSERT_TRUE(t.ok()) << joined(t.problems);
    const Building& got = t.building;
    ASSERT_EQ(got.shades.size(), 2u);
    EXPECT_EQ(got.shades[0].name, "FIXED-SHADE 1");
    ASSERT_TRUE(got.shades[0].transmittanceSchedule.has_value());
    EXPECT_NEAR(got.shades[0].transmittance, 0.3, 1e-6);
    EXPECT_FALSE(got.shades[0].ownWall.has_value());
    EXPECT_EQ(got.shades[1].name, "shading device 1 of EXTERIOR-WALL south wall");
    EXPECT_EQ(got.shades[1].ownWall, (std::pair<std::size_t, std::size_t>{0, 0}));
    EXPECT_EQ(got.spaces[0].surfaces[0].polygon.size(), 4u);
    EXPECT_EQ(got.spaces[0].windows[0].polygon.size(), 4u);
    EXPECT_TRUE(got.spaces[0].windows[1].polygon.empty());
    EXPECT_NE(joined(t.notes).find("BUILDING-SHADE 1: its polygon cannot cast a shadow"), std::string::npos)
        << joined(t.notes);
    // An overhang behind its wall: named, and left out.
    StdParts behind = withShades(b, 1, 0);
    for (int k = 0; k < 4; ++k)
        behind.sections[8].second[std::size_t(3 * 13 + 1 + 3 * k + 1)] =
            testing::realWord(k < 2 ? 1.0f : 4.0f); // the overhang, y 1 to 4
    const StdTranslation back = translate(behind);
    ASSERT_TRUE(back.ok()) << joined(back.problems);
    EXPECT_EQ(back.building.shades.size(), 1u);
    EXPECT_NE(joined(back.notes)
                  .find("shading device 1 of EXTERIOR-WALL south wall: it lies behind its wall south "
                        "wall"),
        std::string::npos)
        << joined(back.notes);
    // One hanging flat against its wall over the window: the note says it lies in the wall.
    StdParts flat = withShades(b, 1, 0);
    for (int k = 0; k < 4; ++k) {
        flat.sections[8].second[std::size_t(3 * 13 + 1 + 3 * k + 1)] = testing::realWord(0.0f);
        flat.sections[8].second[std::size_t(3 * 13 + 1 + 3 * k + 2)] = testing::realWord(k < 2 ? 7.5f : 4.5f);
    }
    const StdTranslation in = translate(flat);
    ASSERT_TRUE(in.ok()) << joined(in.problems);
    EXPECT_EQ(in.building.shades.size(), 1u);
    EXPECT_NE(joined(in.notes).find("shading device 1 of EXTERIOR-WALL south wall: it lies in the plane of its wall "
                                    "south wall; it shades nothing."),
        std::string::npos)
        << joined(in.notes);
    EXPECT_EQ(joined(in.notes).find("behind"), std::string::npos) << joined(in.notes);
    // A building turned 90 degrees: its x axis points south.
    const StdTranslation turned = translate(withShades(b, 1, 90));
    ASSERT_TRUE(turned.ok()) << joined(turned.problems);
    const Vector3 corner = turned.building.spaces[0].surfaces[0].polygon[1]; // (26, 0, 0)
    EXPECT_NEAR(corner[0], 0, 1e-4);
    EXPECT_NEAR(corner[1], -26, 1e-4);
    // A transmittance schedule the data do not hold fails the run, naming the shade.
    const StdTranslation missing = translate(withShades(b, 7, 0));
    EXPECT_FALSE(missing.ok());
    EXPECT_NE(joined(missing.problems).find("FIXED-SHADE 1 SHADE-SCHEDULE names schedule 7"), std::string::npos)
        << joined(missing.problems);
}

// A U-VALUE construction (a 14-word record with its U-value in word 14) on
// the north wall: one layer without mass, the standard films (0.85 h ft2
// F/Btu) taken out; without its U-value the run fails naming it.
TEST(StdBuilding, UValueConstructionConductsAsItsUValueLessTheFilms)
{
    const Building b = bestest::bestestCase(false, false, bestest::Edition::y2020);
    const auto withUValue = [&](float u) {
        StdParts p = testing::stdPartsOf(b, 2001);
        Words r(14, 0);
        const std::string name = "U 0.05";
        for (std::size_t k = 0; k < name.size(); ++k)
            r[k / 4] |= std::int32_t(static_cast<unsigned char>(name[k])) << (8 * (k % 4));
        for (std::size_t k = name.size(); k < 32; ++k)
            r[k / 4] |= std::int32_t(' ') << (8 * (k % 4));
        r[8] = 14;
        r[9] = bdl::Code::CONSTRUCTION_TYPE_U_VALUE;
        r[10] = testing::realWord(0.6f);
        r[13] = testing::realWord(u);
        int offset = 0;
        for (int k : {4, 5}) {
            offset = static_cast<int>(p.sections[std::size_t(k)].second.size()) + 1;
            auto& [count, data] = p.sections[std::size_t(k)];
            data.insert(data.end(), r.begin(), r.end());
            count = {count[0] + 1, static_cast<std::int32_t>(data.size())};
        }
        p.header[5] += 1; // NCONS
        rebase(p);
        p.sections[12].second[2 * 144 + 21] = offset; // the north wall, third record
        return p;
    };
    const StdTranslation t = translate(withUValue(0.05f));
    ASSERT_TRUE(t.ok()) << joined(t.problems);
    const Surface& north = t.building.spaces.at(0).surfaces.at(2);
    EXPECT_EQ(north.name, "north wall");
    ASSERT_TRUE(north.construction.responseFactors);
    const ResponseFactors& rf = *north.construction.responseFactors;
    ASSERT_EQ(rf.y.size(), 1u);
    EXPECT_NEAR(rf.y[0], 5.678263 / (20.0 - 0.85), 1e-6);
    EXPECT_EQ(rf.x, rf.y);
    const WeatherYear weather = readEpw(kWeatherDir / "725650TYCST.epw");
    const SpaceResults r = simulateLoads(t.building, weather).spaces[0];
    const SpaceResults layered = simulateLoads(translate(testing::stdPartsOf(b, 2001)).building, weather).spaces[0];
    // R 20 (films included) against the layered wall's R 10: less heating.
    EXPECT_LT(r.annualHeating, layered.annualHeating);
    EXPECT_LT(std::abs(r.balance.residual()), 0.01 * r.balance.grossFlow());
    const StdTranslation missing = translate(withUValue(0.0f));
    EXPECT_NE(joined(missing.problems)
                  .find("CONSTRUCTION U 0.05 (EXTERIOR-WALL north wall) is a U-VALUE construction "
                        "without its U-value"),
        std::string::npos)
        << joined(missing.problems);
    // The data checker names the same record.
    EXPECT_NE(joined(missing.problems).find("U-VALUE as given"), std::string::npos) << joined(missing.problems);
}

// A frame 0.25 ft wide round the first south window (glass 6 m2, perimeter
// 10 m): an opaque surface of (P w + 4 w^2) in the wall, out of the wall's
// area; a wall MULTIPLIER of 2 doubles the wall, its windows and frame; a
// space MULTIPLIER of 3 and a FLOOR-MULTIPLIER of 2 make it six spaces.
TEST(StdBuilding, FramesAndMultipliersScaleWhatTheyScale)
{
    const Building b = bestest::bestestCase(false, false, bestest::Edition::y2020);
    StdParts p = testing::stdPartsOf(b, 2001);
    Words& window = p.sections[10].second;
    window[12 + 9 - 1] = testing::realWord(0.25f); // FRAME-WIDTH, ft
    window[12 + 17 - 1] = testing::realWord(0.5f); // FRAME-CONDUCT, Btu/(h ft2 F)
    const double perimeterFt = 10.0 / 0.3048;
    window[320 - 1] = testing::realWord(float(perimeterFt));
    const StdTranslation t = translate(p);
    ASSERT_TRUE(t.ok()) << joined(t.problems);
    const Space& s = t.building.spaces.at(0);
    const double frameArea = (perimeterFt * 0.25 + 4 * 0.0625) * 0.3048 * 0.3048;
    const auto frame = std::ranges::find(s.surfaces, std::string("south window 1 frame"), &Surface::name);
    ASSERT_NE(frame, s.surfaces.end());
    EXPECT_NEAR(frame->area, frameArea, 1e-4);
    EXPECT_FALSE(frame->sunExposed);
    EXPECT_NEAR(frame->construction.responseFactors->y[0], 5.678263 / (2.0 - 0.68), 1e-5);
    EXPECT_NEAR(s.surfaces[0].area, 21.6 - frameArea, 1e-4);
    // No FRAME-CONDUCT: named.
    window[12 + 17 - 1] = 0;
    EXPECT_NE(joined(translate(p).problems).find("WINDOW south window 1 has a FRAME-WIDTH but no FRAME-CONDUCT"),
        std::string::npos);
    window[12 + 17 - 1] = testing::realWord(0.5f);

    p.sections[12].second[21 + 11 - 1] = testing::realWord(2.0f); // the south wall's MULTIPLIER
    p.sections[14].second[15 + 151 - 1] = testing::realWord(3.0f); // SPACE MULTIPLIER
    p.sections[14].second[15 + 152 - 1] = testing::realWord(2.0f); // FLOOR-MULTIPLIER
    const StdTranslation twice = translate(p);
    ASSERT_TRUE(twice.ok()) << joined(twice.problems);
    const Space& m = twice.building.spaces.at(0);
    EXPECT_NEAR(m.surfaces[0].area, 2 * (21.6 - frameArea), 1e-4);
    EXPECT_NEAR(m.windows[0].area, 12.0, 1e-4);
    EXPECT_NEAR(m.windows[1].area, 12.0, 1e-4);
    EXPECT_EQ(m.multiplier, 6.0);

    // Six alike spaces: six times the loads of one, the balance still closed.
    const WeatherYear weather = readEpw(kWeatherDir / "725650TYCST.epw");
    Building one = b, six = b;
    six.spaces[0].multiplier = 6;
    const LoadsResults r1 = simulateLoads(one, weather), r6 = simulateLoads(six, weather);
    EXPECT_NEAR(r6.spaces[0].annualHeating, 6 * r1.spaces[0].annualHeating, 1e-6 * r6.spaces[0].annualHeating);
    EXPECT_NEAR(r6.spaces[0].peakCooling, 6 * r1.spaces[0].peakCooling, 1e-6 * r6.spaces[0].peakCooling);
    EXPECT_NEAR(r6.gainElectricity[100].equipment, 6 * r1.gainElectricity[100].equipment, 1e-9);
    EXPECT_LT(std::abs(r6.spaces[0].balance.residual()), 0.01 * r6.spaces[0].balance.grossFlow());
}

// RESIDENTIAL infiltration: air changes of a + b V + c dT by RES-INF-COEF,
// on top of AIR-CHANGES/HR: windy cold hours let in more air.
TEST(StdBuilding, ResidentialInfiltrationFollowsWindAndTemperature)
{
    const Building b = bestest::bestestCase(false, false, bestest::Edition::y2020);
    StdParts p = testing::stdPartsOf(b, 2001);
    Words& space = p.sections[14].second;
    space[15 + 32 - 1] = bdl::Code::INF_METHOD_RESIDENTIAL;
    space[15 + 35 - 1] = testing::realWord(0.1f);
    space[15 + 36 - 1] = testing::realWord(0.02f);
    space[15 + 37 - 1] = testing::realWord(0.01f);
    const StdTranslation t = translate(p);
    ASSERT_TRUE(t.ok()) << joined(t.problems);
    const Space& s = t.building.spaces.at(0);
    ASSERT_TRUE(s.residentialInfiltration.has_value());
    EXPECT_NEAR((*s.residentialInfiltration)[1], 0.02, 1e-7);
    EXPECT_NEAR(s.infiltrationAirChanges, 0.5, 1e-6);
    const WeatherYear weather = readEpw(kWeatherDir / "725650TYCST.epw");
    const SpaceResults r = simulateLoads(t.building, weather).spaces[0];
    const SpaceResults plain = simulateLoads(b, weather).spaces[0];
    EXPECT_LT(r.balance.infiltration, plain.balance.infiltration); // more heat lost to the air let in
    EXPECT_GT(r.annualHeating, plain.annualHeating);
    EXPECT_LT(std::abs(r.balance.residual()), 0.01 * r.balance.grossFlow());
}

// People give PEOPLE-HG-LAT each and equipment EQUIP-LATENT of its power as
// moisture, by their schedules; the sensible parts stay as they were.
TEST(StdBuilding, PeopleAndEquipmentBringTheirLatentGains)
{
    const Building b = bestest::bestestCase(false, false, bestest::Edition::y2020);
    StdParts p = testing::stdPartsOf(b, 2001);
    Words& space = p.sections[14].second;
    auto value = [&](int position) -> std::int32_t& { return space[15 + position - 1]; };
    const float equipmentKw = std::bit_cast<float>(value(69));
    ASSERT_GT(equipmentKw, 0.0f);
    value(84) = testing::realWord(0.25f); // EQUIP-LATENT
    value(22) = value(74); // PEOPLE-SCHEDULE: the equipment's
    value(23) = testing::realWord(float(48.0 / (0.3048 * 0.3048) / 4.0)); // AREA/PERSON: 4 people on 48 m2
    value(24) = testing::realWord(250.0f); // PEOPLE-HG-SENS, Btu/h
    value(25) = testing::realWord(200.0f); // PEOPLE-HG-LAT
    const StdTranslation t = translate(p);
    ASSERT_TRUE(t.ok()) << joined(t.problems);
    const Space& s = t.building.spaces.at(0);
    double latent = 0, sensible = 0;
    for (const InternalGain& g : s.gains) {
        latent += g.latent;
        sensible += g.power;
    }
    const double btuh = 0.29307107;
    EXPECT_NEAR(latent, 4 * 200 * btuh + equipmentKw * 250.0, 0.01 * latent);
    EXPECT_NEAR(sensible, 4 * 250 * btuh + b.spaces[0].gains.at(0).power, 0.01 * sensible);
    EXPECT_EQ(joined(t.notes).find("latent"), std::string::npos) << joined(t.notes);
}

// A space's source takes its whole SOURCE-POWER from its meter, by its
// type: GAS and PROCESS burn fuel, ELECTRIC draws electricity; only
// SOURCE-SENSIBLE of it warms the room. Equipment draws its whole
// EQUIPMENT-KW whatever share of it is sensible.
TEST(StdBuilding, SourcesAndEquipmentAreMeteredByTheirFullPowerAndFuel)
{
    const Building b = bestest::bestestCase(false, false, bestest::Edition::y2020);
    struct Case
    {
        int type;
        bool fuel;
    };
    for (const Case c : {Case{bdl::Code::SOURCE_TYPE_GAS, true}, Case{bdl::Code::SOURCE_TYPE_PROCESS, true},
             Case{bdl::Code::SOURCE_TYPE_ELECTRIC, false}}) {
        SCOPED_TRACE(c.type);
        StdParts p = testing::stdPartsOf(b, 2001);
        Words& space = p.sections[14].second;
        auto value = [&](int position) -> std::int32_t& { return space[15 + position - 1]; };
        const float equipmentKw = std::bit_cast<float>(value(69));
        value(79) = testing::realWord(0.5f); // EQUIP-SENSIBLE
        value(28) = c.type; // SOURCE-TYPE
        value(29) = testing::realWord(10000.0f); // SOURCE-POWER, Btu/h
        value(30) = value(74); // SOURCE-SCHEDULE: the equipment's
        value(31) = testing::realWord(0.3f); // SOURCE-SENSIBLE
        const StdTranslation t = translate(p);
        ASSERT_TRUE(t.ok()) << joined(t.problems);
        const auto& gains = t.building.spaces.at(0).gains;
        const auto source = std::ranges::find(gains, std::string("source"), &InternalGain::name);
        const auto equipment = std::ranges::find(gains, std::string("equipment 1"), &InternalGain::name);
        ASSERT_NE(source, gains.end());
        ASSERT_NE(equipment, gains.end());
        const double btuh = 0.29307107;
        EXPECT_NEAR(source->power, 3000 * btuh, 1e-3);
        EXPECT_NEAR(source->metered, 10000 * btuh, 1e-3);
        EXPECT_EQ(source->fuel, c.fuel);
        EXPECT_NEAR(equipment->power, equipmentKw * 500.0, 1e-3);
        EXPECT_NEAR(equipment->metered, equipmentKw * 1000.0, 1e-3);
        EXPECT_FALSE(equipment->fuel);
    }
}

// Shades and blinds by schedule: SHADING-SCHEDULE multiplies the window's
// solar (when MAX-SOLAR-SCH is given, only in hours above it), and
// CONDUCT-SCHEDULE its glass's conductance; a schedule the data lack, and
// shades opened by glare or chance, are named.
TEST(StdBuilding, WindowShadesFollowTheirSchedules)
{
    const Building b = bestest::bestestCase(false, false, bestest::Edition::y2020);
    StdParts p = testing::stdPartsOf(b, 2001);
    Words& window = p.sections[10].second;
    window[12 + 19 - 1] = 1; // SHADING-SCHEDULE: ALWAYS ON
    window[12 + 21 - 1] = 1; // CONDUCT-SCHEDULE
    const StdTranslation t = translate(p);
    ASSERT_TRUE(t.ok()) << joined(t.problems);
    EXPECT_TRUE(t.building.spaces[0].windows[0].shadingMultiplier.has_value());
    EXPECT_TRUE(t.building.spaces[0].windows[0].conductanceMultiplier.has_value());
    EXPECT_FALSE(t.building.spaces[0].windows[1].shadingMultiplier.has_value());
    window[12 + 19 - 1] = 9;
    EXPECT_NE(joined(translate(p).problems).find("WINDOW south window 1 SHADING-SCHEDULE names schedule 9"),
        std::string::npos);
    window[12 + 19 - 1] = 0;
    window[12 + 24 - 1] = testing::realWord(0.5f); // SUN-CTRL-PROB
    window[12 + 23 - 1] = 1; // OPEN-SHADE-SCH
    const StdTranslation probable = translate(p);
    ASSERT_TRUE(probable.ok()) << joined(probable.problems);
    EXPECT_DOUBLE_EQ(probable.building.spaces[0].windows[0].sunControlProbability, 0.5);
    EXPECT_TRUE(probable.building.spaces[0].windows[0].openShades.has_value());
    EXPECT_DOUBLE_EQ(probable.building.spaces[0].windows[1].sunControlProbability, 1.0);

    const WeatherYear weather = readEpw(kWeatherDir / "725650TYCST.epw");
    const SpaceResults open = simulateLoads(b, weather).spaces[0];
    Building shaded = b;
    for (Window& w : shaded.spaces[0].windows)
        w.shadingMultiplier = Schedule::constant(0.5);
    const SpaceResults half = simulateLoads(shaded, weather).spaces[0];
    EXPECT_NEAR(half.balance.solarEntering, 0.5 * open.balance.solarEntering, 1e-9 * open.balance.solarEntering);
    EXPECT_LT(half.annualCooling, open.annualCooling);
    EXPECT_LT(std::abs(half.balance.residual()), 0.01 * half.balance.grossFlow());
    // Closed by the sun (any sun at all) with a probability of 1/2: the
    // expected solar, 1 - 0.5 x (1 - 0.5) = 3/4 of the open windows'.
    for (Window& w : shaded.spaces[0].windows) {
        w.maxSolar = Schedule::constant(0.0);
        w.sunControlProbability = 0.5;
    }
    const SpaceResults chance = simulateLoads(shaded, weather).spaces[0];
    EXPECT_NEAR(chance.balance.solarEntering, 0.75 * open.balance.solarEntering, 1e-9 * open.balance.solarEntering);
    // Held open all day, or the sun never reaching the limit: as if no shades.
    for (Window& w : shaded.spaces[0].windows)
        w.openShades = Schedule::constant(1.0);
    EXPECT_EQ(simulateLoads(shaded, weather).spaces[0].balance.solarEntering, open.balance.solarEntering);
    for (Window& w : shaded.spaces[0].windows) {
        w.openShades.reset();
        w.maxSolar = Schedule::constant(1e9);
    }
    EXPECT_EQ(simulateLoads(shaded, weather).spaces[0].balance.solarEntering, open.balance.solarEntering);
    Building leaky = b;
    for (Window& w : leaky.spaces[0].windows)
        w.conductanceMultiplier = Schedule::constant(2.0);
    EXPECT_GT(simulateLoads(leaky, weather).spaces[0].annualHeating, open.annualHeating);
}

TEST(StdBuilding, SwitchableGlazingTakesItsGlassControlAndSetPoints)
{
    const Building b = bestest::bestestCase(false, false, bestest::Edition::y2020);
    StdParts p = testing::stdPartsOf(b, 2001);
    Words& window = p.sections[10].second;
    window[12 + 28 - 1] = window[12 + 1 - 1]; // GLASS-TYPE-SW: the same (first) glass record
    window[12 + 29 - 1] = bdl::Code::SWITCH_CONTROL_OUTSIDE_TEMP;
    window[12 + 30 - 1] = testing::realWord(50.0f); // F
    window[12 + 31 - 1] = testing::realWord(68.0f);
    const StdTranslation t = translate(p);
    ASSERT_TRUE(t.ok()) << joined(t.problems);
    const Window& w = t.building.spaces[0].windows[0];
    ASSERT_TRUE(w.switched.has_value());
    EXPECT_EQ(w.switchControl, Window::SwitchControl::outsideTemperature);
    EXPECT_NEAR(w.switchLow, 10.0, 1e-6);
    EXPECT_NEAR(w.switchHigh, 20.0, 1e-6);
    EXPECT_FALSE(t.building.spaces[0].windows[1].switched.has_value());
    window[12 + 29 - 1] = bdl::Code::SWITCH_CONTROL_INCIDENT_SOLAR; // Btu/(h ft2) to W/m2
    EXPECT_NEAR(translate(p).building.spaces[0].windows[0].switchHigh, 68.0 * 3.154591, 1e-3);
    window[12 + 29 - 1] = bdl::Code::SWITCH_CONTROL_DAYLIGHT_LEVEL; // footcandles to lux
    EXPECT_NEAR(translate(p).building.spaces[0].windows[0].switchHigh, 68.0 * 10.7639, 1e-2);
    window[12 + 29 - 1] = bdl::Code::SWITCH_CONTROL_GLARE; // the index as it stands
    EXPECT_NEAR(translate(p).building.spaces[0].windows[0].switchHigh, 68.0, 1e-6);
    window[12 + 29 - 1] = bdl::Code::SWITCH_CONTROL_COOL_LOAD; // Btu/h of the space to W
    EXPECT_EQ(translate(p).building.spaces[0].windows[0].switchControl, Window::SwitchControl::coolingLoad);
    EXPECT_NEAR(translate(p).building.spaces[0].windows[0].switchHigh, 68.0 * 0.29307107, 1e-4);
    window[12 + 29 - 1] = bdl::Code::SWITCH_CONTROL_ROOM_TEMP;
    window[12 + 31 - 1] = testing::realWord(40.0f); // below SWITCH-SET-LO
    EXPECT_NE(joined(translate(p).problems).find("out of order"), std::string::npos);
    window[12 + 31 - 1] = testing::realWord(68.0f);
    window[12 + 29 - 1] = bdl::Code::SWITCH_CONTROL_NONE; // no control: the glass never switches
    EXPECT_TRUE(translate(p).ok());
}

// DAYLIGHTING = YES: the reference points (building coordinates in ft,
// turned by the building's azimuth), the set points (fc to lux), the
// controls and the second point only where it controls a part of the space;
// the walls' inside visible reflectance.
TEST(StdBuilding, DaylightingTakesItsPointsSetPointsAndControls)
{
    const Building b = bestest::bestestCase(false, false, bestest::Edition::y2020);
    StdParts p = testing::stdPartsOf(b, 2001);
    Words& s = p.sections[14].second;
    const auto value = [&s](int position) -> std::int32_t& { return s[std::size_t(15 + position - 1)]; };
    value(103) = bdl::Code::YES_NO_YES;
    const float point1[] = {10, 5, 2.5f}, point2[] = {10, 15, 2.5f};
    for (int k = 0; k < 3; ++k) {
        value(104 + k) = testing::realWord(point1[k]);
        value(107 + k) = testing::realWord(point2[k]);
    }
    value(110) = testing::realWord(0.6f);
    value(111) = testing::realWord(0.3f);
    value(112) = testing::realWord(50.0f);
    value(113) = testing::realWord(30.0f);
    value(46) = bdl::Code::LIGHT_CTRL_TYPE_STEPPED;
    value(47) = bdl::Code::LIGHT_CTRL_TYPE_CONTINUOUS_OFF;
    value(41) = 3;
    value(40) = testing::realWord(20.0f);
    value(43) = testing::realWord(0.25f);
    p.sections[12].second[22 - 1 + 12 - 1] = testing::realWord(0.8f); // the first wall's INSIDE-VIS-REFL
    StdTranslation t = translate(p);
    ASSERT_TRUE(t.ok()) << joined(t.problems);
    ASSERT_TRUE(t.building.spaces[0].daylighting);
    const Daylighting& d = *t.building.spaces[0].daylighting;
    ASSERT_EQ(d.points.size(), 2u);
    EXPECT_NEAR(d.points[0].position[0], 10, 1e-6);
    EXPECT_NEAR(d.points[0].position[1], 5, 1e-6);
    EXPECT_NEAR(d.points[0].setPoint, 538.2, 0.1);
    EXPECT_NEAR(d.points[1].setPoint, 322.9, 0.1);
    EXPECT_NEAR(d.points[0].zoneFraction, 0.6, 1e-6);
    EXPECT_EQ(d.points[0].control, LightControl::stepped);
    EXPECT_EQ(d.points[1].control, LightControl::continuousOff);
    EXPECT_EQ(d.steps, 3);
    EXPECT_NEAR(*d.maxGlare, 20, 1e-6);
    EXPECT_NEAR(d.minPowerFraction, 0.25, 1e-6);
    EXPECT_NEAR(t.building.spaces[0].surfaces[0].insideVisibleReflectance, 0.8, 1e-6);
    // A second point that controls nothing is left out; fractions above 1 are refused.
    value(111) = testing::realWord(0.0f);
    EXPECT_EQ(translate(p).building.spaces[0].daylighting->points.size(), 1u);
    value(111) = testing::realWord(0.6f);
    EXPECT_NE(joined(translate(p).problems).find("add up to more than 1"), std::string::npos);
}

// Window-layer blocks (57 words: name, TYPE, then WINDOW-LAYER values from
// position 3 at word 11) and the first window given by them.
Words layerBlock(int type, std::vector<std::pair<int, float>> values)
{
    Words b(57, 0);
    b[8] = type;
    for (const auto& [position, value] : values)
        b[std::size_t(8 + position - 1)] = testing::realWord(value);
    return b;
}

StdParts withLayers(const std::vector<Words>& blocks, const std::vector<int>& structure)
{
    const Building b = bestest::bestestCase(false, false, bestest::Edition::y2020);
    StdParts p = testing::stdPartsOf(b, 2001);
    Words data;
    for (const Words& block : blocks)
        data.insert(data.end(), block.begin(), block.end());
    p.sections[7] = {{int(blocks.size()), int(data.size())}, data};
    p.header[18] = int(blocks.size()); // NWL
    rebase(p);
    Words& window = p.sections[10].second;
    window[12 + 8 - 1] = bdl::Code::WIN_SPEC_METHOD_WINDOW_LAYERS;
    for (std::size_t k = 0; k < structure.size(); ++k)
        window[12 + 64 - 1 + k] = structure[k];
    return p;
}

namespace WL = bdl::Pos::WINDOW_LAYER;
const Words kClearLayer = layerBlock(bdl::Code::LAYER_TYPE_GLASS_LAYER,
    {{WL::SOL_TRANS, 0.834f}, {WL::SOL_REFL_FRONT, 0.075f}, {WL::SOL_REFL_BACK, 0.075f}, {WL::EMISS_FRONT, 0.84f},
        {WL::EMISS_BACK, 0.84f}, {WL::THICKNESS, 0.003f}, {WL::CONDUCTIVITY, 1.0f}});
const Words kLowELayer = layerBlock(bdl::Code::LAYER_TYPE_GLASS_LAYER,
    {{WL::SOL_TRANS, 0.6f}, {WL::SOL_REFL_FRONT, 0.22f}, {WL::SOL_REFL_BACK, 0.2f}, {WL::EMISS_FRONT, 0.1f},
        {WL::EMISS_BACK, 0.84f}, {WL::THICKNESS, 0.003f}, {WL::CONDUCTIVITY, 1.0f}});
const Words kArgonGap = layerBlock(bdl::Code::LAYER_TYPE_GAP,
    {{WL::THICKNESS, 0.016f}, {WL::GAS_COND, 0.0163f}, {WL::GAS_COND_T, 5.0f}, {WL::GAS_VISC, 2.1f},
        {WL::GAS_VISC_T, 0.6f}, {WL::GAS_DENS, 1.78f}, {WL::GAS_DENS_T, -0.006f}, {WL::GAS_PR, 0.68f}});

TEST(StdBuilding, WindowLayersComeFromTheirBlocks)
{
    // Blocks: clear (offset 0), argon (57), low-e (114). A position holds
    // 0 for the first block as for no layer: a list ending on a gap goes on
    // to the first block.
    const std::vector<Words> blocks = {kClearLayer, kArgonGap, kLowELayer};
    const std::pair<std::vector<int>, std::vector<double>> lists[] = {
        {{0, 57, 114}, {0.834, 0.6}}, {{114, 57}, {0.6, 0.834}}, {{0}, {0.834}}};
    for (const auto& [structure, transmittances] : lists) {
        const StdTranslation t = translate(withLayers(blocks, structure));
        ASSERT_TRUE(t.ok()) << joined(t.problems);
        const GlassType& g = t.building.spaces[0].windows[0].glass;
        ASSERT_TRUE(g.layers.has_value());
        ASSERT_EQ(g.layers->panes.size(), transmittances.size());
        for (std::size_t k = 0; k < transmittances.size(); ++k)
            EXPECT_NEAR(g.layers->panes[k].transmittance, transmittances[k], 1e-6);
        if (transmittances.size() == 2) {
            EXPECT_NEAR(g.layers->gaps[0].width, 0.016, 1e-7);
            EXPECT_NEAR(g.layers->gaps[0].gas.k0, 0.0163, 1e-7); // argon, as given
        }
        EXPECT_FALSE(t.building.spaces[0].windows[1].glass.layers.has_value());
    }
    // Structures the engine cannot take are named.
    const std::pair<std::vector<int>, const char*> wrong[] = {
        {{0, 114}, "is not the GAP"}, {{57, 114}, "is not the GLASS-LAYER"}, {{0, 57, 999}, "names no layer"}};
    for (const auto& [structure, line] : wrong) {
        const StdTranslation t = translate(withLayers(blocks, structure));
        EXPECT_NE(joined(t.problems).find(line), std::string::npos) << line << "\n" << joined(t.problems);
    }
}

// A BLIND between panes: its slats as the layer gives them; a blind outside
// the panes, a second blind and controls other than FIXED are named.
TEST(StdBuilding, BlindBetweenPanes)
{
    const Words blind = layerBlock(bdl::Code::LAYER_TYPE_BLIND,
        {{WL::SOL_TRANS, 0.05f}, {WL::BLIND_SOL_1, 0.05f}, {WL::BLIND_SOL_1 + 1, 0.7f}, {WL::BLIND_SOL_1 + 2, 0.5f},
            {WL::BLIND_SOL_2, 0.08f}, {WL::BLIND_SOL_2 + 1, 0.65f}, {WL::BLIND_SOL_2 + 2, 0.45f}, {WL::IR_TRANS, 0.0f},
            {WL::EMISS_FRONT, 0.8f}, {WL::EMISS_BACK, 0.9f}, {WL::SLAT_WIDTH, 0.025f}, {WL::SLAT_SEPARATION, 0.02f},
            {WL::THICKNESS, 0.0005f}, {WL::SLAT_ANGLE, 60.0f}, {WL::BLIND_COVER, 0.8f}});
    // Blocks: clear 0, argon 57, blind 114.
    const std::vector<Words> blocks = {kClearLayer, kArgonGap, blind};
    const StdTranslation t = translate(withLayers(blocks, {0, 57, 114, 57, 0}));
    ASSERT_TRUE(t.ok()) << joined(t.problems);
    const GlassType& g = t.building.spaces[0].windows[0].glass;
    ASSERT_TRUE(g.layers.has_value());
    ASSERT_EQ(g.layers->panes.size(), 3u);
    ASSERT_TRUE(g.layers->panes[1].blind.has_value());
    const VenetianBlind& b = *g.layers->panes[1].blind;
    EXPECT_NEAR(b.slatWidth, 0.025, 1e-7);
    EXPECT_NEAR(b.slatSeparation, 0.02, 1e-7);
    EXPECT_NEAR(b.slatAngle, 60.0, 1e-5);
    EXPECT_NEAR(b.cover, 0.8, 1e-6);
    EXPECT_NEAR(b.beamSolar.transmittance, 0.10, 1e-6); // SOL-TRANS and the first of BLIND-SOL-1
    EXPECT_NEAR(b.beamSolar.backReflectance, 0.5, 1e-6);
    EXPECT_NEAR(b.diffuseSolar.frontReflectance, 0.65, 1e-6);
    EXPECT_NEAR(b.longWave.backReflectance, 0.1, 1e-6);
    LayeredGlazing bare;
    bare.panes = {g.layers->panes[0], g.layers->panes[2]};
    bare.gaps = {g.layers->gaps[0]};
    EXPECT_LT(rateGlazing(*g.layers).shgc, rateGlazing(bare).shgc - 0.1);

    const std::pair<std::vector<int>, const char*> wrong[] = {
        {{0, 57, 114}, "between panes"}, {{0, 57, 114, 57, 114, 57, 0}, "more than one BLIND"}};
    for (const auto& [structure, line] : wrong) {
        const StdTranslation bad = translate(withLayers(blocks, structure));
        EXPECT_NE(joined(bad.problems).find(line), std::string::npos) << line << "\n" << joined(bad.problems);
    }
    // Controls and the schedules each needs: (keyword, code, first and
    // second schedule ordinals, the problem named, or "" when it is sound).
    namespace W = bdl::Pos::WINDOW;
    struct Control
    {
        int keyword, code, first, second;
        const char* problem;
    };
    const Control controls[] = {
        {W::SLAT_CTRL, bdl::Code::SLAT_CTRL_SCHEDULED, 0, 0, "SLAT-SCH-2 names no schedule"},
        {W::SLAT_CTRL, bdl::Code::SLAT_CTRL_RADIATION, 1, 0, "SLAT-CTRL is RADIATION and its SLAT-SCH-2 names no"},
        {W::SLAT_CTRL, bdl::Code::SLAT_CTRL_TEMPERATURE, 0, 1, "SLAT-CTRL is TEMPERATURE and its SLAT-SCH-1 names no"},
        {W::COVER_CTRL, bdl::Code::COVER_CTRL_RADIATION, 0, 0, "COVER-CTRL is RADIATION and its COVER-SCH-2 names no"},
        {W::SLAT_CTRL, bdl::Code::SLAT_CTRL_RADIATION, 0, 99, "SLAT-SCH-2 names schedule 99, which the data do not"},
        {W::SLAT_CTRL, bdl::Code::SLAT_CTRL_TEMPERATURE, 1, 99, "SLAT-SCH-2 names schedule 99"},
        {W::SLAT_CTRL, 1099, 0, 0, "SLAT-CTRL = code 1099 is not a slat control"},
        {W::COVER_CTRL, 1099, 0, 0, "COVER-CTRL = code 1099 is not a blind-cover control"},
        {W::SLAT_CTRL, bdl::Code::SLAT_CTRL_RADIATION, 0, 1, ""},
        {W::SLAT_CTRL, bdl::Code::SLAT_CTRL_TEMPERATURE, 1, 1, ""},
        {W::COVER_CTRL, bdl::Code::COVER_CTRL_TEMPERATURE, 1, 0, ""},
    };
    for (const Control& c : controls) {
        SCOPED_TRACE(c.problem);
        StdParts p = withLayers(blocks, {0, 57, 114, 57, 0});
        Words& window = p.sections[10].second;
        window[12 + c.keyword - 1] = c.code;
        window[12 + c.keyword - 3] = c.first;
        window[12 + c.keyword - 2] = c.second;
        const StdTranslation r = translate(p);
        if (*c.problem) {
            EXPECT_NE(joined(r.problems).find(c.problem), std::string::npos) << joined(r.problems);
            continue;
        }
        ASSERT_TRUE(r.ok()) << joined(r.problems);
        const Window& w = r.building.spaces[0].windows[0];
        const auto& control = c.keyword == W::SLAT_CTRL ? w.slatControl : w.coverControl;
        ASSERT_TRUE(control.has_value());
        EXPECT_FALSE((c.keyword == W::SLAT_CTRL ? w.coverControl : w.slatControl).has_value());
        // Schedule 1 holds 1 all year: 1 Btu/(h ft2) or 1 F.
        using By = Window::BlindControl::By;
        const bool radiation = c.code == bdl::Code::SLAT_CTRL_RADIATION;
        EXPECT_EQ(control->by, radiation ? By::radiation : By::temperature);
        EXPECT_NEAR(control->threshold.at(200, 3, 12), radiation ? 3.15459 : -17.2222, 1e-4);
        EXPECT_EQ(control->tripped.has_value(), radiation ? c.first != 0 : c.second != 0);
    }
}

// Glass of three panes from the glass data: identical panes of its
// transmittance and outer absorptance, its gap widths.
TEST(StdBuilding, GlassOfThreePanes)
{
    const Building b = bestest::bestestCase(false, false, bestest::Edition::y2020);
    StdParts p = testing::stdPartsOf(b, 2001);
    Words& glass = p.sections[6].second;
    glass[41] = 3;
    glass[124] = testing::realWord(0.59f); // normal transmittance
    glass[118] = testing::realWord(0.10f); // outer pane's normal absorptance
    glass[47] = glass[48] = testing::realWord(12.0f); // mm
    const StdTranslation t = translate(p);
    ASSERT_TRUE(t.ok()) << joined(t.problems);
    const GlassType& g = t.building.spaces[0].windows[0].glass;
    ASSERT_TRUE(g.layers.has_value());
    EXPECT_EQ(g.layers->panes.size(), 3u);
    const LayerStackOptics o = layeredOpticsAt(*g.layers, 0.0);
    EXPECT_NEAR(o.transmittance, 0.59, 1e-3);
    EXPECT_NEAR(o.absorbed[0], 0.10, 1e-3);
    EXPECT_NEAR(g.layers->gaps[1].width, 0.012, 1e-7);
}

// A Trombe wall: the south wall of surface class 3 (unvented) or 4 (vented)
// and the WALL-PARAMETERS record (16 words: its name, length, 11 values).
StdParts withTrombe(int surfaceClass, float ventArea)
{
    const Building b = bestest::bestestCase(true, false, bestest::Edition::y2020);
    StdParts p = testing::stdPartsOf(b, 2001);
    Words rec(16, 0);
    rec[4] = 16;
    const float values[] = {0, 2, 0.837f, 0.075f, 0.84f, 0.0127f, 0.1f, 0.9f, ventArea, 2.0f, 22};
    for (int k = 0; k < 11; ++k)
        rec[std::size_t(5 + k)] = testing::realWord(values[k]);
    p.sections[3] = {{1, 16}, rec};
    p.header[4] = 1; // NWPAR
    rebase(p);
    p.sections[12].second[20] = surfaceClass;
    return p;
}

TEST(StdBuilding, TrombeWallsTakeTheirWallParameters)
{
    const StdTranslation nv = translate(withTrombe(3, 0));
    ASSERT_TRUE(nv.ok()) << joined(nv.problems);
    const Surface& wall = nv.building.spaces[0].surfaces[0];
    ASSERT_TRUE(wall.trombe.has_value());
    EXPECT_EQ(wall.trombe->glazing.panes.size(), 2u);
    EXPECT_NEAR(wall.trombe->gapWidth, 0.1, 1e-7);
    EXPECT_EQ(wall.trombe->ventArea, 0.0);
    EXPECT_FALSE(nv.building.spaces[0].surfaces[1].trombe.has_value());
    const StdTranslation v = translate(withTrombe(4, 0.2f));
    ASSERT_TRUE(v.ok()) << joined(v.problems);
    const TrombeWall& vented = *v.building.spaces[0].surfaces[0].trombe;
    EXPECT_NEAR(vented.ventArea, 0.2, 1e-7);
    EXPECT_NEAR(vented.ventHeight, 2.0, 1e-6);
    EXPECT_NEAR(vented.ventCloseAbove, 22.0, 1e-6);
    const std::pair<StdParts, const char*> wrong[] = {
        {withTrombe(4, 0), "give no VENT-AREA"},
        {[] {
             StdParts p = testing::stdPartsOf(bestest::bestestCase(true, false, bestest::Edition::y2020), 2001);
             p.sections[12].second[20] = 3;
             return p;
         }(),
            "has no WALL-PARAMETERS"},
    };
    for (const auto& [parts, line] : wrong)
        EXPECT_NE(joined(translate(parts).problems).find(line), std::string::npos) << line;
}

// Two WALL-PARAMETERS (air gaps 0.1 and 0.05 m) and a Trombe wall of a
// layered construction, whose record holds response data over the
// WALL-PARAMETERS word: the wall's own record names its WALL-PARAMETERS
// (word 20); a file that leaves that word 0 cannot tell which are its own.
TEST(StdBuilding, TrombeWallOfALayeredConstructionTakesTheWallParametersItsRecordNames)
{
    const auto withTwo = [](int own) {
        StdParts p = withTrombe(3, 0);
        Words second = p.sections[3].second;
        second[5 + 6] = testing::realWord(0.05f); // AIR-GAP
        p.sections[3].second.insert(p.sections[3].second.end(), second.begin(), second.end());
        p.sections[3].first = {2, 32};
        p.header[4] = 2; // NWPAR
        rebase(p);
        p.sections[12].second[19] = own;
        return p;
    };
    for (const auto& [own, gap] : {std::pair{1, 0.1}, std::pair{17, 0.05}}) {
        const StdTranslation t = translate(withTwo(own));
        ASSERT_TRUE(t.ok()) << joined(t.problems);
        ASSERT_TRUE(t.building.spaces[0].surfaces[0].trombe.has_value());
        EXPECT_NEAR(t.building.spaces[0].surfaces[0].trombe->gapWidth, gap, 1e-7) << own;
    }
    const std::pair<int, const char*> wrong[] = {
        {0, "the data hold 2 WALL-PARAMETERS: which are its own the data do not tell"}, {5, "has no WALL-PARAMETERS"},
        {5, "offset 5 is not the start of a WALL-PARAMETERS record"}};
    for (const auto& [own, line] : wrong)
        EXPECT_NE(joined(translate(withTwo(own)).problems).find(line), std::string::npos) << line;
}

// A schedule of two THRU ranges: the first week through June 30, from
// July 1 (day 182) a week whose Sundays are at half; both weeks reach the
// gains, and the thermostat check looks at each week.
TEST(StdBuilding, ScheduleOfTwoWeeksChangesOnTheDayAfterItsThruDate)
{
    const StdTranslation t =
        translate(withTwoWeekSchedule(bestest::bestestCase(false, false, bestest::Edition::y2020)));
    ASSERT_TRUE(t.ok()) << joined(t.problems);
    const Schedule& sched = t.building.spaces.at(0).gains.at(0).schedule;
    ASSERT_EQ(sched.later.size(), 1u);
    EXPECT_EQ(sched.later[0].first, 182);
    for (const auto& [day, sunday] : {std::pair{1, 1.0}, {181, 1.0}, {182, 0.5}, {365, 0.5}}) {
        EXPECT_DOUBLE_EQ(sched.at(day, 0, 12), sunday) << "day " << day;
        EXPECT_DOUBLE_EQ(sched.at(day, 1, 12), 1.0) << "day " << day; // Monday the same in both weeks
    }
}

TEST(StdBuilding, WhatCannotBeSimulatedIsNamed)
{
    const Building b = bestest::bestestCase(false, false, bestest::Edition::y2020);
    for (const Unsupported& u : kUnsupported) {
        StdParts p = testing::stdPartsOf(b, 2001);
        u.change(p);
        const StdTranslation t = translate(p);
        EXPECT_FALSE(t.ok()) << u.what;
        EXPECT_NE(joined(t.problems).find(u.line), std::string::npos) << u.what << "\n" << joined(t.problems);
    }
    // A file cut short: the decoder's finding is the problem.
    auto bytes = testing::stdPartsOf(b, 2001).bytes();
    bytes.resize(bytes.size() / 2);
    const StdTranslation cut = buildingFromStd(stdfile::decodeStdFile(bytes));
    EXPECT_FALSE(cut.ok());
    EXPECT_NE(joined(cut.problems).find("damaged"), std::string::npos) << joined(cut.problems);
    // No file at all.
    EXPECT_FALSE(buildingFromStd(stdfile::decodeStdFile({})).ok());
}

} // namespace
} // namespace zefsim::engine
