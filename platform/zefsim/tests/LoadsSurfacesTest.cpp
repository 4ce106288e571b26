// Doors, walls between spaces, glass given by its shading coefficient and
// holidays, each against a case worked by hand.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>
#include <stdexcept>

#include <gtest/gtest.h>

#include "engine/Glazing.h"
#include "engine/Loads.h"
#include "engine/StdBuilding.h"

#include "CubeRoom.h"

namespace zefsim::engine {
namespace {

constexpr double kSigma = 5.670374419e-8;

// A year of still, dark weather at one temperature; the sky as warm as the air.
WeatherYear steadyWeather(double temperature)
{
    WeatherYear w;
    w.hours.resize(kHoursPerYear);
    for (std::size_t h = 0; h < w.hours.size(); ++h) {
        WeatherHour& x = w.hours[h];
        x.hour = int(h % 24) + 1;
        x.dryBulb = x.dewPoint = temperature;
        x.pressure = 101325;
        x.horizontalInfrared = kSigma * std::pow(temperature + 273.15, 4);
    }
    return w;
}

// A construction of resistance `r` (m2 K/W) behind 1 cm of light plaster.
Construction resistive(double r)
{
    Construction c;
    c.name = "R" + std::to_string(r);
    Material plaster{"plaster", 0.01, 0.5, 800, 1000, 0};
    Material insulation{"insulation", 0, 0, 0, 0, r};
    c.layers = {insulation, plaster};
    return c;
}

// A 3 x 3 x 3 m room whose six faces let no heat out, at a fixed temperature.
Space closedRoom(const std::string& name, double setpoint)
{
    Space s = testing::cubeRoom(name, resistive(1.0), [](int) { return Boundary::adiabatic; });
    Thermostat t;
    t.heatingSetpoint = t.coolingSetpoint = Schedule::constant(setpoint);
    s.thermostat = t;
    return s;
}

double lastDayMean(const std::vector<double>& v) { return std::accumulate(v.end() - 24, v.end(), 0.0) / 24.0; }

// Still air on both faces: outside about 4 W/(m2 K) of convection and
// 4.6 of radiation; inside natural convection at a face only a little
// colder than the air (about 1.3 W/(m2 K)) and radiation to faces nearly as
// warm; beyond an interior wall the still-air film of 8.29: films of
// 0.1-0.5 m2 K/W in all beside the wall's own 10.
constexpr double kWall = 10.0, kFilmsLow = 0.1, kFilmsHigh = 0.5;

// A 2 m2 door of R 10 in a closed room held at 20 C, 0 C outdoors: the heat
// the room needs is the door's conduction, 2 x 20 / (10 + films).
TEST(Door, ConductsAtSteadyStateAsWorkedByHand)
{
    Building b;
    b.year = 2025;
    Space room = closedRoom("room", 20.0);
    Surface door;
    door.name = "door";
    door.construction = resistive(kWall);
    door.area = 2.0;
    door.tilt = 90;
    door.azimuth = 180;
    door.sunExposed = door.windExposed = false;
    room.surfaces.push_back(door);
    b.spaces.push_back(room);
    const LoadsResults r = simulateLoads(b, steadyWeather(0.0));
    const double q = lastDayMean(r.spaces[0].heatingLoad);
    EXPECT_LT(q, 2.0 * 20.0 / (kWall + kFilmsLow));
    EXPECT_GT(q, 2.0 * 20.0 / (kWall + kFilmsHigh));
    EXPECT_NEAR(lastDayMean(r.spaces[0].coolingLoad), 0.0, 1e-9);
}

// A 10 m2 wall of R 10 between a room held at 30 C and one held at 10 C,
// everything else closed: the warm room's heating is the cold room's
// cooling, 10 x 20 / (10 + films) each (within 1 %: each room sees its own
// copy of the wall, with its own inside film).
TEST(InteriorWall, CarriesHeatBetweenTwoFixedTemperatures)
{
    Building b;
    b.year = 2025;
    b.spaces = {closedRoom("warm", 30.0), closedRoom("cold", 10.0)};
    Surface wall;
    wall.name = "partition";
    wall.construction = resistive(kWall);
    wall.area = 10.0;
    wall.boundary = Boundary::adjacentSpace;
    wall.sunExposed = wall.windExposed = false;
    wall.adjacentSpace = 1;
    b.spaces[0].surfaces.push_back(wall);
    wall.adjacentSpace = 0;
    std::reverse(wall.construction.layers.begin(), wall.construction.layers.end()); // seen from the other side
    b.spaces[1].surfaces.push_back(wall);
    const LoadsResults r = simulateLoads(b, steadyWeather(20.0));
    const double heating = lastDayMean(r.spaces[0].heatingLoad), cooling = lastDayMean(r.spaces[1].coolingLoad);
    EXPECT_LT(heating, 10.0 * 20.0 / (kWall + kFilmsLow));
    EXPECT_GT(heating, 10.0 * 20.0 / (kWall + kFilmsHigh));
    EXPECT_NEAR(cooling, heating, 1e-2 * heating);
    EXPECT_NEAR(lastDayMean(r.spaces[0].coolingLoad) + lastDayMean(r.spaces[1].heatingLoad), 0.0, 1e-9);

    // A wall facing its own space, or none, is refused.
    b.spaces[0].surfaces.back().adjacentSpace = 0;
    EXPECT_THROW(simulateLoads(b, steadyWeather(20.0)), std::invalid_argument);
}

// Two closed rooms joined by a 2 m2 opening 2 m high (an AIR wall): one
// held at 20 C, the other free with 1 kW of gains. In the steady state the
// kilowatt crosses the opening and is the held room's cooling, and the free
// room is warmer by dT with rho cp (Cd / 3) A sqrt(g H dT / T) dT = 1 kW,
// Cd = 0.6: dT = (1000 / (1.2 x 1006 x 0.2 x 2 x sqrt(9.81 x 2 / 295)))^(2/3),
// about 4 K. Both balances close.
TEST(AirWall, OpeningCarriesTheGainsOfOneRoomToTheOther)
{
    Building b;
    b.year = 2025;
    b.spaces = {closedRoom("held", 20.0), closedRoom("free", 20.0)};
    b.spaces[1].thermostat.reset();
    b.spaces[1].gains = {InternalGain{"equipment", 1000.0, 0.0, Schedule::constant(1.0)}};
    b.spaces[0].airOpenings = {AirOpening{"opening", 1, 2.0, 2.0}};
    b.spaces[1].airOpenings = {AirOpening{"opening", 0, 2.0, 2.0}};
    const LoadsResults r = simulateLoads(b, steadyWeather(20.0));
    EXPECT_NEAR(lastDayMean(r.spaces[0].coolingLoad), 1000.0, 10.0);
    const double dt = std::pow(1000.0 / (1.2 * 1006 * 0.2 * 2 * std::sqrt(9.81 * 2 / 295.0)), 2.0 / 3.0);
    EXPECT_NEAR(lastDayMean(r.spaces[1].airTemperature) - 20.0, dt, 0.15 * dt);
    for (const SpaceResults& s : r.spaces) {
        EXPECT_LT(std::abs(s.balance.residual()), 0.01 * s.balance.grossFlow()) << s.name;
        EXPECT_NE(s.balance.interzoneAir, 0) << s.name;
    }
    // An opening on its own space is refused.
    b.spaces[0].airOpenings[0].otherSpace = 0;
    EXPECT_THROW(simulateLoads(b, steadyWeather(20.0)), std::invalid_argument);
}

// A closed room held at 20 C whose faces let no heat out, with 500 W of
// gains 60 % radiant and 100 W wholly convective: in the steady state every
// watt of them, radiant or convective, is the room's cooling.
TEST(InternalGains, EveryWattOfTheGainsIsTheCoolingOfAClosedRoom)
{
    Building b;
    b.year = 2025;
    b.spaces = {closedRoom("room", 20.0)};
    InternalGain people;
    people.name = "people";
    people.power = 500.0;
    people.radiativeFraction = 0.6;
    InternalGain fans;
    fans.name = "fans";
    fans.power = 100.0;
    fans.radiativeFraction = 0.0;
    b.spaces[0].gains = {people, fans};
    const LoadsResults r = simulateLoads(b, steadyWeather(20.0));
    EXPECT_NEAR(lastDayMean(r.spaces[0].coolingLoad), 600.0, 0.1);
    EXPECT_NEAR(lastDayMean(r.spaces[0].heatingLoad), 0.0, 1e-9);
    EXPECT_NEAR(lastDayMean(r.spaces[0].airTemperature), 20.0, 1e-6);
}

// Natural convection alone at the inside faces: a room held at 20 C whose
// four walls (R 0.5 behind the plaster, 0.52 in all) have their outside face
// at 0 C, floor and ceiling closed, and faces that radiate next to nothing.
// Each wall carries q = 1.31 dT^(4/3) = (20 - dT) / 0.52 W/m2 (Walton's
// vertical correlation, dT the air-to-face difference), solved here.
TEST(InsideConvection, WallsLoseByNaturalConvectionAsWorkedByHand)
{
    Building b;
    b.year = 2025;
    b.spaces = {closedRoom("room", 20.0)};
    for (Surface& f : b.spaces[0].surfaces) {
        f.insideEmissivity = 1e-9;
        if (f.tilt == 90) {
            f.construction = resistive(0.5);
            f.boundary = Boundary::constantTemperature;
            f.boundaryTemperature = 0.0;
        }
    }
    const LoadsResults r = simulateLoads(b, steadyWeather(20.0));
    const double resistance = 0.5 + 0.01 / 0.5;
    double lo = 0.0, hi = 20.0; // the air-to-face difference
    for (int k = 0; k < 200; ++k) {
        const double dt = 0.5 * (lo + hi);
        (1.31 * std::pow(dt, 4.0 / 3.0) > (20.0 - dt) / resistance ? hi : lo) = dt;
    }
    const double perWall = 9.0 * (20.0 - lo) / resistance;
    EXPECT_NEAR(lastDayMean(r.spaces[0].heatingLoad), 4.0 * perWall, 2e-3 * 4.0 * perWall);
}

// The shading coefficient scales the reference clear glass: at normal
// incidence it transmits 0.86 and absorbs 0.06, of which the fraction
// hi / (hi + ho) = 8.29 / 42.29 = 0.196 flows in: SHGC 0.872 x SC.
TEST(ShadingCoefficientGlass, NormalIncidenceIsTheReferenceGlassScaled)
{
    for (double sc : {1.0, 0.94, 0.5}) {
        const GlazingTable g = shadingCoefficientGlazing(sc);
        const StackOptics n = g.at(1.0);
        EXPECT_NEAR(n.transmittance, 0.86 * sc, 1e-3) << sc;
        EXPECT_NEAR(n.absorbed[0] + n.absorbed[1], 0.06 * sc, 1e-3) << sc;
        const double inward = kRatedInsideFilm / (kRatedInsideFilm + kRatedOutsideFilm);
        EXPECT_NEAR(n.transmittance + inward * (n.absorbed[0] + n.absorbed[1]), 0.872 * sc, 2e-3) << sc;
        // Less at a slant, nothing at grazing incidence.
        EXPECT_LT(g.at(std::cos(60 * std::numbers::pi / 180)).transmittance, n.transmittance);
        EXPECT_NEAR(g.at(0.0).transmittance, 0.0, 1e-6);
    }
    // U 1 Btu/(h ft2 F) = 5.678 W/(m2 K): 1/5.678 - 1/34 - 1/8.29 = 0.0261 m2 K/W of glass.
    EXPECT_NEAR(shadingCoefficientGlassResistance(5.678263), 0.17611 - 0.02941 - 0.12063, 1e-4);
    EXPECT_NEAR(shadingCoefficientGlassResistance(50.0), 0.003, 1e-12); // never below 3 mm of glass
}

// 2025: New Year Wednesday 1 Jan, MLK 20 Jan, Washington 17 Feb, Memorial
// 26 May, Juneteenth Thursday 19 Jun, Independence Friday 4 Jul, Labor 1
// Sep, Columbus 13 Oct, Veterans Tuesday 11 Nov, Thanksgiving 27 Nov,
// Christmas Thursday 25 Dec. 2021: 4 Jul a Sunday (kept 5 Jul), 25 Dec a
// Saturday (kept 24 Dec), and 1 Jan 2022 a Saturday kept on 31 Dec 2021.
TEST(Holidays, OfficialUsDatesAsWorkedByHand)
{
    EXPECT_EQ(officialUsHolidays(2025), (std::vector<int>{1, 20, 48, 146, 170, 185, 244, 286, 315, 331, 359}));
    const std::vector<int> y2021 = officialUsHolidays(2021);
    for (int day : {186, 358, 365})
        EXPECT_NE(std::ranges::find(y2021, day), y2021.end()) << day;
    EXPECT_EQ(std::ranges::find(y2021, 185), y2021.end());
    EXPECT_EQ(officialUsHolidays(1980).size(), 9u); // before MLK Day and Juneteenth
    EXPECT_EQ(engineDayOfYear(12, 31), 365);
    EXPECT_EQ(engineDayOfYear(2, 29), 0);
}

// A gain that runs on holidays only heats the room on 4 July (a Friday) and
// on no other day of that week.
TEST(Holidays, AHolidayTakesTheHolidaySchedule)
{
    Building b;
    b.year = 2025;
    b.holidays = {185};
    Space room = closedRoom("room", 20.0);
    InternalGain g;
    g.name = "holiday gain";
    g.power = 1000;
    g.radiativeFraction = 0;
    g.schedule = Schedule::constant(0.0);
    g.schedule.days[kHolidayKind].fill(1.0);
    room.gains.push_back(g);
    b.spaces.push_back(room);
    std::vector<int> kinds(366, -1);
    LoadsOptions o;
    o.beforeDay = [&](int day, int kind) {
        kinds[std::size_t(day)] = kind;
        return false;
    };
    const LoadsResults r = simulateLoads(b, steadyWeather(20.0), o);
    EXPECT_EQ(kinds[185], kHolidayKind);
    EXPECT_EQ(kinds[184], 4); // Thursday
    EXPECT_EQ(kinds[186], 6); // Saturday
    auto dayCooling = [&](int day) {
        const auto& c = r.spaces[0].coolingLoad;
        return std::accumulate(c.begin() + (day - 1) * 24, c.begin() + day * 24, 0.0);
    };
    EXPECT_NEAR(dayCooling(185), 24 * 1000.0, 0.05 * 24 * 1000.0);
    EXPECT_LT(dayCooling(184), 1.0);
    EXPECT_LT(dayCooling(187), 0.1 * 24 * 1000.0); // only what the walls stored comes back
}

} // namespace
} // namespace zefsim::engine
