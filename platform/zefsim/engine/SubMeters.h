// The building's meters as the input names them (ELEC-METER, FUEL-METER
// under MASTER-METERS): a tree of meters per fuel whose root is the master
// meter. Every machine of the systems and plant is on its fuel's master
// meter; each meter's own loads (EXTERIOR-POWER and INTERIOR-POWER on their
// schedules, booked to their end uses) are on that meter. A meter's year is
// its own energy plus its sub-meters' years, so that the master's year is
// the building's total of its fuel, end use by end use.
//
// METER-MULTIPLIER multiplies everything on a meter, its sub-meters'
// energy included: a meter's own loads count the product of the
// multipliers from it to the master, the machines the master's.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "Building.h"
#include "Economics.h"
#include "EnergyMeters.h"

namespace zefsim::engine {

struct MeterLoad
{
    std::string what; // "EXTERIOR-POWER", "INTERIOR-POWER 2", ... for messages
    double watts = 0; // electricity, or the fuel's rate, at schedule value 1
    std::optional<RateSchedule> schedule; // none: every hour at 1
    EndUse use = EndUse::exterior;
};

// A machine's energy booked on a meter other than its fuel's master: hourly,
// W, before any multiplier.
struct MeterMachine
{
    std::string what; // for messages
    EndUse use = EndUse::miscEquipment;
    std::vector<double> watts;
};

struct Meter
{
    std::string name;
    Fuel fuel = Fuel::electricity;
    int parent = -1; // index of its parent meter in the tree; -1 the master (or a meter without one: the master's)
    double multiplier = 1;
    std::vector<MeterLoad> loads;
    // Machines the input puts on this meter (their ELEC-METER): already on
    // the building's meters, booked here in place of on the master.
    std::vector<MeterMachine> machines;
};

struct MeterTree
{
    std::vector<Meter> meters; // every fuel
    // Index of each fuel's master meter; -1 none (the building's).
    std::array<int, kFuels> master{-1, -1, -1, -1, -1, -1, -1};
};

// One meter's year, Wh by end use.
struct MeterYear
{
    std::string name;
    Fuel fuel = Fuel::electricity;
    bool master = false; // its fuel's master meter: the building's use
    std::array<double, kEndUses> own{}; // its own loads, multiplied
    std::array<double, kEndUses> total{}; // its own, its sub-meters' and (the master) the machines'
    std::vector<double> hourly; // W, its total of each hour of the year (the master's: the building's)
    // Below the master, with generation on it or below it: what that
    // generation leaves over its use (its own and its sub-meters') each hour,
    // W, sent up into its parent meter; empty when none is made there. The
    // master's export is the building's (EnergyMeters::exported).
    std::vector<double> exported;
    // The meter it reports into (a meter naming none: its fuel's master);
    // -1 for a master or a meter of a fuel without one.
    int parent = -1;
};

// On-site generation serving an electric meter below the master: a rate on
// that meter (and on each meter above it) prices what is bought there, its
// use less the generation each hour, never below 0. The generation counts at
// the master meter's multiplier, as the machines do.
struct MeterGeneration
{
    int meter = -1; // index in the tree
    std::vector<double> watts; // each hour
};

// Multiplies the machines on each master meter by its multiplier, books
// the machines a meter names on that meter in place of the master (times the
// master's multiplier, as every machine),
// every meter's own loads hour by hour on `building` (a year from 1 January
// of `year`; the days of `holidays`, 1-365, take the schedules' holiday day)
// and returns each meter's year in the tree's order; with run periods, the
// own loads count in their hours only. Throws
// std::invalid_argument naming the meter when its parents loop, its parent
// is of another fuel or its figures are below 0. `generation` is the
// generators' output on sub-meters (the master's is `building`'s credit).
std::vector<MeterYear> bookMeters(const MeterTree& tree, EnergyMeters& building, int year,
    const std::vector<int>& holidays = {}, const std::vector<RunPeriod>& runPeriods = {},
    const std::vector<MeterGeneration>& generation = {});
// The same with the day kind of each of the 365 days given (RunCalendar.h).
std::vector<MeterYear> bookMeters(const MeterTree& tree, EnergyMeters& building, const std::vector<int>& dayKinds,
    const std::vector<RunPeriod>& runPeriods = {}, const std::vector<MeterGeneration>& generation = {});

} // namespace zefsim::engine
