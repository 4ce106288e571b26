// HOT-COLD-WATER tanks whose chilled side is on one plant's loop and hot
// side on another plant's (ThermalStorage::acrossPlants). Each plant runs
// its own side; the tank's side each hour is the same for both and comes
// from the two loops' loads alone, so the plants run one after the other in
// their usual order without settling anything between them: the tank turns
// only at the start of a day, to the side its loops' coils ask more of over
// that day, and what it holds of the side it leaves is lost in the turn.
//
// Which plants hold a THERMAL-STORAGE whose loops are several plants'
// (placeStore): the plant of the loop charging it holds it, discharging into
// another plant's loop where its DCHRG-LOOP is that plant's; a HOT-COLD-WATER
// tank so for each of its two sides, a copy for each.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "HvacRun.h"

namespace zefsim::engine {

// `model` with each such tank's `sides` given from the coils' (and process)
// load of its chilled side's loop and of its hot side's loop in `r` (each
// loop's demand as the run hands it to its plant), stepped from the
// weather's first hour; nothing when the model has no such tank.
std::optional<HvacModel> withTwoPlantTankSides(
    const HvacModel& model, const HvacRunResults& r, const WeatherYear& weather);

// A loop a THERMAL-STORAGE names: by its CHRG-LOOP, DCHRG-LOOP or
// FREEZE-LOOP, on the first loops' plant (`plant` -1) or a further one's (its
// place among the loop plants), and which water it carries.
struct StoreLoop
{
    enum class Keyword { charge, discharge, freeze };
    Keyword keyword = Keyword::charge;
    std::string loop; // its name
    int plant = -1;
    bool chilled = false; // CHW, PIPE2
    bool hot = false; // HW, PIPE2-HEAT, STEAM
};

// Where a store goes: each copy with the plant holding it (-1 the first
// loops'), or a problem line and no copy.
struct StorePlacement
{
    struct Copy
    {
        int plant = -1;
        ThermalStorage store;
    };
    std::vector<Copy> copies;
    std::string problem;
    std::vector<std::string> notes; // loops named that have no part in it
};

// The copies of `store` (as read, on no plant yet) over `plants` by the
// loops it names. A side of it (a HOT-COLD-WATER tank has two, by its loops'
// waters; any other store one) is charged by its CHRG-LOOP, else its
// FREEZE-LOOP, else its DCHRG-LOOP, and discharges into its DCHRG-LOOP, else
// the loop charging it; a FREEZE-LOOP beside a CHRG-LOOP has no part in it
// (a note where it is another plant's). A two-way tank naming no loop of a
// side has that side on the plant charging its other side, else (that plant
// without the side's water) on the one its other side discharges into. A
// side charged by one plant and discharged into another is held by the
// charging plant, discharging away; a tank whose sides are on two plants is
// split into a copy for each (ThermalStorage::acrossPlants). A further
// plant's loop without the water its side needs is a problem.
StorePlacement placeStore(
    const ThermalStorage& store, std::span<const StoreLoop> loops, std::span<const LoopPlant> plants);

} // namespace zefsim::engine
