// The systems' controls: the thermostat's throttling range, the outdoor reset
// of a supply temperature, the fan schedule with and without night cycling
// on a packaged unit, a VAV system and a zonal one, and a zone that floats
// while its system is off.
#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Hvac.h"
#include "engine/Loads.h"
#include "engine/Psychrometrics.h"
#include "engine/SystemControls.h"
#include "engine/VavSystem.h"

#include "CubeRoom.h"
#include "HvacFixtures.h"

namespace zefsim::engine {
namespace {

using namespace fixtures;

WeatherYear weatherOf(const std::vector<double>& dryBulbs) { return weatherHours(dryBulbs, 5.0); }

// Zones with a load an hour each (W, cooling positive) at 22 C.
LoadsResults zones(const std::vector<std::vector<double>>& loads)
{
    LoadsResults r;
    for (const auto& zoneLoads : loads) {
        SpaceResults& s = r.spaces.emplace_back();
        s.name = "Z" + std::to_string(r.spaces.size());
        for (double l : zoneLoads) {
            s.coolingLoad.push_back(std::max(0.0, l));
            s.heatingLoad.push_back(std::max(0.0, -l));
        }
        s.airTemperature.assign(zoneLoads.size(), 22.0);
    }
    return r;
}

Thermostat thermostat(Thermostat::Action action, double range, double heating, double cooling)
{
    Thermostat t;
    t.heatingSetpoint = Schedule::constant(20.0);
    t.coolingSetpoint = Schedule::constant(25.0);
    t.action = action;
    t.throttlingRange = range;
    t.heatingCapacity = heating;
    t.coolingCapacity = cooling;
    return t;
}

// The zone's air would float at Tf and rises 0.004 K a watt; the system
// gives 1 kW at most. A proportional thermostat over 2 K: full heat at
// 19 C, none at 21 C; full cooling at 26 C, none at 24 C.
TEST(SystemControls, ThermostatThrottlesOverItsRange)
{
    using A = Thermostat::Action;
    constexpr double r = 0.004;
    const struct
    {
        const char* what;
        A action;
        double range, freeAir, heat; // heat given, W (cooling negative)
    } cases[] = {
        // T = (Tf + k 21) / (1 + k), k = r Q / R = 2: Tf 18 settles at 20,
        // the middle of the range, at half the capacity.
        {"proportional, middle of the range: half", A::proportional, 2.0, 18.0, 500.0},
        {"proportional, colder: more, the zone below the set point", A::proportional, 2.0, 16.0,
            1000.0 * (21.0 - (16.0 + 2 * 21.0) / 3) / 2},
        {"proportional, past the capacity: all of it", A::proportional, 2.0, 10.0, 1000.0},
        {"proportional, above the range's top: none", A::proportional, 2.0, 21.5, 0.0},
        {"proportional, inside the range: some", A::proportional, 2.0, 20.5,
            1000.0 * (21.0 - (20.5 + 2 * 21.0) / 3) / 2},
        {"proportional cooling, the middle: half", A::proportional, 2.0, 27.0, -500.0},
        {"reverse action throttles as proportional", A::reverseAction, 2.0, 18.0, 500.0},
        {"two-position holds the set point", A::twoPosition, 2.0, 18.0, (20.0 - 18.0) / r},
        {"ideal holds the set point", A::ideal, 0.0, 18.0, (20.0 - 18.0) / r},
        {"ideal, past the capacity", A::ideal, 0.0, 10.0, 1000.0},
        {"ideal cooling", A::ideal, 0.0, 26.0, -(26.0 - 25.0) / r},
        {"between the set points: nothing", A::ideal, 0.0, 22.0, 0.0},
    };
    for (const auto& c : cases) {
        const Thermostat t = thermostat(c.action, c.range, 1000.0, 1000.0);
        EXPECT_NEAR(thermostatHeat(t, c.freeAir, r, 1, 3, 12, 0, 0), c.heat, 1e-9) << c.what;
    }
    // Capacities left unlimited throttle over the ones the run gives (the
    // design-day peaks), and hold the set point without them.
    const Thermostat unlimited = thermostat(A::proportional, 2.0, 1e30, 1e30);
    EXPECT_NEAR(thermostatHeat(unlimited, 18.0, r, 1, 3, 12, 1000.0, 1000.0), 500.0, 1e-9);
    EXPECT_NEAR(thermostatHeat(unlimited, 18.0, r, 1, 3, 12, 0, 0), 500.0, 1e-9); // (20 - 18) / r
    EXPECT_NEAR(thermostatHeat(unlimited, 16.0, r, 1, 3, 12, 0, 0), 1000.0, 1e-9);
}

// Off by its system's fan schedule the zone floats; night cycling keeps the
// thermostat on; the design days always size with it on.
TEST(SystemControls, ThermostatIsOffWhileItsSystemIs)
{
    Thermostat t = thermostat(Thermostat::Action::ideal, 0, 1e30, 1e30);
    t.available = Schedule::constant(0.0);
    EXPECT_EQ(thermostatHeat(t, 15.0, 0.004, 1, 3, 2, 0, 0), 0.0);
    EXPECT_GT(thermostatHeat(t, 15.0, 0.004, 1, kHeatingDesignKind, 2, 0, 0), 0.0);
    t.nightCycle = true;
    EXPECT_NEAR(thermostatHeat(t, 15.0, 0.004, 1, 3, 2, 0, 0), 5.0 / 0.004, 1e-9);
}

TEST(SystemControls, OutdoorResetIsLinearBetweenItsLimits)
{
    // SUPPLY-HI 16 C at or below OUTSIDE-LO 10 C, SUPPLY-LO 12 C at or above OUTSIDE-HI 30 C.
    const struct
    {
        double outdoor, supply;
    } cases[] = {{-5, 16}, {10, 16}, {15, 15}, {20, 14}, {30, 12}, {38, 12}};
    for (const auto& c : cases)
        EXPECT_NEAR(outdoorReset(c.outdoor, 10, 16, 30, 12), c.supply, 1e-12) << c.outdoor;
    EXPECT_NEAR(outdoorReset(20, 30, 12, 10, 16), 14, 1e-12); // the limits either way round
    EXPECT_EQ(outdoorReset(20, 20, 16, 20, 12), 12); // one outdoor limit: a step
}

VavSystem vav(std::size_t zoneCount)
{
    VavSystem s;
    s.name = "VAV-1";
    s.type = static_cast<int>(SystemType::VAVS);
    s.supplyTemperature = kTs;
    s.returnHumidityRatio = kWr;
    s.supplyFan = {"VAV-1 FAN", 2.0, 750.0, 0.6};
    s.minOutsideAirFlow = 0.0;
    s.chilledWaterCapacity = 100000.0;
    for (std::size_t i = 0; i < zoneCount; ++i) {
        VavZone z;
        z.zone = i;
        z.maxFlow = 1.0;
        z.minFlowFraction = 0.3;
        s.zones.push_back(z);
    }
    return s;
}

// The VAV system's supply reset by the outdoor air (12 C at 30 C outdoors,
// 16 C at 10 C) at two outdoor temperatures: each box takes the flow that
// meets its load with the hour's supply, V = L / (rho cp (22 - Ts)).
TEST(SystemControls, OutdoorResetSetsTheSupplyEachHour)
{
    VavSystem s = vav(1);
    const WeatherYear w = weatherOf({30.0, 20.0});
    for (const WeatherHour& h : w.hours)
        s.controls.coolingSupply.push_back(outdoorReset(h.dryBulb, 10, 16, 30, 12));
    const VavResults r = simulateVavSystem(s, zones({{8000, 8000}}), w);
    const double c = rhoCp();
    EXPECT_NEAR(r.supplyTemperature[0], 12.0, 1e-12);
    EXPECT_NEAR(r.supplyTemperature[1], 14.0, 1e-12);
    EXPECT_NEAR(r.zones[0].flow[0], 8000 / (c * (22 - 12)), 1e-9);
    EXPECT_NEAR(r.zones[0].flow[1], 8000 / (c * (22 - 14)), 1e-9);
    for (std::size_t h = 0; h < 2; ++h) {
        EXPECT_NEAR(r.zones[0].unmet[h], 0, 1e-6);
        // The coil brings the return air and the fan's heat to the hour's supply.
        EXPECT_NEAR(r.coolingCoil[h], r.zones[0].airCooling[h] + r.outsideAirLoad[h] + r.fanHeat[h], 1e-6) << h;
    }
}

// A dual-duct system whose decks are reset to its zones: the cold deck up to
// the warmest air that still meets the zone asking most cooling at its full
// flow (at most 18 C), the hot deck down to the coolest that meets the zone
// asking most heat (at least 25 C). That zone then takes one deck alone.
TEST(SystemControls, DecksResetToTheZonesThatAskMost)
{
    VavSystem s = vav(2);
    s.type = static_cast<int>(SystemType::DDS);
    s.hotDeckTemperature = 40.0;
    s.preheat.name = "hot deck";
    s.preheat.source = HeatingSource::hotWater;
    s.preheat.capacity = 100000.0;
    s.warmestReset = true;
    s.maxResetTemperature = 18.0;
    s.controls.heatingToZones = true;
    s.controls.heatingResetLimit = 25.0;
    const double c = rhoCp();
    const struct
    {
        const char* what;
        std::vector<std::vector<double>> loads; // zone by zone, one hour
        double coldDeck, hotDeck; // C, by hand
        std::size_t zone; // the one asking most
        double fraction; // its share of the cold deck
    } cases[] = {
        {"cooling", {{6000}, {8000}}, 22 - 8000 / c, 25.0, 1, 1.0},
        {"light cooling: the reset's top", {{1000}, {2000}}, 18.0, 25.0, 1, -1},
        {"heating", {{-4000}, {-12000}}, 18.0, 22 + 12000 / c, 1, 0.0},
    };
    for (const auto& k : cases) {
        const VavResults r = simulateVavSystem(s, zones(k.loads), weatherOf({20.0}));
        EXPECT_NEAR(r.supplyTemperature[0], k.coldDeck, 1e-9) << k.what;
        if (k.fraction >= 0) {
            EXPECT_NEAR(r.zones[k.zone].coldDeckFraction[0], k.fraction, 1e-9) << k.what;
        }
        for (std::size_t z = 0; z < 2; ++z)
            EXPECT_NEAR(r.zones[z].unmet[0], 0.0, 1e-6) << k.what << " zone " << z;
        // The hot deck's heat: its share of the air from the entering state to the deck.
        double hot = 0;
        for (std::size_t z = 0; z < 2; ++z)
            hot += (1 - r.zones[z].coldDeckFraction[0]) * 1.0;
        const double entering = 22 + r.fanHeat[0] / (c * 2.0);
        EXPECT_NEAR(r.preheat[0], c * hot * (std::max(k.hotDeck, entering) - entering), 1e-6) << k.what;
    }
}

HvacSystem psz()
{
    HvacSystem s = packagedUnit("PSZ-1", 0.2, 10000.0, 0.55);
    s.heatingCoil.name = "PSZ-1 HEAT";
    s.heatingCoil.source = HeatingSource::electric;
    s.heatingCoil.capacity = 8000.0;
    return s;
}

// Hours: scheduled on with cooling; off with nothing asked (a floating zone);
// off with heat asked (a zone at its night set point). Fans run in the
// scheduled hour, and with night cycling in the off hour a zone asks in.
TEST(SystemControls, FanScheduleStopsTheSystemAndNightCycleStartsIt)
{
    const std::vector<unsigned char> schedule = {1, 0, 0};
    const WeatherYear w = weatherOf({28.0, 5.0, 5.0});
    const LoadsResults loads = zones({{3000, 0, -2000}, {0, 0, 0}});
    const struct
    {
        bool nightCycle;
        bool fans[3]; // in each hour
    } cases[] = {{false, {true, false, false}}, {true, {true, false, true}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nightCycle ? "night cycle" : "stay off");
        HvacSystem unit = psz();
        unit.controls.fanSchedule = schedule;
        unit.controls.nightCycle = c.nightCycle;
        VavSystem air = vav(2);
        air.zones[0].reheat.name = "box";
        air.zones[0].reheat.source = HeatingSource::electric;
        air.zones[0].reheat.capacity = 8000.0;
        air.controls = unit.controls;
        const SystemResults u = simulateSystem(unit, loads, w);
        const VavResults v = simulateVavSystem(air, loads, w);
        for (std::size_t h = 0; h < 3; ++h) {
            EXPECT_EQ(u.fanPower[h] > 0, c.fans[h]) << h;
            EXPECT_EQ(v.fanPower[h] > 0, c.fans[h]) << h;
            // Off, nothing runs and the zone's load is unmet; on, it is met.
            const double unmet = c.fans[h] ? 0.0 : u.zoneLoad[h];
            EXPECT_NEAR(u.unmet[h], unmet, 1e-6) << h;
            EXPECT_NEAR(v.zones[0].unmet[h], unmet, 1e-6) << h;
            if (!c.fans[h]) {
                EXPECT_EQ(u.electric[h] + u.fuel[h] + u.coolingCoil[h] + u.heatingCoil[h], 0.0) << h;
                EXPECT_EQ(v.electric[h] + v.chilledWater[h] + v.hotWater[h] + v.zones[0].reheat[h], 0.0) << h;
            }
            EXPECT_NEAR(u.zoneLoadMet[h] + u.unmet[h], u.zoneLoad[h], 1e-9);
        }
    }
}

// A zonal system's night cycling starts every unit when any zone asks.
TEST(SystemControls, ZonalNightCycleStartsEveryUnit)
{
    ZonalSystem s;
    s.name = "FC-1";
    for (std::size_t z = 0; z < 2; ++z) {
        HvacSystem u = psz();
        u.type = static_cast<int>(SystemType::FC);
        u.zone = z;
        u.chilledWaterCapacity = 10000.0;
        u.controls.fanSchedule = {0, 0};
        u.controls.nightCycle = true;
        s.units.push_back(u);
    }
    const SystemResults r = simulateZonalSystem(s, zones({{0, -1500}, {0, 0}}), weatherOf({5.0, 5.0}));
    EXPECT_EQ(r.fanPower[0], 0.0);
    EXPECT_NEAR(r.fanPower[1], 2 * 0.5 * 500.0 / 0.5, 1e-9); // both units' fans
}

// A year of still, saturated air at 0 C under a sky as warm as the air.
WeatherYear stillFreezingYear()
{
    WeatherYear w;
    w.hours.resize(kHoursPerYear);
    for (std::size_t h = 0; h < w.hours.size(); ++h) {
        w.hours[h].hour = int(h % 24) + 1;
        w.hours[h].dryBulb = w.hours[h].dewPoint = 0.0;
        w.hours[h].pressure = 101325;
        w.hours[h].horizontalInfrared = 5.670374419e-8 * std::pow(273.15, 4);
    }
    return w;
}

// A cube room of light insulation, outdoors on every face but its floor.
Building insulatedRoom()
{
    Construction faces;
    faces.layers = {{"insulation", 0, 0, 0, 0, 2.0}};
    Building b;
    b.spaces.push_back(testing::cubeRoom(
        "ROOM", faces, [](int k) { return k == 5 ? Boundary::adiabatic : Boundary::outdoors; }, false));
    return b;
}

// A room in still 0 C air, held at 20 C by a system whose fans run from 8 to
// 18 h: off, the room gets no heat and cools below its set point; with night
// cycling it is held all day.
TEST(SystemControls, ZoneFloatsWhileItsSystemIsOff)
{
    const WeatherYear w = stillFreezingYear();
    Building b = insulatedRoom();
    Thermostat t = thermostat(Thermostat::Action::ideal, 0, 1e30, 1e30);
    t.available = Schedule::constant(0.0);
    for (auto& day : t.available->days)
        std::fill(day.begin() + 8, day.begin() + 18, 1.0);
    b.spaces[0].thermostat = t;
    for (bool nightCycle : {false, true}) {
        SCOPED_TRACE(nightCycle ? "night cycle" : "stay off");
        b.spaces[0].thermostat->nightCycle = nightCycle;
        const SpaceResults s = simulateLoads(b, w).spaces[0];
        const std::size_t day = 100 * 24;
        EXPECT_NEAR(s.airTemperature[day + 12], 20.0, 1e-6);
        EXPECT_GT(s.heatingLoad[day + 12], 0.0);
        if (nightCycle) {
            EXPECT_NEAR(s.airTemperature[day + 3], 20.0, 1e-6);
            EXPECT_NEAR(s.heatingLoad[day + 3], s.heatingLoad[day + 12], 1e-6);
        } else {
            EXPECT_EQ(s.heatingLoad[day + 3], 0.0);
            EXPECT_LT(s.airTemperature[day + 3], 19.0);
        }
        EXPECT_LT(std::abs(s.balance.residual()), 0.01 * s.balance.grossFlow());
    }
}

// A proportional thermostat's room settles where the heat of its 1 kW system
// at that temperature balances it: q = Q (Th + R/2 - T) / R, inside the range.
TEST(SystemControls, ProportionalZoneFloatsInsideItsRange)
{
    const WeatherYear w = stillFreezingYear();
    Building b = insulatedRoom();
    b.spaces[0].thermostat = thermostat(Thermostat::Action::proportional, 2.0, 1000.0, 1000.0);
    const SpaceResults s = simulateLoads(b, w).spaces[0];
    for (std::size_t h : {std::size_t(2400), std::size_t(6000)}) {
        const double t = s.airTemperature[h];
        EXPECT_GT(t, 19.0);
        EXPECT_LT(t, 21.0);
        EXPECT_NEAR(s.heatingLoad[h], 1000.0 * (21.0 - t) / 2.0, 1e-6);
    }
}

} // namespace
} // namespace zefsim::engine
