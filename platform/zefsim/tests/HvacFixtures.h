// Small hand-built pieces the systems' and plant's tests share: weather of a
// few hours, the supply air's heat capacity, a packaged unit, curves and a
// chiller.
#pragma once

#include <algorithm>
#include <array>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "engine/CentralPlant.h"
#include "engine/Curves.h"
#include "engine/Hvac.h"
#include "engine/PhysicalConstants.h"
#include "engine/Plant.h"
#include "engine/Psychrometrics.h"
#include "engine/Storage.h"
#include "engine/Weather.h"

namespace zefsim::engine::fixtures {

constexpr double kHour = 3600.0; // s

// The supply air the hand-worked system cases use: 12.8 C at 0.0093 kg/kg.
constexpr double kTs = 12.8;
constexpr double kWr = 0.0093;
// Its heat capacity a cubic metre, J/(m3 K).
inline double rhoCp() { return (psychro::kCpAir + psychro::kCpVapour * kWr) / psychro::specificVolume(kTs, kWr); }

// An hour for each dry bulb at standard pressure, its dew point the dry
// bulb up to `dewPointCap`.
inline WeatherYear weatherHours(
    const std::vector<double>& dryBulbs, double dewPointCap = std::numeric_limits<double>::infinity())
{
    WeatherYear w;
    for (double t : dryBulbs) {
        WeatherHour h;
        h.dryBulb = t;
        h.dewPoint = std::min(dewPointCap, t);
        h.pressure = psychro::kStandardPressure;
        w.hours.push_back(h);
    }
    return w;
}

// An hour for each dry bulb at standard pressure, its dew point
// `warmDewPoint` where the dry bulb is above 0 C and `coldDewPoint` where not.
inline WeatherYear weatherHours(const std::vector<double>& dryBulbs, double warmDewPoint, double coldDewPoint)
{
    WeatherYear w = weatherHours(dryBulbs);
    for (WeatherHour& h : w.hours)
        h.dewPoint = h.dryBulb > 0 ? warmDewPoint : coldDewPoint;
    return w;
}

// A space's cooling and heating loads over a few hours, its air held at
// the temperature they were worked at.
inline SpaceResults spaceLoads(std::vector<double> cooling, std::vector<double> heating, double airTemperature)
{
    SpaceResults z;
    z.airTemperature = std::vector<double>(cooling.size(), airTemperature);
    z.coolingLoad = std::move(cooling);
    z.heatingLoad = std::move(heating);
    return z;
}

// A system of fan coils, one unit a zone.
inline ZonalSystem fanCoils(std::vector<HvacSystem> units)
{
    ZonalSystem s;
    s.name = "FC";
    s.type = int(SystemType::FC);
    s.units = std::move(units);
    return s;
}

// A packaged single-zone unit of 0.5 m3/s with a 500 W fan and a DX coil;
// its heating coil is left to the caller.
inline HvacSystem packagedUnit(
    const std::string& name, double outsideAirFraction, double coolingCapacity, double coolingAirFlow)
{
    HvacSystem s;
    s.name = name;
    s.supplyFlow = 0.5;
    s.outsideAirFraction = outsideAirFraction;
    s.supplyFan = {name + " FAN", 0.5, 500.0, 0.5};
    s.coolingCoil.name = name + " DX";
    s.coolingCoil.ratedCapacity = coolingCapacity;
    s.coolingCoil.ratedAirFlow = coolingAirFlow;
    return s;
}

inline Curve curveOf(int type, std::array<double, 6> c)
{
    Curve k;
    k.type = type;
    k.c = c;
    return k;
}

// A chiller with curves of 1 and no unloading limit: power = cooling / COP,
// condenser heat = cooling + power.
inline Chiller plainChiller(const char* name, double capacity, double cop, HeatRecovery recovery = HeatRecovery::none)
{
    Chiller c;
    c.name = name;
    c.referenceCapacity = capacity;
    c.referenceCop = cop;
    c.minimumUnloadRatio = 0;
    c.recovery = recovery;
    return c;
}

// A store of `capacity` J taking up to `chargeRate` and giving up to
// `dischargeRate` W in an hour; the rest as a store is made.
inline ThermalStorage storeOf(
    const char* name, StorageKind kind, double capacity, double chargeRate, double dischargeRate)
{
    ThermalStorage s;
    s.name = name;
    s.kind = kind;
    s.capacity = capacity;
    s.chargeRate = chargeRate;
    s.dischargeRate = dischargeRate;
    return s;
}

// A 300 kW tower at a 29.44 C setpoint and a water economiser on a 7 C
// chilled-water supply: 200 kW at most, 0.8 effective, a 2 K approach and
// 10 kW/K of chilled water.
inline void addWaterEconomiser(CentralPlant& p)
{
    p.tower = {"CT-1", 300e3, 4.0, 5000.0, 29.44, 18.0};
    p.chilledWaterSupply = 7.0;
    p.economiser.name = "WSE";
    p.economiser.capacity = 200e3;
    p.economiser.effectiveness = 0.8;
    p.economiser.approach = 2.0;
    p.economiser.chilledWaterFlow = 10e3 / (constants::kWaterDensity * constants::kWaterSpecificHeat);
}

// Mild weather of `hours` hours: 20 C, a 10 C dew point; a large tower holds
// its 85 F setpoint in it.
inline WeatherYear mildWeather(std::size_t hours) { return weatherHours(std::vector<double>(hours, 20.0), 10.0); }

// A chiller of `capacity` W, COP 5, power in proportion to its load; its
// curves in F of the leaving chilled water x and the entering condenser water
// y: capacity 0.5 + 0.02 x - 0.005 y, EIR 0.2 - 0.01 x + 0.0145 y. At 44 F /
// 85 F: 0.955 and 0.9925; making ice at 20 F: 0.475 and 1.2325.
inline Chiller iceChiller(const char* name, double capacity)
{
    Chiller ch = plainChiller(name, capacity, 5);
    ch.capacityFT = curveOf(8, {0.5, 0.02, 0, -0.005, 0, 0});
    ch.eirFT = curveOf(8, {0.2, -0.01, 0, 0.0145, 0, 0});
    return ch;
}

// A plant of one 100 kW `iceChiller` named `chiller` on 44 F chilled water
// and a large tower holding 85 F.
inline CentralPlant icePlant(const char* chiller)
{
    CentralPlant p;
    p.chillers.push_back(iceChiller(chiller, 100e3));
    p.chilledWaterSupply = (44.0 - 32.0) / 1.8;
    p.tower.name = "TWR";
    p.tower.designHeat = 10e6;
    p.tower.setpoint = (85.0 - 32.0) / 1.8;
    return p;
}

// 400 kWh of ice on coil charged at up to 50 kW, giving up to 60 kW, losing
// 2 kW (100 W/K at 20 C around a 0 C store).
inline ThermalStorage handIce()
{
    ThermalStorage ice = storeOf("ICE", StorageKind::iceOnCoil, 400e3 * kHour, 50e3, 60e3);
    ice.tankUA = 100;
    ice.ambient = 20;
    return ice;
}

} // namespace zefsim::engine::fixtures
