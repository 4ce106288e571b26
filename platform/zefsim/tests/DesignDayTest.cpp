// Design days: their weather against the published clear-sky model and
// daily range, and the peaks of a room under an insulated roof against a
// steady sol-air calculation by hand.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Loads.h"
#include "engine/LoadsReports.h"
#include "engine/Psychrometrics.h"

namespace zefsim::engine {
namespace {

constexpr double kSigma = 5.670374419e-8;

WeatherSite denver()
{
    WeatherSite s;
    s.latitude = 40.0;
    s.longitude = -105.0;
    s.timeZone = -7.0;
    return s;
}

DesignDay coolingDay()
{
    DesignDay d;
    d.name = "COOLING DESIGN DAY 1";
    d.cooling = true;
    d.dryBulbHigh = 35.0;
    d.dryBulbRange = 12.0;
    d.wetBulbAtHigh = 22.0;
    d.month = 7;
    d.day = 21;
    return d;
}

DesignDay heatingDay()
{
    DesignDay d;
    d.name = "HEATING DESIGN DAY 1";
    d.dryBulbHigh = -15.0;
    d.month = 1;
    d.day = 21;
    return d;
}

TEST(DesignDay, WeatherFollowsTheDailyRangeAndTheClearSky)
{
    const auto cool = designDayWeather(coolingDay(), denver(), 202);
    // The high at hour 15, the low (the whole range below) at hour 5.
    EXPECT_NEAR(cool[14].dryBulb, 35.0, 1e-9);
    EXPECT_NEAR(cool[4].dryBulb, 23.0, 1e-9);
    EXPECT_NEAR(cool[0].dryBulb, 35.0 - 0.87 * 12.0, 1e-9);
    // The wet bulb at the high is the one given; the humidity holds all day.
    const double w15 = psychro::humidityRatioFromRh(35.0, cool[14].relativeHumidity / 100.0, cool[14].pressure);
    EXPECT_NEAR(psychro::wetBulb(35.0, w15, cool[14].pressure), 22.0, 0.05);
    EXPECT_NEAR(cool[3].dewPoint, cool[14].dewPoint, 1e-9);
    // Clear sky of 21 July at 40 N near solar noon: zenith 40 - 20.4 degrees,
    // A exp(-B / cos z) = 1085 exp(-0.207 / 0.942) = 871 W/m2 of beam, C = 0.136 of it diffuse.
    const auto noon = std::ranges::max_element(cool, {}, &WeatherHour::directNormal);
    EXPECT_EQ(noon->hour, 13); // 12:00-13:00 standard time is solar 11:54-12:54 here
    EXPECT_NEAR(noon->directNormal, 871.0, 0.015 * 871.0);
    EXPECT_NEAR(noon->diffuseHorizontal, 0.136 * noon->directNormal, 1e-6);
    EXPECT_EQ(cool[1].globalHorizontal, 0.0); // night
    EXPECT_DOUBLE_EQ(cool[14].windSpeed, 3.4);

    const auto heat = designDayWeather(heatingDay(), denver(), 21);
    for (const WeatherHour& h : heat) {
        EXPECT_DOUBLE_EQ(h.dryBulb, -15.0);
        EXPECT_EQ(h.globalHorizontal + h.directNormal + h.diffuseHorizontal, 0.0);
        EXPECT_DOUBLE_EQ(h.windSpeed, 6.7);
        EXPECT_GT(h.horizontalInfrared, 0.0);
        EXPECT_LT(h.horizontalInfrared, kSigma * std::pow(273.15 - 15.0, 4)); // a clear sky is colder than the air
    }
}

// A 3 x 3 x 3 m room held at 24 C under a 9 m2 roof of R 10 m2 K/W without
// mass (so that the hour's peak is the steady one); its other faces let no
// heat out.
Building roofRoom()
{
    Space s;
    s.name = "ROOM";
    s.floorArea = 9;
    s.volume = 27;
    const double tilts[] = {90, 90, 90, 90, 0, 180};
    for (int k = 0; k < 6; ++k) {
        Surface f;
        f.name = "face " + std::to_string(k);
        f.construction.name = "R10";
        f.construction.layers = {{"insulation", 0, 0, 0, 0, 10.0}};
        f.area = 9;
        f.tilt = tilts[k];
        f.azimuth = 90.0 * (k % 4);
        f.boundary = k == 4 ? Boundary::outdoors : Boundary::adiabatic;
        s.surfaces.push_back(f);
    }
    Thermostat t;
    t.heatingSetpoint = t.coolingSetpoint = Schedule::constant(24.0);
    s.thermostat = t;
    Building b;
    b.spaces = {s};
    b.designDays = {coolingDay(), heatingDay()};
    return b;
}

// A year of still, dark weather at 20 C.
WeatherYear mildYear()
{
    WeatherYear w;
    w.site = denver();
    w.hours.resize(kHoursPerYear);
    for (std::size_t h = 0; h < w.hours.size(); ++h) {
        WeatherHour& x = w.hours[h];
        x.hour = int(h % 24) + 1;
        x.dryBulb = x.dewPoint = 20.0;
        x.pressure = 101325;
        x.horizontalInfrared = kSigma * std::pow(293.15, 4);
    }
    return w;
}

// The roof's heat into the room in a steady state (W, cooling positive): its
// outside face at the sol-air balance of convection (4 + 4 v, v the wind at
// 3 m by the power law), long-wave to the sky (the roof sees only sky) and
// absorbed sun (0.6 of the global horizontal), against R 10 and an inside
// path of 0.4 m2 K/W (weak natural convection down from a warm ceiling, and
// radiation to the other faces, which pass it to the air by their own weak
// convection: 0.3-0.6).
double handRoofGain(const WeatherHour& w)
{
    const double v = w.windSpeed * std::pow(270.0 / 10.0, 0.14) * std::pow(3.0 / 270.0, 0.14);
    const double hc = 4.0 + 4.0 * v;
    const double sky = std::pow(w.horizontalInfrared / kSigma, 0.25) - 273.15;
    const double rt = 10.0 + 0.4, inside = 24.0;
    double ts = w.dryBulb;
    for (int k = 0; k < 20; ++k) {
        const double a = ts + 273.15, b = sky + 273.15;
        const double hr = 0.9 * kSigma * (a * a + b * b) * (a + b);
        ts = (hc * w.dryBulb + hr * sky + 0.6 * w.globalHorizontal + inside / rt) / (hc + hr + 1.0 / rt);
    }
    return 9.0 * (ts - inside) / rt;
}

TEST(DesignDay, PeaksMatchASteadyHandCalculationAndSizeTheSystems)
{
    const Building b = roofRoom();
    std::vector<std::pair<int, int>> calls;
    LoadsOptions options;
    options.beforeDay = [&](int day, int kind) {
        calls.emplace_back(day, kind);
        return false;
    };
    const LoadsResults r = simulateLoads(b, mildYear(), options);
    ASSERT_EQ(r.designDays.size(), 2u);

    // Progress: the design days first, with their own day kinds, then the year.
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[0], std::make_pair(202, kCoolingDesignKind));
    EXPECT_EQ(calls[1], std::make_pair(21, kHeatingDesignKind));
    EXPECT_EQ(calls[2].first, 1);

    // Cooling: the peak and its hour against the hand calculation hour by hour.
    const DesignDayResults& cool = r.designDays[0];
    ASSERT_EQ(cool.weather.size(), 24u);
    double handPeak = 0;
    int handHour = -1;
    for (int h = 0; h < 24; ++h)
        if (const double q = handRoofGain(cool.weather[std::size_t(h)]); q > handPeak) {
            handPeak = q;
            handHour = h;
        }
    const DesignDayResults::SpaceDay& room = cool.spaces.at(0);
    EXPECT_NEAR(room.peakCooling, handPeak, 0.05 * handPeak);
    EXPECT_NEAR(room.peakCoolingHour, handHour, 1);

    // Heating: a steady day without sun, the same load every hour.
    const DesignDayResults& heat = r.designDays[1];
    const double handHeating = -handRoofGain(heat.weather[0]);
    EXPECT_NEAR(heat.spaces.at(0).peakHeating, handHeating, 0.05 * handHeating);
    const auto [lo, hi] = std::ranges::minmax(heat.spaces.at(0).heatingLoad);
    EXPECT_LT(hi - lo, 0.01 * hi);

    // The mild year needs no cooling: the systems are sized from the design days.
    const SpaceResults& year = r.spaces.at(0);
    EXPECT_EQ(year.peakCooling, 0.0);
    EXPECT_DOUBLE_EQ(year.sizingCooling, room.peakCooling);
    EXPECT_DOUBLE_EQ(year.sizingHeating, std::max(year.peakHeating, heat.spaces.at(0).peakHeating));
    EXPECT_GT(year.sizingHeating, year.peakHeating);

    // The listing names each design day and its peaks.
    Listing listing("DESIGN");
    listLoads(listing, b, denver(), r);
    EXPECT_NE(listing.text().find("COOLING DESIGN DAY 1, 7/21, 1 day(s), clear sky"), std::string::npos);
    EXPECT_NE(listing.text().find("HEATING DESIGN DAY 1, 1/21, 1 day(s), no sun"), std::string::npos);
}

} // namespace
} // namespace zefsim::engine
