/*
 * Prepares the plants of further water loops and accounts for them once they have run. Before the
 * runs, a zonal system's water is shared among the loops, and a loop's plant is given its hot
 * side, staging or economiser from other objects. After the runs, the pump auxiliaries are settled
 * from the hours each plant's loops ran, and the listing lines are made from the finished results.
 */
#include "LoopPlants.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

namespace zefsim::engine {

namespace {
// Grows the target to the longer series and never shortens it; hours absent from `w` add nothing.
void addHours(std::vector<double>& into, const std::vector<double>& w)
{
    if (into.size() < w.size())
        into.resize(w.size(), 0.0);
    for (std::size_t h = 0; h < w.size(); ++h)
        into[h] += w[h];
}
} // namespace

void addUnitsWater(const std::vector<double>& total, const std::vector<std::vector<double>>& units,
    const std::function<std::vector<double>&(std::size_t unit)>& unitDemand, std::vector<double>& systemDemand)
{
    // Starts as the whole total and loses each unit's share: a total of 100 W with units of 60 and
    // 30 W leaves 10 W for the system. With no unit series, the whole total stays the system's.
    std::vector<double> rest(total);
    for (std::size_t u = 0; u < units.size(); ++u) {
        addHours(unitDemand(u), units[u]);
        for (std::size_t h = 0; h < rest.size() && h < units[u].size(); ++h)
            rest[h] -= units[u][h];
    }
    // What is left is the system's own; rounding of the sums is no demand.
    for (std::size_t h = 0; h < rest.size() && !units.empty(); ++h)
        if (std::abs(rest[h]) <= 1e-9 * (1.0 + std::abs(total[h])))
            rest[h] = 0.0;
    // The remainder is not held at zero: if the units ask more than the total, it is negative and
    // lowers the system's demand, which keeps the sum equal to the total. The rounding limit
    // scales with the load, about 0.001 W at a total of 1 MW.
    addHours(systemDemand, rest);
}

// Replaces whatever hot side `chilled` had; plant fields not listed here stay those of the chilled
// loop. The contents of `hot` are moved out, so the caller must not use it as a loop afterwards.
void joinHotLoop(LoopPlant& chilled, LoopPlant&& hot)
{
    CentralPlant& to = chilled.plant;
    CentralPlant& from = hot.plant;
    to.boilers = std::move(from.boilers);
    to.boilerControl = std::move(from.boilerControl);
    to.hotWaterPump = std::move(from.hotWaterPump);
    to.hotWaterSecondaryPump = std::move(from.hotWaterSecondaryPump);
    to.hotWaterLoop = std::move(from.hotWaterLoop);
    to.hotWaterLossDeltaT = from.hotWaterLossDeltaT;
    to.hotWaterOperation = std::move(from.hotWaterOperation);
    to.hotWaterSecondaryOperation = std::move(from.hotWaterSecondaryOperation);
    to.purchasedHeating = from.purchasedHeating;
    to.purchasedHeatingMultiplier = from.purchasedHeatingMultiplier;
    chilled.hotLoop = std::move(hot.loop);
    chilled.hotSystems = std::move(hot.systems);
    chilled.hotUnits = std::move(hot.units);
}

void pipeInParallel(WaterEconomiser& pair, const WaterEconomiser& added)
{
    // Capacities 100 and 300 with effectiveness 0.6 and 0.8 give (60 + 240) / 400 = 0.75 and
    // capacity 400. If either capacity is 0, the result is the plain mean 0.7 and capacity 0.
    const bool sized = pair.capacity > 0 && added.capacity > 0;
    const double w1 = sized ? pair.capacity : 1.0, w2 = sized ? added.capacity : 1.0;
    pair.effectiveness = (w1 * pair.effectiveness + w2 * added.effectiveness) / (w1 + w2);
    pair.approach = (w1 * pair.approach + w2 * added.approach) / (w1 + w2);
    // Set last, from the old capacity. A sized pair then carries its summed weight into the next
    // call, while an unsized one counts as a single exchanger, so a third one weighs as much as
    // the first two together.
    pair.capacity = sized ? pair.capacity + added.capacity : 0.0;
}

// Machine numbers pass through unchanged, in the staging's own numbering. With ranges up to 500
// (machines 0, 1) and up to 1000 (0, 1, 2), a loop owning only machine 2 gets the single range up
// to 1000.
EquipmentControl stagingPart(const EquipmentControl& staging, const std::function<bool(std::size_t machine)>& ours)
{
    EquipmentControl part;
    part.name = staging.name;
    for (const LoadRange& r : staging.ranges) {
        LoadRange kept;
        kept.upTo = r.upTo;
        for (std::size_t m : r.machines)
            if (ours(m))
                kept.machines.push_back(m);
        if (!kept.machines.empty())
            part.ranges.push_back(std::move(kept));
    }
    if (part.given())
        part.schedule = staging.schedule;
    return part;
}

// Copies the controls, since the central plant still runs with them itself. The flag on the plant
// and the one on the loop are set together and must agree.
void lendFirstHotSide(LoopPlant& loop, const CentralPlant& central)
{
    CentralPlant& to = loop.plant;
    to.hotSideElsewhere = true;
    to.hotWaterOperation = central.hotWaterOperation;
    to.hotWaterSecondaryOperation = central.hotWaterSecondaryOperation;
    to.hotWaterRecoveryReset = central.hotWaterRecoveryReset;
    to.hotWaterRecoveryDeltaT = central.hotWaterRecoveryDeltaT;
    to.heatRecoveryReset = central.heatRecoveryReset;
    to.heatRecoveryDeltaT = central.heatRecoveryDeltaT;
    to.heatRecoveryOperation = central.heatRecoveryOperation;
    loop.heatsFirstLoop = true;
}

void auxiliariesOfFurtherLoops(
    const CentralPlant& central, PlantResults& first, const std::vector<LoopPlantResults>& loops)
{
    // Written as a negated test so that a NaN power also returns here.
    if (!(central.auxiliaryPower > 0))
        return;
    // An hour past the end of a plant's series counts as not run.
    const auto ranAt = [](const PlantResults& p, std::size_t h) { return h < p.loopsRan.size() && p.loopsRan[h]; };
    // A central plant asked nothing may have run no hour at all.
    for (const LoopPlantResults& l : loops)
        if (first.pumpPower.size() < l.plant.loopsRan.size())
            first.pumpPower.resize(l.plant.loopsRan.size(), 0.0);
    for (std::size_t h = 0; h < first.pumpPower.size(); ++h) {
        if (ranAt(first, h) ||
            std::ranges::none_of(loops, [&](const LoopPlantResults& l) { return ranAt(l.plant, h); }))
            continue;
        // Added once however many further loops ran in the hour. The central plant's loopsRan is
        // not updated, so a second call would add the same hours again.
        first.pumpPower[h] += central.auxiliaryPower;
        first.annualPumps += central.auxiliaryPower;
    }
}

std::string loopPlantHotUnmetLine(const LoopPlant& loop, const LoopPlantResults& results)
{
    if (loop.hotLoop.empty())
        return {};
    const std::vector<double>& unmet = results.plant.heatingUnmet;
    // Hourly watts sum to watt-hours, hence the division by 1000.
    const double kwh = std::accumulate(unmet.begin(), unmet.end(), 0.0) / 1000.0;
    char line[200];
    std::snprintf(line, sizeof line, "LOOP %s: %d HOURS WITH A LOAD NOT MET; UNMET HOT WATER %.0f KWH",
        loop.hotLoop.c_str(), results.plant.heatingUnmetHours, kwh);
    return line;
}

std::string loopPlantUnmetLine(const LoopPlant& loop, const LoopPlantResults& results)
{
    // The loop's kind picks the series, the hour count and the word in the line together, so the
    // three describe the same side.
    const std::vector<double>& unmet = loop.chilled ? results.plant.coolingUnmet : results.plant.heatingUnmet;
    const double kwh = std::accumulate(unmet.begin(), unmet.end(), 0.0) / 1000.0;
    char line[200];
    std::snprintf(line, sizeof line, "LOOP %s: %d HOURS WITH A LOAD NOT MET; UNMET %s WATER %.0f KWH",
        loop.loop.c_str(), loop.chilled ? results.plant.coolingUnmetHours : results.plant.heatingUnmetHours,
        loop.chilled ? "CHILLED" : "HOT", kwh);
    return line;
}

} // namespace zefsim::engine

namespace zefsim::engine {

std::string loopPlantFieldLine(const LoopPlant& loop, const LoopPlantResults& results)
{
    if (!loop.rejectsToFirstField)
        return {};
    const std::vector<double>& rejected = results.plant.condenserRejected;
    const double kwh = std::accumulate(rejected.begin(), rejected.end(), 0.0) / 1000.0;
    char line[240];
    std::snprintf(line, sizeof line,
        "LOOP %s: %.0f KWH REJECTED TO THE FIRST CONDENSER WATER'S GROUND FIELD; SETTLED IN %d PASSES (LAST CHANGE "
        "%.3f K)",
        loop.loop.c_str(), kwh, results.fieldPasses, results.fieldChange);
    return line;
}

} // namespace zefsim::engine
