// Spaces that meet through a wall and an opening are solved together within
// the hour: heat one and its neighbour feels it in that same hour.
#include <sched.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Loads.h"

#include "CubeRoom.h"

namespace zefsim::engine {
namespace {

constexpr double kSigma = 5.670374419e-8;

WeatherYear coldStillYear()
{
    WeatherYear w;
    w.hours.resize(kHoursPerYear);
    for (std::size_t h = 0; h < w.hours.size(); ++h) {
        WeatherHour& x = w.hours[h];
        x.hour = int(h % 24) + 1;
        x.dryBulb = x.dewPoint = 0.0;
        x.pressure = 101325;
        x.horizontalInfrared = kSigma * std::pow(273.15, 4);
    }
    return w;
}

// A 3 x 3 x 3 m room: four walls and the roof to the outdoors (R 2, no
// mass), the floor on nothing (adiabatic).
Space room(const std::string& name)
{
    Construction faces;
    faces.layers = {{"insulation", 0, 0, 0, 0, 2.0}};
    return testing::cubeRoom(
        name, faces, [](int k) { return k == 5 ? Boundary::adiabatic : Boundary::outdoors; }, false);
}

// "WARM" floats and has a 2 kW convective gain in hour 12 of each day only;
// "HELD" is heated to 20 C. They share a light wall (R 0.2) and a 1 m2
// opening.
Building pair()
{
    Building b;
    Space warm = room("WARM"), held = room("HELD");
    Surface wall;
    wall.name = "party wall";
    wall.construction.layers = {{"board", 0, 0, 0, 0, 0.2}};
    wall.area = 9;
    wall.boundary = Boundary::adjacentSpace;
    wall.adjacentSpace = 1;
    wall.sunExposed = wall.windExposed = false;
    warm.surfaces.push_back(wall);
    wall.name = "party wall (from WARM)";
    wall.adjacentSpace = 0;
    held.surfaces.push_back(wall);
    warm.airOpenings = {{"hatch", 1, 1.0, 1.0}};
    held.airOpenings = {{"hatch", 0, 1.0, 1.0}};
    InternalGain heater;
    heater.name = "equipment";
    heater.power = 2000;
    heater.radiativeFraction = 0;
    heater.schedule = Schedule::constant(0.0);
    for (auto& day : heater.schedule.days)
        day[11] = 1.0;
    warm.gains = {heater};
    Thermostat t;
    t.heatingSetpoint = Schedule::constant(20.0);
    t.cooling = false;
    held.thermostat = t;
    b.spaces = {warm, held};
    return b;
}

TEST(Coupling, NeighbourFeelsTheHeatInTheSameHourAndTheBalancesClose)
{
    const LoadsResults r = simulateLoads(pair(), coldStillYear());
    const SpaceResults &warm = r.spaces[0], &held = r.spaces[1];
    const int day = 200 * 24; // hour 12 of a day is index day + 11
    // The warm room's air jumps in hour 12 and falls back after.
    EXPECT_GT(warm.airTemperature[day + 11], warm.airTemperature[day + 10] + 5.0);
    // The held room's heating drops in that same hour, not the hour after.
    const double before = held.heatingLoad[day + 10], during = held.heatingLoad[day + 11],
                 after = held.heatingLoad[day + 12];
    EXPECT_LT(during, before - 100.0) << before << " " << during << " " << after;
    EXPECT_LT(during, after);
    // Each room's year balances, and what one room's air gives the other takes.
    for (const SpaceResults& s : r.spaces)
        EXPECT_LT(std::fabs(s.balance.residual()), 0.01 * s.balance.grossFlow()) << s.name;
    EXPECT_NEAR(warm.balance.interzoneAir, -held.balance.interzoneAir, 1e-3 * std::fabs(held.balance.interzoneAir));
    // The air through the hatch, each hour, as the systems read it: the same
    // mass each way on both sides, naming the room on the other side.
    ASSERT_EQ(warm.openingAir.size(), 1u);
    ASSERT_EQ(held.openingAir.size(), 1u);
    EXPECT_EQ(warm.openingAir[0].otherSpace, 1u);
    EXPECT_EQ(held.openingAir[0].otherSpace, 0u);
    ASSERT_EQ(warm.openingAir[0].air.size(), warm.airTemperature.size());
    int differing = 0;
    for (std::size_t h = 0; h < warm.airTemperature.size(); ++h) {
        const float a = warm.openingAir[0].air[h], b = held.openingAir[0].air[h];
        differing += !(a > 0) || std::fabs(a - b) > 1e-5f * a;
    }
    EXPECT_EQ(differing, 0);
}

// A row of rooms, each sharing a wall and an opening with the next, some
// heated, some floating with gains: the same results to the last bit on one
// thread, on three (the spaces not shared out evenly) and on eight.
TEST(Coupling, ResultsDoNotDependOnTheNumberOfThreads)
{
    Building b;
    const int n = 8;
    for (int k = 0; k < n; ++k) {
        Space s = room("ROOM " + std::to_string(k));
        if (k % 3 == 0) {
            Thermostat t;
            t.heatingSetpoint = Schedule::constant(18.0 + k % 4);
            t.cooling = false;
            s.thermostat = t;
        } else {
            InternalGain g;
            g.name = "equipment";
            g.power = 300.0 * (k % 5 + 1);
            g.schedule = Schedule::constant(0.0);
            for (auto& day : g.schedule.days)
                day[std::size_t(k % 24)] = 1.0;
            s.gains = {g};
        }
        b.spaces.push_back(s);
    }
    for (int k = 0; k + 1 < n; ++k) {
        Surface wall;
        wall.construction.layers = {{"board", 0, 0, 0, 0, 1.0}};
        wall.area = 9;
        wall.boundary = Boundary::adjacentSpace;
        wall.sunExposed = wall.windExposed = false;
        wall.name = "wall " + std::to_string(k);
        wall.adjacentSpace = std::size_t(k + 1);
        b.spaces[std::size_t(k)].surfaces.push_back(wall);
        wall.adjacentSpace = std::size_t(k);
        b.spaces[std::size_t(k + 1)].surfaces.push_back(wall);
        b.spaces[std::size_t(k)].airOpenings.push_back({"door", std::size_t(k + 1), 0.5, 2.0});
        b.spaces[std::size_t(k + 1)].airOpenings.push_back({"door", std::size_t(k), 0.5, 2.0});
    }
    LoadsOptions one;
    one.threads = 1;
    const WeatherYear w = coldStillYear();
    const LoadsResults a = simulateLoads(b, w, one);
    for (const int threads : {3, 8}) {
        LoadsOptions many;
        many.threads = threads;
        many.minSpacesPerThread = 1;
        const LoadsResults c = simulateLoads(b, w, many);
        ASSERT_EQ(a.spaces.size(), c.spaces.size());
        for (std::size_t i = 0; i < a.spaces.size(); ++i) {
            EXPECT_EQ(a.spaces[i].airTemperature, c.spaces[i].airTemperature) << a.spaces[i].name << ", " << threads;
            EXPECT_EQ(a.spaces[i].heatingLoad, c.spaces[i].heatingLoad) << a.spaces[i].name << ", " << threads;
            EXPECT_EQ(a.spaces[i].balance.interzoneAir, c.spaces[i].balance.interzoneAir)
                << a.spaces[i].name << ", " << threads;
            EXPECT_EQ(a.spaces[i].humidityRatio, c.spaces[i].humidityRatio) << a.spaces[i].name << ", " << threads;
        }
        for (std::size_t h = 0; h < kHoursPerYear; h += 97)
            EXPECT_EQ(a.gainElectricity[h].equipment, c.gainElectricity[h].equipment) << threads;
    }
    // The hours kept in memory, not in the temporary file: the same hours and summaries.
    LoadsOptions inMemory = one;
    inMemory.hoursToScratch = false;
    const LoadsResults m = simulateLoads(b, w, inMemory);
    ASSERT_TRUE(a.spaces[0].coolingLoad.inScratch());
    ASSERT_FALSE(m.spaces[0].coolingLoad.inScratch());
    for (std::size_t i = 0; i < a.spaces.size(); ++i) {
        const SpaceResults &x = a.spaces[i], &y = m.spaces[i];
        EXPECT_EQ(x.airTemperature, y.airTemperature) << x.name;
        EXPECT_EQ(x.heatingLoad, y.heatingLoad) << x.name;
        EXPECT_EQ(x.coolingLoad, y.coolingLoad) << x.name;
        EXPECT_EQ(x.humidityRatio, y.humidityRatio) << x.name;
        EXPECT_EQ(x.latentGain, y.latentGain) << x.name;
        EXPECT_EQ(x.peakHeatingHour, y.peakHeatingHour) << x.name;
        EXPECT_EQ(x.minTemperatureHour, y.minTemperatureHour) << x.name;
        EXPECT_EQ(x.maxTemperatureHour, y.maxTemperatureHour) << x.name;
        EXPECT_EQ(x.meanTemperature, y.meanTemperature) << x.name;
    }

    // The same rooms apart (no walls or openings between them): each runs
    // its days on its own thread, with the same results on one and on eight.
    Building apart = b;
    for (Space& s : apart.spaces) {
        s.airOpenings.clear();
        std::erase_if(s.surfaces, [](const Surface& f) { return f.boundary == Boundary::adjacentSpace; });
    }
    LoadsOptions eight;
    eight.threads = 8;
    eight.minSpacesPerThread = 1;
    const LoadsResults d = simulateLoads(apart, w, one), e = simulateLoads(apart, w, eight);
    for (std::size_t i = 0; i < d.spaces.size(); ++i) {
        EXPECT_EQ(d.spaces[i].airTemperature, e.spaces[i].airTemperature) << d.spaces[i].name;
        EXPECT_EQ(d.spaces[i].heatingLoad, e.spaces[i].heatingLoad) << d.spaces[i].name;
        EXPECT_EQ(d.spaces[i].humidityRatio, e.spaces[i].humidityRatio) << d.spaces[i].name;
        EXPECT_EQ(d.spaces[i].balance.storedChange, e.spaces[i].balance.storedChange) << d.spaces[i].name;
    }
    for (std::size_t h = 0; h < kHoursPerYear; ++h)
        ASSERT_EQ(d.gainElectricity[h].equipment, e.gainElectricity[h].equipment) << h;
    // Each hour's electricity is that of its own hour's schedules.
    EXPECT_GT(d.gainElectricity[1].equipment, 0.0);
    EXPECT_NE(d.gainElectricity[1].equipment, d.gainElectricity[2].equipment);

    // The rooms with gains warm their heated neighbours: the row's heat flows close.
    double interzone = 0;
    for (const SpaceResults& s : a.spaces)
        interzone += s.balance.interzoneAir;
    EXPECT_LT(std::fabs(interzone), 1e-3 * std::fabs(a.spaces[1].balance.interzoneAir) + 1.0);
}

// Spaces of one construction and glass share their response factors and
// glazing tables in a run; spaces whose differ must keep their own. Each
// space, run with others alike and unlike, gives what it gives alone.
TEST(Coupling, SpacesKeepTheirOwnConstructionAndGlassAmongAlikeOnes)
{
    // A sunny, cold year: the glass's optics and the walls' response matter.
    WeatherYear w = coldStillYear();
    for (WeatherHour& x : w.hours)
        if (x.hour >= 9 && x.hour <= 16) {
            x.directNormal = 600;
            x.diffuseHorizontal = 100;
            x.globalHorizontal = 400;
        }
    const auto variant = [](const std::string& name, double wallFactor, double glassTransmittance) {
        Construction faces;
        faces.name = "wall";
        // Series of one steady conductance (the sums of x, y and z agree).
        const double k = wallFactor;
        const std::vector<double> face = {1.0 * k, -0.3 * k, -0.15 * k, -0.05 * k};
        faces.responseFactors = ResponseFactors{face, {0.2 * k, 0.1 * k, 0.15 * k, 0.05 * k}, face};
        Space s =
            testing::cubeRoom(name, faces, [](int k) { return k == 5 ? Boundary::adiabatic : Boundary::outdoors; });
        Window win;
        win.name = name + " window";
        win.surface = 2; // south
        win.area = 3;
        win.glass.name = "glass";
        win.glass.solarTransmittance = glassTransmittance;
        s.windows = {win};
        Thermostat t;
        t.heatingSetpoint = Schedule::constant(20.0);
        t.coolingSetpoint = Schedule::constant(24.0);
        s.thermostat = t;
        return s;
    };
    const std::vector<Space> spaces = {
        variant("A", 1.0, 0.86), variant("B", 1.5, 0.86), variant("C", 1.0, 0.5), variant("A AGAIN", 1.0, 0.86)};
    Building all;
    all.spaces = spaces;
    LoadsOptions one;
    one.threads = 1;
    const LoadsResults together = simulateLoads(all, w, one);
    for (std::size_t i = 0; i < spaces.size(); ++i) {
        Building alone;
        alone.spaces = {spaces[i]};
        const LoadsResults r = simulateLoads(alone, w, one);
        EXPECT_EQ(r.spaces[0].heatingLoad, together.spaces[i].heatingLoad) << spaces[i].name;
        EXPECT_EQ(r.spaces[0].coolingLoad, together.spaces[i].coolingLoad) << spaces[i].name;
    }
    // The variants differ from one another (so the comparison shows a mix-up).
    EXPECT_NE(together.spaces[0].annualHeating, together.spaces[1].annualHeating);
    EXPECT_NE(together.spaces[0].annualCooling, together.spaces[2].annualCooling);
    EXPECT_EQ(together.spaces[0].annualHeating, together.spaces[3].annualHeating);
}

// The default thread count is the processors the process may run on: a
// thread held to one processor (as taskset or a batch scheduler holds a
// process) counts one, whatever the machine has.
TEST(Coupling, DefaultThreadsFollowTheAllowedProcessors)
{
    EXPECT_GE(allowedProcessorCount(), 1);
    int counted = -1;
    bool pinned = false;
    std::thread held([&] {
        cpu_set_t all;
        CPU_ZERO(&all);
        if (sched_getaffinity(0, sizeof all, &all) != 0)
            return;
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &all)) {
                CPU_SET(cpu, &one);
                break;
            }
        pinned = sched_setaffinity(0, sizeof one, &one) == 0;
        counted = allowedProcessorCount();
    });
    held.join();
    ASSERT_TRUE(pinned);
    EXPECT_EQ(counted, 1);
}

} // namespace
} // namespace zefsim::engine
