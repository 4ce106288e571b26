// Daylighting: daylight factors against hand figures, the split of the
// light inside, the dimming controls against a table, glare, and a year of a
// daylit room against the same room without daylighting.
#include <cmath>
#include <filesystem>
#include <numbers>
#include <numeric>
#include <stdexcept>

#include <gtest/gtest.h>

#include "engine/Daylighting.h"
#include "engine/Loads.h"
#include "engine/LoadsReports.h"
#include "engine/Weather.h"

#include "CubeRoom.h"

namespace zefsim::engine {
namespace {

constexpr double kPiValue = std::numbers::pi;

// A vertical window W wide and H high in the plane y = 0, facing -y, its
// sill on the work plane z = 0; the point D inside, in front of its corner.
struct UniformCase
{
    double w, h, d;
};

// The configuration factor of a horizontal element to a vertical rectangle
// whose lower edge lies in the element's plane, the element in front of one
// corner (Siegel and Howell, Thermal Radiation Heat Transfer, catalogue of
// factors): F = (atan(W/D) - D/sqrt(D2 + H2) atan(W/sqrt(D2 + H2))) / 2 pi.
// Under a sky of uniform luminance it is the daylight factor.
TEST(Daylighting, UniformSkyFactorIsTheConfigurationFactor)
{
    for (const UniformCase c : {UniformCase{2, 1.5, 2}, UniformCase{1, 1, 3}, UniformCase{3, 2, 1}}) {
        const std::vector<Vector3> window = {{0, 0, 0}, {c.w, 0, 0}, {c.w, 0, c.h}, {0, 0, c.h}};
        const double s = std::sqrt(c.d * c.d + c.h * c.h);
        const double hand = (std::atan(c.w / c.d) - c.d / s * std::atan(c.w / s)) / (2 * kPiValue);
        const double df = skyDaylightFactor({0, c.d, 0}, window, {0, -1, 0}, SkyDistribution::uniform);
        EXPECT_NEAR(df, hand, 0.01 * hand) << c.w << " x " << c.h << " at " << c.d;
    }
}

// Overcast sky: a small window at a known distance and altitude, by hand
// L / E_h sin(alt) area cos(incidence) / d2 with L / E_h = 9 (1 + 2 sin alt)
// / (21 pi); the ratios of vertical and horizontal illuminance (CIE
// overcast: 0.396; uniform: 0.5); a point below the sill sees no sky.
TEST(Daylighting, OvercastSkyFactorAndPlaneRatiosAgainstHandFigures)
{
    const double d = 5, alt = 30 * kPiValue / 180, y = -d * std::cos(alt), z = d * std::sin(alt);
    const std::vector<Vector3> small = {
        {-0.05, y, z - 0.05}, {0.05, y, z - 0.05}, {0.05, y, z + 0.05}, {-0.05, y, z + 0.05}};
    const double hand = 9 * (1 + 2 * std::sin(alt)) / (21 * kPiValue) * std::sin(alt) * 0.01 * std::cos(alt) / (d * d);
    EXPECT_NEAR(skyDaylightFactor({0, 0, 0}, small, {0, -1, 0}, SkyDistribution::cieOvercast), hand, 0.01 * hand);
    EXPECT_NEAR(planeSkyRatio({0, -1, 0}, SkyDistribution::cieOvercast), 0.396, 0.002);
    EXPECT_NEAR(planeSkyRatio({0, -1, 0}, SkyDistribution::uniform), 0.5, 0.002);
    EXPECT_NEAR(planeSkyRatio({0, 0, 1}, SkyDistribution::cieOvercast), 1.0, 1e-9);
    const std::vector<Vector3> high = {{0, 0, 1}, {1, 0, 1}, {1, 0, 2}, {0, 0, 2}};
    EXPECT_EQ(skyDaylightFactor({0.5, 1, 3}, high, {0, -1, 0}, SkyDistribution::cieOvercast), 0.0);
    // Seen from outside the wall the window gives nothing.
    EXPECT_EQ(skyDaylightFactor({0.5, -1, 0}, high, {0, -1, 0}, SkyDistribution::cieOvercast), 0.0);
}

DaylightModel::Window openWindow(std::vector<Vector3> polygon, double area)
{
    return {"W", std::move(polygon), {0, -1, 0}, area, 1.0, {}};
}

// One window under an overcast sky: the point's illuminance is its daylight
// factor times the sky's horizontal illuminance (the window's vertical
// illuminance over 0.396) times the glass, plus the internally reflected
// light, here by hand: F Rfw / (A (1 - R)).
TEST(Daylighting, OneWindowUnderOvercastSkySplitsIntoSkyAndReflectedLight)
{
    Daylighting d;
    d.points = {{{1, 2, 0.8}, 1, 500, LightControl::continuous}};
    const std::vector<Vector3> poly = {{0, 0, 0.8}, {2, 0, 0.8}, {2, 0, 2.3}, {0, 0, 2.3}};
    const double df = skyDaylightFactor(d.points[0].position, poly, {0, -1, 0}, SkyDistribution::cieOvercast);
    const double vertical = 80; // W/m2 of sky diffuse on the window
    const WindowLight light{vertical, 0, 0, 0, 0.8};
    double lux = 0, glare = 0;

    const DaylightModel dark(d, {openWindow(poly, 3)}, {});
    dark.hour(std::span(&light, 1), std::span(&lux, 1), glare);
    const double horizontal = kSkyEfficacy * vertical / 0.396;
    EXPECT_NEAR(lux, df * horizontal * 0.8, 0.01 * lux);
    EXPECT_GT(df, 0.02); // a sensible daylight factor 2 m from a 3 m2 window
    EXPECT_LT(df, 0.10);

    DaylightModel::Room room{50, 0.3, 50, 0.7, 3};
    const DaylightModel lit(d, {openWindow(poly, 3)}, room);
    double withRoom = 0;
    lit.hour(std::span(&light, 1), std::span(&withRoom, 1), glare);
    const double flux = 3 * 0.8 * kSkyEfficacy * vertical;
    const double mean = (50 * 0.3 + 50 * 0.7) / 103.0;
    EXPECT_NEAR(withRoom - lux, flux * 0.3 / (103 * (1 - mean)), 1e-6 * withRoom);
}

struct ControlCase
{
    LightControl control;
    int steps;
    double probability, daylight, power;
};

// Set point 500 lux, least power 0.3 at least light 0.2.
TEST(Daylighting, DimmingControlsAgainstATable)
{
    const ControlCase cases[] = {
        {LightControl::continuous, 1, 1, 0, 1.0},
        {LightControl::continuous, 1, 1, 250, 0.3 + 0.3 * 0.7 / 0.8},
        {LightControl::continuous, 1, 1, 450, 0.3},
        {LightControl::continuous, 1, 1, 900, 0.3},
        {LightControl::continuousOff, 1, 1, 250, 0.3 + 0.3 * 0.7 / 0.8},
        {LightControl::continuousOff, 1, 1, 450, 0.0},
        {LightControl::continuousOff, 1, 1, 900, 0.0},
        {LightControl::stepped, 3, 1, 0, 1.0},
        {LightControl::stepped, 3, 1, 250, 2.0 / 3},
        {LightControl::stepped, 3, 1, 400, 1.0 / 3},
        {LightControl::stepped, 3, 1, 500, 0.0},
        {LightControl::stepped, 1, 1, 499, 1.0},
        {LightControl::stepped, 2, 0.5, 600, 0.5},
    };
    for (const ControlCase& c : cases) {
        Daylighting d;
        d.steps = c.steps;
        d.stepProbability = c.probability;
        EXPECT_NEAR(lightingPowerFraction(d, c.control, 500, c.daylight), c.power, 1e-12)
            << int(c.control) << " steps " << c.steps << " at " << c.daylight << " lux";
    }
    // Two points control 60 % and 30 % of the lights: the rest stays on.
    Daylighting d;
    d.points = {{{}, 0.6, 500, LightControl::continuousOff}, {{}, 0.3, 500, LightControl::continuous}};
    const double lux[] = {900, 250};
    EXPECT_NEAR(spaceLightingFraction(d, lux), 1 - 0.6 - 0.3 * (1 - 0.5625), 1e-12);
}

// The glare index rises with the window's luminance, falls with the
// background's, and a window behind the eye gives none; a space's glare is
// its worst point's.
TEST(Daylighting, GlareIndexFollowsLuminanceAndLineOfSight)
{
    const std::vector<Vector3> poly = {{0, 0, 0.5}, {2, 0, 0.5}, {2, 0, 2.5}, {0, 0, 2.5}};
    const Vector3 eye{1, 2, 1.2};
    const GlareView ahead = glareView(eye, poly, {0, -1, 0}, 180); // looking south, at the window
    const GlareView side = glareView(eye, poly, {0, -1, 0}, 90);
    const GlareView behind = glareView(eye, poly, {0, -1, 0}, 0);
    EXPECT_GT(ahead.weighted, side.weighted);
    EXPECT_LT(ahead.weighted, ahead.solidAngle); // the position index is 1 or more
    EXPECT_EQ(behind.solidAngle, 0.0);
    EXPECT_DOUBLE_EQ(guthPositionIndex(0, 0), 1.0);
    const auto dgi = [&](double lw, double lb, const GlareView& v) {
        const GlareSource s{lw, v};
        return daylightGlareIndex(std::span(&s, 1), lb);
    };
    EXPECT_GT(dgi(5000, 100, ahead), dgi(1000, 100, ahead));
    EXPECT_GT(dgi(5000, 100, ahead), dgi(5000, 400, ahead));
    EXPECT_GT(dgi(5000, 100, ahead), 20); // a bright sky filling the view: intolerable
    EXPECT_EQ(dgi(5000, 100, behind), 0.0);
    EXPECT_EQ(dgi(0, 0, ahead), 0.0);

    // A space's glare is the larger of its points': a point near the window
    // counts though the first is far from it.
    const auto spaceGlare = [&](std::vector<Vector3> at) {
        Daylighting d;
        for (const Vector3& p : at)
            d.points.push_back({p, 0.5, 500, LightControl::continuous});
        d.viewAzimuth = 180;
        const DaylightModel m(d, {openWindow(poly, 4)}, {100, 0.3, 100, 0.7, 4});
        const WindowLight light{200, 50, 0, 0, 0.8};
        std::vector<double> lux(at.size());
        double glare = 0;
        m.hour(std::span(&light, 1), lux, glare);
        return glare;
    };
    const Vector3 far{1, 8, 1.2}, near{1, 1, 1.2};
    EXPECT_GT(spaceGlare({near}), spaceGlare({far}));
    EXPECT_DOUBLE_EQ(spaceGlare({far, near}), spaceGlare({near}));
}

// A 3 m cube office with a 2 x 1.5 m south window, lit all day.
Space office(bool daylit)
{
    Construction c;
    c.layers = {{"board", 0.1, 0.2, 800, 1000, 0}};
    Space s = testing::cubeRoom("OFFICE", c, [](int k) { return k == 5 ? Boundary::adiabatic : Boundary::outdoors; });
    Window w;
    w.name = "SOUTH";
    w.surface = 2; // azimuth 180, the plane y = 0
    w.area = 3;
    w.polygon = {{0.5, 0, 0.9}, {2.5, 0, 0.9}, {2.5, 0, 2.4}, {0.5, 0, 2.4}};
    w.glass.visibleTransmittance = 0.78;
    s.windows = {w};
    InternalGain lights;
    lights.name = "lights";
    lights.power = 150;
    Schedule day = Schedule::constant(0.05);
    for (auto& kind : day.days)
        for (int h = 8; h <= 18; ++h)
            kind[std::size_t(h - 1)] = 1.0;
    lights.schedule = day;
    s.gains = {lights};
    Thermostat t;
    t.heatingSetpoint = Schedule::constant(20);
    t.coolingSetpoint = Schedule::constant(24);
    s.thermostat = t;
    if (daylit) {
        Daylighting d;
        d.points = {{{1.5, 1.5, 0.8}, 1.0, 500, LightControl::continuous}};
        d.viewAzimuth = 90;
        s.daylighting = d;
    }
    return s;
}

const WeatherYear& boston()
{
    static const WeatherYear w =
        readEpw(std::filesystem::path(TALVANE_WEATHER_DIR) / "USA_MA_Boston-Logan.Intl.AP.725090_TMY3.epw");
    return w;
}

double lightsEnergy(const LoadsResults& r)
{
    return std::accumulate(r.gainElectricity.begin(), r.gainElectricity.end(), 0.0,
        [](double sum, const GainElectricity& e) { return sum + e.lights; });
}

void expectBalanceCloses(const SpaceResults& s)
{
    EXPECT_LT(std::fabs(s.balance.residual()), 0.01 * s.balance.grossFlow()) << s.name;
}

// A year: the lights draw less by what the daylight saved, the lighting
// heat falls with them (cooling down, heating up), and the balance closes.
TEST(Daylighting, YearOfADaylitOfficeSavesLightingAndCooling)
{
    Building plain, daylit;
    plain.spaces = {office(false)};
    daylit.spaces = {office(true)};
    const LoadsResults a = simulateLoads(plain, boston()), b = simulateLoads(daylit, boston());
    const double saved = std::accumulate(b.spaces[0].lightingSaved.begin(), b.spaces[0].lightingSaved.end(), 0.0);
    EXPECT_GT(saved, 0.3 * lightsEnergy(a)); // a south window lights most of a 3 m room's day
    EXPECT_NEAR(lightsEnergy(a) - lightsEnergy(b), saved, 1e-6 * saved);
    EXPECT_NEAR(a.spaces[0].balance.internalGains - b.spaces[0].balance.internalGains, saved, 1e-6 * saved);
    EXPECT_LT(b.spaces[0].annualCooling, a.spaces[0].annualCooling);
    EXPECT_GT(b.spaces[0].annualHeating, a.spaces[0].annualHeating);
    // Summer's long days save more than winter's.
    EXPECT_GT(b.spaces[0].lightingSaved[5], b.spaces[0].lightingSaved[11]);
    expectBalanceCloses(b.spaces[0]);
    // The listing names the saving, and by month; a room without daylighting lists none.
    Listing listing("daylit office");
    listLoads(listing, daylit, boston().site, b);
    const std::string text = listing.text();
    const std::size_t at = text.find("Lighting saved by daylight");
    ASSERT_NE(at, std::string::npos);
    EXPECT_NE(text.find(std::to_string(int(saved / 1e3)), at), std::string::npos);
    EXPECT_NE(text.find("by month (kWh)", at), std::string::npos);
    Listing plainListing("plain office");
    listLoads(plainListing, plain, boston().site, a);
    EXPECT_EQ(plainListing.text().find("Lighting saved"), std::string::npos);
}

// Glare above the limit draws the window's shades (their schedule's factor)
// though the sun alone would not; a glass switched by daylight level darkens
// in the bright hours. Both let in less sun and save less lighting.
TEST(Daylighting, GlareDrawsShadesAndDaylightSwitchesGlass)
{
    Building base;
    base.spaces = {office(true)};
    base.spaces[0].windows[0].shadingMultiplier = Schedule::constant(0.3);
    base.spaces[0].windows[0].maxSolar = Schedule::constant(1e6); // the sun never draws them
    Building glare = base;
    glare.spaces[0].daylighting->maxGlare = 10;
    glare.spaces[0].daylighting->viewAzimuth = 180; // facing the window
    Building switched;
    switched.spaces = {office(true)};
    Window& w = switched.spaces[0].windows[0];
    GlassType dark;
    dark.solarTransmittance = 0.3;
    dark.visibleTransmittance = 0.2;
    w.switched = dark;
    w.switchControl = Window::SwitchControl::daylightLevel;
    w.switchLow = 1000;
    w.switchHigh = 3000;
    Building clear;
    clear.spaces = {office(true)};

    const LoadsResults r0 = simulateLoads(base, boston()), r1 = simulateLoads(glare, boston());
    EXPECT_LT(r1.spaces[0].balance.solarEntering, 0.9 * r0.spaces[0].balance.solarEntering);
    EXPECT_LT(r1.spaces[0].lightingSaved[6], r0.spaces[0].lightingSaved[6]);
    expectBalanceCloses(r1.spaces[0]);

    const LoadsResults r2 = simulateLoads(clear, boston()), r3 = simulateLoads(switched, boston());
    // The dark glass absorbs more in its panes, but transmits less: less cooling.
    EXPECT_LT(r3.spaces[0].annualCooling, 0.95 * r2.spaces[0].annualCooling);
    EXPECT_LE(r3.spaces[0].lightingSaved[6], r2.spaces[0].lightingSaved[6]); // switched above the set point
    expectBalanceCloses(r3.spaces[0]);
}

// Each space keeps its own daylight state: spread over threads, the
// results are the same to the bit.
TEST(Daylighting, ResultsDoNotDependOnThreads)
{
    Building b;
    for (int k = 0; k < 4; ++k) {
        Space s = office(true);
        s.name += " " + std::to_string(k);
        s.daylighting->points[0].setPoint = 300 + 100 * k;
        s.daylighting->maxGlare = 18;
        s.windows[0].shadingMultiplier = Schedule::constant(0.5);
        b.spaces.push_back(s);
    }
    LoadsOptions one, four;
    one.threads = 1;
    four.threads = 4;
    four.minSpacesPerThread = 1;
    const LoadsResults a = simulateLoads(b, boston(), one), c = simulateLoads(b, boston(), four);
    for (std::size_t k = 0; k < b.spaces.size(); ++k) {
        EXPECT_EQ(a.spaces[k].lightingSaved, c.spaces[k].lightingSaved);
        EXPECT_EQ(a.spaces[k].coolingLoad, c.spaces[k].coolingLoad);
    }
}

TEST(Daylighting, BadInputFailsByName)
{
    Building b;
    b.spaces = {office(false)};
    b.spaces[0].windows[0].switched = GlassType{};
    b.spaces[0].windows[0].switchControl = Window::SwitchControl::glare;
    EXPECT_THROW(simulateLoads(b, boston()), std::invalid_argument); // switched by glare without daylighting
    Building noPolygon;
    noPolygon.spaces = {office(true)};
    noPolygon.spaces[0].windows[0].polygon.clear();
    try {
        simulateLoads(noPolygon, boston());
        FAIL() << "a daylit window without a polygon ran";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("SOUTH"), std::string::npos) << e.what();
    }
    Building noPoint;
    noPoint.spaces = {office(true)};
    noPoint.spaces[0].daylighting->points.clear();
    EXPECT_THROW(simulateLoads(noPoint, boston()), std::invalid_argument);
}

} // namespace
} // namespace zefsim::engine
