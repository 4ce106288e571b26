// The water loop of the water-loop heat pumps run as one loop: the water
// its units see each hour, and its cooler and boiler on their own hours.
//
// A loop floats: its water (mass M, the loop's volume) warms with the heat
// the units reject and cools with the heat they draw,
//     M c (T(h+1) - T(h)) = 3600 (Q_units - Q_cooler + Q_boiler).
// In the cooler's hours the cooler holds the water at most at the band's
// top, in the boiler's at least at its bottom (the classic control of a
// water-loop heat-pump loop: nothing is spent while the water stays within
// its band). Outside their hours the water leaves the band; at the units'
// limits it can take no more: in an hour it would pass one, the units on
// that side stop (their zones' load unmet) and the loop holds what it took.
// The hours the water is outside its band are the loop's unmet hours.
//
// The units and the loop are solved by successive substitution over the
// year: the units run on the water of the pass before (the fixed design
// temperatures first), the loop over their heat, until the hours the units
// stop no longer change (a few passes). The loop's balance is that of the
// last pass's heat, exactly; the heat a limit could not hold (none once the
// passes agree) is reported.
//
// A loop with a ground field (WaterLoopFields.h) has no cooler or boiler:
// its water is the field's leaving water, which the units then see. A
// field loop with COOLING- or HEATING-SCHEDULE runs its field in their
// hours only (floatFieldLoop): the field takes the heat the units reject in
// the cooling hours and gives what they draw in the heating hours; in the
// other hours the loop floats as a loop without a field.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Hvac.h"
#include "Loads.h"
#include "Weather.h"

namespace zefsim::engine {

// The band and limits of a floating loop, and its cooler's and boiler's hours.
struct WaterLoopBand
{
    double low = 15.6; // C, the boiler holds the water at least here (DESIGN-HEAT-T, 60 F)
    double high = 32.2; // C, the cooler at most here (DESIGN-COOL-T, 90 F)
    double lowest = 7.2; // C, below it the units cannot draw heat (45 F)
    double highest = 43.3; // C, above it they cannot reject (110 F)
    double mass = 0; // kg of water in the loop
    double start = 23.9; // C, the water at the start of the year
    // 1 in the hours the cooler (boiler) may run; empty: every hour.
    std::vector<unsigned char> coolerHours, boilerHours;
    // 1 in the hours the loop's pump runs (the water stands outside them); empty: every hour.
    std::vector<unsigned char> loopHours;
};

// A floating loop's year over its units' summed heat (W, positive rejected).
struct FloatingLoopHours
{
    std::vector<double> water; // C at the start of each hour: what the units see
    std::vector<double> cooler; // W rejected by the cooler
    std::vector<double> boiler; // W made up by the boiler (the plant's hot water)
    std::vector<double> spilled; // W the loop could not hold at a limit (positive above, negative below)
    std::vector<double> field; // W a ground field took (positive: rejected to the ground); empty: no field
    // Per hour: 1 the units could not reject (the water at its top limit), 2
    // could not draw (at its bottom), as HvacSystem::loopOff.
    std::vector<unsigned char> stopped;
    int outsideBandHours = 0;
    double endWater = 0; // C after the last hour
};

// `firstHour`: the hour the run steps from (RunCalendar.h), the water
// carried through the year's end in a run across it.
FloatingLoopHours floatWaterLoop(const WaterLoopBand& band, const std::vector<double>& heat, std::size_t firstHour = 0);

// A loop's ground field over the units' heat, hour by hour through the
// run's calendar: the water leaving it, the heat it took and, beside a
// cooler (`coolerAbove` > 0, C), what the cooler rejected so that the
// field's water leaves no warmer than that (its draws all the field's).
struct FieldHours
{
    std::vector<double> water, field, cooler;
};
FieldHours runLoopField(
    const GroundLoop& loop, const std::vector<double>& heat, const WeatherYear& weather, double coolerAbove = 0);

// A floating loop whose cooler and boiler are a ground field: in an hour
// the units reject heat (net) and the band's cooler hours allow, or draw it
// and its boiler hours allow, the field runs and the loop's water leaves the
// hour at the field's leaving water, the field taking the units' heat less
// what the water stored on the way (so no heat is lost where the loop
// turns from floating to its field); in the other hours
// the field rests (takes nothing, its ground recovering) and the water
// floats from where it was, with no band held, stopping the units at the
// limits as floatWaterLoop. Steps the run's calendar (RunCalendar.h).
// With a cooler beside the field (`coolerAbove` > 0, C: the loop's
// DESIGN-COOL-T) the field goes first in its hours, taking what leaves its
// water no warmer than the limit, and the cooler rejects the rest (`cooler`),
// the water ending the hour at the limit; in the band's other cooler hours
// the cooler alone holds the floating water at the limit.
FloatingLoopHours floatFieldLoop(const WaterLoopBand& band, const GroundLoop& loop, const std::vector<double>& heat,
    const WeatherYear& weather, double coolerAbove = 0);

// A WLHP loop run as one: its systems (indices into the model's zonal
// systems), its water and, floating, its cooler and boiler.
struct WaterLoopResults
{
    std::string loop;
    std::vector<std::size_t> systems;
    bool floating = false; // a cooler or boiler on hours of its own
    FloatingLoopHours hours; // floating: the last pass's
    std::vector<double> heat; // W the units' summed loop heat of the last pass
    std::vector<double> seen; // C the water the units saw in the last pass (empty: the fixed temperatures)
    std::vector<unsigned char> unitsStopped; // the hours they stopped in it (as HvacSystem::loopOff)
    int passes = 0;
};

// Runs each WLHP loop that floats (ZonalSystem::waterLoopBand) or has a
// ground field over its systems: re-simulates them on the loop's water and
// writes each system's share of the cooler's electricity and the boiler's
// hot water into `results` (as `systems`). `simulate` runs one system.
// A system split over loops (ZonalSystem::loopParts) runs as one system a
// loop (LoopParts.h; `loads` gives them the whole system's night-cycle
// asks); its results are joined again after. `systems` of the results are
// the systems' indices.
std::vector<WaterLoopResults> runWaterLoops(const std::vector<ZonalSystem>& systems,
    std::vector<SystemResults>& results, const WeatherYear& weather,
    const std::function<SystemResults(const ZonalSystem&)>& simulate, const LoadsResults* loads = nullptr);

// The systems as the loop passes take them: a system on one loop as it is,
// one split over loops (LoopParts.h) as one system a loop with that loop's
// results (SystemResults::loopParts, as its last join left them).
struct LoopMember
{
    const ZonalSystem* system = nullptr;
    SystemResults* results = nullptr;
    std::size_t owner = 0; // the system's index
    int part = -1; // its loop (ZonalSystem::loopParts), -1: not split
    std::shared_ptr<const std::vector<ZonalSystem>> keep; // the split systems pointed at
};
std::vector<LoopMember> loopMembers(
    const std::vector<ZonalSystem>& systems, std::vector<SystemResults>& results, const LoadsResults* loads);

// The electricity of a WLHP loop's cooler rejecting `heat` W with the loop's
// water at `water` C and the outdoor air at `dryBulb` C: with a dry cooler
// ahead (ZonalSystem::loopDryCooler), the dry cooler takes what it can
// without its water leaving above the loop's (its capacity at full fan
// designHeat (water - dryBulb) / designApproach), its fan following its
// control over the share of that capacity it uses; further dry coolers
// (ZonalSystem::moreLoopDryCoolers) take in turn what the ones before them
// left; the loop's cooler rejects the rest at ZonalSystem::loopCoolerEir.
// `dryTaken`, when given, receives the dry coolers' heat; `dryFans` each dry
// cooler's fan (in that order).
double loopCoolerElectric(const ZonalSystem& system, double heat, double water, double dryBulb,
    double* dryTaken = nullptr, std::vector<double>* dryFans = nullptr);

// Adds `share` of each dry cooler's fan in `dryFans` to the system's
// results at `hour` (SystemResults::loopDryCoolerElectric).
void addLoopDryCoolerFans(SystemResults& r, const std::vector<double>& dryFans, std::size_t hour, double share);

// A WLHP loop no heat-pump system is on, carrying only its process loads'
// heat (W each hour, positive: heat put into the water) to its cooler (its
// fan at `coolerEir` a W rejected) or, drawn, from the plant's hot water;
// its pump runs at its design power in every hour it carries heat.
struct PlainWaterLoop
{
    std::string name;
    std::vector<double> heat;
    double coolerEir = 0.011;
    double pumpPower = 0; // W
};

struct PlainWaterLoopHours
{
    std::string name;
    std::vector<double> cooler; // W rejected by its cooler
    std::vector<double> hotWater; // W its hot water made up (asked of the plant)
    std::vector<double> coolerElectric, pumpElectric; // W
};

PlainWaterLoopHours runPlainWaterLoop(const PlainWaterLoop& loop);

std::string plainWaterLoopLine(const PlainWaterLoopHours& loop);

// The listing line of a floating loop: its hours outside its band, its
// cooler's and boiler's heat, its water's range and any heat the last pass
// left past its limits.
std::string waterLoopLine(const WaterLoopResults& loop);

} // namespace zefsim::engine
