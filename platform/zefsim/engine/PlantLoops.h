// The loops of the central plant: each loop's supply temperature and its
// reset, the staging of several heat-rejection units on the condenser water,
// and what the chillers that can heat give to the hot-water side.
//
// Supply-temperature reset (the usual practice of ASHRAE 90.1, "Chilled- and
// hot-water temperature reset controls"): the supply is held at its design
// value at the design condition (hot outdoors or full load for chilled water,
// cold outdoors or full load for hot water) and moves in a straight line to
// its mild value at the mild condition (mild outdoors or no load).
//
// Heat-rejection units in sequence: the first unit takes the heat up to what
// it rejects at full fan holding the set point, the next the rest, and so on;
// the last takes what is left. When even all of them together cannot hold the
// set point, each takes a share in proportion to its design heat (all at full
// fan). The condenser water is the mix of the running units' leaving water,
// weighted by their design heat (their water flows); idle units are valved
// off.
#pragma once

#include <cstddef>
#include <limits>
#include <span>
#include <vector>

#include "Plant.h"

namespace zefsim::engine {

enum class SupplyControl {
    fixed, // the design supply temperature in every hour
    outdoorReset, // from the outdoor dry bulb
    loadReset, // from the loop's load as a fraction of its capacity
    scheduled, // the hour's value of a temperature schedule
};

struct SupplyReset
{
    SupplyControl control = SupplyControl::fixed;
    double design = 0; // C, at the design condition (and when fixed)
    double mild = 0; // C, at the mild condition
    double outdoorDesign = 0; // C, the outdoor dry bulb of the design condition
    double outdoorMild = 0; // C, the outdoor dry bulb of the mild condition
    std::vector<double> hourly; // C each hour of the year when scheduled (past its end: design)
};

// The supply temperature of hour `hour` of the year, C. Throws
// std::invalid_argument when an outdoor reset has the same design and mild
// outdoor temperature.
double loopSupplyTemperature(
    const SupplyReset& reset, double outdoorDryBulb, double loadFraction, std::size_t hour = 0);

// A SECONDARY chilled- or hot-water loop's supply: it holds its own set
// point (its own reset, `own`) by mixing its return into its primary's
// supply, so its water is never colder (chilled) or hotter (hot) than its
// primary's of the hour. The mixing moves no heat: the primary's machines
// see the secondary's coils' load as it is.
struct SecondarySupply
{
    bool chilled = true;
    SupplyReset own, primary;
};

struct SecondaryWater
{
    double supply = 0; // C, to the secondary's coils
    double primary = 0; // C, its primary's supply
};

// The hour's water of a secondary loop: each reset at the outdoor dry bulb,
// a load reset at `loadFraction` (the coils' share of their capacity), the
// hour of the year for a scheduled one.
SecondaryWater secondarySupplyTemperature(
    const SecondarySupply& s, double outdoorDryBulb, double loadFraction, std::size_t hour);

// The share of its hour's load a chilled-water coil meets: `total` (W) its
// sensible `sensible` (W) and the moisture it condenses, its air entering at
// `entering` (C) with capacity rate `capacityRate` (W/K), its `capacity` (W)
// the one it has on its primary's water. On that water (`secondary` null, or
// its water no warmer than its primary's) capacity / total, 1 at most. On a
// secondary's warmer water its capacity follows the air's difference to the
// water, capacity x (entering - water) / (entering - primary's water), and
// its air leaves no colder than the water.
double chilledCoilShare(double capacity, double total, double sensible, double entering, double capacityRate,
    const SecondarySupply* secondary, double outdoorDryBulb, std::size_t hour);

// The share of its capacity a hot-water coil on a secondary loop has, its
// air entering at `entering` (C), its load `loadFraction` of its capacity
// (for a load reset). On its primary's water (or water not cooler) 1; on
// cooler water its capacity follows the air's difference to the water,
// (water - entering) / (primary's water - entering), held in [0, 1]: air
// entering at or above the water's temperature gets nothing.
double hotCoilCapacityFraction(
    const SecondarySupply& s, double entering, double loadFraction, double outdoorDryBulb, std::size_t hour);

// When a loop runs and what it carries besides its coils.
//
// A loop runs in the hours it is available (its schedules allow it; none
// given: every hour). On demand it runs only while it has a load; held on
// (on standby, or on by its schedule) its pumps run and its machines hold
// the loop's supply in every available hour, load or not, so its pipes gain
// or lose heat in each of them. In an hour it is not available nothing runs
// and its whole load is unmet. A process load (W) is added to the loop's
// load; its water goes through the loop's pumps with the coils'.
struct LoopOperation
{
    bool heldOn = false;
    std::vector<unsigned char> available; // each hour of the year; empty: every hour (past its end: available)
    std::vector<double> process; // W each hour (past its end: none)

    bool availableAt(std::size_t hour) const { return hour >= available.size() || available[hour] != 0; }
    double processAt(std::size_t hour) const { return hour < process.size() ? process[hour] : 0.0; }
};

// The heat-rejection units of the condenser water in an hour.
struct TowersResult
{
    double leavingWater = 0; // C, the mixed water back to the chillers
    double fanPower = 0; // W, all units
    std::vector<double> heat; // W each unit rejected
    std::vector<double> fan; // W each unit's fan
};

// `more` are staged on after `first`, in order. With no further unit it is
// exactly operateTower.
TowersResult operateTowers(const CoolingTower& first, std::span<const CoolingTower> more, double heat, double wetBulb,
    double dryBulb = -1000.0);

// Of an engine's fuel: 0.30 to the shaft, 0.30 to its jacket water, 0.30 in
// the exhaust of which half is recovered, 0.10 lost from its casing (the
// usual split for reciprocating engines, ASHRAE HVAC Systems and Equipment,
// "Combustion turbines and engines"); jacket and recovered exhaust heat are
// 0.45 of the fuel.
inline constexpr double kEngineRecoverableFraction = 0.45;

// The heat a chiller of `recovery` can give the hot-water side in an hour it
// ran as `r`, W.
double recoverableHeat(HeatRecovery recovery, const ChillerResult& r);

// A heat-pump chiller heating the hot-water side from its condenser alone
// (from the outdoor air or the condenser water) in an hour it does not chill:
// full heating capacity = reference capacity x (1 + 1/COP); power = the
// heating capacity / (COP + 1) x its part-load fraction (the cooling
// EIR-FPLR at the heating part-load ratio); heat delivered = the heat asked,
// up to the capacity.
//
// Its heating COP follows its source water (the water leaving its cold side)
// and the hot water entering its warm side. With the chiller's own EIR-FT
// (and CAPACITY-FT) the cooling side is worked at those two temperatures:
// heating COP = 1 + COP / EIR-FT (the compressor's heat added to what it
// lifts). Without them the COP is a fixed fraction of Carnot's, the rating
// at the chiller's reference chilled water and condenser water:
//   COP_h = (COP + 1) x [Th / (Th - Tc)] / [Th,ref / (Th,ref - Tc,ref)]
// in kelvin, the lift taken at 5 K at least, COP_h at 1 at least (ASHRAE
// Fundamentals, "Thermodynamics and refrigeration cycles": a real cycle's
// COP as a fraction of the reversible one between the same temperatures).
// The rated point gives COP + 1. The heating capacity does not change.
struct HeatPumpHeating
{
    double delivered = 0, unmet = 0, power = 0; // W
};
double heatPumpHeatingCop(const Chiller& chiller, double sourceWater, double hotWaterEntering);
// At the rating when the temperatures are not given (NaN).
HeatPumpHeating operateHeatPumpHeating(const Chiller& chiller, double load,
    double sourceWater = std::numeric_limits<double>::quiet_NaN(),
    double hotWaterEntering = std::numeric_limits<double>::quiet_NaN());

} // namespace zefsim::engine
