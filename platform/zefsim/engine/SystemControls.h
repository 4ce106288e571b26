// The controls of the air-side systems: the hours a system's fans run (its
// fan schedule, night cycling), the supply temperatures its air handler
// holds (fixed, reset by the outdoor temperature, set by a schedule, or reset
// to the zone that asks most), and how a zone's thermostat throttles the
// heat its system gives.
//
// Fan schedule. A system's fans run in the hours its FAN-SCHEDULE is above
// zero. In the other hours the system is off: its fans, coils and outside air
// stop and its zones float (the loads part's thermostat gives them no heat).
// With night cycling (NIGHT-CYCLE-CTRL CYCLE-ON-ANY) the zones' thermostats
// stay on at their set points in the off hours, and the system runs in an
// off hour whenever any of its zones asks for heating or cooling at its set
// point; in an off hour in which no zone asks, it stays off.
//
// Supply temperature. Outdoor reset (COOL-CONTROL or HEAT-CONTROL RESET)
// takes its limits from the day's reset schedule (a RESET-TEMP day schedule:
// OUTSIDE-HI, OUTSIDE-LO, SUPPLY-HI, SUPPLY-LO): the supply is SUPPLY-HI at
// or below OUTSIDE-LO, SUPPLY-LO at or above OUTSIDE-HI, and linear between.
// A scheduled supply (SCHEDULED) is the hour's value of a TEMPERATURE
// schedule. Reset to the zones (WARMEST) raises a cold supply to the warmest
// temperature that still meets every zone's cooling at its full flow, and
// lowers a warm one (a hot deck, a changeover unit's heating) to the coolest
// that meets every zone's heating, each within its keyword's limits.
//
// Thermostats. A zone's system answers its air temperature over the
// throttling range R (THROTTLING-RANGE), centred on the set point: a
// proportional thermostat asks for full heat at Th - R/2 and none at
// Th + R/2 (full cooling at Tc + R/2, none at Tc - R/2), in proportion
// between. Each hour the zone's air settles where the heat the system gives
// at that temperature balances the zone: with the zone's free-floating
// temperature Tf and its rise a watt r (K/W), heating at capacity Q,
//   T = Tf + r q,  q = Q (Th + R/2 - T) / R  =>  T = (Tf + k (Th + R/2)) / (1 + k),  k = r Q / R,
// and q = Q at most (the zone then falls below the range). The capacity is
// the thermostat's own when given, else the sizing ratio times the zone's
// design-day peak; with neither (no design days) the thermostat holds its
// set point. A reverse-action thermostat throttles as a proportional one
// (the reversal of a VAV box's damper is not modelled; the listing names
// it). A two-position
// thermostat cycles the system full on and off about the set point within
// the hour: over the hour it holds the set point, as an ideal one.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "Building.h"
#include "stdfile/StdFile.h"

namespace zefsim::engine {

// A system's controls, hour by hour over the year (hour 0 = Jan 1, 0-1 h).
struct SystemControls
{
    std::vector<unsigned char> fanSchedule; // 1 where the fan schedule runs the fans; empty: every hour
    bool nightCycle = false; // in the schedule's off hours, the fans run in an hour a zone asks
    std::vector<double> coolingSupply; // C: the cold supply (or cold deck) of each hour; empty: the fixed one
    std::vector<double> heatingSupply; // C: the hot deck or a changeover unit's heating supply; empty: fixed
    // Hours in which some zone of the whole system asks (set for each unit
    // of a zonal system, whose night cycling starts every unit).
    std::vector<unsigned char> systemAsks;
    bool heatingToZones = false; // WARMEST on HEAT-CONTROL: the warm supply reset down to the coolest that meets them
    double heatingResetLimit = 21.1; // C, the lowest warm supply of the reset to the zones

    bool scheduledOn(std::size_t hour) const
    {
        return fanSchedule.empty() || hour >= fanSchedule.size() || fanSchedule[hour] != 0;
    }
    // Whether the fans run in the hour, given whether any zone of the system asks for heat or cooling.
    bool fansRun(std::size_t hour, bool zoneAsks) const
    {
        return scheduledOn(hour) || (nightCycle && (zoneAsks || (hour < systemAsks.size() && systemAsks[hour] != 0)));
    }
    double cooling(std::size_t hour, double fixed) const
    {
        return hour < coolingSupply.size() ? coolingSupply[hour] : fixed;
    }
    double heating(std::size_t hour, double fixed) const
    {
        return hour < heatingSupply.size() ? heatingSupply[hour] : fixed;
    }
};

// The supply temperature of an outdoor reset: supplyAtLow at or below
// outdoorLow, supplyAtHigh at or above outdoorHigh, linear between (a step at
// outdoorHigh when the two outdoor limits coincide).
double outdoorReset(double outdoor, double outdoorLow, double supplyAtLow, double outdoorHigh, double supplyAtHigh);

// A SCHEDULE of the simulation data over the year: its TYPE code and the
// day schedule of each day (by its THRU range and its day kind, the weekday
// or, on a holiday, the holiday's), each day's 24 values as the data hold
// them (internal English units).
struct YearSchedule
{
    std::string name;
    int type = 0;
    std::vector<std::array<double, 24>> days; // 365
    double at(std::size_t hour) const { return days[hour / 24][hour % 24]; }
};

// SCHEDULE `ordinal` (1-based) of the loads part's schedule data for the
// year; none, with `why`, when the data do not hold it whole.
std::optional<YearSchedule> yearSchedule(
    const stdfile::StdFile& file, int ordinal, int year, const std::vector<int>& holidays, std::string& why);
// The same with the day kind of each of the 365 days given (RunCalendar.h).
std::optional<YearSchedule> yearSchedule(
    const stdfile::StdFile& file, int ordinal, const std::vector<int>& dayKinds, std::string& why);

// The hours of the year in which a fan schedule runs the fans (its value
// above 0). None, with `why`, when the data do not hold the schedule.
std::optional<std::vector<unsigned char>> fanHours(
    const stdfile::StdFile& file, int ordinal, int year, const std::vector<int>& holidays, std::string& why);
std::optional<std::vector<unsigned char>> fanHours(
    const stdfile::StdFile& file, int ordinal, const std::vector<int>& dayKinds, std::string& why);

// A supply temperature (C) for each hour of the year by a SUPPLY-CONTROL:
// RESET by the outdoor dry bulb of `weather` over the day's RESET-TEMP
// schedule, SCHEDULED as the hour's value of a TEMPERATURE schedule (F in
// the data). None, with `why`, when the schedule is missing or of the wrong
// TYPE. `control` is the SUPPLY-CONTROL code (RESET or SCHEDULED).
std::optional<std::vector<double>> supplyTemperatures(const stdfile::StdFile& file, int control, int ordinal,
    const WeatherYear& weather, int year, const std::vector<int>& holidays, std::string& why);
std::optional<std::vector<double>> supplyTemperatures(const stdfile::StdFile& file, int control, int ordinal,
    const WeatherYear& weather, const std::vector<int>& dayKinds, std::string& why);

// The heat (W, heating positive, cooling negative) a zone's system gives at
// the hour: the zone's air would float at `freeAir` (C) and rises by
// `perWatt` K a watt given. The ideal and two-position thermostats hold the
// set points (within their capacities); a proportional or reverse-action one
// with a throttling range throttles over it at the capacities
// `throttleHeating` and `throttleCooling` (W; 0: hold the set point).
double thermostatHeat(const Thermostat& t, double freeAir, double perWatt, int dayOfYear, int dayKind, int hourOfDay,
    double throttleHeating, double throttleCooling);

// Whether the thermostat's system is on at the hour (its fan schedule, or
// night cycling): off, the zone floats. Design days are always on.
bool thermostatOn(const Thermostat& t, int dayOfYear, int dayKind, int hourOfDay);

} // namespace zefsim::engine
