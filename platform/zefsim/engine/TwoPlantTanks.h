// HOT-COLD-WATER tanks whose chilled side is on one plant's loop and hot
// side on another plant's (ThermalStorage::acrossPlants). Each plant runs
// its own side; the tank's side each hour is the same for both and comes
// from the two loops' loads alone, so the plants run one after the other in
// their usual order without settling anything between them: the tank turns
// only at the start of a day, to the side its loops' coils ask more of over
// that day, and what it holds of the side it leaves is lost in the turn.
#pragma once

#include <optional>

#include "HvacRun.h"

namespace zefsim::engine {

// `model` with each such tank's `sides` given from the coils' (and process)
// load of its chilled side's loop and of its hot side's loop in `r` (each
// loop's demand as the run hands it to its plant), stepped from the
// weather's first hour; nothing when the model has no such tank.
std::optional<HvacModel> withTwoPlantTankSides(
    const HvacModel& model, const HvacRunResults& r, const WeatherYear& weather);

} // namespace zefsim::engine
