// Further primary chilled- and hot-water loops of a building, each run as a
// plant of its own: the first primary loop of a kind is the central plant's
// (HvacModel::plant); every further one has its own machines (the chillers
// whose CHW-LOOP, the boilers whose HW-LOOP names it or one of its
// secondary loops), its own pumps, supply, operation and process load, and
// serves the coils of the systems whose loop it is. Its demand, delivery and
// unmet hours are its own: an idle loop's machines stay off whatever the
// other loops ask.
//
// Machines and systems that name no loop of the kind serve the first loop.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "CentralPlant.h"

namespace zefsim::engine {

struct LoopPlant
{
    std::string loop; // its CIRCULATION-LOOP
    bool chilled = true; // a chilled-water loop (else hot water)
    // Its machines, pumps and controls; only the side of its kind is used
    // (a chilled-water loop's chillers reject to heat-rejection units of
    // their own, sized to them).
    CentralPlant plant;
    std::vector<std::string> systems; // the systems whose coils of its kind it serves, by name
    // The units of zonal systems (and an air handler's boxes) it serves one by
    // one: a system whose zones' coils are on several loops of the kind has
    // each unit's coil served by its own zone's loop (a unit on no loop's list
    // with the system's own coils; HvacModel::firstLoopHotUnits on the first).
    struct Unit
    {
        std::string system;
        std::size_t unit = 0; // in ZonalSystem::units
        // The unit's zone's hot-water baseboards alone (the system's
        // unitBaseboardWater; a single-zone system's unit 0).
        bool baseboards = false;
        // The system's (a zonal system's unit's) frost preheat alone
        // (unitPreheatWater; an air handler's and a single-zone system's unit 0).
        bool preheat = false;
        bool operator==(const Unit&) const = default;
    };
    std::vector<Unit> units;
    // A further chilled-water loop whose chillers recover heat, heat or take
    // the boilers' heat runs with the further hot-water loop they name as one
    // plant: `plant`'s hot side is that loop's (its boilers, pump, operation
    // and process load), serving these systems and units.
    std::string hotLoop;
    std::vector<std::string> hotSystems;
    std::vector<Unit> hotUnits;
    // A further chilled-water loop whose chillers recover heat or heat for
    // the first hot-water loop (their HTREC-LOOP, else HW-LOOP): they work
    // against that loop's demand (plant.hotSideElsewhere, the first loop's
    // supply, reset and hours lent by lendFirstHotSide) and the central
    // plant takes what they give ahead of its boilers.
    bool heatsFirstLoop = false;
    // Its chillers recover through the HTREC loop that other plants'
    // chillers recover to as well: the central plant (run last) runs that
    // loop's pump for them all, this plant's share handed to it each hour.
    bool sharesRecoveryLoop = false;
    // A further chilled-water loop whose chillers reject to the first
    // condenser water, whose sink is the central plant's ground field: the
    // two plants' heat goes to one field (settleSharedField in the run).
    bool rejectsToFirstField = false;
};

// The first hot-water loop's controls lent to `loop`'s plant: its hours and
// secondary hours and the water its chillers recover to (never its boilers,
// pumps or purchase).
void lendFirstHotSide(LoopPlant& loop, const CentralPlant& central);

// `hot` (a further hot-water loop's plant) joined to `chilled` as its hot side.
void joinHotLoop(LoopPlant& chilled, LoopPlant&& hot);

struct LoopPlantResults
{
    std::vector<double> demand; // W each hour its systems' coils asked of it
    PlantResults plant;
    // With LoopPlant::hotLoop: W each hour asked of its hot side. With
    // LoopPlant::heatsFirstLoop: the first hot-water loop's demand it worked
    // against (what the further plants run before it left).
    std::vector<double> hotDemand;
    // With LoopPlant::rejectsToFirstField: the passes over both plants' year
    // that settled the field's water, and the largest change of its hourly
    // water in the last of them, K.
    int fieldPasses = 0;
    double fieldChange = 0;
    // With a store of the first plant discharging into it, run ahead of
    // that plant (StoresAway): the passes that settled the store's
    // discharge, and its largest hourly change in the last of them, W.
    int awayPasses = 0;
    double awayChange = 0;
};

// A zonal system's water of a kind, `total`, shared out among the loops:
// each unit's own (`units`, empty when the system kept no unit's hours) to
// `unitDemand(unit)`, and the rest (what no unit's coil asked, such as a
// water loop's make-up) to `systemDemand`. Hour by hour the shares add up to
// `total`.
void addUnitsWater(const std::vector<double>& total, const std::vector<std::vector<double>>& units,
    const std::function<std::vector<double>&(std::size_t unit)>& unitDemand, std::vector<double>& systemDemand);

// A further water economiser piped in parallel with `pair` on the chilled
// water, the flow shared by capacity: the two are one exchanger of their
// summed capacity (left to sizing when either is) and their
// capacity-weighted effectiveness and approach (equal weights while either
// is left to sizing).
void pipeInParallel(WaterEconomiser& pair, const WaterEconomiser& added);

// One loop's part of a staging whose EQUIPMENT are the chillers of several
// loops: each range keeps the machines `ours` accepts, in the staging's
// order, and is applied to that loop's own load; a range left with none of
// them is dropped (that loop's first machine joins the ladder at the first
// range that names it, and serves every lower load too). The name and the
// schedule are the staging's. Not given when no range names one of ours.
EquipmentControl stagingPart(const EquipmentControl& staging, const std::function<bool(std::size_t machine)>& ours);

// The plant's pump auxiliaries (PLANT-PARAMETERS PUMP-AUX-KW, the central
// plant's auxiliaryPower) are the building's, drawn once in every hour any
// plant's loop runs: in the hours the central plant's loops did not run
// (`first`, its year) but a further loop's plant's did (`loops`), they are
// added to the central plant's pumps, on the meter its pumps use.
void auxiliariesOfFurtherLoops(
    const CentralPlant& central, PlantResults& first, const std::vector<LoopPlantResults>& loops);

// The listing line of a further loop's shortfall: its name, the hours its load
// was not met and the energy left unmet, kWh.
std::string loopPlantUnmetLine(const LoopPlant& loop, const LoopPlantResults& results);
// The same of its hot side (LoopPlant::hotLoop; empty when it has none).
std::string loopPlantHotUnmetLine(const LoopPlant& loop, const LoopPlantResults& results);
// With LoopPlant::rejectsToFirstField: the listing line of the passes that
// settled the first condenser water's field with its heat (empty otherwise).
std::string loopPlantFieldLine(const LoopPlant& loop, const LoopPlantResults& results);

} // namespace zefsim::engine
