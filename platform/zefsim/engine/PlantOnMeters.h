// The plant machines' electricity on the meters their ELEC-METER (and a
// chiller's AUX-METER) name. Every machine is first booked on its fuel's
// master meter with the plant's sums; a machine naming another meter moves
// its own hours, end use by end use, off the master's machines and onto that
// meter (SubMeters.h MeterMachine), so that each hour of its electricity is
// on exactly one meter and the master's year, its sub-meters' included, is
// unchanged.
//
// What goes where:
// - CHILLER: an electric-driven chiller's compressor input (space cooling)
//   and a heat-pump chiller's input while it heats on its own (space
//   heating) on its ELEC-METER. A heat-driven chiller's (absorption, gas
//   absorption, engine) electricity is that of its solution pumps and
//   controls: its AUX-METER when given, else its ELEC-METER. An electric
//   chiller has no auxiliaries apart from its input here: its AUX-METER
//   receives nothing.
// - BOILER: its auxiliaries (pumps), an electric boiler's heat for the coils
//   (space heating) and for absorption chillers (space cooling).
// - HEAT-REJECTION: its fan (heat rejection), and that of the dry cooler its
//   DRY-HX runs ahead of it. One on a WLHP loop: the fan of the heat pumps'
//   cooler on that loop (the systems' heat rejection); several on one loop
//   share it, each its share of the loop's heat (by CAPACITY) at its own
//   ELEC-INPUT-RATIO (StdWaterLoops.h), each on its own meter.
// - DW-HEATER: its electricity (domestic hot water, and the share heating
//   the coils on its loop as space heating); its pump stays on the master.
// The machines of a further loop's plant (LoopPlants.h) go on their meters
// as the central plant's do.
#pragma once

#include <string>
#include <vector>

#include "HvacRun.h"
#include "SubMeters.h"
#include "stdfile/StdFile.h"

namespace zefsim::engine {

// Meter indices in the meter tree (ELEC-METERs come first, in data order);
// -1: the fuel's master meter. Each vector is in the model's order of its
// machines.
struct PlantMeters
{
    std::vector<int> chillers, chillerAux; // as CentralPlant::chillers
    std::vector<int> boilers; // as CentralPlant::boilers
    std::vector<int> towers; // CentralPlant::tower, then moreTowers
    std::vector<int> heaters; // as HvacModel::waterHeaters
    // A HEAT-REJECTION cooling a WLHP loop on a sub-meter: the fan
    // electricity of the heat pumps' cooler on that loop (drawn in the
    // systems on it) goes there.
    struct LoopCooler
    {
        std::string unit, loop;
        int meter = -1;
        double fraction = 1; // of the systems' cooler fan: its share of the loop's heat at its ratio
        std::string dryCooler; // its DRY-HX: that dry cooler's fan is its own, not shared
    };
    std::vector<LoopCooler> loopCoolers;
    // Each further loop's machines (as HvacModel::loopPlants; no heaters).
    std::vector<PlantMeters> loops;
    // A machine names an electric meter other than the master.
    bool any() const;
    // A machine of the central plant (not of a further loop) does.
    bool central() const;
};

// The ELEC-METER and AUX-METER of the plant's machines in `file`, matched to
// `model`'s machines by name. A keyword naming no ELEC-METER of the data
// adds a problem line naming the machine and keyword. `master` is the
// electric master meter's index (-1 none): a machine naming it is booked
// there as before.
PlantMeters plantMetersFromStd(
    const stdfile::StdFile& file, const HvacModel& model, int master, std::vector<std::string>& problems);

// Adds to `tree` each machine's hours on the meter `meters` names for it.
// Needs the plant run with CentralPlant::electricEach when meters.any().
void plantOnMeters(MeterTree& tree, const PlantMeters& meters, const HvacModel& model, const HvacRunResults& results);

} // namespace zefsim::engine
