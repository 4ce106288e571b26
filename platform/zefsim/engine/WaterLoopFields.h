// A ground field on the water loop of the water-loop heat pumps, shared by
// every HP system on that loop: each hour the field takes the loop's net
// heat, the sum of all its systems' (positive: rejected to the ground,
// negative: drawn from it), and the loop's water is the water leaving the
// field, one temperature the field and all the systems share.
#pragma once

#include <string>
#include <vector>

#include "Hvac.h"
#include "Weather.h"

namespace zefsim::engine {

struct WaterLoopFieldResults
{
    std::string loop; // the WLHP CIRCULATION-LOOP (empty: not named in the input)
    std::vector<std::string> systems; // the HP systems on it
    std::vector<double> heat; // W each hour the field took (the systems' loop heat summed, less the cooler's)
    std::vector<double> water; // C each hour, the loop's water leaving the field
    std::vector<double> cooler; // W each hour the loop's cooler took beside the field (empty: none)
};

// One field a loop: the systems of `systems` with a ground field, grouped by
// their loop's name, run over their results `results` (as `systems`). Throws
// std::invalid_argument naming the field when its data are not positive.
std::vector<WaterLoopFieldResults> runWaterLoopFields(
    const std::vector<ZonalSystem>& systems, const std::vector<SystemResults>& results, const WeatherYear& weather);

// The listing line of a loop's field: its water's lowest and highest.
std::string waterLoopFieldLine(const WaterLoopFieldResults& field);

} // namespace zefsim::engine
