// Small hand-built pieces the systems' and plant's tests share: weather of a
// few hours, the supply air's heat capacity, a packaged unit, curves and a
// chiller.
#pragma once

#include <algorithm>
#include <array>
#include <limits>
#include <string>
#include <vector>

#include "engine/Curves.h"
#include "engine/Hvac.h"
#include "engine/Plant.h"
#include "engine/Psychrometrics.h"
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

} // namespace zefsim::engine::fixtures
